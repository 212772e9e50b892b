/*
 * Tests the shared grid widget and the card and SMS list views built on it, driving them through
 * Qt's test input and checking rows, selection, clipboard text, message boxes and the events the
 * grid posts. The grid tests fill a plain item model whose vertical header carries each row's id.
 * The list tests fill a VectorRecordSource or a CSMSList, attach it to a view, call RefreshList,
 * and then read the view's model and its grid(). Message boxes are captured by
 * ScriptedMessageBoxes, and the posted events are collected from the gridEvent signal after
 * pending events have been processed.
 */
#include "data/SMSRecord.h"
#include "lists/CardListView.h"
#include "lists/SMSListView.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "tests/gui/CardSourceFixture.h"
#include "tests/gui/RowKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Builds a 3x3 model parented to the grid, so the grid owns it, and installs it. Rows 0 and 2 have
// an empty middle cell, so the copied text must keep empty fields as adjacent tabs.
QStandardItemModel* threeByThree(CMyExtGridWnd& grid) {
    auto* model = new QStandardItemModel(3, 3, &grid);
    const char* cells[3][3] = {{"a", "", "c"}, {"x", "y", "z"}, {"d", "", "f"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            model->setItem(r, c, new QStandardItem(toQString(cells[r][c])));
        // Each row id sits in the vertical header under gridrole::RowId as 100 + r, so row 2
        // carries 102.
        model->setHeaderData(r, Qt::Vertical, 100 + r, gridrole::RowId);
    }
    grid.setModel(model);
    return model;
}
} // namespace

// GetRowID returns the stored id for a valid row. Past the end it gives -1 and below zero it gives
// -2, so callers can tell the two out-of-range sides apart.
TEST(Grid, RowIdsAndTheirLimits) {
    CMyExtGridWnd grid;
    threeByThree(grid);
    EXPECT_EQ(grid.GetRowID(0), 100);
    EXPECT_EQ(grid.GetRowID(2), 102);
    EXPECT_EQ(grid.GetRowID(3), -1);
    EXPECT_EQ(grid.GetRowID(-1), -2);
}

TEST(Grid, CopiesSelectedRowsWithTabsAndCrLf) {
    CMyExtGridWnd grid;
    QStandardItemModel* model = threeByThree(grid);
    grid.selectRow(0);
    // Select|Rows adds the whole of row 2 without clearing row 0, which leaves the gapped
    // selection {0, 2} that NextSelectedRow has to skip over.
    grid.selectionModel()->select(model->index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(grid.GetSelectedRowCount(), 2);
    EXPECT_EQ(grid.FirstSelectedRow(), 0);
    EXPECT_EQ(grid.NextSelectedRow(0), 2);
    // NextSelectedRow returns -1 once no selected row follows, which ends a walk started by
    // FirstSelectedRow.
    EXPECT_EQ(grid.NextSelectedRow(2), -1);
    // Cells are joined by tabs and rows by CRLF, with no CRLF after the last row, and the
    // unselected row 1 is left out.
    EXPECT_EQ(grid.SelectedRowsText(), "a\t\tc\r\nd\t\tf");
    grid.CopySelectedRows();
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()), "a\t\tc\r\nd\t\tf");

    // A picture cell copies as its number.
    model->item(0, 1)->setData(4, gridrole::Picture);
    EXPECT_EQ(grid.SelectedRowsText(), "a\t4\tc\r\nd\t\tf");
}

TEST(Grid, CopyWithoutSelectionSaysSo) {
    CMyExtGridWnd grid;
    threeByThree(grid);
    // A known clipboard text shows afterwards that a copy with nothing selected leaves the
    // clipboard alone.
    QApplication::clipboard()->setText("before");
    // Captures the message box calls, which the test reads back through calls().
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(grid.GetSelectedRowCount(), 0);
    grid.CopySelectedRows();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择记录(支持多选).");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(QApplication::clipboard()->text(), "before");
}

