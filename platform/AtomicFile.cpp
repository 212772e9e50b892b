/*
 * Writes a replacement for a file into a temporary file beside it, then flushes it and renames it
 * over the target, so that readers see either the old file or the whole new one. AtomicFile
 * follows symbolic links and creates the temporary file with mkstemp in its constructor. write,
 * sync and commit are then called in that order, each refusing once any step has failed, and the
 * destructor's discard unlinks whatever was not committed. Free functions rename or remove single
 * files with a folder flush, recognise temporary names and sweep stale ones. Process-wide atomics
 * act as test seams, read at construction or just before each rename or unlink.
 */
#include "platform/AtomicFile.h"

#include "platform/FileNames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The marker plus the six mkstemp characters make an 11-byte tail that follows the stem of every
// temporary name.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempSuffixLength = 6; // the XXXXXX of mkstemp
// The part of a target's name its temporary name starts with: a name that
// leaves no room for the marker and suffix gives its first bytes only.
std::string_view temporaryStem(std::string_view targetName, std::size_t tail) {
    using filenames::kMaxNameBytes;
    // The stem keeps at most kMaxNameBytes minus the tail, so stem plus ".tmp-XXXXXX" never
    // exceeds the name limit. std::min turns a tail larger than the limit into an empty stem
    // instead of letting the unsigned subtraction wrap around.
    return targetName.substr(0, kMaxNameBytes - std::min(tail, kMaxNameBytes));
}

// Minus one means no write limit. The error that follows and the exit countdown, where zero means
// off, are set only by the seam classes at the end of this file.
std::atomic<long long> g_failAfter{-1};
std::atomic<int> g_failError{ENOSPC};
std::atomic<int> g_exitCountdown{0};
std::atomic<int> g_exitStatus{0};

// The test seam's exit, before a commit's rename.
void exitWhenCounted() {
    // The countdown moves only while it is positive. With n = 2, the first call takes it from 2 to
    // 1 and the second takes it to 0 and exits.
    if (g_exitCountdown.load() > 0 && --g_exitCountdown == 0)
        ::_exit(g_exitStatus.load());
}

// Follows the links of target to the file they end at (which may not exist
// yet). A relative link is read from the folder it lies in.
bool resolveLinks(const fs::path& target, fs::path& resolved, int& error) {
    fs::path p = target;
    // After 40 links the walk gives up with ELOOP, which ends cycles such as a link that points to
    // itself.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // A failed lstat, for instance on a target that does not exist yet, ends the walk at that
        // path rather than failing.
        if (::lstat(p.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = p;
            return true;
        }
        std::error_code ec;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) {
            error = ec.value();
            return false;
        }
        // A relative link is joined to the folder of the link that holds it, not to the current
        // directory.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    error = ELOOP;
    return false;
}

