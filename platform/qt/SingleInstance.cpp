#include "platform/qt/SingleInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kReplyTimeoutMs = 2000;

fs::path lockPath(const fs::path& dataFolder) {
    return dataFolder / ".velmoran.lock";
}

} // namespace

// A lock file held open with the kernel's lock on it. It is removed while
// still held, so a start that opened it a moment before finds it gone when
// it gets the lock, and makes its own.
class HeldLockFile {
public:
    HeldLockFile(int fd, fs::path path, const struct stat& opened)
        : m_fd(fd), m_path(std::move(path)), m_dev(opened.st_dev), m_ino(opened.st_ino) {}
    ~HeldLockFile() {
        struct stat named {};
        if (::lstat(m_path.c_str(), &named) == 0 && named.st_dev == m_dev && named.st_ino == m_ino)
            ::unlink(m_path.c_str());
        ::close(m_fd);
    }
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;

private:
    int m_fd;
    fs::path m_path;
    dev_t m_dev;
    ino_t m_ino;
};

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent) {
}

CSingleInstance::~CSingleInstance() = default;

namespace {

// The name of the lock and server that stand for path: "velmoran-" and 16
// hex digits of a hash of its full form.
std::string instanceKey(const fs::path& path) {
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    if (ec)
        canonical = path;
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(canonical.string()),
                                                     QCryptographicHash::Sha1);
    return "velmoran-" + hash.toHex().left(16).toStdString();
}

} // namespace

QString CSingleInstance::serverName(const fs::path& dataFolder) {
    // In the shared temporary folder another user could listen under the
    // name first, and every request of ours would go to that user.
    const fs::path folder = standInFolder();
    return folder.empty() ? QString()
                          : QFile::decodeName(QByteArray::fromStdString(
                                (folder / instanceKey(dataFolder)).string()));
}

bool peerIsThisUser(qintptr socket) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    return socket >= 0 &&
           ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

fs::path CSingleInstance::userLockPath() {
    // Beside the user's profile: one per user (and per home), as the profile.
    return fs::path(QFile::encodeName(
                        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                        .toStdString()) /
           "Halvex" / "velmoran.instance.lock";
}

namespace {

// Who holds the lock, for a person who looks and in the lines Qt's lock
// files hold: an older build of this program that reads it sees a live
// holder.
std::string lockFileText() {
    return std::to_string(::getpid()) + "\n" +
           QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString() + "\n" +
           QSysInfo::machineHostName().toStdString() + "\n";
}

bool writeAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

} // namespace

CSingleInstance::Take CSingleInstance::takeLock(const fs::path& file,
                                                std::unique_ptr<HeldLockFile>& lock, int& error) {
    lock.reset();
    error = 0;
    // Each turn ends in a decision, unless the file changed under us (a
    // holder that ended removed it, a link was replaced): then once more.
    for (int turn = 0; turn < 8; ++turn) {
        struct stat there {};
        const bool exists = ::lstat(file.c_str(), &there) == 0;
        // A name that shares its file with another (a hard link) is no lock
        // of ours either: that file is never written, whatever its size.
        const bool sharedFile = exists && S_ISREG(there.st_mode) && there.st_nlink > 1;
        // A file that is no lock (a FIFO would be waited on for good, a
        // device read without end) is never opened, and stays as it is.
        if (exists && !sharedFile) {
            if (const RegularFileStatus status = checkBeforeOpen(file, kMaxLockBytes);
                status != RegularFileStatus::Ok) {
                m_refusedLocks.push_back({file, status});
                return Take::CannotHold;
            }
        }
        // A link in the lock's place is no lock of ours: ours takes its
        // place, and the file it leads to is never written.
        if (exists && S_ISLNK(there.st_mode)) {
            if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
                error = errno;
                return Take::CannotHold;
            }
            continue;
        }
        constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
        // Another user's lock in a shared data folder: read access is
        // enough to learn whether its holder lives.
        if (fd < 0 && errno == EACCES && exists)
            fd = ::open(file.c_str(), O_RDONLY | kFlags);
        if (fd < 0) {
            if (errno == ELOOP)
                continue;
            error = errno;
            return Take::CannotHold;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            if (e == EWOULDBLOCK)
                return Take::HeldByOther;
            error = e;
            return Take::CannotHold;
        }
        // Only the file under the name counts: the one opened may have been
        // removed by its holder before the lock came.
        struct stat named {};
        if (::lstat(file.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
            named.st_ino != opened.st_ino) {
            ::close(fd);
            continue;
        }
        // Held, so no live program's lock is taken away: a file that has
        // other names too gives its name up to a lock file of ours, and what
        // it shares its bytes with is left as it was. Asked of the file
        // opened, not of the name, and just before the write.
        const bool writable = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
        if (writable && ::fstat(fd, &opened) != 0) {
            error = errno;
            ::close(fd);
            return Take::CannotHold;
        }
        if (writable && (!S_ISREG(opened.st_mode) || opened.st_nlink != 1)) {
            // Given up while still held, so no other start holds it meanwhile.
            const int removed = ::unlink(file.c_str()) == 0 || errno == ENOENT ? 0 : errno;
            ::close(fd);
            if (removed != 0) {
                error = removed;
                return Take::CannotHold;
            }
            continue;
        }
        auto held = std::make_unique<HeldLockFile>(fd, file, opened);
        if (writable) {
            // A folder that cannot take these few bytes (a full disk) holds no
            // lock of ours: the stand-in is sure to hold one.
            if (::ftruncate(fd, 0) != 0 || !writeAll(fd, lockFileText())) {
                error = errno != 0 ? errno : EIO;
                return Take::CannotHold;
            }
        }
        lock = std::move(held);
        return Take::Taken;
    }
    error = EAGAIN;
    return Take::CannotHold;
}

fs::path CSingleInstance::standInFolder() {
    const auto privateFolder = [](const fs::path& folder) {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
               info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    };
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime == '/' && privateFolder(runtime))
        return runtime;
    const fs::path own = fs::path(QFile::encodeName(QDir::tempPath()).toStdString()) /
                         ("velmoran-" + std::to_string(::geteuid()));
    ::mkdir(own.c_str(), 0700);
    return privateFolder(own) ? own : fs::path();
}

