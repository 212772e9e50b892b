#include "data/ThreeLevelArray.h"
#include "data/FolderPathList.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names listOrEmpty(const C3LArray::StringList* list) {
    return list ? *list : Names{"<none>"};
}

TEST(ThreeLevelArrayTest, AddAndLookUp) {
    C3LArray tree;
    EXPECT_EQ("", tree.JoinLevel1(';'));

    // Children can exist before their parent is a level-1 name.
    tree.AddLevel2("中国", "北京");
    EXPECT_EQ((Names{"北京"}), listOrEmpty(tree.GetLevel2List("中国")));
    EXPECT_EQ(nullptr, tree.FindLevel1("中国"));

    tree.AddLevel1("中国");
    tree.AddLevel1("USA");
    tree.AddLevel1("usa");
    EXPECT_EQ((Names{"中国", "USA"}), tree.GetLevel1List());
    EXPECT_EQ(&tree.GetLevel1List(), tree.FindLevel1("Usa"));
    EXPECT_EQ(nullptr, tree.FindLevel1("Usa", 0));
    EXPECT_EQ("中国;USA", tree.JoinLevel1(';'));

    tree.AddLevel2("中国", "上海");
    tree.AddLevel2("中国", "北京");
    tree.AddLevel2("usa", "Texas");
    tree.AddLevel2("USA", "texas");
    EXPECT_EQ((Names{"北京", "上海"}), listOrEmpty(tree.GetLevel2List("中国")));
    EXPECT_EQ((Names{"Texas"}), listOrEmpty(tree.GetLevel2List("Usa")));
    EXPECT_EQ(nullptr, tree.GetLevel2List("Usa", 0));

    tree.AddLevel3("中国", "北京", "朝阳");
    tree.AddLevel3("中国", "北京", "海淀");
    tree.AddLevel3("中国", "北京", "朝阳");
    tree.AddLevel3("usa", "Texas", "Austin");
    EXPECT_EQ((Names{"朝阳", "海淀"}), listOrEmpty(tree.GetLevel3List("中国", "北京")));
    EXPECT_EQ((Names{"Austin"}), listOrEmpty(tree.GetLevel3List("USA", "TEXAS")));
    EXPECT_EQ(nullptr, tree.GetLevel3List("中国", "上海"));

    // The first owner in the order the lists were made.
    tree.AddLevel2("日本", "上海");
    EXPECT_EQ(tree.GetLevel2List("中国"), tree.FindLevel2Owner("上海"));
    EXPECT_EQ(tree.GetLevel2List("usa"), tree.FindLevel2Owner("TEXAS"));
    EXPECT_EQ(nullptr, tree.FindLevel2Owner("朝阳"));

    tree.RemoveAll();
    EXPECT_TRUE(tree.GetLevel1List().empty());
    EXPECT_EQ(nullptr, tree.GetLevel2List("中国"));
    EXPECT_EQ(nullptr, tree.GetLevel3List("中国", "北京"));
}

constexpr const char* kRegions = "[Country_Province_City]\r\n"
                                 "CountryCount=3\r\n"
                                 "CountryValue1=中国\r\n"
                                 "CountryValue2=\r\n"
                                 "CountryValue3= 日本 \r\n"
                                 "ProvinceCount.中国=2\r\n"
                                 "ProvinceValue1.中国=北京\r\n"
                                 "ProvinceValue2.中国=上海\r\n"
                                 "CityCount.中国.北京=3\r\n"
                                 "CityValue1.中国.北京=朝阳\r\n"
                                 "CityValue2.中国.北京=\r\n"
                                 "CityValue3.中国.北京=海淀\r\n"
                                 "CityCount.中国.上海=0\r\n"
                                 "ProvinceCount.=1\r\n"
                                 "ProvinceValue1.=孤儿\r\n";

bool loadRegions(C3LArray& tree, const std::filesystem::path& ini) {
    return 1 == tree.LoadFromIni("Country_Province_City", ini, "Country", "Province", "City");
}

