// The general list control of the dialogs and pages: sorting, copy, columns
// and stored layouts, header rules, in-place editing, the report list and the
// column dialogs.
#include "lists/GfxListCtrl.h"
#include "lists/GfxColumnDlgs.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListSorter.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/ReportListCtrl.h"
#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "tests/gui/RecordingPaintDevice.h"
#include "tests/gui/TipPointer.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A list with a hidden id column 0 and `count` visible text columns
// 1..count (sortable), rows given as cell texts of the visible columns.
void setUp(CGfxListCtrl& list, int count, const std::vector<std::vector<std::string>>& rows,
           std::vector<uint32_t> extraFlags = {}) {
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    std::vector<int> order{0};
    for (int id = 1; id <= count; ++id) {
        const uint32_t extra = size_t(id - 1) < extraFlags.size() ? extraFlags[size_t(id - 1)] : 0;
        columns.AddColumn(id, "C" + std::to_string(id), std::nullopt, 0, 60,
                          gfxcol::kSortable | extra);
        order.push_back(id);
    }
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    for (size_t r = 0; r < rows.size(); ++r) {
        list.InsertRow(static_cast<int>(r), 100 + static_cast<int>(r));
        list.SetItemText(static_cast<int>(r), 0, "#" + std::to_string(r));
        for (size_t c = 0; c < rows[r].size(); ++c)
            list.SetItemText(static_cast<int>(r), static_cast<int>(c) + 1, rows[r][c]);
    }
}

std::vector<std::string> column(const CGfxListCtrl& list, int c) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.GetRowCount(); ++r)
        texts.push_back(list.GetCellText(r, c));
    return texts;
}

std::string clipboardText() {
    return fromQString(QApplication::clipboard()->text());
}

// The open cell editor; editors closed before are gone once their deferred
// deletion has run.
template <class T>
T* editorOf(const CGfxListCtrl& list) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return findByResourceId<T>(list.viewport(), gfxids::kCellEditor);
}

// The pointer moves over a widget with no button down, as the window system
// reports it.
void hover(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// --- sorting -----------------------------------------------------------------

TEST(GfxSort, LeadingNumbersReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* text;
        int64_t number;
        int64_t currency;
    };
    const Case cases[] = {{"12.5", 12, 125},
                          {"1.234", 1, 1234},
                          {"1,200", 1, 1},
                          {" -7 and words", -7, -7},
                          {"x", 0, 0},
                          {"", 0, 0},
                          {"+42abc", 42, 42},
                          {"13912345678", 13912345678, 13912345678},
                          {"99999999999999999999", INT64_MAX, INT64_MAX},
                          {"-99999999999999999999", INT64_MIN, INT64_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(gfxLeadingNumber(c.text), c.number) << c.text;
        EXPECT_EQ(gfxCurrencyNumber(c.text), c.currency) << c.text;
    }
}

TEST(GfxSort, OrdersByKindAndKeepsEqualRowsInPlace) {
    const std::vector<std::string> mixed = {"10", "9", "x"};
    EXPECT_EQ(gfxSortOrder(mixed, GfxSortKind::Numeric, true), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(gfxSortOrder(mixed, GfxSortKind::Text, true), (std::vector<int>{0, 1, 2}));
    const std::vector<std::string> amounts = {"1.234", "12.5"};
    EXPECT_EQ(gfxSortOrder(amounts, GfxSortKind::Currency, true), (std::vector<int>{1, 0}));
    EXPECT_EQ(gfxSortOrder(amounts, GfxSortKind::Numeric, true), (std::vector<int>{0, 1}));
    // Mobile numbers beyond 32 bits.
    const std::vector<std::string> mobiles = {"13912345678", "2147483648", "15800000000"};
    EXPECT_EQ(gfxSortOrder(mobiles, GfxSortKind::Numeric, true), (std::vector<int>{1, 0, 2}));
    // Equal texts compare equal: they keep their order either way.
    const std::vector<std::string> same = {"张三", "", "张三", "", "李四"};
    EXPECT_EQ(gfxSortOrder(same, GfxSortKind::Text, true), (std::vector<int>{1, 3, 4, 0, 2}));
    EXPECT_EQ(gfxSortOrder(same, GfxSortKind::Text, false), (std::vector<int>{0, 2, 4, 1, 3}));
}

TEST(GfxSort, HeaderClicksSortByTheColumnsKindAndRowsKeepTheirData) {
    CGfxListCtrl list;
    setUp(list, 3, {{"b", "10", "x"}, {"a", "x", "y"}, {"c", "9", "z"}}, {0, gfxcol::kNumeric, 0});
    // Column 3 cannot be sorted by a click.
    list.ColumnManager()->definitions()[3].dwdata &= ~gfxcol::kSortable;
    list.ApplyColumns();
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();

    // Sortable columns start as "last sorted ascending": the first click
    // sorts descending, the next ascending.
    header->sectionClicked(2);
    EXPECT_EQ(column(list, 2), (std::vector<std::string>{"10", "9", "x"}));
    EXPECT_EQ(header->SortColumn(), 2);
    header->sectionClicked(2);
    EXPECT_EQ(column(list, 2), (std::vector<std::string>{"x", "9", "10"}));
    for (int r = 0; r < list.GetRowCount(); ++r)
        EXPECT_EQ(list.GetItemData(r), 100 + std::stoi(list.GetItemText(r, 0).substr(1))) << r;

    header->sectionClicked(3);
    EXPECT_EQ(column(list, 2), (std::vector<std::string>{"x", "9", "10"}));
    EXPECT_EQ(header->SortColumn(), 2);

    // Click, then "降序排序" from the menu, then a click: descending by the
    // command, then ascending.
    header->sectionClicked(1);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"c", "b", "a"}));
    list.SetMenuColumn(1);
    list.OnCommand(gfxids::kSortAscending);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c"}));
    list.OnCommand(gfxids::kSortDescending);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"c", "b", "a"}));
    header->sectionClicked(1);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c"}));

    // Outside every column the menu's sort commands do nothing; without
    // GLS_SORT they are disabled and clicks do not sort.
    list.SetMenuColumn(-1);
    list.OnCommand(gfxids::kSortDescending);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c"}));
    list.ModifyGfxStyle(GLS_SORT, 0);
    EXPECT_FALSE(list.CommandEnabled(gfxids::kSortAscending));
    header->sectionClicked(1);
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"a", "b", "c"}));
}

// A real click on the title of a column that does not sort leaves the arrow
// where it was; a sort brings the selected row into view up or down only.
TEST(GfxSort, AClickOnAnUnsortedTitleLeavesTheArrowAndASortScrollsOnlyUpOrDown) {
    CGfxListCtrl list;
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 40; ++r)
        rows.push_back({std::to_string(r % 7), "x", "y", "z", "w"});
    setUp(list, 5, rows);
    list.ColumnManager()->definitions()[3].dwdata &= ~gfxcol::kSortable;
    list.ApplyColumns();
    list.resize(160, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    QWidget* hv = header->viewport();
    auto centre = [&](int column) {
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      header->height() / 2);
    };
    QTest::mouseClick(hv, Qt::LeftButton, Qt::NoModifier, centre(1));
    ASSERT_EQ(header->SortColumn(), 1);
    const bool order = header->SortAscending();
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    QTest::mouseClick(hv, Qt::LeftButton, Qt::NoModifier, centre(3));
    EXPECT_EQ(header->SortColumn(), 1);
    EXPECT_EQ(header->SortAscending(), order);
    EXPECT_FALSE(header->IsOwnerDrawn(3)) << "the unsorted title took the sorted look";

    // The last row selected, the view scrolled to the far right and the top:
    // the sort brings the row into view and keeps the sideways scroll.
    list.SelectRow(list.GetRowCount() - 1);
    list.verticalScrollBar()->setValue(0);
    list.horizontalScrollBar()->setValue(list.horizontalScrollBar()->maximum());
    const int sideways = list.horizontalScrollBar()->value();
    ASSERT_GT(sideways, 0);
    list.SortByColumn(2, true);
    EXPECT_EQ(list.horizontalScrollBar()->value(), sideways);
    const int row = list.FirstSelectedRow();
    const QRect rect = list.visualRect(list.model()->index(row, 1));
    EXPECT_GE(rect.top(), 0);
    EXPECT_LE(rect.bottom(), list.viewport()->height());
}

TEST(GfxSort, TheSelectionFollowsItsRows) {
    CGfxListCtrl list;
    setUp(list, 1, {{"b"}, {"c"}, {"a"}});
    list.SelectRow(2);
    list.SortByColumn(1, true);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{0});
    EXPECT_EQ(list.GetItemData(0), 102);
}

// Every other row of 60,000 selected, then sorted: the selection is read
// from its ranges in one pass (row by row against every range it took
// minutes), partial ranges count only when they cover the whole row.
TEST(GfxSort, ManyScatteredSelectedRowsAreReadInLinearTime) {
    CGfxListCtrl list;
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 60000; ++r)
        rows.push_back({std::to_string(60000 - r)});
    // A numeric column, so the smallest selected number ("2") sorts first.
    setUp(list, 1, rows, {gfxcol::kNumeric});
    QItemSelection selection;
    for (int r = 0; r < 60000; r += 2)
        selection.select(list.model()->index(r, 0), list.model()->index(r, 1));
    // Half of row 1: not a selected row.
    selection.select(list.model()->index(1, 1), list.model()->index(1, 1));
    Deadline deadline(60);
    list.selectionModel()->select(selection, QItemSelectionModel::Select);
    std::vector<int> expected;
    for (int r = 0; r < 60000; r += 2)
        expected.push_back(r);
    EXPECT_EQ(list.SelectedRows(), expected);
    list.SortByColumn(1, true);
    const std::vector<int> after = list.SelectedRows();
    ASSERT_EQ(after.size(), 30000u);
    EXPECT_EQ(list.GetItemData(after.front()), 100 + 59998);
}

// --- copy --------------------------------------------------------------------

TEST(GfxList, CopiesSelectedRowsWithTabsAndSingleLineFeeds) {
    CGfxListCtrl list;
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 6; ++r)
        rows.push_back({"a" + std::to_string(r), "", "c", "d", "e"});
    setUp(list, 5, rows);
    list.SelectRow(2);
    list.SelectRow(5, false);
    // The zero-width first column leads every line; no line feed at the end.
    EXPECT_EQ(list.RowsText(true), "#2\ta2\t\tc\td\te\n#5\ta5\t\tc\td\te");
    ASSERT_TRUE(list.CopyRowsToClipboard(true));
    EXPECT_EQ(clipboardText(), "#2\ta2\t\tc\td\te\n#5\ta5\t\tc\td\te");

    // The cells come in the order the user sees the columns.
    list.GetHeaderCtrl()->moveSection(1, 5);
    EXPECT_EQ(list.RowsText(true), "#2\t\tc\td\te\ta2\n#5\t\tc\td\te\ta5");
}

// The wait cursor shows while the cells are read and until the clipboard
// holds the text, and goes afterwards.
TEST(GfxList, TheWaitCursorShowsUntilTheClipboardHoldsTheCopy) {
    CGfxListCtrl list;
    setUp(list, 2, {{"a", "b"}, {"c", "d"}});
    auto waiting = [] {
        const QCursor* cursor = QApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::WaitCursor;
    };
    int cellsRead = 0, cellsReadWaiting = 0;
    list.SetItemTextCallback([&](int row, int id, int64_t) {
        ++cellsRead;
        cellsReadWaiting += waiting();
        return std::to_string(row) + ":" + std::to_string(id);
    });
    std::vector<bool> clipboardWritesWaiting;
    const QMetaObject::Connection written =
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged,
                         [&] { clipboardWritesWaiting.push_back(waiting()); });
    list.SelectRow(0);
    list.SelectRow(1, false);
    ASSERT_TRUE(list.CopyRowsToClipboard(true));
    QObject::disconnect(written);
    EXPECT_EQ(clipboardText(), "0:0\t0:1\t0:2\n1:0\t1:1\t1:2");
    EXPECT_EQ(cellsRead, 6);
    EXPECT_EQ(cellsReadWaiting, cellsRead);
    EXPECT_EQ(clipboardWritesWaiting, std::vector<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(GfxList, ReportListCopiesACellOfTheFirstSelectedRow) {
    CReportListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a0", "b0"}, {"a1", ""}, {"a2", "b2"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    COwnerDrawMenu none;
    list.BuildCopyMenu(none);
    EXPECT_EQ(none.menu().style(), QApplication::style()); // plain, not owner-drawn
    EXPECT_FALSE(none.Item(gfxids::kCopyCell)->isEnabled());
    EXPECT_FALSE(none.Item(gfxids::kEditCopy)->isEnabled());
    QApplication::clipboard()->setText("before");
    EXPECT_FALSE(list.CopyRows());
    EXPECT_EQ(clipboardText(), "before");

    list.SelectRow(2);
    list.SelectRow(1, false);
    COwnerDrawMenu menu(&list);
    list.BuildCopyMenu(menu);
    EXPECT_EQ(menu.Item(gfxids::kCopyCell)->text(), toQString("复制当前格"));
    EXPECT_TRUE(menu.Item(gfxids::kEditCopy)->isEnabled());

    // The pointer over row 0, column 1: the lower-numbered selected row's cell.
    const QPoint overRow0 = list.GetCellRect(0, 1).center();
    EXPECT_TRUE(list.CopyCell(overRow0));
    EXPECT_EQ(clipboardText(), "a1");
    // An empty cell, or no cell under the pointer, leaves the clipboard alone.
    EXPECT_FALSE(list.CopyCell(list.GetCellRect(0, 2).center()));
    EXPECT_FALSE(list.CopyCell(QPoint(5, 190)));
    EXPECT_EQ(clipboardText(), "a1");

    EXPECT_TRUE(list.CopyRows());
    EXPECT_EQ(clipboardText(), "#1\ta1\t\n#2\ta2\tb2");
}

// The right button presses as the list view's does: on a row that is not
// selected it selects that row alone, on a selected row it keeps the
// selection, and below the rows it clears the selection, so the copy menu
// that follows grays its items. All of it at the press: the menu opens
// before the release, which goes to the menu.
TEST(GfxList, TheRightButtonSelectsAsTheListViewDoes) {
    CReportListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a0", "b0"}, {"a1", "b1"}, {"a2", "b2"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const auto rightPress = [&](QPoint at) {
        QTest::mousePress(list.viewport(), Qt::RightButton, Qt::NoModifier, at);
        const std::vector<int> atPress = list.SelectedRows();
        QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::NoModifier, at);
        EXPECT_EQ(list.SelectedRows(), atPress);
    };
    list.SelectRow(0);
    list.SelectRow(2, false);
    rightPress(list.GetCellRect(2, 1).center());
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
    rightPress(list.GetCellRect(1, 1).center());
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1}));
    rightPress(QPoint(5, 190));
    EXPECT_TRUE(list.SelectedRows().empty());
    COwnerDrawMenu menu(&list);
    list.BuildCopyMenu(menu);
    EXPECT_FALSE(menu.Item(gfxids::kEditCopy)->isEnabled());
}

// Ctrl+C in a list copies nothing: the lists copy from their menus.
TEST(GfxList, CtrlCInAListCopiesNothing) {
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report);
        std::unique_ptr<CGfxListCtrl> list =
            report ? std::make_unique<CReportListCtrl>() : std::make_unique<CGfxListCtrl>();
        setUp(*list, 2, {{"a0", "b0"}, {"a1", "b1"}});
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        list->SelectRow(1);
        list->setFocus();
        QApplication::clipboard()->setText("before");
        QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), "before");
    }
}

