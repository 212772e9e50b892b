#include "mainframe/MainFrame.h"
#include "lists/CardListView.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "lists/SplitterWnd.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrameMenus.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MessagePopupDlg.h"
#include "panes/GridWnd.h"
#include "platform/qt/AppProfile.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/gui/CardSourceFixture.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/TriggerAction.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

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
        host.saveAll = [this] {
            ++saves;
            // While the save (and its retry question) runs, the timers wait.
            frame->OnTimer(frametimers::AutoSave);
            frame->OnTimer(frametimers::Rotation);
            savedWhileBusy = frame->isBusy();
            return true;
        };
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
    bool savedWhileBusy = false;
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
    triggerAction(*frame, ID_TRAY_SHOW_WINDOW);
    EXPECT_EQ(settings.windowState, 2);
    confirmAnswer = false;
    triggerAction(*frame, ID_APP_EXIT);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings.exitRequest, 0);
    confirmAnswer = true;
    triggerAction(*frame, ID_APP_EXIT);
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
    // Minimising only minimises: the window stays in the task bar.
    frame->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings.windowState, 2);
    frame->showNormal();
    // The tray icon has its picture all the same.
    EXPECT_FALSE(frame->trayIcon()->icon().isNull());

    // Failures no balloon can show: the status bar keeps them, and no box
    // comes up over what the user is doing.
    ScriptedMessageBoxes boxes;
    failWrites = true;
    frame->OnTimer(frametimers::AutoSave);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_NE(fromQString(frame->statusPaneText(0)).find("执行自动保存名片时出错[Velmoran.VD2]"),
              std::string::npos);
    frame->OnTimer(frametimers::Rotation);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_NE(fromQString(frame->statusPaneText(0)).find("执行智能备份10时出错[Velmoran_0001.VD2]"),
              std::string::npos);
}

// The notification area may go away while the program runs (its panel
// ends): a window hidden there would have nothing left to bring it back.
// The next status tick brings it back minimised, and the close box then
// minimises without hiding.
TEST_F(MainFrameTest, AWindowHiddenInANotificationAreaThatWentAwayComesBack) {
    settings.operateOnClose = 2;
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(settings.windowState, 1);
    frame->OnTimer(frametimers::Status);
    EXPECT_FALSE(frame->isVisible());

    frame->setTrayAvailable(false);
    frame->OnTimer(frametimers::Status);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMinimized());
    EXPECT_EQ(settings.windowState, 2);
    frame->showNormal();
    EXPECT_FALSE(frame->close());
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());

    // An area that comes (back) takes the icon at the next tick, and the
    // window hides there again.
    frame->trayIcon()->hide();
    frame->setTrayAvailable(false);
    frame->OnTimer(frametimers::Status);
    EXPECT_FALSE(frame->trayIcon()->isVisible());
    frame->setTrayAvailable(true);
    frame->trayIcon()->hide();
    frame->OnTimer(frametimers::Status);
    EXPECT_TRUE(frame->trayIcon()->isVisible());
    frame->showNormal();
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(settings.windowState, 1);
}

// A right click on the bars brings up no list of bars: the command toolbar
// is never shown, and the menu bar is hidden by nothing.
TEST_F(MainFrameTest, TheBarsHaveNoMenuOfTheirOwn) {
    for (int id : {IDW_MAIN_TOOLBAR, IDW_MENU_BAR}) {
        SCOPED_TRACE(id);
        auto* bar = findByResourceId<QToolBar>(frame.get(), id);
        ASSERT_NE(bar, nullptr);
        QStringList shown;
        QTimer::singleShot(0, [&shown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    shown << a->text();
                menu->close();
            }
        });
        const QPoint at(bar->width() - 4, bar->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
    }
    EXPECT_FALSE(findByResourceId<QToolBar>(frame.get(), IDR_COMMAND_TOOLBAR)->isVisible());
}

// A window hidden by the close box while maximised comes back restored, in
// front and not kept on top.
TEST_F(MainFrameTest, TheTrayBringsTheWindowBackRestored) {
    settings.operateOnClose = 2;
    frame->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    triggerAction(*frame, ID_TRAY_SHOW_WINDOW);
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_FALSE(frame->isMinimized());
    EXPECT_EQ(settings.windowState, 2);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_FALSE(frame->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
}

// Minimised, the window goes to the tray; back from there it is as it was
// before it was minimised, maximised or not.
TEST_F(MainFrameTest, AWindowMinimisedToTheTrayComesBackAsItWas) {
    for (bool maximised : {true, false}) {
        SCOPED_TRACE(maximised);
        maximised ? frame->showMaximized() : frame->showNormal();
        QCoreApplication::processEvents();
        ASSERT_EQ(frame->isMaximized(), maximised);
        frame->showMinimized();
        QCoreApplication::processEvents();
        ASSERT_FALSE(frame->isVisible());
        ASSERT_EQ(settings.windowState, 1);
        emit frame->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->isMinimized());
        EXPECT_EQ(frame->isMaximized(), maximised);
        EXPECT_EQ(settings.windowState, 2);
    }
}

// The tray menu's items carry no pictures: no toolbar has them.
TEST_F(MainFrameTest, TheTrayMenuShowsItsItemsWithoutPictures) {
    QMenu* menu = frame->trayIcon()->contextMenu();
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->icon().isNull()) << fromQString(a->text());
    }
    EXPECT_EQ(fromQString(items.join('|')), "显示主窗口|隐藏主窗口|-|关    于|退出系统");
    EXPECT_EQ(menu->defaultAction(), frame->action(ID_TRAY_SHOW_WINDOW));
}

// A menu item's picture is its toolbar button's: commands no toolbar holds
// (修改名片, 移动到...) show none in any menu.
TEST_F(MainFrameTest, MenuItemsShowPicturesOnlyForToolbarCommands) {
    const auto onToolBar = [](int id) {
        return std::ranges::find(mainToolBarIds(), id) != mainToolBarIds().end() ||
               std::ranges::find(commandToolBarIds(), id) != commandToolBarIds().end();
    };
    int pictures = 0;
    for (const MenuEntry& e : mainMenuEntries()) {
        if (e.kind != MenuEntry::Item)
            continue;
        SCOPED_TRACE(e.id);
        const QAction* a = frame->action(e.id);
        ASSERT_NE(a, nullptr);
        if (!a->icon().isNull()) {
            EXPECT_TRUE(onToolBar(e.id));
            ++pictures;
        }
    }
    EXPECT_GT(pictures, 20);
    for (int id : {ID_EDIT_PERS_CARD, ID_EDIT_UNIT_CARD, ID_MOVE_PERS_CARDS, ID_MOVE_UNIT_CARDS})
        EXPECT_TRUE(frame->action(id)->icon().isNull()) << id;
    EXPECT_FALSE(frame->action(ID_ADD_PERS_CARD)->icon().isNull());
}

TEST_F(MainFrameTest, TheTrayShowsTheWindowOnADoubleClickOnly) {
    settings.operateOnClose = 2;
    EXPECT_FALSE(frame->close());
    EXPECT_FALSE(frame->isVisible());
    emit frame->trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(frame->isVisible());
    emit frame->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(settings.windowState, 2);
}

