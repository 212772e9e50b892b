// The navigation trees in the main window: what the workspace fills them
// with, the status bar's navigation text, the folder lists written back when
// the window closes, and the region editor reached from the settings menu.
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "data/SettingsStore.h"
#include "data/ThreeLevelArray.h"
#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/RegionTree.h"
#include "lists/RelationTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"
#include "res/CommandIds.h"

#include <QApplication>
#include <QTest>
#include <QToolBox>
#include <gtest/gtest.h>

namespace {

class NavigationFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        regions.AddLevel1("中国");
        regions.AddLevel2("中国", "广东省");
        regions.AddLevel3("中国", "广东省", "深圳");
        persFolders.Add("客户.北京");
        unitFolders.Add("合作");
        smsFolders.Add("旧短信");
        auto add = [this](const char* name, const char* folder, const char* province) {
            CPersCard card;
            card.SetField(PF_NAME, name);
            card.SetField(PF_FOLDER, folder);
            card.SetField(PF_PROVINCE, province);
            pers.Add(card, -1);
        };
        add("张三", "客户.北京", "广东");
        add("李四", "", "湖南");
        wireStoreCards(host, session);
        host.navigation.choices = [](const std::string& section) {
            return section == "Relation2Own" ? std::vector<std::string>{"同事"}
                                             : std::vector<std::string>{};
        };
        host.navigation.askName = [this](const std::string&, const std::string&, const std::string&,
                                         QWidget*) { return std::optional<std::string>(nextName); };
        host.regionSettings = [this] { ++regionDialogs; };
        host.files.saveFolders = [this](unsigned sections) {
            saves.push_back(sectionNames(sections) + folderLists());
        };
        host.saveStore = [this] {
            // The cards reach the store, which files them under the new folders.
            session.settingsStore().persFoldersInStore.RemoveAll();
            session.settingsStore().unitFoldersInStore.RemoveAll();
            saves.push_back("store");
            return true;
        };
        host.saveAll = [this] {
            saves.push_back("all");
            return true;
        };
        settings.operateOnClose = 1;
        settings.ifPromptOnExit = 0;
        showAllCards(pers, unit);
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        ws = frame->workspace();
        QApplication::processEvents();
    }
    std::string status() const { return fromQString(frame->statusPaneText(2)); }
    static std::string sectionNames(unsigned sections) {
        std::string out;
        for (auto [bit, name] :
             {std::pair(PersFolderSection, "pers"), std::pair(UnitFolderSection, "unit"),
              std::pair(SmsFolderSection, "sms")})
            if (sections & bit)
                out += out.empty() ? name : std::string("+") + name;
        return out;
    }
    // The three folder lists as the settings save would write them, with the
    // folders the store may still name.
    std::string folderLists() const {
        std::string out;
        const CSettingsStore& store = session.settingsStore();
        const CFolderPathList* lists[] = {&persFolders, &unitFolders, &smsFolders};
        const CFolderPathList* inStore[] = {&store.persFoldersInStore, &store.unitFoldersInStore,
                                            nullptr};
        for (int i = 0; i < 3; ++i) {
            if (i)
                out += " /";
            CFolderPathList written = *lists[i];
            if (inStore[i])
                written.AddAll(*inStore[i]);
            for (const std::string& path : written.GetPaths())
                out += " " + path;
        }
        return out;
    }

    CCardStoreSession session;
    CPersCardList& pers = session.persCards();
    CUnitCardList& unit = session.unitCards();
    C3LArray& regions = session.settingsStore().regions;
    CFolderPathList& persFolders = session.settingsStore().persFolders;
    CFolderPathList& unitFolders = session.settingsStore().unitFolders;
    CFolderPathList& smsFolders = session.settingsStore().smsFolders;
    FrameHost host;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CMainWorkspaceWnd* ws = nullptr;
    std::string nextName;
    int regionDialogs = 0;
    std::vector<std::string> saves; // each write: what and the folder lists then
};

TEST_F(NavigationFrameTest, TheWorkspaceFillsTheTreesOfBothPages) {
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(ws->sysFolderTree(page)->topLevelItemCount(), 6);
        EXPECT_EQ(ws->sysFolderTree(page)->m_nPageKind, page);
        EXPECT_EQ(ws->relationTree(page)->m_nPageKind, page);
        EXPECT_EQ(ws->regionTree(page)->m_nDisplayMode, 0);
        EXPECT_EQ(ws->navigationPane(page)->currentWidget(), ws->sysFolderTree(page));
    }
    EXPECT_EQ(fromQString(ws->folderTree(0)->topLevelItem(1)->text(0)), "客户");
    EXPECT_EQ(fromQString(ws->folderTree(1)->topLevelItem(1)->text(0)), "合作");
    EXPECT_EQ(ws->relationTree(0)->topLevelItem(0)->childCount(), 2); // "[空]", "同事"
    EXPECT_EQ(ws->relationTree(1)->topLevelItemCount(), 7);
    EXPECT_EQ(fromQString(ws->regionTree(0)->topLevelItem(1)->text(0)), "广东省");
    // Until a tree is used, a start lists every card.
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 2);
}

