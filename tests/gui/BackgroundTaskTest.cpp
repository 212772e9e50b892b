// Long work behind a progress dialog: the dialog is the user's one way to
// stop it, and a dialog the user dismissed never leaves the work running on
// unseen.
#include "platform/qt/BackgroundTask.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Escape can reach the dialog's own key handler without its shortcut, as it
// does while the dialog is not the active window: it stops the work as 取消
// does, rather than hiding the dialog while the work goes on.
TEST(BackgroundTask, EscapeToTheDialogStopsTheWork) {
    QWidget other;
    other.show();
    std::atomic<bool> giveUp{false};
    bool sent = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* wait = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!wait || wait->objectName() != "taskProgress" || !wait->isVisible()) {
            // A dialog that went away without stopping the work leaves it
            // running with nothing on the screen: end it so the test fails
            // rather than waits.
            if (sent)
                giveUp = true;
            return;
        }
        if (sent)
            return;
        other.activateWindow();
        QApplication::processEvents();
        if (QApplication::activeWindow() == wait)
            return;
        sent = true;
        QTest::keyClick(wait, Qt::Key_Escape);
    });
    stopper.start(20);
    bool stoppedByCancel = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const TaskResult result = runBackgroundTask(nullptr, "正在读取...", [&](TaskProgress& p) {
        while (!giveUp && std::chrono::steady_clock::now() < deadline && p.advance(1, 2))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The cancel comes before the test gives up, never after.
        stoppedByCancel = p.cancelled();
    });
    stopper.stop();
    EXPECT_TRUE(sent);
    EXPECT_EQ(result, TaskResult::Cancelled);
    EXPECT_TRUE(stoppedByCancel);
}