TEST(ThreeLevelArrayTest, LoadFromIni) {
    TempDir dir;
    const auto ini = dir / "Velmoran.SYS";
    writeWholeFile(ini, kRegions);

    C3LArray tree;
    ASSERT_TRUE(loadRegions(tree, ini));
    EXPECT_EQ((Names{"中国", "日本"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"北京", "上海"}), listOrEmpty(tree.GetLevel2List("中国")));
    EXPECT_EQ((Names{"朝阳", "海淀"}), listOrEmpty(tree.GetLevel3List("中国", "北京")));
    EXPECT_EQ(nullptr, tree.GetLevel3List("中国", "上海"));
    EXPECT_EQ(nullptr, tree.GetLevel2List("日本"));
    EXPECT_EQ(nullptr, tree.GetLevel2List(""));

    // A second load without emptying repeats level 1 and replaces the child
    // lists it reads; a list the section has no names for stays.
    tree.AddLevel2("中国", "广州");
    tree.AddLevel3("中国", "北京", "顺义");
    tree.AddLevel3("中国", "上海", "浦东");
    ASSERT_TRUE(loadRegions(tree, ini));
    EXPECT_EQ((Names{"中国", "日本", "中国", "日本"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"北京", "上海"}), listOrEmpty(tree.GetLevel2List("中国")));
    EXPECT_EQ((Names{"朝阳", "海淀"}), listOrEmpty(tree.GetLevel3List("中国", "北京")));
    EXPECT_EQ((Names{"浦东"}), listOrEmpty(tree.GetLevel3List("中国", "上海")));

    // Without the level-1 count nothing is read; default prefixes are Top/Mid/Bot.
    C3LArray other;
    EXPECT_EQ(-444, other.LoadFromIni("Country_Province_City", ini));
    EXPECT_FALSE(loadRegions(other, dir / "missing.ini"));
    EXPECT_TRUE(other.GetLevel1List().empty());
}

TEST(ThreeLevelArrayTest, DamagedCountsDoNotRunAway) {
    TempDir dir;
    const auto ini = dir / "bad.ini";
    writeWholeFile(ini, "[S]\r\nTopCount=2000000000\r\nTopValue1=a\r\nMidCount.a=2147483647\r\n"
                        "MidValue1.a=b\r\nBotCount.a.b=-5\r\n");
    C3LArray tree;
    ASSERT_EQ(1, tree.LoadFromIni("S", ini));
    EXPECT_EQ((Names{"a"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"b"}), listOrEmpty(tree.GetLevel2List("a")));
    EXPECT_EQ(nullptr, tree.GetLevel3List("a", "b"));
}

TEST(ThreeLevelArrayTest, SaveWritesCountsAndValuesAndLoadsBack) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";

    C3LArray single;
    single.AddLevel1("中国");
    ASSERT_TRUE(single.SaveToIni("Regions", ini, "Country", "Province", "City"));
    EXPECT_EQ((Names{"CountryCount", "CountryValue1"}), profile::keyNames(ini, "Regions"));

    C3LArray tree;
    for (const char* name : {"中国", "美国", "日本"}) {
        tree.AddLevel1(name);
    }
    tree.AddLevel2("中国", "北京");
    tree.AddLevel2("中国", "上海");
    tree.AddLevel3("中国", "北京", "朝阳");
    tree.AddLevel2("美国", "Texas");
    tree.AddLevel2("无主", "孤儿"); // not under a level-1 name: not saved
    ASSERT_TRUE(tree.SaveToIni("Regions", ini, "Country", "Province", "City"));
    EXPECT_EQ("3", profile::getString(ini, "Regions", "CountryCount", ""));
    EXPECT_EQ("朝阳", profile::getString(ini, "Regions", "CityValue1.中国.北京", ""));
    EXPECT_EQ("", profile::getString(ini, "Regions", "ProvinceCount.无主", ""));

    C3LArray back;
    ASSERT_EQ(1, back.LoadFromIni("Regions", ini, "Country", "Province", "City"));
    EXPECT_EQ(tree.GetLevel1List(), back.GetLevel1List());
    EXPECT_EQ((Names{"北京", "上海"}), listOrEmpty(back.GetLevel2List("中国")));
    EXPECT_EQ((Names{"Texas"}), listOrEmpty(back.GetLevel2List("美国")));
    EXPECT_EQ((Names{"朝阳"}), listOrEmpty(back.GetLevel3List("中国", "北京")));
    EXPECT_EQ(nullptr, back.GetLevel2List("日本"));

    // A smaller tree leaves the old values past its counts, unread.
    single.SaveToIni("Regions", ini, "Country", "Province", "City");
    EXPECT_EQ("美国", profile::getString(ini, "Regions", "CountryValue2", ""));
    C3LArray shrunk;
    shrunk.LoadFromIni("Regions", ini, "Country", "Province", "City");
    EXPECT_EQ((Names{"中国"}), shrunk.GetLevel1List());
}

// Names holding "." join to the same level-3 key: "A" with "A.A" and "A.A"
// with "A" both read "CityValue<m>.A.A.A". A chain of `pairs` level-1 names
// along one dotted name, each with the rest of it as its level-2 name, makes
// `pairs` pairs over one list of `leaves` leaves.
struct CraftedCase {
    const char* name;
    bool mixedCase; // each pair spells the shared key in its own case
    int repeats;    // each name listed this many times in its list
};

std::string chainPart(const CraftedCase& c, int pair, int part) {
    return c.mixedCase && (pair + part) % 2 ? "a" : "A";
}