// What a grid posts to its owner, each event once the grid has finished the
// input: clicks and double clicks in the data area (rows or the empty space
// under them), never on the column titles or the row headers; a key on its
// release only. The second grid posts only its double click and menu.
TEST(Grid, PostsItsEventsFromTheDataAreaAfterTheInput) {
    // Runs the same input script on both grid types. Only the primary grid is expected to post
    // plain clicks and key releases.
    for (const bool primary : {true, false}) {
        SCOPED_TRACE(primary ? "CMyExtGridWnd" : "CMyExtGridWnd2");
        std::unique_ptr<CGridWndBase> grid;
        if (primary)
            grid = std::make_unique<CMyExtGridWnd>();
        else
            grid = std::make_unique<CMyExtGridWnd2>();
        auto* model = new QStandardItemModel(3, 3, grid.get());
        grid->setModel(model);
        grid->resize(320, 240);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        std::vector<int> events;
        // The -2 start value differs from the -1 that no selection gives, so a stale value shows
        // that the handler never ran.
        int selectedWhenHeard = -2;
        // Reading FirstSelectedRow inside the handler checks that the selection has already moved
        // when the owner hears the event.
        QObject::connect(grid.get(), &CGridWndBase::gridEvent, [&](int id) {
            events.push_back(id);
            selectedWhenHeard = grid->FirstSelectedRow();
        });
        // Events are posted after the input, so they arrive only once processEvents runs. The swap
        // empties the list, so each check sees only what the last action produced.
        auto heard = [&] {
            QApplication::processEvents();
            std::vector<int> out;
            out.swap(events);
            return out;
        };
        using Ids = std::vector<int>;
        const Ids click = primary ? Ids{GridClick} : Ids{};
        const QPoint row1 = grid->visualRect(model->index(1, 1)).center();
        // A point 4 pixels above the bottom of a 240-high view lies below the three rows, and the
        // ASSERT confirms no row is there.
        const QPoint below(row1.x(), grid->viewport()->height() - 4);
        ASSERT_LT(grid->rowAt(below.y()), 0);

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row1);
        EXPECT_EQ(heard(), click);
        if (primary) {
            EXPECT_EQ(selectedWhenHeard, 1); // the owner sees the new selection
        }
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, below);
        EXPECT_EQ(heard(), click);
        // Clicks on both headers and the right and middle button clicks are checked together: none
        // of them may post anything.
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(10, grid->horizontalHeader()->height() / 2));
        QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->verticalHeader()->width() / 2, row1.y()));
        QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, row1);
        QTest::mouseClick(grid->viewport(), Qt::MiddleButton, {}, row1);
        EXPECT_EQ(heard(), Ids{});

        // On the primary grid a double click gives a click first and then the double click, e.g.
        // {GridClick, GridDoubleClick}. The second grid posts its own double click id alone.
        const Ids twice = primary ? Ids{GridClick, GridDoubleClick} : Ids{Grid2DoubleClick};
        for (const QPoint at : {row1, below}) {
            // Two presses through the window system, which makes the second
            // a double click.
            QTest::mouseDClick(grid->windowHandle(), Qt::LeftButton, {},
                               grid->viewport()->mapTo(grid.get(), at));
            // The streamed y tells which of the two points failed.
            EXPECT_EQ(heard(), twice) << at.y();
        }

        // The menu event goes straight to the viewport and carries both the local and the global
        // position of row 1.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, row1, grid->viewport()->mapToGlobal(row1));
        QApplication::sendEvent(grid->viewport(), &menu);
        EXPECT_EQ(heard(), Ids{primary ? GridContextMenu : Grid2ContextMenu});

        QTest::keyPress(grid.get(), Qt::Key_Down);
        // A press alone must post nothing; the key event comes only on release.
        EXPECT_EQ(heard(), Ids{});
        QTest::keyRelease(grid.get(), Qt::Key_Down);
        // Waits four times the repeat gap, so the watch can decide that the release was not an
        // auto-repeat.
        QTest::qWait(CKeyUpWatch::kRepeatGapMs * 4);
        // A busy machine may be late with the wait that tells a release
        // from a repeat.
        if (primary) {
            // Only the primary grid is expected to post here, so only it waits, for up to 5000 ms.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, 5000));
        }
        EXPECT_EQ(heard(), primary ? Ids{GridKeyUp} : Ids{});
    }
}

