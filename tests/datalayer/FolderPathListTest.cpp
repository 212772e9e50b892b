/*
 * Tests CFolderPathList and the helpers beside it, which handle dotted folder paths such as
 * "客户.北京.朝阳". Add trims each path and refuses blanks, parenthesized pseudo folders and duplicates
 * that differ only in case. The path helpers compare, relate and rebase whole dot-separated names,
 * ignoring case. FillTree and RebuildFromTree convert between the list and an in-memory tree,
 * whose outline() shows children in parentheses. SaveToIni, LoadFromIni and LoadLegacyIni move
 * paths through INI files in a temporary folder, in a flat Count/ValueN form and in a
 * Root/Parent/Son key form.
 */
#include "data/FolderPathList.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"
#include "tests/support/MemoryFolderTree.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// Every path goes through Add, so it meets the same trimming and refusal rules as any caller;
// refused paths are dropped because Add's result is ignored.
CFolderPathList listOf(const Paths& paths) {
    CFolderPathList list;
    for (const std::string& path : paths) {
        list.Add(path);
    }
    return list;
}

// Add returns 1 for a stored path and 0 for a refused one. The second 客户.北京 matches the first
// after trimming, client.a repeats Client.A ignoring case, and whitespace alone trims to empty.
// Paths keep the order in which they were accepted.
TEST(FolderPathListTest, AddRefusesBlanksPseudoFoldersAndCaseDuplicates) {
    CFolderPathList list;
    EXPECT_EQ(1, list.Add("  客户.北京  "));
    EXPECT_EQ(0, list.Add("客户.北京"));
    EXPECT_EQ(1, list.Add("Client.A"));
    EXPECT_EQ(0, list.Add("client.a"));
    EXPECT_EQ(0, list.Add("(所有@)"));
    EXPECT_EQ(0, list.Add("(未知?)"));
    EXPECT_EQ(0, list.Add(" \t\r\n"));
    EXPECT_EQ((Paths{"客户.北京", "Client.A"}), list.GetPaths());
}

// With {"A.B"}: "A" is an ancestor, "a.b" is the same path ignoring case, and "A.B.C" is a
// descendant. "A.BX" shares only text, not a whole name, so it gives 0; so do "A." and the empty
// path.
TEST(FolderPathListTest, ContainsRelated) {
    const CFolderPathList list = listOf({"A.B"});
    struct Case {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        {"A", 1}, {"a.b", 1}, {"A.B.C", 1}, {"A.BX", 0}, {"A.", 0}, {"B", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, list.ContainsRelated(c.path)) << c.path;
    }
    EXPECT_EQ(0, CFolderPathList().ContainsRelated("A"));
}

TEST(FolderPathListTest, PathRelations) {
    struct Case {
        const char* first;
        const char* second;
        int expected;
    };
    // Only the first-is-ancestor direction counts: "A.B.C" against "A.B" gives 0. "客户.北" is a text
    // prefix of "客户.北京" but not a whole name, so it also gives 0.
    const Case cases[] = {
        {"客户.北", "客户.北京", 0}, {"a.b", "A.B.C", 1},      {"A.B", "a.b", 1},
        {"A.B.C", "A.B", 0},         {"客户", "客户.北京", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, isSameOrAncestorPath(c.first, c.second))
            << c.first << " / " << c.second;
    }
}

TEST(FolderPathListTest, RebasePath) {
    struct Case {
        const char* path;
        const char* oldPrefix;
        const char* newPrefix;
        const char* expected;
    };
    // An empty new prefix drops the joining dot ("A.B" becomes "B"). An empty old prefix puts the
    // new one plus a dot in front. The old prefix matches ignoring case ("a.B.C").
    const Case cases[] = {
        {"A.B.C", "A", "T", "T.B.C"},
        {"A.B", "A", "", "B"},
        {"X.Y", "", "T", "T.X.Y"},
        {"X.Y", "", "", "X.Y"},
        // Under no old prefix even an empty path is joined as it stands.
        {"", "", "T", "T."},
        {"", "", "", ""},
        {"a.B.C", "A", "T.U", "T.U.B.C"},
        {"客户.北京.朝阳", "客户.北京", "伙伴", "伙伴.朝阳"},
        // Paths no caller passes: the empty path, one shorter than the old
        // prefix, one that does not begin with it.
        {"", "A", "T", "T"},
        {"A", "A.B", "T", ""},
        {"X.Y", "A", "T", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, rebasePath(c.path, c.oldPrefix, c.newPrefix)) << c.path;
    }
}

