#include "platform/qt/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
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

fs::path CSingleInstance::userLockPath() {
    // Beside the user's profile: one per user (and per home), as the profile.
    return fs::path(QFile::encodeName(
                        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                        .toStdString()) /
           "Halvex" / "velmoran.instance.lock";
}

bool CSingleInstance::takeLock(const fs::path& file, std::unique_ptr<QLockFile>& lock) {
    // QLockFile reads a lock that is there to learn whether it is stale; a
    // lock file it must not open counts as one that cannot be made.
    if (const RegularFileStatus status = checkBeforeOpen(file, kMaxLockBytes);
        status != RegularFileStatus::Ok) {
        m_refusedLocks.push_back({file, status});
        lock.reset();
        return false;
    }
    lock = std::make_unique<QLockFile>(QString::fromStdString(file.string()));
    lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    return lock->tryLock(0);
}

namespace {

bool heldByOther(const std::unique_ptr<QLockFile>& lock) {
    return lock && lock->error() == QLockFile::LockFailedError;
}

fs::path tempLockPath(const QString& name) {
    return fs::path(QDir::tempPath().toStdString()) / (name + ".lock").toStdString();
}

} // namespace

CSingleInstance::Result CSingleInstance::tryAcquire(const fs::path& dataFolder) {
    std::error_code ec;
    fs::create_directories(dataFolder, ec);
    m_folderError = 0;
    m_refusedLocks.clear();
    m_otherName.clear();

    // Any second start of the user's is refused, whatever data folder it
    // names. A profile folder that cannot take the lock has one in the
    // temporary folder stand for it; without either, the data folder's lock
    // still keeps its store to one writer.
    const fs::path userFile = userLockPath();
    fs::create_directories(userFile.parent_path(), ec);
    const QString userName = serverName(userFile);
    std::unique_ptr<QLockFile> userLock;
    bool userLocked = takeLock(userFile, userLock);
    if (!userLocked && !heldByOther(userLock))
        userLocked = takeLock(tempLockPath(userName), userLock);
    if (!userLocked && heldByOther(userLock)) {
        m_otherName = userName;
    } else {
        const QString name = serverName(dataFolder);
        std::unique_ptr<QLockFile> lock;
        bool locked = takeLock(lockPath(dataFolder), lock);
        if (!locked && !heldByOther(lock)) {
            // Only an existing lock means another instance. A folder that
            // cannot hold the file (full, read-only, not ours) keeps its
            // reason for the user, and a lock named after the folder in the
            // temporary folder stands for it, so one instance still runs.
            if (lock) {
                m_folderError = folderWriteError(dataFolder);
                if (m_folderError == 0)
                    m_folderError = lock->error() == QLockFile::PermissionError ? EACCES : EIO;
            }
            locked = takeLock(tempLockPath(name), lock);
            if (!locked && !heldByOther(lock))
                return Result::Failed;
        }
        if (locked) {
            m_lock = std::move(lock);
            if (userLocked)
                m_userLock = std::move(userLock);
            m_lockedAt = std::chrono::system_clock::now();
            if (m_userLock)
                listen(userName);
            listen(name);
            return Result::Acquired;
        }
        m_otherName = name;
    }
    // Another process holds us off: learn what it shows. The wait runs the
    // event loop, so it works within one process too.
    const QByteArray stage = ask(m_otherName, "stage\n");
    m_otherStage = stage == "login" ? Stage::Login : Stage::Main;
    return Result::HeldByOther;
}

void CSingleInstance::askOtherForward() {
    if (!m_otherName.isEmpty())
        ask(m_otherName, "raise\n");
}

QByteArray CSingleInstance::ask(const QString& name, const QByteArray& line) {
    QLocalSocket socket;
    QEventLoop loop;
    QTimer::singleShot(kReplyTimeoutMs, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::connected, &loop, [&socket, &line] {
        socket.write(line);
        socket.flush();
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            loop.quit();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    socket.connectToServer(name);
    loop.exec();
    const QByteArray answer = socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
    socket.abort();
    return answer;
}

void CSingleInstance::listen(const QString& name) {
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // We hold the lock, so a socket left by that name belongs to a dead process.
        QLocalServer::removeServer(name);
        server->listen(name);
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] { answer(server); });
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

void CSingleInstance::answer(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readAll().trimmed();
            socket->write(m_stage == Stage::Login ? "login\n" : "main\n");
            socket->flush();
            if (request == "raise")
                emit raiseRequested();
        });
    }
}
