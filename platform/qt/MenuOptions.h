#pragma once
// The popup-menu options of the whole program, set at start-up for as long
// as the application object lives: menus roll open as they expand and show
// their commands' tooltips as screen tips. Menus always list every item,
// with small icons, and stay inside the work area of their screen: Qt's
// menus do so of themselves.
#include <QObject>

class CMenuOptions : public QObject {
public:
    // Needs the QApplication; the options it replaced come back on
    // destruction.
    CMenuOptions();
    ~CMenuOptions() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_general = false;
    bool m_animate = false;
    bool m_fade = false;
};
