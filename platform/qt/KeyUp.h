#pragma once
// A key's release as the program acts on it: once, when the key goes up,
// however long it was held. While a key is held the window system sends a
// release before each repeated press; Qt marks such a release as a repeat
// only when the press has already arrived, which it often has not.
#include <QKeyEvent>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

class QWidget;

// A release that Qt knows for a repeat.
inline bool isKeyUp(const QKeyEvent& event) {
    return event.type() == QEvent::KeyRelease && !event.isAutoRepeat();
}

// Calls keyUp once a key released over the widget stays up: a press of the
// same key right after the release makes that release a repeat. Only a key
// pressed here counts: a key whose press moved the focus here (F6, Tab)
// goes up here too, and that moves nothing the user chose.
class CKeyUpWatch : public QObject {
public:
    // How long a release waits for the press that would make it a repeat.
    static constexpr int kRepeatGapMs = 30;

    CKeyUpWatch(QWidget* widget, std::function<void()> keyUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_pending;
    int m_key = 0;
    // The keys pressed since the focus came in and not yet released.
    std::vector<int> m_down;
    std::function<void()> m_keyUp;
};
