// After a command changes a navigation tree: the user folder commands and
// the SMS folder rename leave the list and the status bar as they were; the
// other tree commands have the list show the cards of the node selected
// afterwards, and the status bar name that node. Each on a window of its own
// as the user left it. A restore empties the list and an import leaves it as it was; the
// next fill shows their cards.
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/SMSRecord.h"
#include "data/SettingsStore.h"
#include "data/StoreKeys.h"
#include "data/ThreeLevelArray.h"
#include "edit/CardImportSheet.h"
#include "edit/EditResource.h"
#include "exchange/ImportPersSheet.h"
#include "exchange/ImportResource.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/GfxListCtrl.h"
#include "lists/RegionTree.h"
#include "lists/RelationTree.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "mainframe/FrameHost.h"
#include "mainframe/ImportCommands.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/RestoreBackupDlg.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "sms/core/SMSFolderFile.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/TreeClicks.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QToolBox>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void setKeys(CCardFileHeader& h, const char* user, const char* password) {
    initFileHeader(h);
    makeUserTag(h.userTag.data(), user, static_cast<int>(std::strlen(user)));
    makePasswordTag(h.passwordTag.data(), password, static_cast<int>(std::strlen(password)));
    makeSessionKey(h.sessionKey.data(), password, static_cast<int>(std::strlen(password)),
                   h.userTag.data(), 4);
}

CPersCard persCard(const char* name, const char* folder, const char* state = "",
                   const char* province = "", const char* city = "") {
    CPersCard card;
    card.SetField(PF_NAME, name);
    card.SetField(PF_FOLDER, folder);
    card.SetField(PF_STATE, state);
    card.SetField(PF_PROVINCE, province);
    card.SetField(PF_CITY, city);
    return card;
}

// A window over a store of its own:
//   folders 同事 (张三), 朋友 (李四, 钱七 in the recycle bin) with 朋友.老同学
//   (王五) and 朋友.同事 (孙八); 赵六 filed under 客户, a folder the tree
//   does not have, so under [未知?]; 张三 lives in 广东省.深圳;
//   SMS folders 朋友 (messages 一, 二) and 家人 (三).
class NodeWorld {
public:
    NodeWorld() {
        CSettingsStore& store = session.settingsStore();
        for (const char* path : {"同事", "朋友.老同学", "朋友.同事"})
            store.persFolders.Add(path);
        store.smsFolders.Add("朋友");
        store.smsFolders.Add("家人");
        store.regions.AddLevel1("中国");
        store.regions.AddLevel2("中国", "广东省");
        store.regions.AddLevel3("中国", "广东省", "深圳");
        session.settings().IfShowSubfolder4FolderTree = 1;
        CPersCardList& pers = session.persCards();
        pers.Add(persCard("张三", "同事", "", "广东省", "深圳"), -1);
        pers.Add(persCard("李四", "朋友"), -1);
        pers.Add(persCard("王五", "朋友.老同学"), -1);
        pers.Add(persCard("孙八", "朋友.同事"), -1);
        pers.Add(persCard("赵六", "客户"), -1);
        pers.Add(persCard("钱七", "朋友", "D"), -1);
        setKeys(session.header(), "me", "secret");

        host = storeFrameHost(session);
        host.files.backupFolder = host.files.restore.backupFolder = dir.path() / "backup";
        host.sms.smsFolder = dir.path();
        writeSms("朋友", {"一", "二"});
        writeSms("家人", {"三"});
        settings.operateOnClose = 1;
        settings.ifPromptOnExit = 0;
        showAllCards(pers, session.unitCards());
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        ws = frame->workspace();
        QApplication::processEvents();
    }

    void writeSms(const char* folder, std::initializer_list<const char*> contents) {
        CSMSList list;
        for (const char* text : contents) {
            CSMSRecord r;
            r.SetField(CSMSRecord::Mobiles, "13800000000");
            r.SetField(CSMSRecord::Content, text);
            list.Add(r, -1);
        }
        ASSERT_TRUE(saveSMSFolderFile(list, {dir.path(), folder, makeSMSFileName(folder)}).ok());
    }

