#pragma once
// Replaces a file as a whole. The bytes go to a temporary file in the
// target's own folder, which is flushed to disk and renamed over the target
// only when complete: a crash, a kill, a full disk or a failed write leaves
// the old file exactly as it was. A target that is a symbolic link stays a
// link; the file it points to is replaced, in that file's folder. A target
// that is there but not a regular file (a device, a pipe, a folder) is
// refused at Create.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

class AtomicFile {
public:
    struct Options {
        // The mode of a file that did not exist yet: private unless asked.
        unsigned newFileMode = 0600;
        // An existing file keeps its own mode.
        bool keepExistingMode = true;
        // False: commit renames without waiting for the disk. The target is
        // still never seen half-written; only a power cut may lose it.
        bool syncToDisk = true;
    };

    // Where a failure happened.
    enum class Step { None, Create, Write, Flush, Rename };

    // Creates the temporary file at once; isOpen() tells whether that worked.
    explicit AtomicFile(const std::filesystem::path& target) : AtomicFile(target, Options{}) {}
    AtomicFile(const std::filesystem::path& target, Options options);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    bool write(const void* data, std::size_t size);
    bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes what was written to disk, still beside the target: the file
    // can then be put in place later even after a power cut.
    bool sync();
    // Flushes the file and its folder to disk and puts it in the target's place.
    bool commit();
    // Gives up: the temporary file goes, the target stays untouched.
    void discard();

    // The errno of the first failure and its step; 0 and Step::None while all went well.
    int error() const { return m_error; }
    Step failedStep() const { return m_failedStep; }
    std::string errorText() const;

    // The file commit() replaces: the target with its links followed.
    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporaryPath() const { return m_tempPath; }

    // Temporary files are named "<target name>.tmp-XXXXXX", of a target name
    // too long for that its first bytes.
    static std::string temporaryPattern(std::string_view targetName);
    // Whether fileName is one of ours; with targetName, one for that target.
    static bool isTemporaryName(std::string_view fileName, std::string_view targetName = {});
    // The target name (its first bytes, for a long one) a temporary name of
    // ours stands beside; none when fileName has not that shape.
    static std::optional<std::string_view> targetOfTemporary(std::string_view fileName);

private:
    bool fail(Step step, int error);

    std::filesystem::path m_target;
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    bool m_sync = true;
    int m_error = 0;
    Step m_failedStep = Step::None;
    long long m_written = 0;
    long long m_failAfter = -1; // from the test seam
    int m_seamError = 0;
};

// Renames a file in one step, as commit() puts a replacement in place, and
// flushes the folder so that the new name reaches the disk. A file under the
// new name is replaced: the caller decides whether one may be.
bool renameWholeFile(const std::filesystem::path& from, const std::filesystem::path& to,
                     std::error_code& ec);

// Removes a file and flushes its folder, so that the removal reaches the
// disk; a file that is not there is no error.
bool removeWholeFile(const std::filesystem::path& file, std::error_code& ec);

// Whether fileName is "<targetName><marker>" and six letters or digits, the
// shape of our temporary names (marker ".tmp-") and of those Qt's settings
// writer leaves beside its file (marker "."); any stem when targetName is empty.
bool isTemporaryNameWith(std::string_view fileName, std::string_view targetName,
                         std::string_view marker);

// Removes from folder the temporary files of replacements that never ended
// (the process was killed or crashed): files with our temporary names last
// written before olderThan, only those of targetName when it is given.
// Returns how many were removed.
int removeStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::system_clock::time_point olderThan,
                              std::string_view targetName = {}, std::string_view marker = ".tmp-");

// The same for the temporary files of the targets ownTarget names: those of
// files this program writes, where the folder holds the user's files too.
int removeStaleTemporaryFiles(const std::filesystem::path& folder,
                              std::chrono::system_clock::time_point olderThan,
                              const std::function<bool(std::string_view)>& ownTarget);

// When this process started. Temporary files older than that cannot belong
// to a replacement still under way in it; the time is rounded down, so it
// errs on the side of keeping a file.
std::chrono::system_clock::time_point processStartTime();

// Test seam: while one lives, every AtomicFile opened afterwards fails its
// writes with error once `bytes` bytes went into it, as a disk that fills
// up part-way does. Only for tests; one at a time.
class AtomicFileFailAfter {
public:
    explicit AtomicFileFailAfter(long long bytes, int error = 28 /* ENOSPC */);
    ~AtomicFileFailAfter();
    AtomicFileFailAfter(const AtomicFileFailAfter&) = delete;
    AtomicFileFailAfter& operator=(const AtomicFileFailAfter&) = delete;
};

// Test seam: while one lives, the process ends with _exit(status) right
// before the nth commit, renameWholeFile or removeWholeFile from now on (n
// from 1), as a kill between two writes leaves the files. Only for tests, in a child process;
// one at a time.
class AtomicFileExitAt {
public:
    AtomicFileExitAt(int n, int status);
    ~AtomicFileExitAt();
    AtomicFileExitAt(const AtomicFileExitAt&) = delete;
    AtomicFileExitAt& operator=(const AtomicFileExitAt&) = delete;
};
