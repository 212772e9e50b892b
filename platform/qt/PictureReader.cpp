#include "platform/qt/PictureReader.h"

#include <QMetaObject>
#include <utility>

PictureReader::PictureReader(QObject* owner, const PictureLimits& limits, Deliver deliver,
                             ReadFunction read)
    : m_owner(owner), m_limits(limits),
      m_read(read ? std::move(read) : ReadFunction(&readPictureFile)),
      m_deliver(std::make_shared<const Deliver>(std::move(deliver))),
      m_latest(std::make_shared<std::atomic<unsigned>>(0)) {
}

PictureReader::~PictureReader() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

void PictureReader::read(unsigned request, std::filesystem::path file) {
    {
        std::lock_guard lock(m_mutex);
        m_next = Job{request, std::move(file)};
        *m_latest = request;
        // Every thread still busy holds a read left behind: the new one
        // gets a thread of its own rather than waiting for them.
        if (m_busy == m_threads.size() && m_threads.size() < kMaxThreads)
            m_threads.emplace_back([this] { run(); });
    }
    m_wake.notify_one();
}

void PictureReader::forget(unsigned request) {
    *m_latest = request;
}

void PictureReader::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || m_next; });
            if (m_stop)
                return;
            job = std::move(*m_next);
            m_next.reset();
            ++m_busy;
        }
        const auto wanted = [&] { return !m_stop && *m_latest == job.request; };
        PictureRead read =
            m_read(job.file, m_limits, [&](std::uint64_t, std::uint64_t) { return wanted(); });
        {
            std::lock_guard lock(m_mutex);
            --m_busy;
        }
        if (!wanted())
            continue;
        // The bytes could be the size of the file limit; nobody here shows them.
        read.bytes = std::string();
        // Checked again on the window thread: a newer request may come
        // while this call waits in the queue.
        QMetaObject::invokeMethod(
            m_owner,
            [deliver = m_deliver, latest = m_latest, request = job.request,
             read = std::move(read)] {
                if (*latest == request)
                    (*deliver)(request, read);
            },
            Qt::QueuedConnection);
    }
}
