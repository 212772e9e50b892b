#include "platform/qt/BackgroundTask.h"

#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// Work this short never shows a dialog.
constexpr int kShowAfterMs = 200;
constexpr int kPollMs = 40;

// While the work runs the window thread waits in an event loop of its own,
// and until the progress dialog shows nothing modal stands before the
// windows: a click or key meant for them would start a command, and a box,
// in the middle of the work, over a window the work is about to change. So
// the user's presses go to the progress dialog and a modal window alone;
// releases pass, so no widget is left thinking a button or key is still
// down.
class InputHold : public QObject {
public:
    explicit InputHold(const QWidget& dialog) : m_dialog(dialog) { qApp->installEventFilter(this); }
    ~InputHold() override { qApp->removeEventFilter(this); }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Shortcut:
            // A key's shortcut goes to its action or shortcut object: it
            // passes when that belongs to the dialog (its Escape).
            for (QObject* up = watched->parent(); up; up = up->parent())
                if (up->isWidgetType())
                    return held(static_cast<QWidget*>(up));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TabletPress: break;
        default: return false;
        }
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return held(widget);
        if (auto* window = qobject_cast<QWindow*>(watched)) {
            const QWidget* modal = QApplication::activeModalWidget();
            return window != m_dialog.windowHandle() && (!modal || window != modal->windowHandle());
        }
        return false;
    }

private:
    // A modal window (a box, the dialog that started the work) already
    // stands before the others and takes its own input.
    bool held(const QWidget* widget) const {
        const QWidget* window = widget->window();
        return window != &m_dialog && window != QApplication::activeModalWidget();
    }

    const QWidget& m_dialog;
};
} // namespace

TaskResult runBackgroundTask(QWidget* parent, const std::string& label,
                             const std::function<void(TaskProgress&)>& work) {
    TaskProgress progress;
    std::atomic<bool> finished{false};
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // A parent not shown yet (a wizard that reads its file before it opens)
    // is no window to block: the nearest shown one above it is, or, with
    // none, the whole program.
    QWidget* owner = parent;
    while (owner && !owner->isVisible())
        owner = owner->parentWidget();
    QProgressDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("taskProgress"));
    dialog.setWindowTitle(toQString("请稍候"));
    dialog.setLabelText(toQString(label));
    dialog.setCancelButtonText(toQString("取消"));
    dialog.setWindowModality(parent && !owner ? Qt::ApplicationModal : Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setRange(0, 1000);
    dialog.setMinimumDuration(kShowAfterMs);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&] { progress.cancel(); });
    // Escape that reaches the dialog while it is not the active window goes
    // to the dialog's own key handler, which only hides it: a dialog put
    // away stops the work as 取消 does, never leaving it running unseen.
    QObject::connect(&dialog, &QDialog::rejected, [&] { progress.cancel(); });

    const InputHold hold(dialog);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished.load())
            return;
        const std::uint64_t total = progress.total();
        if (total > 0)
            dialog.setValue(
                static_cast<int>(std::min<std::uint64_t>(1000, progress.done() * 1000 / total)));
    });
    poll.start(kPollMs);
    if (!finished.load())
        loop.exec();
    poll.stop();
    worker.join();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
    return progress.cancelled() ? TaskResult::Cancelled : TaskResult::Done;
}