// The wheel over the page tabs or the detail tabs turns no page: pages
// change by a click or a key only.
TEST_F(MainFrameTest, TheWheelOverTheTabsTurnsNoPage) {
    CMainWorkspaceWnd* ws = frame->workspace();
    ws->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QTabBar* bars[] = {ws->tabBar(), ws->detailTabs(0)->tabBar()};
    for (QTabBar* bar : bars) {
        SCOPED_TRACE(bar == ws->tabBar() ? "pages" : "details");
        const int before = bar->currentIndex();
        const QPointF at = bar->tabRect(before).center();
        for (int delta : {-120, 120}) {
            QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(bar, &wheel);
            EXPECT_EQ(bar->currentIndex(), before);
        }
    }
}

TEST_F(MainFrameTest, PagesStatusBarAndPanes) {
    CMainWorkspaceWnd* ws = frame->workspace();
    frame->OnTimer(frametimers::Status);
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 0/3(0)");
    EXPECT_EQ(fromQString(frame->statusPaneText(3)), "个人=3 单位=1");
    // The page starts on "[所有@]" of its system folders.
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "常用操作:[所有@]");

    ws->persListView()->navigationMode = 1;
    QTreeWidget* folders = ws->cardTree(0, 1);
    auto* top = new QTreeWidgetItem(folders, {toQString("客户")});
    auto* child = new QTreeWidgetItem(top, {toQString("北京")});
    folders->setCurrentItem(child);
    ws->persListView()->grid()->selectRow(1);
    frame->UpdateStatusBar();
    EXPECT_EQ(fromQString(frame->statusPaneText(1)), "记录: 2/3(1)");
    EXPECT_EQ(fromQString(frame->statusPaneText(2)), "文件夹:客户.北京");

    // Mode 2 is the region tree and mode 3 the relation tree, whatever order
    // the navigation pane shows them in.
    const struct {
        int mode;
        const char* caption;
        const char* item;
        const char* status;
    } modes[] = {{2, "地区分类", "中国", "地区分类:中国"},
                 {3, "我的人脉", "同学", "我的人脉:同学"}};
    for (const auto& m : modes) {
        QTreeWidget* tree = ws->cardTree(0, m.mode);
        ASSERT_NE(tree, nullptr);
        QToolBox* nav = ws->navigationPane(0);
        EXPECT_EQ(fromQString(nav->itemText(nav->indexOf(tree))), m.caption);
        tree->setCurrentItem(new QTreeWidgetItem(tree, {toQString(m.item)}));
        ws->persListView()->navigationMode = m.mode;
        frame->UpdateStatusBar();
        EXPECT_EQ(fromQString(frame->statusPaneText(2)), m.status);
    }
    ws->persListView()->navigationMode = 1;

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
    // The switches of the run's settings follow the panes.
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    EXPECT_TRUE(nav->isHidden());
    EXPECT_FALSE(frame->isNavigationShown(0));
    EXPECT_EQ(settings.navPane[0], 0);
    EXPECT_EQ(settings.navPane[1], 1);
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    EXPECT_FALSE(nav->isHidden());
    EXPECT_EQ(settings.navPane[0], 1);
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    EXPECT_TRUE(ws->persDetailSplitter()->isHidden());
    EXPECT_EQ(settings.detailPane[0], 0);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_TOGGLE_DETAILS)->isChecked());
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    EXPECT_FALSE(ws->persDetailSplitter()->isHidden());
    EXPECT_EQ(settings.detailPane[0], 1);
}

// Hiding a page's navigation column or detail row and showing it again, as
// often as the user likes, gives every pane back the place it had.
TEST_F(MainFrameTest, APaneHiddenAndShownComesBackAtItsSizeEveryTime) {
    frame->resize(1100, 760);
    QApplication::processEvents();
    CMainWorkspaceWnd* ws = frame->workspace();
    const struct {
        int gotoPage;
        int command;
        CMyExtSplitterWnd* splitter;
        int pane;
    } cases[] = {
        {ID_GOTO_PERS_PAGE, ID_TOGGLE_NAVIGATION, ws->pageSplitter(0), 0},
        {ID_GOTO_UNIT_PAGE, ID_TOGGLE_NAVIGATION, ws->pageSplitter(1), 0},
        {ID_GOTO_SMS_PAGE, ID_TOGGLE_NAVIGATION, ws->pageSplitter(2), 0},
        {ID_GOTO_PERS_PAGE, ID_TOGGLE_DETAILS, ws->listSplitter(0), 1},
        {ID_GOTO_UNIT_PAGE, ID_TOGGLE_DETAILS, ws->listSplitter(1), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.gotoPage) + "/" + std::to_string(c.command));
        frame->OnCmdMsg(c.gotoPage);
        QApplication::processEvents();
        // The bar where the user dragged it.
        QList<int> dragged = c.splitter->sizes();
        ASSERT_EQ(dragged.size(), 2);
        dragged[c.pane] += 51;
        dragged[1 - c.pane] -= 51;
        c.splitter->setSizes(dragged);
        QApplication::processEvents();
        const QList<int> sizes = c.splitter->sizes();
        std::vector<QRect> places;
        for (int i = 0; i < c.splitter->count(); ++i)
            places.push_back(c.splitter->widget(i)->geometry());
        ASSERT_GT(sizes.value(c.pane), 100);
        for (int round = 0; round < 10; ++round) {
            triggerAction(*frame, c.command);
            QApplication::processEvents();
            EXPECT_TRUE(c.splitter->widget(c.pane)->isHidden());
            triggerAction(*frame, c.command);
            QApplication::processEvents();
        }
        EXPECT_FALSE(c.splitter->widget(c.pane)->isHidden());
        EXPECT_EQ(c.splitter->sizes(), sizes);
        for (int i = 0; i < c.splitter->count(); ++i)
            EXPECT_EQ(c.splitter->widget(i)->geometry(), places[static_cast<size_t>(i)]) << i;
    }

    // The window grows while the column is hidden: the column comes back at
    // its width, the list takes the rest.
    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    QApplication::processEvents();
    CMyExtSplitterWnd* page = ws->pageSplitter(0);
    const int column = page->sizes().value(0);
    const int list = page->sizes().value(1);
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    QApplication::processEvents();
    frame->resize(frame->width() + 120, frame->height());
    QApplication::processEvents();
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    QApplication::processEvents();
    EXPECT_EQ(page->sizes(), (QList<int>{column, list + 120}));

    // The window grows while the detail row is hidden: the list comes back
    // at its height, the detail row takes the rest.
    CMyExtSplitterWnd* rows = ws->listSplitter(0);
    const QList<int> heights = rows->sizes();
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    QApplication::processEvents();
    frame->resize(frame->width(), frame->height() + 90);
    QApplication::processEvents();
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    QApplication::processEvents();
    EXPECT_EQ(rows->sizes(), (QList<int>{heights.value(0), heights.value(1) + 90}));
}