// Home and End go to the first and the last row of the card and SMS lists,
// keeping the column and the horizontal scroll; with Shift they select to
// there from the row clicked.
TEST(Grid, HomeAndEndGoToTheFirstAndTheLastRow) {
    // 300 rows make the list taller than the 300-pixel view, so End and Home have to scroll to
    // reach their row.
    constexpr int kRows = 300;
    VectorRecordSource cards;
    for (int i = 0; i < kRows; ++i)
        cards.add({{0, "张" + std::to_string(i)}, {73, "Z"}});
    CPersListView pers;
    pers.setSource(&cards);
    CSMSList messages;
    for (int i = 0; i < kRows; ++i) {
        CSMSRecord r;
        r.SetField(CSMSRecord::Mobiles, "13800000000");
        r.SetField(CSMSRecord::Content, "第" + std::to_string(i) + "条");
        r.SetField(CSMSRecord::Time, "20110321093000");
        messages.Add(r, -1);
    }
    CSMSListView sms;
    sms.setList(&messages);
    for (CCardListView* view :
         {static_cast<CCardListView*>(&pers), static_cast<CCardListView*>(&sms)}) {
        SCOPED_TRACE(view->metaObject()->className());
        // Every view is refreshed and shown at the same size before the keys are tried.
        view->RefreshList(1);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        CMyExtGridWnd* grid = view->grid();
        ASSERT_EQ(view->model()->rowCount(), kRows);
        // The user scrolls a row into view and clicks it.
        auto click = [&](int row) {
            grid->scrollTo(view->model()->index(row, 0));
            const QRect cell = grid->visualRect(view->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // True only when the whole first cell of the row lies inside the viewport, not just part
        // of it.
        auto shownInFull = [&](int row) {
            return grid->viewport()->rect().contains(
                grid->visualRect(view->model()->index(row, 0)));
        };
        auto rows = [](int first, int last) {
            std::vector<int> out;
            for (int r = first; r <= last; ++r)
                out.push_back(r);
            return out;
        };
        click(2);
        // End from row 2 moves to row 299, keeps column 0, selects only that row and leaves the
        // sideways scroll at 0.
        QTest::keyClick(grid, Qt::Key_End);
        EXPECT_EQ(grid->currentIndex().row(), kRows - 1);
        EXPECT_EQ(grid->currentIndex().column(), 0);
        EXPECT_EQ(grid->SelectedRows(), rows(kRows - 1, kRows - 1));
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_TRUE(shownInFull(kRows - 1));
        QTest::keyClick(grid, Qt::Key_Home);
        EXPECT_EQ(grid->currentIndex().row(), 0);
        EXPECT_EQ(grid->SelectedRows(), rows(0, 0));
        EXPECT_TRUE(shownInFull(0));

        click(3);
        // Shift+End selects from the clicked row 3 through 299 and makes the last row current.
        QTest::keyClick(grid, Qt::Key_End, Qt::ShiftModifier);
        EXPECT_EQ(grid->SelectedRows(), rows(3, kRows - 1));
        EXPECT_EQ(grid->currentIndex().row(), kRows - 1);
        click(5);
        // The anchor is the newly clicked row 5, not the earlier current row, so Shift+Home
        // selects rows 0 to 5.
        QTest::keyClick(grid, Qt::Key_Home, Qt::ShiftModifier);
        EXPECT_EQ(grid->SelectedRows(), rows(0, 5));
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        // Shift is up again, for the application and the tests after this one.
        QTest::keyRelease(grid, Qt::Key_Shift);
    }
}

// The keys that move between rows keep the sideways scroll of the card and
// SMS lists, with the clicked column scrolled out of view.
TEST(Grid, RowKeysKeepTheSidewaysScroll) {
    constexpr int kRows = 300;
    VectorRecordSource cards;
    for (int i = 0; i < kRows; ++i)
        cards.add({{0, "张" + std::to_string(i)}, {73, "Z"}});
    CPersListView pers;
    pers.setSource(&cards);
    CUnitListView units;
    units.setSource(&cards);
    CSMSList messages;
    for (int i = 0; i < kRows; ++i) {
        CSMSRecord r;
        r.SetField(CSMSRecord::Mobiles, "13800000000");
        r.SetField(CSMSRecord::Time, "20110321093000");
        // These messages have no content, unlike those in the previous test.
        messages.Add(r, -1);
    }
    CSMSListView sms;
    sms.setList(&messages);
    for (CCardListView* view :
         {static_cast<CCardListView*>(&pers), static_cast<CCardListView*>(&units),
          static_cast<CCardListView*>(&sms)}) {
        SCOPED_TRACE(view->metaObject()->className());
        view->RefreshList(1);
        view->resize(400, 300);
        view->show();
        // Each of the three views goes through the same shared row-key check.
        expectRowKeysKeepTheSidewaysScroll(view->grid(), 0);
        view->hide();
    }
}

// Fixture with four cards, of which one is hidden by some tests; each add returns the card's id,
// which the view uses as its row id.
class PersListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0 name, 14 sex, 72 modified, 73 search key, 75 state, 79 importance
        zhang = cards.add({{0, "张三"}, {73, "ZS"}, {14, "1"}, {79, "3"}});
        li = cards.add({{0, "李四"}, {73, "LS"}, {75, "DE"}, {14, "2"}});
        wang = cards.add({{0, "王五"}, {73, "WW"}, {79, "6"}});
        anna = cards.add({{0, "Anna"}, {73, "ANNA"}});
        view.setSource(&cards);
        view.RefreshList(1);
    }
    std::string cell(int row, int column) {
        return fromQString(view.model()->data(view.model()->index(row, column)).toString());
    }
    // Lists the row ids in display order, which is how the tests check filtering and sorting.
    std::vector<int> rowNumbers() {
        std::vector<int> out;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            out.push_back(view.grid()->GetRowID(r));
        return out;
    }

    VectorRecordSource cards;
    CPersListView view;
    int zhang = 0, li = 0, wang = 0, anna = 0;
};