// A report list has the list view's own scroll bars (shown as needed, even
// with the style word's own-bars bit), and Left and Right scroll it
// sideways instead of moving a current column.
TEST(GfxList, AReportListKeepsTheListViewsScrollBarsAndArrowKeys) {
    CReportListCtrl report;
    CGfxListCtrl general;
    for (CGfxListCtrl* list : {static_cast<CGfxListCtrl*>(&report), &general}) {
        list->resize(200, 150);
        std::vector<std::vector<std::string>> rows(2, {"a", "b", "c", "d", "e", "f"});
        setUp(*list, 6, rows);
        list->ModifyGfxStyle(0, GLS_OWNSCROLLBARS);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    }
    EXPECT_EQ(report.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_FALSE(report.verticalScrollBar()->isVisible()); // two rows fit
    EXPECT_TRUE(general.verticalScrollBar()->isVisible());

    report.SelectRow(0);
    report.setFocus();
    const int column = report.CurrentColumn();
    ASSERT_GT(report.horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(&report, Qt::Key_Right);
    EXPECT_EQ(report.CurrentColumn(), column);
    EXPECT_GT(report.horizontalScrollBar()->value(), 0);
    QTest::keyClick(&report, Qt::Key_Left);
    EXPECT_EQ(report.horizontalScrollBar()->value(), 0);
}

// A report list never learns its client width, so its rows, their
// highlight, grid line and focus frame end with the last column; the general
// list's reach the right edge.
TEST(GfxList, AReportListsRowsEndWithTheLastColumn) {
    CReportListCtrl report;
    CGfxListCtrl general;
    for (CGfxListCtrl* list : {static_cast<CGfxListCtrl*>(&report), &general}) {
        list->resize(400, 150);
        setUp(*list, 2, {{"a", "b"}, {"c", "d"}});
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        list->setFocus();
        list->SelectRow(0);
    }
    const QColor highlight = general.palette().color(QPalette::Active, QPalette::Highlight);
    const auto highlightedAtRightEdge = [&](CGfxListCtrl& list) {
        const QImage image = list.viewport()->grab().toImage();
        const int y = list.rowViewportPosition(0) + list.rowHeight(0) / 2;
        return image.pixelColor(list.viewport()->width() - 10, y) == highlight;
    };
    EXPECT_TRUE(highlightedAtRightEdge(general));
    EXPECT_FALSE(highlightedAtRightEdge(report));
    EXPECT_EQ(general.FocusFrameRect().right(), general.viewport()->width() - 1);
    EXPECT_EQ(report.FocusFrameRect().right(), 60 + 60 - 1);
}

TEST(GfxList, ReportListLeavesColumnClicksToItsOwner) {
    CReportListCtrl list;
    setUp(list, 1, {{"b"}, {"a"}});
    std::vector<int> clicked;
    QObject::connect(&list, &CGfxListCtrl::columnClicked, [&](int c) { clicked.push_back(c); });
    list.GetHeaderCtrl()->sectionClicked(1);
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(column(list, 1), (std::vector<std::string>{"b", "a"}));
}

// --- columns, flags and the header ---------------------------------------------

TEST(GfxList, ColumnIdsBeyond31KeepTheirOwnFlags) {
    CGfxListCtrl list;
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    columns.AddColumn(1, "one", std::nullopt, 0, 60, gfxcol::kSortable);
    columns.AddColumn(33, "thirty-three", std::nullopt, 0, 60,
                      gfxcol::kSortable | gfxcol::kNumeric | gfxcol::kFixedWidth | gfxcol::kEdit);
    const int order[] = {0, 1, 33};
    columns.SetColumnOrder(order);
    list.ApplyColumns();
    EXPECT_EQ(list.ColumnFlags(1), gfxcol::kSortable);
    EXPECT_FALSE(list.HasEditor(1));
    EXPECT_TRUE(list.HasEditor(2));
    EXPECT_EQ(list.GetHeaderCtrl()->sectionResizeMode(1), QHeaderView::Interactive);
    EXPECT_EQ(list.GetHeaderCtrl()->sectionResizeMode(2), QHeaderView::Fixed);
    EXPECT_EQ(list.GetHeaderCtrl()->sectionResizeMode(0), QHeaderView::Fixed);

    // The arrow follows the sorted column unless its flags say none.
    list.ColumnManager()->definitions()[1].dwdata |= gfxcol::kNoArrow;
    list.ApplyColumns();
    list.SortByColumn(2, true);
    EXPECT_TRUE(list.GetHeaderCtrl()->ShowsArrow());
    list.SortByColumn(1, true);
    EXPECT_FALSE(list.GetHeaderCtrl()->ShowsArrow());
    EXPECT_EQ(list.GetHeaderCtrl()->SortColumn(), 1);
}

TEST(GfxList, MovingAColumnNeverChangesWhatALogicalColumnReads) {
    CGfxListCtrl list;
    setUp(list, 4, {{"1a", "1b", "1c", "1d"}, {"2a", "2b", "2c", "2d"}});
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    header->moveSection(4, 1); // the user drags column 4 to the front
    EXPECT_EQ(header->logicalIndex(1), 4);
    EXPECT_EQ(list.GetItemText(1, 2), "2b");
    EXPECT_EQ(list.GetCellText(0, 4), "1d");
    EXPECT_EQ(list.GetColumnId(4), 4);

    // The first column stays first: dragging it, or dropping before it.
    header->moveSection(0, 3);
    EXPECT_EQ(header->visualIndex(0), 0);
    header->moveSection(header->visualIndex(2), 0);
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(header->visualIndex(2), 1);

    // The manager learns the order the user sees; applying shows it anew
    // with the item texts still in their columns.
    ASSERT_TRUE(list.ColumnManager()->ReadFromList(list));
    EXPECT_EQ(list.ColumnManager()->order(), (std::vector<int>{0, 2, 4, 1, 3}));
    list.ApplyColumns();
    EXPECT_EQ(list.GetColumnId(1), 2);
    EXPECT_EQ(list.GetItemText(0, 1), "1b");
    EXPECT_EQ(list.GetItemText(0, 2), "1d");
}

// The header items are read from the last to the first: of an id shown
// twice, the first item's width is the one that stays.
TEST(GfxList, ReadingTheHeaderKeepsTheFirstWidthOfADoubledId) {
    CGfxListCtrl list;
    setUp(list, 2, {});
    const int order[] = {0, 1, 2, 1};
    list.ColumnManager()->SetColumnOrder(order);
    list.ApplyColumns();
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    header->resizeSection(1, 50);
    header->resizeSection(3, 90);
    ASSERT_TRUE(list.ColumnManager()->ReadFromList(list));
    EXPECT_EQ(list.ColumnManager()->order(), (std::vector<int>{0, 1, 2, 1}));
    EXPECT_EQ(list.ColumnManager()->definitions()[1].width, 50);
}

TEST(GfxList, ColumnsNarrowerThan16AreRefusedExceptTheFirst) {
    CGfxListCtrl list;
    setUp(list, 2, {});
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    header->resizeSection(1, 10);
    EXPECT_EQ(header->sectionSize(1), 60);
    header->resizeSection(1, 16);
    EXPECT_EQ(header->sectionSize(1), 16);
    header->resizeSection(0, 30);
    header->resizeSection(0, 3);
    EXPECT_EQ(header->sectionSize(0), 3);
}

TEST(GfxList, StyleWordAndEnterAsDoubleClick) {
    CGfxListCtrl list;
    EXPECT_EQ(list.GetGfxStyle(), 0x793Fu);
    list.ModifyGfxStyle(0, 0x211F);
    EXPECT_EQ(list.GetGfxStyle(), 0x793Fu);

    setUp(list, 1, {{"a"}});
    std::vector<int> doubleClicks;
    QObject::connect(&list, &CGfxListCtrl::itemDoubleClicked,
                     [&](int r) { doubleClicks.push_back(r); });
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(doubleClicks, std::vector<int>{-1});
    list.SelectRow(0);
    QTest::keyClick(&list, Qt::Key_Enter);
    EXPECT_EQ(doubleClicks, (std::vector<int>{-1, 0}));
}

TEST(GfxList, EnterInTheListDoesNotCloseItsDialog) {
    QDialog dialog;
    auto* list = new CGfxListCtrl(&dialog);
    setUp(*list, 1, {{"a"}});
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    int doubleClicks = 0;
    QObject::connect(list, &CGfxListCtrl::itemDoubleClicked, [&] { ++doubleClicks; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(dialog.isVisible());
    // Without GLS_ENTERDBLCLK the key reaches the dialog's default button.
    list->ModifyGfxStyle(GLS_ENTERDBLCLK, 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(GfxList, ImageCellsAndHeaderImagesComeFromTheImageLists) {
    CImageList images;
    images.imageSize = QSize(16, 16);
    for (QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        images.images.push_back(image);
    }
    CGfxListCtrl list;
    setUp(list, 2, {{"2", "x"}, {"none", "y"}, {"7", "z"}, {"", "w"}},
          {gfxcol::kImage | gfxcol::kHeaderImage, 0});
    list.ColumnManager()->definitions()[1].image = 1;
    list.ColumnManager()->definitions()[2].dwdata |= gfxcol::kHeaderImage;
    list.ColumnManager()->definitions()[2].image = 12;
    list.ApplyColumns();
    list.SetCellImageList(&images).SetHeaderImageList(&images);
    const QAbstractItemModel* model = list.model();
    auto pixel = [](const QVariant& v) { return v.value<QPixmap>().toImage().pixel(0, 0); };
    EXPECT_FALSE(model->index(0, 1).data().isValid());
    EXPECT_EQ(pixel(model->index(0, 1).data(Qt::DecorationRole)), qRgb(0, 0, 255));
    // A text without a number shows image 0; a number beyond the list, none.
    EXPECT_EQ(pixel(model->index(1, 1).data(Qt::DecorationRole)), qRgb(255, 0, 0));
    EXPECT_FALSE(model->index(2, 1).data(Qt::DecorationRole).isValid());
    // An empty text shows no image at all.
    EXPECT_FALSE(model->index(3, 1).data(Qt::DecorationRole).isValid());
    // Without GLS_IMAGECELLS the cell shows its text.
    list.ModifyGfxStyle(GLS_IMAGECELLS, 0);
    EXPECT_EQ(model->index(0, 1).data().toString(), "2");
    // Header image items carry the image's number as "%d_" and are drawn
    // by the header (GfxHeader.OwnerDrawnItems...).
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "1_");
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "12_");
    EXPECT_TRUE(list.GetHeaderCtrl()->IsOwnerDrawn(1));
    EXPECT_FALSE(list.GetHeaderCtrl()->IsOwnerDrawn(0));
}

TEST(GfxList, RowsDrawTheirStateImageAndSmallIconACutRowHalfBlended) {
    auto filled = [](QSize size, std::initializer_list<QRgb> colours) {
        CImageList images;
        images.imageSize = size;
        for (QRgb colour : colours) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(colour);
            images.images.push_back(image);
        }
        return images;
    };
    const CImageList icons = filled(QSize(16, 16), {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    const CImageList states = filled(QSize(10, 16), {qRgb(0, 255, 0), qRgb(0, 128, 0)});
    CGfxListCtrl list;
    list.resize(300, 150);
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "C0", std::nullopt, 0, 80, 0);
    columns.AddColumn(1, "C1", std::nullopt, 0, 60, 0);
    const int order[] = {0, 1};
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    for (int r = 0; r < 5; ++r)
        list.InsertRow(r, r);
    list.SetSmallImageList(&icons).SetStateImageList(&states);
    for (int r = 0; r < 5; ++r)
        list.SetItemImage(r, r == 3 ? 1 : 0);
    list.SetItemState(1, LVIS_CUT, LVIS_CUT);
    list.SetItemState(4, LVIS_DROPHILITED, LVIS_DROPHILITED);
    list.SetItemState(2, 0x2000, LVIS_STATEIMAGEMASK);
    list.SetItemImage(2, -1);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.clearSelection();
    list.setCurrentIndex({});
    const QImage shot = list.viewport()->grab().toImage();
    const QRgb base = list.palette().color(QPalette::Base).rgb();
    auto at = [&](int row, int x) {
        return shot.pixel(list.GetCellRect(row, 0).left() + x, list.GetCellRect(row, 0).top() + 3) |
               0xFF000000u;
    };
    // The state image sits at the row's left, the icon after it.
    EXPECT_EQ(at(0, 2), base | 0xFF000000u);
    EXPECT_EQ(at(0, 12), qRgb(255, 0, 0) | 0xFF000000u);
    EXPECT_EQ(at(3, 12), qRgb(0, 0, 255) | 0xFF000000u);
    EXPECT_EQ(at(2, 2), qRgb(0, 128, 0) | 0xFF000000u);
    EXPECT_EQ(at(2, 12), base | 0xFF000000u);
    EXPECT_EQ(at(0, 26), base | 0xFF000000u);
    // A cut row's icon: half the background over it.
    const QRgb cut = at(1, 12);
    EXPECT_NEAR(qRed(cut), (255 + qRed(base)) / 2, 2);
    EXPECT_NEAR(qGreen(cut), qGreen(base) / 2, 2);
    EXPECT_NEAR(qBlue(cut), qBlue(base) / 2, 2);
    // A drop-highlighted row is highlighted, its icon half blended into the
    // highlight.
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    const QRect cell = list.GetCellRect(4, 1);
    EXPECT_EQ(shot.pixel(cell.right() - 2, cell.top() + 3) | 0xFF000000u, highlight.rgb());
    const QRgb dropped = at(4, 12);
    EXPECT_NEAR(qRed(dropped), (255 + highlight.red()) / 2, 2);
    EXPECT_NEAR(qBlue(dropped), highlight.blue() / 2, 2);
}

TEST(GfxList, OwnerTextFontAndColourAreModelRoles) {
    CGfxListCtrl list;
    setUp(list, 2, {{"own", ""}, {"", ""}});
    const QAbstractItemModel* model = list.model();
    // Without callbacks: the item texts, the list's own font.
    EXPECT_EQ(model->index(0, 1).data().toString(), "own");
    EXPECT_FALSE(model->index(0, 1).data(Qt::FontRole).isValid());

    list.SetItemTextCallback([](int row, int id, int64_t data) {
        return std::to_string(row) + ":" + std::to_string(id) + ":" + std::to_string(data);
    });
    std::vector<int> askedIds;
    list.SetCellInfoCallback([&](CGfxExInfo& info) {
        if (info.kind != NTEX_ITEMINFO)
            return false;
        askedIds.push_back(info.columnId);
        info.flags = info.row == 1 ? (GFX_BOLD | GFX_TEXTCOLOUR) : 0;
        info.textColour = Qt::red;
        return info.row == 1;
    });
    EXPECT_EQ(list.GetCellText(1, 2), "1:2:101");
    EXPECT_EQ(model->index(1, 2).data().toString(), "1:2:101");
    EXPECT_TRUE(model->index(1, 2).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model->index(1, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model->index(0, 2).data(Qt::FontRole).isValid());
    EXPECT_EQ(askedIds.back(), 2);
    // With GLS_ROWEXINFO the first column's answer holds for the row.
    list.ModifyGfxStyle(0, GLS_ROWEXINFO);
    model->index(1, 2).data(Qt::FontRole);
    EXPECT_EQ(askedIds.back(), 0);
    // Without GLS_EXINFO the owner is not asked.
    list.ModifyGfxStyle(GLS_EXINFO, 0);
    const size_t asked = askedIds.size();
    EXPECT_FALSE(model->index(1, 2).data(Qt::FontRole).isValid());
    EXPECT_EQ(askedIds.size(), asked);
}

// --- stored layouts ------------------------------------------------------------

namespace {
CGfxColumnManager pickerColumns() {
    CGfxColumnManager columns;
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    columns.AddColumn(1, "姓名", std::nullopt, 0, 80, gfxcol::kSortable);
    columns.AddColumn(2, "单位", std::nullopt, 0, 180, gfxcol::kSortable);
    columns.AddColumn(7, "移动电话", std::nullopt, 0, 120, gfxcol::kSortable);
    const int order[] = {0, 1, 2, 7};
    columns.SetColumnOrder(order);
    return columns;
}
} // namespace

TEST(GfxLayout, ALayoutWithoutNumDefIsIgnored) {
    TempDir dir;
    writeFile(dir / "Velmoran.INI", "[PersListView]\r\nDefNum=1\r\nColDef_id_0=1\r\n"
                                    "ColDef_width_0=5\r\nDefColId 0=7\r\n[Zero]\r\nNumDef=0\r\n"
                                    "DefNum=1\r\nColDef_id_0=1\r\nColDef_width_0=5\r\n");
    for (const char* section : {"PersListView", "Zero", "Missing"}) {
        CGfxColumnManager columns = pickerColumns();
        columns.LoadFromIni(section, dir / "Velmoran.INI");
        EXPECT_EQ(columns.order(), (std::vector<int>{0, 1, 2, 7})) << section;
        EXPECT_EQ(columns.definition(1)->width, 80) << section;
        EXPECT_EQ(*columns.definition(1)->text, "姓名") << section;
    }
}

TEST(GfxLayout, AStoredLayoutSetsOrderAndDefinitionsButNeverEditors) {
    TempDir dir;
    writeFile(dir / "Velmoran.INI",
              "[PersListView]\r\nNumDef=4\r\nDefColId 0=0\r\nDefColId 1=7\r\nDefColId 2=-3\r\n"
              "DefColId 3=1\r\nDefNum=4\r\n"
              // Only the width: the texts are emptied.
              "ColDef_id_0=7\r\nColDef_width_0=90\r\n"
              // Flags: numeric and the three editor bits; the editors stay off.
              "ColDef_id_1=2\r\nColDef_dwdata_1=39\r\nColDef_text_1=公司\r\n"
              // No such column, and a negative id: skipped.
              "ColDef_id_2=40\r\nColDef_width_2=1\r\nColDef_id_3=-1\r\n");
    CGfxColumnManager columns = pickerColumns();
    columns.LoadFromIni("PersListView", dir / "Velmoran.INI");
    EXPECT_EQ(columns.order(), (std::vector<int>{0, 7, 1}));
    EXPECT_EQ(columns.definition(7)->width, 90);
    EXPECT_EQ(columns.definition(7)->text, std::optional<std::string>(""));
    EXPECT_EQ(columns.definition(2)->dwdata, 0x20u);
    EXPECT_EQ(*columns.definition(2)->text, "公司");
    EXPECT_EQ(columns.definitions().size(), 4u);
}

TEST(GfxLayout, TheProfileLayoutReadsTheSameKeys) {
    CAppProfile profile;
    profile.writeString("cfg\\UnitImportPage", "NumDef", "2");
    profile.writeString("cfg\\UnitImportPage", "DefColId 0", "0");
    profile.writeString("cfg\\UnitImportPage", "DefColId 1", "2");
    profile.writeString("cfg\\UnitImportPage", "DefNum", "1");
    profile.writeString("cfg\\UnitImportPage", "ColDef_id_0", "2");
    profile.writeString("cfg\\UnitImportPage", "ColDef_align_0", "1");
    profile.writeString("cfg\\UnitImportPage", "ColDef_text_0", "名称");
    CGfxColumnManager columns = pickerColumns();
    columns.LoadFromProfile("UnitImportPage");
    EXPECT_EQ(columns.order(), (std::vector<int>{0, 2}));
    EXPECT_EQ(columns.definition(2)->align, 1);
    EXPECT_EQ(columns.definition(2)->width, 180);
    EXPECT_EQ(*columns.definition(2)->text, "名称");

    CGfxColumnManager untouched = pickerColumns();
    untouched.LoadFromProfile("NoSuchPage");
    EXPECT_EQ(untouched.order(), (std::vector<int>{0, 1, 2, 7}));
}

// Counts of two billion in a tampered layout: only the keys that are there
// are read (one look-up per index took hours before the picker opened).
TEST(GfxLayout, HugeCountsReadOnlyTheKeysThatExist) {
    TempDir dir;
    writeFile(dir / "Velmoran.INI", "[PersListView]\r\nNumDef=2147483647\r\nDefColId 5=7\r\n"
                                    "DefColId 2=1\r\nDefColId 07=2\r\nDefNum=2147483647\r\n"
                                    "coldef_id_9=7\r\nColDef_width_9=33\r\n");
    CAppProfile profile;
    for (const auto& [k, v] : {std::pair{"NumDef", "2147483647"},
                               {"DefColId 3", "2"},
                               {"DefNum", "2147483647"},
                               {"ColDef_id_100000", "2"},
                               {"ColDef_width_100000", "44"}})
        profile.writeString("cfg\\HugePage", k, v);
    Deadline deadline(20);
    CGfxColumnManager columns = pickerColumns();
    columns.LoadFromIni("PersListView", dir / "Velmoran.INI");
    // In index order; "07" is not a key the program writes.
    EXPECT_EQ(columns.order(), (std::vector<int>{1, 7}));
    EXPECT_EQ(columns.definition(7)->width, 33);
    CGfxColumnManager fromProfile = pickerColumns();
    fromProfile.LoadFromProfile("HugePage");
    EXPECT_EQ(fromProfile.order(), (std::vector<int>{2}));
    EXPECT_EQ(fromProfile.definition(2)->width, 44);
}

TEST(GfxLayout, ApplySkipsIdsWithoutDefinitions) {
    CGfxListCtrl list;
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    columns.AddColumn(3, std::nullopt, std::nullopt, 0, 40, 32);
    columns.AddColumn(3, "second", std::nullopt, 0, 40, 32);
    EXPECT_EQ(columns.FindColumn(3), 1);
    EXPECT_FALSE(columns.definition(3)->text.has_value());
    const int order[] = {0, 9, 3};
    columns.SetColumnOrder(order);
    list.ApplyColumns();
    EXPECT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnId(1), 3);
    EXPECT_FALSE(columns.SetColumnOrder({}));
    EXPECT_TRUE(columns.order().empty());
}

// --- in-place editing ----------------------------------------------------------

namespace {
struct EditOwner {
    std::vector<std::pair<int, std::string>> setTexts; // row, text
    bool answerCombo = true;
    std::vector<std::string> choices = {"Beta", "bell"};
    int comboAsks = 0;
    std::function<void()> onComboAsk;
    bool operator()(CGfxExInfo& info) {
        if (info.kind == NTEX_SETTEXT) {
            setTexts.emplace_back(info.row, info.text);
            info.text += "!";
            return true;
        }
        if (info.kind == NTEX_COMBOLIST)
            ++comboAsks;
        if (info.kind == NTEX_COMBOLIST && onComboAsk)
            onComboAsk();
        if (info.kind == NTEX_COMBOLIST && answerCombo) {
            info.choices = choices;
            return true;
        }
        return false;
    }
};
// The list shown with the owner answering, row 0 selected.
void showForEditing(CGfxListCtrl& list, EditOwner& owner,
                    const std::vector<std::vector<std::string>>& rows, uint32_t flags) {
    list.resize(400, 200);
    setUp(list, 1, rows, {flags});
    list.SetCellInfoCallback(std::ref(owner));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
}
} // namespace

namespace {
// Looks at the popup menu that open() brings up the way the user does, then
// closes it; a menu still up after three seconds is closed all the same.
void lookAtPopup(const std::function<void()>& open, const std::function<void(QMenu&)>& look) {
    bool seen = false;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (!seen && menu->isVisible()) {
            seen = true;
            look(*menu);
        }
        if (seen || since.elapsed() > 3000)
            menu->close();
    });
    poll.start();
    open();
    EXPECT_TRUE(seen);
}

} // namespace

// The header's right-click menu and the text editor's menu come up converted:
// items 25 high and as wide as their widest text plus 42, "&" counted,
// commands grayed as the list or the editor says.
TEST(GfxList, HeaderAndEditorMenusAreOwnerDrawn) {
    CGfxListCtrl list;
    EditOwner owner;
    showForEditing(list, owner, {{"abc"}, {"b"}}, gfxcol::kEdit);
    list.ModifyGfxStyle(0, GLS_SORT);
    const QFontMetrics metrics(QApplication::font("QMenu"));
    const int height = std::max(25, metrics.height());
    struct Item {
        const char* text;
        bool enabled;
    };
    const auto check = [&](QMenu& menu, const std::vector<Item>& items) {
        ASSERT_EQ(menu.actions().size(), qsizetype(items.size()));
        int widest = 0;
        for (const Item& item : items)
            widest = std::max(widest, metrics.horizontalAdvance(toQString(item.text)) + 42);
        for (size_t i = 0; i < items.size(); ++i) {
            QAction* a = menu.actions()[qsizetype(i)];
            SCOPED_TRACE(items[i].text);
            EXPECT_EQ(fromQString(a->text()), a->isSeparator() ? "" : items[i].text);
            EXPECT_EQ(menu.actionGeometry(a).height(), a->isSeparator() ? 6 : height);
            EXPECT_EQ(menu.actionGeometry(a).width(), widest);
            if (!a->isSeparator()) {
                EXPECT_EQ(a->isEnabled(), items[i].enabled);
            }
        }
    };

    QHeaderView* header = list.GetHeaderCtrl();
    const QPoint onColumn(header->sectionViewportPosition(1) + 5, header->height() / 2);
    lookAtPopup(
        [&] {
            QTest::mousePress(header->viewport(), Qt::RightButton, {}, onColumn);
            QTest::mouseRelease(header->viewport(), Qt::RightButton, {}, onColumn);
        },
        [&](QMenu& menu) {
            check(menu, {{"升序排序", true},
                         {"降序排序", true},
                         {"", false},
                         {"定制列显示次序", true},
                         {"定制列显示格式", true}});
        });

    ASSERT_TRUE(list.EditCellText(0, 1, false));
    auto* editor = editorOf<QLineEdit>(list);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->clear();
    lookAtPopup(
        [&] {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(3, 3),
                                    editor->mapToGlobal(QPoint(3, 3)));
            QApplication::sendEvent(editor, &click);
        },
        [&](QMenu& menu) {
            check(menu, {{"撤销&U", false},
                         {"", false},
                         {"剪切&T", true},
                         {"拷贝&C", true},
                         {"粘贴&P", false}});
        });
}

// The header's menu comes with the right button's release over the header:
// for the column under the release, at the release point. A release off the
// header, the window system's request and the Menu key open none; Ctrl+A
// selects no row.
TEST(GfxList, TheHeaderMenuIsForTheColumnUnderTheRelease) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "x"}, {"b", "y"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QHeaderView* header = list.GetHeaderCtrl();
    QWidget* viewport = header->viewport();
    const auto on = [&](int column) {
        return QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2);
    };
    QPoint shownAt;
    lookAtPopup(
        [&] {
            QTest::mousePress(viewport, Qt::RightButton, {}, on(1));
            QTest::mouseRelease(viewport, Qt::RightButton, {}, on(2));
        },
        [&](QMenu& menu) { shownAt = menu.pos(); });
    EXPECT_EQ(list.MenuColumn(), 2);
    EXPECT_EQ(shownAt, viewport->mapToGlobal(on(2)));

    const auto opensNone = [](const std::function<void()>& act) {
        bool opened = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        poll.start();
        act();
        QTest::qWait(100);
        return !opened;
    };
    list.SetMenuColumn(-1);
    EXPECT_TRUE(opensNone([&] {
        QTest::mousePress(viewport, Qt::RightButton, {}, on(1));
        QTest::mouseRelease(viewport, Qt::RightButton, {}, on(1) + QPoint(0, 80));
    })) << "released off the header";
    for (const auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
        EXPECT_TRUE(opensNone([&] {
            QContextMenuEvent request(reason, on(1), viewport->mapToGlobal(on(1)));
            QApplication::sendEvent(viewport, &request);
        })) << reason;
    }
    EXPECT_EQ(list.MenuColumn(), -1);

    list.clearSelection();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(list.selectionModel()->selectedRows().isEmpty());
}