void syncFolder(const fs::path& folder) {
    // Failures to open or flush the folder are not reported to the caller.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path folderOf(const fs::path& file) {
    // A bare file name lies in the current folder, so its temporary file is created there too.
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool isSuffixChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

// The seam values are copied now, so a seam set or cleared later does not change this file.
AtomicFile::AtomicFile(const fs::path& target, Options options) {
    m_failAfter = g_failAfter.load();
    m_seamError = g_failError.load();
    m_sync = options.syncToDisk;
    int error = 0;
    if (!resolveLinks(target, m_target, error)) {
        // On failure, target() still names the path as given.
        m_target = target;
        fail(Step::Create, error);
        return;
    }
    // Only a regular file is replaced: a rename over a device, a pipe or a
    // folder would put a plain file in its place.
    if (struct stat existing{};
        ::stat(m_target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        fail(Step::Create, S_ISDIR(existing.st_mode) ? EISDIR : EINVAL);
        return;
    }
    std::string name =
        (folderOf(m_target) / temporaryPattern(m_target.filename().string())).string();
    // mkstemp rewrites the XXXXXX inside the buffer, which is why name is a mutable string and is
    // stored only afterwards.
    m_fd = ::mkstemp(name.data());
    if (m_fd < 0) {
        fail(Step::Create, errno);
        return;
    }
    m_tempPath = name;
    struct stat info {};
    unsigned mode = options.newFileMode;
    // The mask keeps the permission bits, including setuid, setgid and sticky, and drops the
    // file-type bits.
    if (options.keepExistingMode && ::stat(m_target.c_str(), &info) == 0)
        mode = info.st_mode & 07777;
    // mkstemp made it 0600 already.
    if (mode != 0600 && ::fchmod(m_fd, mode) != 0)
        fail(Step::Create, errno);
}

AtomicFile::~AtomicFile() {
    discard();
}

// Only the first failure is kept, so a later EBADF from refusing to continue does not hide the
// real cause. The result is always false, so that callers can return it directly.
bool AtomicFile::fail(Step step, int error) {
    if (m_failedStep == Step::None) {
        m_failedStep = step;
        m_error = error;
    }
    return false;
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failedStep != Step::None)
        return fail(Step::Write, EBADF);
    auto bytes = static_cast<const unsigned char*>(data);
    std::size_t allowed = size;
    // Seam example: with a limit of 100 bytes, 90 already written and 20 offered, 10 bytes are
    // written and then the call fails with the seam's error. Once 120 bytes are past the limit,
    // std::max gives 0.
    if (m_failAfter >= 0 && m_written + static_cast<long long>(size) > m_failAfter)
        allowed = static_cast<std::size_t>(std::max(0LL, m_failAfter - m_written));
    for (std::size_t done = 0; done < allowed;) {
        const ssize_t n = ::write(m_fd, bytes + done, allowed - done);
        // A write interrupted by a signal is retried. A return of zero, which carries no errno, is
        // reported as EIO.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(Step::Write, n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
        m_written += n;
    }
    if (allowed < size)
        return fail(Step::Write, m_seamError);
    return true;
}

bool AtomicFile::sync() {
    if (m_fd < 0 || m_failedStep != Step::None)
        return fail(Step::Write, EBADF);
    // With syncToDisk off, this succeeds without flushing anything.
    if (m_sync && ::fsync(m_fd) != 0)
        return fail(Step::Flush, errno);
    return true;
}

bool AtomicFile::commit() {
    if (m_fd < 0 || m_failedStep != Step::None)
        return fail(Step::Write, EBADF);
    if (m_sync && ::fsync(m_fd) != 0)
        return fail(Step::Flush, errno);
    const int fd = m_fd;
    // The descriptor is cleared before close so that discard never closes it a second time, even
    // when close fails. On that failure the temporary path is kept, so the destructor still
    // unlinks it.
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(Step::Flush, errno);
    // The test seam exits here, between a complete temporary file and the rename, as a kill at
    // that moment would.
    exitWhenCounted();
    if (::rename(m_tempPath.c_str(), m_target.c_str()) != 0)
        return fail(Step::Rename, errno);
    // Once the rename is done, the temporary path is the target itself, so it must be forgotten or
    // discard would unlink the new file.
    m_tempPath.clear();
    // The rename itself must reach the disk too.
    if (m_sync)
        syncFolder(folderOf(m_target));
    return true;
}

// Safe to call again: after a commit or an earlier discard, both fields are already empty and
// nothing happens.
void AtomicFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty())
        ::unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

std::string AtomicFile::errorText() const {
    // An empty string when no failure has been recorded.
    return m_error ? std::generic_category().message(m_error) : std::string();
}

// For example, "notes.txt" gives "notes.txt.tmp-XXXXXX".
std::string AtomicFile::temporaryPattern(std::string_view targetName) {
    return std::string(temporaryStem(targetName, kTempMarker.size() + kTempSuffixLength)) +
           std::string(kTempMarker) + "XXXXXX";
}

bool AtomicFile::isTemporaryName(std::string_view fileName, std::string_view targetName) {
    return isTemporaryNameWith(fileName, targetName, kTempMarker);
}

std::optional<std::string_view> AtomicFile::targetOfTemporary(std::string_view fileName) {
    if (!isTemporaryNameWith(fileName, {}, kTempMarker))
        return std::nullopt;
    // For example, "notes.txt.tmp-a1B2c3" gives "notes.txt". The view points into fileName and
    // lives only as long as that string does.
    return fileName.substr(0, fileName.size() - kTempMarker.size() - kTempSuffixLength);
}

bool isTemporaryNameWith(std::string_view fileName, std::string_view targetName,
                         std::string_view marker) {
    const std::size_t tail = marker.size() + kTempSuffixLength;
    // The name must be longer than the tail, so the stem is never empty. With marker "." the tail
    // is 7 bytes.
    if (fileName.size() <= tail)
        return false;
    const std::string_view stem = fileName.substr(0, fileName.size() - tail);
    const std::string_view rest = fileName.substr(stem.size());
    if (rest.substr(0, marker.size()) != marker)
        return false;
    for (char c : rest.substr(marker.size()))
        if (!isSuffixChar(c))
            return false;
    // The target name is truncated the same way it was when the name was made, so long targets
    // still match their own temporary files.
    return targetName.empty() || stem == temporaryStem(targetName, tail);
}