    // The page and its navigation pane's tree at the place, shown as the
    // user shows them: the page's tab, then the pane's caption.
    QTreeWidget* showTree(int page, int place) {
        QTest::mouseClick(ws->tabBar(), Qt::LeftButton, {}, ws->tabBar()->tabRect(page).center());
        QToolBox* pane = ws->navigationPane(page);
        QTreeWidget* tree = page == 2 ? ws->smsFolderTree() : ws->cardTree(page, modeOf(place));
        const QString caption = pane->itemText(pane->indexOf(tree));
        for (QAbstractButton* tab : pane->findChildren<QAbstractButton*>())
            if (tab->text() == caption)
                QTest::mouseClick(tab, Qt::LeftButton);
        QApplication::processEvents();
        return tree;
    }
    static int modeOf(int place) {
        switch (place) {
        case CMainWorkspaceWnd::FolderTree: return 1;
        case CMainWorkspaceWnd::RegionTree: return 2;
        case CMainWorkspaceWnd::RelationTree: return 3;
        default: return 0;
        }
    }
    // What the list of the page shown lists, sorted: card names, or SMS contents.
    std::vector<std::string> listed() {
        std::vector<std::string> out;
        const int page = ws->currentIndex();
        if (page == 2) {
            CCardListModel* model = ws->smsListView()->model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (const CSMSRecord* m = session.smsList().FindByUID(model->numberOfRow(r)))
                    out.push_back(m->GetField(CSMSRecord::Content));
        } else {
            CCardListModel* model = frame->cardView(page).model();
            for (int r = 0; r < model->rowCount(); ++r)
                if (const CPersCard* card = session.persCards().FindByUID(model->numberOfRow(r)))
                    out.emplace_back(card->GetField(PF_NAME));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string status() const { return fromQString(frame->statusPaneText(2)); }
    std::string rowCount() const {
        const int page = ws->currentIndex();
        CCardListView& view = page == 2 ? *ws->smsListView() : frame->cardView(page);
        return fromQString(view.grid()->CornerText());
    }

    TempDir dir;
    CCardStoreSession session;
    FrameHost host;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CMainWorkspaceWnd* ws = nullptr;
};

// The item of a dotted path ("朋友.同事"), from the top level down.
QTreeWidgetItem* itemAtPath(QTreeWidget& tree, const std::string& path) {
    QTreeWidgetItem* item = nullptr;
    size_t from = 0;
    while (from <= path.size()) {
        const size_t dot = std::min(path.find('.', from), path.size());
        const QString name = toQString(path.substr(from, dot - from));
        QTreeWidgetItem* next = nullptr;
        const int n = item ? item->childCount() : tree.topLevelItemCount();
        for (int i = 0; i < n && !next; ++i) {
            QTreeWidgetItem* child = item ? item->child(i) : tree.topLevelItem(i);
            if (child->text(0) == name)
                next = child;
        }
        if (!next)
            return nullptr;
        item = next;
        from = dot + 1;
    }
    return item;
}

// A command of the tree's menu, chosen over the selected node; name is typed
// into the name dialog the command opens.
std::function<void(NodeWorld&, QTreeWidget&)> fromMenu(int command, const char* name = nullptr) {
    return [command, name](NodeWorld&, QTreeWidget& tree) {
        ModalScript script;
        if (name)
            script.on(IDD_INPUT_INFO, [name](QWidget* d) {
                ModalScript::type(d, IDC_INPUT_VALUE, name);
                ModalScript::click(d, IDOK);
            });
        EXPECT_TRUE(chooseFromTreeMenu(tree, tree.currentItem(), command));
        runModal(script);
    };
}

// File > restore of a backup holding 甲 (in the recycle bin), 乙 and 丙.
void restoreBackup(NodeWorld& w, QTreeWidget&) {
    CPersCardList backup;
    backup.Add(persCard("甲", "朋友", "D"), -1);
    backup.Add(persCard("乙", "朋友"), -1);
    backup.Add(persCard("丙", ""), -1);
    std::filesystem::create_directories(w.dir.path() / "backup");
    ASSERT_GT(outcomeOf(save2File(w.session.header(), backup, CUnitCardList(),
                                  w.dir.path() / "backup" / "Velmoran_0001.VD2")),
              0);
    ModalScript script;
    script.on(IDD_RESTORE_BACKUP, [](QWidget* d) {
        static_cast<CRestoreBackupDlg*>(d)->backupList().SelectRow(0);
        ModalScript::click(d, IDOK);
    });
    triggerAction(*w.frame, ID_RESTORE_ALL);
    runModal(script);
}

// File > CSV import of 周九, put into the folder 朋友 in the confirmation.
void importIntoFriends(NodeWorld& w, QTreeWidget&) {
    const std::filesystem::path file = w.dir.path() / "cards.csv";
    writeWholeFile(file, "姓名,手机\r\n周九,139\r\n");
    w.frame->importCommands()->askOpenFile = [file](const std::string&, QWidget*) {
        return std::optional<std::filesystem::path>(file);
    };
    ModalScript script;
    script
        .on(IDD_IMPORT_PERS_SHEET,
            [](QWidget* d) {
                auto* sheet = static_cast<CImportPersSheet*>(d);
                findByResourceId<QCheckBox>(sheet, IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
                sheet->next();
                sheet->button(QWizard::FinishButton)->click();
            })
        .on(CCardImportSheet::kDialogId, [](QWidget* d) {
            auto* sheet = static_cast<CCardImportSheet*>(d);
            QTreeWidget& tree = *sheet->persPage().tree();
            clickTreeItem(tree, treeItemNamed(tree, toQString("朋友")));
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        });
    triggerAction(*w.frame, ID_IMPORT_CSV);
    runModal(script);
}

struct NodeCase {
    const char* what;
    int page;            // 0 personal cards, 2 SMS
    int place;           // the tree's place in the page's navigation pane
    const char* clicked; // the node the user clicks first, as a dotted path
    std::function<void(NodeWorld&, QTreeWidget&)> command;
    const char* status; // the status bar's navigation pane afterwards
    std::vector<std::string> listed;
    // What the node lists when it is clicked again, where that differs: an
    // import leaves the list to the next fill.
    std::optional<std::vector<std::string>> filledAgain = std::nullopt;
};

} // namespace

TEST(SelectedNodeListTest, AfterATreeOrStoreCommandTheListShowsTheSelectedNode) {
    using W = CMainWorkspaceWnd;
    const NodeCase cases[] = {
        // The folder commands leave the list and the status bar as they
        // were; the next folder chosen is listed as ever. The tree selects
        // the folder before the deleted one (the last at its level).
        {"删除文件夹",
         0,
         W::FolderTree,
         "朋友",
         fromMenu(CFolderTree::ID_DELETE_FOLDER),
         "文件夹:朋友",
         {"孙八", "李四", "王五"},
         std::vector<std::string>{"张三"}},
        {"修改文件夹",
         0,
         W::FolderTree,
         "朋友",
         fromMenu(CFolderTree::ID_RENAME_FOLDER, "好友"),
         "文件夹:朋友",
         {"孙八", "李四", "王五"}},
        // The moved folder leaves its place and the selection goes on to the
        // next folder there, else the parent.
        {"左移为根文件夹",
         0,
         W::FolderTree,
         "朋友.老同学",
         fromMenu(CFolderTree::ID_MOVE_TO_ROOT),
         "文件夹:朋友.老同学",
         {"王五"},
         std::vector<std::string>{"孙八"}},
        // Onto the top-level 同事: the two stand side by side until the tree
        // is next filled; 孙八 has left 朋友.
        {"左移合并",
         0,
         W::FolderTree,
         "朋友.同事",
         fromMenu(CFolderTree::ID_MOVE_TO_ROOT),
         "文件夹:朋友.同事",
         {"孙八"},
         std::vector<std::string>{"李四", "王五"}},
        // 赵六's folder 客户 now exists: he is no longer unknown.
        {"新增根文件夹",
         0,
         W::FolderTree,
         "[未知?]",
         fromMenu(CFolderTree::ID_NEW_ROOT_FOLDER, "客户"),
         "文件夹:[未知?]",
         {"赵六"},
         std::vector<std::string>{}},
        {"新增子文件夹",
         0,
         W::FolderTree,
         "朋友",
         fromMenu(CFolderTree::ID_NEW_SUB_FOLDER, "家人"),
         "文件夹:朋友",
         {"孙八", "李四", "王五"}},
        {"上移",
         0,
         W::FolderTree,
         "朋友",
         fromMenu(CFolderTree::ID_MOVE_UP),
         "文件夹:朋友",
         {"孙八", "李四", "王五"}},
        {"下移",
         0,
         W::FolderTree,
         "朋友.老同学",
         fromMenu(CFolderTree::ID_MOVE_DOWN),
         "文件夹:朋友.老同学",
         {"王五"}},
        // A new display mode or a refresh fills the region tree anew and
        // the relation tree's refresh fills it anew: no node is selected
        // then, and the list keeps the cards of the node last chosen.
        {"显示省份",
         0,
         W::RegionTree,
         "广东省.深圳",
         fromMenu(CRegionTree::ID_SHOW_PROVINCES),
         "地区分类:广东省.深圳",
         {"张三"}},
        {"地区: 刷新",
         0,
         W::RegionTree,
         "广东省.深圳",
         fromMenu(CRegionTree::ID_REFRESH),
         "地区分类:广东省.深圳",
         {"张三"}},
        {"人脉: 刷新",
         0,
         W::RelationTree,
         "我的关系.[空]",
         fromMenu(CRelationTree::ID_REFRESH),
         "我的人脉:我的关系.[空]",
         {"孙八", "张三", "李四", "王五", "赵六", "钱七"}},
        // The restored cards show at once, as the node selects them.
        {"恢复备份", 0, W::SysFolderTree, "[回收站]", restoreBackup, "常用操作:[回收站]", {"甲"}},
        // The imported card shows when the user fills the list again.
        {"导入到文件夹",
         0,
         W::FolderTree,
         "朋友",
         importIntoFriends,
         "文件夹:朋友",
         {"孙八", "李四", "王五"},
         std::vector<std::string>{"周九", "孙八", "李四", "王五"}},
        // The status bar names the folder under its new name from the next
        // time it is written.
        {"短信: 修改文件夹",
         2,
         0,
         "朋友",
         fromMenu(CSMSFolderTree::kRenameFolder, "同学"),
         "文件夹:朋友",
         {"一", "二"}},
        {"短信: 新增文件夹",
         2,
         0,
         "朋友",
         fromMenu(CSMSFolderTree::kNewFolder, "同学"),
         "文件夹:朋友",
         {"一", "二"}},
        // No folder is selected afterwards, so none is shown.
        {"短信: 删除文件夹", 2, 0, "朋友", fromMenu(CSMSFolderTree::kDeleteFolder), "文件夹:", {}},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        NodeWorld w;
        ScriptedMessageBoxes boxes; // every question answered with its default, Yes
        QTreeWidget* tree = w.showTree(c.page, c.place);
        QTreeWidgetItem* node = itemAtPath(*tree, c.clicked);
        ASSERT_NE(node, nullptr) << c.clicked;
        clickTreeItem(*tree, node);
        c.command(w, *tree);
        std::vector<std::string> expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(w.status(), c.status);
        EXPECT_EQ(w.listed(), expected);
        EXPECT_EQ(w.rowCount(), "(" + std::to_string(c.listed.size()) + ")");
        // What a fresh click on the node selected now shows.
        if (c.filledAgain) {
            expected = *c.filledAgain;
            std::sort(expected.begin(), expected.end());
        }
        if (QTreeWidgetItem* now = tree->currentItem()) {
            clickTreeItem(*tree, now);
            EXPECT_EQ(w.listed(), expected) << "after clicking it again";
        }
    }
}
