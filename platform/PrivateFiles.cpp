#include "platform/PrivateFiles.h"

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

bool copyFile(const fs::path& source, const fs::path& target, std::string* error) {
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
    out.fd =
        ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (out.fd < 0)
        return fail(error, errno);
    int failure = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failure = errno;
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n && failure == 0;) {
            const ssize_t w = ::write(out.fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                failure = w < 0 ? errno : EIO;
            else
                done += w;
        }
        if (failure)
            break;
    }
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

} // namespace privatefiles
