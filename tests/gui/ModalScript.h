#pragma once
// Plays a person at the modal dialogs that the code under test opens: each
// step waits for the dialog with its resource id to be the active modal
// window and then acts on it. A dialog that no step expects, or that a step
// left open and no later step takes, is closed after three seconds (measured:
// a loaded machine stretches a count of ticks) and recorded, so a wrong turn
// fails the test instead of hanging it.
// runModal() waits for a script to play out and fails the test when it did not.
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <source_location>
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
    // True once every step has run: the last action is not still queued.
    bool done() const { return m_steps.empty() && !m_pending; }
    // Resource ids of the dialogs of the steps not yet taken.
    QStringList waiting() const {
        QStringList ids;
        for (const Step& step : m_steps)
            ids << resourceName(step.dialogId);
        return ids;
    }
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
        if (modal != m_standing) {
            m_standing = modal;
            m_standingSince.start();
        }
        // A progress closes with its work, which the test waits for.
        if (!modal || qobject_cast<QProgressDialog*>(modal))
            return;
        if (!m_steps.empty() && modal->objectName() == resourceName(m_steps.front().dialogId)) {
            m_standing = nullptr;
            Step step = std::move(m_steps.front());
            m_steps.pop_front();
            // Run outside the timer: an action that opens a nested dialog
            // would otherwise stop this timer until the dialog closed.
            QPointer<QWidget> target(modal);
            m_pending = true;
            QTimer::singleShot(0, &m_timer, [this, target, action = std::move(step.action)] {
                m_pending = false;
                if (target)
                    action(target);
            });
            return;
        }
        if (m_standingSince.elapsed() > kUnexpectedMs) {
            m_standing = nullptr;
            m_unexpected.push_back(modal->objectName());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    }

    static constexpr qint64 kUnexpectedMs = 3000;

    QTimer m_timer;
    std::deque<Step> m_steps;
    std::vector<QString> m_unexpected;
    QPointer<QWidget> m_standing;
    QElapsedTimer m_standingSince;
    bool m_pending = false;
};

// Lets the script play out (a dialog may still be coming), then fails the
// test, at the caller's line, when a step's dialog never came or a dialog
// came that no step expected.
inline void runModal(ModalScript& script, int timeoutMs = 5000,
                     std::source_location where = std::source_location::current()) {
    if (!QTest::qWaitFor([&script] { return script.done(); }, timeoutMs))
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "the script did not finish; steps left for: "
            << script.waiting().join(", ").toStdString();
    if (!script.unexpected().empty())
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "dialogs no step expected: "
            << QStringList(script.unexpected().begin(), script.unexpected().end())
                   .join(", ")
                   .toStdString();
}