TEST(GfxEdit, TextEditsGoToTheOwnerForEverySelectedRow) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "x"}, {"b", "y"}, {"c", "z"}}, {gfxcol::kEdit, 0});
    EditOwner owner;
    list.SetCellInfoCallback(std::ref(owner));
    list.ModifyGfxStyle(0, GLS_EDITSELECTION);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    for (int r : {0, 1, 2})
        list.SelectRow(r, r == 0);
    ASSERT_TRUE(list.EditCellText(1, 1, false));
    auto* editor = editorOf<QLineEdit>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b");
    editor->setText("new");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(owner.setTexts.size(), 3u);
    EXPECT_EQ(owner.setTexts[0], (std::pair<int, std::string>{0, "new"}));
    EXPECT_EQ(owner.setTexts[2], (std::pair<int, std::string>{2, "new"}));
    EXPECT_EQ(list.GetItemText(2, 1), "new!");

    // Escape sends nothing; an unchanged text neither.
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    editor = editorOf<QLineEdit>(list);
    editor->setText("dropped");
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    QTest::keyClick(editorOf<QLineEdit>(list), Qt::Key_Return);
    EXPECT_EQ(owner.setTexts.size(), 3u);
    // A column without an editor flag opens none.
    EXPECT_FALSE(list.EditCell(0, 2, false));
}

TEST(GfxEdit, TabWalksToTheNextEditableCellAndStopsAtTheEnd) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 3, {{"a", "x", "1"}, {"b", "y", "2"}}, {gfxcol::kEdit, 0, gfxcol::kEdit});
    EditOwner owner;
    list.SetCellInfoCallback(std::ref(owner));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    QTest::keyClick(editorOf<QLineEdit>(list), Qt::Key_Tab);
    auto* editor = editorOf<QLineEdit>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "1");
    QTest::keyClick(editor, Qt::Key_Tab);
    editor = editorOf<QLineEdit>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "b");
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
    QTest::keyClick(editor, Qt::Key_Tab);
    editor = editorOf<QLineEdit>(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "2");
    // Tab in the last editable cell of the last row opens nothing.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(list.IsEditing());
    // Down on the last row closes the editor and keeps the selection.
    ASSERT_TRUE(list.EditCellText(1, 1, false));
    QTest::keyClick(editorOf<QLineEdit>(list), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
    EXPECT_TRUE(owner.setTexts.empty());
}

// Sizing or moving a column and working a scroll bar give the list the
// focus (Qt gives a press on the header or a bar to the list), which ends an
// open cell editor with its text taken.
TEST(GfxEdit, SizingOrMovingAColumnOrScrollingEndsTheEditor) {
    enum Action { SizeColumn, MoveColumn, ScrollDown, ScrollRight };
    for (const Action action : {SizeColumn, MoveColumn, ScrollDown, ScrollRight}) {
        SCOPED_TRACE(action);
        CGfxListCtrl list;
        list.resize(150, 120);
        std::vector<std::vector<std::string>> rows(30, {"a", "b", "c"});
        setUp(list, 3, rows, {gfxcol::kEdit});
        list.ModifyGfxStyle(GLS_SORT, 0); // a press on a title sorts nothing
        EditOwner owner;
        list.SetCellInfoCallback(std::ref(owner));
        list.show();
        list.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
        list.SelectRow(0);
        ASSERT_TRUE(list.EditCellText(0, 1, false));
        auto* editor = editorOf<QLineEdit>(list);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->hasFocus());
        editor->setText("typed");

        CGfxHeaderCtrl* header = list.GetHeaderCtrl();
        QWidget* hv = header->viewport();
        const int y = header->height() / 2;
        auto rightEdge = [&](int column) {
            return header->sectionViewportPosition(column) + header->sectionSize(column);
        };
        auto centre = [&](int column) {
            return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                          y);
        };
        switch (action) {
        case SizeColumn: {
            const QPoint divider(rightEdge(1), y);
            QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, divider);
            QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, divider);
            break;
        }
        case MoveColumn: {
            QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, centre(2));
            for (const QPoint at : {centre(2) - QPoint(20, 0), centre(1), QPoint(2, y)}) {
                QMouseEvent step(QEvent::MouseMove, QPointF(at), hv->mapToGlobal(QPointF(at)),
                                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(hv, &step);
            }
            QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
            EXPECT_EQ(header->logicalIndex(1), 2);
            break;
        }
        case ScrollDown:
        case ScrollRight: {
            QScrollBar* bar =
                action == ScrollDown ? list.verticalScrollBar() : list.horizontalScrollBar();
            const QPoint page = action == ScrollDown ? QPoint(bar->width() / 2, bar->height() - 30)
                                                     : QPoint(bar->width() - 30, bar->height() / 2);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, page);
            EXPECT_GT(bar->value(), 0);
            break;
        }
        }
        QApplication::processEvents();
        EXPECT_FALSE(list.IsEditing());
        EXPECT_TRUE(list.hasFocus());
        EXPECT_EQ(owner.setTexts, (std::vector<std::pair<int, std::string>>{{0, "typed"}}));
    }
}