// The pane that holds the focus when its column or row is hidden hands it to
// the next pane (the list, for the detail row below it); a pane shown again
// takes nothing, and a hide elsewhere leaves the focus where it is.
// When the frame becomes the active window again, after another program, a
// dialog or a box, the control that had the focus has it again and the
// arrows act at once (the workspace took it, and Up and Down did nothing).
TEST_F(MainFrameTest, TheFocusComesBackWhereItWasWhenTheFrameIsActivated) {
    frame->resize(1100, 760);
    frame->activateWindow();
    QApplication::processEvents();
    CMainWorkspaceWnd* ws = frame->workspace();
    QAbstractItemView* grid = ws->persListView()->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // Another window is active for a while, then the frame again.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    other.close();
    frame->activateWindow();
    QTRY_VERIFY(frame->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // A dialog of the frame, opened and closed: Down moves to the next row.
    auto closeADialog = [this] {
        QDialog dialog(frame.get());
        bool tookTheFocus = false;
        DialogStep<QDialog> step([&tookTheFocus](QDialog* d) {
            d->activateWindow();
            tookTheFocus = QTest::qWaitForWindowActive(d);
            d->reject();
        });
        dialog.exec();
        EXPECT_TRUE(step.acted());
        EXPECT_TRUE(tookTheFocus);
        // The window manager gives the activation back to the frame once
        // the dialog is gone.
        QTest::qWait(50);
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([this] { return frame->isActiveWindow(); }));
    };
    closeADialog();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    const int row = grid->currentIndex().row();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), row + 1);
    // The same for the folder tree.
    QWidget* tree = ws->cardTree(0, 0);
    tree->setFocus(Qt::TabFocusReason);
    closeADialog();
    EXPECT_EQ(QApplication::focusWidget(), tree);

    ws->setFocus(Qt::ActiveWindowFocusReason);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_EQ(focus, ws);
    // There the keys turn no page, nor do the tab widget's own keys from a
    // list: pages change by a click or F9 to F11.
    const int page = ws->currentIndex();
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
        EXPECT_EQ(ws->currentIndex(), page) << key;
    }
    for (auto [key, modifiers] :
         {std::pair{Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_PageDown, Qt::ControlModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(ws->currentWidget(), &press);
        EXPECT_EQ(ws->currentIndex(), page) << key;
    }
}

// One Tab takes the focus from the search box to the folder tree and one
// Shift+Tab back: the frame of the navigation box around the tree was a
// stop of its own that showed no focus.
TEST_F(MainFrameTest, OneTabFromTheSearchBoxReachesTheTree) {
    frame->resize(1100, 760);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QWidget* tree = frame->workspace()->cardTree(0, 0);
    for (int page : {0, 2}) {
        frame->workspace()->setCurrentIndex(page);
        if (page == 2)
            tree = frame->workspace()->smsFolderTree();
        frame->searchBox()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), tree) << page;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(frame->searchBox()->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == frame->searchBox())
            << page;
    }
}

