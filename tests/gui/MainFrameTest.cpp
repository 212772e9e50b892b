#include "mainframe/MainFrame.h"
#include "lists/CardListView.h"
#include "tests/gui/CardSourceFixture.h"
#include "platform/qt/GbkQt.h"
#include "panes/GridWnd.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/qt/MessageBox.h"
#include "mainframe/MessagePopupDlg.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "lists/SplitterWnd.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
const char* const kAsk = "为方便使用,以后执行本操作时,系统将直接执行以下一项功能,请选择?(Y/N):\n"
                         "1-最小化功能(Y).\n2-退出系统(N).";

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        pers.add({{0, "张三"}, {73, "ZS"}});
        pers.add({{0, "李四"}, {73, "LS"}});
        pers.add({{0, "Bob"}, {73, "BOB"}});
        unit.add({{0, "甲公司"}, {41, "JGS"}});
        FrameHost host;
        host.pers = &pers;
        host.unit = &unit;
        host.clock = [this] { return now; };
        host.writeStore = [this](const std::filesystem::path& p) {
            written.push_back(p.filename().string());
            return failWrites ? -1402 : 1;
        };
        host.backupFolder = "/backup";
        host.storePath = "/data/Velmoran.VD2";
        host.confirmExit = [this] {
            ++confirmations;
            return confirmAnswer;
        };
        host.saveAll = [this] { ++saves; };
        host.changeLocalUser = [this] { ++userChanges; };
        frame = std::make_unique<CMainFrame>(settings, std::move(host));
        frame->setTrayAvailable(true);
        frame->show();
    }

    VectorRecordSource pers, unit{50};
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    std::vector<std::string> written;
    bool failWrites = false;
    int confirmations = 0;
    int saves = 0;
    int userChanges = 0;
    bool confirmAnswer = true;
    std::time_t now = 1301616000; // 2011-04-01
};
} // namespace

TEST_F(MainFrameTest, FirstCloseBoxAsksOnceAndRemembersTheAnswer) {
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        EXPECT_FALSE(frame->close());
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, kAsk);
        EXPECT_EQ(boxes.calls()[0].caption, "请选择");
        EXPECT_EQ(settings.operateOnClose, 2);
        EXPECT_EQ(settings.windowState, 1);
        EXPECT_FALSE(frame->isVisible());
        // Later closes hide without asking.
        frame->show();
        settings.windowState = 2;
        EXPECT_FALSE(frame->close());
        EXPECT_EQ(boxes.calls().size(), 1u);
        EXPECT_FALSE(frame->isVisible());
    }
    // File > Exit bypasses the close-box rule, after the confirmation.
    frame->OnCmdMsg(ID_TRAY_SHOW_WINDOW);
    EXPECT_EQ(settings.windowState, 2);
    confirmAnswer = false;
    frame->OnCmdMsg(ID_APP_EXIT);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings.exitRequest, 0);
    confirmAnswer = true;
    frame->OnCmdMsg(ID_APP_EXIT);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(confirmations, 2);
}

TEST_F(MainFrameTest, NoOnFirstCloseExitsAndLaterClosesExitToo) {
    settings.ifPromptOnExit = 0;
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdNo);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(settings.operateOnClose, 1);
    frame->show();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(confirmations, 0);
}

TEST_F(MainFrameTest, WithoutNotificationAreaNothingIsHiddenAway) {
    frame->setTrayAvailable(false);
    settings.operateOnClose = 2;
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings.windowState, 2);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_TRAY_HIDE_WINDOW)->isEnabled());
}

TEST_F(MainFrameTest, PagesStatusBarAndPanes) {
    CMainWorkspaceWnd* ws = frame->workspace();
    frame->OnTimer(frametimers::Status);
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 0/3(0)");
    EXPECT_EQ(fromQString(frame->statusPaneText(3)), "个人=3 单位=1");
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "未知:?");

    ws->persListView()->navigationMode = 1;
    QTreeWidget* folders = ws->cardTree(0, 1);
    auto* top = new QTreeWidgetItem(folders, {toQString("客户")});
    auto* child = new QTreeWidgetItem(top, {toQString("北京")});
    folders->setCurrentItem(child);
    ws->persListView()->grid()->selectRow(1);
    frame->UpdateStatusBar();
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 2/3(1)");
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "文件夹:客户.北京");

    frame->OnCmdMsg(ID_GOTO_UNIT_PAGE);
    EXPECT_EQ(ws->currentIndex(), 1);
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 0/1(0)");
    frame->OnCmdMsg(ID_GOTO_SMS_PAGE);
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "文件夹:");
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_TOGGLE_DETAILS)->isEnabled());
    // Commands of later work stay in the menus, disabled.
    EXPECT_FALSE(frame->action(ID_ADD_PERS_CARD)->isEnabled());
    EXPECT_TRUE(frame->action(ID_REFRESH)->isEnabled());

    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    QWidget* nav = ws->navigationPane(0);
    frame->OnCmdMsg(ID_TOGGLE_NAVIGATION);
    EXPECT_TRUE(nav->isHidden());
    EXPECT_FALSE(frame->isNavigationShown(0));
    frame->OnCmdMsg(ID_TOGGLE_NAVIGATION);
    EXPECT_FALSE(nav->isHidden());
    frame->OnCmdMsg(ID_TOGGLE_DETAILS);
    EXPECT_TRUE(ws->persDetailSplitter()->isHidden());
    frame->OnCmdMsg(ID_TOGGLE_DETAILS);
    EXPECT_FALSE(ws->persDetailSplitter()->isHidden());
}

