#include "data/FolderPathList.h"

#include "Pallix/src/GbkText.h"
#include "data/ListSection.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// A path comes back as long as SaveToIni wrote it: a folder name has no length
// of its own, and a path cut on the way back would be a folder that never
// existed, with the cards filed under the real one left outside it. A card
// holds at most 64 KiB, so no card is filed under a longer path; the bound
// keeps a damaged file from building a tree too deep for the tree controls.
constexpr size_t kPathBytes = 0xFFFF;

std::string pathOf(const std::string& parent, const std::string& name) {
    return parent + '.' + name;
}

} // namespace

int CFolderPathList::LoadFromIni(std::string_view section, const std::filesystem::path& iniFile) {
    const inilist::ListSection keys(iniFile, section);
    int read = 0;
    for (const std::string& value :
         keys.values(keys.getInt("Count", threelevel::kMissingCount), {}, {}, kPathBytes)) {
        ++read;
        Add(value);
    }
    return read;
}

int CFolderPathList::LoadLegacyIni(std::string_view section, std::string_view prefix1,
                                   std::string_view prefix2, std::string_view prefix3,
                                   const std::filesystem::path& iniFile) {
    std::vector<threelevel::Branch> tree;
    if (!threelevel::readTree(iniFile, section, {prefix1, prefix2, prefix3}, tree)) {
        return kMissingCount;
    }
    // The count is of every path a walk over the keys offers, repeats
    // included. A repeated name reads the keys of its first and offers paths
    // that Add refuses, so they are counted from the first, not offered
    // again: a crafted file of K repeats per level would otherwise make K^3
    // offers out of 3K keys.
    long long offered = 0;
    std::vector<long long> topOffers(tree.size(), 0);
    std::vector<std::vector<long long>> middleOffers(tree.size());
    std::unordered_map<std::string, size_t> firstTop;
    for (size_t t = 0; t < tree.size(); ++t) {
        const threelevel::Branch& top = tree[t];
        const auto [first, isFirst] = firstTop.try_emplace(gbk::toLower(top.name), t);
        if (top.repeated) {
            topOffers[t] = isFirst ? 0 : topOffers[first->second];
            offered += topOffers[t];
            continue;
        }
        if (top.children.empty()) {
            Add(top.name);
            topOffers[t] = 1;
        }
        std::vector<long long>& middles = middleOffers[t];
        middles.assign(top.children.size(), 0);
        std::unordered_map<std::string, size_t> firstMiddle;
        for (size_t m = 0; m < top.children.size(); ++m) {
            const threelevel::Branch& middle = top.children[m];
            const auto [earlier, isFirstMiddle] =
                firstMiddle.try_emplace(gbk::toLower(middle.name), m);
            if (middle.repeated) {
                middles[m] = isFirstMiddle ? 0 : middles[earlier->second];
            } else if (middle.leavesAt) {
                // The same leaf keys as the pair read first: as many paths.
                middles[m] = middleOffers[middle.leavesAt->top][middle.leavesAt->middle];
            } else {
                const std::string path = pathOf(top.name, middle.name);
                if (middle.children.empty()) {
                    Add(path);
                }
                for (const threelevel::Branch& leaf : middle.children) {
                    Add(pathOf(path, leaf.name));
                }
                middles[m] = std::max<long long>(1, static_cast<long long>(middle.children.size()));
            }
            topOffers[t] += middles[m];
        }
        offered += topOffers[t];
    }
    return static_cast<int>(std::min<long long>(offered, std::numeric_limits<int>::max()));
}

bool CFolderPathList::SaveToIni(std::string_view section,
                                const std::filesystem::path& iniFile) const {
    profile::Batch batch(iniFile);
    bool ok = profile::writeString(iniFile, section, "Count", std::to_string(m_paths.size()));
    for (size_t i = 0; i < m_paths.size(); ++i) {
        ok = profile::writeString(iniFile, section, "Value" + std::to_string(i + 1), m_paths[i]) &&
             ok;
    }
    return batch.commit() && ok;
}
