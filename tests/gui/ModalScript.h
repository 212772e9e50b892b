#pragma once
// Plays a person at the modal dialogs that the code under test opens: each
// step waits for the dialog with its resource id to be the active modal
// window and then acts on it. A dialog that no step expects is closed after
// a while and recorded, so a wrong turn fails the test instead of hanging it.
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class ModalScript {
public:
    using Action = std::function<void(QWidget*)>;

    ModalScript() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    ModalScript& on(int dialogId, Action action) {
        m_steps.push_back({dialogId, std::move(action)});
        return *this;
    }
    bool finished() const { return m_steps.empty(); }
    // Resource ids of the dialogs that came up with no step for them.
    const std::vector<QString>& unexpected() const { return m_unexpected; }

    static void type(QWidget* dialog, int id, const char* gbkText) {
        findByResourceId<QLineEdit>(dialog, id)->setText(toQString(gbkText));
    }
    static QString text(QWidget* dialog, int id) {
        return findByResourceId<QLineEdit>(dialog, id)->text();
    }
    static void click(QWidget* dialog, int id) {
        findByResourceId<QAbstractButton>(dialog, id)->click();
    }

private:
    struct Step {
        int dialogId;
        Action action;
    };

    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_pending)
            return;
        if (!modal) {
            m_waited = 0;
            return;
        }
        if (!m_steps.empty() && modal->objectName() == resourceName(m_steps.front().dialogId)) {
            m_waited = 0;
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            // Run outside the timer: an action that opens a nested dialog
            // would otherwise stop this timer until the dialog closed.
            QPointer<QWidget> target(modal);
            m_pending = true;
            QTimer::singleShot(0, [this, target, action = std::move(step.action)] {
                m_pending = false;
                if (target)
                    action(target);
            });
            return;
        }
        if (++m_waited > 400) {
            m_waited = 0;
            m_unexpected.push_back(modal->objectName());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    std::vector<QString> m_unexpected;
    int m_waited = 0;
    bool m_pending = false;
};
