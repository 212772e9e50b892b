// The card selection sheet and its picker pages, driven as a user would: the
// rows each mode shows, the folder, initial and keyword filters, deleting,
// the own card, what OK hands back, and the pick buttons of the edit sheets.
#include "edit/CardImportSheet.h"
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "edit/EditResource.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "lists/GfxListCtrl.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/RowKeys.h"
#include "tests/gui/TreeClicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using Fields = std::map<int, std::string>;
using namespace importpage;

class CardImportSheetTest : public ::testing::Test {
protected:
    // Sets each field on a blank personal card and adds it with Add(card, -1). The returned value
    // is the uid the list rows carry as item data, so tests compare rowsOf against these returns.
    int pers(const Fields& fields) {
        CPersCard card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        return persCards.Add(card, -1);
    }
    // The company counterpart of pers: it builds the card from UF_ fields and adds it to
    // unitCards. The returned uid is what the company page's rows carry.
    int unit(const Fields& fields) {
        CUnitCard card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        return unitCards.Add(card, -1);
    }
    // Lists the item data of each row from top to bottom, which is the order the tests expect,
    // newest card first. The data is narrowed to int because the uids in these tests are small.
    static std::vector<int> rowsOf(const CCardImportPage& page) {
        std::vector<int> uids;
        for (int r = 0; r < page.list()->GetRowCount(); ++r)
            uids.push_back(static_cast<int>(page.list()->GetItemData(r)));
        return uids;
    }
    static void selectRows(CCardImportPage& page, std::initializer_list<int> rows) {
        page.list()->clearSelection();
        for (int r : rows)
            page.list()->SelectRow(r, false);
    }
    static QTreeWidgetItem* findItem(QTreeWidget* tree, const char* text) {
        const auto items = tree->findItems(toQString(text), Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.front();
    }
    // Reads the status line, the QLineEdit with the given resource id, as UTF-8 text for
    // comparison with the expected strings.
    static std::string statusOf(CCardImportPage& page, int id) {
        return fromQString(findByResourceId<QLineEdit>(&page, id)->text());
    }
    CardImportSources sources() {
        CardImportSources s;
        s.folders = {&persFolders, &unitFolders};
        return s;
    }
    // The sheet in mode over both collections, shown.
    std::unique_ptr<CCardImportSheet> showSheet(int mode) {
        // Both collections are set before SetMode and show, as in every test here. The sheet is
        // returned in a unique_ptr so a loop can build and drop one sheet per case.
        auto sheet = std::make_unique<CCardImportSheet>("选择", nullptr, 0, sources());
        sheet->SetPersCardList(&persCards);
        sheet->SetUnitCardList(&unitCards);
        sheet->SetMode(mode);
        sheet->show();
        return sheet;
    }
    // Returns either page as the shared base class, so a case table can pick the personal or the
    // company page with a flag.
    static CCardImportPage& pageOf(CCardImportSheet& sheet, bool company) {
        return company ? static_cast<CCardImportPage&>(sheet.unitPage())
                       : static_cast<CCardImportPage&>(sheet.persPage());
    }

    // The personal collection that pers fills. The sheets read it through SetPersCardList, and the
    // delete tests check it after OnDelete.
    CPersCardList persCards;
    CUnitCardList unitCards;
    CFolderPathList persFolders;
    CFolderPathList unitFolders;
};

TEST_F(CardImportSheetTest, PageListsTheCollectionNewestOnTopWithItsStatusAndTabs) {
    const int a = pers({{PF_NAME, "甲"}});
    const int b = pers({{PF_NAME, "乙"}});
    const int c = pers({{PF_NAME, "丙"}});
    CCardImportSheet sheet("浏览", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(10);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    EXPECT_EQ(rowsOf(page), (std::vector<int>{c, b, a}));
    EXPECT_EQ(statusOf(page, kPersStatus), "当前: 0/3(0) 所有: 3");
    EXPECT_EQ(page.list()->GetCellText(0, 1), "丙");
    // There are twenty initials tabs. Tab 2 holds the letter pair "AB" and the last tab, 19, holds
    // "90".
    EXPECT_EQ(page.tabs()->count(), 20);
    EXPECT_EQ(fromQString(page.tabs()->tabText(2)), "AB");
    EXPECT_EQ(fromQString(page.tabs()->tabText(19)), "90");
    EXPECT_EQ(sheet.tabs()->count(), 1); // the company page is left out
    // In mode 10 both the OK button and the folder tree are disabled.
    EXPECT_FALSE(sheet.okButton()->isEnabled());
    EXPECT_FALSE(page.tree()->isEnabled());
    selectRows(page, {1});
    EXPECT_EQ(statusOf(page, kPersStatus), "当前: 2/3(1) 所有: 3");
}

// In mode 12 the list has 17 columns, and the column shown at index 2 has the id 27. The row-info
// query is made by column id and the card's uid, not by row.
TEST_F(CardImportSheetTest, ColumnsShowTheDefaultOrderWithImportantRowsBoldAndRedNames) {
    const int a = pers({{PF_NAME, "甲"}, {PF_STATE, "E"}, {PF_IMPORTANCE, "3"}});
    CCardImportSheet sheet("浏览", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CGfxListCtrl* list = sheet.persPage().list();
    ASSERT_EQ(list->GetColumnCount(), 17);
    EXPECT_EQ(list->GetColumnId(2), 27);
    EXPECT_EQ(list->GetCellText(0, 2), "E"); // the state letters as text
    EXPECT_EQ(list->GetCellText(0, 3), "2"); // three stars: image 2
    CGfxExInfo info;
    // NTEX_ITEMINFO asks the list for a row's drawing flags. For the name column of a card with
    // importance 3, both the bold and the text colour bits are expected.
    info.kind = NTEX_ITEMINFO;
    info.columnId = 1;
    info.itemData = a;
    ASSERT_TRUE(list->QueryExInfo(info));
    EXPECT_TRUE(info.flags & GFX_BOLD);
    EXPECT_TRUE(info.flags & GFX_TEXTCOLOUR);
    // The flags are cleared before the second query, so a bit left over from the first answer
    // cannot satisfy the check on column id 7.
    info.flags = 0;
    info.columnId = 7;
    list->QueryExInfo(info);
    EXPECT_FALSE(info.flags & GFX_TEXTCOLOUR);
}

// "A.B" and "AB" are both in the folder list. Choosing "A" takes the cards in "A" and "A.B" but
// not the one in "AB", so the folder matches whole dotted segments, not a text prefix. The tree
// has an "A" item although only "A.B" was added.
TEST_F(CardImportSheetTest, FolderFilterTakesTheFolderAndItsSubFoldersOnly) {
    persFolders.Add("A.B");
    persFolders.Add("AB");
    const int inA = pers({{PF_NAME, "一"}, {PF_FOLDER, "A"}});
    const int inAB = pers({{PF_NAME, "二"}, {PF_FOLDER, "A.B"}});
    pers({{PF_NAME, "三"}, {PF_FOLDER, "AB"}});
    const int none = pers({{PF_NAME, "四"}});
    const int gone = pers({{PF_NAME, "五"}, {PF_FOLDER, "旧"}});
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    page.tree()->setCurrentItem(findItem(page.tree(), "A"));
    EXPECT_EQ(page.m_strFolderPath, "A");
    EXPECT_EQ(rowsOf(page), (std::vector<int>{inAB, inA}));
    // A card whose folder, "旧", is not in the folder list is listed under the unknown root
    // together with the card that has no folder. Newest first, that gives {gone, none}.
    page.tree()->setCurrentItem(findItem(page.tree(), "(未知?)"));
    EXPECT_EQ(rowsOf(page), (std::vector<int>{gone, none}));
    // The all root lists the five cards whatever their folder.
    page.tree()->setCurrentItem(findItem(page.tree(), "(所有@)"));
    EXPECT_EQ(page.list()->GetRowCount(), 5);
}

// The program's folder list is what the main window's folder tree shows when
// the page opens, an emptied tree too, and a refresh takes it again from the
// page's own tree: a folder held above another is then held by its leaf.
TEST_F(CardImportSheetTest, TheFolderListIsTakenFromTheTrees) {
    {
        // A navigation tree is passed empty. The page's tree then has no "A", and persFolders
        // itself is emptied. The block ends the first sheet before the second is built.
        persFolders.Add("A");
        QTreeWidget emptied;
        CardImportSources s = sources();
        s.navigationTrees[0] = &emptied;
        CCardImportSheet sheet("选择", nullptr, 0, s);
        sheet.SetPersCardList(&persCards);
        sheet.SetMode(12);
        sheet.show();
        EXPECT_EQ(findItem(sheet.persPage().tree(), "A"), nullptr);
        EXPECT_TRUE(persFolders.GetPaths().empty());
    }
    // With both "A" and "A.B" in the list, opening the page leaves only "A.B": "A" is now held by
    // its leaf. A card filed in "A" is still found under the tree's "A" item.
    persFolders.Add("A");
    persFolders.Add("A.B");
    const int inA = pers({{PF_NAME, "一"}, {PF_FOLDER, "A"}});
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    page.tree()->setCurrentItem(findItem(page.tree(), "A"));
    EXPECT_EQ(rowsOf(page), (std::vector<int>{inA}));
    EXPECT_EQ(persFolders.GetPaths(), (std::vector<std::string>{"A.B"}));
}

// With showSubfolders off, choosing "A" lists only the card filed in "a". That card's folder
// differs in case from the tree item and still matches here, while the card in "A.B" is left out.
TEST_F(CardImportSheetTest, WithoutSubFoldersAFolderListsOnlyItsOwnCards) {
    persFolders.Add("A.B");
    const int inA = pers({{PF_NAME, "一"}, {PF_FOLDER, "a"}});
    pers({{PF_NAME, "二"}, {PF_FOLDER, "A.B"}});
    CardImportSources s = sources();
    s.showSubfolders = false;
    CCardImportSheet sheet("导出", nullptr, 0, s);
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(13);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    page.tree()->setCurrentItem(findItem(page.tree(), "A"));
    EXPECT_EQ(rowsOf(page), (std::vector<int>{inA}));
}

TEST_F(CardImportSheetTest, InitialTabsFilterBySearchKey) {
    // Each search key is overwritten after Add, so the tab filter sees exactly the key set here,
    // whatever Add stored.
    const int empty = pers({{PF_NAME, "?"}});
    persCards.FindByUID(empty)->SetField(PF_SEARCH_KEY, "");
    const int digit = pers({{PF_NAME, "1号"}});
    persCards.FindByUID(digit)->SetField(PF_SEARCH_KEY, "1H");
    const int letter = pers({{PF_NAME, "Bob"}});
    persCards.FindByUID(letter)->SetField(PF_SEARCH_KEY, "BOB");
    CCardImportSheet sheet("浏览", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(10);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    // Tab 1 lists the empty key and the key starting with a digit. Tab 15 lists the digit card
    // alone, and tab 2 lists the key starting with B. A key beginning with a digit therefore shows
    // under two tabs.
    page.tabs()->setCurrentIndex(1); // "?"
    EXPECT_EQ(rowsOf(page), (std::vector<int>{digit, empty}));
    page.tabs()->setCurrentIndex(15); // "12"
    EXPECT_EQ(rowsOf(page), (std::vector<int>{digit}));
    page.tabs()->setCurrentIndex(2); // "AB"
    EXPECT_EQ(rowsOf(page), (std::vector<int>{letter}));
}

TEST_F(CardImportSheetTest, SearchIgnoresFolderAndTabAndLeavesTheMarksAlone) {
    persFolders.Add("A");
    const int first = pers({{PF_NAME, "王一"}, {PF_FOLDER, "A"}});
    pers({{PF_NAME, "李二"}});
    const int third = pers({{PF_NAME, "王三"}});
    for (int uid : {1, 2, 3})
        persCards.FindByUID(uid)->SetMark(uid == 2 ? 1 : 0);
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    page.tree()->setCurrentItem(findItem(page.tree(), "A"));
    page.tabs()->setCurrentIndex(5); // "IJ"
    findByResourceId<QComboBox>(&page, kKeyword)->setEditText(toQString(" 王 "));
    // ScriptedMessageBoxes records each message box instead of showing it, so calls() can be
    // checked. Answers that are not scripted leave the default.
    ScriptedMessageBoxes boxes;
    page.OnSearch();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(rowsOf(page), (std::vector<int>{third, first}));
    EXPECT_EQ(persCards.FindByUID(first)->GetMark(), 0);
    EXPECT_EQ(persCards.FindByUID(2)->GetMark(), 1);
    // Only the successful search has added a keyword by this point, so the box holds one entry.
    EXPECT_EQ(findByResourceId<QComboBox>(&page, kKeyword)->count(), 1);

    // A keyword that matches nothing gives one message box and an empty list, not the rows from
    // before. An empty keyword gives a different message.
    findByResourceId<QComboBox>(&page, kKeyword)->setEditText(toQString("赵"));
    page.OnSearch();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "没有找到满足条件的个人名片!");
    EXPECT_EQ(page.list()->GetRowCount(), 0);
    findByResourceId<QComboBox>(&page, kKeyword)->setEditText(QString());
    page.OnSearch();
    EXPECT_EQ(boxes.calls().back().text, "要查找的关键字不能为空(个人名片)!");
}

// Enter typed in the keyword box searches, in the confirmation of an import
// and in the company picker alike; the sheet stays open and imports or
// chooses nothing (the default button took Enter and imported every card).
TEST_F(CardImportSheetTest, EnterInTheKeywordBoxSearchesAndLeavesTheSheetOpen) {
    // Three personal and two company cards are added. The personal "Wang" cards are uids 1 and 3,
    // so the expected order {third, first} is newest first.
    const int first = pers({{PF_NAME, "Wang Yi"}});
    pers({{PF_NAME, "Li Er"}});
    const int third = pers({{PF_NAME, "Wang San"}});
    const int firstUnit = unit({{UF_NAME, "Wang Co"}});
    unit({{UF_NAME, "Li Co"}});
    struct Case {
        int mode;
        bool company;
        std::vector<int> found;
    };
    // Each case gives a mode, whether the company page is used, and the uids the "wang" search is
    // expected to list. Mode 1 uses the personal page and mode 22 the company page.
    const Case cases[] = {{1, false, {third, first}}, {22, true, {firstUnit}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const auto sheet = showSheet(c.mode);
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        CCardImportPage& page = pageOf(*sheet, c.company);
        auto* keyword = findByResourceId<QComboBox>(&page, kKeyword);
        keyword->setFocus();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == keyword || keyword->isAncestorOf(focus));
        QTest::keyClicks(focus, QStringLiteral("wang"));
        ScriptedMessageBoxes boxes;
        // After Return, no box has been shown and the sheet is still open and not accepted. The
        // search results are listed and the keyword has joined the box. reject() closes each sheet
        // before the next case.
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_EQ(rowsOf(page), c.found);
        EXPECT_EQ(keyword->count(), 1) << "the keyword searched joins the list";
        sheet->reject();
    }
}

// The keywords searched are listed in the program's text order: Latin
// before Han whatever its case, Han by pinyin.
TEST_F(CardImportSheetTest, KeywordsAreListedInTheProgramsTextOrder) {
    // Five keywords are searched in mixed order. Searching is what adds a keyword, and an
    // unmatched search still adds it: the collection is empty here. The expected list puts "A"
    // before "b", then 李, 王 and 张.
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    auto* keyword = findByResourceId<QComboBox>(&page, kKeyword);
    ScriptedMessageBoxes boxes;
    for (const char* typed : {"王", "b", "李", "A", "张"}) {
        keyword->setEditText(toQString(typed));
        page.OnSearch();
    }
    QStringList listed;
    for (int i = 0; i < keyword->count(); ++i)
        listed << keyword->itemText(i);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("b"), toQString("李"),
                                   toQString("王"), toQString("张")}));
}