TEST_F(PersListTest, RowsFollowMarksTabsAndCount) {
    EXPECT_EQ(rowNumbers(), (std::vector<int>{zhang, li, wang, anna}));
    // The corner text shows the row count in parentheses.
    EXPECT_EQ(view.grid()->CornerText(), "(4)");
    // Column 10 shows the sex field 14: "1" appears as 男 and "2" as 女.
    EXPECT_EQ(cell(0, 10), "男");
    EXPECT_EQ(cell(1, 10), "女");
    // Column 1's picture value follows the importance field 79: zhang's "3" gives 3, while wang's
    // "6" gives 0.
    EXPECT_EQ(view.model()->data(view.model()->index(0, 1), gridrole::Picture).toInt(), 3);
    EXPECT_EQ(view.model()->data(view.model()->index(2, 1), gridrole::Picture).toInt(), 0);
    // li has state "DE", and its name cell is expected in red.
    EXPECT_EQ(
        view.model()->data(view.model()->index(1, 0), Qt::ForegroundRole).value<QBrush>().color(),
        QColor(255, 0, 0));

    // With wang hidden, the "WX" tab is left with no rows and the corner shows "(0)".
    cards.cards[2].shown = false;
    view.tabs()->setCurrentIndex(13); // "WX"
    view.RefreshList(0);
    EXPECT_TRUE(rowNumbers().empty());
    EXPECT_EQ(view.grid()->CornerText(), "(0)");
    view.tabs()->setCurrentIndex(2); // "AB"
    view.RefreshList(0);
    EXPECT_EQ(rowNumbers(), (std::vector<int>{anna}));

    // A new card stands at the top whatever the tab.
    int zhao = cards.add({{0, "赵六"}, {73, "ZL"}});
    // InsertCardRow puts the new card on top even though its key "ZL" does not match the current
    // "AB" tab, and the count grows to 2.
    view.InsertCardRow(zhao);
    EXPECT_EQ(rowNumbers(), (std::vector<int>{zhao, anna}));
    EXPECT_EQ(view.grid()->CornerText(), "(2)");
}

TEST_F(PersListTest, SortByNameSurvivesRefreshAndInsertGoesOnTop) {
    view.grid()->sortByColumn(0, Qt::AscendingOrder);
    // Latin before Han, Han by pinyin: li, wang, zhang.
    EXPECT_EQ(rowNumbers(), (std::vector<int>{anna, li, wang, zhang}));
    // A refresh keeps the sort that is already applied.
    view.RefreshList(1);
    EXPECT_EQ(rowNumbers(), (std::vector<int>{anna, li, wang, zhang}));
    view.grid()->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(rowNumbers(), (std::vector<int>{zhang, wang, li, anna}));
    int bai = cards.add({{0, "白"}, {73, "B"}});
    // Even under a descending name sort, where 白 might sort elsewhere, the inserted card goes to
    // row 0.
    view.InsertCardRow(bai);
    EXPECT_EQ(view.grid()->GetRowID(0), bai);
}