// FillTree splits on dots and trims each name. Siblings that differ in case merge under the first
// spelling (Team(a,B)), and the bracketed "[未知?]" is skipped.
TEST(FolderPathListTest, FillTreeMergesNamesIgnoringCaseAndSkipsSystemPaths) {
    const CFolderPathList list =
        listOf({"客户.北京.朝阳", " 客户 . 上海 ", "[未知?]", "Team.a", "team.B", "x..y"});
    MemoryFolderTree tree;
    list.FillTree(tree, nullptr, 3, 4);
    // Between two dots stands a folder with an empty name: the tree gives the
    // same path back, so cards filed under "x..y" keep their folder.
    EXPECT_EQ("客户(北京(朝阳),上海),Team(a,B),x((y))", tree.outline());
    CFolderPathList back;
    back.RebuildFromTree(tree, 0);
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.上海", "Team.a", "Team.B", "x..y"}), back.GetPaths());
    const auto top = tree.children(nullptr);
    // The two numbers passed to FillTree become each item's image and selected image.
    EXPECT_EQ(3, MemoryFolderTree::asNode(top[0])->image);
    EXPECT_EQ(4, MemoryFolderTree::asNode(top[0])->selectedImage);

    // Under a given parent item, and reusing what is there.
    MemoryFolderTree::Item* root = tree.add(nullptr, "[所有]");
    EXPECT_NE(nullptr, insertFolderPath(tree, root, "a.b", 0, 0));
    // insertFolderPath reuses "a.b" for "A.B" ignoring case, so the path read back keeps the
    // stored spelling.
    MemoryFolderTree::Item* again = insertFolderPath(tree, root, "A.B", 0, 0);
    EXPECT_EQ("[所有].a.b", getTreeItemPath(tree, again));
    EXPECT_EQ(nullptr, insertFolderPath(tree, nullptr, "(未知?)", 0, 0));
    EXPECT_EQ("客户(北京(朝阳),上海),Team(a,B),x((y)),[所有](a(b))", tree.outline());
}

// getTreeItemPath trims each item's text before joining with dots.
TEST(FolderPathListTest, TreeItemPathAndChildText) {
    MemoryFolderTree tree;
    MemoryFolderTree::Item* client = tree.add(nullptr, " 客户 ");
    MemoryFolderTree::Item* beijing = tree.add(client, "北京\t");
    tree.add(nullptr, "Team");
    EXPECT_EQ("客户.北京", getTreeItemPath(tree, beijing));
    EXPECT_EQ("", getTreeItemPath(tree, nullptr));

    // The child lookup ignores case but not surrounding blanks, and it looks only at direct
    // children of the given parent.
    EXPECT_EQ(1, treeHasChildText(tree, nullptr, "team"));
    EXPECT_EQ(1, treeHasChildText(tree, client, "北京\t"));
    EXPECT_EQ(0, treeHasChildText(tree, client, "北京")); // texts compare untrimmed
    EXPECT_EQ(0, treeHasChildText(tree, beijing, "北京\t"));
    EXPECT_EQ(0, treeHasChildText(tree, nullptr, ""));
}

TEST(FolderPathListTest, RebuildFromTree) {
    MemoryFolderTree tree;
    MemoryFolderTree::Item* unknown = tree.add(nullptr, "[未知?]");
    tree.add(unknown, "hidden");
    MemoryFolderTree::Item* client = tree.add(nullptr, "客户");
    MemoryFolderTree::Item* beijing = tree.add(client, "北京");
    tree.add(beijing, "朝阳");
    tree.add(client, "上海");
    tree.add(nullptr, "单独");

    // The stale path disappears, so rebuilding replaces the contents rather than appending.
    CFolderPathList list = listOf({"stale"});
    // With 0 only leaves are taken, depth first, and everything under "[未知?]" is left out.
    EXPECT_EQ(0, list.RebuildFromTree(tree, 0));
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.上海", "单独"}), list.GetPaths());

    list.RebuildFromTree(tree, 1);
    // With 1, interior folders are added too, each one after its own descendants.
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.北京", "客户.上海", "客户", "单独"}), list.GetPaths());

    // The list rebuilt from a filled tree fills the same tree again.
    MemoryFolderTree copy;
    list.FillTree(copy, nullptr, 0, 0);
    EXPECT_EQ("客户(北京(朝阳),上海),单独", copy.outline());
}