// The keyword box lists the keywords searched without completing from them:
// a shorter term typed after a longer one is searched as typed.
TEST_F(CardImportSheetTest, SearchTakesTheTermTypedNotAKeywordItBegins) {
    // Both mobiles begin with "138", but only the first begins with "1380013". Searching the
    // shorter term must therefore list both cards, newest first, {shorter, longer}.
    const int longer = pers({{PF_NAME, "王一"}, {PF_MOBILE, "13800131111"}});
    const int shorter = pers({{PF_NAME, "王二"}, {PF_MOBILE, "13899990000"}});
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    sheet.activateWindow();
    // The window is activated so the mouse and key clicks go to the keyword box.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    CPersImportPage& page = sheet.persPage();
    auto* keyword = findByResourceId<QComboBox>(&page, kKeyword);
    auto* search = findByResourceId<QPushButton>(&page, kSearch);
    ScriptedMessageBoxes boxes;
    for (const char* typed : {"1380013", "138"}) {
        // Ctrl+A and Backspace clear the box before each term is typed. Without that, the second
        // term would be added to the first.
        QTest::mouseClick(keyword->lineEdit(), Qt::LeftButton);
        QTest::keyClick(keyword, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(keyword, Qt::Key_Backspace);
        QTest::keyClicks(keyword, typed);
        QTest::mouseClick(search, Qt::LeftButton);
    }
    EXPECT_TRUE(boxes.calls().empty());
    // The box still shows "138" as typed and has not been completed to the longer keyword listed
    // before it. Both searches are listed, giving two entries.
    EXPECT_EQ(keyword->currentText(), QStringLiteral("138"));
    EXPECT_EQ(rowsOf(page), (std::vector<int>{shorter, longer}));
    EXPECT_EQ(keyword->count(), 2);

    // The box's own Return lists nothing: a keyword joins at a search.
    QTest::keyClick(keyword, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects the text, so typing "139" replaces it. The line edit's returnPressed is then
    // emitted directly, and the keyword list stays at two entries without "139".
    QTest::keyClicks(keyword, "139");
    emit keyword->lineEdit()->returnPressed();
    EXPECT_EQ(keyword->count(), 2);
    EXPECT_EQ(keyword->findText(QStringLiteral("139")), -1);
}

// Folders show image 1 of the folder strip, the selected one image 2.
TEST_F(CardImportSheetTest, TheSelectedFolderShowsTheSecondImage) {
    persFolders.Add("朋友");
    CCardImportSheet sheet("x", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    QTreeWidget& tree = *sheet.persPage().tree();
    CImageList strip;
    // CreateImageListFromBitmap is expected to return 1 when it builds the 16-pixel strip. Every
    // tree item, the roots included, is compared with strip image 1 in the normal state and image
    // 2 in the selected state.
    ASSERT_EQ(CreateImageListFromBitmap(strip, IDB_FOLDER_IMAGES, kStripMaskColour, 16), 1);
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        const QIcon icon = (*it)->icon(0);
        EXPECT_EQ(icon.pixmap(16, QIcon::Normal).toImage(), strip.icon(1).pixmap(16).toImage());
        EXPECT_EQ(icon.pixmap(16, QIcon::Selected).toImage(), strip.icon(2).pixmap(16).toImage());
    }
}

// The scope and keyword boxes of both pages take no wheel turn and open on
// no Space: the scope stays as chosen and the keyword list stays closed.
TEST_F(CardImportSheetTest, SearchBoxesTakeNoWheelAndNoSpace) {
    // Mode 2 shows both pages, and each has its own scope and keyword boxes. Each box is found
    // within the page that is currently shown.
    pers({{PF_NAME, "甲"}});
    unit({{UF_NAME, "乙"}});
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetUnitCardList(&unitCards);
    sheet.SetMode(2);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    for (int page = 0; page < 2; ++page) {
        sheet.tabs()->setCurrentIndex(page);
        // Events are processed after the tab switch, so the company page is built and shown before
        // its boxes are searched.
        QApplication::processEvents();
        QWidget* shown = sheet.tabs()->currentWidget();
        for (int id : {kScope, kKeyword}) {
            SCOPED_TRACE(testing::Message() << page << " " << id);
            auto* box = findByResourceId<QComboBox>(shown, id);
            ASSERT_NE(box, nullptr);
            // Each box is given at least three items and set to index 1, so a wheel turn up or
            // down would have an index to move to.
            if (box->count() < 3)
                box->addItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
            box->setCurrentIndex(1);
            const QString before = box->currentText();
            // An editable box is sent the events through its line edit, and the other boxes
            // directly.
            QWidget* target = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
            box->setFocus();
            // The turns go down, up and down. After all of them the index must still be 1.
            for (int delta : {-120, 120, -120}) {
                const QPointF at = QPointF(box->rect().center());
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(target, &wheel);
            }
            EXPECT_EQ(box->currentIndex(), 1);
            // Space must not open the popup. hidePopup makes sure the list is closed before the
            // next box. An editable box takes the Space as a blank typed after its text.
            QTest::keyClick(target, Qt::Key_Space);
            EXPECT_FALSE(box->view()->isVisible());
            box->hidePopup();
            if (box->isEditable())
                EXPECT_EQ(box->currentText(), before + " ") << "Space types a blank";
            else
                EXPECT_EQ(box->currentText(), before);
        }
    }
}

// The wheel over the initials tabs leaves the chosen tab and the rows alone.
TEST_F(CardImportSheetTest, TheWheelOverTheInitialsTabsChangesNothing) {
    // The two cards have the keys "J" and "Y". Tab 2 is chosen and its rows are recorded before
    // any wheel turn.
    pers({{PF_NAME, "甲"}, {PF_SEARCH_KEY, "J"}});
    pers({{PF_NAME, "乙"}, {PF_SEARCH_KEY, "Y"}});
    CCardImportSheet sheet("选择", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    QTabBar* tabs = page.tabs();
    tabs->setCurrentIndex(2);
    const std::vector<int> rows = rowsOf(page);
    // Each turn, up or down, is aimed at the centre of tab 2. The current tab must stay 2 after
    // every event, and the rows must match the recorded list at the end.
    for (int delta : {-120, -120, 120, 120, 120}) {
        const QPointF at = QPointF(tabs->tabRect(2).center());
        QWheelEvent wheel(at, tabs->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tabs, &wheel);
        EXPECT_EQ(tabs->currentIndex(), 2);
    }
    EXPECT_EQ(rowsOf(page), rows);
}

TEST_F(CardImportSheetTest, DeletingThreeRowsAfterNoToTheFirstQuestionAsksNoMore) {
    // The names 甲, 乙, 丙 and 丁 get uids 1 to 4, so the top-down rows are 丁, 丙, 乙, 甲.
    for (const char* name : {"甲", "乙", "丙", "丁"})
        pers({{PF_NAME, name}});
    CCardImportSheet sheet("导入", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(11);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    // Rows 0, 1 and 3 are 丁, 丙 and 甲. Answering No to the single first question, whose default is
    // Yes, deletes all three without any further question. That leaves only 乙, uid 2.
    selectRows(page, {0, 1, 3});
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdNo);
    page.OnDelete();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdYes);
    EXPECT_EQ(boxes.calls()[0].caption, "请选择");
    EXPECT_EQ(persCards.GetCount(), 1);
    EXPECT_EQ(std::string(persCards.GetAt(0)->GetField(PF_NAME)), "乙");
    EXPECT_EQ(rowsOf(page), (std::vector<int>{2}));
    // The rfind with position 0 checks that the status starts with "记录: ", the form it takes in
    // mode 11 after the delete.
    EXPECT_EQ(statusOf(page, kPersStatus).rfind("记录: ", 0), 0u);
}

TEST_F(CardImportSheetTest, DeletingAskedRowByRowKeepsTheRowsAnsweredNo) {
    // The rows top-down are 丙 (uid 3), 乙 and 甲 (uid 1). Rows 0 and 2 are therefore 丙 and 甲.
    for (const char* name : {"甲", "乙", "丙"})
        pers({{PF_NAME, name}});
    CCardImportSheet sheet("导出", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(13);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    selectRows(page, {0, 2});
    ScriptedMessageBoxes boxes;
    // The answers are used in order. The first Yes chooses to be asked about each row. The
    // questions then come top row first, each with No as the default. 丙 is kept and 甲 is deleted,
    // leaving uids 3 and 2.
    boxes.answer(msgbox::IdYes); // ask for each row
    boxes.answer(msgbox::IdNo);  // keep 丙
    boxes.answer(msgbox::IdYes); // delete 甲
    page.OnDelete();
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[1].text, "你确信要删除个人名片[丙]吗?(Y/N)");
    EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
    EXPECT_EQ(boxes.calls()[2].text, "你确信要删除个人名片[甲]吗?(Y/N)");
    EXPECT_EQ(persCards.GetCount(), 2);
    EXPECT_EQ(rowsOf(page), (std::vector<int>{3, 2}));

    // With the selection cleared, OnDelete only shows a prompt to select a card.
    page.list()->clearSelection();
    page.OnDelete();
    EXPECT_EQ(boxes.calls().back().text, "请选中需要删除的个人名片.");
}

TEST_F(CardImportSheetTest, OwnCardTakesPartOnlyInImportAndExportModes) {
    // One row per case: the mode, whether an own card with a name is set, the expected include
    // flag, whether the check box is enabled, the check box's text, and whether Delete is enabled.
    const struct {
        int mode;
        bool named;
        int included;
        bool checkEnabled;
        const char* checkText;
        bool deleteEnabled;
    } cases[] = {
        {11, true, 1, true, "导入", true},   {13, true, 1, true, "导出", true},
        {10, true, 0, false, "无效", false}, {12, true, 0, false, "无效", false},
        {14, true, 0, false, "无效", true},  {11, false, 0, false, "导入", true},
    };
    for (const auto& c : cases) {
        // Each case fills its own local collection, so an own card set in one case does not carry
        // over to the next.
        CPersCardList cards;
        if (c.named) {
            CPersCard own;
            own.SetField(PF_NAME, "我");
            cards.SetOwnCard(own);
        }
        CCardImportSheet sheet("x", nullptr, 0, sources());
        sheet.SetPersCardList(&cards);
        sheet.SetMode(c.mode);
        sheet.show();
        CPersImportPage& page = sheet.persPage();
        auto* check = findByResourceId<QCheckBox>(&page, kPersIncludeOwn);
        EXPECT_EQ(page.m_bIncludeOwnCard, c.included) << c.mode;
        EXPECT_EQ(check->isEnabled(), c.checkEnabled) << c.mode;
        EXPECT_EQ(check->isChecked(), c.included == 1) << c.mode;
        EXPECT_EQ(fromQString(check->text()), c.checkText) << c.mode;
        EXPECT_EQ(findByResourceId<QPushButton>(&page, kPersDelete)->isEnabled(), c.deleteEnabled)
            << c.mode;
        // Only a case whose flag starts at 1 is unchecked, to show that the check box writes
        // m_bIncludeOwnCard back to 0.
        if (c.included) {
            check->setChecked(false);
            EXPECT_EQ(page.m_bIncludeOwnCard, 0);
        }
    }
}

TEST_F(CardImportSheetTest, ImportModeOffersOnlyTheUnknownRootAndReturnsTheChosenFolder) {
    // Only "客户.北京" is added. The tree's two roots are the unknown root, listed first, and "客户",
    // which holds "北京".
    persFolders.Add("客户.北京");
    pers({{PF_NAME, "甲"}});
    pers({{PF_NAME, "乙"}});
    CCardImportSheet sheet("导入", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(1);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    EXPECT_EQ(fromQString(sheet.okButton()->text()), "导入");
    EXPECT_EQ(page.tree()->topLevelItemCount(), 2); // "(未知?)" and "客户"
    EXPECT_EQ(fromQString(page.tree()->topLevelItem(0)->text(0)), "(未知?)");
    EXPECT_EQ(fromQString(findByResourceId<QLabel>(&page, kFolderLabel)->text()),
              "选择导入文件夹:");
    // In mode 1, choosing a folder does not filter the list: both cards stay. OK accepts and
    // returns the full dotted path of the folder for the personal side. The company folder is
    // empty and no uids are returned.
    page.tree()->setCurrentItem(findItem(page.tree(), "北京"));
    EXPECT_EQ(page.list()->GetRowCount(), 2);
    sheet.okButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.m_strPersFolder, "客户.北京");
    EXPECT_EQ(sheet.m_strUnitFolder, "");
    EXPECT_TRUE(sheet.m_arrPersUID.empty());
}

// A folder chosen with the mouse is the folder: the import files into it,
// the other modes list its cards. The arrow keys choose as well, and a Tab
// into the tree, which makes the first item current without highlighting
// it, chooses nothing.
TEST_F(CardImportSheetTest, AFolderClickedOrReachedByKeyIsTheChosenFolder) {
    persFolders.Add("客户.北京");
    persFolders.Add("朋友");
    const int beijing = pers({{PF_NAME, "甲"}, {PF_FOLDER, "客户.北京"}});
    const int friends = pers({{PF_NAME, "乙"}, {PF_FOLDER, "朋友"}});
    pers({{PF_NAME, "丙"}});
    using Rows = std::vector<int>;
    for (const int mode : {11, 12, 13, 14}) {
        SCOPED_TRACE(mode);
        CCardImportSheet sheet("x", nullptr, 0, sources());
        sheet.SetPersCardList(&persCards);
        sheet.SetMode(mode);
        sheet.show();
        CPersImportPage& page = sheet.persPage();
        QTreeWidget& tree = *page.tree();
        const Rows all = rowsOf(page);

        // A Tab focus-in event is sent straight to the tree. It must leave the selected folder
        // empty and the rows as before.
        QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&tree, &tabbedIn);
        EXPECT_EQ(page.GetSelectedFolderPath(), "");
        EXPECT_EQ(rowsOf(page), all);

        // In mode 11 a click sets the folder and keeps all the rows. The other modes list only the
        // folder's card.
        clickTreeItem(tree, treeItemNamed(tree, toQString("北京")));
        EXPECT_EQ(page.GetSelectedFolderPath(), "客户.北京");
        EXPECT_EQ(page.m_strFolderPath, "客户.北京");
        EXPECT_EQ(rowsOf(page), mode == 11 ? all : Rows{beijing});

        QTest::keyClick(&tree, Qt::Key_Down); // the next folder, 朋友
        EXPECT_EQ(page.m_strFolderPath, "朋友");
        EXPECT_EQ(rowsOf(page), mode == 11 ? all : Rows{friends});

        clickTreeItem(tree, treeItemNamed(tree, toQString("北京")));
        // In mode 12 a row is selected before OK, because OK refuses an empty selection in that
        // mode (see the next tests). In every mode OK returns the folder clicked last.
        if (mode == 12)
            selectRows(page, {0});
        sheet.okButton()->click();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(sheet.m_strPersFolder, "客户.北京");
    }
}

TEST_F(CardImportSheetTest, ImportWithoutAChosenFolderGivesEmptyFolders) {
    // Mode 1 with nothing chosen in either tree is accepted and gives empty folder strings for
    // both sides.
    pers({{PF_NAME, "甲"}});
    CCardImportSheet sheet("导入", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetUnitCardList(&unitCards);
    sheet.SetMode(1);
    sheet.show();
    sheet.okButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.m_strPersFolder, "");
    EXPECT_EQ(sheet.m_strUnitFolder, "");
}

TEST_F(CardImportSheetTest, PickModesRefuseAnEmptySelectionAndReturnTheRowsTopFirst) {
    for (const char* name : {"甲", "乙", "丙", "丁"})
        pers({{PF_NAME, name}});
    // In mode 12 the OK button reads "选择". An empty selection shows a message with the caption
    // "提示", and the sheet stays open.
    CCardImportSheet sheet("请选择:个人名片", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(12);
    sheet.show();
    EXPECT_EQ(fromQString(sheet.okButton()->text()), "选择");
    ScriptedMessageBoxes boxes;
    sheet.okButton()->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "您没有选中个人名片,请重新选择.");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_TRUE(sheet.isVisible());
    // Rows 0, 2 and 3 hold uids 4, 2 and 1. They are returned top row first, {4, 2, 1}, whatever
    // order they were selected in.
    selectRows(sheet.persPage(), {3, 0, 2});
    sheet.okButton()->click();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.m_arrPersUID, (std::vector<int>{4, 2, 1}));
    EXPECT_TRUE(sheet.m_arrUnitUID.empty());
}

