// The navigation trees of the card pages on small collections: which cards
// each item lists, and what the folder commands do to the tree and the cards.
#include "app/C3LArrayDlg.h"
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "data/ThreeLevelArray.h"
#include "edit/CardImportSheet.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/RegionTree.h"
#include "lists/RelationTree.h"
#include "lists/SMSFolderTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/MoveToDlg.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>

namespace {

using Fields = std::map<int, std::string>;

// Formats a time as its local calendar date in eight digits, year then month then day, so the
// result compares with date fields written the same way. The tests pass times derived from the
// fixture's `now`, never the machine clock: for example `now - 29 * 86400` gives the date 29 days
// before the fixture's day. The 16-byte buffer leaves room beyond the eight digits and the
// terminator.
std::string localDate(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

// Fixture that wires one `NavigationHost` to in-memory card lists, folder lists, regions and
// scripted callbacks, so every tree a test builds reads its data from, and reports its actions
// into, the fields below. A test fills the collections first, then builds a tree with `make`, acts
// on it and checks the marked cards or the recorded calls.
class NavigationTreesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The host receives the addresses of the fixture's members, so cards, folders and regions
        // added after `SetUp` are visible to any tree through the same host.
        host.pers = &pers;
        host.unit = &unit;
        host.folders = {&persFolders, &unitFolders};
        host.foldersInStore = {&persInStore, &unitInStore};
        host.regions = &regions;
        // These lambdas capture `this` and read the field on every call, so a test can change
        // `showSubfolders` or `now` between two clicks and the next filter sees the new value; the
        // subfolder test flips the setting this way.
        host.showSubfolders = [this] { return showSubfolders; };
        host.clock = [this] { return now; };
        // Stands in for the input dialog: records "caption|label|initial" in `asked`, then answers
        // with the front of `names` and removes it. With `names` empty it answers `std::nullopt`,
        // which the commands treat as a cancel (the cancelled step in the write test expects no
        // write). Example: `names = {"X"}` answers "X" to the first question and nothing to a
        // second.
        host.askName = [this](const std::string& caption, const std::string& label,
                              const std::string& initial, QWidget*) -> std::optional<std::string> {
            asked.push_back(caption + "|" + label + "|" + initial);
            if (names.empty())
                return std::nullopt;
            std::string name = names.front();
            names.erase(names.begin());
            return name;
        };
        // `operator[]` inserts an empty list for a section no test has set, so such a section
        // yields no choices rather than failing.
        host.choices = [this](const std::string& section) { return choices[section]; };
        // The index argument is ignored: every call returns all three custom titles, so a test
        // changes the titles by assigning `custom` before building the tree.
        host.customClassNames = [this](int) { return custom; };
        // Records each command id the tree sends, for the checks after `OnManage`.
        host.sendCommand = [this](int command) { sent.push_back(command); };
        // Each list view reads its own collection through a source, so `model()->rowCount()`
        // follows the cards marked by the last filter.
        persView.setSource(&persSource);
        unitView.setSource(&unitSource);
    }

    template <class Tree>
    std::unique_ptr<Tree> make(int page = 0) {
        auto tree = std::make_unique<Tree>();
        tree->m_nPageKind = page;
        tree->setHost(&host);
        tree->setListView(page == 1 ? static_cast<CCardListView*>(&unitView) : &persView);
        tree->FillTree();
        return tree;
    }

    // Sets each given field on a new card and adds it; the returned value is what the tests later
    // pass to `FindByUID` to find the card again.
    int addPers(const Fields& fields) {
        CPersCard card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        return pers.Add(card, -1);
    }
    // Same as `addPers`, for the company card list.
    int addUnit(const Fields& fields) {
        CUnitCard card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        return unit.Add(card, -1);
    }
    // The names of the marked cards of a page.
    std::set<std::string> shown(int page = 0) const {
        // Collects names into a set, so the order of cards and repeated names play no part in the
        // comparisons.
        std::set<std::string> names;
        if (page == 1) {
            for (int i = 0; i < unit.GetCount(); ++i)
                if (unit.GetAt(i)->GetMark())
                    names.insert(std::string(unit.GetAt(i)->GetField(UF_NAME)));
        } else {
            for (int i = 0; i < pers.GetCount(); ++i)
                if (pers.GetAt(i)->GetMark())
                    names.insert(std::string(pers.GetAt(i)->GetField(PF_NAME)));
        }
        return names;
    }
    // Walks the path one level at a time, comparing each item's first-column text exactly; the
    // first match at each level wins, and a miss at any level gives `nullptr`. With two top-level
    // items of one name only the first is reachable, which is why one test clicks the last
    // top-level item by index instead.
    static QTreeWidgetItem* find(QTreeWidget& tree, const std::vector<const char*>& path) {
        QTreeWidgetItem* item = nullptr;
        for (const char* name : path) {
            QTreeWidgetItem* next = nullptr;
            // A null `item` means the walk is still at the top level, so the top-level items are
            // searched.
            const int n = item ? item->childCount() : tree.topLevelItemCount();
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* c = item ? item->child(i) : tree.topLevelItem(i);
                if (c->text(0) == toQString(name))
                    next = c;
            }
            if (!next)
                return nullptr;
            item = next;
        }
        return item;
    }
    // Returns the first-column texts of the top-level items in their order, without their
    // children.
    static std::vector<std::string> topTexts(QTreeWidget& tree) {
        std::vector<std::string> out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            out.push_back(fromQString(tree.topLevelItem(i)->text(0)));
        return out;
    }

    CPersCardList pers;
    CUnitCardList unit;
    // Declared after the lists they wrap, because members are constructed in declaration order and
    // each source takes its list at construction.
    CCardCollectionSource<CPersCardList> persSource{pers};
    CCardCollectionSource<CUnitCardList> unitSource{unit};
    // The folder lists the trees fill from and rebuild after each command; index 0 of
    // `host.folders` is the personal page, 1 the company page.
    CFolderPathList persFolders, unitFolders;
    // The folders the store is taken to file cards under still.
    CFolderPathList persInStore, unitInStore;
    // The three-level region data behind the region trees, the region editor and the move-to
    // dialog.
    C3LArray regions;
    NavigationHost host;
    CPersListView persView;
    CUnitListView unitView;
    bool showSubfolders = true;
    std::time_t now = 1765000000; // early December 2025, midday
    // Scripted message boxes: each shown box is recorded in `calls()`, and `answer` queues the
    // reply to the next question.
    ScriptedMessageBoxes boxes;
    // The names the input dialog answers with, and what it was asked.
    std::vector<std::string> names;
    std::vector<std::string> asked;
    // The choice lists by settings section, read through `host.choices`; tests fill a section
    // before building the tree that reads it.
    std::map<std::string, std::vector<std::string>> choices;
    std::array<std::string, 3> custom = {"自定义分类1", "自定义分类2", "自定义分类3"};
    std::vector<int> sent;

    // The text of the latest box; an empty string when none has been shown yet.
    std::string lastBox() const { return boxes.calls().empty() ? "" : boxes.calls().back().text; }
    // Looks the card up by the number `addPers` returned; the result is dereferenced unchecked, so
    // the number must belong to a personal card.
    std::string folderOf(int number) const {
        return std::string(pers.FindByUID(number)->GetField(PF_FOLDER));
    }
    // The outline of a tree: "a(b,c),d".
    static std::string outline(QTreeWidgetItem* parent, QTreeWidget& tree) {
        std::string out;
        const int n = parent ? parent->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* c = parent ? parent->child(i) : tree.topLevelItem(i);
            if (i)
                out += ',';
            out += fromQString(c->text(0));
            if (c->childCount())
                out += '(' + outline(c, tree) + ')';
        }
        return out;
    }
    static std::string outline(QTreeWidget& tree) { return outline(nullptr, tree); }
};

// ---- system folders ----

TEST_F(NavigationTreesTest, SystemFoldersHoldSixItemsAndKeepTheirHandles) {
    // The six system folders come in a fixed order; the three handles checked below must point at
    // the first three top-level items.
    auto tree = make<CSysFolderTree>();
    EXPECT_EQ(topTexts(*tree),
              (std::vector<std::string>{"[所有@]", "[回收站]", "[上次搜索]", "[30天修改]",
                                        "[30天新增]", "[标记为重点]"}));
    EXPECT_EQ(tree->allItem(), tree->topLevelItem(0));
    EXPECT_EQ(tree->recycleBinItem(), tree->topLevelItem(1));
    EXPECT_EQ(tree->lastSearchItem(), tree->topLevelItem(2));
}

