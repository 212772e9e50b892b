#pragma once
// Reads picture files one at a time on a thread the owner keeps, so that a
// large photo never holds the window. The result comes back to the window
// thread by a queued call to the owner, for the latest request only: a newer
// request stops a read still running (between the blocks of the file) and
// whatever an older one still decodes is thrown away. The worker touches no
// widget; the owner's deliver runs on the window thread.
#include "platform/qt/PictureFile.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class PictureReader {
public:
    using ReadFunction = std::function<PictureRead(const std::filesystem::path&,
                                                   const PictureLimits&, const ReadProgress&)>;
    // Runs on the window thread with the read, which comes without the file's
    // bytes.
    using Deliver = std::function<void(unsigned request, PictureRead read)>;

    // owner receives the queued calls: once it is gone, none is made. read
    // is the file reader, readPictureFile unless a test puts one in.
    PictureReader(QObject* owner, const PictureLimits& limits, Deliver deliver,
                  ReadFunction read = {});
    // Stops the read still running and waits for the thread.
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
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