// Home and End, alone and with Shift, move the list by rows wherever it
// is shown: the confirmation of an import and the picker of the edit sheets.
// The column and the horizontal scroll stay.
TEST_F(CardImportSheetTest, HomeAndEndGoToTheFirstAndTheLastRow) {
    constexpr int kCards = 60;
    for (int i = 0; i < kCards; ++i)
        pers({{PF_NAME, "名" + std::to_string(i)}});
    for (const int mode : {11, 12}) {
        SCOPED_TRACE(mode);
        CCardImportSheet sheet("请确认导入的名片记录", nullptr, 0, sources());
        sheet.SetPersCardList(&persCards);
        sheet.SetMode(mode);
        sheet.resize(420, 400);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        CGfxListCtrl* list = sheet.persPage().list();
        ASSERT_EQ(list->GetRowCount(), kCards);
        ASSERT_GT(list->horizontalScrollBar()->maximum(), 0); // columns wider than the list
        // Scrolls the row into view before clicking the centre of its column 1 cell. The column
        // then stays current across the key presses.
        const auto click = [list](int row) {
            list->scrollTo(list->model()->index(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(row, 1)).center());
        };
        const auto status = [&] { return statusOf(sheet.persPage(), kPersStatus); };
        const struct {
            int clicked;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int current;
            int first, count; // the selection
        } presses[] = {
            {2, Qt::Key_End, {}, kCards - 1, kCards - 1, 1},
            {-1, Qt::Key_Home, {}, 0, 0, 1},
            {3, Qt::Key_End, Qt::ShiftModifier, kCards - 1, 3, kCards - 3},
            {5, Qt::Key_Home, Qt::ShiftModifier, 0, 0, 6},
        };
        for (const auto& press : presses) {
            SCOPED_TRACE(press.key);
            if (press.clicked >= 0)
                click(press.clicked);
            // For each press the list must keep its column, leave the horizontal scroll at 0, and
            // show the new current row. The first selected row and the number selected must also
            // match the status line.
            const int column = list->currentIndex().column();
            ASSERT_EQ(QApplication::focusWidget(), list);
            QTest::keyClick(QApplication::focusWidget(), press.key, press.modifiers);
            EXPECT_EQ(list->currentIndex().row(), press.current);
            EXPECT_EQ(list->currentIndex().column(), column);
            EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
            EXPECT_TRUE(list->viewport()->rect().intersects(
                list->visualRect(list->model()->index(press.current, 1))));
            const std::vector<int> rows = list->SelectedRows();
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows.front(), press.first);
            EXPECT_EQ(static_cast<int>(rows.size()), press.count);
            EXPECT_NE(status().find(std::to_string(press.first + 1) + "/" + std::to_string(kCards) +
                                    "(" + std::to_string(press.count) + ")"),
                      std::string::npos)
                << status();
        }
        // Shift is released after the last press, so the modifier does not carry into the next
        // mode's sheet.
        QTest::keyRelease(list, Qt::Key_Shift);
    }
}

