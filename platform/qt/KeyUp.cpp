#include "platform/qt/KeyUp.h"

#include <QWidget>

CKeyUpWatch::CKeyUpWatch(QWidget* widget, std::function<void()> keyUp)
    : QObject(widget), m_keyUp(std::move(keyUp)) {
    m_pending.setSingleShot(true);
    m_pending.setInterval(kRepeatGapMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { m_keyUp(); });
    widget->installEventFilter(this);
}

bool CKeyUpWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // The key pressed again at once: the release was one of its repeats.
        if (static_cast<QKeyEvent*>(event)->key() == m_key)
            m_pending.stop();
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isKeyUp(*key)) {
            // Another key's release waiting still is that key's last.
            if (m_pending.isActive() && key->key() != m_key)
                m_keyUp();
            m_key = key->key();
            m_pending.start();
        }
    }
    return false;
}