TEST_F(MainFrameTest, AHiddenPaneHandsTheFocusToTheNextPane) {
    frame->resize(1100, 760);
    frame->activateWindow();
    QApplication::processEvents();
    CMainWorkspaceWnd* ws = frame->workspace();
    const auto clickIn = [](QAbstractItemView* view) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->rect().center());
    };
    const auto detailGrid = [ws](int page) {
        return ws->detailTabs(page)->currentWidget()->findChild<QAbstractItemView*>();
    };
    const struct {
        const char* what;
        int gotoPage;
        int command;
        QAbstractItemView* clicked;
        QWidget* takes; // the pane that holds the focus after the hide
    } cases[] = {
        {"personal navigation", ID_GOTO_PERS_PAGE, ID_TOGGLE_NAVIGATION, ws->cardTree(0, 0),
         ws->pageSplitter(0)->widget(1)},
        {"company navigation", ID_GOTO_UNIT_PAGE, ID_TOGGLE_NAVIGATION, ws->cardTree(1, 1),
         ws->pageSplitter(1)->widget(1)},
        {"SMS navigation", ID_GOTO_SMS_PAGE, ID_TOGGLE_NAVIGATION, ws->smsFolderTree(),
         ws->smsListView()},
        {"personal details", ID_GOTO_PERS_PAGE, ID_TOGGLE_DETAILS, detailGrid(0),
         ws->persListView()},
        {"company details", ID_GOTO_UNIT_PAGE, ID_TOGGLE_DETAILS, detailGrid(1),
         ws->unitListView()},
        {"personal list, navigation hidden", ID_GOTO_PERS_PAGE, ID_TOGGLE_NAVIGATION,
         ws->persListView()->grid(), ws->persListView()->grid()},
        {"company list, details hidden", ID_GOTO_UNIT_PAGE, ID_TOGGLE_DETAILS,
         ws->unitListView()->grid(), ws->unitListView()->grid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->OnCmdMsg(c.gotoPage);
        QApplication::processEvents();
        ASSERT_NE(c.clicked, nullptr);
        clickIn(c.clicked);
        ASSERT_EQ(QApplication::focusWidget(), c.clicked);
        triggerAction(*frame, c.command);
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(focus == c.takes || c.takes->isAncestorOf(focus))
            << focus->metaObject()->className();
        EXPECT_TRUE(focus->isVisible());
        triggerAction(*frame, c.command);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

// As the window grows or shrinks, the navigation column, the list and the
// detail tabs keep their size; the last pane of each splitter takes the rest.
TEST_F(MainFrameTest, AResizedWindowGivesTheLastPaneOfEachSplitterTheRest) {
    frame->resize(1100, 760);
    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    QApplication::processEvents();
    CMainWorkspaceWnd* ws = frame->workspace();
    QSplitter* splitters[3] = {ws->pageSplitter(0), ws->listSplitter(0), ws->persDetailSplitter()};
    // The photo with room to give when the window shrinks.
    const QList<int> detail = splitters[2]->sizes();
    splitters[2]->setSizes({detail[0] - 300, detail[1] + 300});
    QApplication::processEvents();
    QList<int> before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = splitters[i]->sizes();
    for (const QSize by : {QSize(90, 70), QSize(-150, -110)}) {
        SCOPED_TRACE(by.width());
        frame->resize(frame->size() + by);
        QApplication::processEvents();
        EXPECT_EQ(splitters[0]->sizes(), (QList<int>{before[0][0], before[0][1] + by.width()}));
        EXPECT_EQ(splitters[1]->sizes(), (QList<int>{before[1][0], before[1][1] + by.height()}));
        EXPECT_EQ(splitters[2]->sizes(), (QList<int>{before[2][0], before[2][1] + by.width()}));
        for (int i = 0; i < 3; ++i)
            before[i] = splitters[i]->sizes();
    }
}

// Each splitter's panes have no minimum of their own: as the window shrinks
// the navigation column and the list keep their size and the last pane takes
// what is left, down to nothing.
TEST_F(MainFrameTest, AShrunkWindowTakesItsRoomFromTheLastPaneOnly) {
    frame->resize(1100, 760);
    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    QApplication::processEvents();
    CMainWorkspaceWnd* ws = frame->workspace();
    QSplitter* rows = ws->listSplitter(0);
    const QList<int> heights = rows->sizes();
    const int tabsAsk = rows->widget(1)->minimumSizeHint().height();
    ASSERT_GT(tabsAsk, 5);
    // The detail row left some 5 pixels, below what its tabs would ask.
    frame->resize(frame->width(), frame->height() - heights.value(1) + 5);
    QApplication::processEvents();
    EXPECT_EQ(rows->sizes().value(0), heights.value(0));
    EXPECT_LT(rows->sizes().value(1), tabsAsk);
}

TEST_F(MainFrameTest, TimersWriteBackupsAndWaitWhileBusy) {
    frame->OnTimer(frametimers::Backups);
    EXPECT_EQ(written, (std::vector<std::string>{
                           "Velmoran_mm04.VD2", "Velmoran_01.VD2",
                           "Velmoran_hh" + frametimers::timeStamp(now).substr(8, 2) + ".VD2"}));
    written.clear();
    {
        // Ticks that come while busy write when the guard ends, each once.
        auto guard = frame->busy();
        frame->OnTimer(frametimers::Rotation);
        frame->OnTimer(frametimers::AutoSave);
        frame->OnTimer(frametimers::Rotation);
        { auto inner = frame->busy(); }
        QCoreApplication::processEvents();
        EXPECT_TRUE(written.empty());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(written, (std::vector<std::string>{"Velmoran_0001.VD2", "Velmoran.VD2"}));
    written.clear();
    failWrites = true;
    frame->OnTimer(frametimers::Rotation);
    EXPECT_EQ(written, (std::vector<std::string>{"Velmoran_0002.VD2"}));
    ASSERT_FALSE(frame->balloons().empty());
    EXPECT_EQ(frame->balloons().back().first, "Velmoran-v6.0");
    EXPECT_NE(frame->balloons().back().second.find("执行智能备份10时出错[Velmoran_0002.VD2]"),
              std::string::npos);
    // An auto-save that waited while it was turned off stays undone.
    written.clear();
    {
        auto guard = frame->busy();
        frame->OnTimer(frametimers::AutoSave);
        frame->SetAutoSaveInterval(0);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(written.empty());
}

TEST_F(MainFrameTest, ThemeComesBackAtTheNextStart) {
    triggerAction(*frame, ID_THEME_OFFICE2007_OBSIDIAN);
    EXPECT_EQ(frame->currentTheme(), ID_THEME_OFFICE2007_OBSIDIAN);
    settings.operateOnClose = 1;
    settings.ifPromptOnExit = 0;
    ASSERT_TRUE(frame->close());
    frame.reset();
    FrameSettings again;
    CMainFrame next(again, FrameHost{});
    EXPECT_EQ(next.currentTheme(), ID_THEME_OFFICE2007_OBSIDIAN);
    EXPECT_TRUE(next.hasSavedPlacement());
    triggerAction(next, ID_THEME_STUDIO2010);
    again.operateOnClose = 1;
    again.ifPromptOnExit = 0;
    next.close();
}

// The status bar is one of the bars: hidden from the View menu, it stays
// hidden at the next start, and shown again it comes back shown.
TEST_F(MainFrameTest, TheStatusBarComesBackAsItWasLeft) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        if (frame->statusBar()->isVisible() != shown)
            triggerAction(*frame, ID_VIEW_STATUS_BAR);
        ASSERT_EQ(frame->statusBar()->isVisible(), shown);
        settings.operateOnClose = 1;
        settings.ifPromptOnExit = 0;
        ASSERT_TRUE(frame->close());
        frame = std::make_unique<CMainFrame>(settings, FrameHost{});
        frame->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->statusBar()->isVisible(), shown);
        frame->UpdateCommandUI();
        EXPECT_EQ(frame->action(ID_VIEW_STATUS_BAR)->isChecked(), shown);
    }
}

// The menu bar is a bar of its own row above the toolbar and docks on every
// side, its menus then in a column; moved to the bottom it comes back there
// at the next start. The toolbar docks anywhere.
TEST_F(MainFrameTest, TheMenuBarDocksOnEverySideAndComesBackThere) {
    auto* dock = findByResourceId<QToolBar>(frame.get(), IDW_MENU_BAR);
    ASSERT_NE(dock, nullptr);
    auto* bar = findByResourceId<QMenuBar>(dock, IDW_MENU_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(fromQString(bar->actions().front()->text()), "文件(&F)");
    EXPECT_TRUE(dock->isMovable());
    EXPECT_EQ(dock->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_EQ(frame->toolBarArea(dock), Qt::TopToolBarArea);
    for (Qt::ToolBarArea side : {Qt::LeftToolBarArea, Qt::RightToolBarArea}) {
        frame->addToolBar(side, dock);
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->toolBarArea(dock), side);
        EXPECT_FALSE(bar->isVisible());
        std::vector<QToolButton*> titles;
        for (QToolButton* b : dock->findChildren<QToolButton*>())
            if (b->isVisible() && b->menu())
                titles.push_back(b);
        ASSERT_EQ(titles.size(), static_cast<size_t>(bar->actions().size()));
        std::sort(titles.begin(), titles.end(),
                  [](QToolButton* a, QToolButton* b) { return a->y() < b->y(); });
        EXPECT_EQ(titles.front()->menu(), bar->actions().front()->menu());
        EXPECT_EQ(titles.back()->menu(), bar->actions().back()->menu());
        EXPECT_EQ(titles.front()->x(), titles.back()->x());
        EXPECT_LT(titles.front()->y(), titles.back()->y());
        // Their menus work from there: the commands in them are live.
        EXPECT_TRUE(titles.front()->menu()->isEnabled());
        EXPECT_TRUE(titles.back()->menu()->isEnabled());
    }
    frame->insertToolBar(findByResourceId<QToolBar>(frame.get(), IDW_MAIN_TOOLBAR), dock);
    frame->insertToolBarBreak(findByResourceId<QToolBar>(frame.get(), IDW_MAIN_TOOLBAR));
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->toolBarArea(dock), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->isEnabled());
    auto* toolbar = findByResourceId<QToolBar>(frame.get(), IDW_MAIN_TOOLBAR);
    EXPECT_EQ(toolbar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(frame->toolBarBreak(toolbar));
    EXPECT_GE(toolbar->y(), dock->geometry().bottom());

    frame->addToolBar(Qt::BottomToolBarArea, dock);
    settings.operateOnClose = 1;
    settings.ifPromptOnExit = 0;
    ASSERT_TRUE(frame->close());
    frame.reset();
    FrameSettings again;
    CMainFrame next(again, FrameHost{});
    auto* restored = findByResourceId<QToolBar>(&next, IDW_MENU_BAR);
    EXPECT_EQ(next.toolBarArea(restored), Qt::BottomToolBarArea);
    next.addToolBar(Qt::TopToolBarArea, restored);
    again.operateOnClose = 1;
    again.ifPromptOnExit = 0;

    // A state saved before the menu bar was a bar of its own keeps the
    // toolbar where it was and gives the menu bar its row at the top.
    auto* oldToolbar = findByResourceId<QToolBar>(&next, IDW_MAIN_TOOLBAR);
    for (Qt::ToolBarArea area : {Qt::BottomToolBarArea, Qt::TopToolBarArea}) {
        next.removeToolBar(restored);
        next.addToolBar(area, oldToolbar);
        oldToolbar->show();
        const QByteArray old = next.saveState(0);
        next.addToolBar(Qt::TopToolBarArea, restored);
        restored->show();
        next.addToolBarBreak(Qt::TopToolBarArea);
        next.addToolBar(Qt::TopToolBarArea, oldToolbar);
        CAppProfile::open()->setValue(QStringLiteral("Frame/BarState"), old);
        CMainFrame upgraded(again, FrameHost{});
        upgraded.show();
        auto* dock = findByResourceId<QToolBar>(&upgraded, IDW_MENU_BAR);
        auto* toolbar = findByResourceId<QToolBar>(&upgraded, IDW_MAIN_TOOLBAR);
        EXPECT_EQ(upgraded.toolBarArea(toolbar), area);
        EXPECT_EQ(upgraded.toolBarArea(dock), Qt::TopToolBarArea);
        EXPECT_TRUE(dock->isVisible());
        EXPECT_LT(dock->geometry().bottom(), toolbar->y());
        upgraded.close();
    }
    // The bars go back to their first places for the tests after this one.
    EXPECT_TRUE(next.toolBarBreak(oldToolbar));
    next.close();
}

// The search box is typed into or opened with its arrow: the wheel over it
// brings up no history item, and F4 opens nothing.
TEST_F(MainFrameTest, TheSearchBoxTakesNoWheelAndNoF4) {
    QComboBox* box = frame->searchBox();
    box->addItem(toQString("北京"));
    box->addItem(toQString("上海"));
    box->setCurrentIndex(-1);
    box->lineEdit()->setText(toQString("广州"));
    frame->activateWindow();
    box->setFocus();
    QCoreApplication::processEvents();
    const QPointF at = box->rect().center();
    for (int delta : {-120, 120}) {
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        EXPECT_EQ(fromQString(box->currentText()), "广州") << delta;
    }
    QTest::keyClick(box, Qt::Key_F4);
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->view()->isVisible());
    box->hidePopup();
}

TEST_F(MainFrameTest, SkinCommandsAndTheSearchBoxAsTheFrameBuildsThem) {
    const std::pair<int, const char*> skins[] = {
        {ID_THEME_STUDIO2010, "Visual Studio 2010风格"},
        {ID_THEME_STUDIO2008, "Visual Studio 2008风格"},
        {ID_THEME_OFFICE2010_BLACK, "Office 2010黑色风格"},
        {ID_THEME_OFFICE2010_SILVER, "Office 2010银色风格"},
        {ID_THEME_OFFICE2010_BLUE, "Office 2010蓝色风格"},
        {ID_THEME_OFFICE2010, "Office 2010普通风格"},
        {ID_THEME_OFFICE2007_SILVER, "Office 2007银色风格"},
        {ID_THEME_OFFICE2007_OBSIDIAN, "Office 2007黑曜风格"},
        {ID_THEME_OFFICE2007_LUNA_BLUE, "Office 2007月蓝风格"},
        {ID_THEME_OFFICE2007, "Office 2007普通风格"},
        {ID_THEME_OFFICE2003, "Office 2003风格"},
        {ID_THEME_OFFICE2003_NO_XP, "Office 2003风格(无XP)"},
        {ID_THEME_OFFICE_XP, "Office XP风格"},
        {ID_THEME_WINDOWS_XP, "Windows XP风格"},
    };
    QComboBox* box = frame->searchBox();
    for (int i = 0; i < 50; ++i)
        box->addItem(QString::number(i));
    for (auto [id, text] : skins) {
        QAction* a = frame->action(id);
        ASSERT_TRUE(a) << id;
        EXPECT_EQ(fromQString(a->text()), text) << id;
        EXPECT_EQ(fromQString(a->statusTip()), std::string("切换皮肤为") + text) << id;
        const std::string tip = fromQString(a->toolTip());
        EXPECT_EQ(tip.rfind("皮肤切换为", 0), 0u) << id;
        // The skin goes on at once; its item shows no check mark.
        triggerAction(*frame, id);
        EXPECT_EQ(frame->currentTheme(), id);
        frame->UpdateCommandUI();
        EXPECT_FALSE(a->isChecked()) << id;
        // The search box's items are one pixel lower than the skin's style
        // makes them in a combo of its own; the drop-down is 500 pixels high.
        QComboBox plain;
        plain.setEditable(true);
        plain.setFont(box->font());
        plain.addItem(box->itemText(0));
        plain.showPopup();
        const int styleHeight = plain.view()->visualRect(plain.model()->index(0, 0)).height();
        plain.hidePopup();
        box->showPopup();
        EXPECT_EQ(box->view()->visualRect(box->model()->index(0, 0)).height(), styleHeight - 1)
            << id;
        EXPECT_EQ(box->view()->window()->height(), 500) << id;
        box->hidePopup();
    }
    EXPECT_EQ(fromQString(frame->action(ID_THEME_STUDIO2010)->toolTip()), "皮肤切换为VS 2010风格");
    triggerAction(*frame, ID_THEME_STUDIO2010);

    EXPECT_EQ(box->width(), 180);
    EXPECT_EQ(fromQString(box->toolTip()), "请输入用于搜索或定位的关键词");
    // The desktop's own interface font, not the dialogs' font.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    EXPECT_EQ(box->font().family(), system.family());
    EXPECT_EQ(box->font().pointSizeF(), system.pointSizeF());
    // Its drop-down is 500 pixels high.
    box->showPopup();
    EXPECT_EQ(box->view()->window()->height(), 500);
    box->hidePopup();
}

// Under every skin a disabled item of a menu-bar menu is drawn greyer than
// an enabled one: its ink (the text pixel furthest from the item's ground)
// lies nearer the ground, as the menu really paints it.
TEST_F(MainFrameTest, DisabledMenuItemsAreGreyUnderEverySkin) {
    auto* bar = findByResourceId<QMenuBar>(frame.get(), IDW_MENU_BAR);
    ASSERT_TRUE(bar);
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b));
    };
    for (const ThemeEntry& skin : themeTable()) {
        SCOPED_TRACE(skin.menuText);
        triggerAction(*frame, skin.id);
        bool compared = false;
        for (QAction* title : bar->actions()) {
            QMenu* menu = title->menu();
            if (!menu || compared)
                continue;
            menu->popup(frame->mapToGlobal(QPoint(10, 10)));
            QApplication::processEvents();
            QAction* enabled = nullptr;
            QAction* disabled = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || a->menu() || a->text().isEmpty() || !a->icon().isNull())
                    continue;
                (a->isEnabled() ? enabled : disabled) = a;
            }
            if (enabled && disabled) {
                const QImage image = menu->grab().toImage();
                // The ink of an item: the pixel of its text furthest from
                // the ground at its right end.
                const auto ink = [&](QAction* a) {
                    const QRect r = menu->actionGeometry(a);
                    const QRgb ground = image.pixel(r.right() - 2, r.center().y());
                    QRgb far = ground;
                    for (int y = r.top() + 1; y < r.bottom(); ++y)
                        for (int x = r.left() + 1; x < r.right() - 2; ++x)
                            if (distance(image.pixel(x, y), ground) > distance(far, ground))
                                far = image.pixel(x, y);
                    return std::pair{far, ground};
                };
                const auto [onInk, onGround] = ink(enabled);
                const auto [offInk, offGround] = ink(disabled);
                EXPECT_GT(distance(onInk, onGround), distance(offInk, offGround) + 60)
                    << fromQString(title->text()) << ": enabled "
                    << QColor(onInk).name().toStdString() << " on "
                    << QColor(onGround).name().toStdString() << ", disabled "
                    << QColor(offInk).name().toStdString() << " on "
                    << QColor(offGround).name().toStdString();
                compared = true;
            }
            menu->hide();
        }
        EXPECT_TRUE(compared) << "no menu with an enabled and a disabled item";
    }
    triggerAction(*frame, ID_THEME_STUDIO2010);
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