// The keys that move between rows keep the sideways scroll of the import's
// confirmation and of the picker, with the clicked column out of view.
TEST_F(CardImportSheetTest, RowKeysKeepTheSidewaysScroll) {
    // The same sixty cards and sheet size as the test above, so the columns overflow sideways. The
    // shared helper checks the list with column 1 clicked.
    for (int i = 0; i < 60; ++i)
        pers({{PF_NAME, "名" + std::to_string(i)}});
    for (const int mode : {11, 12}) {
        SCOPED_TRACE(mode);
        CCardImportSheet sheet("请确认导入的名片记录", nullptr, 0, sources());
        sheet.SetPersCardList(&persCards);
        sheet.SetMode(mode);
        sheet.resize(420, 400);
        sheet.show();
        expectRowKeysKeepTheSidewaysScroll(sheet.persPage().list(), 1);
    }
}

TEST_F(CardImportSheetTest, CompanyPickRefusesAnEmptySelection) {
    // In mode 22 an empty selection is refused with the company wording. The company page's status
    // has the "记录:" form: 0/1(0) for one card and none selected.
    unit({{UF_NAME, "甲公司"}});
    CCardImportSheet sheet("请选择:单位名片", nullptr, 0, sources());
    sheet.SetUnitCardList(&unitCards);
    sheet.SetMode(22);
    sheet.show();
    ScriptedMessageBoxes boxes;
    sheet.okButton()->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "您没有选中单位名片,请重新选择.");
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(statusOf(sheet.unitPage(), kUnitStatus), "记录: 0/1(0)");
}

