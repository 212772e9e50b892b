// The main window over the card collections: what a start shows,
// the row rules from real card fields, tabs, sort, pages, panes, copy and the
// status bar, and rows that follow the collection when cards come and go.
#include "data/CardList.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/SplitterWnd.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QToolBox>
#include <QWindow>
#include <ctime>
#include <gtest/gtest.h>

namespace {

std::string dateText(std::time_t t) {
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&t));
    return text;
}

template <class Card>
Card cardOf(std::initializer_list<std::pair<int, const char*>> fields) {
    Card card;
    for (auto [field, text] : fields)
        card.SetField(field, text);
    return card;
}

class CardListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string today = dateText(std::time(nullptr));
        zhang = persCards.Add(cardOf<CPersCard>({{PF_NAME, "张三"},
                                                 {PF_COMPANY, "甲公司"},
                                                 {PF_SEX, "1"},
                                                 {PF_IMPORTANCE, "3"},
                                                 {PF_MODIFIED_DATE, today.c_str()}}));
        li = persCards.Add(cardOf<CPersCard>(
            {{PF_NAME, "李四"}, {PF_STATE, "E"}, {PF_MODIFIED_DATE, "20010101"}}));
        binned = persCards.Add(cardOf<CPersCard>({{PF_NAME, "王五"}, {PF_STATE, "D"}}));
        anna = persCards.Add(cardOf<CPersCard>({{PF_NAME, "Anna"}, {PF_SEX, "2"}}));
        digits = persCards.Add(cardOf<CPersCard>({{PF_NAME, "8号"}}));
        unitCards.Add(cardOf<CUnitCard>({{UF_NAME, "甲公司"}, {UF_IMPORTANCE, "5"}}));
        unitCards.Add(cardOf<CUnitCard>({{UF_NAME, "乙公司"}, {UF_STATE, "D"}}));
        showAllCards(persCards, unitCards);

        FrameHost host;
        host.pers = &persSource;
        host.unit = &unitSource;
        frame = std::make_unique<CMainFrame>(settings, std::move(host));
        frame->show();
        // The tab strip's own event of the first refresh.
        QApplication::processEvents();
        list = frame->workspace()->persListView();
    }
    void TearDown() override {
        settings.operateOnClose = 1;
        settings.ifPromptOnExit = 0;
        frame->close();
        frame.reset();
    }

    std::vector<int> rowNumbers(CCardListView* view) const {
        std::vector<int> out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out.push_back(view->grid()->GetRowID(r));
        return out;
    }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) const {
        return list->model()->data(list->model()->index(row, column), role);
    }
    std::string text(int row, int column) const {
        return fromQString(cell(row, column).toString());
    }

    CPersCardList persCards;
    CUnitCardList unitCards;
    const CCardCollectionSource<CPersCardList> persSource{persCards};
    const CCardCollectionSource<CUnitCardList> unitSource{unitCards};
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CPersListView* list = nullptr;
    int zhang = 0, li = 0, binned = 0, anna = 0, digits = 0;
};

} // namespace

