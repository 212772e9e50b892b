#pragma once
// The three-level INI layout shared by the region tree and the old form of the
// folder lists: "<p1>Count", "<p1>Value<i>", "<p2>Count.<L1>",
// "<p2>Value<k>.<L1>", "<p3>Count.<L1>.<L2>", "<p3>Value<m>.<L1>.<L2>".
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace threelevel {

inline constexpr int kMissingCount = -444;

struct Branch {
    std::string name;
    std::vector<Branch> children; // empty for a leaf
};

struct Prefixes {
    std::string_view level1, level2, level3;
};

// Key names of the layout.
std::string countKey(std::string_view prefix);
std::string countKey(std::string_view prefix, std::string_view level1);
std::string countKey(std::string_view prefix, std::string_view level1, std::string_view level2);
std::string valueKey(std::string_view prefix, int index);
std::string valueKey(std::string_view prefix, int index, std::string_view level1);
std::string valueKey(std::string_view prefix, int index, std::string_view level1,
                     std::string_view level2);

// An INI list value as the settings read it: at most 511 bytes, trimmed.
std::string readListValue(const std::filesystem::path& file, std::string_view section,
                          std::string_view key);

// No list in a section can hold more values than the section has keys: a
// damaged count is cut to that, so it cannot keep a reader looping.
int keysInSection(const std::filesystem::path& file, std::string_view section);

// Reads the stored tree in key order, skipping empty names with everything
// under them. kMissingCount when the level-1 count is missing, else 1.
int readTree(const std::filesystem::path& file, std::string_view section, Prefixes prefixes,
             std::vector<Branch>& tree);

} // namespace threelevel