// The box that tells of no match stands over an empty list: the status line
// beside it counts that list, not the rows before the search.
TEST_F(CardImportSheetTest, TheStatusLineAgreesWithTheListWhenNothingIsFound) {
    unit({{UF_NAME, "甲公司"}});
    pers({{PF_NAME, "甲"}});
    struct Case {
        int mode;
        bool company;
        const char* status;
    };
    for (const Case& c :
         {Case{22, true, "记录: 0/0(0)"}, Case{12, false, "当前: 0/0(0) 所有: 1"}}) {
        SCOPED_TRACE(c.mode);
        const auto sheet = showSheet(c.mode);
        CCardImportPage& page = pageOf(*sheet, c.company);
        const int statusId = c.company ? kUnitStatus : kPersStatus;
        ASSERT_EQ(page.list()->GetRowCount(), 1);
        findByResourceId<QComboBox>(&page, kKeyword)->setEditText(QStringLiteral("zzz"));
        std::vector<std::string> statusAtBox;
        // The responder records the message text together with the status at the moment the box is
        // raised. It returns the box's default button. The previous responder is put back right
        // after the click, so later boxes are not recorded.
        const msgbox::Responder old = msgbox::setResponder([&](const msgbox::Call& call) {
            statusAtBox.push_back(call.text + " " + statusOf(page, statusId));
            return call.defaultButton;
        });
        findByResourceId<QPushButton>(&page, kSearch)->click();
        msgbox::setResponder(old);
        const std::string nothing =
            c.company ? "没有找到满足条件的单位名片!" : "没有找到满足条件的个人名片!";
        // The status seen while the box was up must already count the empty list. It must equal
        // the status after the search, which differs by page form: "记录:" on the company page,
        // "当前:" with a total on the personal page.
        EXPECT_EQ(statusAtBox, (std::vector<std::string>{nothing + " " + c.status}));
        EXPECT_EQ(statusOf(page, statusId), c.status);
        sheet->reject();
    }
}