TEST_F(CardListsTest, StartListsEveryCardOutsideTheRecycleBinWithItsRowRules) {
    ASSERT_EQ(rowNumbers(list), (std::vector<int>{zhang, li, anna, digits}));
    EXPECT_EQ(list->grid()->CornerText(), "(4)");
    EXPECT_EQ(text(0, 0), "张三");
    EXPECT_EQ(text(0, 2), "甲公司");
    EXPECT_EQ(text(0, 10), "男");
    EXPECT_EQ(text(2, 10), "女");
    // Modified today: bold; long ago: not. Marked important: red.
    EXPECT_TRUE(cell(0, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(cell(1, 0, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(cell(1, 4, Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(cell(0, 4, Qt::ForegroundRole).isValid());
    EXPECT_EQ(cell(0, 1, gridrole::Picture).toInt(), 3);
    EXPECT_FALSE(cell(0, 1, Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_EQ(cell(1, 1, gridrole::Picture).toInt(), 0);

    CUnitListView* units = frame->workspace()->unitListView();
    EXPECT_EQ(units->model()->rowCount(), 1);
    EXPECT_EQ(units->model()->data(units->model()->index(0, 1), gridrole::Picture).toInt(), 5);

    frame->OnTimer(frametimers::Status);
    // The counts are of the whole collections, recycle bin included.
    EXPECT_EQ(fromQString(frame->statusPaneText(3)), "个人=5 单位=2");
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 0/4(0)");
}

// The workspace sits in a sunken client edge two pixels wide.
TEST_F(CardListsTest, TheWorkspaceHasTheSunkenClientEdge) {
    frame->resize(800, 600);
    frame->show();
    QApplication::processEvents();
    auto* edge = qobject_cast<QFrame*>(frame->centralWidget());
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->frameShape(), QFrame::WinPanel);
    EXPECT_EQ(edge->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(edge->frameWidth(), 2);
    EXPECT_EQ(frame->workspace()->parentWidget(), edge);
    EXPECT_EQ(frame->workspace()->geometry(), edge->rect().adjusted(2, 2, -2, -2));
}

// The record, path and count panes keep their widths whatever they show (the
// path pane a quarter of the screen's width); a longer text is cut at the
// pane's edge and pushes no other pane.
TEST_F(CardListsTest, StatusPanesKeepTheirWidths) {
    frame->resize(1200, 700);
    frame->show();
    auto* record = frame->findChild<QLabel*>(QStringLiteral("pane1"));
    auto* path = frame->findChild<QLabel*>(QStringLiteral("pane2"));
    auto* counts = frame->findChild<QLabel*>(QStringLiteral("pane3"));
    ASSERT_TRUE(record && path && counts);
    const int quarter = QGuiApplication::primaryScreen()->geometry().width() / 4;
    for (const QString& text : {QString(), QString(300, QLatin1Char('9'))}) {
        record->setText(text);
        path->setText(text);
        counts->setText(text);
        QApplication::processEvents();
        EXPECT_EQ(record->width(), 160) << text.size();
        EXPECT_EQ(path->width(), quarter) << text.size();
        EXPECT_EQ(counts->width(), 200) << text.size();
    }
}

// Both card lists have a header column of 14 pixels at the right of their
// rows, beside the title row and every row, between the rows and the
// scroll bar.
TEST_F(CardListsTest, AHeaderColumnOf14PixelsStandsRightOfTheRows) {
    for (CMyExtGridWnd* grid : {list->grid(), frame->workspace()->unitListView()->grid()}) {
        QWidget* right = grid->RightHeader();
        ASSERT_NE(right, nullptr);
        EXPECT_TRUE(right->isVisibleTo(grid));
        EXPECT_EQ(right->width(), 14);
        const QRect rows = grid->viewport()->geometry();
        EXPECT_EQ(right->x(), rows.right() + 1);
        EXPECT_EQ(right->y(), grid->frameWidth());
        EXPECT_EQ(right->geometry().bottom(), rows.bottom());
        if (grid->verticalScrollBar()->isVisible()) {
            EXPECT_LE(right->geometry().right(), grid->verticalScrollBar()->geometry().left());
        }
    }
}

// An important card's row is pure red on every theme, light or dark.
TEST_F(CardListsTest, ImportantRowsArePureRedInEveryTheme) {
    for (const ThemeEntry& theme : themeTable()) {
        frame->OnCmdMsg(theme.id);
        list->RefreshList(1);
        ASSERT_EQ(list->grid()->GetRowID(1), li);
        for (int column : {0, 2, 10, 18})
            EXPECT_EQ(cell(1, column, Qt::ForegroundRole).value<QBrush>().color(),
                      QColor(255, 0, 0))
                << theme.id << " column " << column;
    }
}

// The text cells show their fields as stored, on one line: no column gets
// text of its own, but the list join's own " ;" and "%|" forms show their
// items one blank apart, as the plain join writes them. The card keeps its
// bytes, and the company list does the same.
TEST_F(CardListsTest, TextCellsShowTheFieldAsStored) {
    const int wu = persCards.Add(cardOf<CPersCard>({{PF_NAME, "吴六"},
                                                    {PF_COMPANY, "丙公司\r\n北京分部"},
                                                    {PF_PHONE, "010-12345658\r\n转8001"},
                                                    {PF_FAX, "010 6123 4567 ;021-87654321"},
                                                    {PF_MOBILE, "0086 138 0013 8002 ;"},
                                                    {PF_EMAIL, "a@b.c d@e.f"},
                                                    {PF_WEBSITE, "a.com;b.com"},
                                                    {PF_IM, "MSN =li@y.com QQ =12345"},
                                                    {PF_HOME_PHONE, "13800138000 13900139000"}}));
    const int unit = unitCards.Add(cardOf<CUnitCard>({{UF_NAME, "丁公司"},
                                                      {UF_MOBILE, "139 1111 2222 ;"},
                                                      {UF_SERVICE_PHONE, "95588 4006695588"},
                                                      {UF_IM, "%|MSN =a;b"}}));
    showAllCards(persCards, unitCards);
    list->RefreshList(1);
    const std::vector<int> rows = rowNumbers(list);
    const int row = static_cast<int>(std::find(rows.begin(), rows.end(), wu) - rows.begin());
    ASSERT_LT(row, static_cast<int>(rows.size()));
    const std::pair<int, const char*> cells[] = {
        {2, "丙公司 北京分部"},
        {5, "010-12345658 转8001"},
        {6, "010 6123 4567 021-87654321"},
        {7, "0086 138 0013 8002"},
        {8, "a@b.c d@e.f"},
        {9, "a.com;b.com"},
        {11, "MSN =li@y.com QQ =12345"},
        {18, "13800138000 13900139000"},
    };
    for (auto [column, shown] : cells)
        EXPECT_EQ(text(row, column), shown) << "column " << column;
    EXPECT_EQ(persCards.FindByUID(wu)->GetField(PF_MOBILE), "0086 138 0013 8002 ;");

    CUnitListView* units = frame->workspace()->unitListView();
    units->RefreshList(1);
    int unitRow = -1;
    for (int r = 0; r < units->model()->rowCount(); ++r)
        if (units->grid()->GetRowID(r) == unit)
            unitRow = r;
    ASSERT_GE(unitRow, 0);
    auto unitText = [&](int column) {
        return fromQString(units->model()->data(units->model()->index(unitRow, column)).toString());
    };
    EXPECT_EQ(unitText(8), "139 1111 2222");
    EXPECT_EQ(unitText(6), "95588 4006695588");
    EXPECT_EQ(unitText(7), "MSN =a;b");
}

TEST_F(CardListsTest, LetterTabsReadTheSearchKeyMadeFromTheName) {
    struct Case {
        int tab;
        std::vector<int> rows;
    } cases[] = {
        {0, {zhang, li, anna, digits}}, // "@"
        {1, {digits}},                  // "?": the key begins with a digit
        {2, {anna}},                    // "AB"
        {7, {li}},                      // "KL"
        {14, {zhang}},                  // "YZ"
        {13, {}},                       // "WX": the only W card is in the recycle bin
    };
    for (const Case& c : cases) {
        list->tabs()->setCurrentIndex(c.tab);
        list->RefreshCurrentTab();
        EXPECT_EQ(rowNumbers(list), c.rows) << "tab " << c.tab;
        EXPECT_EQ(fromQString(list->grid()->CornerText()),
                  "(" + std::to_string(c.rows.size()) + ")");
    }
    // Resetting the tab lists everything again.
    list->RefreshList(1);
    EXPECT_EQ(list->tabs()->currentIndex(), 0);
    EXPECT_EQ(list->model()->rowCount(), 4);
}

TEST_F(CardListsTest, SortPagesPanesCopyAndStatusBar) {
    // A click on the title sorts; Latin and digits before Han, Han by pinyin.
    QHeaderView* header = list->grid()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    std::vector<int> ascending = rowNumbers(list);
    EXPECT_EQ(ascending, (std::vector<int>{digits, anna, li, zhang}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(rowNumbers(list), (std::vector<int>{zhang, li, anna, digits}));
    list->RefreshList(0);
    EXPECT_EQ(rowNumbers(list), (std::vector<int>{zhang, li, anna, digits}));

    // Copy: the selected rows, cells by TAB, rows by CR LF, stars as a number.
    list->grid()->selectRow(0);
    list->grid()->selectionModel()->select(list->model()->index(2, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit list->grid()->gridEvent(GridClick);
    QApplication::processEvents();
    std::unique_ptr<QMenu> menu = list->buildContextMenu();
    menu->findChild<QAction*>(resourceName(CCardListView::kCopyCommand))->trigger();
    const std::string copied = fromQString(QApplication::clipboard()->text());
    const std::string firstRow = copied.substr(0, copied.find("\r\n"));
    EXPECT_EQ(firstRow.substr(0, firstRow.find('\t', firstRow.find('\t') + 1)), "张三\t3");
    EXPECT_EQ(std::count(firstRow.begin(), firstRow.end(), '\t'), 18);
    EXPECT_EQ(copied.substr(copied.find("\r\n") + 2, 5), "Anna\t");

    frame->UpdateStatusBar();
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 1/4(2)");

    // Pages: F10 shows the company list and its own counter.
    frame->OnCmdMsg(ID_GOTO_UNIT_PAGE);
    EXPECT_EQ(frame->workspace()->currentIndex(), 1);
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 0/1(0)");
    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 1/4(2)");

    // The list's own buttons hide and show the navigation and the details.
    QWidget* nav = frame->workspace()->navigationPane(0);
    QWidget* details = frame->workspace()->persDetailSplitter();
    list->findChild<QPushButton*>(resourceName(IDC_LIST_NAVIGATION))->click();
    EXPECT_TRUE(nav->isHidden());
    list->findChild<QPushButton*>(resourceName(IDC_LIST_DETAILS))->click();
    EXPECT_TRUE(details->isHidden());
    list->findChild<QPushButton*>(resourceName(IDC_LIST_NAVIGATION))->click();
    list->findChild<QPushButton*>(resourceName(IDC_LIST_DETAILS))->click();
    EXPECT_FALSE(nav->isHidden());
    EXPECT_FALSE(details->isHidden());

    // The side buttons show their texts, whole.
    const char* const faces[] = {"+", "-", "改", "<左>", "<下>", "短", "邮", "网", "记", "[移]"};
    for (int i = 0; i < 10; ++i) {
        const int id = IDC_LIST_BUTTON1 + i;
        const char* face = faces[i];
        auto* button = list->findChild<QPushButton*>(resourceName(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(fromQString(button->text()), face) << id;
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 4)
            << id;
    }
}

TEST_F(CardListsTest, RowsFollowTheCollectionWhenCardsChangeComeAndGo) {
    // Removing the first card moves every other card's position.
    ASSERT_EQ(1, persCards.RemoveByUID(zhang));
    EXPECT_EQ(text(1, 0), "李四");
    EXPECT_EQ(text(2, 0), "Anna");
    list->grid()->setCurrentIndex(list->model()->index(0, 0));
    {
        ScriptedMessageBoxes boxes;
        emit list->grid()->gridEvent(GridClick);
        QApplication::processEvents();
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  "名片库中没有找到该名片UID (" + std::to_string(zhang) + ")!");
    }

    // A changed card shows its new texts once its row is updated.
    persCards.FindByUID(anna)->SetField(PF_SEX, "");
    persCards.FindByUID(anna)->SetField(PF_IMPORTANCE, "5");
    list->UpdateRow(2);
    EXPECT_EQ(text(2, 10), "");
    EXPECT_EQ(cell(2, 1, gridrole::Picture).toInt(), 5);

    // A new card goes on top, even under a tab that would hide it.
    list->tabs()->setCurrentIndex(2); // "AB"
    list->RefreshCurrentTab();
    const int zhao = persCards.Add(cardOf<CPersCard>({{PF_NAME, "赵六"}}));
    persCards.FindByUID(zhao)->SetMark(1);
    list->InsertCardRow(zhao);
    EXPECT_EQ(rowNumbers(list), (std::vector<int>{zhao, anna}));
    EXPECT_EQ(text(0, 0), "赵六");
    EXPECT_EQ(list->grid()->CornerText(), "(2)");
}

// A drag out of the list with rows selected runs a drag that carries no data
// (copy, move and link allowed); the click after it is a click. A release
// that comes before the drag notice is handled starts no drag, which would
// otherwise wait for the next press and take that click for its end. The
// mouse acts through the window system, as the user's does.
TEST_F(CardListsTest, ADragOfRowsCarriesNothingAndTheNextClickIsAClick) {
    CMyExtGridWnd* grid = list->grid();
    QWindow* window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    std::vector<int> events;
    QObject::connect(grid, &CGridWndBase::gridEvent, [&events](int id) { events.push_back(id); });
    struct Drag {
        QStringList formats;
        Qt::DropActions actions;
    };
    std::vector<Drag> drags;
    QObject::connect(list, &CCardListView::rowsDragged, [&drags](QDrag* drag) {
        drags.push_back({drag->mimeData()->formats(), drag->supportedActions()});
    });
    auto at = [&](int row) {
        const QPoint centre = grid->visualRect(list->model()->index(row, 1)).center();
        return grid->viewport()->mapTo(frame.get(), centre);
    };
    const QPoint away = at(0) + QPoint(3 * QApplication::startDragDistance(), 0);
    // The last move goes to the list alone, so that nothing runs the notice
    // it brings before the test lets the button go, or keeps it down.
    auto pressAndDrag = [&] {
        QTest::mouseClick(window, Qt::LeftButton, {}, at(0));
        QApplication::processEvents();
        QTest::mousePress(window, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(window, at(0) + QPoint(2, 0));
        QTest::mouseMove(grid->viewport(), grid->viewport()->mapFrom(frame.get(), away));
    };
    auto clickIsAClick = [&] {
        QApplication::processEvents();
        events.clear();
        QTest::mouseClick(window, Qt::LeftButton, {}, at(2));
        QApplication::processEvents();
        EXPECT_EQ(events, std::vector<int>{GridClick});
        EXPECT_EQ(grid->SelectedRows(), std::vector<int>{2});
    };

    pressAndDrag();
    QApplication::processEvents(); // the notice, the button still down
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_TRUE(drags[0].formats.isEmpty()) << drags[0].formats.join(' ').toStdString();
    EXPECT_EQ(drags[0].actions, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    QTest::mouseRelease(window, Qt::LeftButton, {}, away);
    clickIsAClick();

    pressAndDrag();
    QTest::mouseRelease(window, Qt::LeftButton, {}, away);
    QApplication::processEvents(); // the notice, after the release
    EXPECT_EQ(drags.size(), 1u);
    clickIsAClick();
}
