/*
 * Builds the key names of the three-level layout and reads a stored tree into Branch nodes. The
 * key builders put the prefix, then "Count" or "Value<i>", then "." and each parent name. readTree
 * uses these same builders to find each level's count and values. It walks level 1, then each new
 * name's level-2 list, then each new pair's level-3 list, and appends to the caller's tree without
 * clearing it. Lower-cased name sets per parent, and one map of level-3 keys across the whole
 * read, keep any key list from being read twice.
 */
#include "data/ThreeLevelIni.h"

#include "Pallix/src/GbkText.h"
#include "data/ListSection.h"

#include <unordered_map>
#include <unordered_set>

namespace threelevel {

namespace {

std::string join(std::string_view a, std::string_view b) {
    std::string out(a);
    out += b;
    return out;
}

// Adds ".<level2>" whenever withLevel2 is set, even when level2 is empty: ("BotCount", "A", "",
// true) gives "BotCount.A.".
std::string withNames(std::string key, std::string_view level1, std::string_view level2 = {},
                      bool withLevel2 = false) {
    key += '.';
    key += level1;
    if (withLevel2) {
        key += '.';
        key += level2;
    }
    return key;
}

} // namespace

// Example: countKey("Mid", "China") gives "MidCount.China", and valueKey("Bot", 3, "A", "B") gives
// "BotValue3.A.B", with the index in plain decimal.
std::string countKey(std::string_view prefix) {
    return join(prefix, "Count");
}
std::string countKey(std::string_view prefix, std::string_view level1) {
    return withNames(countKey(prefix), level1);
}
std::string countKey(std::string_view prefix, std::string_view level1, std::string_view level2) {
    return withNames(countKey(prefix), level1, level2, true);
}
std::string valueKey(std::string_view prefix, int index) {
    return join(prefix, "Value") + std::to_string(index);
}
std::string valueKey(std::string_view prefix, int index, std::string_view level1) {
    return withNames(valueKey(prefix, index), level1);
}
std::string valueKey(std::string_view prefix, int index, std::string_view level1,
                     std::string_view level2) {
    return withNames(valueKey(prefix, index), level1, level2, true);
}

bool readTree(const std::filesystem::path& file, std::string_view section, Prefixes prefixes,
              std::vector<Branch>& tree) {
    const inilist::ListSection keys(file, section);
    // A stored count equal to kMissingCount also takes this path, and nothing is appended to the
    // tree.
    const int count = keys.getInt(countKey(prefixes.level1), kMissingCount);
    if (count == kMissingCount) {
        return false;
    }
    // A repeated name would read the same keys again: K repeats on each level
    // would make K^3 leaves out of 3K keys.
    auto firstTime = [](std::unordered_set<std::string>& seen, const std::string& name) {
        return seen.insert(gbk::toLower(name)).second;
    };
    std::unordered_set<std::string> seenTop;
    // Level-3 key lists by their lower-case "<L1>.<L2>", with the pair that
    // read them: K level-1 names along one dotted name could otherwise read
    // the same list K times.
    std::unordered_map<std::string, Branch::Place> leafLists;
    for (std::string& name1 : keys.values(count, prefixes.level1)) {
        Branch top{std::move(name1), {}};
        // A repeated name is still appended, marked and childless, so it keeps its place in the
        // order read.
        if (!firstTime(seenTop, top.name)) {
            top.repeated = true;
            tree.push_back(std::move(top));
            continue;
        }
        const std::string under1 = "." + top.name;
        std::unordered_set<std::string> seenMiddle;
        for (std::string& name2 : keys.values(keys.getInt(countKey(prefixes.level2, top.name), 0),
                                              prefixes.level2, under1)) {
            Branch middle{std::move(name2), {}};
            if (!firstTime(seenMiddle, middle.name)) {
                middle.repeated = true;
                top.children.push_back(std::move(middle));
                continue;
            }
            const std::string under2 = under1 + "." + middle.name;
            // These are the indices the pair will have once pushed. Both stay correct because tree
            // and top.children only grow by push_back until then.
            const Branch::Place here{tree.size(), top.children.size()};
            // Top "A" with middle "B.C" and top "A.B" with middle "C" both key ".a.b.c". The
            // second pair gets the first pair's place and reads no leaves.
            const auto [owner, first] = leafLists.try_emplace(gbk::toLower(under2), here);
            if (!first) {
                middle.leavesAt = owner->second;
                top.children.push_back(std::move(middle));
                continue;
            }
            std::unordered_set<std::string> seenLeaf;
            for (std::string& name3 :
                 keys.values(keys.getInt(countKey(prefixes.level3, top.name, middle.name), 0),
                             prefixes.level3, under2)) {
                Branch leaf{std::move(name3), {}};
                // Leaves have nothing under them, so a repeated leaf is only marked.
                leaf.repeated = !firstTime(seenLeaf, leaf.name);
                middle.children.push_back(std::move(leaf));
            }
            top.children.push_back(std::move(middle));
        }
        tree.push_back(std::move(top));
    }
    return true;
}

} // namespace threelevel