TEST_F(CardImportSheetTest, BothKindsPickCountsOnlyOpenedPages) {
    pers({{PF_NAME, "甲"}});
    unit({{UF_NAME, "甲公司"}});
    {
        // The company tab is never opened, so its page stays uninitialized. OK takes the selected
        // personal row and returns uid 1 with no company uids.
        CCardImportSheet sheet("选择", nullptr, 0, sources());
        sheet.SetPersCardList(&persCards);
        sheet.SetUnitCardList(&unitCards);
        sheet.SetMode(2);
        sheet.show();
        EXPECT_FALSE(sheet.unitPage().isInitialized());
        selectRows(sheet.persPage(), {0});
        sheet.okButton()->click();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        EXPECT_EQ(sheet.m_arrPersUID, (std::vector<int>{1}));
        EXPECT_TRUE(sheet.m_arrUnitUID.empty());
    }
    {
        // Once the company tab is opened, its page counts too. With nothing selected on either
        // page, OK shows a message naming both kinds and stays open.
        CCardImportSheet sheet("选择", nullptr, 0, sources());
        sheet.SetPersCardList(&persCards);
        sheet.SetUnitCardList(&unitCards);
        sheet.SetMode(2);
        sheet.show();
        sheet.tabs()->setCurrentIndex(1);
        EXPECT_TRUE(sheet.unitPage().isInitialized());
        ScriptedMessageBoxes boxes;
        sheet.okButton()->click();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "您没有选中任何个人名片和单位名片,请重新选择.");
        EXPECT_TRUE(sheet.isVisible());
        // A company row selected and then rejected returns nothing. The uid arrays stay empty
        // because they are filled only when OK is accepted.
        selectRows(sheet.unitPage(), {0});
        sheet.reject();
        EXPECT_TRUE(sheet.m_arrPersUID.empty());
        EXPECT_TRUE(sheet.m_arrUnitUID.empty());
    }
}

