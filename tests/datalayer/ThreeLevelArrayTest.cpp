#include "data/ThreeLevelArray.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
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
    return tree.LoadFromIni("Country_Province_City", ini, "Country", "Province", "City");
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

    // A second load without emptying repeats level 1 and replaces the children.
    tree.AddLevel2("中国", "广州");
    ASSERT_TRUE(loadRegions(tree, ini));
    EXPECT_EQ((Names{"中国", "日本", "中国", "日本"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"北京", "上海"}), listOrEmpty(tree.GetLevel2List("中国")));

    // Without the level-1 count nothing is read; default prefixes are Top/Mid/Bot.
    C3LArray other;
    EXPECT_FALSE(other.LoadFromIni("Country_Province_City", ini));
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

} // namespace