TEST(MainFrameBuildTest, TheSplashHearsEachPageAsItIsBuilt) {
    FrameSettings own;
    std::vector<std::string> steps;
    FrameHost host;
    QWidget* owner = nullptr;
    bool closed = false;
    host.buildSplash.open = [&](QWidget* parent) { owner = parent; };
    host.buildSplash.step = [&](const std::string& text, int ms) {
        EXPECT_FALSE(closed);
        steps.push_back(text + " " + std::to_string(ms));
    };
    host.buildSplash.close = [&] { closed = true; };
    CMainFrame built(own, std::move(host));
    // The last step ends the workspace's own creation.
    EXPECT_EQ(steps, (std::vector<std::string>{"正在创建个人名片主窗口... 500",
                                               "正在创建单位名片主窗口... 500",
                                               "正在创建短信窗口... 500", "初始化结束!!! 1000"}));
    EXPECT_TRUE(closed);
    EXPECT_EQ(owner, built.workspace());
    EXPECT_EQ(built.workspace()->count(), 3);
}

// The notification-area icon, with its first tooltip, stands before the
// workspace is built; its menu comes with the built frame.
TEST(MainFrameBuildTest, TheTrayIconStandsBeforeTheSplashShowsAPage) {
    FrameSettings own;
    FrameHost host;
    host.ownNetName = [] { return std::string("laowang"); };
    QString tipAtSplash = QStringLiteral("no icon");
    host.buildSplash.open = [&](QWidget* parent) {
        if (auto* tray = parent->window()->findChild<QSystemTrayIcon*>())
            tipAtSplash = tray->toolTip();
    };
    CMainFrame built(own, std::move(host));
    EXPECT_EQ(tipAtSplash, toQString("[Velmoran6.0] 登录名:laowang\n个人名片=0 单位名片=0"));
    ASSERT_NE(built.trayIcon(), nullptr);
    EXPECT_NE(built.trayIcon()->contextMenu(), nullptr);
}

