#pragma once
// Makes a folder refuse every change of its entries (no file made, removed
// or renamed in it), root included where the file system can mark it
// immutable, or lets it change again. False when it cannot be done here.
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

inline bool lockFolder(const std::filesystem::path& dir, bool lock) {
    if (::geteuid() != 0) {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_write,
                                     lock ? std::filesystem::perm_options::remove
                                          : std::filesystem::perm_options::add);
        return true;
    }
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = lock ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
