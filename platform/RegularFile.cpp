#include "platform/RegularFile.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::RegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    // O_NONBLOCK: open() of a FIFO without a writer would otherwise wait
    // for one forever. A regular file ignores the flag for its reads.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = errno;
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        m_error = errno;
        ::close(fd);
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        m_status = RegularFileStatus::NotRegular;
        return;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        m_status = RegularFileStatus::TooLarge;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    m_size = static_cast<std::uint64_t>(info.st_size);
    m_opened = info;
    m_status = RegularFileStatus::Ok;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFile::changedSinceOpen() const {
    return m_fd >= 0 && changedSince(m_fd, m_opened);
}

bool changedSince(int fd, const struct stat& before) {
    const auto same = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    // A writer may set the modification time back after a rewrite in place
    // at the same size; the change time moves with every write and no
    // writer can set it. It moves on chmod or touch too: such a read is then
    // read again or refused, never taken for a whole one.
    struct stat now {};
    return ::fstat(fd, &now) != 0 || now.st_size != before.st_size ||
           !same(now.st_mtim, before.st_mtim) || !same(now.st_ctim, before.st_ctim);
}

std::FILE* RegularFile::releaseAsStream() {
    if (m_fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(m_fd, "rb");
    if (stream)
        m_fd = -1;
    return stream;
}

namespace {

// A large buffer asks for huge pages before it is first touched: copying a
// file of hundreds of MB otherwise takes a page fault every 4 KB, which on a
// virtual machine costs more than the copy itself.
void preferHugePages(std::string& buffer) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    if (buffer.capacity() < 4 * kHuge)
        return;
    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t begin = (base + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (base + buffer.capacity()) & ~(kHuge - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

RegularFileRead readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                const ReadProgress& progress) {
    RegularFileRead result;
    RegularFile file(path, maxBytes);
    result.status = file.status();
    result.error = file.error();
    if (!file.isOpen())
        return result;
    // The size fstat gave is a hint: the file may grow or shrink while it is
    // read, and never past the cap. Room for one byte more than that size
    // lets the usual read end on its first empty read without growing.
    std::string& bytes = result.bytes;
    bytes.reserve(static_cast<size_t>(
        std::min<std::uint64_t>(maxBytes, static_cast<std::uint64_t>(file.size()) + 1)));
    preferHugePages(bytes);
    // In pieces, each made room for just before it is read: progress is told
    // and a cancel heard from the start, also while a large file comes in
    // from a slow disk.
    constexpr size_t kPiece = size_t{1} << 20;
    size_t filled = 0;
    while (filled < maxBytes) {
        if (filled == bytes.capacity())
            bytes.reserve(static_cast<size_t>(
                std::min<std::uint64_t>(maxBytes, std::max<size_t>(4096, filled * 2))));
        const size_t want = static_cast<size_t>(
            std::min<std::uint64_t>({kPiece, bytes.capacity() - filled, maxBytes - filled}));
        bytes.resize(filled + want);
        const ssize_t n = ::read(file.fd(), bytes.data() + filled, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.status = RegularFileStatus::ReadError;
            result.error = errno;
            bytes.clear();
            return result;
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
        if (progress && !progress(filled, file.size())) {
            result.status = RegularFileStatus::Cancelled;
            bytes.clear();
            return result;
        }
    }
    result.bytes.resize(filled);
    result.endMoved = filled != file.size();
    if (filled < file.size())
        result.change = ReadChange::Shortened;
    else if (result.endMoved || file.changedSinceOpen())
        result.change = ReadChange::Rewritten;
    return result;
}

RegularFileStatus checkBeforeOpen(const std::filesystem::path& path, std::uint64_t maxBytes) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileStatus::Ok
                                                   : RegularFileStatus::CannotOpen;
    if (!S_ISREG(info.st_mode))
        return RegularFileStatus::NotRegular;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return RegularFileStatus::TooLarge;
    return RegularFileStatus::Ok;
}

std::string regularFileRefusal(RegularFileStatus status, std::string_view gbkPath,
                               std::uint64_t maxBytes) {
    const std::string path(gbkPath);
    switch (status) {
    case RegularFileStatus::Ok: return {};
    case RegularFileStatus::NotRegular:
        return gbk::format("[%s]不是普通文件(可能是设备、管道或文件夹),无法读取!", path.c_str());
    case RegularFileStatus::TooLarge:
        return gbk::format("文件[%s]太大(超过%llu MB),无法读取!", path.c_str(),
                           static_cast<unsigned long long>(maxBytes >> 20));
    case RegularFileStatus::ReadError: return gbk::format("读取文件[%s]时出错!", path.c_str());
    case RegularFileStatus::Cancelled: return {}; // the user chose it
    case RegularFileStatus::CannotOpen: break;
    }
    return gbk::format("打开文件[%s]时出错!", path.c_str());
}
