// The worker thread of the gateway requests. The request itself lives in
// core/SMSGatewayClient.cpp; this side moves its boxes, steps and result to the
// window thread.
#include "sms/SMSGateway.h"

#include "platform/qt/GbkQt.h"

#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

// The dialog-side object and every lambda of a request reach this block through one shared_ptr.
// The mutex guards answer, closing and running. The answered condition wakes a worker that is
// waiting for the answer to a box.
struct SmsGatewayWorker::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<int> answer;
    bool closing = false;
    bool running = false;
    // Read by the worker between its waits; the window thread sets it.
    std::atomic<bool> cancelled = false;
};

namespace {

// The request's host on the worker thread: every box is shown by the window
// thread while the worker waits for its answer.
class WorkerHost : public ISmsRequestHost {
public:
    WorkerHost(std::function<int(const msgbox::Call&)> askOnWindowThread,
               std::function<void(int)> stepOnWindowThread, const std::atomic<bool>& cancelled)
        : m_ask(std::move(askOnWindowThread)), m_step(std::move(stepOnWindowThread)),
          m_cancelled(cancelled) {}

    int ask(const msgbox::Call& box) override { return m_ask(box); }
    // Each step reports one more than the last. Positions therefore run 1, 2, 3 and so on, in the
    // order the request calls step.
    void step() override { m_step(++m_position); }
    bool cancelled() override { return m_cancelled.load(); }

private:
    std::function<int(const msgbox::Call&)> m_ask;
    std::function<void(int)> m_step;
    const std::atomic<bool>& m_cancelled;
    int m_position = 0;
};

} // namespace

SmsGatewayWorker::SmsGatewayWorker(QWidget* owner, QObject* parent)
    : QObject(parent), m_owner(owner), m_shared(std::make_shared<Shared>()) {
    qRegisterMetaType<SmsResult>();
}

// closing is set under the lock, so a worker woken from its wait in askOnWindowThread sees it and
// returns IdNo. Any later question also returns IdNo at once. Setting cancelled ends the request
// early, so the wait on the thread below can finish.
SmsGatewayWorker::~SmsGatewayWorker() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->closing = true;
    }
    // A probe or exchange under way ends now rather than at its time-out.
    m_shared->cancelled = true;
    m_shared->answered.notify_all();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool SmsGatewayWorker::isRunning() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->running;
}

void SmsGatewayWorker::cancel() {
    if (isRunning())
        m_shared->cancelled = true;
}

bool SmsGatewayWorker::start(const SmsRequest& request, const SmsGatewaySettings& settings,
                             const SmsGatewayState& state) {
    {
        std::lock_guard lock(m_shared->mutex);
        // running is claimed under the lock before anything else. A start made while a request
        // runs, or while the object is closing, therefore returns false and leaves the thread
        // alone.
        if (m_shared->running || m_shared->closing)
            return false;
        m_shared->running = true;
        m_shared->answer.reset();
    }
    m_shared->cancelled = false;
    // running was false, so the previous request has already posted its result. Its thread is
    // waited for and deleted before the new one is created.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    std::shared_ptr<Shared> shared = m_shared;

    // This lambda runs on the worker. It posts the box to the window thread and blocks until the
    // answer is stored or the object starts closing. Closing yields IdNo.
    auto askOnWindowThread = [this, shared](const msgbox::Call& box) -> int {
        {
            std::lock_guard lock(shared->mutex);
            if (shared->closing)
                return msgbox::IdNo;
            // The old answer is cleared before the box is posted, so the wait below cannot mistake
            // it for the answer to this box.
            shared->answer.reset();
        }
        QMetaObject::invokeMethod(
            this,
            [this, shared, box] {
                const int answer = showMessageBox(box.text, box.caption, box.icon, box.buttons,
                                                  box.defaultButton, m_owner.data());
                {
                    std::lock_guard lock(shared->mutex);
                    shared->answer = answer;
                }
                shared->answered.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(shared->mutex);
        shared->answered.wait(lock, [&] { return shared->answer || shared->closing; });
        return shared->answer.value_or(msgbox::IdNo);
    };
    auto stepOnWindowThread = [this](int position) {
        QMetaObject::invokeMethod(
            this, [this, position] { emit stepped(position); }, Qt::QueuedConnection);
    };

    // started is emitted on the calling thread before the worker exists. The receiver therefore
    // sets the bar's range before any stepped signal arrives.
    emit started(smsRequestSteps(request.kind));
    m_thread = QThread::create(
        [this, shared, request, settings, state, askOnWindowThread, stepOnWindowThread] {
            WorkerHost host(askOnWindowThread, stepOnWindowThread, shared->cancelled);
            SmsResult result = runSmsRequest(request, settings, state, host);
            QMetaObject::invokeMethod(
                this,
                [this, shared, result = std::move(result)] {
                    {
                        // running is cleared on the window thread just before finished is emitted.
                        // A receiver of finished may therefore start the next request at once.
                        std::lock_guard lock(shared->mutex);
                        shared->running = false;
                    }
                    emit finished(result);
                },
                Qt::QueuedConnection);
        });
    m_thread->start(QThread::NormalPriority);
    return true;
}