bool renameWholeFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    ec.clear();
    // The seam exit falls before the rename, so a killed test leaves the old name in place. The
    // folder flush that follows is unconditional.
    exitWhenCounted();
    if (::rename(from.c_str(), to.c_str()) != 0) {
        ec.assign(errno, std::generic_category());
        return false;
    }
    syncFolder(folderOf(to));
    return true;
}

bool removeWholeFile(const fs::path& file, std::error_code& ec) {
    ec.clear();
    exitWhenCounted();
    if (::unlink(file.c_str()) != 0) {
        // A file that is already gone counts as removed, and no folder flush is done for it.
        if (errno == ENOENT)
            return true;
        ec.assign(errno, std::generic_category());
        return false;
    }
    syncFolder(folderOf(file));
    return true;
}

namespace {

int removeStaleFiles(const fs::path& folder, std::chrono::system_clock::time_point olderThan,
                     const std::function<bool(std::string_view)>& isOurs) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as zero removals.
    if (!dir)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOurs(entry->d_name))
            continue;
        struct stat info {};
        // Only plain files of ours: never follow a link out of the folder.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        // The modification time is taken with nanoseconds, so a file written within the same
        // second as olderThan is still compared exactly.
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(info.st_mtim.tv_sec) +
                std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
        if (written >= olderThan)
            continue;
        // Unlinking relative to the open folder removes the very entry that was checked, and only
        // successful removals are counted.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace

int removeStaleTemporaryFiles(const fs::path& folder,
                              std::chrono::system_clock::time_point olderThan,
                              std::string_view targetName, std::string_view marker) {
    return removeStaleFiles(folder, olderThan, [&](std::string_view name) {
        return isTemporaryNameWith(name, targetName, marker);
    });
}

int removeStaleTemporaryFiles(const fs::path& folder,
                              std::chrono::system_clock::time_point olderThan,
                              const std::function<bool(std::string_view)>& ownTarget) {
    return removeStaleFiles(folder, olderThan, [&](std::string_view name) {
        const std::optional<std::string_view> target = AtomicFile::targetOfTemporary(name);
        return target && ownTarget(*target);
    });
}

std::chrono::system_clock::time_point processStartTime() {
    // The start is counted in clock ticks since boot (field 22 of
    // /proc/self/stat, behind the command name in parentheses), the boot
    // in whole seconds (btime in /proc/stat).
    using std::chrono::system_clock;
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The last ')' is searched for because the command name inside the parentheses may itself
    // contain ')'.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return system_clock::time_point::min();
    // Skipping ") " leaves field 3 as the first token, so the loop's counter matches the field
    // numbers.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long ticks = 0;
    // Fields 3 to 21 come first.
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            ticks = std::stoull(field);
    // min is returned when the fields cannot be read. As a cutoff, min keeps every file.
    if (ticks == 0)
        return system_clock::time_point::min();
    std::ifstream procStat("/proc/stat");
    std::string key;
    long long bootSeconds = -1;
    while (procStat >> key) {
        if (key == "btime") {
            procStat >> bootSeconds;
            break;
        }
        // Each line other than btime is skipped up to its end.
        procStat.ignore(1 << 20, '\n');
    }
    const long tickRate = ::sysconf(_SC_CLK_TCK);
    if (bootSeconds < 0 || tickRate <= 0)
        return system_clock::time_point::min();
    // For example, 12345 ticks at 100 ticks per second give 123450 milliseconds after boot.
    const auto sinceBoot =
        std::chrono::milliseconds(ticks * 1000 / static_cast<unsigned long long>(tickRate));
    return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
        std::chrono::seconds(bootSeconds) + sinceBoot));
}

AtomicFileFailAfter::AtomicFileFailAfter(long long bytes, int error) {
    g_failError = error;
    g_failAfter = bytes;
}

// Only the limit is cleared, and -1 turns the seam off for files opened afterwards.
AtomicFileFailAfter::~AtomicFileFailAfter() {
    g_failAfter = -1;
}

AtomicFileExitAt::AtomicFileExitAt(int n, int status) {
    g_exitStatus = status;
    g_exitCountdown = n;
}

// A zero countdown makes exitWhenCounted do nothing.
AtomicFileExitAt::~AtomicFileExitAt() {
    g_exitCountdown = 0;
}