TEST_F(NavigationTreesTest, SystemFolderRulesOverStateLetters) {
    // State letters combine: "DE" puts a card in the recycle bin and among the marked-important
    // ones, "SD" in the recycle bin and the last search. The cases below show that a "D" card
    // leaves `[所有@]` even when it also carries "S", while the bin, the last search and the
    // important folder still list it.
    addPers({{PF_NAME, "张三"}});
    addPers({{PF_NAME, "李四"}, {PF_STATE, "DE"}});
    addPers({{PF_NAME, "王五"}, {PF_STATE, "S"}});
    addPers({{PF_NAME, "赵六"}, {PF_STATE, "SD"}});
    auto tree = make<CSysFolderTree>();
    struct Case {
        const char* folder;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"[所有@]", {"张三", "王五"}},
        {"[回收站]", {"李四", "赵六"}},
        {"[上次搜索]", {"王五", "赵六"}},
        {"[标记为重点]", {"李四"}},
    };
    for (const Case& c : cases) {
        // Reset before each click so the check two lines down proves this click set the mode, not
        // an earlier one.
        persView.navigationMode = -1;
        tree->OnClick(find(*tree, {c.folder}));
        EXPECT_EQ(shown(), c.names) << c.folder;
        EXPECT_EQ(persView.navigationMode, 0);
        // The click also makes the clicked item current.
        EXPECT_EQ(tree->currentItem(), find(*tree, {c.folder}));
        // The list's row count must equal the number of marked cards: the view shows exactly the
        // filtered cards and nothing else.
        EXPECT_EQ(persView.model()->rowCount(), static_cast<int>(c.names.size())) << c.folder;
    }
}

TEST_F(NavigationTreesTest, ThirtyDayFoldersCompareWholeDatesStrictly) {
    // Dates are built around the fixture clock: d29 lies 29 days back and must count as recent,
    // d30 lies 30 days back and must not. The comparison is strict.
    const std::string d29 = localDate(now - 29 * 86400);
    const std::string d30 = localDate(now - 30 * 86400);
    const std::string future = localDate(now + 5 * 86400);
    // The d29 date rewritten as YYYY-MM-DD; `substr(6)` takes the two day digits. It must not
    // match, since only whole eight-digit dates are compared.
    const std::string dashed = d29.substr(0, 4) + "-" + d29.substr(4, 2) + "-" + d29.substr(6);
    // Entry and modification dates are crossed between the first two cards, so each thirty-day
    // folder lists a different one of them.
    addUnit({{UF_NAME, "29天"}, {UF_ENTRY_DATE, d29}, {UF_MODIFIED_DATE, d30}});
    addUnit({{UF_NAME, "30天"}, {UF_ENTRY_DATE, d30}, {UF_MODIFIED_DATE, d29}});
    addUnit({{UF_NAME, "分隔"}, {UF_ENTRY_DATE, dashed}});
    addUnit({{UF_NAME, "将来"}, {UF_ENTRY_DATE, future}});
    // A recent card in the recycle bin; neither thirty-day folder lists it.
    addUnit({{UF_NAME, "删除"}, {UF_ENTRY_DATE, d29}, {UF_STATE, "D"}});
    auto tree = make<CSysFolderTree>(1);
    tree->OnClick(find(*tree, {"[30天新增]"}));
    // A date in the future counts as recent; the dashed date and the deleted card do not.
    EXPECT_EQ(shown(1), (std::set<std::string>{"29天", "将来"}));
    EXPECT_EQ(unitView.navigationMode, 0);
    tree->OnClick(find(*tree, {"[30天修改]"}));
    // Only "30天" has a modification date 29 days back; "29天" was modified 30 days back.
    EXPECT_EQ(shown(1), (std::set<std::string>{"30天"}));
}

TEST_F(NavigationTreesTest, ClickingTheSelectedFolderFiltersAgainAndKeysFilterToo) {
    const int number = addPers({{PF_NAME, "张三"}});
    auto tree = make<CSysFolderTree>();
    // Nothing has state "S" yet, so the last search lists nothing.
    tree->OnClick(tree->lastSearchItem());
    EXPECT_TRUE(shown().empty());
    // The card changes without any call to the tree; only the second click on the already selected
    // item can pick the change up.
    pers.FindByUID(number)->SetField(PF_STATE, "S");
    tree->OnClick(tree->lastSearchItem());
    EXPECT_EQ(shown(), (std::set<std::string>{"张三"}));

    // Moving the selection with the keyboard filters at the key's release.
    tree->show();
    tree->setFocus();
    QTest::keyClick(tree.get(), Qt::Key_Up);
    EXPECT_EQ(tree->currentItem(), tree->recycleBinItem());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown().empty(); }));
}

TEST_F(NavigationTreesTest, EmptyCollectionStillSwitchesTheListToSystemFolders) {
    // With no cards at all the click must still switch the list's mode and leave it with zero
    // rows.
    auto tree = make<CSysFolderTree>();
    tree->OnClick(tree->allItem());
    EXPECT_EQ(persView.navigationMode, 0);
    EXPECT_EQ(persView.model()->rowCount(), 0);
}

// ---- user folders ----

class FolderTreeTest : public NavigationTreesTest {
protected:
    // The folder list holds three paths; the cards cover a folder given in another case ("a.b.c"),
    // a folder deeper than any in the list, a deleted card, a card with no folder and one whose
    // folder is not in the list. The tree is built last so that it sees all of them.
    void SetUp() override {
        NavigationTreesTest::SetUp();
        for (const char* path : {"A.B.C", "AB", "客户.北京"})
            persFolders.Add(path);
        a = addPers({{PF_NAME, "a"}, {PF_FOLDER, "A"}});
        ab = addPers({{PF_NAME, "ab"}, {PF_FOLDER, "A.B"}});
        abc = addPers({{PF_NAME, "abc"}, {PF_FOLDER, "a.b.c"}});
        abcd = addPers({{PF_NAME, "abcd"}, {PF_FOLDER, "A.B.C.D"}});
        AB = addPers({{PF_NAME, "AB"}, {PF_FOLDER, "AB"}});
        binned = addPers({{PF_NAME, "binned"}, {PF_FOLDER, "A.B"}, {PF_STATE, "D"}});
        none = addPers({{PF_NAME, "none"}});
        stray = addPers({{PF_NAME, "stray"}, {PF_FOLDER, "旧.文件夹"}});
        tree = make<CFolderTree>();
    }
    // The numbers `addPers` returned, one per card, for `folderOf` checks.
    int a, ab, abc, abcd, AB, binned, none, stray;
    std::unique_ptr<CFolderTree> tree;

    // The personal folders a settings write puts on disk, joined by "|": the
    // list's, then those the store may still name.
    std::string writtenFolders() const {
        // The list's paths come first, then those still noted as the store's. Example from the
        // failed-save test: list "X.B.C", "AB", "客户.北京" plus store "A.B.C" gives
        // "X.B.C|AB|客户.北京|A.B.C".
        CFolderPathList written = persFolders;
        written.AddAll(persInStore);
        std::string folders;
        for (const std::string& path : written.GetPaths())
            folders += (folders.empty() ? "" : "|") + path;
        return folders;
    }
};

TEST_F(FolderTreeTest, FillsUnknownFirstThenTheFolderList) {
    // "[未知?]" always comes first; each dotted path of the list becomes a branch, so "A.B.C" shows
    // as A(B(C)) and "客户.北京" as 客户(北京).
    EXPECT_EQ(outline(*tree), "[未知?],A(B(C)),AB,客户(北京)");
    tree->setCurrentItem(find(*tree, {"客户", "北京"}));
    // The selected path is the item names joined by dots from the top level down; "[未知?]" gives
    // the empty path.
    EXPECT_EQ(tree->GetSelectedFolderPath(), "客户.北京");
    tree->setCurrentItem(find(*tree, {"[未知?]"}));
    EXPECT_EQ(tree->GetSelectedFolderPath(), "");
}

TEST_F(FolderTreeTest, FoldersOfOnePictureShareOneIcon) {
    // Tens of thousands of folders must not each hold pixmaps of their own.
    const qint64 top = find(*tree, {"A"})->icon(0).cacheKey();
    EXPECT_EQ(find(*tree, {"AB"})->icon(0).cacheKey(), top);
    EXPECT_EQ(find(*tree, {"客户"})->icon(0).cacheKey(), top);
    EXPECT_EQ(find(*tree, {"客户", "北京"})->icon(0).cacheKey(),
              find(*tree, {"A", "B"})->icon(0).cacheKey());
    // Guards the comparisons above: equal keys must not come from every icon being null.
    EXPECT_FALSE(find(*tree, {"A"})->icon(0).isNull());
}

TEST_F(FolderTreeTest, AFolderListsItsSubFoldersByTheSetting) {
    // With sub-folders shown, A lists cards at any depth under it: "abc" although its path is in
    // lower case, and "abcd" although A.B.C.D is deeper than the tree.
    tree->OnClick(find(*tree, {"A"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"a", "ab", "abc", "abcd"}));
    EXPECT_EQ(persView.navigationMode, 1);
    // The host lambda reads this field on the next click, so the second click on A sees the
    // setting off and lists only cards filed at A itself.
    showSubfolders = false;
    tree->OnClick(find(*tree, {"A"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"a"}));
    tree->OnClick(find(*tree, {"A", "B"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"ab"}));
}

