#pragma once
// Reads picture files on threads the owner keeps, so that a large photo never
// holds the window. The result comes back to the window thread by a queued
// call to the owner, for the latest request only. A newer request starts at
// once on a free thread: a read still running for an older one is stopped
// (between the blocks of the file and of the decode) and whatever it still
// brings is thrown away, but the newer one never waits for it. The workers
// touch no widget; the owner's deliver runs on the window thread.
#include "platform/qt/PictureFile.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class PictureReader {
public:
    using ReadFunction = std::function<PictureRead(const std::filesystem::path&,
                                                   const PictureLimits&, const ReadProgress&)>;
    // Runs on the window thread with the read, which comes without the file's
    // bytes.
    using Deliver = std::function<void(unsigned request, PictureRead read)>;
    // Reads left behind that still run before a new request waits for one
    // of them to end: each holds a file and a picture in memory.
    static constexpr std::size_t kMaxThreads = 3;

    // owner receives the queued calls: once it is gone, none is made. read
    // is the file reader, readPictureFile unless a test puts one in.
    PictureReader(QObject* owner, const PictureLimits& limits, Deliver deliver,
                  ReadFunction read = {});
    // Stops the reads still running and waits for the threads.
    ~PictureReader();
    PictureReader(const PictureReader&) = delete;
    PictureReader& operator=(const PictureReader&) = delete;

    // request numbers come from the owner and grow.
    void read(unsigned request, std::filesystem::path file);
    // Whatever is read for a request before this one is thrown away.
    void forget(unsigned request);

private:
    struct Job {
        unsigned request = 0;
        std::filesystem::path file;
    };
    void run();

    QObject* m_owner;
    PictureLimits m_limits;
    ReadFunction m_read;
    // Shared with the queued calls, which may run after this reader is gone.
    std::shared_ptr<const Deliver> m_deliver;
    std::shared_ptr<std::atomic<unsigned>> m_latest;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Job> m_next;
    // Threads holding a job; the others wait for one.
    std::size_t m_busy = 0;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};
