#pragma once
// A folder the test process cannot write into, also when the tests run as the
// superuser (as CI does), whom permission bits do not stop:
//  - ReadOnly: a small tmpfs remounted read-only (superuser), else a folder
//    without write permission (other users);
//  - Full: a small tmpfs filled to the last byte (superuser only);
//  - FilesWritable: a folder where no file can be made, removed or renamed,
//    while the files prepare made in it can still be written, as a user's
//    own file in another user's folder: each file bind-mounted on itself
//    and the folder's mount made read-only (superuser), else a folder
//    without write permission.
// The mounts live in a mount namespace of the test process's own, so nothing
// outside the process sees them. Without a way to build the kind asked for,
// available() is false and the test skips.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class SealedFolder {
public:
    enum class Kind { ReadOnly, Full, FilesWritable };

    // prepare fills the folder while it can still be written.
    explicit SealedFolder(Kind kind,
                          const std::function<void(const std::filesystem::path&)>& prepare = {}) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vm_sealed_XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            return;
        m_path = tmpl;
        if (::geteuid() == 0) {
            if (!privateMounts() ||
                ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
                return;
            m_mounted = true;
            if (prepare)
                prepare(m_path);
            if (kind == Kind::ReadOnly)
                m_ready =
                    ::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
            else if (kind == Kind::FilesWritable)
                m_ready = bindFiles() && ::mount(nullptr, m_path.c_str(), nullptr,
                                                 MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
            else
                m_ready = fill();
        } else if (kind != Kind::Full) {
            if (prepare)
                prepare(m_path);
            std::error_code ec;
            std::filesystem::permissions(
                m_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                ec);
            m_ready = !ec;
        }
    }
    ~SealedFolder() {
        if (m_path.empty())
            return;
        std::error_code ec;
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        else
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    SealedFolder(const SealedFolder&) = delete;
    SealedFolder& operator=(const SealedFolder&) = delete;

    bool available() const { return m_ready; }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    // Once per process: a mount namespace of its own whose mounts do not
    // travel back to the system's.
    static bool privateMounts() {
        static const bool ok = ::unshare(CLONE_NEWNS) == 0 &&
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return ok;
    }
    // Each file of the folder becomes a mount of its own, which keeps its
    // own writability when the folder's mount is made read-only.
    bool bindFiles() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(m_path, ec)) {
            const std::string file = entry.path().string();
            if (entry.is_regular_file(ec) &&
                ::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return false;
        }
        return !ec;
    }
    bool fill() const {
        const std::string name = (m_path / ".filler").string();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t n = 0;
        do
            n = ::write(fd, block, sizeof block);
        while (n > 0);
        const bool full = errno == ENOSPC;
        // Also the odd bytes below a block.
        while (::write(fd, block, 1) == 1) {
        }
        ::close(fd);
        return full;
    }

    std::filesystem::path m_path;
    bool m_mounted = false;
    bool m_ready = false;
};
