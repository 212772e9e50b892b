#pragma once
// The worker thread of the SMS gateway requests (sms/core/SMSGatewayClient.h).
//
// A request runs on a worker thread with copies of its inputs and touches no
// window, no SMS list and no folder file: its questions and notices on the
// way are shown by the thread that owns the windows (the worker waits for
// the answer), its progress and its result come back by queued signals, and
// the caller files, updates and shows the closing message itself.
#include "platform/qt/MessageBox.h"
#include "sms/core/SMSGatewayClient.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QThread;
class QWidget;

// Runs requests on a thread of their own, one at a time. The object lives
// on the window thread; its signals arrive there.
class SmsGatewayWorker : public QObject {
    Q_OBJECT
public:
    // Boxes of a running request are owned by owner (the compose dialog).
    explicit SmsGatewayWorker(QWidget* owner, QObject* parent = nullptr);
    // Answers a pending question with "No" and waits for the request to end.
    ~SmsGatewayWorker() override;

    // Starts the request with copies of its inputs; false while one runs.
    bool start(const SmsRequest& request, const SmsGatewaySettings& settings,
               const SmsGatewayState& state);
    bool isRunning() const;
    // Ends the running request at once, from the window thread: its probe or
    // exchange stops and it finishes as cancelled. Nothing when none runs.
    void cancel();

signals:
    // A request began: its number of progress steps.
    void started(int steps);
    // Progress position after a step (1 up to the number of steps).
    void stepped(int position);
    // The request ended. The receiver keeps result.gateway (and, after a
    // send request, result.keywords), does its bookkeeping and shows result.box.
    void finished(const SmsResult& result);

private:
    struct Shared;
    QPointer<QWidget> m_owner;
    std::shared_ptr<Shared> m_shared;
    QThread* m_thread = nullptr;
};

Q_DECLARE_METATYPE(SmsResult)
