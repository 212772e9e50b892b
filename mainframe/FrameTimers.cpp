/*
 * Derives the timed backup files and the status texts of the frame from one local time stamp of
 * fourteen digits. A stamp from timeStamp goes to BackupState::dueBackups, which names a file per
 * month, day and hour and hands out a job only when a family's name has changed since its last
 * job. nextRotation cycles ten further names independently of the stamp. The remaining functions
 * only format tray, balloon and status-bar strings.
 */
#include "mainframe/FrameTimers.h"

#include "Pallix/src/GbkText.h"

#include <cstdio>

namespace frametimers {

namespace {
const char* const kProduct = "Velmoran";
constexpr int kMajor = 6;
constexpr int kMinor = 0;

using gbk::format;
} // namespace

// Year, month, day, hour, minute and second in local time, each zero-padded, so the result is
// always fourteen digits.
std::string timeStamp(std::time_t when) {
    std::tm tm{};
    localtime_r(&when, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

// Shorter strings come back unchanged; otherwise the digits are split at positions 4, 6, 8, 10 and
// 12 into a dash-and-colon form.
std::string displayTime(const std::string& s) {
    if (s.size() < 14)
        return s;
    return s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2) + " " + s.substr(8, 2) +
           ":" + s.substr(10, 2) + ":" + s.substr(12, 2);
}

// Each family takes two digits of the stamp: the month, the day or the hour. Its names therefore
// recur and overwrite the older file of the same name. The stamp needs at least ten characters.
std::string backupFileName(Family family, const std::string& s) {
    switch (family) {
    case Family::Month: return format("Velmoran_mm%c%c.VD2", s[4], s[5]);
    case Family::Day: return format("Velmoran_%c%c.VD2", s[6], s[7]);
    case Family::Hour: return format("Velmoran_hh%c%c.VD2", s[8], s[9]);
    }
    return {};
}

std::string rotationFileName(int counter) {
    return format("Velmoran_00%02d.VD2", counter);
}

std::vector<BackupJob> BackupState::dueBackups(const std::filesystem::path& folder,
                                               const std::string& stamp) {
    static const char* const failures[3] = {
        "[%s]: 执行智能备份12时出错[%s]!\n个人名片=%d 单位名片=%d",
        "[%s]: 执行智能备份30时出错[%s]!\n个人名片=%d 单位名片=%d",
        "[%s]: 执行智能备份24时出错[%s]!\n个人名片=%d 单位名片=%d"};
    std::vector<BackupJob> jobs;
    // A short stamp would be indexed past its end in backupFileName.
    if (stamp.size() < 14)
        return jobs;
    for (int i = 0; i < 3; ++i) {
        std::string name = backupFileName(static_cast<Family>(i), stamp);
        std::filesystem::path path = folder / name;
        // Within the same hour all three names repeat, so no job is due; a new hour yields at
        // least the hour job.
        if (path.string() == m_last[i])
            continue;
        m_last[i] = path.string();
        jobs.push_back({path, name, failures[i]});
    }
    return jobs;
}

BackupJob BackupState::nextRotation(const std::filesystem::path& folder) {
    // The counter advances before naming: 9 wraps to 0, and 3 gives Velmoran_0003.VD2.
    m_rotation = (m_rotation + 1) % 10;
    std::string name = rotationFileName(m_rotation);
    return {folder / name, name, "[%s]: 执行智能备份10时出错[%s]!\n个人名片=%d 单位名片=%d"};
}

// The pattern is one of the job texts and takes two strings, then the two counts, in that order.
std::string failureBalloon(const std::string& fmt, const std::string& when,
                           const std::string& fileName, int persCount, int unitCount) {
    return format(fmt.c_str(), when.c_str(), fileName.c_str(), persCount, unitCount);
}

std::string balloonTitle() {
    return format("%s-v%d.%d", kProduct, kMajor, kMinor);
}

std::string trayTip(const std::string& net, int persCount, int unitCount) {
    return format("[%s]: v%d.%d\n本地用户=%s\n个人名片=%d\n单位名片=%d", kProduct, kMajor, kMinor,
                  net.c_str(), persCount, unitCount);
}

std::string startTrayTip(const std::string& net, int persCount, int unitCount) {
    return format("[%s%d.%d] 登录名:%s\n个人名片=%d 单位名片=%d", kProduct, kMajor, kMinor,
                  net.c_str(), persCount, unitCount);
}

std::string cardCountsText(int persCount, int unitCount) {
    return format("个人=%d 单位=%d", persCount, unitCount);
}

// The first selected row is zero-based and shown one-based: 0, 50, 1 gives 记录: 1/50(1).
std::string recordCounterText(int firstSelected, int rowCount, int selectedCount) {
    return format("记录: %d/%d(%d)", firstSelected + 1, rowCount, selectedCount);
}

std::string navigationText(int mode, const std::string& path) {
    static const char* const names[4] = {"常用操作:%s", "文件夹:%s", "地区分类:%s", "我的人脉:%s"};
    const char* pattern = mode >= 0 && mode < 4 ? names[mode] : "未知:%s";
    return format(pattern, (mode >= 0 && mode < 4 ? path : std::string("?")).c_str());
}

std::string dottedPath(const std::vector<std::string>& items) {
    // A folder may have an empty name ("x..y"): the join goes by position,
    // not by whether the path so far is empty.
    std::string path;
    // Each item is put before the path so far, so a, b, c joins to c.b.a.
    for (size_t i = 0; i < items.size(); ++i)
        path = i == 0 ? items[i] : items[i] + "." + path;
    return path;
}

} // namespace frametimers
