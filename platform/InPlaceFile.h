#pragma once
// Rewrites an existing file in place, for a file the user may write in a
// folder the user may not (no replacement can be made beside it there):
// open, cut, write. As carefully as that allows: the caller hands over the
// whole new content at once, room for it is taken before the old bytes are
// touched, and when the write fails part-way the old bytes are put back. A
// target that is a link stays a link; only a regular file is written.
#include "platform/AtomicFile.h"

#include <filesystem>
#include <string>
#include <string_view>

class InPlaceFile {
public:
    // Opens the existing file; isOpen() tells whether that worked.
    explicit InPlaceFile(const std::filesystem::path& target);
    ~InPlaceFile();
    InPlaceFile(const InPlaceFile&) = delete;
    InPlaceFile& operator=(const InPlaceFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Puts bytes in place of what the file holds and, with sync, on the disk.
    // False on failure, when the file holds its old bytes again as far as
    // the disk lets them back.
    bool replace(std::string_view bytes, bool sync);
    // The errno of the failure; 0 while all went well.
    int error() const { return m_error; }
    std::string errorText() const;

private:
    bool fail(int error);
    int m_fd = -1;
    bool m_readable = false;
    int m_error = 0;
};

// Whether a replacement failed only because no file can be made in the
// target's folder (no permission, a read-only mount) while the target is an
// existing regular file: the case for writing it in place.
bool needsInPlaceWrite(const AtomicFile& replacement, const std::filesystem::path& target);
