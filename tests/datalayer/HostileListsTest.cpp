// Settings list sections as a damaged or hostile file leaves them: counts far
// beyond the keys, gaps below the count, names repeated on every level, and
// lists of tens of thousands of folders. Each loads what is there, in time
// that follows the file's size.
#include "data/FolderPathList.h"
#include "data/ListSection.h"
#include "data/SettingsStore.h"
#include "data/ThreeLevelArray.h"
#include "platform/PrivateProfile.h"
#include "tests/support/Deadline.h"
#include "tests/support/MemoryFolderTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names listOrEmpty(const C3LArray::StringList* list) {
    return list ? *list : Names{"<none>"};
}

TEST(HostileListsTest, ListsReadTheKeysThatExistUpToTheCount) {
    const struct {
        const char* section;
        Names expected;
    } cases[] = {
        // Only the highest key of a count of a billion: one key to read.
        {"[S]\r\nCount=999999999\r\nValue999999999=z\r\n", {"z"}},
        // A gap below the count loses nothing after it.
        {"[S]\r\nCount=3\r\nValue3=c\r\n", {"c"}},
        // Keys above the count, in another case, empty or not plain numbers.
        {"[S]\r\nCount=3\r\nvalue2=b\r\nValue1= \r\nValue4=d\r\nValue03=x\r\nValue3x=y\r\n"
         "VALUE3=c\r\n",
         {"b", "c"}},
        // The first of two equal keys is the one a read finds.
        {"[S]\r\nCount=2\r\nValue2=first\r\nValue2=second\r\n", {"first"}},
        {"[S]\r\nCount=-1\r\nValue1=a\r\n", {}},
        {"[S]\r\nCount=2147483647\r\nValue2147483647=max\r\nValue2147483648=over\r\n", {"max"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        writeWholeFile(dir / "list.ini", c.section);
        Deadline deadline(20);
        const inilist::ListSection keys(dir / "list.ini", "S");
        EXPECT_EQ(c.expected, keys.values(keys.getInt("Count", -444))) << c.section;
    }
}

TEST(HostileListsTest, FolderListsAndTheTreeKeepEntriesAfterAGap) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    writeWholeFile(ini,
                   "[PersFolder]\r\nCount=3\r\nValue3=c\r\n"
                   "[UnitFolder]\r\nRootCount=3\r\nRootValue3=A\r\n"
                   "ParentCount.A=5\r\nParentValue5.A=B\r\nSonCount.A.B=2\r\nSonValue2.A.B=C\r\n"
                   "[SMSFolder]\r\nCount=1000000000\r\nValue1000000000=far\r\n");
    CFolderPathList flat;
    EXPECT_EQ(1, flat.LoadFromIni("PersFolder", ini));
    EXPECT_EQ((Names{"c"}), flat.GetPaths());
    CFolderPathList legacy;
    EXPECT_EQ(1, legacy.LoadLegacyIni("UnitFolder", "Root", "Parent", "Son", ini));
    EXPECT_EQ((Names{"A.B.C"}), legacy.GetPaths());
    CFolderPathList sms;
    {
        Deadline deadline(20);
        EXPECT_EQ(1, sms.LoadFromIni("SMSFolder", ini));
    }
    EXPECT_EQ((Names{"far"}), sms.GetPaths());

    C3LArray tree;
    ASSERT_TRUE(tree.LoadFromIni("UnitFolder", ini, "Root", "Parent", "Son"));
    EXPECT_EQ((Names{"A"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"B"}), listOrEmpty(tree.GetLevel2List("A")));
    EXPECT_EQ((Names{"C"}), listOrEmpty(tree.GetLevel3List("A", "B")));
}

// K keys on each level, all with the same name: before, every repeat read the
// lists below it again, K^3 leaves from 3K keys.
std::string repeatedNames(int k) {
    std::string text = "[S]\r\nRootCount=" + std::to_string(k) + "\r\n";
    for (int i = 1; i <= k; ++i)
        text += "RootValue" + std::to_string(i) + (i % 2 ? "=a\r\n" : "=A\r\n");
    text += "ParentCount.a=" + std::to_string(k) + "\r\n";
    for (int i = 1; i <= k; ++i)
        text += "ParentValue" + std::to_string(i) + ".a=b\r\n";
    text += "SonCount.a.b=" + std::to_string(k) + "\r\n";
    for (int i = 1; i <= k; ++i)
        text += "SonValue" + std::to_string(i) + ".a.b=c" + std::to_string(i) + "\r\n";
    return text;
}

TEST(HostileListsTest, RepeatedNamesAreReadOncePerLevel) {
    constexpr int k = 40;
    TempDir dir;
    writeWholeFile(dir / "tree.ini", repeatedNames(k));

    CFolderPathList folders;
    const std::optional<int> offered =
        folders.LoadLegacyIni("S", "Root", "Parent", "Son", dir / "tree.ini");
    // Every repeat offers its paths again, and each is counted; the list
    // keeps each path once.
    EXPECT_EQ(k * k * k, offered);
    EXPECT_EQ(k, folders.GetCount());
    EXPECT_EQ("a.b.c1", folders.GetAt(0));

    C3LArray tree;
    ASSERT_TRUE(tree.LoadFromIni("S", dir / "tree.ini", "Root", "Parent", "Son"));
    // A repeated name, in any case, is kept once as first spelt; the distinct
    // leaves all stay, in order.
    EXPECT_EQ((Names{"a"}), tree.GetLevel1List());
    EXPECT_EQ((Names{"b"}), listOrEmpty(tree.GetLevel2List("A")));
    const auto* leaves = tree.GetLevel3List("a", "B");
    ASSERT_NE(nullptr, leaves);
    EXPECT_EQ(static_cast<size_t>(k), leaves->size());
    EXPECT_EQ("c1", leaves->front());
}

TEST(HostileListsTest, RepeatedNamesOnEveryLevelDoNotHoldTheLoadOrTheSave) {
    // 400 names on each level, 25 KB: 64 million leaves (and writes) before.
    constexpr int k = 400;
    TempDir dir;
    writeWholeFile(dir / "tree.ini", repeatedNames(k));
    Deadline deadline(20);
    CFolderPathList folders;
    EXPECT_EQ(k * k * k, folders.LoadLegacyIni("S", "Root", "Parent", "Son", dir / "tree.ini"));
    EXPECT_EQ(k, folders.GetCount());
    C3LArray tree;
    ASSERT_TRUE(tree.LoadFromIni("S", dir / "tree.ini", "Root", "Parent", "Son"));
    // A second load lists level 1 again; each list is still written once:
    // two level-1 values, one level-2 value, k leaves and the three counts.
    ASSERT_TRUE(tree.LoadFromIni("S", dir / "tree.ini", "Root", "Parent", "Son"));
    ASSERT_TRUE(tree.SaveToIni("S", dir / "saved.ini", "Root", "Parent", "Son"));
    EXPECT_EQ(static_cast<size_t>(k + 6), profile::keyNames(dir / "saved.ini", "S").size());
    C3LArray again;
    ASSERT_EQ(1, again.LoadFromIni("S", dir / "saved.ini", "Root", "Parent", "Son"));
    EXPECT_EQ((Names{"a"}), again.GetLevel1List()) << "the written repeat is read once";
    EXPECT_EQ(listOrEmpty(tree.GetLevel3List("a", "b")),
              listOrEmpty(again.GetLevel3List("a", "b")));
}

// The old folder form and the region section as a hostile Velmoran.INI holds
// them: 250 x "A", 250 x "B" under A, 250 x "C" under A.B in each section.
// Before, every walk over the region tree (the view built at start) met
// 250^3 cities.
std::string oneNameRepeated(std::string_view section, std::string_view p1, std::string_view p2,
                            std::string_view p3, int k) {
    std::string text = "[" + std::string(section) + "]\r\n";
    auto list = [&](std::string_view prefix, std::string_view under, const char* name) {
        text +=
            std::string(prefix) + "Count" + std::string(under) + "=" + std::to_string(k) + "\r\n";
        for (int i = 1; i <= k; ++i)
            text += std::string(prefix) + "Value" + std::to_string(i) + std::string(under) + "=" +
                    name + "\r\n";
    };
    list(p1, "", "A");
    list(p2, ".A", "B");
    list(p3, ".A.B", "C");
    return text;
}

TEST(HostileListsTest, SettingsWithOneNameRepeatedOnEveryLevelLoadAsTheSmallTree) {
    constexpr int k = 250;
    TempDir dir;
    writeWholeFile(dir / "Velmoran.INI",
                   oneNameRepeated("Country_Province_City", "Country", "Province", "City", k) +
                       oneNameRepeated("PersFolder", "Root", "Parent", "Son", k) +
                       oneNameRepeated("UnitFolder", "Root", "Parent", "Son", k));
    CSettingsStore store;
    size_t walked = 0;
    {
        Deadline deadline(20);
        LoadSettingsFiles(store, dir / "Velmoran.INI", dir / "Velmoran.SYS");
        // Walk the regions as the region view fills its tree.
        const C3LArray& regions = store.regions;
        for (const std::string& country : regions.GetLevel1List()) {
            ++walked;
            const auto* provinces = regions.GetLevel2List(country);
            for (size_t i = 0; provinces && i < provinces->size(); ++i) {
                ++walked;
                if (const auto* cities = regions.GetLevel3List(country, (*provinces)[i]))
                    walked += cities->size();
            }
        }
    }
    EXPECT_EQ((Names{"A"}), store.regions.GetLevel1List());
    EXPECT_EQ((Names{"B"}), listOrEmpty(store.regions.GetLevel2List("A")));
    EXPECT_EQ((Names{"C"}), listOrEmpty(store.regions.GetLevel3List("A", "B")));
    EXPECT_EQ(3u, walked);
    for (const CFolderPathList* folders : {&store.persFolders, &store.unitFolders}) {
        ASSERT_EQ(1, folders->GetCount());
        EXPECT_EQ("A.B.C", folders->GetAt(0));
    }
}

TEST(HostileListsTest, FolderListKeepsOrderAndDuplicateRuleAtScale) {
    CFolderPathList list;
    {
        Deadline deadline(20);
        for (int i = 0; i < 200000; ++i)
            ASSERT_EQ(1, list.Add("Folder" + std::to_string(i)));
        for (int i = 0; i < 200000; i += 1000)
            ASSERT_EQ(0, list.Add("  fOLDER" + std::to_string(i) + " "));
    }
    EXPECT_EQ(200000, list.GetCount());
    EXPECT_EQ("Folder0", list.GetAt(0));
    EXPECT_EQ("Folder199999", list.GetAt(199999));

    // Case folds ASCII letters only, never the trail byte of a double-byte
    // character: 0x81 0x41 and 0x81 0x61 are two different characters.
    CFolderPathList gbkList;
    EXPECT_EQ(1, gbkList.Add("\x81\x41"));
    EXPECT_EQ(1, gbkList.Add("\x81\x61"));
    EXPECT_EQ(0, gbkList.Add("\x81\x41"));
    list.RemoveAll();
    EXPECT_EQ(1, list.Add("Folder0")) << "emptying forgets the held paths";
}

TEST(HostileListsTest, FillingATreeWithFiftyThousandFoldersLooksEachLevelUpOnce) {
    CFolderPathList list;
    for (int i = 0; i < 50000; ++i)
        list.Add("F" + std::to_string(i) + ".Sub");
    list.Add("f7.other");
    MemoryFolderTree tree;
    tree.insertChild(nullptr, "F7", 0, 0); // already there: reused, ignoring case
    {
        Deadline deadline(20);
        list.FillTree(tree, nullptr, 0, 0);
    }
    const auto tops = tree.children(nullptr);
    ASSERT_EQ(50000u, tops.size());
    EXPECT_EQ("F7", tree.text(tops[0]));
    EXPECT_EQ(2u, tree.children(tops[0]).size());
    EXPECT_EQ("F0", tree.text(tops[1]));
}

// Folder paths come back long, but a value of a damaged file that would make
// a tree tens of thousands of levels deeper than any card's folder is cut.
TEST(HostileListsTest, AFolderPathDeeperThanAnyCardsFolderIsCut) {
    std::string deep = "a";
    while (deep.size() < 200000)
        deep += ".a";
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    writeWholeFile(ini, "[PersFolder]\r\nCount=1\r\nValue1=" + deep + "\r\n");
    CFolderPathList list;
    Deadline deadline(20);
    ASSERT_EQ(1, list.LoadFromIni("PersFolder", ini));
    const std::string& path = list.GetAt(0);
    EXPECT_GT(path.size(), 60000u);
    EXPECT_LT(path.size(), 70000u);
    EXPECT_EQ(0, deep.compare(0, path.size(), path));

    MemoryFolderTree tree;
    list.FillTree(tree, nullptr, 0, 0);
    CFolderPathList back;
    back.RebuildFromTree(tree, 0);
    ASSERT_EQ(1, back.GetCount());
    EXPECT_EQ(path.substr(0, path.find_last_not_of('.') + 1), back.GetAt(0));
}

} // namespace