TEST_F(FolderTreeTest, UnknownListsCardsOfNoFolderInTheList) {
    // Unknown lists cards with an empty folder and cards whose folder lies under no folder of the
    // list: "none" and "stray" ("旧.文件夹").
    tree->OnClick(find(*tree, {"[未知?]"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"none", "stray"}));
    // The list is rebuilt from the tree first: a folder made a moment ago
    // counts.
    tree->setCurrentItem(nullptr);
    // With nothing selected the new root is appended at the end of the list, as the path list
    // checked below shows; "stray" then lies under the new folder 旧 and is no longer unknown.
    names = {"旧"};
    tree->OnNewRootFolder();
    tree->OnClick(find(*tree, {"[未知?]"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"none"}));
    EXPECT_EQ(persFolders.GetPaths(), (std::vector<std::string>{"A.B.C", "AB", "客户.北京", "旧"}));
}

TEST_F(FolderTreeTest, DeletingAFoldersOnlyChildLeavesItsCardsUnderTheParent) {
    // A.B has one sub-folder, C; with Yes answered the question names the path and adds the clause
    // about all sub-folders, which the later AB question lacks since AB has none.
    tree->setCurrentItem(find(*tree, {"A", "B"}));
    boxes.answer(msgbox::IdYes);
    tree->OnDeleteFolder();
    EXPECT_EQ(lastBox(), "删除文件夹并不删除该文件夹下的名片,请放心!\n现需要删除文件夹[A.B]"
                         "及所有子文件夹,请确认(Y/N)?");
    // Both A.B and A.B.C are gone; A stays, now a leaf.
    EXPECT_EQ(outline(*tree), "[未知?],A,AB,客户(北京)");
    // A is now a leaf of the list and lies above A.B and A.B.C: those cards
    // are related to a known folder, so none of them is unknown.
    tree->OnClick(find(*tree, {"[未知?]"}));
    // Deleting a folder rewrites no card: "ab" keeps "A.B", and since A is an ancestor of that
    // path, the card is neither unknown nor missing from A's list.
    EXPECT_EQ(shown(), (std::set<std::string>{"none", "stray"}));
    tree->OnClick(find(*tree, {"A"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"a", "ab", "abc", "abcd"}));
    EXPECT_EQ(folderOf(ab), "A.B");

    tree->setCurrentItem(find(*tree, {"AB"}));
    // Answering No leaves AB in the tree.
    boxes.answer(msgbox::IdNo);
    tree->OnDeleteFolder();
    EXPECT_EQ(lastBox(),
              "删除文件夹并不删除该文件夹下的名片,请放心!\n现需要删除文件夹[AB],请确认(Y/N)?");
    EXPECT_TRUE(find(*tree, {"AB"}));
}

TEST_F(FolderTreeTest, RenameRewritesTheFolderAndItsSubFoldersOnly) {
    // The input dialog is asked with the current name as its initial text.
    tree->setCurrentItem(find(*tree, {"A"}));
    names = {"X"};
    tree->OnRenameFolder();
    EXPECT_EQ(asked.back(), "修改文件夹|文件夹名称|A");
    // Each card filed at A or below it has that first part replaced and keeps the rest as written:
    // "a.b.c" becomes "X.b.c", so the match ignores case while the card's own spelling survives.
    // Cards in the recycle bin are rewritten too.
    EXPECT_EQ(folderOf(a), "X");
    EXPECT_EQ(folderOf(ab), "X.B");
    EXPECT_EQ(folderOf(abc), "X.b.c");
    EXPECT_EQ(folderOf(abcd), "X.B.C.D");
    EXPECT_EQ(folderOf(binned), "X.B"); // the recycle bin too
    // "AB" begins with the letter A but is another folder: only whole path parts match.
    EXPECT_EQ(folderOf(AB), "AB");
    EXPECT_EQ(outline(*tree), "[未知?],X(B(C)),AB,客户(北京)");

    tree->setCurrentItem(find(*tree, {"客户", "北京"}));
    // Renaming a sub-folder changes only the last part of its path.
    names = {"上海"};
    tree->OnRenameFolder();
    EXPECT_EQ(outline(*tree), "[未知?],X(B(C)),AB,客户(上海)");
}

TEST_F(FolderTreeTest, RenameRefusals) {
    struct Case {
        // The item to select, the answer to the dialog, and the box each case must show.
        std::initializer_list<const char*> item;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {{"[未知?]"}, "Z", "文件夹[未知?]为系统文件夹,不能修改名称."},
        {{"A"}, "a", "文件夹[a]没有进行修改."},
        {{"A"}, "ab", "文件夹[ab]已经存在,不能重复增加."},
    };
    for (const Case& c : cases) {
        tree->setCurrentItem(find(*tree, c.item));
        names = {c.name};
        tree->OnRenameFolder();
        EXPECT_EQ(lastBox(), c.message);
    }
    // After all three refusals no card and no folder has changed.
    EXPECT_EQ(folderOf(a), "A");
    EXPECT_EQ(outline(*tree), "[未知?],A(B(C)),AB,客户(北京)");
}

TEST_F(FolderTreeTest, MoveToRootRebasesTheCards) {
    // Moving A.B.C to the top level strips "A.B." from every card below it: "a.b.c" becomes "c"
    // and "A.B.C.D" becomes "C.D"; cards filed at A.B are untouched.
    tree->setCurrentItem(find(*tree, {"A", "B", "C"}));
    tree->OnMoveToRoot();
    EXPECT_EQ(folderOf(abc), "c");
    EXPECT_EQ(folderOf(abcd), "C.D");
    EXPECT_EQ(folderOf(ab), "A.B");
    // The moved folder lands right after the top-level folder it came from.
    EXPECT_EQ(outline(*tree), "[未知?],A(B),C,AB,客户(北京)");
    // The selection goes where the folder's deletion would take it.
    EXPECT_EQ(tree->GetSelectedFolderPath(), "A.B");

    // A folder already at the top level cannot move further left; the box names it.
    tree->setCurrentItem(find(*tree, {"C"}));
    tree->OnMoveToRoot();
    EXPECT_EQ(lastBox(), "文件夹[C]已为根文件夹,不能左移.");
}

// Onto a top-level name: no question, the two stand side by side, both list
// the cards of that path, and they become one when the tree is next filled.
TEST_F(FolderTreeTest, MoveToRootBesideAFolderOfTheSameNameMergesAtTheNextFill) {
    // Builds 客户.A.E with two new sub-folders, then files a card there.
    tree->setCurrentItem(find(*tree, {"客户"}));
    names = {"A"};
    tree->OnNewSubFolder();
    tree->setCurrentItem(find(*tree, {"客户", "A"}));
    names = {"E"};
    tree->OnNewSubFolder();
    const int moved = addPers({{PF_NAME, "moved"}, {PF_FOLDER, "客户.A.E"}});

    tree->setCurrentItem(find(*tree, {"客户", "A"}));
    // Remembers the box count to prove that moving beside a namesake asks nothing.
    const size_t boxesBefore = boxes.calls().size();
    tree->OnMoveToRoot();
    EXPECT_EQ(boxes.calls().size(), boxesBefore);
    // The card's path loses its "客户." prefix, and the new top-level A lands after 客户, its old
    // top-level ancestor, so two items named A now stand at the top level.
    EXPECT_EQ(folderOf(moved), "A.E");
    EXPECT_EQ(outline(*tree), "[未知?],A(B(C)),AB,客户(北京),A(E)");
    // The selection goes to the parent 客户, since the moved folder had no sibling after it.
    EXPECT_EQ(tree->GetSelectedFolderPath(), "客户");
    // The moved A is the last top-level item; `find` would reach only the first A. Clicking it
    // lists every card of path A and below, including the first A's cards.
    tree->OnClick(tree->topLevelItem(tree->topLevelItemCount() - 1));
    EXPECT_EQ(shown(), (std::set<std::string>{"a", "ab", "abc", "abcd", "moved"}));

    // Refilling from the list joins the two A branches into one.
    tree->FillTree();
    EXPECT_EQ(outline(*tree), "[未知?],A(B(C),E),AB,客户(北京)");
}

// The moved folder keeps its own sub-folders and never lands inside itself,
// also when its namesake is its own parent.
TEST_F(FolderTreeTest, MovingAFolderUnderItsNamesakeToTheTopKeepsEveryCardInAFolder) {
    // Replaces the folder list with a chain of folders of one name, A.A.A.x and A.A.y, and refills
    // the tree.
    persFolders.RemoveAll();
    for (const char* path : {"A.A.A.x", "A.A.y"})
        persFolders.Add(path);
    tree->FillTree();
    const int deep = addPers({{PF_NAME, "deep"}, {PF_FOLDER, "A.A.A.x"}});
    const int side = addPers({{PF_NAME, "side"}, {PF_FOLDER, "A.A.y"}});
    const int mid = addPers({{PF_NAME, "mid"}, {PF_FOLDER, "A.A"}});

    // Selects the A under the top-level A and moves it up: each card loses one "A." step, so every
    // path still names a folder of the tree.
    tree->setCurrentItem(find(*tree, {"A", "A"}));
    tree->OnMoveToRoot();
    EXPECT_EQ(folderOf(deep), "A.A.x");
    EXPECT_EQ(folderOf(side), "A.y");
    EXPECT_EQ(folderOf(mid), "A");
    // The old A stays as an empty leaf, and the moved folder, now also named A, stands after it
    // with its own sub-folders.
    EXPECT_EQ(outline(*tree), "[未知?],A,A(A(x),y)");
    // Each card's folder is a path of the tree, so none counts as unknown.
    tree->OnClick(find(*tree, {"[未知?]"}));
    for (const char* name : {"deep", "side", "mid"})
        EXPECT_EQ(shown().count(name), 0u) << name;
    tree->FillTree();
    // After the refill the empty A and the moved A are one branch again.
    EXPECT_EQ(outline(*tree), "[未知?],A(A(x),y)");
}