TEST(GfxEdit, ComboEditorsAskTheOwnerForTheirChoices) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"bell", "x"}}, {gfxcol::kDropDown, gfxcol::kDropList});
    EditOwner owner;
    list.SetCellInfoCallback(std::ref(owner));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    ASSERT_TRUE(list.EditCellCombo(0, 1, true, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "bell");
    combo->setCurrentIndex(0);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(owner.setTexts, (std::vector<std::pair<int, std::string>>{{0, "Beta"}}));

    // Unanswered: the cell is not edited.
    owner.answerCombo = false;
    EXPECT_FALSE(list.EditCell(0, 2, false));
    EXPECT_EQ(editorOf<QComboBox>(list), nullptr);
}

// A letter key stands for the key going down (its capital) and then for
// the character typed: each picks the next choice that begins with it, with
// case, from the current one round.
TEST(GfxEdit, ListOnlyComboLettersPickTheChoiceThatBeginsWithThemWithCase) {
    CGfxListCtrl list;
    EditOwner owner;
    owner.choices = {"Apple", "apple", "Banana", "1号"};
    showForEditing(list, owner, {{""}}, gfxcol::kDropList);
    ASSERT_TRUE(list.EditCellCombo(0, 1, false, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentIndex(), -1);
    std::vector<int> picked;
    QObject::connect(combo, &QComboBox::currentIndexChanged, [&](int at) { picked.push_back(at); });
    auto press = [&](auto key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        picked.clear();
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return picked;
    };
    ASSERT_EQ(QApplication::focusWidget(), combo);
    EXPECT_EQ(press(Qt::Key_A), (std::vector<int>{0, 1}));
    // Again: the key goes round to Apple, the character back to apple.
    EXPECT_EQ(press(Qt::Key_A), (std::vector<int>{0, 1}));
    EXPECT_EQ(press('A', Qt::ShiftModifier), (std::vector<int>{0}));
    EXPECT_EQ(press(Qt::Key_B), (std::vector<int>{2}));
    EXPECT_EQ(press(Qt::Key_1), (std::vector<int>{3}));
    EXPECT_EQ(press(Qt::Key_Z), (std::vector<int>{}));
    EXPECT_EQ(combo->currentText(), toQString("1号"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(owner.setTexts, (std::vector<std::pair<int, std::string>>{{0, "1号"}}));
}

TEST(GfxEdit, EditableComboCompletesToTheChoiceAndKeepsTheArrowsForItsCaret) {
    CGfxListCtrl list;
    EditOwner owner;
    showForEditing(list, owner, {{"x"}}, gfxcol::kDropDown);
    list.SetCurrentColumn(1);
    ASSERT_TRUE(list.EditCellCombo(0, 1, true, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    combo->setEditText(QString());
    QTest::keyClicks(combo, "be");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("ta"));
    // Backspace takes the completed part away and completes nothing.
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Be"));
    // Left and Right move the caret; the editor stays open on its cell.
    QTest::keyClick(combo, Qt::Key_Left);
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(editorOf<QComboBox>(list), combo);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 0);
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(combo->lineEdit()->cursorPosition(), 1);
    EXPECT_EQ(list.CurrentColumn(), 1);
}

TEST(GfxEdit, ComboDropDownIsSortedAndAsHighAsItsEntriesUpTo100Pixels) {
    CGfxListCtrl list;
    EditOwner owner;
    showForEditing(list, owner, {{"BELL"}}, gfxcol::kDropList);
    auto dropDown = [&](std::vector<std::string> choices) -> QListWidget* {
        owner.choices = std::move(choices);
        EXPECT_TRUE(list.EditCellCombo(0, 1, false, false));
        auto* combo = editorOf<QComboBox>(list);
        if (!combo)
            return nullptr;
        // The button at the editor's right.
        QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() - 3, 5));
        auto* box = combo->findChild<QListWidget*>();
        EXPECT_TRUE(box && box->isVisible());
        if (box) {
            EXPECT_EQ(box->geometry().topLeft(), combo->mapToGlobal(QPoint(0, combo->height())));
        }
        return box;
    };
    QListWidget* box = dropDown({"bell", "Beta", "apple"});
    ASSERT_NE(box, nullptr);
    std::vector<std::string> shown;
    for (int i = 0; i < box->count(); ++i)
        shown.push_back(fromQString(box->item(i)->text()));
    EXPECT_EQ(shown, (std::vector<std::string>{"apple", "bell", "Beta"}));
    EXPECT_EQ(box->height(), 3 * box->sizeHintForRow(0) + 2 * box->frameWidth());
    // The entry of the cell's text, whatever its case, is selected.
    ASSERT_NE(box->currentItem(), nullptr);
    EXPECT_EQ(box->currentItem()->text(), QStringLiteral("bell"));
    // Enter takes the entry; the arrows keep the order the owner gave.
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->findChild<QListWidget*>(), nullptr);
    QTest::keyClick(combo, Qt::Key_Escape);

    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i)
        many.push_back("c" + std::to_string(100 - i));
    box = dropDown(many);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), 100);
    EXPECT_TRUE(box->verticalScrollBar()->isVisible());
    EXPECT_EQ(box->item(0)->text(), QStringLiteral("c100"));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(editorOf<QComboBox>(list)->currentIndex(), -1);
}

TEST(GfxEdit, EscapeInAnEditedEditableComboTellsTheListTheEditWasCancelled) {
    CGfxListCtrl list;
    EditOwner owner;
    std::vector<bool> ended; // cancelled
    QObject::connect(&list, &CGfxListCtrl::labelEditEnded,
                     [&](int, int, bool cancelled) { ended.push_back(cancelled); });
    showForEditing(list, owner, {{"x"}}, gfxcol::kDropDown);
    // Unchanged: nothing.
    ASSERT_TRUE(list.EditCellCombo(0, 1, true, false));
    QTest::keyClick(editorOf<QComboBox>(list), Qt::Key_Escape);
    EXPECT_TRUE(ended.empty());
    // Changed: the cancelled notice, and the cell keeps its text.
    ASSERT_TRUE(list.EditCellCombo(0, 1, true, false));
    auto* combo = editorOf<QComboBox>(list);
    combo->setEditText(QStringLiteral("typed"));
    QTest::keyClick(combo, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ended, std::vector<bool>{true});
    EXPECT_TRUE(owner.setTexts.empty());
    EXPECT_FALSE(list.IsEditing());
    EXPECT_EQ(list.GetCellText(0, 1), "x");
}

TEST(GfxEdit, TheTextEditorWidensAndPassesADoubleClickToTheOwner) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "b"}}, {gfxcol::kEdit});
    list.GetHeaderCtrl()->resizeSection(1, 40);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    auto* edit = editorOf<QLineEdit>(list);
    ASSERT_NE(edit, nullptr);
    const int narrow = edit->width();
    EXPECT_LT(narrow, 40);
    QTest::keyClicks(edit, "a much longer text than the cell");
    // Out to the list's right edge.
    EXPECT_EQ(edit->geometry().right(), list.viewport()->width() - 1);
    QTest::keyClicks(edit, QString(60, 'w'));
    EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 5);

    std::vector<int> doubleClicks;
    QObject::connect(&list, &CGfxListCtrl::itemDoubleClicked,
                     [&](int row) { doubleClicks.push_back(row); });
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(doubleClicks, (std::vector<int>{0}));
}

// The combo editor draws itself: the window colour, a raised button as wide
// as a scroll-bar arrow at the right, the cell's text at the top left in the
// editor's text colour even when no choice has it.
TEST(GfxEdit, TheComboEditorDrawsItsButtonAndItsTextInTheTextColour) {
    CGfxListCtrl list;
    EditOwner owner;
    showForEditing(list, owner, {{"xyz"}}, gfxcol::kDropList);
    list.GetHeaderCtrl()->resizeSection(1, 120);
    ASSERT_TRUE(list.EditCellCombo(0, 1, false, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentIndex(), -1);
    const QImage shot = combo->grab().toImage();
    const QPalette pal = combo->palette();
    auto rgb = [](const QColor& c) { return c.rgb(); };
    const int bw = combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int w = shot.width(), h = shot.height();
    // Raised: highlight along the top and left, shadow along the bottom and right.
    EXPECT_EQ(shot.pixel(w - bw / 2, 0), rgb(pal.color(QPalette::Light)));
    EXPECT_EQ(shot.pixel(w - bw, h / 2), rgb(pal.color(QPalette::Light)));
    EXPECT_EQ(shot.pixel(w - 1, h / 2), rgb(pal.color(QPalette::Dark)));
    EXPECT_EQ(shot.pixel(w - bw / 2, h - 1), rgb(pal.color(QPalette::Dark)));
    EXPECT_EQ(shot.pixel(w - bw + 2, 2), rgb(pal.color(QPalette::Button)));
    EXPECT_EQ(shot.pixel(w - bw - 2, h - 1), rgb(pal.color(QPalette::Base)));
    // The text in the text colour, not a placeholder's grey.
    int inText = 0;
    for (int x = 0; x < w - bw; ++x)
        for (int y = 0; y < h; ++y)
            inText += shot.pixel(x, y) == rgb(pal.color(QPalette::Text));
    EXPECT_GT(inText, 0);
}

// Only the editor's own keys act in a list-only combo: the wheel, Space,
// F4, Alt+Down, Home, End and the page keys change nothing and open
// nothing; Ctrl does not stop the letter search.
TEST(GfxEdit, AListOnlyComboTakesOnlyItsOwnKeys) {
    CGfxListCtrl list;
    EditOwner owner;
    owner.choices = {"Apple", "Banana", "Cherry"};
    showForEditing(list, owner, {{"Banana"}}, gfxcol::kDropList);
    ASSERT_TRUE(list.EditCellCombo(0, 1, false, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->currentIndex(), 1);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_F4, Qt::NoModifier},
                {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Home, Qt::NoModifier},
                {Qt::Key_End, Qt::NoModifier},   {Qt::Key_PageDown, Qt::NoModifier},
                {Qt::Key_PageUp, Qt::NoModifier}};
    for (const auto& k : keys) {
        QTest::keyClick(combo, Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(combo->currentIndex(), 1) << k.key;
        bool open = combo->view()->isVisible();
        for (QWidget* w : QApplication::topLevelWidgets())
            open = open || (qobject_cast<QListWidget*>(w) && w->isVisible());
        EXPECT_FALSE(open) << k.key;
        EXPECT_EQ(editorOf<QComboBox>(list), combo) << k.key;
    }
    QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    EXPECT_EQ(combo->currentIndex(), 1);
    // Ctrl+C: the key going down still searches.
    QTest::keyClick(combo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(combo->currentIndex(), 2);
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(combo->currentIndex(), 1);
}

// Completing changes the text only; Backspace or Delete keeps the next
// change from completing even when it changed nothing itself. The text part
// has the editor's id plus one.
TEST(GfxEdit, EditableComboCompletionChangesOnlyTheText) {
    CGfxListCtrl list;
    EditOwner owner;
    showForEditing(list, owner, {{""}}, gfxcol::kDropDown);
    ASSERT_TRUE(list.EditCellCombo(0, 1, true, false));
    auto* combo = editorOf<QComboBox>(list);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(findByResourceId<QLineEdit>(list.viewport(), gfxids::kCellEditor + 1),
              combo->lineEdit());
    QTest::keyClicks(combo, "b");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->lineEdit()->clear();
    // Delete in an empty text changes nothing, but the next letter does not complete.
    QTest::keyClick(combo, Qt::Key_Delete);
    QTest::keyClicks(combo, "b");
    EXPECT_EQ(combo->currentText(), QStringLiteral("b"));
    QTest::keyClicks(combo, "e");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    // Keys the text part does not take end there: F4 opens nothing.
    for (const Qt::Key key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_PageDown, Qt::Key_Insert}) {
        QTest::keyClick(combo, key);
        QTest::keyClick(combo->lineEdit(), key);
    }
    EXPECT_EQ(combo->currentText(), QStringLiteral("Beta"));
    EXPECT_EQ(editorOf<QComboBox>(list), combo);
}

// The text editor widens after a typed character, measured in the list's
// font; a long text it opens with does not widen it.
TEST(GfxEdit, TheTextEditorWidensAfterATypedCharacterInTheListsFont) {
    CGfxListCtrl list;
    list.resize(400, 200);
    const std::string longText(30, 'm');
    setUp(list, 2, {{longText, "b"}}, {gfxcol::kEdit});
    list.GetHeaderCtrl()->resizeSection(1, 60);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    auto* edit = editorOf<QLineEdit>(list);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->width(), 60 - 12);
    QFont big = list.font();
    big.setPointSize(big.pointSize() * 3);
    edit->setFont(big);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->width(), 60 - 12);
    QTest::keyClick(edit, 'm');
    const int needed = list.fontMetrics().horizontalAdvance(edit->text()) + 5;
    EXPECT_EQ(edit->geometry().right(),
              std::max(list.viewport()->width() - 1, edit->geometry().left() + needed - 1));
}

// Up and Down always leave the text editor, Left and Right at its ends,
// with Ctrl held as well.
TEST(GfxEdit, CtrlWithAnArrowStillLeavesTheTextEditor) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "b"}, {"c", "d"}, {"e", "f"}}, {gfxcol::kEdit, gfxcol::kEdit});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    list.SetCurrentColumn(1);
    ASSERT_TRUE(list.EditCellText(0, 1, false));
    auto* edit = editorOf<QLineEdit>(list);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(editorOf<QLineEdit>(list), nullptr);
    EXPECT_EQ(list.currentIndex().row(), 1);
    ASSERT_TRUE(list.EditCellText(1, 1, false));
    edit = editorOf<QLineEdit>(list);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(editorOf<QLineEdit>(list), nullptr);
    EXPECT_EQ(list.CurrentColumn(), 2);
}