TEST_F(NavigationFrameTest, TreesFilterTheListAndNameTheStatusBar) {
    CFolderTree* folders = ws->folderTree(0);
    folders->OnClick(folders->topLevelItem(1)->child(0));
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 1);
    EXPECT_EQ(status(), "文件夹:客户.北京");

    CRegionTree* regionTree = ws->regionTree(0);
    regionTree->OnClick(regionTree->topLevelItem(1)->child(0));
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 0);
    EXPECT_EQ(status(), "地区分类:广东省.深圳");
    regionTree->OnClick(regionTree->topLevelItem(1));
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 1);

    CRelationTree* relations = ws->relationTree(0);
    relations->OnClick(relations->topLevelItem(0)->child(0));
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 2);
    EXPECT_EQ(status(), "我的人脉:我的关系.[空]");

    CSysFolderTree* sys = ws->sysFolderTree(0);
    sys->OnClick(sys->recycleBinItem());
    EXPECT_EQ(ws->persListView()->model()->rowCount(), 0);
    EXPECT_EQ(status(), "常用操作:[回收站]");
}

// A card folder command has the card folder sections written with the
// folders it made (no other setting), and the store first when it rewrote
// cards: then the sections first hold the old folders beside the new, so
// that the cards are in a folder written whether or not they are. Closing
// writes the trees back once more and keeps them.
TEST_F(NavigationFrameTest, ClosingWritesTheFolderTreesBack) {
    CFolderTree* folders = ws->folderTree(0);
    folders->setCurrentItem(folders->topLevelItem(1)->child(0));
    nextName = "朝阳";
    folders->OnNewSubFolder();
    CFolderTree* unitFolderTree = ws->folderTree(1);
    unitFolderTree->setCurrentItem(unitFolderTree->topLevelItem(1));
    nextName = "伙伴";
    unitFolderTree->OnRenameFolder();
    folders->setCurrentItem(folders->topLevelItem(1));
    nextName = "顾客";
    folders->OnRenameFolder(); // 张三 is in 客户.北京
    EXPECT_EQ(saves,
              (std::vector<std::string>{"pers+unit 客户.北京.朝阳 / 合作 / 旧短信",
                                        "pers+unit 客户.北京.朝阳 / 伙伴 / 旧短信",
                                        "pers+unit 顾客.北京.朝阳 客户.北京.朝阳 / 伙伴 / 旧短信",
                                        "store", "pers+unit 顾客.北京.朝阳 / 伙伴 / 旧短信"}));
    EXPECT_EQ(std::string(pers.GetAt(0)->GetField(PF_FOLDER)), "顾客.北京");
    folders->setCurrentItem(folders->topLevelItem(1)->child(0)->child(0));
    nextName = "海淀";
    folders->OnNewSiblingFolder();

    ScriptedMessageBoxes boxes;
    frame->close();
    EXPECT_EQ(persFolders.GetPaths(),
              (std::vector<std::string>{"顾客.北京.朝阳", "顾客.北京.海淀"}));
    EXPECT_EQ(unitFolders.GetPaths(), (std::vector<std::string>{"伙伴"}));
    // The SMS page's tree was never filled here: its list stays.
    EXPECT_EQ(smsFolders.GetPaths(), (std::vector<std::string>{"旧短信"}));
}

TEST_F(NavigationFrameTest, TheRegionTreesManageCommandOpensTheRegionEditor) {
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->action(ID_REGION_SETTINGS)->isEnabled());
    ws->regionTree(1)->OnManage();
    EXPECT_EQ(regionDialogs, 1);
}

} // namespace

// F6 walks the panes and chooses nothing on its way: the key's release in
// the navigation tree it moved to refiltered the list, which lost the row
// chosen and emptied the detail panes.
TEST_F(NavigationFrameTest, F6MovesTheFocusAndKeepsTheChosenRow) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CSysFolderTree* sys = ws->sysFolderTree(0);
    sys->OnClick(sys->allItem());
    QTest::qWait(200);
    CCardListView* view = ws->persListView();
    CMyExtGridWnd* grid = view->grid();
    ASSERT_EQ(view->model()->rowCount(), 2);
    grid->setFocus(Qt::MouseFocusReason);
    const QRect row = grid->visualRect(view->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row.center());
    QTest::qWait(200);
    ASSERT_EQ(grid->GetSelectedRowCount(), 1);
    ASSERT_EQ(grid->currentIndex().row(), 1);
    // Each key goes where the focus is: the press moves it, and the release
    // reaches the pane it moved to.
    for (int press = 0; press < 5; ++press) {
        SCOPED_TRACE(press);
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_F6);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_F6);
        QTest::qWait(CKeyUpWatch::kRepeatGapMs * 4);
        EXPECT_EQ(view->model()->rowCount(), 2);
        EXPECT_EQ(grid->GetSelectedRowCount(), 1);
        EXPECT_EQ(grid->FirstSelectedRow(), 1);
        EXPECT_EQ(grid->currentIndex().row(), 1);
    }
    EXPECT_EQ(QApplication::focusWidget(), sys) << "details, navigation, list, details, navigation";
}