TEST_F(FolderTreeTest, NewFoldersGoWhereThePartsSay) {
    // With A.B selected, the new root N goes after A, the selection's top-level folder; it is
    // asked with an empty initial name.
    tree->setCurrentItem(find(*tree, {"A", "B"}));
    names = {"N"};
    tree->OnNewRootFolder();
    EXPECT_EQ(asked.back(), "增加根文件夹|根文件夹名称|");
    names = {"S"};
    // The sibling S lands beside B under A; the selection is still A.B here, so the sub-folder
    // check that follows is against C.
    tree->OnNewSiblingFolder();
    names = {"c"};
    // "c" clashes with the existing C, ignoring case; "ab" clashes with AB at the top level.
    tree->OnNewSubFolder();
    EXPECT_EQ(lastBox(), "子文件夹[c]已经存在,不能重复增加.");
    names = {"ab"};
    tree->OnNewRootFolder();
    EXPECT_EQ(lastBox(), "根文件夹[ab]已经存在,不能重复增加.");
    tree->setCurrentItem(find(*tree, {"[未知?]"}));
    names = {"T"};
    // With "[未知?]" selected, the sibling goes at the top level right after it, while a sub-folder
    // of the system folder is refused.
    tree->OnNewSiblingFolder();
    tree->OnNewSubFolder();
    EXPECT_EQ(lastBox(), "文件夹[未知?]为系统文件夹,不能增加子文件夹.");
    EXPECT_EQ(outline(*tree), "[未知?],T,A(B(C),S),N,AB,客户(北京)");

    // With nothing selected a new root is appended last, and a new sub-folder is refused with a
    // request to select a folder.
    tree->setCurrentItem(nullptr);
    names = {"Z"};
    tree->OnNewRootFolder();
    EXPECT_EQ(outline(*tree).substr(outline(*tree).size() - 2), ",Z");
    tree->OnNewSubFolder();
    EXPECT_EQ(lastBox(), "请选中文件夹.");
}

TEST_F(FolderTreeTest, MovingUpAndDownStaysAmongSiblings) {
    struct Case {
        std::initializer_list<const char*> item;
        bool up;
        const char* message; // empty: moved
    };
    // The first real folder counts as topmost although "[未知?]" sits above it, and a sub-folder is
    // bounded by its own siblings, not by the whole tree.
    const Case refusals[] = {
        {{"[未知?]"}, true, "文件夹[未知?]为系统文件夹,不能上移."},
        {{"[未知?]"}, false, "文件夹[未知?]为系统文件夹,不能下移."},
        {{"A"}, true, "文件夹[A]已在最上端,无法上移."},
        {{"客户"}, false, "文件夹[客户]已在最下端,无法下移."},
        {{"A", "B"}, true, "文件夹[B]已在最上端,无法上移."},
    };
    for (const Case& c : refusals) {
        tree->setCurrentItem(find(*tree, c.item));
        // Each refusal is read from the latest box only, so every case must show its own box.
        c.up ? tree->OnMoveUp() : tree->OnMoveDown();
        EXPECT_EQ(lastBox(), c.message);
    }
    tree->setCurrentItem(find(*tree, {"A"}));
    // Moving A down swaps it with AB, keeps A selected, and takes A's sub-folders along; moving it
    // up restores the first order.
    tree->OnMoveDown();
    EXPECT_EQ(outline(*tree), "[未知?],AB,A(B(C)),客户(北京)");
    EXPECT_EQ(tree->GetSelectedFolderPath(), "A");
    tree->OnMoveUp();
    EXPECT_EQ(outline(*tree), "[未知?],A(B(C)),AB,客户(北京)");
    // Moving a folder among its siblings leaves every card's path as it was.
    EXPECT_EQ(folderOf(abcd), "A.B.C.D");
    tree->setCurrentItem(find(*tree, {"[未知?]"}));
    boxes.answer(msgbox::IdYes);
    // The deletion of "[未知?]" is refused even with Yes queued.
    tree->OnDeleteFolder();
    EXPECT_EQ(lastBox(), "文件夹[未知?]为系统文件夹,不能删除.");
}

// Each command that changes the tree has the folder list rebuilt and written
// when it returns, and says when it rewrote cards too; a refused or cancelled
// command writes nothing. One that rewrote cards first writes the folders
// with the old ones kept beside the new, so that neither the cards as they
// were nor as they are now lie outside the folders written.
TEST_F(FolderTreeTest, EveryChangeIsInTheFolderListWhenTheCommandReturns) {
    // The folders joined by "|", and whether cards were rewritten.
    using Write = std::pair<std::string, bool>;
    std::vector<Write> written;
    // Stands in for the settings write: when cards were rewritten it first clears the store's
    // noted folders, as the cards reached the store, then records what the write would put on
    // disk; returning true reports success.
    host.foldersChanged = [&](bool cards) {
        // The cards reach the store before the settings are written.
        if (cards)
            persInStore.RemoveAll();
        written.push_back({writtenFolders(), cards});
        return true;
    };
    struct Step {
        // Each step: the item to select, the command, the dialog's answer, a box answer, and the
        // writes expected, with the extra earlier write a card-rewriting command makes.
        std::initializer_list<const char*> item; // empty: nothing selected
        void (CFolderTree::*command)();
        const char* name;    // the input dialog's answer; null: cancelled
        int answer;          // to the question, when one is asked
        const char* folders; // the list written, joined by "|"; null: no write
        bool cardsRewritten;
        const char* first = nullptr; // written before the cards
    };
    using T = CFolderTree;
    const Step steps[] = {
        {{"A", "B"}, &T::OnNewSubFolder, "D", 0, "A.B.C|A.B.D|AB|客户.北京", false},
        {{}, &T::OnNewRootFolder, "N", 0, "A.B.C|A.B.D|AB|客户.北京|N", false},
        {{"客户"}, &T::OnNewSiblingFolder, "S", 0, "A.B.C|A.B.D|AB|客户.北京|S|N", false},
        {{"客户"}, &T::OnNewSubFolder, nullptr, 0, nullptr, false},
        {{"客户"}, &T::OnRenameFolder, "顾客", 0, "A.B.C|A.B.D|AB|顾客.北京|S|N", false},
        {{"A"}, &T::OnRenameFolder, "a", 0, nullptr, false},
        {{"A"},
         &T::OnRenameFolder,
         "X",
         0,
         "X.B.C|X.B.D|AB|顾客.北京|S|N",
         true,
         "X.B.C|X.B.D|AB|顾客.北京|S|N|A.B.C|A.B.D"},
        {{"AB"}, &T::OnMoveUp, nullptr, 0, "AB|X.B.C|X.B.D|顾客.北京|S|N", false},
        {{"AB"}, &T::OnMoveUp, nullptr, 0, nullptr, false},
        {{"X", "B", "C"},
         &T::OnMoveToRoot,
         nullptr,
         0,
         "AB|X.B.D|C|顾客.北京|S|N",
         true,
         "AB|X.B.D|C|顾客.北京|S|N|X.B.C"},
        {{"X", "B", "D"}, &T::OnMoveToRoot, nullptr, 0, "AB|X.B|D|C|顾客.北京|S|N", false},
        {{"S"}, &T::OnMoveDown, nullptr, 0, "AB|X.B|D|C|顾客.北京|N|S", false},
        {{"N"}, &T::OnDeleteFolder, nullptr, msgbox::IdNo, nullptr, false},
        {{"N"}, &T::OnDeleteFolder, nullptr, msgbox::IdYes, "AB|X.B|D|C|顾客.北京|S", false},
    };
    for (const Step& step : steps) {
        // Names the step by its index in `steps`, computed from the element's address.
        SCOPED_TRACE("step " + std::to_string(&step - steps));
        // An empty item list means the step runs with nothing selected.
        tree->setCurrentItem(step.item.size() ? find(*tree, step.item) : nullptr);
        // Cleared so a step whose dialog is cancelled never receives an answer left from an
        // earlier step.
        names.clear();
        if (step.name)
            names.push_back(step.name);
        // Zero means the step asks no question, so no answer is queued.
        if (step.answer)
            boxes.answer(step.answer);
        // Each step compares only the writes its own command made.
        written.clear();
        (tree.get()->*step.command)();
        std::vector<Write> expected;
        // The write made before the cards, when given, comes first and never reports rewritten
        // cards.
        if (step.first)
            expected.push_back({step.first, false});
        if (step.folders)
            expected.push_back({step.folders, step.cardsRewritten});
        EXPECT_EQ(written, expected);
    }
}