TEST_F(MainFrameTest, TimersWriteBackupsAndWaitWhileBusy) {
    frame->OnTimer(frametimers::Backups);
    EXPECT_EQ(written, (std::vector<std::string>{
                           "Velmoran_mm04.VD2", "Velmoran_01.VD2",
                           "Velmoran_hh" + frametimers::timeStamp(now).substr(8, 2) + ".VD2"}));
    written.clear();
    {
        auto guard = frame->busy();
        frame->OnTimer(frametimers::Rotation);
        frame->OnTimer(frametimers::AutoSave);
        EXPECT_TRUE(written.empty());
    }
    failWrites = true;
    frame->OnTimer(frametimers::Rotation);
    EXPECT_EQ(written, (std::vector<std::string>{"Velmoran_0001.VD2"}));
    ASSERT_FALSE(frame->balloons().empty());
    EXPECT_EQ(frame->balloons().back().first, "Velmoran-v6.0");
    EXPECT_NE(frame->balloons().back().second.find("执行智能备份10时出错[Velmoran_0001.VD2]"),
              std::string::npos);
}

TEST_F(MainFrameTest, ThemeComesBackAtTheNextStart) {
    frame->OnCmdMsg(ID_THEME_OFFICE2007_OBSIDIAN);
    EXPECT_EQ(frame->currentTheme(), ID_THEME_OFFICE2007_OBSIDIAN);
    settings.operateOnClose = 1;
    settings.ifPromptOnExit = 0;
    ASSERT_TRUE(frame->close());
    frame.reset();
    FrameSettings again;
    CMainFrame next(again, FrameHost{});
    EXPECT_EQ(next.currentTheme(), ID_THEME_OFFICE2007_OBSIDIAN);
    EXPECT_TRUE(next.hasSavedPlacement());
    next.OnCmdMsg(ID_THEME_STUDIO2010);
    again.operateOnClose = 1;
    again.ifPromptOnExit = 0;
    next.close();
}

TEST_F(MainFrameTest, SearchHistoryKeepsFiftyItems) {
    for (int i = 0; i < 60; ++i)
        frame->searchBox()->addItem(QString::number(i));
    settings.operateOnClose = 1;
    settings.ifPromptOnExit = 0;
    ASSERT_TRUE(frame->close());
    ASSERT_EQ(settings.findTextList.size(), 50u);
    EXPECT_EQ(settings.findTextList.front(), "0");
}

TEST_F(MainFrameTest, FileMenuSaveAndChangeOfUserReachTheApplication) {
    frame->OnCmdMsg(ID_FILE_SAVE);
    frame->OnCmdMsg(ID_CHANGE_LOCAL_USER);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(userChanges, 1);
}

TEST_F(MainFrameTest, SearchHistoryIsInTheSettingsBeforeTheyAreWrittenBack) {
    FrameSettings own;
    own.findTextList = {"北京", "张三"};
    std::vector<std::string> seenAtClose;
    FrameHost host;
    host.beforeClose = [&] { seenAtClose = own.findTextList; };
    CMainFrame next(own, std::move(host));
    ASSERT_EQ(next.searchBox()->count(), 2);
    EXPECT_EQ(fromQString(next.searchBox()->itemText(0)), "北京");
    next.searchBox()->insertItem(0, QStringLiteral("x"));
    own.operateOnClose = 1;
    own.ifPromptOnExit = 0;
    ASSERT_TRUE(next.close());
    EXPECT_EQ(seenAtClose, (std::vector<std::string>{"x", "北京", "张三"}));
}

