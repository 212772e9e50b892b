#pragma once
// Folders and copies the program makes for itself hold the user's address
// book, photos and messages: they are made for the owner alone (folders
// 0700, files 0600), whatever the mode of a source file picked elsewhere.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace privatefiles {

inline constexpr unsigned kFolderMode = 0700;
inline constexpr unsigned kFileMode = 0600;

// Makes folder (its missing parents with the usual mode, the folder itself
// 0700). True when it is a folder afterwards; an existing folder keeps its
// mode.
bool makeFolder(const std::filesystem::path& folder, std::error_code& ec);

// Told after each piece copied: the bytes so far and the source's size when
// it was opened.
using CopyProgress = std::function<void(std::uint64_t done, std::uint64_t size)>;

// Copies the regular file source to target, a new 0600 regular file; never
// writes through an existing file or link at target. A source that is not a
// regular file (a pipe, a device, a folder) is refused. A source that another
// program shortened, extended or rewrote during the copy fails too, with
// changed set: the copy would be neither the old file nor the new one. On
// failure no target is left behind and error holds the system's reason.
bool copyFile(const std::filesystem::path& source, const std::filesystem::path& target,
              std::string* error = nullptr, bool* changed = nullptr,
              const CopyProgress& progress = {});

// Writes bytes as target, a new 0600 regular file, on the same terms as
// copyFile: never through an existing file or link, and nothing left behind
// on failure.
bool writeNewFile(const std::filesystem::path& target, std::string_view bytes,
                  std::string* error = nullptr);

} // namespace privatefiles