// The frame's keys are its accelerator table, no more, and it holds every
// key a menu item shows; Ctrl+S at the focused list saves.
TEST_F(MainFrameTest, TheAcceleratorTableHoldsEveryKeyOfTheFrame) {
    QStringList keys;
    for (const QShortcut* shortcut : frame->findChildren<QShortcut*>())
        keys << shortcut->key().toString();
    for (const QAction* a : frame->actions())
        if (!a->shortcut().isEmpty())
            keys << a->shortcut().toString();
    keys.sort();
    QStringList table = {"Ctrl+S",    "F8",       "F9",        "F10",      "F11",
                         "Ctrl+A",    "Ctrl+U",   "Ctrl+C",    "Ctrl+Ins", "Ctrl+V",
                         "Shift+Ins", "Ctrl+X",   "Shift+Del", "Ctrl+Z",   "Alt+Backspace",
                         "F6",        "Shift+F6", "Ctrl+P",    "F1"};
    table.sort();
    EXPECT_EQ(keys, table);
    // Every key hint of the menus is in the table.
    int hints = 0;
    for (const QAction* a : frame->findChildren<QAction*>()) {
        const int tab = a->text().indexOf('\t');
        if (tab >= 0) {
            ++hints;
            EXPECT_TRUE(table.contains(a->text().mid(tab + 1))) << fromQString(a->text());
        }
    }
    EXPECT_GE(hints, 6);

    QWidget* grid = frame->workspace()->persListView()->grid();
    grid->setFocus();
    QApplication::setActiveWindow(frame.get());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
}

TEST_F(MainFrameTest, MenuItemsShowTheirKeysAndTheirPrompts) {
    const std::pair<int, const char*> keys[] = {
        {ID_FILE_SAVE, "Ctrl+S"},  {ID_FILE_PRINT, "Ctrl+P"},  {ID_REFRESH, "F8"},
        {ID_SELECT_ALL, "Ctrl+A"}, {ID_SELECT_NONE, "Ctrl+U"}, {ID_HELP_TOPICS, "F1"}};
    // The key hint is the menu's text after the tab; the accelerator table
    // alone runs keys.
    for (auto [id, key] : keys) {
        const QString text = frame->action(id)->text();
        EXPECT_EQ(text.mid(text.indexOf('\t') + 1), QString::fromLatin1(key)) << id;
        EXPECT_TRUE(frame->action(id)->shortcut().isEmpty()) << id;
        EXPECT_FALSE(frame->action(id)->iconText().contains('\t')) << id;
    }
    // The prompt before the line feed goes to the status bar, the rest is the tooltip.
    const struct {
        int id;
        const char* status;
        const char* tip;
    } prompts[] = {
        {ID_REFRESH, "重新显示名片", "刷新显示"},
        {ID_TOGGLE_NAVIGATION, "显示或隐藏名片导航信息", "显隐导航信息"},
        {ID_TOGGLE_DETAILS, "显示或隐藏名片详细信息", "显隐详细信息"},
        {ID_MARK_IMPORTANT, "将当前选中名片标记为重点或正常", "标记为重点/正常"},
        {ID_IMPORTANCE1, "将当前选中名片标记为一星级", "标记为一星级"},
        {ID_IMPORTANCE5, "将当前选中名片标记为五星级", "标记为五星级"},
        {ID_IMPORTANCE_NONE, "将当前选中名片标记为无", "标记为无"},
        {ID_SELECT_ALL, "选择所有名片", "选择全部"},
        {ID_SELECT_NONE, "不选择所有名片", "不选择全部"},
        {ID_QUICK_LOCATE, "根据关键词在当前显示名片中快速定位名片", "根据关键词快速定位名片"},
        {ID_QUICK_SEARCH, "根据关键词在所有名片或短信中快速搜索", "根据关键词快速搜索名片或短信"},
        {ID_ADVANCED_SEARCH, "根据多个条件在所有名片中搜索名片", "根据多个条件搜索名片"},
        {ID_MANAGE_RELATION_CIRCLE, "管理当前选中的第1条个人名片的人脉圈", "管理人脉圈"},
        {ID_BIRTHDAY_REMINDER, "根据生日查找个人名片", "手工生日提醒"},
        {ID_FIND_CURRENT_COLLEAGUES,
         "根据当前选中的个人名片的[单位名称]/[其它头衔],查找个人名片(是否与[单位名称]/"
         "[其它头衔]匹配)",
         "查找当前同事"},
        {ID_FIND_ALL_COLLEAGUES,
         "根据[姓名]/[别名]/[单位名称]/[其它头衔]/[他的人脉],查找个人名片(双向匹配)",
         "查找所有同事"},
        {ID_FIND_EMPLOYEES,
         "根据当前选中的单位名片的[名称]/[简称]/[别名],查找个人名片(是否与[单位名称]/"
         "[其它头衔]匹配)",
         "查找所属员工"},
        {ID_FIND_RELATED_PERS_CARDS, "根据[姓名]/[别名],查找个人名片(双向匹配)",
         "查找关联个人名片"},
        {ID_FIND_RELATED_UNIT_CARDS,
         "根据个人名片的[姓名]/[别名]或单位名片的[名称]/[简称]/[别名],查找单位名片(双向匹配)",
         "查找关联单位名片"},
        {ID_FIND_PARENT_CHILD_UNITS, "根据[上级单位],查找单位名片(双向匹配)", "查找上下级单位名片"},
    };
    for (const auto& p : prompts) {
        EXPECT_EQ(fromQString(frame->action(p.id)->statusTip()), p.status) << p.id;
        EXPECT_EQ(fromQString(frame->action(p.id)->toolTip()), p.tip) << p.id;
    }
    // A key runs its command once, with no second shortcut competing for it.
    frame->activateWindow();
    if (QTest::qWaitForWindowActive(frame.get())) {
        QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(saves, 1);
    }
}