TEST_F(MainFrameTest, ToolbarButtonsShowTheirStateWithoutAMenuOpened) {
    // Print and quick search have no work yet; refresh and save do.
    EXPECT_FALSE(frame->action(ID_FILE_PRINT)->isEnabled());
    EXPECT_FALSE(frame->action(ID_QUICK_SEARCH)->isEnabled());
    EXPECT_TRUE(frame->action(ID_REFRESH)->isEnabled());
    EXPECT_TRUE(frame->action(ID_FILE_SAVE)->isEnabled());
    // The status tick keeps the check marks current as the page changes.
    frame->OnCmdMsg(ID_GOTO_SMS_PAGE);
    frame->OnTimer(frametimers::Status);
    EXPECT_FALSE(frame->action(ID_TOGGLE_DETAILS)->isEnabled());
}

TEST_F(MainFrameTest, PopupNoticeWindowIsOwnedHiddenAndApart) {
    QPointer<QDialog> popup = frame->popupNotice();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->objectName(), resourceName(IDD_MESSAGE_POPUP));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->parentWidget(), nullptr);
    // Hiding the frame to the tray leaves the popup where it stands.
    frame->OnCmdMsg(ID_TRAY_HIDE_WINDOW);
    EXPECT_FALSE(frame->isVisible());
    frame.reset();
    EXPECT_TRUE(popup.isNull());
}

// The keys of the accelerator table reach the command they name, or for the
// edit and pane keys the control with the focus.
TEST_F(MainFrameTest, AcceleratorKeys) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CMainWorkspaceWnd* ws = frame->workspace();
    CMyExtGridWnd* grid = ws->persListView()->grid();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRowCount(), 3);
    QApplication::clipboard()->clear();
    QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), toQString(grid->SelectedRowsText()));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(toQString("李四")));
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRowCount(), 0);

    // F6 walks navigation, list and details; Shift+F6 walks back.
    QTest::keyClick(grid, Qt::Key_F6);
    EXPECT_TRUE(ws->detailTabs(0)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == ws->detailTabs(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), ws->cardTree(0, 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(ws->detailTabs(0)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == ws->detailTabs(0));

    // Alt+Backspace undoes the typing in the search box.
    QLineEdit* edit = frame->searchBox()->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    QTest::keyClick(edit, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(edit->text(), QString());

    QTest::keyClick(grid, Qt::Key_F10);
    EXPECT_EQ(ws->currentIndex(), 1);
}

namespace {
// Pixels that are not fully transparent: zero means nothing was drawn.
int paintedPixels(const QIcon& icon, int size) {
    const QImage image = icon.pixmap(size, QIcon::Normal).toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) != 0;
    return painted;
}
} // namespace

TEST_F(MainFrameTest, EveryToolbarCommandHasItsOwnPictureAndKeepsItsText) {
    auto* bar = frame->findChild<QToolBar*>(resourceName(IDW_MAIN_TOOLBAR));
    ASSERT_NE(bar, nullptr);
    std::map<QByteArray, int> seen; // picture bytes -> command, to catch a shared drawing
    for (int id : mainToolBarIds()) {
        if (id == 0 || id == ID_SEARCH_BOX)
            continue;
        SCOPED_TRACE(id);
        QAction* a = frame->action(id);
        ASSERT_NE(a, nullptr);
        ASSERT_FALSE(a->icon().isNull());
        const QImage small = a->icon().pixmap(16, QIcon::Normal).toImage();
        EXPECT_EQ(small.size(), QSize(16, 16));
        EXPECT_GT(paintedPixels(a->icon(), 16), 16 * 16 / 8);
        EXPECT_EQ(a->icon().pixmap(32, QIcon::Normal).size(), QSize(32, 32));
        const QByteArray bytes(reinterpret_cast<const char*>(small.constBits()),
                               small.sizeInBytes());
        EXPECT_TRUE(seen.emplace(bytes, id).second) << "same picture as " << seen[bytes];
        // The text moves to the tooltip and the status prompt stays.
        EXPECT_FALSE(a->toolTip().isEmpty());
        EXPECT_FALSE(a->statusTip().isEmpty());
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr);
        const bool besideText =
            id == ID_QUICK_LOCATE || id == ID_QUICK_SEARCH || id == ID_ADVANCED_SEARCH;
        EXPECT_EQ(button->toolButtonStyle(),
                  besideText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
}

TEST_F(MainFrameTest, ListToolButtonsShowAPictureOrTheirCaption) {
    const auto views = frame->findChildren<CCardListView*>();
    ASSERT_FALSE(views.isEmpty());
    for (CCardListView* view : views)
        for (int id = IDC_LIST_BUTTON1; id <= IDC_LIST_BUTTON10; ++id) {
            SCOPED_TRACE(id);
            auto* button = findByResourceId<QPushButton>(view, id);
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(button->toolTip().isEmpty());
            if (button->icon().isNull()) {
                EXPECT_FALSE(button->text().isEmpty());
            } else {
                EXPECT_GT(paintedPixels(button->icon(), 16), 0);
                EXPECT_FALSE(button->accessibleName().isEmpty());
            }
        }
}
