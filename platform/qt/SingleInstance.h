#pragma once
// One running instance per data folder: a lock file in the folder, and a
// local server through which a second start asks the first to come forward.
#include "platform/RegularFile.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

class QLocalServer;
class QLockFile;

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // What the running instance shows: its login or its main window.
    enum class Stage { Login, Main };

    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    enum class Result {
        Acquired,    // this process holds the data folder
        HeldByOther, // another process does; it was asked to come forward
        Failed,      // no lock could be made at all (see folderError())
    };

    // Takes the data folder for this process. With HeldByOther, otherStage()
    // tells what that process shows. A folder that cannot take the lock file
    // (a full disk, no permission, read-only media) is no other instance: a
    // lock in the temporary folder stands for it, and folderError() keeps why
    // the data folder refused (an errno value, 0 when it did not).
    Result tryAcquire(const std::filesystem::path& dataFolder);
    // True when this process now holds the folder.
    bool acquire(const std::filesystem::path& dataFolder) {
        return tryAcquire(dataFolder) == Result::Acquired;
    }
    int folderError() const { return m_folderError; }

    // A lock file that is there but is no regular file (a FIFO, a device) or
    // far larger than a lock is never opened: Qt would wait on it for good.
    // The data folder's lock is then stood in for as above; one in the
    // temporary folder too means Failed. Each one refused, with why.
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
    void setStage(Stage stage) { m_stage = stage; }

    static QString serverName(const std::filesystem::path& dataFolder);

signals:
    void raiseRequested();

private:
    void answer();

    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    Stage m_stage = Stage::Login;
    Stage m_otherStage = Stage::Main;
    int m_folderError = 0;
    std::vector<RefusedLock> m_refusedLocks;
    std::chrono::system_clock::time_point m_lockedAt{};
};

// Why a folder cannot take a new file, as an errno value: ENOSPC, EDQUOT,
// EACCES, EROFS, ... 0 when a small file can be written and removed there.
int folderWriteError(const std::filesystem::path& folder);
