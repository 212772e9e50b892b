#pragma once
// The three-level INI layout shared by the region tree and the old form of the
// folder lists: "<p1>Count", "<p1>Value<i>", "<p2>Count.<L1>",
// "<p2>Value<k>.<L1>", "<p3>Count.<L1>.<L2>", "<p3>Value<m>.<L1>.<L2>".
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace threelevel {

// What a count key reads as when it is missing.
inline constexpr int kMissingCount = -444;

struct Branch {
    std::string name;
    std::vector<Branch> children; // empty for a leaf
    // The name came before under the same parent (ignoring case, as the keys
    // match): its keys are those of the first, so its children are not read
    // again and it has none here. Marked on every level.
    bool repeated = false;
    // Where a level-2 name's leaves are when its level-3 keys are those of an
    // earlier pair: names holding "." can join to the same key ("A" with
    // "B.C", "A.B" with "C"). The leaves belong to both pairs, are read once,
    // with the first, and this one has none here.
    struct Place {
        size_t top = 0;
        size_t middle = 0;
    };
    std::optional<Place> leavesAt{};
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

// Reads the stored tree in key order, skipping empty names with everything
// under them. Each level's list is made of the value keys that exist up to its
// count, and each key is read at most once (a level-3 list that two pairs
// share is read for the first, see Branch::leavesAt), so a damaged or hostile
// section costs no more than its size. False when the level-1 count is missing.
bool readTree(const std::filesystem::path& file, std::string_view section, Prefixes prefixes,
              std::vector<Branch>& tree);

} // namespace threelevel