TEST(FolderPathListTest, FlatIniRoundTrip) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    const CFolderPathList list = listOf({"客户.北京.朝阳", "客户.上海", "Team", "伙伴.A"});
    ASSERT_TRUE(list.SaveToIni("PersFolder", ini));
    CFolderPathList back;
    // LoadFromIni returns the number of non-empty values read from Count and Value1..ValueN.
    EXPECT_EQ(4, back.LoadFromIni("PersFolder", ini));
    EXPECT_EQ(list.GetPaths(), back.GetPaths());

    // A shorter list keeps the old values past its count, and they stay unread.
    ASSERT_TRUE(listOf({"x", "y"}).SaveToIni("PersFolder", ini));
    EXPECT_EQ("Team", profile::getString(ini, "PersFolder", "Value3", ""));
    CFolderPathList shorter;
    EXPECT_EQ(2, shorter.LoadFromIni("PersFolder", ini));
    EXPECT_EQ((Paths{"x", "y"}), shorter.GetPaths());

    ASSERT_TRUE(CFolderPathList().SaveToIni("PersFolder", ini));
    // An empty list still writes Count=0.
    EXPECT_EQ("0", profile::getString(ini, "PersFolder", "Count", ""));

    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(list.SaveToIni("PersFolder", dir / "no" / "such.ini"));
}

// A folder name is as long as the user typed it, and a deep tree adds up:
// what the list writes comes back whole, or the folder returns under a cut
// name and its cards fall out of it.
TEST(FolderPathListTest, LongPathsComeBackWhole) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    std::string deep = "客户";
    std::string wide;
    // deep grows to over 3000 bytes of short names, wide is one long name, and the 600-byte ASCII
    // paths check that nothing is cut on the way back.
    while (deep.size() < 3000) {
        deep += ".北京朝阳";
        wide += "朝阳";
    }
    const CFolderPathList list =
        listOf({std::string(600, 'a'), "客户." + std::string(600, 'x'), wide, deep});
    ASSERT_TRUE(list.SaveToIni("PersFolder", ini));
    CFolderPathList back;
    EXPECT_EQ(4, back.LoadFromIni("PersFolder", ini));
    EXPECT_EQ(list.GetPaths(), back.GetPaths());
}

TEST(FolderPathListTest, FlatIniLoad) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    // Value1 is trimmed to 甲. Value2 is empty and neither taken nor counted. Value4 repeats 甲 and
    // Value5 is a pseudo folder, so both are refused but counted, giving 4. The paths are appended
    // after "old".
    writeWholeFile(ini, "[UnitFolder]\r\nCount=5\r\nValue1= 甲 \r\nValue2=\r\nValue3=乙.丙\r\n"
                        "Value4=甲\r\nValue5=(所有@)\r\n"
                        "[SMSFolder]\r\nValue1=orphan\r\n"
                        "[Damaged]\r\nCount=2000000000\r\nValue1=a\r\n");
    CFolderPathList list = listOf({"old"});
    // Non-empty values count whether they were taken or not.
    EXPECT_EQ(4, list.LoadFromIni("UnitFolder", ini));
    EXPECT_EQ((Paths{"old", "甲", "乙.丙"}), list.GetPaths());
    // SMSFolder has a Value1 but no Count, so nothing is read.
    EXPECT_EQ(0, list.LoadFromIni("SMSFolder", ini));
    EXPECT_EQ(0, list.LoadFromIni("UnitFolder", dir / "missing.ini"));
    EXPECT_EQ(3, list.GetCount());
    // The huge Count still yields 1, the one non-empty value present.
    EXPECT_EQ(1, list.LoadFromIni("Damaged", ini));
}

