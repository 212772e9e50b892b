/*
 * Runs submitted jobs on a fixed set of threads. submit wraps each job in a packaged task, queues
 * it under the mutex and wakes one worker. Each worker in run takes tasks from the front of the
 * queue until the destructor sets the stop flag. With no threads, submit runs the job itself
 * before returning.
 */
#include "data/StoreWorkers.h"

#include <algorithm>

StoreWorkers::StoreWorkers(unsigned threads) {
    m_threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

StoreWorkers::~StoreWorkers() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        // Jobs not started yet are dropped; their futures report a broken promise.
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

std::future<void> StoreWorkers::submit(std::function<void()> job) {
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    if (m_threads.empty()) {
        task();
        return done;
    }
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return done;
}

unsigned StoreWorkers::threadsFor(long long bytes) {
    // Below a few hundred kilobytes starting threads costs more than it saves.
    if (bytes < 256 * 1024)
        return 0;
    // hardware_concurrency may report 0, which the max turns into 1. For example, 1 MB of records
    // on 8 cores gives 8 workers, while 100 KB gives 0 and the jobs run inline.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, 32u);
}

void StoreWorkers::run() {
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wakeups. Stop is checked before the queue, so
            // at destruction a worker returns without taking any further task.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The task runs outside the lock so other workers can take jobs meanwhile. A throw is
        // stored in the task's future, not raised here.
        task();
    }
}
