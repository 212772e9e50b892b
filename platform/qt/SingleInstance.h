#pragma once
// One running instance per user, whatever its data folder: a lock file beside
// the user's profile, one in the data folder (a folder shared between users
// has one writer of its store), and local servers in a folder of the user's
// own through which a second start learns what the first shows and asks it
// to come forward; each end talks only to a process of the same user. A lock is
// held as the kernel's lock on the open file, which ends with its process:
// whatever a lock file holds (nothing after a power cut, another host's name,
// a half-written line), no live holder means it is taken over.
#include "platform/RegularFile.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

class QLocalServer;
class HeldLockFile;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // What the running instance shows: its login or its main window.
    enum class Stage { Login, Main };

    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    enum class Result {
        Acquired,    // this process holds the data folder
        HeldByOther, // another process of this user, or one holding the folder
        Failed,      // no lock could be made at all (see folderError())
    };

    // Takes the user's instance and the data folder for this process. With
    // HeldByOther, otherStage() tells what that process shows; it has not
    // been asked to come forward yet (askOtherForward). A folder that cannot take the lock file
    // (a full disk, no permission, read-only media) is no other instance: a
    // lock in the user's own runtime folder (standInFolder) stands for it,
    // and folderError() keeps why
    // the data folder refused (an errno value, 0 when it did not).
    Result tryAcquire(const std::filesystem::path& dataFolder);
    // True when this process now holds the folder.
    bool acquire(const std::filesystem::path& dataFolder) {
        return tryAcquire(dataFolder) == Result::Acquired;
    }
    int folderError() const { return m_folderError; }

    // A lock file that is there but is no regular file (a FIFO, a device) or
    // far larger than a lock is never opened: a FIFO would be waited on for
    // good. The data folder's lock is then stood in for as above; one in the
    // stand-in folder too means Failed. Each one refused, with why. A lock
    // that is a link to a regular file, symbolic or hard, is replaced by a
    // lock file of ours; the file it led to stays as it was.
    struct RefusedLock {
        std::filesystem::path file;
        RegularFileStatus status;
    };
    const std::vector<RefusedLock>& refusedLocks() const { return m_refusedLocks; }
    static constexpr std::uint64_t kMaxLockBytes = 64u << 10;

    // When the lock was taken. Every write of this process begins later, and
    // one of an earlier process that was cut short ended earlier.
    std::chrono::system_clock::time_point lockedAt() const { return m_lockedAt; }

    Stage otherStage() const { return m_otherStage; }
    // After HeldByOther: asks that process to show its window.
    void askOtherForward();
    void setStage(Stage stage) { m_stage = stage; }

    // The local server that stands for dataFolder (or a lock path), in the
    // stand-in folder; empty when there is none.
    static QString serverName(const std::filesystem::path& dataFolder);
    // The lock that stands for the user's running instance.
    static std::filesystem::path userLockPath();
    // Where the local servers are, and the locks that a folder could not
    // hold: the user's runtime
    // folder, else a folder of the user's own in the temporary folder (made
    // 0700). Never the shared temporary folder itself, where another user
    // could make the file first. Empty when no such folder is to be had
    // (one of that name that is a link, another's, or open to others).
    static std::filesystem::path standInFolder();

signals:
    void raiseRequested();

private:
    void answer(QLocalServer* server);
    enum class Take { Taken, HeldByOther, CannotHold };
    Take takeLock(const std::filesystem::path& file, std::unique_ptr<HeldLockFile>& lock,
                  int& error);
    // Sends line to the instance that listens as name; its answer, if any.
    static QByteArray ask(const QString& name, const QByteArray& line);
    void listen(const QString& name);

    std::unique_ptr<HeldLockFile> m_lock;
    std::unique_ptr<HeldLockFile> m_userLock;
    QString m_otherName; // the server of the instance that holds us off
    Stage m_stage = Stage::Login;
    Stage m_otherStage = Stage::Main;
    int m_folderError = 0;
    std::vector<RefusedLock> m_refusedLocks;
    std::chrono::system_clock::time_point m_lockedAt{};
};

// Whether the process at the other end of the connected local socket runs as
// this process's user, as the kernel tells it.
bool peerIsThisUser(qintptr socket);

// Why a folder cannot take a new file, as an errno value: ENOSPC, EDQUOT,
// EACCES, EROFS, ... 0 when a small file can be written and removed there.
int folderWriteError(const std::filesystem::path& folder);