TEST(FolderPathListTest, LegacyIniGivesLeavesInKeyOrder) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    writeWholeFile(ini, "[PersFolder]\r\n"
                        "RootCount=3\r\nRootValue1=客户\r\nRootValue2=同事\r\nRootValue3=伙伴\r\n"
                        "ParentCount.客户=2\r\nParentValue1.客户=北京\r\nParentValue2.客户=\r\n"
                        "ParentCount.伙伴=2\r\nParentValue1.伙伴=A\r\nParentValue2.伙伴=B\r\n"
                        "SonCount.伙伴.A=2\r\nSonValue1.伙伴.A=x\r\nSonValue2.伙伴.A=y\r\n"
                        "SonCount.伙伴.B=1\r\nSonValue1.伙伴.B=\r\n"
                        "[UnitFolder]\r\nCount=1\r\nValue1=new\r\n");
    CFolderPathList list;
    // Each root names its children under ParentCount.<root>, and each root.parent pair names its
    // own under SonCount.<root>.<parent>. A root with no children (同事) is a leaf, and empty values
    // are skipped. 伙伴.B lists only an empty child, so 伙伴.B is the leaf.
    EXPECT_EQ(5, list.LoadLegacyIni("PersFolder", "Root", "Parent", "Son", ini));
    EXPECT_EQ((Paths{"客户.北京", "同事", "伙伴.A.x", "伙伴.A.y", "伙伴.B"}), list.GetPaths());

    CFolderPathList single;
    writeWholeFile(dir / "one.ini", "[PersFolder]\r\nRootCount=1\r\nRootValue1=客户\r\n"
                                    "ParentCount.客户=2\r\nParentValue1.客户=北京\r\n"
                                    "ParentValue2.客户=\r\n");
    EXPECT_EQ(1, single.LoadLegacyIni("PersFolder", "Root", "Parent", "Son", dir / "one.ini"));
    EXPECT_EQ((Paths{"客户.北京"}), single.GetPaths());

    // A section without RootCount gives -444 and leaves the list unchanged.
    EXPECT_EQ(-444, single.LoadLegacyIni("UnitFolder", "Root", "Parent", "Son", ini));
    EXPECT_EQ(1, single.GetCount());
}

// The count is of the paths offered to Add, those it refuses included.
TEST(FolderPathListTest, LegacyIniCountsRepeatedNames) {
    TempDir dir;
    const auto ini = dir / "Velmoran.INI";
    writeWholeFile(ini, "[A]\r\nRootCount=2\r\nRootValue1=A\r\nRootValue2=a\r\n"
                        "[B]\r\nRootCount=3\r\nRootValue1=客户\r\nRootValue2=同事\r\n"
                        "RootValue3=客户\r\n"
                        "ParentCount.客户=3\r\nParentValue1.客户=北京\r\nParentValue2.客户=x\r\n"
                        "ParentValue3.客户=X\r\n"
                        "SonCount.客户.北京=2\r\nSonValue1.客户.北京=朝阳\r\n"
                        "SonValue2.客户.北京=朝阳\r\n"
                        "[C]\r\nRootCount=2\r\nRootValue1=A\r\nRootValue2=A.B\r\n"
                        "ParentCount.A=1\r\nParentValue1.A=B.C\r\n"
                        "ParentCount.A.B=1\r\nParentValue1.A.B=C\r\n"
                        "SonCount.A.B.C=1\r\nSonValue1.A.B.C=D\r\n");
    CFolderPathList a;
    EXPECT_EQ(2, a.LoadLegacyIni("A", "Root", "Parent", "Son", ini));
    EXPECT_EQ((Paths{"A"}), a.GetPaths());
    // 客户: two leaves under 北京, x and X; 同事; 客户 again.
    CFolderPathList b;
    // Each 客户 offers 朝阳 twice, then x and X, which is 4 offers; 同事 adds 1, and the second 客户 adds
    // 4 more, giving 9. Only three paths survive the refusals.
    EXPECT_EQ(9, b.LoadLegacyIni("B", "Root", "Parent", "Son", ini));
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.x", "同事"}), b.GetPaths());
    // Two pairs naming the same leaf keys each offer the leaf.
    CFolderPathList c;
    // Root A with child "B.C", and root "A.B" with child C, both build the key A.B.C. Each
    // therefore offers A.B.C.D once, and one copy is stored.
    EXPECT_EQ(2, c.LoadLegacyIni("C", "Root", "Parent", "Son", ini));
    EXPECT_EQ((Paths{"A.B.C.D"}), c.GetPaths());
}

} // namespace
