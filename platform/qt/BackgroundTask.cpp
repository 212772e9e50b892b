#include "platform/qt/BackgroundTask.h"

#include "platform/qt/GbkQt.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// Work this short never shows a dialog.
constexpr int kShowAfterMs = 200;
constexpr int kPollMs = 40;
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