TEST(ThemePaletteTest, EveryThemeKeepsTextReadableAndDisabledTextGrey) {
    struct Pair {
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
    };
    const Pair pairs[] = {{QPalette::Text, QPalette::Base},
                          {QPalette::HighlightedText, QPalette::Highlight},
                          {QPalette::WindowText, QPalette::Window},
                          {QPalette::ButtonText, QPalette::Button}};
    ASSERT_EQ(themeTable().size(), 14u);
    for (const ThemeEntry& theme : themeTable()) {
        const QPalette p = themePalette(theme);
        for (const Pair& pair : pairs) {
            const QColor ground = p.color(QPalette::Active, pair.ground);
            const double live = contrastRatio(p.color(QPalette::Active, pair.text), ground);
            EXPECT_GE(live, 4.5) << theme.id << " role " << pair.text;
            if (pair.text == QPalette::HighlightedText)
                continue;
            const double off = contrastRatio(p.color(QPalette::Disabled, pair.text),
                                             p.color(QPalette::Disabled, pair.ground));
            EXPECT_LT(off, live * 0.6) << theme.id << " role " << pair.text;
            EXPECT_GT(off, 1.4) << theme.id << " role " << pair.text;
        }
    }
}

TEST_F(MainFrameTest, DialogsKeepTheirColourAndFontInEveryTheme) {
    for (const ThemeEntry& theme : themeTable()) {
        triggerAction(*frame, theme.id);
        QDialog dialog;
        dialog.ensurePolished();
        EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(224, 224, 255)) << theme.id;
        EXPECT_EQ(dialog.palette().color(QPalette::WindowText), QColor(Qt::black)) << theme.id;
        // Message boxes too, and the texts in them.
        QMessageBox box;
        box.ensurePolished();
        QLabel* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(text);
        text->ensurePolished();
        EXPECT_EQ(box.palette().color(QPalette::Window), QColor(224, 224, 255)) << theme.id;
        EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::black)) << theme.id;
        EXPECT_GE(contrastRatio(dialog.palette().color(QPalette::Text),
                                dialog.palette().color(QPalette::Base)),
                  4.5)
            << theme.id;
        EXPECT_EQ(dialog.font().family(), QApplication::font().family()) << theme.id;
        EXPECT_EQ(dialog.font().pointSize(), 10) << theme.id;
    }
    triggerAction(*frame, ID_THEME_STUDIO2010);
}

TEST_F(MainFrameTest, FileMenuSaveAndChangeOfUserReachTheApplication) {
    triggerAction(*frame, ID_FILE_SAVE);
    triggerAction(*frame, ID_CHANGE_LOCAL_USER);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(savedWhileBusy);
    // The ticks that came during the save write once it has ended.
    EXPECT_TRUE(written.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(written, (std::vector<std::string>{"Velmoran.VD2", "Velmoran_0001.VD2"}));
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
    triggerAction(*frame, ID_TRAY_HIDE_WINDOW);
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

    // Alt+Backspace undoes the typing in the search box. The keys go to the
    // widget holding the focus, the combo box. Where the platform's text keys
    // do not take Alt+Backspace (an X desktop), the frame's accelerator does
    // the undo, and it has to find the box's text line behind the combo box.
    QLineEdit* edit = frame->searchBox()->lineEdit();
    frame->searchBox()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "ab");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(edit->text(), QString());
    QTest::keyClicks(QApplication::focusWidget(), "cd");
    auto* undo = frame->findChild<QShortcut*>(QStringLiteral("Alt+Backspace"));
    ASSERT_NE(undo, nullptr);
    emit undo->activated();
    EXPECT_EQ(edit->text(), QString());

    QTest::keyClick(grid, Qt::Key_F10);
    EXPECT_EQ(ws->currentIndex(), 1);
}

// Alt and a menu's letter open that menu wherever the focus is in the
// window: the card list and the search box took the keys for themselves.
TEST_F(MainFrameTest, AltAndAMenusLetterOpenItFromTheListAndTheSearchBox) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    auto* bar = frame->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const std::pair<Qt::Key, const char*> menus[] = {
        {Qt::Key_F, "文件(&F)"},     {Qt::Key_V, "视图(&V)"},     {Qt::Key_P, "个人名片(&P)"},
        {Qt::Key_U, "单位名片(&U)"}, {Qt::Key_R, "人脉工具(&R)"}, {Qt::Key_M, "短信(&M)"},
        {Qt::Key_S, "设置(&S)"},     {Qt::Key_H, "帮助(&H)"}};
    // A toolbar button whose text carries a mnemonic holds the menu's key
    // too (打印(&P) held Alt+P once printing had work).
    for (auto* button : frame->findChildren<QToolButton*>()) {
        if (!button->menu()) {
            EXPECT_TRUE(QKeySequence::mnemonic(button->text()).isEmpty())
                << fromQString(button->text());
        }
    }
    CMainWorkspaceWnd* ws = frame->workspace();
    QWidget* places[] = {ws->persListView()->grid(), frame->searchBox(), ws->cardTree(0, 0)};
    // Twice each: a key two controls hold goes to each in turn.
    for (QWidget* place : places) {
        for (int press = 0; press < 2 * static_cast<int>(std::size(menus)); ++press) {
            const auto& [key, title] = menus[press / 2];
            SCOPED_TRACE(std::string(title) + " from " + place->metaObject()->className());
            frame->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
            place->setFocus(Qt::MouseFocusReason);
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == place || place->isAncestorOf(focus))
                << (focus ? focus->metaObject()->className() : "no focus");
            QTest::keyClick(focus, key, Qt::AltModifier);
            QWidget* popup = QApplication::activePopupWidget();
            auto* menu = qobject_cast<QMenu*>(popup);
            ASSERT_NE(menu, nullptr) << "no menu opened";
            EXPECT_EQ(fromQString(menu->title()), title);
            // Esc closes the menu, and again leaves the menu bar.
            QTest::keyClick(menu, Qt::Key_Escape);
            if (QApplication::focusWidget() == bar)
                QTest::keyClick(bar, Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }
}

// Ctrl+A and Ctrl+U are the frame's keys also while the search box has the
// focus: they select all and no rows of the list, and the typed text stays.
TEST_F(MainFrameTest, TheSearchBoxLeavesCtrlAAndCtrlUToTheList) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CMyExtGridWnd* grid = frame->workspace()->persListView()->grid();
    QLineEdit* edit = frame->searchBox()->lineEdit();
    frame->searchBox()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRowCount(), 3);
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedRowCount(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    // The text line's other keys stay its own.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("bc"));
}