// The pair's two names; pair i (from 1) splits after i parts of pairs + 1.
std::pair<std::string, std::string> chainPair(const CraftedCase& c, int pair, int pairs) {
    std::string level1, level2;
    for (int part = 0; part <= pairs; ++part) {
        std::string& into = part < pair ? level1 : level2;
        if (!into.empty()) {
            into += '.';
        }
        into += chainPart(c, pair, part);
    }
    return {level1, level2};
}

std::string craftedRegions(const CraftedCase& c, int pairs, int leaves) {
    std::string out = "[Country_Province_City]\r\n";
    out += "CountryCount=" + std::to_string(pairs * c.repeats) + "\r\n";
    int n = 0;
    for (int i = 1; i <= pairs; ++i) {
        for (int r = 0; r < c.repeats; ++r) {
            out +=
                threelevel::valueKey("Country", ++n) + "=" + chainPair(c, i, pairs).first + "\r\n";
        }
    }
    for (int i = 1; i <= pairs; ++i) {
        const auto [level1, level2] = chainPair(c, i, pairs);
        out += threelevel::countKey("Province", level1) + "=" + std::to_string(c.repeats) + "\r\n";
        for (int r = 1; r <= c.repeats; ++r) {
            out += threelevel::valueKey("Province", r, level1) + "=" + level2 + "\r\n";
        }
    }
    const auto [level1, level2] = chainPair(c, 1, pairs);
    out += threelevel::countKey("City", level1, level2) + "=" + std::to_string(leaves * c.repeats) +
           "\r\n";
    n = 0;
    for (int m = 1; m <= leaves; ++m) {
        for (int r = 0; r < c.repeats; ++r) {
            out += threelevel::valueKey("City", ++n, level1, level2) + "=C" + std::to_string(m) +
                   "\r\n";
        }
    }
    return out;
}

using Triple = std::tuple<std::string, std::string, std::string>;

