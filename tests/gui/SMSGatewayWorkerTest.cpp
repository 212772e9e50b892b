// The worker thread of the SMS gateway requests.
#include "sms/SMSGateway.h"

#include "tests/support/SMSGatewayFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The worker: its boxes and result reach the window thread.
TEST_F(SmsGatewayTest, WorkerShowsItsBoxesOnTheWindowThreadAndReportsByQueuedSignal) {
    gateway.standing({.body = remainReply("0", "42")});
    QWidget owner;
    SmsGatewayWorker worker(&owner);
    QSignalSpy started(&worker, &SmsGatewayWorker::started);
    QSignalSpy stepped(&worker, &SmsGatewayWorker::stepped);
    QSignalSpy finished(&worker, &SmsGatewayWorker::finished);
    Qt::HANDLE boxThread = nullptr;
    msgbox::Responder previous = msgbox::setResponder([&](const msgbox::Call& c) {
        boxThread = QThread::currentThreadId();
        return c.defaultButton;
    });

    ASSERT_TRUE(worker.start(balance(), settings, state));
    EXPECT_TRUE(worker.isRunning());
    EXPECT_FALSE(worker.start(balance(), settings, state)) << "one request at a time";
    ASSERT_TRUE(finished.wait(20000));
    msgbox::setResponder(previous);

    EXPECT_EQ(QThread::currentThreadId(), boxThread);
    EXPECT_FALSE(worker.isRunning());
    ASSERT_EQ(1, started.count());
    EXPECT_EQ(11, started[0][0].toInt());
    QCoreApplication::processEvents();
    ASSERT_EQ(11, stepped.count());
    EXPECT_EQ(11, stepped.last()[0].toInt());
    const auto result = finished[0][0].value<SmsResult>();
    EXPECT_EQ("42", result.remain);
    EXPECT_EQ(0, result.gateway.chosen);
}

TEST_F(SmsGatewayTest, WorkerGoingAwayMidQuestionEndsTheRequest) {
    gateway.standing({.body = remainReply("0", "1")});
    auto owner = std::make_unique<QWidget>();
    auto worker = std::make_unique<SmsGatewayWorker>(owner.get());
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(worker->start(balance(), settings, state));
    // The probe notice is waiting for the window thread, which never gets to
    // it: the destructor answers it and waits for the thread.
    Deadline guard(30);
    worker.reset();
    SUCCEED();
}

} // namespace