// A rename whose cards did not reach the store (the user gave up the save)
// leaves the old names noted as the store's, so that every later write of
// the folders keeps them beside the new: the store still files the cards
// under them. The tree and its list hold the new names alone.
TEST_F(FolderTreeTest, AFailedSaveOfRewrittenCardsKeepsTheOldFoldersOnDisk) {
    std::vector<std::string> written;
    // Simulates a save that fails only when cards were rewritten: the callback returns false in
    // that case and, unlike the previous test, never clears the store's folders.
    host.foldersChanged = [&](bool cards) {
        written.push_back(writtenFolders() + (cards ? " +cards" : ""));
        return !cards;
    };
    tree->setCurrentItem(find(*tree, {"A"}));
    names = {"X"};
    tree->OnRenameFolder();
    const std::string both = "X.B.C|AB|客户.北京|A.B.C";
    // Both writes carry the old A.B.C beside the new X.B.C; the second also reports the rewritten
    // cards.
    EXPECT_EQ(written, (std::vector<std::string>{both, both + " +cards"}));
    EXPECT_EQ(folderOf(abcd), "X.B.C.D");
    EXPECT_EQ(persFolders.GetPaths(), (std::vector<std::string>{"X.B.C", "AB", "客户.北京"}));
    // After the failure the old path stays noted as the store's, on the personal side only; the
    // card in memory and the folder list hold the new names.
    EXPECT_EQ(persInStore.GetPaths(), std::vector<std::string>{"A.B.C"});
    EXPECT_EQ(unitInStore.GetCount(), 0);
}

TEST_F(FolderTreeTest, ContextMenuHoldsTheTenCommandsInOrder) {
    std::unique_ptr<QMenu> menu = tree->buildContextMenu();
    std::vector<std::string> texts;
    // Separators are recorded as "-" so their positions are checked with the commands.
    for (QAction* a : menu->actions())
        texts.push_back(a->isSeparator() ? "-" : fromQString(a->text()));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"展开所有", "折叠所有", "-", "新增根文件夹", "新增子文件夹",
                                        "新增同级文件夹", "-", "删除文件夹", "修改文件夹", "-",
                                        "左移为根文件夹", "上移(同文件夹内)", "下移(同文件夹内)"}));
}

// ---- relation categories ----

TEST_F(NavigationTreesTest, RelationChoicesMatchWholeItems) {
    // The relation choices become the items under 我的关系 after "[空]"; the three custom titles become
    // the last three roots, one of them repeating the fixed root title 我的分类 and another repeating
    // the first custom title.
    choices["Relation2Own"] = {"同事", "朋友"};
    custom = {"客户类", "我的分类", "客户类"};
    // "同事;朋友" holds two items split at the semicolon; "好朋友们" contains "朋友" but is no whole item
    // and matches nothing, and ";" holds no item yet is not empty either.
    addPers({{PF_NAME, "两项"}, {PF_MY_RELATION, "同事;朋友"}});
    addPers({{PF_NAME, "长的"}, {PF_MY_RELATION, "好朋友们"}});
    addPers({{PF_NAME, "空的"}});
    addPers({{PF_NAME, "分号"}, {PF_MY_RELATION, ";"}});
    // A card in the recycle bin with a relation, a class and a custom class: the relation tree
    // still lists it under 朋友, and its non-empty fields keep it out of the empty items below.
    addPers({{PF_NAME, "回收"},
             {PF_MY_RELATION, "朋友"},
             {PF_STATE, "D"},
             {PF_MY_CLASS, "甲"},
             {PF_CUSTOM_CLASS1, "乙"}});
    auto tree = make<CRelationTree>();
    EXPECT_EQ(outline(*tree), "我的关系([空],同事,朋友),我的分类([空]),兴趣爱好([空]),"
                              "客户类([空]),我的分类([空]),客户类([空])");
    // Only the first root starts expanded.
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());

    tree->OnClick(find(*tree, {"我的关系", "朋友"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"两项", "回收"}));
    EXPECT_EQ(persView.navigationMode, 3);
    tree->OnClick(find(*tree, {"我的关系", "同事"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"两项"}));
    tree->OnClick(find(*tree, {"我的关系", "[空]"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"空的"}));

    // A root runs no filter.
    persView.navigationMode = -1;
    // Clicking a root leaves the mode at -1 and the marks of the previous click, "空的", as they
    // were.
    tree->OnClick(tree->topLevelItem(0));
    EXPECT_EQ(persView.navigationMode, -1);
    EXPECT_EQ(shown(), (std::set<std::string>{"空的"}));

    // A custom title equal to an earlier one filters by the earlier field.
    tree->OnClick(tree->topLevelItem(4)->child(0));
    EXPECT_EQ(shown().count("回收"), 0u);
    tree->OnClick(tree->topLevelItem(5)->child(0));
    EXPECT_EQ(shown().count("回收"), 0u);
    // The first custom root filters by custom class 1, which "回收" has set and "两项" has not.
    tree->OnClick(tree->topLevelItem(3)->child(0));
    EXPECT_EQ(shown().count("回收"), 0u);
    EXPECT_EQ(shown().count("两项"), 1u);

    std::string category = "unchanged";
    tree->setCurrentItem(find(*tree, {"我的关系", "同事"}));
    // Returns the item text and writes its root's title into `category`; the empty item "[空]"
    // returns an empty string while still naming its root.
    EXPECT_EQ(tree->GetSelectedCategory(category), "同事");
    EXPECT_EQ(category, "我的关系");
    tree->setCurrentItem(find(*tree, {"兴趣爱好", "[空]"}));
    EXPECT_EQ(tree->GetSelectedCategory(category), "");
    EXPECT_EQ(category, "兴趣爱好");
}

TEST_F(NavigationTreesTest, RelationTreeRefreshTakesUpEditedChoices) {
    // The company page's sales category reads this section; "零售" is not a choice yet, so no item
    // of that name exists.
    choices["UnitSale"] = {"批发"};
    addUnit({{UF_NAME, "零售商"}, {UF_SALES, "零售"}});
    auto tree = make<CRelationTree>(1);
    // The company page has seven roots.
    EXPECT_EQ(topTexts(*tree).size(), 7u);
    EXPECT_FALSE(find(*tree, {"销售分类", "零售"}));
    choices["UnitSale"] = {"批发", "零售"};
    // Refreshing rereads the choices, so the new "零售" item appears and lists the card filed under
    // it.
    tree->OnRefresh();
    tree->OnClick(find(*tree, {"销售分类", "零售"}));
    EXPECT_EQ(shown(1), (std::set<std::string>{"零售商"}));
    EXPECT_EQ(unitView.navigationMode, 3);
    // Managing the categories sends one command to the host and does nothing else the test can
    // see.
    tree->OnManage();
    EXPECT_EQ(sent, (std::vector<int>{32929}));
}

// ---- keys ----

namespace {
// A tree that counts its filters and remembers the item of the last one.
template <class Tree>
class CountingTree : public Tree {
public:
    // Counts each filter and remembers its item, then calls the base filter so the cards are still
    // marked as usual.
    void FilterCards(QTreeWidgetItem* item) override {
        ++filters;
        last = item;
        Tree::FilterCards(item);
    }
    int filters = 0;
    QTreeWidgetItem* last = nullptr;
};

// An arrow key held down: the window system repeats the release with each
// repeated press; only the last release is real. Qt marks the repeated ones
// when it sees the press coming (marked), else they look like the last.
void holdKey(QWidget* widget, Qt::Key key, int repeats, bool marked) {
    // Sends one press, then for each repeat a release and a press with the auto-repeat flag set to
    // `marked`, then one final release without the flag. Example: 22 repeats give 46 events, of
    // which only the last release is real.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    for (int i = 0; i < repeats; ++i) {
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), marked);
        QApplication::sendEvent(widget, &up);
        QKeyEvent again(QEvent::KeyPress, key, Qt::NoModifier, QString(), marked);
        QApplication::sendEvent(widget, &again);
    }
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}
} // namespace