// The tree as a plain reader of the keys sees it: every level-1 name, every
// level-2 name under it and every leaf under the pair, each list read in full
// for every name that leads to it. Level-2 names carry an empty leaf.
std::set<Triple> plainReading(const std::filesystem::path& ini) {
    constexpr std::string_view section = "Country_Province_City";
    std::ifstream in(ini, std::ios::binary);
    const profile::Document doc = profile::Document::parse(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::set<Triple> seen;
    const int count1 = doc.getInt(section, "CountryCount", 0);
    for (int i = 1; i <= count1; ++i) {
        const std::string l1 = doc.getString(section, threelevel::valueKey("Country", i), "");
        if (l1.empty()) {
            continue;
        }
        seen.emplace(l1, "", "");
        const int count2 = doc.getInt(section, threelevel::countKey("Province", l1), 0);
        for (int k = 1; k <= count2; ++k) {
            const std::string l2 =
                doc.getString(section, threelevel::valueKey("Province", k, l1), "");
            if (l2.empty()) {
                continue;
            }
            seen.emplace(l1, l2, "");
            const int count3 = doc.getInt(section, threelevel::countKey("City", l1, l2), 0);
            for (int m = 1; m <= count3; ++m) {
                const std::string l3 =
                    doc.getString(section, threelevel::valueKey("City", m, l1, l2), "");
                if (!l3.empty()) {
                    seen.emplace(l1, l2, l3);
                }
            }
        }
    }
    return seen;
}

// How many paths a plain walk over the keys offers as folder paths: each
// non-empty leaf, a level-2 name without one, a level-1 name without a
// level-2 name, repeats and all.
long long plainOffers(const std::filesystem::path& ini) {
    constexpr std::string_view section = "Country_Province_City";
    std::ifstream in(ini, std::ios::binary);
    const profile::Document doc = profile::Document::parse(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    long long offers = 0;
    const int count1 = doc.getInt(section, "CountryCount", 0);
    for (int i = 1; i <= count1; ++i) {
        const std::string l1 = doc.getString(section, threelevel::valueKey("Country", i), "");
        if (l1.empty()) {
            continue;
        }
        long long under1 = 0;
        const int count2 = doc.getInt(section, threelevel::countKey("Province", l1), 0);
        for (int k = 1; k <= count2; ++k) {
            const std::string l2 =
                doc.getString(section, threelevel::valueKey("Province", k, l1), "");
            if (l2.empty()) {
                continue;
            }
            long long under2 = 0;
            const int count3 = doc.getInt(section, threelevel::countKey("City", l1, l2), 0);
            for (int m = 1; m <= count3; ++m) {
                if (!doc.getString(section, threelevel::valueKey("City", m, l1, l2), "").empty()) {
                    ++under2;
                }
            }
            under1 += std::max(under2, 1LL);
        }
        offers += std::max(under1, 1LL);
    }
    return offers;
}

// The same view of a loaded tree.
std::set<Triple> treeReading(const C3LArray& tree) {
    std::set<Triple> seen;
    for (const std::string& l1 : tree.GetLevel1List()) {
        seen.emplace(l1, "", "");
        const auto* level2 = tree.GetLevel2List(l1, 0);
        for (const std::string& l2 : level2 ? *level2 : Names{}) {
            seen.emplace(l1, l2, "");
            const auto* level3 = tree.GetLevel3List(l1, l2, 0);
            for (const std::string& l3 : level3 ? *level3 : Names{}) {
                seen.emplace(l1, l2, l3);
            }
        }
    }
    return seen;
}

const CraftedCase kCraftedCases[] = {
    {"one dotted name", false, 1},
    {"case differs per pair", true, 1},
    {"every name repeated", true, 3},
};

TEST(ThreeLevelArrayTest, NamesJoiningToOneKeyReadTheirListOnce) {
    constexpr int kPairs = 40;
    constexpr int kLeaves = 60;
    for (const CraftedCase& c : kCraftedCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto ini = dir / "Velmoran.INI";
        writeWholeFile(ini, craftedRegions(c, kPairs, kLeaves));
        const size_t keys = profile::keyNames(ini, "Country_Province_City").size();

        // Read per pair, the list would be built kPairs times: 2400 leaves
        // out of some 300 keys, growing with the square of the file.
        std::vector<threelevel::Branch> branches;
        ASSERT_TRUE(threelevel::readTree(ini, "Country_Province_City",
                                         {"Country", "Province", "City"}, branches));
        size_t built = 0;
        for (const auto& top : branches) {
            for (const auto& middle : top.children) {
                built += 1 + middle.children.size();
            }
            built += 1;
        }
        EXPECT_LE(built, keys);

        C3LArray tree;
        ASSERT_TRUE(loadRegions(tree, ini));
        std::unordered_set<const C3LArray::StringList*> lists;
        size_t held = 0;
        for (int i = 1; i <= kPairs; ++i) {
            const auto [level1, level2] = chainPair(c, i, kPairs);
            const auto* leaves = tree.GetLevel3List(level1, level2, 0);
            ASSERT_NE(nullptr, leaves) << level1 << " / " << level2;
            // Every pair still sees every leaf of the list its keys name.
            EXPECT_EQ(static_cast<size_t>(kLeaves), leaves->size());
            if (lists.insert(leaves).second) {
                held += leaves->size();
            }
        }
        EXPECT_LE(held, keys);
        EXPECT_EQ(plainReading(ini), treeReading(tree));

        // The old folder form over the same keys counts every path a walk
        // over them offers, and keeps each path once.
        CFolderPathList folders;
        const auto offered =
            folders.LoadLegacyIni("Country_Province_City", "Country", "Province", "City", ini);
        EXPECT_EQ(plainOffers(ini), offered);
        EXPECT_EQ(kLeaves, folders.GetCount());
    }
}

TEST(ThreeLevelArrayTest, SharedListSurvivesLoadSaveLoad) {
    for (const CraftedCase& c : kCraftedCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto ini = dir / "Velmoran.INI";
        writeWholeFile(ini, craftedRegions(c, 5, 4));
        const std::set<Triple> before = plainReading(ini);

        C3LArray tree;
        ASSERT_TRUE(loadRegions(tree, ini));
        // Written back in place, as the settings saver does, and to a new file.
        ASSERT_TRUE(tree.SaveToIni("Country_Province_City", ini, "Country", "Province", "City"));
        EXPECT_EQ(before, plainReading(ini));
        const auto fresh = dir / "fresh.ini";
        ASSERT_TRUE(tree.SaveToIni("Country_Province_City", fresh, "Country", "Province", "City"));
        EXPECT_EQ(before, plainReading(fresh));

        // A leaf added under a later pair goes to the list both pairs read,
        // and the next save keeps the leaves already there.
        const auto [level1, level2] = chainPair(c, 3, 5);
        tree.AddLevel3(level1, level2, "新");
        ASSERT_TRUE(tree.SaveToIni("Country_Province_City", ini, "Country", "Province", "City"));
        C3LArray back;
        ASSERT_TRUE(loadRegions(back, ini));
        EXPECT_EQ(plainReading(ini), treeReading(back));
        for (int i = 1; i <= 5; ++i) {
            const auto [l1, l2] = chainPair(c, i, 5);
            EXPECT_EQ((Names{"C1", "C2", "C3", "C4", "新"}),
                      listOrEmpty(back.GetLevel3List(l1, l2)))
                << l1 << " / " << l2;
        }
    }
}

} // namespace