// The text editor lies over its cell one pixel below the row's top, two
// above its bottom, 6 pixels in from each side; the combo from 6 pixels in
// out to the cell's right edge.
TEST(GfxEdit, EditorsLieOverTheirCellsInsetFromTheirEdges) {
    const struct {
        uint32_t flags;
        int rightInset;
    } cases[] = {{gfxcol::kEdit, 6}, {gfxcol::kDropList, 0}, {gfxcol::kDropDown, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CGfxListCtrl list;
        EditOwner owner;
        showForEditing(list, owner, {{"a"}, {"b"}}, c.flags);
        ASSERT_TRUE(list.EditCell(1, 1, false));
        QWidget* editor = findByResourceId<QWidget>(list.viewport(), gfxids::kCellEditor);
        ASSERT_NE(editor, nullptr);
        const int left = list.columnViewportPosition(1);
        const int top = list.rowViewportPosition(1);
        EXPECT_EQ(editor->geometry(), QRect(QPoint(left + 6, top + 1),
                                            QPoint(left + list.columnWidth(1) - 1 - c.rightInset,
                                                   top + list.rowHeight(1) - 3)));
    }
}

// Before the owner is asked for a combo's choices the cell is scrolled into
// view, and a column of 4 pixels or less is refused without asking.
TEST(GfxEdit, ACellIsInViewAndWideEnoughBeforeTheOwnerIsAskedForChoices) {
    CGfxListCtrl list;
    list.resize(150, 100);
    setUp(list, 4, std::vector<std::vector<std::string>>(20, {"a", "b", "c", "d"}),
          {gfxcol::kDropList, gfxcol::kDropList, gfxcol::kDropList, gfxcol::kDropList});
    EditOwner owner;
    list.SetCellInfoCallback(std::ref(owner));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    bool inView = false;
    owner.onComboAsk = [&] {
        const QRect cell(list.columnViewportPosition(4), list.rowViewportPosition(19),
                         list.columnWidth(4), list.rowHeight(19));
        inView = list.viewport()->rect().contains(cell);
    };
    EXPECT_TRUE(list.EditCellCombo(19, 4, false, false));
    EXPECT_EQ(owner.comboAsks, 1);
    EXPECT_TRUE(inView);
    QTest::keyClick(editorOf<QComboBox>(list), Qt::Key_Escape);

    list.GetHeaderCtrl()->SetEnforceMinimum(false);
    list.GetHeaderCtrl()->resizeSection(2, 4);
    EXPECT_FALSE(list.EditCellCombo(0, 2, false, false));
    EXPECT_EQ(owner.comboAsks, 1);
    EXPECT_EQ(editorOf<QComboBox>(list), nullptr);
}

// A row partly in view is in view enough: the editor opens over it with the
// list where it was; a row wholly out of view is scrolled in.
TEST(GfxEdit, ARowPartlyInViewIsEditedWhereItIs) {
    CGfxListCtrl list;
    setUp(list, 2, std::vector<std::vector<std::string>>(20, {"a", "b"}),
          {gfxcol::kEdit, gfxcol::kEdit});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const int rowHeight = list.rowHeight(0);
    list.resize(200, list.height() - list.viewport()->height() + 3 * rowHeight + rowHeight / 2);
    QApplication::processEvents();
    const int height = list.viewport()->height();
    int cut = -1;
    for (int r = 0; r < list.GetRowCount() && cut < 0; ++r) {
        const int top = list.rowViewportPosition(r);
        if (top < height && top + list.rowHeight(r) > height)
            cut = r;
    }
    ASSERT_GT(cut, 0) << "no row stands half out of the list";
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    EXPECT_TRUE(list.EditCellText(cut, 1, false));
    EXPECT_EQ(bar->value(), 0);
    ASSERT_NE(editorOf<QLineEdit>(list), nullptr);
    QTest::keyClick(editorOf<QLineEdit>(list), Qt::Key_Escape);
    EXPECT_TRUE(list.EditCellText(cut + 3, 1, false));
    EXPECT_GT(bar->value(), 0);
}

// A click on a cell of the row that has the focus opens the cell's editor,
// whether that row is selected or not and whatever key is held; a click on
// another row only makes it the focused one.
TEST(GfxEdit, AClickOnTheFocusedRowOpensTheEditor) {
    const struct {
        const char* name;
        int focusedRow;
        bool selected;
        Qt::KeyboardModifiers keys;
        bool opens;
    } cases[] = {
        {"focused and selected", 0, true, Qt::NoModifier, true},
        {"focused, not selected", 0, false, Qt::NoModifier, true},
        {"with Ctrl", 0, true, Qt::ControlModifier, true},
        {"with Shift", 0, true, Qt::ShiftModifier, true},
        {"another row", 1, true, Qt::NoModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxListCtrl list;
        EditOwner owner;
        showForEditing(list, owner, {{"a"}, {"b"}}, gfxcol::kEdit);
        list.SelectRow(c.focusedRow);
        if (!c.selected)
            list.clearSelection();
        const QRect cell(list.columnViewportPosition(1), list.rowViewportPosition(0),
                         list.columnWidth(1), list.rowHeight(0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, c.keys, cell.center());
        EXPECT_EQ(editorOf<QLineEdit>(list) != nullptr, c.opens);
        EXPECT_EQ(list.currentIndex().row(), 0);
        EXPECT_EQ(list.CurrentColumn(), 1);
    }
}

// Ctrl+click adds a row to the selection and a Ctrl+click on a selected row
// takes it out again, as in every multi-select list of the program: also
// when two clicks come soon enough to make a double click, which is
// reported too.
TEST(GfxEdit, CtrlClickTwiceTakesTheRowOutOfTheSelection) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "a double click" : "two clicks");
        CGfxListCtrl list;
        list.resize(400, 200);
        setUp(list, 1, {{"a"}, {"b"}, {"c"}});
        std::vector<int> doubleClicked;
        QObject::connect(&list, &CGfxListCtrl::itemDoubleClicked,
                         [&](int row) { doubleClicked.push_back(row); });
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        const auto centre = [&](int row) {
            return QRect(list.columnViewportPosition(1), list.rowViewportPosition(row),
                         list.columnWidth(1), list.rowHeight(row))
                .center();
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centre(0));
        EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0}));
        if (quick) {
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        } else {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
            EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
            EXPECT_EQ(list.currentIndex().row(), 2);
            QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        }
        EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0}));
        EXPECT_EQ(list.currentIndex().row(), 2);
        EXPECT_EQ(doubleClicked, quick ? std::vector<int>{2} : std::vector<int>{});
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(2));
        EXPECT_EQ(list.SelectedRows(), (std::vector<int>{0, 2}));
        // A selected row that was not the focused one goes out the same way.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, centre(0));
        EXPECT_EQ(list.SelectedRows(), (std::vector<int>{2}));
        EXPECT_EQ(list.currentIndex().row(), 0);
    }
}

// A click is taken at the release, at the cell under the pointer then,
// wherever the press was: a press alone opens nothing, and only a cell of
// the row that had the focus before the press opens its editor.
TEST(GfxEdit, AClickIsTakenWhereTheButtonIsReleased) {
    const struct {
        const char* name;
        QPoint press, release; // (column, row); column -1: past the last column
        int editorColumn;      // -1: none opens
        int currentColumn;
        int focusedRow;
        std::vector<int> selected; // not checked past the last column
    } cases[] = {
        {"released where pressed", {1, 0}, {1, 0}, 1, 1, 0, {0}},
        {"dragged along the focused row", {1, 0}, {2, 0}, 2, 2, 0, {0}},
        {"dragged onto another row", {1, 0}, {2, 1}, -1, 2, 1, {0, 1}},
        {"released past the last column", {1, 0}, {-1, 0}, -1, -1, 0, {}},
        {"pressed and released on another row", {2, 1}, {2, 1}, -1, 2, 1, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxListCtrl list;
        list.resize(400, 200);
        setUp(list, 2, {{"a", "b"}, {"c", "d"}}, {gfxcol::kEdit, gfxcol::kEdit});
        EditOwner owner;
        list.SetCellInfoCallback(std::ref(owner));
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.SelectRow(0);
        auto at = [&](QPoint cell) {
            if (cell.x() < 0)
                return QPoint(list.GetCellRect(cell.y(), 2).right() + 40,
                              list.GetCellRect(cell.y(), 2).center().y());
            return list.GetCellRect(cell.y(), cell.x()).center();
        };
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, at(c.press));
        EXPECT_EQ(editorOf<QLineEdit>(list), nullptr) << "opened at the press";
        EXPECT_EQ(list.CurrentColumn(), -1);
        if (c.release != c.press)
            QTest::mouseMove(list.viewport(), at(c.release));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, at(c.release));
        auto* editor = editorOf<QLineEdit>(list);
        EXPECT_EQ(editor ? editor->property("gfxColumn").toInt() : -1, c.editorColumn);
        EXPECT_EQ(list.CurrentColumn(), c.currentColumn);
        EXPECT_EQ(list.currentIndex().row(), c.focusedRow);
        if (c.release.x() >= 0) {
            EXPECT_EQ(list.SelectedRows(), c.selected);
        }
    }
}

// The current column is a position: Left and Right step it between the
// first and the last position, and it stays where it is when a column moves
// (the current cell is then the cell of the column now at that position).
TEST(GfxEdit, TheCurrentColumnIsAPositionThatColumnMovesLeaveAlone) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 3, {{"a", "b", "c"}, {"d", "e", "f"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.CurrentColumn(), -1);
    list.SelectRow(0);
    const struct {
        Qt::Key key;
        int then;
    } steps[] = {{Qt::Key_Right, 0}, {Qt::Key_Right, 1}, {Qt::Key_Right, 2},
                 {Qt::Key_Right, 3}, {Qt::Key_Right, 3}, {Qt::Key_Left, 2},
                 {Qt::Key_Left, 1},  {Qt::Key_Left, 0},  {Qt::Key_Left, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(&list, step.key);
        EXPECT_EQ(list.CurrentColumn(), step.then);
        EXPECT_EQ(list.SelectedRows(), std::vector<int>{0});
    }
    list.SetCurrentColumn(1);
    EXPECT_TRUE(list.IsCurrentCell(list.model()->index(0, 1)));
    list.GetHeaderCtrl()->moveSection(3, 1); // the user drags column 3 to the front
    EXPECT_EQ(list.CurrentColumn(), 1);
    EXPECT_TRUE(list.IsCurrentCell(list.model()->index(0, 3)));
    EXPECT_FALSE(list.IsCurrentCell(list.model()->index(0, 1)));
}

// The editors' moves: Left and Right bring the current column into view
// even where it cannot step further; Up and Down take the selection from
// the focused row only when it is the one selected row.
TEST(GfxEdit, EditorMovesStepTheColumnOrTheFocusedRow) {
    CGfxListCtrl list;
    list.resize(120, 200);
    setUp(list, 3, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(1);
    list.SetCurrentColumn(3);
    list.horizontalScrollBar()->setValue(0);
    list.OnCellNavigate(3, 1, 3);
    EXPECT_EQ(list.CurrentColumn(), 3);
    EXPECT_LE(list.columnViewportPosition(3) + list.columnWidth(3), list.viewport()->width());

    const struct {
        const char* name;
        std::vector<int> selected;
        int code;
        std::vector<int> after;
    } cases[] = {
        {"one selected, focused", {1}, 5, {2}},
        {"one selected, another focused", {0}, 5, {0, 2}},
        {"two selected", {0, 1}, 4, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.selectionModel()->setCurrentIndex(list.model()->index(1, 1),
                                               QItemSelectionModel::Clear);
        for (int row : c.selected)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.OnCellNavigate(c.code, 1, 1);
        EXPECT_EQ(list.SelectedRows(), c.after);
        EXPECT_EQ(list.currentIndex().row(), c.code == 5 ? 2 : 0);
    }
}

// --- cell tips, focus frame, header ---------------------------------------------

// A long cell shows, and its tip holds, only its beginning: cut between two
// characters and never inside a line break, ending in "..."; a copy of the
// row is whole.
TEST(GfxTip, LongCellsShowTheirBeginningCutBetweenCharacters) {
    // As many whole characters as the bound holds, then more.
    std::string chinese = "A";
    while (chinese.size() + std::string_view("中").size() <= kShownCellBytes)
        chinese += "中";
    const std::string chineseShown = chinese;
    for (int i = 0; i < 100; ++i)
        chinese += "中";
    const std::string lines =
        std::string(kShownCellBytes - 1, 'x') + "\r\n" + std::string(900, 'y');
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {chinese, chineseShown + "..."},
        {lines, std::string(kShownCellBytes - 1, 'x') + "..."},
        {"短\r\n文本", "短\r\n文本"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.substr(0, 8));
        QWidget window;
        CGfxListCtrl list(&window);
        list.resize(300, 200);
        setUp(list, 1, {{c.text}});
        window.resize(320, 220);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(fromQString(list.model()->index(0, 1).data().toString()), c.shown);
        list.setFocus();
        hover(list.viewport(), list.GetCellRect(0, 1).center());
        if (c.shown.size() > 100) {
            ASSERT_TRUE(list.CellTip().IsVisible());
            EXPECT_EQ(fromQString(list.CellTip().Text()), c.shown);
        }
        list.SelectRow(0);
        ASSERT_TRUE(list.CopyRowsToClipboard(true));
        EXPECT_EQ(clipboardText(), "#0\t" + c.text);
    }
}

TEST(GfxTip, LiesOverTheClippedTextWhileThePointerStaysOnItsCell) {
    QWidget window;
    CGfxListCtrl list(&window);
    list.resize(400, 200);
    const std::string longText = "someone.with.a.long.name@example.com";
    setUp(list, 2, {{longText, "short"}, {"x", "y"}});
    window.resize(420, 220);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list.setFocus();
    const QRect cell = list.visualRect(list.model()->index(0, 1));
    hover(list.viewport(), cell.center());
    CGfxListTip& tip = list.CellTip();
    ASSERT_TRUE(tip.IsVisible());
    // The tip starts one pixel before the cell's text, 5 pixels in, and its
    // text inside its frame where the cell's stands; it covers the cell from
    // one pixel above it.
    const QRect shown = tip.Window()->geometry();
    const QPoint cellTopLeft = list.viewport()->mapToGlobal(cell.topLeft());
    EXPECT_EQ(shown.left(), cellTopLeft.x() + CGfxListCtrl::kTextInset - 1);
    EXPECT_EQ(shown.top(), cellTopLeft.y() - 1);
    EXPECT_EQ(shown.height(), cell.height() + 1);
    EXPECT_GE(shown.width(), list.fontMetrics().horizontalAdvance(toQString(longText)));
    // Moves inside the cell keep it; the next cell, whose text fits, has none.
    hover(list.viewport(), cell.center() + QPoint(3, 0));
    EXPECT_TRUE(tip.IsVisible());
    hover(list.viewport(), list.GetCellRect(0, 2).center());
    EXPECT_FALSE(tip.IsVisible());
    // A key hides it and still reaches the list.
    hover(list.viewport(), cell.center());
    ASSERT_TRUE(tip.IsVisible());
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_FALSE(tip.IsVisible());
    EXPECT_EQ(list.currentIndex().row(), 1);
    // A click hides it and selects the row beneath.
    hover(list.viewport(), cell.center());
    ASSERT_TRUE(tip.IsVisible());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_FALSE(tip.IsVisible());
    EXPECT_EQ(list.FirstSelectedRow(), 0);
}

// The tip's cell is found as a click's: the dividing pixel belongs to the
// column left of it; nothing below the last row, past the last column or
// right of the list's client area. A cell that runs past the client area
// counts as cut at its edge.
TEST(GfxTip, TheCellUnderThePointerIsFoundAsAClicksCell) {
    QWidget window;
    CGfxListCtrl list(&window);
    list.resize(300, 200);
    const std::string first = "someone.with.a.long.name@example.com";
    std::string second = "x";
    while (list.fontMetrics().horizontalAdvance(toQString(second)) < 300)
        second += ".x";
    setUp(list, 2, {{first, second}, {first, second}});
    list.GetHeaderCtrl()->resizeSection(2, 600);
    window.resize(320, 220);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_LT(list.fontMetrics().horizontalAdvance(toQString(second)), 590);
    list.setFocus();
    const int divide = list.columnViewportPosition(2);
    const int y = list.GetCellRect(0, 1).center().y();
    const int below = list.rowViewportPosition(1) + list.rowHeight(1) + 3;
    const int width = list.viewport()->width();
    const struct {
        const char* name;
        QPoint point;
        std::string tip; // empty: none
    } cases[] = {
        {"inside the first column", {divide - 30, y}, first},
        {"on the dividing pixel", {divide, y}, first},
        {"right of the dividing pixel", {divide + 1, y}, second},
        {"below the last row", {divide - 30, below}, ""},
        {"the wide column at the client's edge", {width - 2, y}, second},
        {"right of the client area", {width + 2, y}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.CellTip().Hide();
        hover(list.viewport(), c.point);
        EXPECT_EQ(list.CellTip().IsVisible() ? fromQString(list.CellTip().Text()) : "", c.tip);
    }
    // Past the last column: from the pixel after its right edge on.
    list.GetHeaderCtrl()->resizeSection(2, 100);
    const int end = list.columnViewportPosition(2) + list.columnWidth(2);
    hover(list.viewport(), {end - 1, y});
    ASSERT_TRUE(list.CellTip().IsVisible());
    EXPECT_EQ(fromQString(list.CellTip().Text()), second);
    list.CellTip().Hide();
    hover(list.viewport(), {end, y});
    EXPECT_FALSE(list.CellTip().IsVisible()) << "past the last column";
}

TEST(GfxTip, GoesHoweverThePointerLeavesItsCell) {
    QWidget window;
    CGfxListCtrl list(&window);
    list.setGeometry(0, 0, 400, 200);
    QPushButton other(QStringLiteral("OK"), &window);
    other.setGeometry(0, 210, 100, 30);
    setUp(list, 2, {{"someone.with.a.long.name@example.com", "short"}, {"x", "y"}});
    list.GetHeaderCtrl()->resizeSection(1, 80);
    window.resize(420, 250);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list.setFocus();
    expectTipGoesHoweverThePointerLeaves(list.viewport(), list.GetCellRect(0, 1).center(), &other,
                                         list.CellTip());
}

TEST(GfxTip, NoTipWhileTheProgramHasNoActiveWindow) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 1, {{"someone.with.a.long.name@example.com"}});
    list.GetHeaderCtrl()->resizeSection(1, 40);
    QApplication::setActiveWindow(nullptr);
    CGfxListTip tip(list.viewport());
    EXPECT_FALSE(tip.Show(list.GetCellRect(0, 1), QStringLiteral("someone@example.com"), 3));
}

// The tip of a bold cell and of a plain one alike: measured and drawn in the
// list's own font, from the cell's left plus the offset, the text's width
// and 3 wide, the text at the top left inside the frame. It is a window of
// its own that holds the mouse: a move within the cell keeps it, a press on
// it hides it and is the click of the cell beneath.
TEST(GfxTip, TheTipIsMeasuredInTheListsFontAndHoldsTheMouse) {
    const std::string longText = "someone.with.a.long.name@example.com";
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold cell" : "plain cell");
        QWidget window;
        CGfxListCtrl list(&window);
        list.resize(400, 200);
        setUp(list, 2, {{"x", "y"}, {longText, "short"}});
        list.SetCellInfoCallback([bold](CGfxExInfo& info) {
            info.flags = bold ? GFX_BOLD : 0;
            return info.kind == NTEX_ITEMINFO && bold;
        });
        window.resize(420, 220);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        list.setFocus();
        const QRect cell = list.visualRect(list.model()->index(1, 1));
        hover(list.viewport(), cell.center());
        CGfxListTip& tip = list.CellTip();
        ASSERT_TRUE(tip.IsVisible());
        QWidget* shown = tip.Window();
        EXPECT_EQ(shown->parentWidget(), nullptr);
        const QPoint cellTopLeft = list.viewport()->mapToGlobal(cell.topLeft());
        const QRect geometry = shown->geometry();
        EXPECT_EQ(geometry.left(), cellTopLeft.x() + CGfxListCtrl::kTextInset - 1);
        EXPECT_EQ(geometry.width(), list.fontMetrics().horizontalAdvance(toQString(longText)) + 3);
        EXPECT_EQ(shown->font(), list.font());
        // The text's ink starts in the frame's first rows: it stands at the
        // top, not in the middle.
        const QImage image = shown->grab().toImage();
        const QRgb ground = QApplication::palette().color(QPalette::ToolTipBase).rgb();
        int top = -1;
        for (int y = 1; y < image.height() - 1 && top < 0; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if ((image.pixel(x, y) | 0xFF000000u) != (ground | 0xFF000000u)) {
                    top = y;
                    break;
                }
        ASSERT_GE(top, 1);
        EXPECT_LE(top, 1 + list.fontMetrics().ascent() - list.fontMetrics().capHeight());
        EXPECT_EQ(QWidget::mouseGrabber(), shown);
        // A move within the cell, given to the tip, keeps it.
        auto toTip = [&](QEvent::Type type, QPoint at, Qt::MouseButton button) {
            const QPoint global = list.viewport()->mapToGlobal(at);
            QMouseEvent e(type, QPointF(shown->mapFromGlobal(global)), QPointF(global), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(shown, &e);
        };
        toTip(QEvent::MouseMove, cell.center() + QPoint(20, 0), Qt::NoButton);
        EXPECT_TRUE(tip.IsVisible());
        // A press on the tip hides it and selects the row beneath.
        list.clearSelection();
        toTip(QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
        EXPECT_FALSE(tip.IsVisible());
        // The list holds the mouse until the button is up, so the release
        // the window system sends is the list's too.
        EXPECT_EQ(QWidget::mouseGrabber(), list.viewport());
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return list.FirstSelectedRow() == 1; }, 1000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QWidget::mouseGrabber(); }, 1000));
        // A move off the cell, given to the tip, hides it.
        hover(list.viewport(), cell.center());
        ASSERT_TRUE(tip.IsVisible());
        toTip(QEvent::MouseMove, list.GetCellRect(0, 2).center(), Qt::NoButton);
        EXPECT_FALSE(tip.IsVisible());
    }
}

