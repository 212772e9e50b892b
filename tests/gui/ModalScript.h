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
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    ModalScript& on(int dialogId, Action action) {
        steps_.push_back({dialogId, std::move(action)});
        return *this;
    }
    bool finished() const { return steps_.empty(); }
    // Resource ids of the dialogs that came up with no step for them.
    const std::vector<QString>& unexpected() const { return unexpected_; }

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
        if (pending_)
            return;
        if (!modal) {
            waited_ = 0;
            return;
        }
        if (!steps_.empty() && modal->objectName() == resourceName(steps_.front().dialogId)) {
            waited_ = 0;
            Step step = std::move(steps_.front());
            steps_.pop_front();
            // Run outside the timer: an action that opens a nested dialog
            // would otherwise stop this timer until the dialog closed.
            QPointer<QWidget> target(modal);
            pending_ = true;
            QTimer::singleShot(0, [this, target, action = std::move(step.action)] {
                pending_ = false;
                if (target)
                    action(target);
            });
            return;
        }
        if (++waited_ > 400) {
            waited_ = 0;
            unexpected_.push_back(modal->objectName());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<QString> unexpected_;
    int waited_ = 0;
    bool pending_ = false;
};