// Every card tree filters once when a held arrow key goes up, on the item
// the key has moved to, however often the key repeated.
TEST_F(NavigationTreesTest, AHeldArrowKeyFiltersOnceAtItsRelease) {
    for (const char* path : {"A", "A.B", "C", "D", "E"})
        persFolders.Add(path);
    for (int i = 0; i < 30; ++i)
        choices["Relation2Own"].push_back("关系" + std::to_string(i));
    regions.AddLevel1("中国");
    for (const char* province : {"广东省", "北京市", "上海市"})
        regions.AddLevel2("中国", province);
    addPers({{PF_NAME, "张三"}});
    // A generic lambda run on each tree type; each pass restores the start item and the count so
    // the two passes are checked separately.
    const auto held = [&]<class Tree>(Tree& tree, QTreeWidgetItem* start) {
        tree.show();
        tree.setCurrentItem(start);
        tree.setFocus();
        for (bool marked : {true, false}) {
            SCOPED_TRACE(marked ? "repeats marked" : "repeats unmarked");
            tree.setCurrentItem(start);
            tree.filters = 0;
            holdKey(&tree, Qt::Key_Down, 22, marked);
            // Waits four repeat gaps first, so a delayed filter that would run late has had its
            // chance before the count is taken.
            QTest::qWait(CKeyUpWatch::kRepeatGapMs * 4);
            EXPECT_TRUE(QTest::qWaitFor([&] { return tree.filters > 0; }, 5000)); // a busy machine
            // Exactly one filter, on the item the key stopped at, whichever way the repeats were
            // flagged.
            EXPECT_EQ(tree.filters, 1);
            EXPECT_EQ(tree.last, tree.currentItem());
            EXPECT_NE(tree.currentItem(), start);
        }
    };
    {
        SCOPED_TRACE("system folders");
        auto tree = make<CountingTree<CSysFolderTree>>();
        held(*tree, tree->allItem());
    }
    {
        SCOPED_TRACE("user folders");
        auto tree = make<CountingTree<CFolderTree>>();
        // Expanded so the held key walks through sub-folders as well as top-level folders.
        tree->expandAll();
        held(*tree, tree->topLevelItem(0));
    }
    {
        SCOPED_TRACE("relation categories");
        auto tree = make<CountingTree<CRelationTree>>();
        held(*tree, find(*tree, {"我的关系", "[空]"}));
    }
    {
        SCOPED_TRACE("regions");
        auto tree = make<CountingTree<CRegionTree>>();
        held(*tree, tree->topLevelItem(0));
    }
}

namespace {
void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    // Moves carry no button of their own but report the held buttons; presses and releases are for
    // the left button. Positions are given in the viewport's coordinates and mapped to global
    // ones.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}
} // namespace

// A folder dragged off its place and let go over another changes nothing:
// neither folder is selected or listed. A click on a folder's +/- box
// selects and lists it, and opens or closes it.
TEST_F(NavigationTreesTest, ADragChangesNothingAndTheBoxCountsAsAClick) {
    for (const char* path : {"A.B", "C", "D"})
        persFolders.Add(path);
    auto tree = make<CountingTree<CFolderTree>>();
    tree->resize(300, 300);
    tree->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
    QWidget* viewport = tree->viewport();
    QTreeWidgetItem* c = find(*tree, {"C"});
    QTreeWidgetItem* d = find(*tree, {"D"});
    tree->setCurrentItem(d);
    // The drag starts at C's row and ends at the row of "[未知?]", moving in four equal steps, while
    // D stays current.
    const QPoint from = tree->visualItemRect(c).center();
    const QPoint to = tree->visualItemRect(find(*tree, {"[未知?]"})).center();
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(viewport, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The drag filters nothing and leaves D selected.
    EXPECT_EQ(tree->filters, 0);
    EXPECT_EQ(tree->currentItem(), d);

    // A click without moving is a click: the folder under it.
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, from, Qt::NoButton);
    EXPECT_EQ(tree->filters, 1);
    EXPECT_EQ(tree->last, c);
    EXPECT_EQ(tree->currentItem(), c);

    QTreeWidgetItem* a = find(*tree, {"A"});
    ASSERT_FALSE(a->isExpanded());
    const QRect row = tree->visualItemRect(a);
    // Clicks half an indentation left of A's row, where its +/- box is drawn, while A is closed.
    QTest::mouseClick(viewport, Qt::LeftButton, {},
                      QPoint(row.left() - tree->indentation() / 2, row.center().y()));
    // The click on the box counts as a click on A: a second filter on A, A current, and A opened.
    EXPECT_EQ(tree->filters, 2);
    EXPECT_EQ(tree->last, a);
    EXPECT_EQ(tree->currentItem(), a);
    EXPECT_TRUE(a->isExpanded());
}

// The folder commands change the tree and leave the list as it is: no
// command filters. Moving a folder up or down selects the moved folder;
// moving it to the top level selects what its deletion would (the next
// folder, else its parent). A moved folder and its sub-folders come back
// closed.
TEST_F(NavigationTreesTest, FolderCommandsFilterNothing) {
    for (const char* path : {"A.B.X", "A.C", "E"})
        persFolders.Add(path);
    auto tree = make<CountingTree<CFolderTree>>();
    // Every write succeeds; Yes is queued for the deletions.
    host.foldersChanged = [](bool) { return true; };
    boxes.answer(msgbox::IdYes);
    struct Step {
        std::initializer_list<const char*> item;
        int command;
        const char* name;
        const char* outline;
        const char* selected; // the path selected afterwards
    };
    using T = CFolderTree;
    // Step trace: moving A.B to the top level selects A.C, the next folder; moving A.C there
    // selects A, its parent, since none follows. Deleting C selects F, and deleting G, F's last
    // sub-folder, selects F too.
    const Step steps[] = {
        {{"A", "C"}, T::ID_MOVE_UP, nullptr, "[未知?],A(C,B(X)),E", "A.C"},
        {{"A", "B"}, T::ID_MOVE_UP, nullptr, "[未知?],A(B(X),C),E", "A.B"},
        {{"E"}, T::ID_MOVE_UP, nullptr, "[未知?],E,A(B(X),C)", "E"},
        {{"E"}, T::ID_MOVE_DOWN, nullptr, "[未知?],A(B(X),C),E", "E"},
        {{"A", "B"}, T::ID_MOVE_TO_ROOT, nullptr, "[未知?],A(C),B(X),E", "A.C"},
        {{"A", "C"}, T::ID_MOVE_TO_ROOT, nullptr, "[未知?],A,C,B(X),E", "A"},
        {{"B"}, T::ID_RENAME_FOLDER, "F", "[未知?],A,C,F(X),E", "F"},
        {{"F"}, T::ID_NEW_SUB_FOLDER, "G", "[未知?],A,C,F(X,G),E", "F"},
        {{"C"}, T::ID_DELETE_FOLDER, nullptr, "[未知?],A,F(X,G),E", "F"},
        {{"E"}, T::ID_DELETE_FOLDER, nullptr, "[未知?],A,F(X,G)", "F"},
        {{"F", "G"}, T::ID_DELETE_FOLDER, nullptr, "[未知?],A,F(X)", "F"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.outline);
        // Expanded before each step, so the moved folder starts open and the check at the end
        // shows the move closed it.
        tree->expandAll();
        tree->setCurrentItem(find(*tree, step.item));
        names.clear();
        if (step.name)
            names.push_back(step.name);
        // Runs the command by id, the way the context menu would.
        tree->OnCommand(step.command);
        // `filters` is never reset: zero after every step means no folder command filtered at all.
        EXPECT_EQ(tree->filters, 0);
        EXPECT_EQ(outline(*tree), step.outline);
        EXPECT_EQ(tree->GetSelectedFolderPath(), step.selected);
    }
    tree->expandAll();
    tree->setCurrentItem(find(*tree, {"F"}));
    // Moving F up past A; F and X come back closed though expanded a moment ago.
    tree->OnCommand(T::ID_MOVE_UP);
    EXPECT_EQ(outline(*tree), "[未知?],F(X),A");
    QTreeWidgetItem* f = find(*tree, {"F"});
    EXPECT_FALSE(f->isExpanded());
    EXPECT_EQ(tree->GetSelectedFolderPath(), "F");
    EXPECT_EQ(tree->filters, 0);
}

// The branch area is drawn by the trees themselves, whatever the style: the
// card folders with dotted lines from the top level on, the SMS folders
// without lines; both with a box before each folder that has sub-folders.
TEST_F(NavigationTreesTest, TreesDrawTheirOwnLinesAndBoxesInEveryStyle) {
    for (const char* path : {"A.B", "C"})
        persFolders.Add(path);
    // A separate SMS folder list: "家.亲戚" gives 家 a sub-folder, so its row needs a box.
    CFolderPathList smsFolders;
    smsFolders.Add("家.亲戚");
    const QColor grey(128, 128, 128);
    for (const char* styleName : {"Fusion", "Windows"}) {
        // The style is created per pass and owned here; each tree is set back to the application
        // style before the pass ends.
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_NE(style, nullptr) << styleName;
        auto cards = make<CFolderTree>();
        CSMSFolderTree sms;
        CSMSFolderTree::Host smsHost;
        smsHost.folders = &smsFolders;
        // The SMS tree takes its own host with the folder list and is filled from it.
        sms.setHost(smsHost);
        sms.FillTree();
        const struct {
            QTreeWidget* tree;
            bool lines;
            QTreeWidgetItem* leaf;   // a top-level folder between two others
            QTreeWidgetItem* parent; // a top-level folder with a sub-folder
        } trees[] = {
            {cards.get(), true, find(*cards, {"C"}), find(*cards, {"A"})},
            {&sms, false, sms.topLevelItem(1), sms.topLevelFolder("家")},
        };
        for (const auto& t : trees) {
            SCOPED_TRACE(std::string(styleName) + (t.lines ? " card folders" : " SMS folders"));
            t.tree->setStyle(style.get());
            t.tree->resize(240, 300);
            t.tree->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(t.tree));
            const QImage image = t.tree->viewport()->grab().toImage();
            // The box and the line of a top-level item are centred half an indentation from the
            // left.
            const int cx = t.tree->indentation() / 2;
            const QRect leaf = t.tree->visualItemRect(t.leaf);
            int dots = 0, other = 0;
            const QColor base = t.tree->palette().color(QPalette::Base);
            // Scans the branch area left of the leaf's row: mid-grey pixels in the box column
            // count as dots, anything else not the base colour counts as other marks.
            for (int y = leaf.top(); y <= leaf.bottom(); ++y)
                for (int x = 0; x < leaf.left(); ++x) {
                    const QColor at = image.pixelColor(x, y);
                    if (x == cx && at == grey)
                        ++dots;
                    else if (at != base)
                        ++other;
                }
            // The card tree must draw dots there; the SMS tree draws nothing at all before a leaf.
            EXPECT_EQ(dots > 0, t.lines);
            if (!t.lines) {
                EXPECT_EQ(other, 0);
            }
            const QRect parent = t.tree->visualItemRect(t.parent);
            const int cy = parent.top() + parent.height() / 2;
            // A box drawn with a grey side four pixels left of the centre, a black centre stroke,
            // and a black pixel two above the centre: the vertical stroke of a plus, so a closed
            // item.
            EXPECT_EQ(image.pixelColor(cx - 4, cy), grey) << "the box's left side";
            EXPECT_EQ(image.pixelColor(cx, cy), QColor(Qt::black)) << "the box's sign";
            EXPECT_EQ(image.pixelColor(cx, cy - 2), QColor(Qt::black)) << "a plus: closed";
            t.tree->hide();
            t.tree->setStyle(nullptr);
        }
    }
}