TEST_F(CardImportSheetTest, ModesChooseThePagesAndTheOkButton) {
    // One row per mode: the number of tabs, the first tab's text, whether OK is enabled, OK's
    // text, and the mode passed to the personal page. For example, modes 3 and 23 give the page
    // mode 3, modes 14 and 24 give 4, and modes 0, 10 and 31 give 0.
    const struct {
        int mode;
        int pages;
        const char* firstTab;
        bool ok;
        const char* okText;
        int pageMode;
    } cases[] = {
        {0, 2, "个人名片", false, "确定", 0},  {4, 2, "个人名片", false, "确定", 0},
        {10, 1, "个人名片", false, "确定", 0}, {20, 1, "单位名片", false, "确定", 0},
        {3, 2, "个人名片", true, "导出", 3},   {14, 1, "个人名片", true, "合并", 4},
        {23, 1, "单位名片", true, "导出", 3},  {24, 1, "单位名片", true, "合并", 4},
        {17, 2, "个人名片", false, "确定", 0}, {31, 2, "个人名片", false, "确定", 0},
    };
    for (const auto& c : cases) {
        CCardImportSheet sheet("x", nullptr, 0, sources());
        // Only the company collection is set. The personal page still exists, since m_nMode is
        // read from it in every case, including the company-only modes.
        sheet.SetUnitCardList(&unitCards); // the personal collection may stay unset
        sheet.SetMode(c.mode);
        sheet.show();
        EXPECT_EQ(sheet.tabs()->count(), c.pages) << c.mode;
        EXPECT_EQ(fromQString(sheet.tabs()->tabText(0)), c.firstTab) << c.mode;
        EXPECT_EQ(sheet.okButton()->isEnabled(), c.ok) << c.mode;
        EXPECT_EQ(fromQString(sheet.okButton()->text()), c.okText) << c.mode;
        EXPECT_EQ(sheet.persPage().m_nMode, c.pageMode) << c.mode;
        // The help button is expected to be disabled in every mode in the table.
        EXPECT_FALSE(findByResourceId<QPushButton>(&sheet, IDHELP_SHEET)->isEnabled());
    }
}