TEST_F(PersListTest, SortKeepsTheSelectedCardsAndTheCurrentCell) {
    CMyExtGridWnd* grid = view.grid();
    // zhang and wang selected, wang current.
    grid->selectRow(0);
    // setCurrentIndex with Select|Rows adds all of row 2 (wang) and makes column 4 current, so
    // zhang and wang are both selected.
    grid->selectionModel()->setCurrentIndex(
        view.model()->index(2, 4), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->sortByColumn(0, Qt::AscendingOrder);
    ASSERT_EQ(rowNumbers(), (std::vector<int>{anna, li, wang, zhang}));
    std::vector<int> selected;
    for (int row : grid->SelectedRows())
        selected.push_back(grid->GetRowID(row));
    // The selection follows the cards, not the row numbers: after the sort, wang is at row 2 and
    // zhang at row 3.
    EXPECT_EQ(selected, (std::vector<int>{wang, zhang}));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    EXPECT_EQ(grid->currentIndex().column(), 4);
    // Every cell of a selected row stays selected.
    EXPECT_TRUE(grid->selectionModel()->isSelected(view.model()->index(3, 18)));

    grid->selectAll();
    grid->sortByColumn(0, Qt::DescendingOrder);
    // A select-all still covers all 4 rows after the descending sort.
    EXPECT_EQ(grid->GetSelectedRowCount(), 4);
    EXPECT_EQ(rowNumbers(), (std::vector<int>{zhang, wang, li, anna}));
}

TEST_F(PersListTest, UpdateRowRereadsTheCardAndCopyUsesShownTexts) {
    cards.cards[0].fields[14] = "";
    cards.cards[0].fields[79] = "5";
    view.UpdateRow(0);
    // Row 99 does not exist, and the call must change nothing.
    view.UpdateRow(99); // ignored
    EXPECT_EQ(cell(0, 10), "");
    view.grid()->selectRow(1);
    std::string line = view.grid()->SelectedRowsText();
    // The first two fields of li's copied line are its name and the picture number 0, since li has
    // no importance field.
    EXPECT_EQ(line.substr(0, line.find('\t', line.find('\t') + 1)), "李四\t0");
    // 18 tabs mean all 19 columns are copied.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 18);
}

TEST_F(PersListTest, ClickOnARowWhoseCardIsGoneWarns) {
    // Makes li current and then removes its card from the source, so the click looks up a UID that
    // no longer exists.
    view.grid()->setCurrentIndex(view.model()->index(1, 0));
    cards.cards.erase(cards.cards.begin() + 1);
    ScriptedMessageBoxes boxes;
    // Emitting the signal by hand stands for a click without needing real mouse input.
    emit view.grid()->gridEvent(GridClick);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "名片库中没有找到该名片UID (" + std::to_string(li) + ")!");
}

TEST_F(PersListTest, ContextMenuRunsTheCommandsItNames) {
    std::vector<int> sent;
    // The personal list's own ids of "发送邮件" and "增加名片".
    constexpr int mailItem = 32806;
    constexpr int addItem = 32878;
    // The host gets a command sink that records ids, and an enabling test that refuses only
    // ID_ADD_PERS_CARD.
    view.setHost({[&](int id) { sent.push_back(id); },
                  [](int id) { return id != ID_ADD_PERS_CARD; },
                  {},
                  {}});
    std::unique_ptr<QMenu> menu = view.buildContextMenu();
    // Menu actions are found by the resourceName of their id.
    QAction* mail = menu->findChild<QAction*>(resourceName(mailItem));
    ASSERT_NE(mail, nullptr);
    mail->trigger();
    // The item's own id is the frame's search box id; the item sends its mail command.
    static_assert(mailItem == ID_SEARCH_BOX);
    // Triggering the item sends ID_MAIL_PERS_CARDS to the host, not the item's own id.
    EXPECT_EQ(sent, (std::vector<int>{ID_MAIL_PERS_CARDS}));
    // The add item is expected to be disabled, following the host's refusal of ID_ADD_PERS_CARD.
    EXPECT_FALSE(menu->findChild<QAction*>(resourceName(addItem))->isEnabled());
}
