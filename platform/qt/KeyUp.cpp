/*
 * Turns the release-and-press pairs of a held key into one call. Each counted release starts a
 * single-shot timer, a press of the same key inside it stops the timer, and m_keyUp runs only when
 * the timer fires.
 */
#include "platform/qt/KeyUp.h"

#include <QWidget>
#include <algorithm>

CKeyUpWatch::CKeyUpWatch(QWidget* widget, std::function<void()> keyUp)
    : QObject(widget), m_keyUp(std::move(keyUp)) {
    m_pending.setSingleShot(true);
    m_pending.setInterval(kRepeatGapMs);
    connect(&m_pending, &QTimer::timeout, this, [this] { m_keyUp(); });
    widget->installEventFilter(this);
}

bool CKeyUpWatch::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Keys already held when the focus arrived never enter m_down, so their releases are
        // ignored.
        m_down.clear();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key pressed again at once: the release was one of its repeats.
        if (key == m_key)
            m_pending.stop();
        if (std::find(m_down.begin(), m_down.end(), key) == m_down.end())
            m_down.push_back(key);
    } else if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto down = std::find(m_down.begin(), m_down.end(), key->key());
        if (isKeyUp(*key) && down != m_down.end()) {
            m_down.erase(down);
            // Another key's release waiting still is that key's last.
            if (m_pending.isActive() && key->key() != m_key)
                m_keyUp();
            m_key = key->key();
            m_pending.start();
        }
    }
    // Every event still reaches the widget.
    return false;
}
