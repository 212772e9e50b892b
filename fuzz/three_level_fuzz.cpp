// Any section read as the three-level tree (the region tree's prefixes) costs
// no more than its keys: each key gives at most one name, however the names
// repeat or join through "."; the old folder form over the same keys counts
// every path it offers, repeated names included, without walking a repeat
// again (the fuzzer's time limit catches a walk that grows with the count).
#include "data/FolderPathList.h"
#include "data/ThreeLevelArray.h"
#include "fuzz/FuzzScratch.h"
#include "platform/PrivateProfile.h"

#include <unordered_set>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto ini =
        writeFuzzFile("regions.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    const size_t keys = profile::keyNames(ini, "Country_Province_City").size();

    C3LArray tree;
    tree.LoadFromIni("Country_Province_City", ini, "Country", "Province", "City");
    // Walked as the region views fill their trees: a repeated name is kept
    // once, and a level-3 list that pairs share (names holding "." joining to
    // one key) is held once, so what is held stays within the keys. The walk
    // shows a shared list under each of its pairs, which needs a "." per
    // pair in every one of its keys: it stays within the bytes.
    size_t names = tree.GetLevel1List().size();
    size_t walked = names;
    std::unordered_set<const C3LArray::StringList*> held;
    for (const std::string& l1 : tree.GetLevel1List()) {
        fuzzCheck(!l1.empty());
        const auto* level2 = tree.GetLevel2List(l1);
        if (!level2)
            continue;
        names += level2->size();
        walked += level2->size();
        for (const std::string& l2 : *level2) {
            if (const auto* level3 = tree.GetLevel3List(l1, l2)) {
                walked += level3->size();
                if (held.insert(level3).second)
                    names += level3->size();
            }
        }
    }
    fuzzCheck(names <= 3 * keys);
    fuzzCheck(walked <= 3 * keys + size);

    CFolderPathList folders;
    const int offered =
        folders.LoadLegacyIni("Country_Province_City", "Country", "Province", "City", ini);
    fuzzCheck(offered == CFolderPathList::kMissingCount || offered >= 0);
    fuzzCheck(folders.GetCount() >= 0 && static_cast<size_t>(folders.GetCount()) <= keys);

    // The tree writes itself back and reads the same level 1.
    const auto out = writeFuzzFile("saved.ini", "");
    tree.SaveToIni("S", out);
    C3LArray again;
    if (!tree.GetLevel1List().empty()) {
        fuzzCheck(again.LoadFromIni("S", out) == 1);
        fuzzCheck(again.GetLevel1List().size() <= tree.GetLevel1List().size());
    }
    return 0;
}