// Every tree draws its branch area itself, in every skin: a "+" box before a
// closed item with sub-items, and dotted lines only in the trees made with
// lines (the folder tree and the region editor's); the others draw nothing
// before an item without sub-items.
TEST_F(NavigationTreesTest, EveryTreeDrawsBoxesAndLinesOnlyWhereItHasLines) {
    for (const char* path : {"A.B", "C", "D"})
        persFolders.Add(path);
    regions.AddLevel1("中国");
    regions.AddLevel1("日本");
    regions.AddLevel1("美国");
    regions.AddLevel2("中国", "北京市");
    regions.AddLevel3("中国", "北京市", "东城区");
    regions.AddLevel2("中国", "上海市");
    choices[std::string(relationRoots(0)[1].section)] = {"甲", "乙"};
    const QColor grey(128, 128, 128);
    struct Look {
        int grey = 0, other = 0;
        bool plus = false;
    };
    // The branch area of item's row as the tree draws it.
    const auto lookOf = [&](QTreeWidget& tree, QTreeWidgetItem* item) {
        const QImage image = tree.viewport()->grab().toImage();
        const QRect row = tree.visualItemRect(item);
        const QColor base = tree.palette().color(QPalette::Base);
        Look look;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < row.left(); ++x) {
                const QColor at = image.pixelColor(x, y);
                look.grey += at == grey;
                look.other += at != grey && at != base;
            }
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            ++depth;
        // The column of an item at a given depth: one indentation per ancestor, plus half an
        // indentation to its centre.
        const int cx = depth * tree.indentation() + tree.indentation() / 2;
        const int cy = row.top() + row.height() / 2;
        look.plus = image.pixelColor(cx - 4, cy) == grey &&
                    image.pixelColor(cx, cy) == QColor(Qt::black) &&
                    image.pixelColor(cx, cy - 2) == QColor(Qt::black);
        return look;
    };
    for (const char* styleName : {"Fusion", "Windows"}) {
        std::unique_ptr<QStyle> style(QStyleFactory::create(QString::fromLatin1(styleName)));
        ASSERT_NE(style, nullptr) << styleName;
        auto sys = make<CSysFolderTree>();
        auto folders = make<CFolderTree>();
        auto relation = make<CRelationTree>();
        auto region = make<CRegionTree>();
        bool modified = false;
        // The region editor, with the shared regions and a file path that does not exist.
        C3LArrayDlg editor("修改地区分类:", 3, regions, modified, "/nonexistent/Velmoran.SYS");
        CMoveToDlg moveTo(nullptr, {{&persFolders, &unitFolders, nullptr}, {}, &regions});
        moveTo.SetMode(1, 2);
        CardImportSources pickSources;
        pickSources.folders = {&persFolders, &unitFolders};
        CCardImportSheet picker("请选择人脉:", nullptr, 0, pickSources);
        picker.SetPersCardList(&pers);
        picker.SetMode(2);
        const struct {
            const char* name;
            QWidget* window;
            QTreeWidget* tree;
            bool lines;
            // An empty path means the item is searched for below instead.
            std::vector<const char*> leaf, parent;
        } trees[] = {
            {"常用操作", sys.get(), sys.get(), false, {"[回收站]"}, {}},
            {"文件夹", folders.get(), folders.get(), true, {"C"}, {"A"}},
            {"我的人脉", relation.get(), relation.get(), false, {}, {}},
            {"地区分类", region.get(), region.get(), false, {}, {}},
            {"地区分类设置", &editor, editor.tree(), true, {"日本"}, {"中国"}},
            {"移动到", &moveTo, moveTo.tree(), false, {"文件夹", "C"}, {"地区分类"}},
            {"请选择人脉", &picker, picker.persPage().tree(), false, {}, {}},
        };
        for (const auto& t : trees) {
            SCOPED_TRACE(std::string(styleName) + " " + t.name);
            t.tree->setStyle(style.get());
            // Windows are widened to at least 240 pixels so the branch area is fully drawn.
            t.window->resize(std::max(t.window->width(), 240), 300);
            t.window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(t.window));
            // Cleared so no selection highlight falls into the scanned branch area.
            t.tree->clearSelection();
            t.tree->setCurrentItem(nullptr);
            // A leaf with an item above it, and a closed item with sub-items.
            QTreeWidgetItem* leaf = t.leaf.empty() ? nullptr : find(*t.tree, t.leaf);
            QTreeWidgetItem* parent = t.parent.empty() ? nullptr : find(*t.tree, t.parent);
            // Stops as soon as both items are found. A leaf must be visible, have no sub-items and
            // have an item above it (a child, or not the first top-level item); a parent must be
            // visible, closed and have sub-items or the indicator policy.
            for (QTreeWidgetItemIterator it(t.tree); *it && (!leaf || !parent); ++it) {
                QTreeWidgetItem* item = *it;
                const bool shown = !item->parent() || item->parent()->isExpanded();
                // Sub-items filled as the item opens show their box before.
                const bool subItems = item->childCount() > 0 || item->childIndicatorPolicy() ==
                                                                    QTreeWidgetItem::ShowIndicator;
                if (!leaf && shown && !subItems &&
                    (item->parent() || t.tree->indexOfTopLevelItem(item) > 0))
                    leaf = item;
                if (!parent && shown && subItems && !item->isExpanded())
                    parent = item;
            }
            ASSERT_NE(leaf, nullptr);
            const Look atLeaf = lookOf(*t.tree, leaf);
            // Grey pixels must appear exactly in trees made with lines; a tree without lines must
            // draw nothing else there either.
            EXPECT_EQ(atLeaf.grey > 0, t.lines);
            if (!t.lines) {
                EXPECT_EQ(atLeaf.other, 0);
            }
            // The box check is skipped for the system folders, whose parent path is left empty.
            if (t.tree != sys.get()) {
                ASSERT_NE(parent, nullptr);
                EXPECT_TRUE(lookOf(*t.tree, parent).plus) << "a closed item's + box";
            }
            // Hidden and set back to the application style before the pass's style is destroyed.
            t.window->hide();
            t.tree->setStyle(nullptr);
        }
    }
}

// Hot tracking: the folder under the mouse has its text underlined in the
// highlight colour; the others are drawn as ever.
TEST_F(NavigationTreesTest, TheFolderUnderTheMouseIsUnderlined) {
    for (const char* path : {"Alpha", "Beta"})
        persFolders.Add(path);
    auto cards = make<CFolderTree>();
    CSMSFolderTree sms;
    sms.FillTree();
    for (QTreeWidget* tree :
         {static_cast<QTreeWidget*>(cards.get()), static_cast<QTreeWidget*>(&sms)}) {
        tree->resize(240, 300);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree));
        const QColor hot = tree->palette().color(QPalette::Highlight);
        // The second and third top-level items; in the folder tree these are Alpha and Beta, after
        // "[未知?]".
        QTreeWidgetItem* over = tree->topLevelItem(1);
        QTreeWidgetItem* other = tree->topLevelItem(2);
        QTest::mouseMove(tree->viewport(), tree->visualItemRect(over).center());
        // Lets the hover state and its repaint happen before the grab.
        QApplication::processEvents();
        const QImage image = tree->viewport()->grab().toImage();
        const auto hotPixels = [&](QTreeWidgetItem* item) {
            const QRect r = tree->visualItemRect(item);
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left() + 20; x <= r.right(); ++x)
                    n += image.pixelColor(x, y) == hot;
            return n;
        };
        // More than ten highlight-coloured pixels under the hovered text, none in another row.
        EXPECT_GT(hotPixels(over), 10);
        EXPECT_EQ(hotPixels(other), 0);
        tree->hide();
    }
}

// ---- regions ----