TEST(GfxList, TheFocusedRowWearsAFrameAcrossTheWholeRow) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "b"}, {"c", "d"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(1);
    list.clearFocus();
    const QRect frame = list.FocusFrameRect();
    EXPECT_EQ(frame.top(), list.rowViewportPosition(1));
    EXPECT_EQ(frame.height(), list.rowHeight(1) - 1);
    // GLS_FULLWIDTHROWS: out to the right edge, past the columns.
    EXPECT_EQ(frame.right(), list.viewport()->width() - 1);
    const QImage image = list.viewport()->grab().toImage();
    // Black dots, whatever the colours of the theme.
    const QColor text(Qt::black);
    int dots = 0;
    for (int x = frame.left(); x < frame.right(); ++x)
        dots += image.pixelColor(x, frame.top()) == text;
    // Dotted: about every other pixel of the top edge.
    EXPECT_GT(dots, frame.width() / 4);
    EXPECT_LT(dots, frame.width() * 3 / 4);
}

// Rows are drawn a row at a time, as the list view's owner-drawn rows: the
// owner's separator asked once a row with the row's rectangle; with row
// ex-info the answered text colour stays in the first column; an image cell
// of the first column draws image 0 for an empty text; the current cell's
// fill and the grid lines at their places; a drop-highlighted row
// highlighted like a selected one out to the edge; text in the button-text
// colour; a row's overlay image over its icon.
TEST(GfxList, RowsAreDrawnWholeAsTheListViewDrawsThem) {
    const QColor base(255, 255, 255), highlight(0, 0, 200), highlightText(255, 255, 254),
        buttonText(0, 128, 0), text(200, 0, 200), orange(255, 128, 0), grid(192, 192, 192);
    auto filled = [](std::initializer_list<QRgb> colours) {
        CImageList images;
        images.imageSize = QSize(16, 16);
        for (QRgb colour : colours) {
            QImage image(16, 16, QImage::Format_ARGB32);
            image.fill(colour);
            images.images.push_back(image);
        }
        return images;
    };
    CImageList icons = filled({qRgb(255, 0, 0), qRgba(0, 0, 0, 0)});
    // Overlay 1: a yellow corner over the icon.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            icons.images[1].setPixel(x, y, qRgb(255, 255, 0));
    icons.SetOverlayImage(1, 1);
    const CImageList cellImages = filled({qRgb(0, 200, 0)});
    CGfxListCtrl list;
    list.resize(300, 150);
    QPalette pal = list.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Highlight, highlight);
        pal.setColor(group, QPalette::HighlightedText, highlightText);
        pal.setColor(group, QPalette::ButtonText, buttonText);
        pal.setColor(group, QPalette::Text, text);
    }
    list.setPalette(pal);
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "C0", std::nullopt, 0, 60, gfxcol::kImage);
    columns.AddColumn(1, "C1", std::nullopt, 0, 60, 0);
    columns.AddColumn(2, "C2", std::nullopt, 0, 60, 0);
    const int order[] = {0, 1, 2};
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    for (int r = 0; r < 4; ++r) {
        list.InsertRow(r, r);
        list.SetItemText(r, 0, r == 1 ? "" : "W");
        list.SetItemText(r, 1, "WWW");
        list.SetItemText(r, 2, "WWW");
    }
    list.SetSmallImageList(&icons).SetCellImageList(&cellImages);
    list.SetItemImage(1, 0);
    list.SetItemImage(3, 0);
    list.SetItemState(3, 0x100, LVIS_OVERLAYMASK);
    list.SetItemState(2, LVIS_DROPHILITED, LVIS_DROPHILITED);
    std::vector<std::pair<int, QRect>> separators;
    list.SetCellInfoCallback([&](CGfxExInfo& info) {
        if (info.kind == NTEX_SEPARATOR) {
            separators.emplace_back(info.row, static_cast<CGfxExDrawInfo&>(info).rect);
            return false;
        }
        if (info.kind != NTEX_ITEMINFO || info.row != 3)
            return false;
        info.flags = GFX_TEXTCOLOUR;
        info.textColour = orange;
        return true;
    });
    list.ModifyGfxStyle(0, GLS_OWNERSEPARATOR | GLS_ROWEXINFO);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(0);
    list.SetCurrentColumn(2);
    const int width = list.viewport()->width();
    auto draw = [&] {
        separators.clear();
        return list.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto has = [](const QImage& image, const QRect& area, const QColor& colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (image.pixel(x, y) == colour.rgb())
                    return true;
        return false;
    };
    QImage image = draw();
    const int h = list.rowHeight(0);
    auto cell = [&](int row, int column) {
        return QRect(list.columnViewportPosition(column), list.rowViewportPosition(row),
                     list.columnWidth(column), h);
    };
    auto pixel = [&](int x, int y) { return QColor(image.pixel(x, y)); };
    const int y1 = list.rowViewportPosition(1);
    // Image cells: the first column's empty text is image 0 (after the 16
    // pixels of the row's icon and 2 of inset).
    EXPECT_EQ(pixel(16 + 2 + 3, y1 + 5), QColor(0, 200, 0));
    // The overlay over the icon of row 3, none over row 1's.
    EXPECT_EQ(pixel(1, list.rowViewportPosition(3) + 1), QColor(255, 255, 0));
    EXPECT_EQ(pixel(1, y1 + 1), QColor(255, 0, 0));
    // The separator: asked once a row, with the row's rectangle out to the edge.
    ASSERT_EQ(separators.size(), 4u);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(separators[size_t(r)].first, r);
        EXPECT_EQ(separators[size_t(r)].second, QRect(0, list.rowViewportPosition(r), width, h));
    }
    // Grid lines: the first column's two pixels inside its text's end, the
    // others on their cells' last pixel; the line under the row stops one
    // pixel short of the row's right end.
    EXPECT_EQ(pixel(cell(1, 0).right() - 2, y1 + 5), grid);
    EXPECT_EQ(pixel(cell(1, 0).right(), y1 + 5), base);
    EXPECT_EQ(pixel(cell(1, 1).right(), y1 + 5), grid);
    EXPECT_EQ(pixel(cell(1, 1).center().x(), y1 + h - 1), grid);
    EXPECT_EQ(pixel(width - 2, y1 + h - 1), grid);
    EXPECT_EQ(pixel(width - 1, y1 + h - 1), base);
    // The current cell of the selected, focused row: its fill starts one
    // pixel left of the cell, over the grid line; its text in button text.
    const QRect current = cell(0, 2);
    EXPECT_EQ(pixel(current.left() - 1, current.top() + 5), base);
    EXPECT_EQ(pixel(cell(0, 1).center().x(), current.top() + 5), highlight);
    EXPECT_TRUE(has(image, current.adjusted(1, 1, -1, -2), buttonText));
    EXPECT_TRUE(has(image, cell(0, 1), highlightText));
    // A drop-highlighted row: highlighted out to the edge.
    EXPECT_EQ(pixel(width - 5, list.rowViewportPosition(2) + 5), highlight);
    // Other rows' text: button text, never the text colour.
    EXPECT_TRUE(has(image, cell(1, 1), buttonText));
    EXPECT_FALSE(has(image, cell(1, 1), text));
    // Row ex-info: the answered colour in the first column only.
    list.ModifyGfxStyle(GLS_IMAGECELLS, 0);
    image = draw();
    EXPECT_TRUE(has(image, cell(3, 0), orange));
    EXPECT_FALSE(has(image, cell(3, 1), orange));
    EXPECT_TRUE(has(image, cell(3, 1), buttonText));
}

// A cell's rectangle is the cell's, its bottom one pixel up; a column of 4
// pixels or less, or a cell that does not exist, leaves the given one.
TEST(GfxList, CellRectsLoseTheirBottomPixelAndNarrowColumnsGiveNone) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 4, {{"a", "b", "c", "d"}, {"e", "f", "g", "h"}});
    list.ColumnManager()->definitions()[2].width = 4;
    list.ColumnManager()->definitions()[3].width = 5;
    list.ApplyColumns();
    list.GetHeaderCtrl()->moveSection(4, 1); // column 4 (60 wide) now stands first
    const QRect given(1, 2, 3, 4);
    const struct {
        int row, column;
        QRect rect;
    } cases[] = {
        {1, 1, QRect(60, 17, 60, 16)},
        {0, 4, QRect(0, 0, 60, 16)},
        {1, 3, QRect(124, 17, 5, 16)},
        {1, 2, given}, // 4 pixels
        {1, 0, given}, // the hidden id column
        {2, 1, given},
        {0, 5, given},
        {-1, 1, given},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(list.GetCellRect(c.row, c.column, given), c.rect);
    }
}

// A point hits the first column whose span holds it with both edges: the
// dividing pixel belongs to the column left of it, x = 0 to the zero-width
// first column; the row's own right edge and bottom are outside it.
TEST(GfxList, HitTestTakesTheLeftColumnAtADividingPixel) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 2, {{"a", "b"}, {"c", "d"}}); // widths 0, 60, 60; rows 17 high
    const struct {
        QPoint point;
        int row, column;
    } cases[] = {
        {{0, 3}, 0, 0},    {{1, 3}, 0, 1},   {{60, 3}, 0, 1},   {{61, 3}, 0, 2},
        {{119, 16}, 0, 2}, {{60, 17}, 1, 1}, {{120, 3}, -1, 0}, {{10, 40}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        int column = 7;
        EXPECT_EQ(list.HitTestCell(c.point, &column), c.row);
        EXPECT_EQ(column, c.column);
    }
}

// Records whether the style is asked to draw each scroll bar enabled: with
// the enabled state and a range (without one it is greyed, without a thumb).
class DrawnBars : public QProxyStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            bar && control == CC_ScrollBar)
            enabled[bar->orientation == Qt::Vertical] =
                (bar->state & State_Enabled) && bar->minimum != bar->maximum;
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    mutable bool enabled[2] = {};
};

