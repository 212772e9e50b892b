#pragma once
// A right click's menu comes when the right button goes up, as the desktop
// this program was made for brings it; X11 asks for it at the press. The
// menu request made at the press is held and handed to the same widget
// after the release. A request from the keyboard, or one made with the
// button already up, passes at once. Shift+F10 asks for the menu as the
// Menu key does: X11 has no such key of its own.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class CContextMenuOnRelease : public QObject {
public:
    // Watches every widget of the application while it lives.
    CContextMenuOnRelease();
    ~CContextMenuOnRelease() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    QPoint m_pos, m_globalPos;
    Qt::KeyboardModifiers m_modifiers;
    bool m_replaying = false;
};
