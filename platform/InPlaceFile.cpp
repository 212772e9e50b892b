/*
 * Writes a whole new content into an existing regular file through a single descriptor. The
 * constructor opens the file read-write, or write-only when reading is refused, and rejects
 * anything but a regular file. replace keeps the old bytes when it may, reserves room, writes from
 * offset 0, cuts the file to length, optionally syncs and closes. fail records the first errno and
 * closes, so after replace the object is closed either way, and a second replace fails with EBADF.
 */
#include "platform/InPlaceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// What is kept of the old bytes to put them back: far beyond any export.
constexpr off_t kMaxKeptBytes = off_t{256} << 20;

// Writes at explicit offsets from 0, so the file position does not matter. A short write goes on
// where it stopped, and a write of 0 bytes reports EIO so that errno explains the false.
bool writeAll(int fd, std::string_view bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A file that shrank since fstat ends early; bytes is shortened to what was read rather than
// failing.
bool readAll(int fd, std::string& bytes, size_t size) {
    bytes.resize(size);
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            bytes.resize(done);
            return true;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

InPlaceFile::InPlaceFile(const std::filesystem::path& target) {
    // Never a new file, never a device or a pipe (O_NONBLOCK: a FIFO without
    // a reader does not hold the open).
    constexpr int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // No O_CREAT, so a missing target fails here with ENOENT instead of being made.
    m_fd = ::open(target.c_str(), O_RDWR | flags);
    m_readable = m_fd >= 0;
    // A file the user may write but not read is still opened, write-only. Without reading, replace
    // cannot keep the old bytes.
    if (m_fd < 0 && errno == EACCES)
        m_fd = ::open(target.c_str(), O_WRONLY | flags);
    if (m_fd < 0) {
        m_error = errno;
        return;
    }
    struct stat info {};
    // A failed fstat leaves info zeroed, which reports EINVAL.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return;
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

InPlaceFile::~InPlaceFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Keeps only the first error, so a later cleanup failure cannot hide the cause.
bool InPlaceFile::fail(int error) {
    if (m_error == 0)
        m_error = error;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    return false;
}

bool InPlaceFile::replace(std::string_view bytes, bool sync) {
    if (m_fd < 0)
        return fail(EBADF);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return fail(errno);
    std::string old;
    // Old bytes are kept only from a readable file of at most 256 MiB (256 << 20). Otherwise a
    // failed write cannot be undone.
    const bool keep = m_readable && info.st_size <= kMaxKeptBytes;
    if (keep && !readAll(m_fd, old, static_cast<size_t>(info.st_size)))
        return fail(errno);
    // Room first: a disk that cannot take the new bytes leaves the old ones
    // as they were. A file system without the call takes its chance.
    if (static_cast<off_t>(bytes.size()) > info.st_size) {
        // posix_fallocate returns its error instead of setting errno. EOPNOTSUPP and EINVAL let
        // the write go ahead. Any other error, such as ENOSPC, cuts the file back to its old size
        // before a byte is written.
        const int room = ::posix_fallocate(m_fd, 0, static_cast<off_t>(bytes.size()));
        if (room != 0 && room != EOPNOTSUPP && room != EINVAL) {
            [[maybe_unused]] const int ignored = ::ftruncate(m_fd, info.st_size);
            return fail(room);
        }
    }
    // Cutting after the write matters: 100 new bytes over a 300-byte file leave exactly 100.
    if (writeAll(m_fd, bytes) && ::ftruncate(m_fd, static_cast<off_t>(bytes.size())) == 0 &&
        (!sync || ::fdatasync(m_fd) == 0)) {
        // m_fd is cleared first so fail does not close the descriptor again. A close error still
        // makes replace return false.
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 || fail(errno);
    }
    // Saved before the restore, whose calls may change errno.
    const int error = errno;
    // The restore's own failures are ignored, so the error reported stays the write's.
    if (keep && writeAll(m_fd, old)) {
        [[maybe_unused]] const int ignored = ::ftruncate(m_fd, static_cast<off_t>(old.size()));
        if (sync)
            ::fdatasync(m_fd);
    }
    return fail(error);
}

std::string InPlaceFile::errorText() const {
    return m_error ? std::generic_category().message(m_error) : std::string();
}

bool needsInPlaceWrite(const AtomicFile& replacement, const std::filesystem::path& target) {
    const int error = replacement.error();
    std::error_code ec;
    // The error_code overload keeps is_regular_file from throwing; when the target cannot be
    // examined, it gives false.
    return !replacement.isOpen() && replacement.failedStep() == AtomicFile::Step::Create &&
           (error == EACCES || error == EPERM || error == EROFS) &&
           std::filesystem::is_regular_file(target, ec);
}
