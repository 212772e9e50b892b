#pragma once
// The frame's background work as plain functions over an injectable clock, so
// the backup names, the rotation and the status texts can be tested without a
// window or a real clock.
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace frametimers {

enum TimerId {
    AutoSave = 111,
    FirstPull = 223,
    Pull = 222,
    Backups = 333,
    Rotation = 444,
    Status = 999
};

// The 14 digits YYYYMMDDhhmmss of a local time.
std::string timeStamp(std::time_t when);
// "YYYY-MM-DD hh:mm:ss" from the 14 digits.
std::string displayTime(const std::string& stamp);

enum class Family { Month, Day, Hour };
// "Velmoran_mm%c%c.VD2", "Velmoran_%c%c.VD2" or "Velmoran_hh%c%c.VD2" from the stamp.
std::string backupFileName(Family family, const std::string& stamp);
// "Velmoran_00%02d.VD2".
std::string rotationFileName(int counter);

// What a tick wants written, and the balloon it shows when a write fails.
struct BackupJob {
    std::filesystem::path path;
    std::string fileName; // without folder, for the balloon
    std::string failureFormat;
};

// The memory of the backup timers: last paths and the rotation counter, empty
// and 0 at each run.
class BackupState {
public:
    // The month, day and hour backups due at this stamp; each path is
    // remembered before it is written, so a failed write waits for new digits.
    std::vector<BackupJob> dueBackups(const std::filesystem::path& folder,
                                      const std::string& stamp);
    // The next rotating backup: 01, 02, ... 09, 00, 01 ...
    BackupJob nextRotation(const std::filesystem::path& folder);
    int rotationCounter() const { return m_rotation; }

private:
    std::string m_last[3];
    int m_rotation = 0;
};

// The balloon text of a failed write: display time, file name and the counts.
std::string failureBalloon(const std::string& format, const std::string& displayTime,
                           const std::string& fileName, int persCount, int unitCount);
std::string balloonTitle();
std::string trayTip(const std::string& ownNetName, int persCount, int unitCount);
std::string startTrayTip(const std::string& ownNetName, int persCount, int unitCount);
std::string cardCountsText(int persCount, int unitCount);
// "记录: %d/%d(%d)" from the first selected row (-1 none), rows and selected rows.
std::string recordCounterText(int firstSelected, int rowCount, int selectedCount);
// Pane 2 of a card page: the navigation mode names the tree the path comes from.
std::string navigationText(int mode, const std::string& path);
// The dotted path of a tree item from its own text and its parents' (nearest first).
std::string dottedPath(const std::vector<std::string>& itemThenParents);

// Held while a save or a command that changes the collections runs: a timer's
// write then would put a half-changed store on disk, or write the store while
// a save's question waits for the user's answer. The frame keeps the ticks
// that came meanwhile and runs them when the last guard ends.
class BusyGuard {
public:
    BusyGuard(int& depth, std::function<void()> whenFree = {})
        : m_depth(depth), m_whenFree(std::move(whenFree)) {
        ++m_depth;
    }
    ~BusyGuard() {
        if (--m_depth == 0 && m_whenFree)
            m_whenFree();
    }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    int& m_depth;
    std::function<void()> m_whenFree;
};

} // namespace frametimers