namespace {

fs::path standInLockPath(const fs::path& standsFor) {
    const fs::path folder = CSingleInstance::standInFolder();
    return folder.empty() ? fs::path() : folder / (instanceKey(standsFor) + ".lock");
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
    // stand-in folder stand for it; without either, the data folder's lock
    // still keeps its store to one writer.
    const fs::path userFile = userLockPath();
    fs::create_directories(userFile.parent_path(), ec);
    const QString userName = serverName(userFile);
    std::unique_ptr<HeldLockFile> userLock;
    int error = 0;
    Take user = takeLock(userFile, userLock, error);
    if (user == Take::CannotHold) {
        if (const fs::path standIn = standInLockPath(userFile); !standIn.empty())
            user = takeLock(standIn, userLock, error);
    }
    if (user == Take::HeldByOther) {
        m_otherName = userName;
    } else {
        const QString name = serverName(dataFolder);
        std::unique_ptr<HeldLockFile> lock;
        const size_t refusedBefore = m_refusedLocks.size();
        Take taken = takeLock(lockPath(dataFolder), lock, error);
        if (taken == Take::CannotHold) {
            // Only a live holder means another instance. A folder that
            // cannot hold the file (full, read-only, not ours) keeps its
            // reason for the user, and a lock named after the folder in the
            // stand-in folder stands for it, so one instance still runs.
            if (m_refusedLocks.size() == refusedBefore) {
                m_folderError = folderWriteError(dataFolder);
                if (m_folderError == 0)
                    m_folderError = error != 0 ? error : EIO;
            }
            const fs::path standIn = standInLockPath(dataFolder);
            taken = standIn.empty() ? Take::CannotHold : takeLock(standIn, lock, error);
            if (taken == Take::CannotHold)
                return Result::Failed;
        }
        if (taken == Take::Taken) {
            m_lock = std::move(lock);
            if (user == Take::Taken)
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
    ask(m_otherName, "raise\n");
}

QByteArray CSingleInstance::ask(const QString& name, const QByteArray& line) {
    if (name.isEmpty())
        return {};
    QLocalSocket socket;
    QEventLoop loop;
    QTimer::singleShot(kReplyTimeoutMs, &loop, &QEventLoop::quit);
    bool believed = false;
    // A local connection may be made, or refused, before the loop runs.
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    // Only an instance of this user is told anything or believed.
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        believed = peerIsThisUser(socket.socketDescriptor());
        if (!believed) {
            end();
            return;
        }
        socket.write(line);
        socket.flush();
    });
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            end();
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, end);
    socket.connectToServer(name);
    if (!ended)
        loop.exec();
    const QByteArray answer =
        believed && socket.canReadLine() ? socket.readLine().trimmed() : QByteArray();
    socket.abort();
    return answer;
}

void CSingleInstance::listen(const QString& name) {
    if (name.isEmpty())
        return;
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
        // Another user's process is neither answered nor obeyed.
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