// With its own scroll bars the list enables the vertical one from a page of
// rows on and the horizontal one when it has rows at least as wide as the
// viewport, whatever range Qt gives them.
TEST(GfxList, OwnScrollBarsAreEnabledByRowsAndWidthNotByRange) {
    DrawnBars style;
    int page = 0;
    int fill = 0;
    {
        CGfxListCtrl list;
        list.ModifyGfxStyle(0, 0x211F, 0);
        list.resize(300, 200);
        setUp(list, 2, {});
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        page = list.RowsPerPage();
        fill = list.viewport()->width();
    }
    ASSERT_GT(page, 2);
    const struct {
        int rows, widthPastViewport;
        bool vertical, horizontal;
    } cases[] = {
        {0, 100, false, false},       {1, -1, false, false},   {1, 0, false, true},
        {page - 1, 100, false, true}, {page, -1, true, false}, {page + 1, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows, " << c.widthPastViewport);
        CGfxListCtrl list;
        list.ModifyGfxStyle(0, 0x211F, 0);
        list.resize(300, 200);
        setUp(list, 2, std::vector<std::vector<std::string>>(size_t(c.rows), {"a", "b"}));
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.GetHeaderCtrl()->resizeSection(2, fill + c.widthPastViewport - 60);
        list.verticalScrollBar()->setStyle(&style);
        list.horizontalScrollBar()->setStyle(&style);
        list.grab();
        list.verticalScrollBar()->grab();
        list.horizontalScrollBar()->grab();
        EXPECT_EQ(style.enabled[1], c.vertical);
        EXPECT_EQ(style.enabled[0], c.horizontal);
        list.verticalScrollBar()->setStyle(nullptr);
        list.horizontalScrollBar()->setStyle(nullptr);
    }
}

// A cell's text that does not fit: the longest beginning that fits, then
// "...".
QString endingInDots(const QFontMetrics& metrics, const QString& text, int width) {
    QString shown = text;
    while (!shown.isEmpty() && metrics.horizontalAdvance(shown + "...") > width)
        shown.chop(1);
    return shown + "...";
}

// The texts stand 2 pixels in from each side of the first cell and 6 in the
// others, whatever the style's margins; only the others end in "...".
TEST(GfxList, CellTextsStandTwoPixelsInFirstAndSixInTheOthers) {
    CGfxListCtrl list;
    list.resize(400, 200);
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "C0", std::nullopt, 0, 40, 0);
    columns.AddColumn(1, "C1", std::nullopt, 0, 60, 0);
    columns.AddColumn(2, "C2", std::nullopt, 1, 60, 0);
    columns.AddColumn(3, "C3", std::nullopt, 0, 40, 0);
    const int order[] = {0, 1, 2, 3};
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    const QString longText = QStringLiteral("wwwwwwwwwwwwwwwwwwww");
    list.InsertRow(0, 0);
    list.SetItemText(0, 0, fromQString(longText));
    list.SetItemText(0, 1, "ab");
    list.SetItemText(0, 2, "ab");
    list.SetItemText(0, 3, fromQString(longText));
    const QFontMetrics metrics(list.font());
    const struct {
        int column;
        int left; // from the cell's left edge
        QString text;
    } cases[] = {
        {0, 2, longText},
        {1, 6, QStringLiteral("ab")},
        {2, 60 - 6 - metrics.horizontalAdvance(QStringLiteral("ab")), QStringLiteral("ab")},
        {3, 6, endingInDots(metrics, longText, 40 - 12)},
    };
    RecordingDevice device(list.viewport()->size(), 96);
    QPainter painter(&device);
    list.DrawItem(painter, 0, list.viewport()->rect());
    painter.end();
    ASSERT_EQ(device.engine().texts.size(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const QRect cell = list.visualRect(list.model()->index(0, c.column));
        EXPECT_EQ(device.engine().texts[c.column], c.text);
        EXPECT_NEAR(device.engine().positions[c.column].x(), cell.left() + c.left, 0.5);
    }
    EXPECT_TRUE(cases[3].text.endsWith(QStringLiteral("w...")));
}

// A text longer than a cell can show ends in "..." even where the cell holds
// all that is shown of it.
TEST(GfxList, ATextCutForTheScreenEndsInDots) {
    CGfxListCtrl list;
    list.resize(400, 200);
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "C0", std::nullopt, 0, 40, 0);
    columns.AddColumn(1, "C1", std::nullopt, 0, 32000, 0);
    const int order[] = {0, 1};
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    list.InsertRow(0, 0);
    list.SetItemText(0, 1, std::string(2000, 'a'));
    RecordingDevice device(list.viewport()->size(), 96);
    QPainter painter(&device);
    list.DrawItem(painter, 0, list.viewport()->rect());
    painter.end();
    ASSERT_EQ(device.engine().texts.size(), 1);
    EXPECT_EQ(device.engine().texts[0], QString(kShownCellBytes, 'a') + "...");
    EXPECT_EQ(list.GetCellText(0, 1), std::string(2000, 'a'));
}

// The first cell's text is never shortened with an ending: cut for the screen
// it runs on unclipped, without "...".
TEST(GfxList, TheFirstCellCutForTheScreenHasNoDots) {
    CGfxListCtrl list;
    list.resize(400, 200);
    CGfxColumnManager& columns = list.CreateColumnManager();
    columns.AddColumn(0, "C0", std::nullopt, 0, 40, 0);
    const int order[] = {0};
    columns.SetColumnOrder(order);
    ASSERT_TRUE(list.ApplyColumns());
    list.InsertRow(0, 0);
    list.SetItemText(0, 0, std::string(2000, 'a'));
    RecordingDevice device(list.viewport()->size(), 96);
    QPainter painter(&device);
    list.DrawItem(painter, 0, list.viewport()->rect());
    painter.end();
    ASSERT_EQ(device.engine().texts.size(), 1);
    EXPECT_EQ(device.engine().texts[0], QString(kShownCellBytes, 'a'));
}

// Column 2 has flag 0x80: sorted, it shows no arrow, and its text keeps out
// of the arrow's room (3 x o at the right, o being two blanks) all the same.
TEST(GfxHeader, ASortedColumnWithoutArrowKeepsTheArrowsRoomFree) {
    CGfxListCtrl list;
    list.resize(500, 200);
    setUp(list, 2, {{"a", "b"}, {"c", "d"}}, {0, gfxcol::kNoArrow});
    const std::string title = "联系人姓名及单位名称和其他说明";
    list.ColumnManager()->definitions()[1].text = title;
    list.ColumnManager()->definitions()[2].text = title;
    list.ApplyColumns();
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    header->resizeSection(1, 120);
    header->resizeSection(2, 120);
    const int o = 2 * header->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    // Dark pixels of text in the arrow's room of a column, short of the
    // section's own edge.
    auto inkInArrowRoom = [&](int column) {
        const QImage image = header->viewport()->grab().toImage();
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        int ink = 0;
        for (int x = right - 3 * o + 2; x <= right - 4; ++x)
            for (int y = 2; y < image.height() - 2; ++y)
                ink += qGray(image.pixel(x, y)) < 110;
        return ink;
    };
    auto clickHeader = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(column) + 20, header->height() / 2));
    };
    // Unsorted, the long titles run to the right edge.
    ASSERT_GT(inkInArrowRoom(2), 0);
    ASSERT_GT(inkInArrowRoom(1), 0);
    clickHeader(2);
    ASSERT_EQ(header->SortColumn(), 2);
    EXPECT_FALSE(header->ShowsArrow());
    EXPECT_EQ(inkInArrowRoom(2), 0) << "the text runs into the arrow's room";
    // Sorting another column gives the whole width back.
    clickHeader(1);
    ASSERT_EQ(header->SortColumn(), 1);
    EXPECT_TRUE(header->ShowsArrow());
    EXPECT_GT(inkInArrowRoom(2), 0);
}

// Past the last column the header shows an empty item, drawn as an item
// without text is, not the plain fill of the header's background.
TEST(GfxHeader, ThePlacePastTheLastColumnIsAnEmptyItem) {
    CGfxListCtrl list;
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    fusion->setParent(&list);
    list.setStyle(fusion);
    list.GetHeaderCtrl()->setStyle(fusion);
    list.setPalette(fusion->standardPalette());
    list.resize(600, 120);
    setUp(list, 2, {{"a", "b"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    header->resizeSection(1, 150);
    header->resizeSection(2, 150);
    const int end = header->sectionViewportPosition(2) + header->sectionSize(2);
    ASSERT_LT(end + 40, header->viewport()->width());
    const QImage shot = header->viewport()->grab().toImage();
    // A column of the empty place and one of the second item's empty right
    // part: the same pixels from top to bottom.
    const int inItem = end - 20, past = end + 20;
    for (int y = 0; y < shot.height(); ++y)
        EXPECT_EQ(QColor(shot.pixel(past, y)), QColor(shot.pixel(inItem, y))) << y;
}

TEST(GfxHeader, OwnerDrawnItemsAreButtonFaceWithMarginsLineArrowsAndCentredImages) {
    CImageList images;
    images.imageSize = QSize(16, 16);
    for (int i = 0; i < 10; ++i) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(qRgb(0, 20 * i, 200));
        images.images.push_back(image);
    }
    CGfxListCtrl list;
    // Its own style, colours and face, whatever an earlier window made the
    // program's.
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    fusion->setParent(&list);
    list.setStyle(fusion);
    list.GetHeaderCtrl()->setStyle(fusion);
    list.setPalette(fusion->standardPalette());
    list.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    list.resize(600, 200);
    setUp(list, 4, {{"a", "b", "c", "d"}});
    list.SetHeaderImageList(&images);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    for (int c = 1; c <= 4; ++c)
        header->resizeSection(c, 120);
    list.SetHeaderItemImage(3, 2);
    list.SetHeaderItemImage(4, 12); // beyond the ten images: drawn empty
    // The colours of the group the header paints in (a theme may give the
    // inactive window other ones).
    const QPalette pal = header->palette();
    const QPalette::ColorGroup group =
        header->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QColor face(pal.color(group, QPalette::Button).rgb());
    const QColor H(pal.color(group, QPalette::Light).rgb());
    const QColor S(pal.color(group, QPalette::Dark).rgb());
    const int o = 2 * header->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const int B = header->height();
    auto leftOf = [&](int c) { return header->sectionViewportPosition(c); };
    auto rightOf = [&](int c) { return leftOf(c) + header->sectionSize(c); };
    QImage shot;
    auto grab = [&] { shot = header->viewport()->grab().toImage(); };
    auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };

    for (const bool ascending : {true, false}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        list.SortByColumn(1, ascending);
        grab();
        const int R = rightOf(1);
        // The whole item is the button face: no gradient, no style frame.
        EXPECT_EQ(at(leftOf(1) + 1, 1), face);
        EXPECT_EQ(at(leftOf(1) + 1, B - 2), face);
        EXPECT_EQ(at(R - 1, B / 2), face);
        // The text starts o pixels in.
        int firstInk = -1;
        for (int x = leftOf(1); x < R - 4 * o && firstInk < 0; ++x)
            for (int y = 0; y < B; ++y)
                if (at(x, y) != face) {
                    firstInk = x;
                    break;
                }
        EXPECT_GE(firstInk, leftOf(1) + o);
        EXPECT_LE(firstInk, leftOf(1) + o + 2);
        // The arrow: lines in the highlight and shadow colours.
        if (ascending) {
            EXPECT_EQ(at(R - 2 * o, o - 1), H);
            EXPECT_EQ(at(R - 3 * o / 2, B - o), H);
            EXPECT_EQ(at(R - 5 * o / 2 - 1, B - o - 1), S);
        } else {
            EXPECT_EQ(at(R - 3 * o / 2, o - 1), H);
            EXPECT_EQ(at(R - 2 * o - 1, B - o), S);
            EXPECT_EQ(at(R - 5 * o / 2 - 1, o - 1), S);
        }
    }
    // The image item: its image centred, no text; a missing image, nothing.
    const QColor blue(0, 40, 200);
    int imageLeft = -1;
    for (int x = leftOf(3); x < rightOf(3) && imageLeft < 0; ++x)
        if (at(x, B / 2) == blue)
            imageLeft = x;
    EXPECT_EQ(imageLeft, leftOf(3) + (120 - 16) / 2);
    for (int x = leftOf(4); x < rightOf(4); ++x)
        for (int y = 0; y < B; ++y)
            ASSERT_EQ(at(x, y), face) << x << "," << y;
    // An item the header does not draw keeps the style's look.
    EXPECT_FALSE(header->IsOwnerDrawn(2));

    // Pressed, the item's rectangle loses one pixel at the left and two at
    // the top: its text, centred in it, moves one pixel right and one down.
    auto firstInkOf = [&](int c) {
        for (int x = leftOf(c); x < rightOf(c) - 4 * o; ++x)
            for (int y = 0; y < B; ++y)
                if (at(x, y) != face)
                    return QPoint(x, y);
        return QPoint(-1, -1);
    };
    grab();
    const QPoint still = firstInkOf(1);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(leftOf(1) + 60, B / 2));
    grab();
    EXPECT_EQ(firstInkOf(1), still + QPoint(1, 1));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(leftOf(1) + 60, B / 2));
}

