#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace privatefiles {
namespace {

bool fail(std::string* error, int code) {
    if (error)
        *error = std::generic_category().message(code);
    return false;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool makeFolder(const fs::path& folder, std::error_code& ec) {
    ec.clear();
    if (fs::is_directory(folder, ec))
        return true;
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        fs::create_directories(folder.parent_path(), ec);
        if (ec)
            return false;
    }
    if (::mkdir(folder.c_str(), kFolderMode) != 0 && errno != EEXIST) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    return fs::is_directory(folder, ec);
}

namespace {

// A new file for the owner alone at target; -1 with errno set when it cannot
// be made.
int createNew(const fs::path& target) {
    return ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return w < 0 ? errno : EIO;
        done += static_cast<size_t>(w);
    }
    return 0;
}

// Sets the mode, syncs and closes out; on any failure, the one given
// included, removes target. True when the file stands whole.
bool finishNew(Fd& out, const fs::path& target, int failure, std::string* error) {
    // The umask may have taken bits away, never added them; set exactly 0600.
    if (failure == 0 && ::fchmod(out.fd, kFileMode) != 0)
        failure = errno;
    if (failure == 0 && ::fsync(out.fd) != 0)
        failure = errno;
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure) {
        ::unlink(target.c_str());
        return fail(error, failure);
    }
    return true;
}

} // namespace

bool copyFile(const fs::path& source, const fs::path& target, std::string* error, bool* changed,
              const CopyProgress& progress) {
    if (changed)
        *changed = false;
    Fd in;
    // Non-blocking, so that naming a pipe cannot hang the window; the type
    // is checked on what was opened, not on the name.
    in.fd = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in.fd < 0)
        return fail(error, errno);
    struct stat info {};
    if (::fstat(in.fd, &info) != 0)
        return fail(error, errno);
    if (!S_ISREG(info.st_mode))
        return fail(error, EINVAL);
    const int flags = ::fcntl(in.fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK);

    Fd out;
    out.fd = createNew(target);
    if (out.fd < 0)
        return fail(error, errno);
    // The file as it was opened is copied: a read past its size (it grows),
    // an end before it (it was cut) or a write meanwhile (its time moved)
    // means another program changed it while it was copied.
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t copied = 0;
    bool differs = false;
    int failure = 0;
    char buffer[1 << 16];
    while (failure == 0) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0)
            break;
        copied += static_cast<std::uint64_t>(n);
        if (copied > size) {
            differs = true;
            break;
        }
        failure = writeAll(out.fd, buffer, static_cast<size_t>(n));
        if (progress && failure == 0)
            progress(copied, size);
    }
    if (failure == 0 && !differs)
        differs = copied != size || changedSince(in.fd, info);
    if (differs) {
        if (changed)
            *changed = true;
        failure = ESTALE;
    }
    return finishNew(out, target, failure, error);
}

bool writeNewFile(const fs::path& target, std::string_view bytes, std::string* error) {
    Fd out;
    out.fd = createNew(target);
    if (out.fd < 0)
        return fail(error, errno);
    return finishNew(out, target, writeAll(out.fd, bytes.data(), bytes.size()), error);
}

} // namespace privatefiles