// The wheel over the search box, on its text or on its arrow, leaves the
// typed keyword: no history entry takes its place.
TEST_F(MainFrameTest, TheWheelOverTheSearchBoxKeepsTheKeyword) {
    QComboBox* box = frame->searchBox();
    box->addItem(QStringLiteral("北京"));
    box->addItem(QStringLiteral("上海"));
    box->setEditText(QStringLiteral("abc"));
    for (QWidget* over : {static_cast<QWidget*>(box->lineEdit()), static_cast<QWidget*>(box)}) {
        for (int delta : {-120, 120, -120}) {
            const QPointF at(over == box ? box->width() - 4 : 4, over->height() / 2);
            QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(over, &wheel);
            EXPECT_EQ(box->currentText(), QStringLiteral("abc")) << delta;
        }
    }
}

TEST_F(MainFrameTest, CardSmsAndExchangeCommandsCarryAStatusPromptAndATooltip) {
    // Every item of the two card menus and of the SMS menu, and the VMX and
    // vCard exchange items.
    const std::set<int> exchange = {ID_EXPORT_EXCHANGE_FILE, ID_IMPORT_EXCHANGE_FILE,
                                    ID_EXPORT_VCARD, ID_IMPORT_VCARD};
    int depth = 0;
    int checked = 0;
    bool inCardMenu = false;
    for (const MenuEntry& e : mainMenuEntries()) {
        if (e.kind == MenuEntry::Popup && depth++ == 0) {
            const std::string text = e.text;
            inCardMenu = text == "个人名片(&P)" || text == "单位名片(&U)" || text == "短信(&M)";
            continue;
        }
        if (e.kind == MenuEntry::End)
            --depth;
        if (e.kind != MenuEntry::Item || !(inCardMenu || exchange.count(e.id)))
            continue;
        SCOPED_TRACE(e.id);
        ++checked;
        const std::string prompt = e.prompt;
        const size_t feed = prompt.find('\n');
        ASSERT_NE(feed, std::string::npos);
        ASSERT_GT(feed, 0u);
        ASSERT_LT(feed + 1, prompt.size());
        QAction* a = frame->action(e.id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(fromQString(a->statusTip()), prompt.substr(0, feed));
        EXPECT_EQ(fromQString(a->toolTip()), prompt.substr(feed + 1));
    }
    EXPECT_EQ(checked, 47);
    EXPECT_EQ(fromQString(frame->action(ID_ADD_PERS_CARD)->statusTip()), "增加新的个人名片");
    EXPECT_EQ(fromQString(frame->action(ID_ADD_PERS_CARD)->toolTip()), "增加个人名片");
    EXPECT_EQ(fromQString(frame->action(ID_IMPORT_VCARD)->toolTip()),
              "导入vCard格式个人名片(.VCF)");
    EXPECT_EQ(fromQString(frame->action(ID_EXPORT_EXCHANGE_FILE)->toolTip()),
              "导出选中的个人和单位名片(VMX格式)");
    EXPECT_EQ(fromQString(frame->action(ID_BUY_SMS)->toolTip()), "网上购买短信");
    EXPECT_EQ(fromQString(frame->action(ID_MOVE_SMS)->toolTip()), "移动短信");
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
        // The main toolbar's pictures are 16 x 15, each drawn at that size
        // rather than a square one scaled down.
        EXPECT_EQ(button->iconSize(), QSize(16, 15));
        const QImage shown = button->icon().pixmap(button->iconSize(), 1.0).toImage();
        EXPECT_EQ(shown.size(), QSize(16, 15));
        const QImage square = small.convertToFormat(shown.format());
        EXPECT_TRUE(shown == square.copy(0, 1, 16, 15) || shown == square.copy(0, 0, 16, 15));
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
            // The SMS list's two spare buttons are disabled and have no tip.
            EXPECT_TRUE(!button->isEnabled() || !button->toolTip().isEmpty());
            if (button->icon().isNull()) {
                EXPECT_FALSE(button->text().isEmpty());
            } else {
                EXPECT_GT(paintedPixels(button->icon(), 16), 0);
                EXPECT_FALSE(button->accessibleName().isEmpty());
            }
        }
}

// The View menu's commands in their order, with their keys; the check marks
// of the pane commands follow each page's switch.
TEST_F(MainFrameTest, ViewMenuListsItsCommandsAndTheChecksFollowEachPagesSwitch) {
    QMenu* view = nullptr;
    for (QAction* a : findByResourceId<QMenuBar>(frame.get(), IDW_MENU_BAR)->actions())
        if (fromQString(a->text()) == "视图(&V)")
            view = a->menu();
    ASSERT_NE(view, nullptr);
    // Each entry: its text and key, "-" for a separator, ">" for the submenu.
    const auto entries = [](const QMenu* menu) {
        std::vector<std::string> out;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator())
                out.push_back("-");
            else if (a->menu())
                out.push_back(">" + fromQString(a->text()));
            else
                out.push_back(fromQString(a->text()));
        }
        return out;
    };
    std::vector<std::string> shown = entries(view);
    const std::vector<std::string> head = {"刷    新\tF8",          "-", "显示导航信息",
                                           "显示详细信息",          "-", "标记为重点(红色)/正常",
                                           ">标记重要性",           "-", "选中所有(&A)\tCtrl+A",
                                           "不选中所有(&U)\tCtrl+U"};
    ASSERT_GE(shown.size(), head.size());
    shown.resize(head.size());
    EXPECT_EQ(shown, head);
    const QMenu* stars = view->actions()[6]->menu();
    EXPECT_EQ(entries(stars), (std::vector<std::string>{"一星级", "二星级", "三星级", "四星级",
                                                        "五星级", "-", "无"}));
    EXPECT_EQ(stars->actions()[6], frame->action(ID_IMPORTANCE_NONE));

    // The switches start shown on every page and belong to their page.
    QAction* navigation = frame->action(ID_TOGGLE_NAVIGATION);
    QAction* details = frame->action(ID_TOGGLE_DETAILS);
    const auto checks = [&] {
        frame->UpdateCommandUI();
        return std::make_tuple(navigation->isChecked(), details->isEnabled(), details->isChecked());
    };
    EXPECT_EQ(checks(), std::make_tuple(true, true, true));
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    EXPECT_EQ(checks(), std::make_tuple(false, true, false));
    frame->OnCmdMsg(ID_GOTO_SMS_PAGE);
    EXPECT_EQ(checks(), std::make_tuple(true, false, false));
    triggerAction(*frame, ID_TOGGLE_NAVIGATION);
    EXPECT_EQ(checks(), std::make_tuple(false, false, false));
    EXPECT_TRUE(frame->workspace()->navigationPane(2)->isHidden());
    frame->OnCmdMsg(ID_GOTO_UNIT_PAGE);
    EXPECT_EQ(checks(), std::make_tuple(true, true, true));
    frame->OnCmdMsg(ID_GOTO_PERS_PAGE);
    EXPECT_EQ(checks(), std::make_tuple(false, true, false));
    triggerAction(*frame, ID_TOGGLE_DETAILS);
    EXPECT_EQ(checks(), std::make_tuple(false, true, true));
}
