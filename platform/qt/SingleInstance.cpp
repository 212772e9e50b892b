#include "platform/qt/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kReplyTimeoutMs = 2000;

fs::path lockPath(const fs::path& dataFolder) {
    return dataFolder / ".velmoran.lock";
}

} // namespace

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent) {
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::serverName(const fs::path& dataFolder) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(dataFolder, ec);
    if (ec)
        canonical = dataFolder;
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(canonical.string()),
                                                     QCryptographicHash::Sha1);
    return QStringLiteral("velmoran-") + QString::fromLatin1(hash.toHex().left(16));
}

CSingleInstance::Result CSingleInstance::tryAcquire(const fs::path& dataFolder) {
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    m_folderError = 0;
    m_refusedLocks.clear();
    const QString name = serverName(dataFolder);
    // QLockFile reads a lock that is there to learn whether it is stale; a
    // lock file it must not open counts as one that cannot be made.
    const auto tryLock = [this](const fs::path& file, std::unique_ptr<QLockFile>& lock) {
        if (const RegularFileStatus status = checkBeforeOpen(file, kMaxLockBytes);
            status != RegularFileStatus::Ok) {
            m_refusedLocks.push_back({file, status});
            lock.reset();
            return false;
        }
        lock = std::make_unique<QLockFile>(QString::fromStdString(file.string()));
        lock->setStaleLockTime(0); // a lock is stale only when its process is gone
        return lock->tryLock(0);
    };
    const auto held = [](const std::unique_ptr<QLockFile>& lock) {
        return lock && lock->error() == QLockFile::LockFailedError;
    };
    std::unique_ptr<QLockFile> lock;
    bool locked = tryLock(lockPath(dataFolder), lock);
    if (!locked && !held(lock)) {
        // Only an existing lock means another instance. A folder that cannot
        // hold the file (full, read-only, not ours) keeps its reason for the
        // user, and a lock named after the folder in the temporary folder
        // stands for it, so one instance still runs.
        if (lock) {
            m_folderError = folderWriteError(dataFolder);
            if (m_folderError == 0)
                m_folderError = lock->error() == QLockFile::PermissionError ? EACCES : EIO;
        }
        locked = tryLock(fs::path(QDir::tempPath().toStdString()) / (name + ".lock").toStdString(),
                         lock);
        if (!locked && !held(lock))
            return Result::Failed;
    }
    if (!locked) {
        // Another process holds the folder: ask it to come forward and learn what it
        // shows. The wait runs the event loop, so it works within one process too.
        QLocalSocket socket;
        QEventLoop loop;
        QTimer::singleShot(kReplyTimeoutMs, &loop, &QEventLoop::quit);
        connect(&socket, &QLocalSocket::connected, &loop, [&socket] {
            socket.write("raise\n");
            socket.flush();
        });
        connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
            if (socket.canReadLine())
                loop.quit();
        });
        connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket.connectToServer(name);
        loop.exec();
        if (socket.canReadLine())
            m_otherStage = socket.readLine().trimmed() == "login" ? Stage::Login : Stage::Main;
        socket.abort();
        return Result::HeldByOther;
    }
    m_lock = std::move(lock);
    m_lockedAt = std::chrono::system_clock::now();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // We hold the lock, so a socket left by that name belongs to a dead process.
        QLocalServer::removeServer(name);
        m_server->listen(name);
    }
    connect(m_server, &QLocalServer::newConnection, this, &CSingleInstance::answer);
    return Result::Acquired;
}

int folderWriteError(const fs::path& folder) {
    std::string probe = (folder / ".velmoran.probe.XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    // A full disk often still has room for an empty file, not for its bytes.
    static const char bytes[512] = {};
    int error = 0;
    errno = 0;
    if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) || ::fsync(fd) != 0)
        error = errno != 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(probe.c_str());
    return error;
}

void CSingleInstance::answer() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            socket->readAll();
            socket->write(m_stage == Stage::Login ? "login\n" : "main\n");
            socket->flush();
            emit raiseRequested();
        });
    }
}