TEST(GfxHeader, ADragShowsTheDropMarkerAndMovesOnlyPastTheNextColumn) {
    CGfxListCtrl list;
    list.resize(500, 200);
    setUp(list, 4, {{"a", "b", "c", "d"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    QWidget* hv = header->viewport();
    auto centreOf = [&](int visual) {
        const int logical = header->logicalIndex(visual);
        return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                      header->height() / 2);
    };
    auto edgeOf = [&](int visual) {
        return header->sectionViewportPosition(header->logicalIndex(visual));
    };
    std::vector<int> clicked;
    QObject::connect(header, &QHeaderView::sectionClicked, [&](int c) { clicked.push_back(c); });

    // The first move with the button held starts the drag, however short;
    // over the dragged column itself no marker shows yet.
    QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QMouseEvent nudge(QEvent::MouseMove, QPointF(centreOf(2) + QPoint(1, 0)),
                      hv->mapToGlobal(QPointF(centreOf(2) + QPoint(1, 0))), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &nudge);
    ASSERT_TRUE(header->IsDragging());
    EXPECT_EQ(header->DropPosition(), 2);
    EXPECT_TRUE(header->MarkerRect().isNull());
    // Released over the column it was pressed on, nothing moves and the
    // press is still its click.
    QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, centreOf(2) + QPoint(1, 0));
    EXPECT_FALSE(header->IsDragging());
    EXPECT_EQ(clicked, std::vector<int>{2});
    clicked.clear();

    // Column at position 2 dropped over position 3: nothing moves.
    QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    QTest::mouseMove(hv, centreOf(3) + QPoint(-5, 0));
    QMouseEvent move(QEvent::MouseMove, QPointF(centreOf(3)), hv->mapToGlobal(QPointF(centreOf(3))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &move);
    ASSERT_TRUE(header->IsDragging());
    EXPECT_EQ(header->DropPosition(), 3);
    // The red marker stands at the drop column's left edge, the frame follows over the list.
    EXPECT_EQ(header->MarkerRect().left() + 4, edgeOf(3));
    const QImage painted = hv->grab().toImage();
    EXPECT_EQ(painted.pixelColor(edgeOf(3), hv->height() - 2), QColor(255, 0, 0));
    ASSERT_FALSE(header->DragFrame().isEmpty());
    // Down over the rows, the frame shows on them.
    const QPoint below(centreOf(3).x(), header->height() + 40);
    QMouseEvent down(QEvent::MouseMove, QPointF(below), hv->mapToGlobal(QPointF(below)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hv, &down);
    const QRect frame = header->DragFrame();
    ASSERT_TRUE(list.viewport()->rect().contains(frame));
    // Its 2-pixel edge inverts every other pixel of the list beneath; inside
    // the list shows through.
    const QImage over = list.viewport()->grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    const QColor inverted(255 - base.red(), 255 - base.green(), 255 - base.blue());
    const QPoint edge(frame.left() + 10, frame.bottom());
    EXPECT_TRUE(over.pixelColor(edge) == inverted ||
                over.pixelColor(edge + QPoint(1, 0)) == inverted);
    EXPECT_TRUE(over.pixelColor(edge) == base || over.pixelColor(edge + QPoint(1, 0)) == base);
    EXPECT_EQ(over.pixelColor(frame.center()), base);
    QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, centreOf(3));
    EXPECT_FALSE(header->IsDragging());
    EXPECT_TRUE(header->DragFrame().isEmpty());
    EXPECT_EQ(header->logicalIndex(2), 2);
    EXPECT_TRUE(clicked.empty());

    // Dropped on the first column: it lands after the hidden first one.
    QTest::mousePress(hv, Qt::LeftButton, Qt::NoModifier, centreOf(3));
    for (int x : {centreOf(2).x(), centreOf(1).x(), 2}) {
        QMouseEvent step(QEvent::MouseMove, QPointF(x, 5), hv->mapToGlobal(QPointF(x, 5)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(hv, &step);
    }
    // Over the zero-width hidden first column's neighbour: before position 1.
    EXPECT_EQ(header->DropPosition(), 1);
    QTest::mouseRelease(hv, Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    EXPECT_EQ(header->logicalIndex(0), 0);
    EXPECT_EQ(header->logicalIndex(1), 3);
    EXPECT_TRUE(clicked.empty());
    // A plain click still sorts.
    QTest::mouseClick(hv, Qt::LeftButton, Qt::NoModifier, centreOf(2));
    EXPECT_EQ(clicked.size(), 1u);
}

TEST(GfxLayout, AListWithoutColumnsKeepsItsHeaderAndOkKeepsTheSelection) {
    CGfxListCtrl list;
    list.resize(400, 200);
    setUp(list, 3, {{"a", "b", "c"}, {"d", "e", "f"}, {"g", "h", "i"}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.SelectRow(1);
    list.SelectRow(2, false);
    list.SetCurrentColumn(2);
    // A column set re-applied (as after OK in a column dialog) keeps the
    // selection, the focused row and the current column's position.
    list.ColumnManager()->SetColumnOrder(std::vector<int>{0, 2, 3});
    ASSERT_TRUE(list.ApplyColumns());
    EXPECT_EQ(list.SelectedRows(), (std::vector<int>{1, 2}));
    EXPECT_EQ(list.currentIndex().row(), 2);
    EXPECT_EQ(list.CurrentColumn(), 2);
    EXPECT_EQ(list.GetColumnId(list.CurrentColumn()), 3);

    // A stored layout whose ids are all negative leaves no columns, but a
    // header to right-click.
    TempDir dir;
    const auto ini = dir.path() / "layout.ini";
    writeFile(ini, "[L]\nNumDef=1\nDefColId 0=-3\n");
    list.ColumnManager()->LoadFromIni("L", ini.string());
    ASSERT_TRUE(list.ApplyColumns());
    EXPECT_EQ(list.GetColumnCount(), 0);
    QApplication::processEvents();
    EXPECT_GT(list.GetHeaderCtrl()->height(), 10);
    EXPECT_TRUE(list.GetHeaderCtrl()->isVisible());
}

// --- column dialogs ------------------------------------------------------------

namespace {
CGfxColumnManager fiveColumns() {
    CGfxColumnManager columns;
    columns.AddColumn(0, "", std::nullopt, 0, 0, 384);
    for (const char* name : {"A", "B", "C", "D", "E"})
        columns.AddColumn(name[0] - 'A' + 1, name, std::nullopt, 0, 60, gfxcol::kSortable);
    columns.AddColumn(6, "", std::nullopt, 0, 60, gfxcol::kSortable); // nameless: never listed
    const int order[] = {0, 6, 1};
    columns.SetColumnOrder(order);
    return columns;
}

QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

TEST(GfxColumnDialogs, OrderDialogAddsSeveralEntriesInReverse) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnOrderDlg dialog(nullptr, &columns);
    auto* hidden = findByResourceId<QListWidget>(&dialog, gfxids::kHiddenList);
    auto* shown = findByResourceId<QListWidget>(&dialog, gfxids::kShownList);
    auto* ok = findByResourceId<QPushButton>(&dialog, gfxids::kOk);
    EXPECT_EQ(texts(hidden), (QStringList{"B", "C", "D", "E"}));
    EXPECT_EQ(texts(shown), (QStringList{"A"}));
    EXPECT_FALSE(ok->isEnabled());

    hidden->item(1)->setSelected(true);
    hidden->item(3)->setSelected(true);
    findByResourceId<QPushButton>(&dialog, gfxids::kAddButton)->click();
    EXPECT_EQ(texts(shown), (QStringList{"A", "E", "C"}));
    EXPECT_TRUE(ok->isEnabled());

    // "向下移动" on the last entry moves nothing.
    shown->setCurrentRow(2);
    findByResourceId<QPushButton>(&dialog, gfxids::kDownButton)->click();
    EXPECT_EQ(texts(shown), (QStringList{"A", "E", "C"}));
    shown->setCurrentRow(0);
    EXPECT_TRUE(findByResourceId<QPushButton>(&dialog, gfxids::kDownButton)->isEnabled());
    findByResourceId<QPushButton>(&dialog, gfxids::kDownButton)->click();
    EXPECT_EQ(texts(shown), (QStringList{"E", "A", "C"}));

    ok->click();
    // The nameless column dropped out; the hidden first column leads.
    EXPECT_EQ(columns.order(), (std::vector<int>{0, 5, 1, 3}));
}

// The dialogs' list boxes neither copy nor select all by a key.
TEST(GfxColumnDialogs, ListBoxesTakeNeitherCtrlCNorCtrlA) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnOrderDlg order(nullptr, &columns);
    CGfxColumnFormatDlg format(nullptr, &columns);
    for (QDialog* dialog : {static_cast<QDialog*>(&order), static_cast<QDialog*>(&format)}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    }
    auto* hidden = findByResourceId<QListWidget>(&order, gfxids::kHiddenList);
    auto* formatList = findByResourceId<QListWidget>(&format, gfxids::kShownList);
    for (QListWidget* list : {hidden, formatList}) {
        list->activateWindow();
        list->setFocus();
        list->setCurrentRow(0);
        const int selected = static_cast<int>(list->selectedItems().size());
        QApplication::clipboard()->setText("before");
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(clipboardText(), "before");
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(list->selectedItems().size(), selected);
    }
}

// A click below the entries of a list box changes nothing: the selection
// and the buttons that follow it stay. A double click there is a double
// click in the list: the selected entries move over.
TEST(GfxColumnDialogs, AClickBelowTheEntriesKeepsTheSelection) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnOrderDlg dialog(nullptr, &columns);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* hidden = findByResourceId<QListWidget>(&dialog, gfxids::kHiddenList);
    auto* add = findByResourceId<QPushButton>(&dialog, gfxids::kAddButton);
    QTest::mouseClick(hidden->viewport(), Qt::LeftButton, Qt::NoModifier,
                      hidden->visualItemRect(hidden->item(1)).center());
    ASSERT_EQ(hidden->selectedItems().size(), 1);
    ASSERT_TRUE(add->isEnabled());
    const QPoint below(5, hidden->viewport()->height() - 3);
    ASSERT_EQ(hidden->itemAt(below), nullptr);
    QTest::mouseClick(hidden->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(hidden->selectedItems().size(), 1);
    EXPECT_TRUE(add->isEnabled());
    QTest::mouseDClick(hidden->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(texts(hidden), (QStringList{"B", "D", "E"}));
    EXPECT_EQ(texts(findByResourceId<QListWidget>(&dialog, gfxids::kShownList)),
              (QStringList{"A", "C"}));
}

TEST(GfxColumnDialogs, OrderDialogRefusesAnEmptyList) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnOrderDlg dialog(nullptr, &columns);
    auto* shown = findByResourceId<QListWidget>(&dialog, gfxids::kShownList);
    shown->selectAll();
    findByResourceId<QPushButton>(&dialog, gfxids::kRemoveButton)->click();
    EXPECT_EQ(shown->count(), 0);
    EXPECT_EQ(texts(findByResourceId<QListWidget>(&dialog, gfxids::kHiddenList)),
              (QStringList{"A", "B", "C", "D", "E"}));
    ScriptedMessageBoxes boxes;
    findByResourceId<QPushButton>(&dialog, gfxids::kOk)->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "可显示列名不能为空.");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.reject();
    EXPECT_EQ(columns.order(), (std::vector<int>{0, 6, 1}));
}

TEST(GfxColumnDialogs, FormatDialogEditsAWorkingCopyUntilOk) {
    CGfxColumnManager columns = fiveColumns();
    columns.AddColumn(7, "pic", std::nullopt, 0, 40, gfxcol::kImage | gfxcol::kNumeric);
    const int order[] = {0, 1, 7};
    columns.SetColumnOrder(order);
    {
        CGfxColumnFormatDlg dialog(nullptr, &columns);
        // Shown and active, as the user has it: what the fields take follows
        // the focus, whatever windows the tests before left.
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* list = findByResourceId<QListWidget>(&dialog, gfxids::kShownList);
        const auto clickRow = [list](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(row)).center());
        };
        EXPECT_EQ(texts(list), (QStringList{"A", "pic"}));
        auto* width = findByResourceId<QLineEdit>(&dialog, gfxids::kWidthEdit);
        const int average = dialog.AverageCharWidth();
        EXPECT_EQ(width->text().toInt(), 60 / average);
        width->setText("10");
        findByResourceId<QRadioButton>(&dialog, gfxids::kAlignRight)->click();
        auto* name = findByResourceId<QLineEdit>(&dialog, gfxids::kNameEdit);
        name->setText(toQString("甲"));
        emit name->editingFinished();
        EXPECT_EQ(list->item(0)->text(), toQString("甲"));
        // A refused width keeps the dialog open and hands nothing over.
        {
            ScriptedMessageBoxes boxes;
            width->setText("2000");
            findByResourceId<QPushButton>(&dialog, gfxids::kOk)->click();
            EXPECT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(*columns.definition(1)->text, "A");
        }
        width->setText("10");
        // The image column: its width and alignment are fixed, renaming it
        // changes its description.
        clickRow(1);
        EXPECT_FALSE(width->isEnabled());
        EXPECT_TRUE(findByResourceId<QRadioButton>(&dialog, gfxids::kAlignCentre)->isChecked());
        EXPECT_EQ(findByResourceId<QComboBox>(&dialog, gfxids::kFormatCombo)->currentText(),
                  "Image");
        name->setText("photo");
        emit name->editingFinished();
        clickRow(0);
        EXPECT_EQ(width->text(), "10");
        findByResourceId<QPushButton>(&dialog, gfxids::kOk)->click();
        EXPECT_EQ(columns.definition(1)->width, 10 * average);
    }
    EXPECT_EQ(*columns.definition(1)->text, "甲");
    EXPECT_EQ(columns.definition(1)->align, 1);
    EXPECT_EQ(*columns.definition(7)->descr, "photo");
    EXPECT_EQ(*columns.definition(7)->text, "pic");
    EXPECT_EQ(columns.order(), (std::vector<int>{0, 1, 7}));
}

// The width field shows whole characters: a column whose pixels are no whole
// number of characters keeps them when the user leaves the field as it was,
// passing through it or choosing only another alignment before OK. A width
// typed anew still counts in characters.
TEST(GfxColumnDialogs, FormatDialogKeepsAWidthTheUserLeftAlone) {
    CGfxColumnManager probe = fiveColumns();
    const int average = CGfxColumnFormatDlg(nullptr, &probe).AverageCharWidth();
    const int pixels = 9 * average + 1;
    for (const char* typed : {"", "9", "10"}) {
        SCOPED_TRACE(typed);
        CGfxColumnManager columns = fiveColumns();
        columns.definition(1)->width = pixels;
        CGfxColumnFormatDlg dialog(nullptr, &columns);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* width = findByResourceId<QLineEdit>(&dialog, gfxids::kWidthEdit);
        ASSERT_EQ(width->text(), "9");
        // Into the field and out of it again by the mouse.
        QTest::mouseClick(width, Qt::LeftButton, {}, width->rect().center());
        ASSERT_EQ(QApplication::focusWidget(), width);
        if (typed[0]) {
            width->selectAll();
            QTest::keyClicks(width, typed);
        }
        auto* centre = findByResourceId<QRadioButton>(&dialog, gfxids::kAlignCentre);
        QTest::mouseClick(centre, Qt::LeftButton, {}, centre->rect().center());
        ASSERT_TRUE(centre->isChecked());
        auto* ok = findByResourceId<QPushButton>(&dialog, gfxids::kOk);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(columns.definition(1)->align, 2);
        // The same number typed again is no change either.
        EXPECT_EQ(columns.definition(1)->width, typed == std::string("10") ? 10 * average : pixels);
    }
}

// Two etched lines part the fields: one under the second label's row, above
// the width, and one between the width and the alignment.
TEST(GfxColumnDialogs, FormatDialogHasItsTwoEtchedLines) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnFormatDlg dialog(nullptr, &columns);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QList<QFrame*> lines;
    for (QFrame* f : dialog.findChildren<QFrame*>(QStringLiteral("etchedLine")))
        if (f->frameShape() == QFrame::HLine && f->frameShadow() == QFrame::Sunken &&
            f->isVisible())
            lines.append(f);
    ASSERT_EQ(lines.size(), 2);
    std::sort(lines.begin(), lines.end(), [&dialog](QFrame* a, QFrame* b) {
        return a->mapTo(&dialog, QPoint()).y() < b->mapTo(&dialog, QPoint()).y();
    });
    auto top = [&](QWidget* w) { return w->mapTo(&dialog, QPoint()).y(); };
    auto* label2 = findByResourceId<QLineEdit>(&dialog, gfxids::kLabel2Edit);
    auto* width = findByResourceId<QLineEdit>(&dialog, gfxids::kWidthEdit);
    auto* left = findByResourceId<QRadioButton>(&dialog, gfxids::kAlignLeft);
    EXPECT_GT(top(lines[0]), top(label2) + label2->height() - 1);
    EXPECT_LT(top(lines[0]), top(width));
    EXPECT_GT(top(lines[1]), top(width) + width->height() - 1);
    EXPECT_LT(top(lines[1]), top(left));
}

// Return in the width field is the dialog's OK: a refused width is told
// once, the field keeps the focus, and a good width then ends the dialog.
TEST(GfxColumnDialogs, ReturnInTheWidthFieldRefusesOnce) {
    CGfxColumnManager columns = fiveColumns();
    CGfxColumnFormatDlg dialog(nullptr, &columns);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* width = findByResourceId<QLineEdit>(&dialog, gfxids::kWidthEdit);
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "2000");
    {
        ScriptedMessageBoxes boxes;
        QTest::keyClick(width, Qt::Key_Return);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "请输入一个介于 0 和 1024 之间的整数。");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(QApplication::focusWidget(), width);
        EXPECT_EQ(width->selectedText(), "2000");
    }
    QTest::keyClicks(width, "10");
    {
        ScriptedMessageBoxes boxes;
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_TRUE(boxes.calls().empty());
    }
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(columns.definition(1)->width, 10 * dialog.AverageCharWidth());
}

// The width field takes a whole number from 0 to 1024; anything else is
// refused with the framework's text for its case, on leaving the field and on
// OK alike, and the field gets the focus back with its text selected.
TEST(GfxColumnDialogs, FormatDialogRefusesAWidthWithTheTextOfItsCase) {
    const std::string noNumber = "请输入一个整数。";
    const std::string outOfRange = "请输入一个介于 0 和 1024 之间的整数。";
    const struct {
        const char* typed;
        std::string refusal; // empty: accepted
    } cases[] = {
        {"", noNumber},     {"abc", noNumber},  {"12a", noNumber},    {"-", noNumber},
        {"１２", noNumber}, {"-1", outOfRange}, {"1025", outOfRange}, {"99999999999", outOfRange},
        {"+12", ""},        {" 7 ", ""},        {"1024", ""},         {"0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CGfxColumnManager columns = fiveColumns();
        CGfxColumnFormatDlg dialog(nullptr, &columns);
        auto* width = findByResourceId<QLineEdit>(&dialog, gfxids::kWidthEdit);
        auto* name = findByResourceId<QLineEdit>(&dialog, gfxids::kNameEdit);
        for (bool onOk : {false, true}) {
            ScriptedMessageBoxes boxes;
            name->setFocus();
            width->setText(toQString(c.typed));
            if (onOk)
                findByResourceId<QPushButton>(&dialog, gfxids::kOk)->click();
            else
                emit width->editingFinished();
            if (c.refusal.empty()) {
                EXPECT_TRUE(boxes.calls().empty());
                continue;
            }
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, c.refusal);
            EXPECT_EQ(boxes.calls()[0].caption, "Velmoran");
            EXPECT_EQ(dialog.focusWidget(), width);
            EXPECT_EQ(width->selectedText(), width->text());
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
        }
    }
}