TEST_F(CardImportSheetTest, ViewOpensTheCardInAViewOnlySheet) {
    pers({{PF_NAME, "甲"}});
    CCardImportSheet sheet("浏览", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(10);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    ScriptedMessageBoxes boxes;
    // Without a selection, OnView only prompts.
    page.OnView();
    EXPECT_EQ(boxes.calls().back().text, "请选中需要查看的个人名片.");
    selectRows(page, {0});
    std::string shown;
    // ModalScript runs the handler registered for a dialog id when that dialog opens. Here it
    // records the title, the name field and whether OK is enabled, then rejects the dialog so
    // OnView returns.
    ModalScript script;
    script.on(IDD_PERS_EDIT_SHEET, [&shown](QWidget* dialog) {
        shown = fromQString(dialog->windowTitle()) + "|" +
                fromQString(findByResourceId<QLineEdit>(dialog, IDC_PN_NAME)->text()) + "|" +
                (findByResourceId<QPushButton>(dialog, IDOK)->isEnabled() ? "ok" : "no-ok");
        static_cast<QDialog*>(dialog)->reject();
    });
    page.OnView();
    EXPECT_EQ(shown, "查看个人名片|甲|no-ok");
    // The row stays in the list, but its card is removed from the collection. OnView then reports
    // that the card was not found, so the view looks the card up by uid rather than using the
    // row's text.
    persCards.RemoveByUID(1);
    page.OnView();
    EXPECT_EQ(boxes.calls().back().text, "在个人名片库中没有找到当前名片.");
}

// A card read from a file can hold more numbers than the store keeps; 查看 in
// the confirmation sheet shows the card as the import will store it, not a
// list of every number.
TEST_F(CardImportSheetTest, ViewShowsAnOversizedImportedCardAsItWillBeStored) {
    std::string numbers;
    for (int i = 0; i < 20000; ++i)
        numbers += (i ? " " : "") + std::to_string(13800000000LL + i);
    pers({{PF_NAME, "张三"}, {PF_MOBILE, numbers}});
    ASSERT_FALSE(persCards.GetAt(0)->FitsInStore());
    CPersCard stored = *persCards.GetAt(0);
    ASSERT_NE(stored.ShortenToFitStore(), "");
    const std::string kept(stored.GetField(PF_MOBILE));

    CCardImportSheet sheet("请确认导入的名片", nullptr, 0, sources());
    sheet.SetPersCardList(&persCards);
    sheet.SetMode(11);
    sheet.show();
    CPersImportPage& page = sheet.persPage();
    CGfxListCtrl* list = page.list();
    // A click on row 0, column 1, selects the card, and the View button then opens the edit sheet.
    // The script counts the mobile list rows and reads its first and last numbers. runModal is
    // given the script after the click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->GetCellRect(0, 1).center());
    ASSERT_EQ(list->FirstSelectedRow(), 0);
    int rows = -1;
    std::string first, last;
    ModalScript script;
    script.on(IDD_PERS_EDIT_SHEET, [&](QWidget* dialog) {
        auto* mobiles = findByResourceId<QListWidget>(dialog, IDC_PN_MOBILES);
        rows = mobiles->count();
        first = fromQString(mobiles->item(0)->text());
        last = fromQString(mobiles->item(rows - 1)->text());
        static_cast<QDialog*>(dialog)->reject();
    });
    findByResourceId<QPushButton>(&page, kPersView)->click();
    runModal(script);
    const std::vector<std::string> keptNumbers = phoneFieldNumbers(kept);
    // The viewer lists exactly the numbers the shortened copy keeps, starting with the first one
    // read. The card in the collection keeps its whole field.
    EXPECT_EQ(rows, static_cast<int>(keptNumbers.size()));
    EXPECT_EQ(first, "13800000000");
    EXPECT_EQ(last, keptNumbers.back());
    // The import itself shortens what it adds; the sheet's card stays whole.
    EXPECT_EQ(persCards.GetAt(0)->GetField(PF_MOBILE), numbers);
}

// The other titles take the names of all chosen cards, a card without a
// name too.
TEST_F(CardImportSheetTest, EditSheetPicksTheCompanyAndOtherTitles) {
    // The uids are 1 for 甲公司, 2 for the blank name and 3 for 乙公司. Newest first, the company rows
    // are 乙公司, blank, 甲公司, so row 2 is 甲公司.
    unit({{UF_NAME, "甲公司"}});
    unit({{UF_NAME, ""}});
    unit({{UF_NAME, "乙公司"}});
    // The picker gives the edit sheet both collections and the folder sources. The pick button is
    // enabled only when a picker is set, as the last test shows.
    CardPickSource picker{&persCards, &unitCards, sources(), {}};
    CPersEditSheet sheet(EditContext{}, "增加个人名片");
    sheet.SetMode(1);
    sheet.SetCardPicker(&picker);
    sheet.show();
    auto* pick = findByResourceId<QPushButton>(&sheet, IDC_PN_COMPANY_PICK);
    ASSERT_TRUE(pick->isEnabled());
    ModalScript script;
    // The company pick opens the selection sheet with this title in mode 22. The script picks row
    // 2 and presses OK, and the edit sheet's company field receives 甲公司.
    script.on(CCardImportSheet::kDialogId, [](QWidget* dialog) {
        auto* sheet = static_cast<CCardImportSheet*>(dialog);
        EXPECT_EQ(fromQString(sheet->windowTitle()), "请选择:单位名片");
        EXPECT_EQ(sheet->GetMode(), 22);
        sheet->unitPage().list()->SelectRow(2); // 甲公司, the oldest card
        sheet->okButton()->click();
    });
    pick->click();
    EXPECT_EQ(fromQString(findByResourceId<QLineEdit>(&sheet, IDC_PN_COMPANY)->text()), "甲公司");

    // The field already holds "顾问". Picking all three rows appends their names after "; " in row
    // order, the blank name as an empty entry, giving "顾问; 乙公司; ; 甲公司".
    findByResourceId<QPlainTextEdit>(&sheet, IDC_PN_OTHER_TITLES)->setPlainText(toQString("顾问"));
    script.on(CCardImportSheet::kDialogId, [](QWidget* dialog) {
        auto* sheet = static_cast<CCardImportSheet*>(dialog);
        for (int row = 0; row < 3; ++row)
            sheet->unitPage().list()->SelectRow(row, false);
        sheet->okButton()->click();
    });
    findByResourceId<QPushButton>(&sheet, IDC_PN_OTHER_TITLES_PICK)->click();
    EXPECT_EQ(
        fromQString(findByResourceId<QPlainTextEdit>(&sheet, IDC_PN_OTHER_TITLES)->toPlainText()),
        "顾问; 乙公司; ; 甲公司");
    // After both picks the script is expected to report that it has finished.
    EXPECT_TRUE(script.finished());
}

TEST_F(CardImportSheetTest, EditSheetPicksTheContactAndWithoutCardsThePickWaits) {
    pers({{PF_NAME, "张三"}});
    // The unit edit sheet's contact pick opens the selection sheet in mode 12. Row 0 is the only
    // personal card, and its name fills the contact field.
    CardPickSource picker{&persCards, &unitCards, sources(), {}};
    {
        CUnitEditSheet sheet(EditContext{}, "增加单位名片");
        sheet.SetMode(1);
        sheet.SetCardPicker(&picker);
        sheet.show();
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [](QWidget* dialog) {
            auto* sheet = static_cast<CCardImportSheet*>(dialog);
            EXPECT_EQ(sheet->GetMode(), 12);
            sheet->persPage().list()->SelectRow(0);
            sheet->okButton()->click();
        });
        findByResourceId<QPushButton>(&sheet, IDC_UN_CONTACT_PICK)->click();
        EXPECT_EQ(fromQString(findByResourceId<QLineEdit>(&sheet, IDC_UN_CONTACT)->text()), "张三");
    }
    {
        // This sheet is given no card picker, so its contact pick button is disabled.
        CUnitEditSheet sheet(EditContext{}, "增加单位名片");
        sheet.SetMode(1);
        sheet.show();
        EXPECT_FALSE(findByResourceId<QPushButton>(&sheet, IDC_UN_CONTACT_PICK)->isEnabled());
    }
}

} // namespace
