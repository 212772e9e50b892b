#pragma once
// Private-profile (INI) files with the semantics of the Windows functions, on
// GBK bytes: section and key names match ignoring ASCII case, values are
// trimmed and lose one pair of enclosing quotes, reads are cut to the caller's
// buffer without splitting a double-byte character, writes keep every other
// line and comment, end lines with CR LF and replace the file atomically.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace profile {

// The value of key in section, or def when the key (or file) is missing.
// At most bufferSize - 1 bytes come back, as GetPrivateProfileString gives.
std::string getString(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::string_view def, size_t bufferSize = 1024);

// The leading decimal number of the value (sign allowed), or def when missing.
int getInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
           int def);

// Sets key in section, creating file and section on demand. Returns false
// when the file cannot be written.
bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value);

// Removes one key, or a whole section with its keys.
bool deleteKey(const std::filesystem::path& file, std::string_view section, std::string_view key);
bool deleteSection(const std::filesystem::path& file, std::string_view section);

// Names in file order, as they are written.
std::vector<std::string> sectionNames(const std::filesystem::path& file);
std::vector<std::string> keyNames(const std::filesystem::path& file, std::string_view section);

} // namespace profile