class RegionTreeTest : public NavigationTreesTest {
protected:
    void SetUp() override {
        // China has two provinces, one with two cities; 广东省 also appears under Japan, so one
        // province name stands under two countries.
        NavigationTreesTest::SetUp();
        regions.AddLevel1("中国");
        regions.AddLevel1("美国");
        regions.AddLevel1("日本");
        regions.AddLevel2("中国", "广东省");
        regions.AddLevel2("中国", "北京市");
        regions.AddLevel3("中国", "广东省", "深圳市");
        regions.AddLevel3("中国", "广东省", "广州");
        regions.AddLevel2("美国", "加州");
        regions.AddLevel2("日本", "广东省");
    }
};

TEST_F(RegionTreeTest, ThreeDisplayModes) {
    auto tree = make<CRegionTree>();
    // Mode 0 lists provinces of every country with their cities, mode 1 adds the countries and
    // "[未知国家]", mode 2 lists provinces without cities.
    EXPECT_EQ(outline(*tree), "[未知省份],广东省(深圳市,广州),北京市,加州,广东省");
    tree->SetDisplayMode(1);
    EXPECT_EQ(outline(*tree),
              "[未知国家],中国(广东省(深圳市,广州),北京市),美国(加州),日本(广东省)");
    tree->SetDisplayMode(2);
    EXPECT_EQ(outline(*tree), "[未知省份],广东省,北京市,加州,广东省");
    // Actions are looked up by object name; in mode 2 the menu disables one action and checks one
    // of the mode actions.
    std::unique_ptr<QMenu> menu = tree->buildContextMenu();
    EXPECT_FALSE(menu->findChild<QAction*>("32832")->isEnabled());
    EXPECT_TRUE(menu->findChild<QAction*>("32795")->isChecked());
    EXPECT_FALSE(menu->findChild<QAction*>("32831")->isChecked());
}

TEST_F(RegionTreeTest, ProvinceSuffixesGoOnTheCardsValueOnly) {
    // A card's "广东" matches the tree's "广东省", the suffix being tried on the card's value only. The
    // card from 火星 still matches in mode 0, which ignores countries; the deleted card is left out.
    addPers({{PF_NAME, "广东"}, {PF_PROVINCE, "广东"}});
    addPers({{PF_NAME, "广东省"}, {PF_PROVINCE, "广东省"}});
    addPers({{PF_NAME, "深圳"}, {PF_COUNTRY, "火星"}, {PF_PROVINCE, "广东"}, {PF_CITY, "深圳"}});
    addPers({{PF_NAME, "北京"}, {PF_PROVINCE, "北京"}});
    addPers({{PF_NAME, "无"}});
    addPers({{PF_NAME, "外地"}, {PF_PROVINCE, "火星省"}});
    addPers({{PF_NAME, "回收"}, {PF_PROVINCE, "广东"}, {PF_STATE, "D"}});
    auto tree = make<CRegionTree>();
    // The first top-level item is "[未知省份]", so index 1 is China's 广东省.
    tree->OnClick(tree->topLevelItem(1));
    EXPECT_EQ(shown(), (std::set<std::string>{"广东", "广东省", "深圳"}));
    EXPECT_EQ(persView.navigationMode, 2);
    tree->OnClick(find(*tree, {"广东省", "深圳市"}));
    EXPECT_EQ(shown(), (std::set<std::string>{"深圳"}));
    tree->OnClick(find(*tree, {"[未知省份]"}));
    // Unknown lists cards with no province and cards whose province matches no tree item.
    EXPECT_EQ(shown(), (std::set<std::string>{"无", "外地"}));

    EXPECT_TRUE(CRegionTree::provinceMatches("广东", "广东省"));
    EXPECT_FALSE(CRegionTree::provinceMatches("广东省", "广东"));
    // Latin names match whatever their case; a city matches with the "自治州" suffix added, but not
    // with "市区县".
    EXPECT_TRUE(CRegionTree::provinceMatches("Hong Kong", "hong kong"));
    EXPECT_TRUE(CRegionTree::cityMatches("延边", "延边自治州"));
    EXPECT_FALSE(CRegionTree::cityMatches("深圳", "深圳市区县"));
}

TEST_F(RegionTreeTest, CountryModeNeedsTheCountry) {
    addUnit({{UF_NAME, "中国广东"}, {UF_COUNTRY, "中国"}, {UF_PROVINCE, "广东"}});
    addUnit({{UF_NAME, "日本广东"}, {UF_COUNTRY, "日本"}, {UF_PROVINCE, "广东省"}});
    addUnit(
        {{UF_NAME, "中国深圳"}, {UF_COUNTRY, "中国"}, {UF_PROVINCE, "广东"}, {UF_CITY, "深圳"}});
    addUnit({{UF_NAME, "火星"}, {UF_COUNTRY, "火星"}});
    addUnit({{UF_NAME, "无"}});
    auto tree = make<CRegionTree>(1);
    tree->SetDisplayMode(1);
    // In country mode a card must name the country: "中国" lists only the Chinese cards, and
    // "日本/广东省" only the Japanese one, though "中国广东" has the same province.
    tree->OnClick(find(*tree, {"中国"}));
    EXPECT_EQ(shown(1), (std::set<std::string>{"中国广东", "中国深圳"}));
    tree->OnClick(find(*tree, {"日本", "广东省"}));
    EXPECT_EQ(shown(1), (std::set<std::string>{"日本广东"}));
    // Cards with a country that is not in the tree or with none are unknown.
    tree->OnClick(find(*tree, {"[未知国家]"}));
    EXPECT_EQ(shown(1), (std::set<std::string>{"火星", "无"}));
    EXPECT_EQ(unitView.navigationMode, 2);

    std::string country = "c", province = "p", city = "t";
    tree->setCurrentItem(find(*tree, {"中国", "广东省", "深圳市"}));
    // Returns 2 for a city and fills all three names from the tree path; "[未知国家]" returns 0.
    EXPECT_EQ(tree->GetSelectedRegion(country, province, city), 2);
    EXPECT_EQ(country + province + city, "中国广东省深圳市");
    tree->setCurrentItem(find(*tree, {"[未知国家]"}));
    EXPECT_EQ(tree->GetSelectedRegion(country, province, city), 0);
    // Changing the display mode refills the tree and leaves nothing selected.
    tree->SetDisplayMode(0);
    EXPECT_EQ(tree->currentItem(), nullptr);
    country = "kept";
    tree->setCurrentItem(find(*tree, {"广东省", "广州"}));
    // In mode 0 the country is not written, so `country` keeps its value while province and city
    // come from the path.
    EXPECT_EQ(tree->GetSelectedRegion(country, province, city), 2);
    EXPECT_EQ(country + "/" + province + "/" + city, "kept/广东省/广州");
    tree->OnManage();
    // Managing regions sends one command to the host and nothing more.
    EXPECT_EQ(sent, (std::vector<int>{32946}));
}

} // namespace

// A tree's menu opens when the right button goes up where it went down (a
// right click); not at the press, where the window system asks for it on
// this platform, not after a drag of the right button, not by the Menu key.
TEST_F(NavigationTreesTest, TheTreeMenuOpensAtARightClickOnly) {
    regions.AddLevel1("中国");
    persFolders.Add("A");
    std::vector<std::unique_ptr<QTreeWidget>> trees;
    trees.push_back(make<CRegionTree>());
    trees.push_back(make<CRelationTree>());
    trees.push_back(make<CFolderTree>());
    auto sms = std::make_unique<CSMSFolderTree>();
    sms->FillTree();
    trees.push_back(std::move(sms));
    for (auto& tree : trees) {
        SCOPED_TRACE(tree->metaObject()->className());
        tree->resize(300, 200);
        tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tree.get()));
        // The first top-level item is current and its row is the click target.
        tree->setCurrentItem(tree->topLevelItem(0));
        QWidget* viewport = tree->viewport();
        const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
        bool opened = false;
        // Arms a 50 ms timer that notes whether a popup is open and closes it, so the next step
        // starts with no menu showing.
        const auto watch = [&opened] {
            opened = false;
            QTimer::singleShot(50, [&opened] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    opened = true;
                    popup->close();
                }
            });
        };
        // Waits longer than the watch's timer so its check has run before the result is read.
        const auto settle = [] { QTest::qWait(100); };

        watch();
        // The press comes with the context-menu request the platform sends at a press; no menu may
        // open yet.
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        QContextMenuEvent asked(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &asked);
        settle();
        EXPECT_FALSE(opened) << "at the press";
        watch();
        // The release at the same spot opens the menu.
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
        settle();
        EXPECT_TRUE(opened) << "at the release";

        watch();
        QTest::mousePress(viewport, Qt::RightButton, {}, at);
        // Released 40 pixels below the press: a drag of the right button, which opens nothing.
        QTest::mouseRelease(viewport, Qt::RightButton, {}, at + QPoint(0, 40));
        settle();
        EXPECT_FALSE(opened) << "after a drag";

        watch();
        // A keyboard context-menu request opens nothing either.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &key);
        settle();
        EXPECT_FALSE(opened) << "the Menu key";
    }
}
