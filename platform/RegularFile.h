#pragma once
// Opening an input file that came from outside (an import, a backup, the card
// store) without ever blocking on it: a FIFO, a device or a socket would hang
// the window thread in open() or feed it bytes without end. The file is
// opened non-blocking, checked with fstat, and only a regular file is used.
//
//   RegularFile file(path);
//   if (!file.isOpen()) showRefusal(regularFileRefusal(file.status(), gbkPath));
//   ... file.fd(), file.size() ...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

enum class RegularFileStatus {
    Ok,
    CannotOpen, // missing, no permission, ...
    NotRegular, // a FIFO, device, socket or folder
    TooLarge,   // over the cap the reader gave
    ReadError,
    Cancelled, // the reader's progress callback stopped the read
};

class RegularFile {
public:
    // No cap unless maxBytes is given; a larger file is closed again and
    // reported as TooLarge.
    explicit RegularFile(const std::filesystem::path& path, std::uint64_t maxBytes = UINT64_MAX);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    RegularFileStatus status() const { return m_status; }
    // The system's error number when the file could not be opened, else 0.
    int error() const { return m_error; }
    int fd() const { return m_fd; }
    std::uint64_t size() const { return m_size; }
    // Another program wrote the file since it was opened: its size, its
    // modification time or its change time moved. A rewrite in place at the
    // same size shows only in the times, one whose modification time was
    // set back only in the change time.
    bool changedSinceOpen() const;
    // What fstat told of the file when it was opened; with changedSince, also
    // after the descriptor went to a stream.
    const struct stat& openedAs() const { return m_opened; }
    // Hands the descriptor over as a stdio stream ("rb"); the object no longer
    // owns it. nullptr when not open.
    std::FILE* releaseAsStream();

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
    struct stat m_opened {};
    int m_error = 0;
    RegularFileStatus m_status = RegularFileStatus::CannotOpen;
};

// How another program's write while a file was read shows in what was read.
enum class ReadChange {
    None,
    // The file ended before the size it had when opened: what was read is
    // its first part, the rest is missing.
    Shortened,
    // Read to its end, at the size it had when opened or longer, while its
    // size or one of its times moved: what was read is whole but may mix the
    // file's old and new content.
    Rewritten,
};

struct RegularFileRead {
    RegularFileStatus status = RegularFileStatus::CannotOpen;
    std::string bytes;
    // The system's error number for CannotOpen and ReadError, else 0.
    int error = 0;
    // Another program wrote the file while it was read (see changedSince);
    // bytes hold what was read.
    ReadChange change = ReadChange::None;
    // The read ended elsewhere than the file's size when it was opened: its
    // last line or record may be cut.
    bool endMoved = false;
    bool changed() const { return change != ReadChange::None; }
    bool ok() const { return status == RegularFileStatus::Ok; }
};

// Told after each piece read: the bytes read so far and the file's size when
// it was opened. False stops the read (status Cancelled).
using ReadProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The whole file, when it is a regular file of at most maxBytes. The bytes
// are copied with read(), never mapped: a file that someone shortens while it
// is read gives what was read rather than a bus error on a vanished page.
RegularFileRead readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                const ReadProgress& progress = {});

// Whether the file open as fd differs now in size, modification time or
// change time from what fstat told of it before (also when it cannot be
// asked).
bool changedSince(int fd, const struct stat& before);

// For a file that something else opens (Qt's lock and settings files): Ok
// when path names nothing or a regular file of at most maxBytes, else why it
// must not be opened. It only looks (stat, following links), so a FIFO is
// never opened here.
RegularFileStatus checkBeforeOpen(const std::filesystem::path& path, std::uint64_t maxBytes);

// The message for a refused file (GBK); gbkPath is shown as the user chose it.
// Empty for Ok and Cancelled.
std::string regularFileRefusal(RegularFileStatus status, std::string_view gbkPath,
                               std::uint64_t maxBytes = 0);

// The most an import reads of one file: far beyond any address book, well
// below what would exhaust memory.
inline constexpr std::uint64_t kMaxImportFileBytes = 1ull << 30;
