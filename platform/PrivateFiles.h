#pragma once
// Folders and copies the program makes for itself hold the user's address
// book, photos and messages: they are made for the owner alone (folders
// 0700, files 0600), whatever the mode of a source file picked elsewhere.
#include <filesystem>
#include <string>

namespace privatefiles {

inline constexpr unsigned kFolderMode = 0700;
inline constexpr unsigned kFileMode = 0600;

// Makes folder (its missing parents with the usual mode, the folder itself
// 0700). True when it is a folder afterwards; an existing folder keeps its
// mode.
bool makeFolder(const std::filesystem::path& folder, std::error_code& ec);

// Copies the regular file source to target, a new 0600 regular file; never
// writes through an existing file or link at target. A source that is not a
// regular file (a pipe, a device, a folder) is refused. On failure no target
// is left behind and error holds the system's reason.
bool copyFile(const std::filesystem::path& source, const std::filesystem::path& target,
              std::string* error = nullptr);

} // namespace privatefiles
