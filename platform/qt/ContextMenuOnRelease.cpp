/*
 * An application-wide event filter gives the right click its menu at the release. A mouse menu
 * request that arrives while the right button is still down is kept in m_target, m_pos,
 * m_globalPos and m_modifiers and swallowed. The next right-button release queues a replay of that
 * request to the same widget. m_replaying lets the replayed request pass the filter. Separately,
 * Shift+F10 is turned into a keyboard menu request for the focused widget.
 */
#include "platform/qt/ContextMenuOnRelease.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

CContextMenuOnRelease::CContextMenuOnRelease() {
    QApplication::instance()->installEventFilter(this);
}

CContextMenuOnRelease::~CContextMenuOnRelease() {
    if (QCoreApplication* app = QApplication::instance())
        app->removeEventFilter(this);
}

bool CContextMenuOnRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The keypad flag is masked out, so only Shift, with no Ctrl or Alt, makes F10 a menu
        // request.
        if (widget && key->key() == Qt::Key_F10 &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) {
            // Where the Menu key's request lands: the widget's own caret or
            // current item.
            const QPoint at = widget->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
            QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at),
                                      key->modifiers());
            QApplication::sendEvent(widget, &request);
            // Swallowing the key press keeps the widget from also handling F10.
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::ContextMenu && !m_replaying) {
        const auto* request = static_cast<QContextMenuEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only a request made while the right button is down is held; keyboard requests and ones
        // made after the release go through.
        if (widget && request->reason() == QContextMenuEvent::Mouse &&
            (QApplication::mouseButtons() & Qt::RightButton)) {
            m_target = widget;
            m_pos = request->pos();
            m_globalPos = request->globalPos();
            m_modifiers = request->modifiers();
            // A second held request before any release overwrites the first, so only the latest is
            // replayed.
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease && m_target &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // After the release has reached its own widget.
        QPointer<QWidget> target = m_target;
        // Cleared at once, so a later right release with no held request replays nothing; the
        // release itself still reaches its widget.
        m_target = nullptr;
        QMetaObject::invokeMethod(
            this,
            [this, target, pos = m_pos, globalPos = m_globalPos, modifiers = m_modifiers] {
                if (!target)
                    return;
                QContextMenuEvent request(QContextMenuEvent::Mouse, pos, globalPos, modifiers);
                // Without this flag the replay could be held again by the branch above instead of
                // reaching the widget.
                m_replaying = true;
                QApplication::sendEvent(target, &request);
                m_replaying = false;
            },
            Qt::QueuedConnection);
    }
    return false;
}
