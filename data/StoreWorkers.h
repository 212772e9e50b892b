#pragma once
// A small pool of worker threads for the card store: records are enciphered
// one by one, so batches of them can be processed on every core while the
// calling thread reads or writes the file and keeps the order of the cards.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class StoreWorkers {
public:
    // threads 0 runs every job on the calling thread, inside submit().
    explicit StoreWorkers(unsigned threads);
    ~StoreWorkers();
    StoreWorkers(const StoreWorkers&) = delete;
    StoreWorkers& operator=(const StoreWorkers&) = delete;

    // The future rethrows what the job threw.
    std::future<void> submit(std::function<void()> job);

    unsigned threads() const { return static_cast<unsigned>(m_threads.size()); }

    // The workers worth starting for this many bytes of records.
    static unsigned threadsFor(long long bytes);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
