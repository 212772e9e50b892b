#include "FolderPathList.h"
#include "MemoryFolderTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

CFolderPathList listOf(const Paths& paths) {
    CFolderPathList list;
    for (const std::string& path : paths) {
        list.Add(path);
    }
    return list;
}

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
    const Case cases[] = {
        {"A.B.C", "A", "T", "T.B.C"},     {"A.B", "A", "", "B"},
        {"X.Y", "", "T", "T.X.Y"},        {"X.Y", "", "", "X.Y"},
        {"a.B.C", "A", "T.U", "T.U.B.C"}, {"客户.北京.朝阳", "客户.北京", "伙伴", "伙伴.朝阳"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, rebasePath(c.path, c.oldPrefix, c.newPrefix)) << c.path;
    }
}

TEST(FolderPathListTest, FillTreeMergesNamesIgnoringCaseAndSkipsSystemPaths) {
    const CFolderPathList list =
        listOf({"客户.北京.朝阳", " 客户 . 上海 ", "[未知?]", "Team.a", "team.B", "x..y"});
    MemoryFolderTree tree;
    list.FillTree(tree, nullptr, 3, 4);
    EXPECT_EQ("客户(北京(朝阳),上海),Team(a,B),x(y)", tree.outline());
    const auto top = tree.children(nullptr);
    EXPECT_EQ(3, MemoryFolderTree::node_(top[0])->image);
    EXPECT_EQ(4, MemoryFolderTree::node_(top[0])->selectedImage);

    // Under a given parent item, and reusing what is there.
    MemoryFolderTree::Item* root = tree.add(nullptr, "[所有]");
    EXPECT_NE(nullptr, insertFolderPath(tree, root, "a.b", 0, 0));
    MemoryFolderTree::Item* again = insertFolderPath(tree, root, "A.B", 0, 0);
    EXPECT_EQ("[所有].a.b", getTreeItemPath(tree, again));
    EXPECT_EQ(nullptr, insertFolderPath(tree, nullptr, "(未知?)", 0, 0));
    EXPECT_EQ("客户(北京(朝阳),上海),Team(a,B),x(y),[所有](a(b))", tree.outline());
}

TEST(FolderPathListTest, TreeItemPathAndChildText) {
    MemoryFolderTree tree;
    MemoryFolderTree::Item* client = tree.add(nullptr, " 客户 ");
    MemoryFolderTree::Item* beijing = tree.add(client, "北京\t");
    tree.add(nullptr, "Team");
    EXPECT_EQ("客户.北京", getTreeItemPath(tree, beijing));
    EXPECT_EQ("", getTreeItemPath(tree, nullptr));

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

    CFolderPathList list = listOf({"stale"});
    EXPECT_EQ(0, list.RebuildFromTree(tree, 0));
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.上海", "单独"}), list.GetPaths());

    EXPECT_EQ(0, list.RebuildFromTree(tree, 1));
    EXPECT_EQ((Paths{"客户.北京.朝阳", "客户.北京", "客户.上海", "客户", "单独"}), list.GetPaths());

    // The list rebuilt from a filled tree fills the same tree again.
    MemoryFolderTree copy;
    list.FillTree(copy, nullptr, 0, 0);
    EXPECT_EQ("客户(北京(朝阳),上海),单独", copy.outline());
}

} // namespace
