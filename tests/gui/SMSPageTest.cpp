// The SMS page as a user meets it: the folder tree loading folders and
// adding, renaming and deleting them, the list with its date tabs, the
// compose dialog's checks and drafts, and the delete and move commands that
// keep the folder files in step.
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "edit/CardImportSheet.h"
#include "edit/EditCommon.h"
#include "lists/CardListView.h"
#include "lists/GfxListCtrl.h"
#include "lists/ReportListCtrl.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "mainframe/CardSelection.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MoveToDlg.h"
#include "mainframe/SMSCommands.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"
#include "sms/SMSCompose.h"
#include "sms/SMSSendDlg.h"
#include "sms/core/SMSFolderFile.h"
#include "tests/gui/DialogStep.h"
#include "tests/gui/EmptyPaste.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/TreeClicks.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/Deadline.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/SMSTestGateway.h"
#include "tests/support/SealedFolder.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <tuple>

namespace {

std::time_t at(int y, int m, int d, int hh = 12, int mm = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

CSMSRecord message(const char* mobiles, const char* content, const char* time = "20110321093000") {
    CSMSRecord r;
    r.SetField(CSMSRecord::Mobiles, mobiles);
    r.SetField(CSMSRecord::Content, content);
    r.SetField(CSMSRecord::Direction, "发送");
    r.SetField(CSMSRecord::Time, time);
    return r;
}

std::string content(const CSMSList& list, int i) {
    return list.GetAt(i)->GetField(CSMSRecord::Content);
}

// The tree, the list and the collection on their own, over a mysms folder.
struct SmsPage {
    TempDir dir;
    CSMSList list;
    CFolderPathList folders;
    CSMSListView view;
    CSMSFolderTree tree;
    std::deque<std::optional<std::string>> names;  // the input dialog's answers
    std::vector<std::vector<std::string>> asked;   // its caption, label and value each time
    std::vector<std::vector<std::string>> written; // the folder list at each change

    SmsPage() {
        folders.Add("客户");
        folders.Add("朋友");
        view.setList(&list);
        view.setClock([] { return at(2011, 3, 21, 10); });
        CSMSFolderTree::Host host;
        host.list = &list;
        host.view = &view;
        host.smsFolder = dir.path();
        host.folders = &folders;
        host.askName = [this](const std::string& caption, const std::string& label,
                              const std::string& value) -> std::optional<std::string> {
            asked.push_back({caption, label, value});
            if (names.empty())
                return std::nullopt;
            auto answer = names.front();
            names.pop_front();
            return answer;
        };
        host.foldersChanged = [this] { written.push_back(folders.GetPaths()); };
        tree.setHost(host);
        tree.FillTree();
    }
    QTreeWidgetItem* folder(const char* text) const { return tree.topLevelFolder(text); }
    void select(QTreeWidgetItem* item) {
        tree.LoadFolder(item);
        tree.setCurrentItem(item);
    }
    void fill(QTreeWidgetItem* item, std::initializer_list<CSMSRecord> records) {
        CSMSList l;
        for (const CSMSRecord& r : records)
            l.Add(r, -1);
        ASSERT_TRUE(saveSMSFolderFile(l, tree.folderRef(item)).ok());
    }
    std::vector<std::string> topLevelTexts() const {
        std::vector<std::string> out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            out.push_back(fromQString(tree.topLevelItem(i)->text(0)));
        return out;
    }
};

using Texts = std::vector<std::string>;

// A card's mobile field as it is stored, and the SMS recipients it gives on
// every path: each number the lists show, as its digits, without +86 or
// 0086, and only when it is a mobile. The compose dialog's 选择 takes a
// company's number when it starts with 1 (picked, where that differs).
struct MobileField {
    bool company;
    const char* stored;
    Texts recipients;
    std::optional<Texts> picked = std::nullopt;
};
const MobileField kMobileFields[] = {
    {true, "139 1111 2222", {"13911112222"}},
    {true, "139 1111 2222 13700000000", {"13911112222", "13700000000"}},
    {true, "13911112222 13700000000", {"13911112222", "13700000000"}},
    {true, "010-12345678 13911112222", {"13911112222"}},
    {true, "123", {}, Texts{"123"}},
    {true, "1", {}, Texts{"1"}},
    {true, "0123", {}},
    // Another country's number is never sent to as its bare digits.
    {true, "+1 415 555 1234", {}},
    // The personal list as imports store it: an item with blanks gets " ;".
    {false, "+86 137 0000 1111 ;", {"13700001111"}},
    {false, "0086 13700001111 ;", {"13700001111"}},
    {false, "+86 137 0000 1111 ;139 8888 7777", {"13700001111", "13988887777"}},
    // A lone item as the Windows edition stores it.
    {false, "139 8888 7777", {"13988887777"}},
};

// A row's bold is decided when it is added or refreshed: a list left open
// over the third night keeps its rows as they were until it is refreshed.
TEST(SmsListView, BoldIsDecidedWhenARowIsAddedOrRefreshed) {
    SmsPage page;
    std::time_t now = at(2011, 3, 21, 10);
    page.view.setClock([&now] { return now; });
    page.fill(page.folder("客户"), {message("13800000000", "today")});
    page.select(page.folder("客户"));
    auto* model = page.view.model();
    const auto bold = [model] {
        return model->data(model->index(0, 2), Qt::FontRole).value<QFont>().bold();
    };
    ASSERT_EQ(1, model->rowCount());
    EXPECT_TRUE(bold());
    now = at(2011, 3, 25, 10);
    EXPECT_TRUE(bold()) << "repainted, not refreshed";
    model->refreshRow(0);
    EXPECT_FALSE(bold());
    now = at(2011, 3, 21, 10);
    EXPECT_FALSE(bold()) << "decided at the refresh";
    page.view.RefreshList(1);
    EXPECT_TRUE(bold());
}

TEST(SmsFolderTree, FillsSystemFoldersThenTheUsersAndLoadsOnSelection) {
    SmsPage page;
    EXPECT_EQ(Texts({"[草稿箱]", "[发件箱]", "[回收站]", "[上次搜索]", "客户", "朋友"}),
              page.topLevelTexts());
    EXPECT_EQ(page.tree.fileNameOf(page.tree.systemItem(SmsOutbox)), makeSMSFileName("(发件箱)"));
    EXPECT_EQ(page.tree.fileNameOf(page.folder("客户")), makeSMSFileName("客户"));
    EXPECT_EQ(QStringLiteral("(0)"), page.view.grid()->CornerText());

    page.fill(page.folder("客户"),
              {message("13800000000", "old", "20100101"), message("13900000000", "today")});
    page.view.tabs()->SelectTab(2); // a tab other than "@" is reset by a load
    page.select(page.folder("客户"));
    EXPECT_EQ(2, page.list.GetCount());
    EXPECT_EQ(0, page.view.tabs()->currentIndex());
    EXPECT_EQ(QStringLiteral("(2)"), page.view.grid()->CornerText());
    EXPECT_EQ(0, page.view.navigationMode);
    // Today's message is bold, the old one not.
    auto* model = page.view.model();
    EXPECT_FALSE(model->data(model->index(0, 2), Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(model->data(model->index(1, 2), Qt::FontRole).value<QFont>().bold());
    // "今天" keeps only today's message; F8 rebuilds with that tab.
    page.view.tabs()->SelectTab(2);
    page.view.RefreshCurrentTab();
    EXPECT_EQ(1, model->rowCount());

    // A folder without a file is empty and gets no file.
    page.select(page.folder("朋友"));
    EXPECT_EQ(0, page.list.GetCount());
    EXPECT_FALSE(std::filesystem::exists(page.tree.folderRef(page.folder("朋友")).file()));
}

// The +/- box of a folder with sub-folders is part of the folder: a click on
// it shows the folder and selects it, then opens it.
TEST(SmsFolderTree, AClickOnAFoldersBoxShowsTheFolder) {
    SmsPage page;
    page.folders.Add("家.亲戚");
    page.tree.FillTree();
    QTreeWidgetItem* home = page.folder("家");
    ASSERT_NE(home, nullptr);
    page.fill(home, {message("13800000000", "在家", "20100101")});
    page.tree.resize(240, 300);
    page.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.tree));
    const QRect row = page.tree.visualItemRect(home);
    QTest::mouseClick(page.tree.viewport(), Qt::LeftButton, {},
                      QPoint(row.left() - page.tree.indentation() / 2, row.center().y()));
    EXPECT_EQ(page.tree.currentItem(), home);
    EXPECT_EQ(page.tree.shownItem(), home);
    EXPECT_EQ(page.list.GetCount(), 1);
    EXPECT_TRUE(home->isExpanded());
}

// A click reads the folder first and selects it after: when the folder
// becomes the selected one, its messages are already listed.
TEST(SmsFolderTree, AClickedFolderIsSelectedOnceItsMessagesAreListed) {
    SmsPage page;
    page.fill(page.folder("客户"), {message("13800000000", "a")});
    page.fill(page.folder("朋友"), {message("13800000001", "b"), message("13800000002", "c")});
    page.select(page.folder("客户"));
    page.tree.resize(240, 300);
    page.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.tree));
    std::vector<int> listedWhenSelected;
    QObject::connect(&page.tree, &QTreeWidget::currentItemChanged, &page.tree,
                     [&] { listedWhenSelected.push_back(page.view.model()->rowCount()); });
    QTest::mouseClick(page.tree.viewport(), Qt::LeftButton, {},
                      page.tree.visualItemRect(page.folder("朋友")).center());
    EXPECT_EQ(page.tree.currentItem(), page.folder("朋友"));
    EXPECT_EQ(listedWhenSelected, std::vector<int>{2});
}

// A held arrow key walks the folders and shows one, where it stops: the
// list keeps the folder it showed until the key goes up.
TEST(SmsFolderTree, AHeldArrowKeyShowsTheFolderWhereItStops) {
    SmsPage page;
    page.fill(page.tree.systemItem(SmsDrafts), {message("13800000000", "草稿")});
    page.tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page.tree));
    QTest::mouseClick(page.tree.viewport(), Qt::LeftButton, {},
                      page.tree.visualItemRect(page.tree.systemItem(SmsDrafts)).center());
    ASSERT_EQ(page.tree.systemItem(SmsDrafts), page.tree.shownItem());
    page.tree.setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&page.tree, &down);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&page.tree, &up);
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&page.tree, &again);
    }
    EXPECT_EQ(page.folder("客户"), page.tree.currentItem());
    EXPECT_EQ(page.tree.systemItem(SmsDrafts), page.tree.shownItem());
    EXPECT_EQ(1, page.list.GetCount());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&page.tree, &up);
    // A busy machine may be late with the wait that tells a release from a
    // repeat.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return page.tree.shownItem() == page.folder("客户"); }, 5000));
    EXPECT_EQ(0, page.list.GetCount());
}

TEST(SmsFolderTree, AFolderFileThatCannotBeReadEmptiesTheList) {
    SmsPage page;
    page.fill(page.folder("客户"), {message("13800000000", "a")});
    page.select(page.folder("客户"));
    ASSERT_EQ(1, page.view.model()->rowCount());
    std::filesystem::create_directory(page.tree.folderRef(page.folder("朋友")).file());
    ScriptedMessageBoxes boxes;
    EXPECT_FALSE(page.tree.LoadFolder(page.folder("朋友")));
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("读取文件夹[朋友]对应短信文件[" + makeSMSFileName("朋友") +
                  "]时出错!\n原因: 无法打开文件(同名的文件夹已存在)",
              boxes.calls()[0].text);
    EXPECT_EQ(0, page.list.GetCount());
    EXPECT_EQ(0, page.view.model()->rowCount());
}

TEST(SmsFolderTree, NewFoldersGoAfterTheSelectionAndNamesAreUnique) {
    SmsPage page;
    ScriptedMessageBoxes boxes;
    page.tree.setCurrentItem(page.tree.systemItem(SmsOutbox));
    page.names = {std::string("工作")};
    page.tree.OnNewFolder();
    page.tree.setCurrentItem(page.folder("客户"));
    page.names = {std::string("家人")};
    page.tree.OnNewFolder();
    EXPECT_EQ(
        Texts({"[草稿箱]", "[发件箱]", "[回收站]", "[上次搜索]", "工作", "客户", "家人", "朋友"}),
        page.topLevelTexts());
    page.names = {std::string("KeHu"), std::string("kehu")};
    page.tree.OnNewFolder();
    page.tree.OnNewFolder();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("文件夹[kehu]已经存在,不能重复增加.", boxes.calls()[0].text);
    // Cancel adds nothing.
    page.tree.OnNewFolder();
    EXPECT_EQ(9, page.tree.topLevelItemCount());
}

// The folder list, which the settings file is written from, holds each add,
// rename and delete when the command returns; a refused or cancelled one
// writes nothing.
TEST(SmsFolderTree, EveryChangeIsInTheFolderListWhenTheCommandReturns) {
    SmsPage page;
    ScriptedMessageBoxes boxes;
    using Lists = std::vector<Texts>;
    page.tree.setCurrentItem(page.tree.systemItem(SmsOutbox));
    page.names = {std::string("工作"), std::string("朋友"), std::nullopt};
    page.tree.OnNewFolder();
    page.tree.OnNewFolder(); // exists
    page.tree.OnNewFolder(); // cancelled
    EXPECT_EQ(Lists({{"工作", "客户", "朋友"}}), page.written);

    page.tree.setCurrentItem(page.folder("客户"));
    page.names = {std::string("大客户")};
    page.tree.OnRenameFolder();
    page.names = {std::string("大客户")};
    page.tree.OnRenameFolder(); // unchanged
    page.tree.setCurrentItem(page.folder("朋友"));
    boxes.answer(msgbox::IdYes);
    page.tree.OnDeleteFolder();
    EXPECT_EQ(Lists({{"工作", "客户", "朋友"}, {"工作", "大客户", "朋友"}, {"工作", "大客户"}}),
              page.written);
    EXPECT_EQ(Texts({"工作", "大客户"}), page.folders.GetPaths());
}

TEST(SmsFolderTree, RenameMovesTheFileAndNeverOverwritesAnotherFoldersMessages) {
    SmsPage page;
    page.fill(page.folder("客户"), {message("13800000000", "mine")});
    const auto oldFile = page.tree.folderRef(page.folder("客户")).file();
    ScriptedMessageBoxes boxes;

    page.tree.setCurrentItem(page.tree.systemItem(SmsDrafts));
    page.tree.OnRenameFolder();
    page.tree.setCurrentItem(page.folder("客户"));
    page.names = {std::string("客户"), std::string("朋友")};
    page.tree.OnRenameFolder();
    page.tree.OnRenameFolder();
    ASSERT_EQ(3u, boxes.calls().size());
    EXPECT_EQ("文件夹[[草稿箱]]为系统文件夹,不能修改.", boxes.calls()[0].text);
    EXPECT_EQ("文件夹[客户]没有进行修改.", boxes.calls()[1].text);
    EXPECT_EQ("文件夹[朋友]已经存在,不能重复增加.", boxes.calls()[2].text);

    // A deleted folder's file under the new name: refused, both files kept.
    const auto takenFile = smsFolderFilePath(page.dir.path(), makeSMSFileName("旧客户"));
    writeWholeFile(takenFile, "13700000000,,theirs,发送,,20100101,,\r\n");
    page.names = {std::string("旧客户")};
    page.tree.OnRenameFolder();
    ASSERT_EQ(4u, boxes.calls().size());
    EXPECT_NE(std::string::npos, boxes.calls()[3].text.find("已经存在"));
    EXPECT_TRUE(page.folder("客户"));
    EXPECT_NE(std::string::npos, readWholeFile(takenFile).find("theirs"));
    EXPECT_NE(std::string::npos, readWholeFile(oldFile).find("mine"));

    page.names = {std::string("大客户")};
    page.tree.OnRenameFolder();
    EXPECT_EQ(4u, boxes.calls().size());
    ASSERT_TRUE(page.folder("大客户"));
    EXPECT_FALSE(std::filesystem::exists(oldFile));
    page.select(page.folder("大客户"));
    ASSERT_EQ(1, page.list.GetCount());
    EXPECT_EQ("mine", content(page.list, 0));
}

// A file that cannot take its new name: the framework's box for the file
// error, then the folder's own message; folder and file stay as they were.
TEST(SmsFolderTree, ARenameTheFileRefusesShowsTheFileErrorThenItsOwnMessage) {
    SmsPage page;
    page.fill(page.folder("客户"), {message("13800000000", "mine")});
    const auto oldFile = page.tree.folderRef(page.folder("客户")).file();
    page.tree.setCurrentItem(page.folder("客户"));
    if (!lockFolder(page.dir.path(), true))
        GTEST_SKIP() << "the folder cannot be made to refuse a rename here";
    ScriptedMessageBoxes boxes;
    page.names = {std::string("大客户")};
    page.tree.OnRenameFolder();
    ASSERT_TRUE(lockFolder(page.dir.path(), false));
    ASSERT_EQ(2u, boxes.calls().size());
    EXPECT_EQ("重命名文件[" + gbkFromPath(oldFile) + "]时出错: 没有访问权限.",
              boxes.calls()[0].text);
    EXPECT_EQ("Velmoran", boxes.calls()[0].caption);
    EXPECT_EQ(msgbox::Icon::Warning, boxes.calls()[0].icon);
    EXPECT_EQ("将对应的旧文件名[" + makeSMSFileName("客户") + "]修改为新文件名[" +
                  makeSMSFileName("大客户") + "]时出错!",
              boxes.calls()[1].text);
    EXPECT_EQ("提示", boxes.calls()[1].caption);
    EXPECT_EQ(msgbox::Icon::Warning, boxes.calls()[1].icon);
    EXPECT_TRUE(page.folder("客户"));
    EXPECT_FALSE(page.folder("大客户"));
    EXPECT_NE(std::string::npos, readWholeFile(oldFile).find("mine"));
}

// Each command's input dialog and boxes: caption, icon, buttons.
TEST(SmsFolderTree, CommandsAskAndTellWithTheirCaptionsAndIcons) {
    SmsPage page;
    ScriptedMessageBoxes boxes;
    using msgbox::Buttons;
    using msgbox::Icon;
    page.tree.setCurrentItem(nullptr);
    page.tree.OnDeleteFolder();
    page.tree.OnRenameFolder();
    page.names = {std::string("朋友"), std::string("客户")};
    page.tree.OnNewFolder();
    page.tree.setCurrentItem(page.folder("客户"));
    page.tree.OnRenameFolder();
    page.tree.setCurrentItem(page.tree.systemItem(SmsDrafts));
    page.tree.OnDeleteFolder();
    page.tree.OnRenameFolder();
    page.tree.setCurrentItem(page.folder("朋友"));
    boxes.answer(msgbox::IdNo);
    page.tree.OnDeleteFolder();
    EXPECT_TRUE(page.folder("朋友"));

    struct Box {
        std::string text, caption;
        Icon icon;
        Buttons buttons;
        int defaultButton;
    };
    const Box expected[] = {
        {"请选中文件夹.", "提示", Icon::Information, Buttons::Ok, msgbox::IdOk},
        {"请选中文件夹.", "提示", Icon::Information, Buttons::Ok, msgbox::IdOk},
        {"文件夹[朋友]已经存在,不能重复增加.", "提示", Icon::Information, Buttons::Ok,
         msgbox::IdOk},
        {"文件夹[客户]没有进行修改.", "提示", Icon::Information, Buttons::Ok, msgbox::IdOk},
        {"文件夹[[草稿箱]]为系统文件夹,不能删除.", "提示", Icon::Information, Buttons::Ok,
         msgbox::IdOk},
        {"文件夹[[草稿箱]]为系统文件夹,不能修改.", "提示", Icon::Information, Buttons::Ok,
         msgbox::IdOk},
        {"你确认需要删除文件夹[朋友]吗,请确认(Y/N)", "请选择", Icon::Question, Buttons::YesNo,
         msgbox::IdYes},
    };
    ASSERT_EQ(std::size(expected), boxes.calls().size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        const msgbox::Call& c = boxes.calls()[i];
        EXPECT_EQ(expected[i].text, c.text);
        EXPECT_EQ(expected[i].caption, c.caption);
        EXPECT_EQ(expected[i].icon, c.icon);
        EXPECT_EQ(expected[i].buttons, c.buttons);
        EXPECT_EQ(expected[i].defaultButton, c.defaultButton);
    }
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"增加文件夹", "文件夹名称", ""},
                                                     {"修改文件夹", "文件夹名称", "客户"}}),
              page.asked);
}

TEST(SmsFolderTree, DeleteKeepsTheFileSoTheFolderComesBack) {
    SmsPage page;
    page.fill(page.folder("客户"), {message("13800000000", "kept")});
    page.select(page.folder("客户"));
    ScriptedMessageBoxes boxes;
    page.tree.setCurrentItem(page.tree.systemItem(SmsRecycleBin));
    page.tree.OnDeleteFolder();
    EXPECT_EQ("文件夹[[回收站]]为系统文件夹,不能删除.", boxes.calls().back().text);

    page.tree.setCurrentItem(page.folder("客户"));
    boxes.answer(msgbox::IdYes);
    page.tree.OnDeleteFolder();
    EXPECT_EQ("你确认需要删除文件夹[客户]吗,请确认(Y/N)", boxes.calls().back().text);
    EXPECT_FALSE(page.folder("客户"));
    // Nothing is shown under another folder's name afterwards.
    EXPECT_EQ(nullptr, page.tree.currentItem());
    EXPECT_EQ(0, page.list.GetCount());

    page.tree.setCurrentItem(page.tree.systemItem(SmsOutbox));
    page.names = {std::string("客户")};
    page.tree.OnNewFolder();
    page.select(page.folder("客户"));
    ASSERT_EQ(1, page.list.GetCount());
    EXPECT_EQ("kept", content(page.list, 0));
}

TEST(SmsListView, InsertPutsAMessageOnTopWhateverTheTabAndSpareButtonsAreOff) {
    SmsPage page;
    page.select(page.tree.systemItem(SmsOutbox));
    page.view.tabs()->SelectTab(2); // 今天
    page.view.RefreshList(0);
    const int number = page.list.Add(message("13800000000", "old", "20000101"), -1);
    page.view.InsertSMSRow(page.list.FindByUID(number));
    page.view.InsertSMSRow(nullptr);
    EXPECT_EQ(1, page.view.model()->rowCount());
    EXPECT_EQ(number, page.view.grid()->GetRowID(0));
    EXPECT_EQ(QStringLiteral("(1)"), page.view.grid()->CornerText());
    page.view.RefreshList(0);
    EXPECT_EQ(0, page.view.model()->rowCount());
    for (int id : {6011, 6012})
        EXPECT_FALSE(findByResourceId<QPushButton>(&page.view, id)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPushButton>(&page.view, 6003)->isEnabled());
}

// The compose dialog over the page, with a registration and a fixed clock.
struct ComposeFixture : SmsPage {
    CCardFileHeader header;
    CAppSettings settings;
    SmsRunState run;
    std::time_t now = at(2011, 3, 21, 10);

    ComposeFixture() {
        std::copy_n("13912345678", 11, header.smsMobile.begin());
        std::copy_n("secret", 6, header.smsPassword.begin());
    }
    SmsComposeContext context() {
        SmsComposeContext c;
        c.sms = &list;
        c.tree = &tree;
        c.view = &view;
        c.settings = &settings;
        c.header = &header;
        c.run = &run;
        c.clock = [this] { return now; };
        return c;
    }
    // The context of a send through the gateway, whose keyword list is fresh.
    SmsComposeContext sendingTo(const SmsTestGateway& gateway) {
        SmsComposeContext c = context();
        c.gateway = defaultSmsGatewaySettings(dir.path() / "Velmoran.SYS");
        c.gateway.builtinHosts = {{"127.0.0.1", gateway.port()}};
        c.gateway.connectTimeoutMs = 2000;
        c.gateway.readTimeoutMs = 2000;
        c.loadKeywords = [] { return SmsKeywordState{"9999999999", "1", {"中奖"}}; };
        return c;
    }
    static void type(CSMSSendDlg& dlg, int id, const std::string& gbk) {
        auto* edit = findByResourceId<QPlainTextEdit>(&dlg, id);
        edit->setPlainText(toQString(gbk));
    }

    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Files a draft of the rows, typed numbers and content through the
    // dialog's own command, in the drafts folder; the record filed, if one.
    const CSMSRecord* saveDraft(const Rows& rows, const std::string& typed,
                                const std::string& content) {
        select(tree.systemItem(SmsDrafts));
        CSMSSendDlg dlg(context());
        dlg.show();
        for (const auto& [number, name] : rows)
            dlg.addRow(number, name);
        if (!typed.empty())
            type(dlg, CSMSSendDlg::IdTyped, typed);
        type(dlg, CSMSSendDlg::IdContent, content);
        dlg.OnSaveDraft();
        EXPECT_EQ(QDialog::Accepted, dlg.result());
        return list.GetCount() == 1 ? list.GetAt(0) : nullptr;
    }
    // The dialog opened again on a filed record, in a mode.
    std::unique_ptr<CSMSSendDlg> reopen(const CSMSRecord& record, int mode) {
        auto dlg = std::make_unique<CSMSSendDlg>(context());
        dlg->m_nMode = mode;
        dlg->m_pRecord = &record;
        dlg->show();
        return dlg;
    }

    // The context with the cards and folders below for 选择.
    SmsComposeContext pickingContext() {
        SmsComposeContext c = context();
        c.pers = &pers;
        c.unit = &unit;
        c.pickerSources = [this] {
            CardImportSources sources;
            sources.folders = {&persFolders, &unitFolders};
            return sources;
        };
        return c;
    }
    // Clicks 选择; choose picks in the sheet, whose OK is clicked then.
    static void pick(CSMSSendDlg& dlg, const std::function<void(CCardImportSheet&)>& choose) {
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
            auto* sheet = static_cast<CCardImportSheet*>(w);
            choose(*sheet);
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdPick), Qt::LeftButton);
        runModal(script);
    }
    CPersCardList pers;
    CUnitCardList unit;
    CFolderPathList persFolders, unitFolders;
};

std::string chinese(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "中";
    return s;
}

// The numbers box and the content box, pasted into with nothing on the
// clipboard.
TEST(SmsCompose, EmptyClipboardInsertsNothing) {
    ComposeFixture f;
    CSMSSendDlg dlg(f.context());
    dlg.show();
    const QStringList tried = expectEmptyPasteInsertsNothingIn(&dlg);
    for (int id : {CSMSSendDlg::IdTyped, CSMSSendDlg::IdContent})
        EXPECT_TRUE(tried.contains(resourceName(id))) << "box " << id << " not reached";
}

// Tab leaves 直接输入 and 短信内容 in one press and Shift+Tab comes back, as
// a multi-line box in a dialog does; Enter still breaks the line. (Nine Tabs
// typed nine digits into 直接输入; Tab typed tab characters into the message.)
TEST(SmsCompose, TabLeavesTheNumbersAndTheContentInOnePress) {
    ComposeFixture f;
    CSMSSendDlg dlg(f.context());
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    for (int id : {CSMSSendDlg::IdTyped, CSMSSendDlg::IdContent}) {
        auto* box = findByResourceId<QPlainTextEdit>(&dlg, id);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box) << id;
        const QString before = box->toPlainText();
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), box) << id;
        EXPECT_EQ(box->toPlainText(), before) << id;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), box) << id;
    }
    auto* typed = findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdTyped);
    typed->setFocus(Qt::TabFocusReason);
    typed->moveCursor(QTextCursor::End);
    QTest::keyClicks(typed, QStringLiteral("13800000000"));
    QTest::keyClick(typed, Qt::Key_Return);
    QTest::keyClicks(typed, QStringLiteral("13900000000"));
    EXPECT_EQ(dlg.m_nRecipients, 2);
}

TEST(SmsCompose, SendChecksStopBeforeAnyRequest) {
    ComposeFixture f;
    CSMSSendDlg dlg(f.context());
    dlg.show();
    ScriptedMessageBoxes boxes;
    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000");
    f.type(dlg, CSMSSendDlg::IdContent, chinese(71));
    dlg.OnSend();
    EXPECT_EQ("中英文混合格式时,短信内容长度(71)不能超过70!", boxes.calls().back().text);
    f.type(dlg, CSMSSendDlg::IdContent, std::string(141, 'a'));
    dlg.OnSend();
    EXPECT_EQ("纯英文格式时,短信内容长度(141)不能超过140!", boxes.calls().back().text);

    f.type(dlg, CSMSSendDlg::IdTyped, "1380000000");
    dlg.OnSend();
    EXPECT_EQ("您直接输入的移动电话(1380000000)不正确!", boxes.calls().back().text);

    // A repeated typed number asks, default No.
    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000,13800000000");
    f.type(dlg, CSMSSendDlg::IdContent, chinese(70));
    dlg.OnSend();
    EXPECT_EQ("直接输入框内移动电话(13800000000)有重复,需要继续发送吗?(Y/N)",
              boxes.calls().back().text);
    EXPECT_EQ(msgbox::IdNo, boxes.calls().back().defaultButton);

    // Evening and morning: the question names the time; No sends nothing.
    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000,13900000000");
    EXPECT_EQ(2, dlg.m_nRecipients);
    f.now = at(2011, 3, 21, 21, 30);
    boxes.answer(msgbox::IdNo);
    dlg.OnSend();
    EXPECT_NE(std::string::npos, boxes.calls().back().text.find("[21:30]"));
    EXPECT_NE(std::string::npos, boxes.calls().back().text.find("明早"));
    f.now = at(2011, 3, 21, 7, 10);
    boxes.answer(msgbox::IdNo);
    dlg.OnSend();
    EXPECT_NE(std::string::npos, boxes.calls().back().text.find("早晨"));
    EXPECT_FALSE(dlg.isBusy());
    EXPECT_EQ("13800000000,13900000000", dlg.m_strDestinations);
    EXPECT_EQ(2, dlg.m_nSendCount);
}

// A box of the send checks as the user meets it: what it says, and what the
// dialog shows selected behind it (the typed box with its selection in [],
// and the selected card rows), and whether all of that is in view.
struct SeenBox {
    msgbox::Call call;
    std::string typed;
    std::vector<int> rows;
    bool inView;
};

msgbox::Call warningBox(std::string text) {
    return {std::move(text), "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok};
}
msgbox::Call questionBox(std::string text, int defaultButton) {
    return {std::move(text), "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
            defaultButton};
}

struct SendCheck {
    const char* what = "";
    Texts rows{};
    const char* typed = "";
    std::string content{};
    std::vector<int> answers{};           // for the questions, in order; then each default
    std::vector<msgbox::Call> expected{}; // every box, in order
    const char* typedAtLast = nullptr;    // the typed box behind the last box
    std::vector<int> rowsAtLast{};
    bool allowDuplicates = false;
    enum { Registered, NotRegistered, RegisteredAtThePrompt } registration = Registered;
    enum { NoNotice, NoticeCancelled, NoticeTickedAndOk } notice = NoNotice;
    std::time_t now = 0; // 0: 10:00, within the hours
};

Texts numbersFrom(int first, int count) {
    Texts out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::to_string(13800000000LL + first + i));
    return out;
}

Texts withLast(Texts texts, std::string last) {
    texts.push_back(std::move(last));
    return texts;
}

// 发送短信 runs its checks in order; the first that fails tells why and stops,
// leaving what it selected selected. No row here reaches the gateway.
TEST(SmsCompose, SendChecksRunInOrderAndTheFirstThatFailsStops) {
    const std::string noRegistration =
        "注册手机号或注册密码不能为空,将自动进入配置界面...\n可通过按钮功能[配置注册信息]进行修改!";
    const std::string emptyText = "短信内容不能为空(后面空格将被忽略)!";
    const std::string typedTwice = "直接输入框内移动电话(13800000000)有重复,需要继续发送吗?(Y/N)";
    const std::string typedAndRow =
        "直接输入框与名片框中移动电话(13900000000)有重复,需要继续发送吗?(Y/N)";
    const std::string rowTwice = "名片框内移动电话(13900000000)有重复,需要继续发送吗?(Y/N)";
    const std::string evening =
        "运营商短信通道正常开放期间为(8:00-20:00)，当前本机时间为[21:30]，短信通道可能关闭。\n"
        "如果此时发送短信，对方手机将于明早8:00以后才能收到该短信。\n您要继续发送该短信吗?(Y/N)";
    const std::string morning =
        "运营商短信通道正常开放期间为(8:00-20:00)，当前本机时间为[07:10]，短信通道可能关闭。\n"
        "如果此时发送短信，对方手机将于早晨8:00以后才能收到该短信。\n您要继续发送该短信吗?(Y/N)";
    const int yes = msgbox::IdYes, no = msgbox::IdNo;
    std::string fiftyLines;
    for (const std::string& number : numbersFrom(100, 50))
        fiftyLines += number + "\n";
    const std::string typedFarDown = fiftyLines + "13900000000";
    const std::string selectedFarDown = fiftyLines + "[13900000000]";
    const std::vector<SendCheck> checks = {
        {.what = "no registration, the step cancelled",
         .rows = {},
         .typed = "13800000000",
         .content = "hi",
         .expected = {warningBox(noRegistration)},
         .registration = SendCheck::NotRegistered},
        {.what = "a registration entered at the prompt goes on",
         .rows = {},
         .typed = "",
         .content = "hi",
         .expected = {warningBox(noRegistration), warningBox("移动电话不能为空!")},
         .registration = SendCheck::RegisteredAtThePrompt},
        {.what = "no recipient",
         .rows = {},
         .typed = "",
         .content = "hi",
         .expected = {warningBox("移动电话不能为空!")}},
        {.what = "201 recipients, before the empty text",
         .rows = numbersFrom(0, 190),
         .typed = "13900000000;13900000001;13900000002;13900000003;13900000004;13900000005;"
                  "13900000006;13900000007;13900000008;13900000009;13900000010",
         .content = "",
         .expected = {warningBox("移动电话个数(=201)不能超过200个!")}},
        {.what = "a typed number of 10 digits is selected and the rows are not",
         .rows = {"13700000000"},
         .typed = "13800000000,1380000000;13900000000",
         .content = "",
         .expected = {warningBox("您直接输入的移动电话(1380000000)不正确!")},
         .typedAtLast = "13800000000,[1380000000];13900000000",
         .rowsAtLast = {}},
        {.what = "a number typed twice asks, default No",
         .rows = {},
         .typed = "13800000000;13800000000",
         .content = "",
         .expected = {questionBox(typedTwice, no)},
         .typedAtLast = "13800000000;[13800000000]"},
        {.what = "Yes to it goes on to the text, whose blanks are no text",
         .rows = {},
         .typed = "13800000000;13800000000",
         .content = "   ",
         .answers = {yes},
         .expected = {questionBox(typedTwice, no), warningBox(emptyText)},
         .typedAtLast = "13800000000;13800000000"},
        {.what = "允许电话重复 sends it twice without asking",
         .rows = {},
         .typed = "13800000000;13800000000",
         .content = "",
         .expected = {warningBox(emptyText)},
         .allowDuplicates = true},
        {.what = "a card row also typed: both selected, default No",
         .rows = {"13700000000", "13900000000"},
         .typed = "13800000000\n13900000000",
         .content = "",
         .expected = {questionBox(typedAndRow, no)},
         .typedAtLast = "13800000000\n[13900000000]",
         .rowsAtLast = {1}},
        {.what = "a repeat far down in both boxes is scrolled into view",
         .rows = withLast(numbersFrom(0, 60), "13900000000"),
         .typed = typedFarDown.c_str(),
         .content = "",
         .expected = {questionBox(typedAndRow, no)},
         .typedAtLast = selectedFarDown.c_str(),
         .rowsAtLast = {60}},
        {.what = "two card rows with one number: both selected",
         .rows = {"13900000000", "13700000000", "13900000000"},
         .typed = "",
         .content = "",
         .expected = {questionBox(rowTwice, no)},
         .typedAtLast = "",
         .rowsAtLast = {0, 2}},
        {.what = "each row is checked against the typed box, then against the rows before",
         .rows = {"13900000000", "13900000000"},
         .typed = "13900000000",
         .content = "",
         .answers = {yes, yes, yes},
         .expected = {questionBox(typedAndRow, no), questionBox(typedAndRow, no),
                      questionBox(rowTwice, no), warningBox(emptyText)},
         .typedAtLast = "13900000000",
         .rowsAtLast = {}},
        {.what = "71 Chinese characters",
         .rows = {},
         .typed = "13800000000",
         .content = chinese(71),
         .expected = {warningBox("中英文混合格式时,短信内容长度(71)不能超过70!")}},
        {.what = "141 letters",
         .rows = {},
         .typed = "13800000000",
         .content = std::string(141, 'a'),
         .expected = {warningBox("纯英文格式时,短信内容长度(141)不能超过140!")}},
        {.what = "a card row of three digits fails the length check",
         .rows = {"139"},
         .typed = "13800000000",
         .content = "hi",
         .expected = {warningBox("移动电话有问题(Num=2,MPLen=15)!")}},
        {.what = "the notice cancelled sends nothing and asks nothing more",
         .rows = {},
         .typed = "13800000000",
         .content = "hi",
         .expected = {},
         .notice = SendCheck::NoticeCancelled,
         .now = at(2011, 3, 21, 21, 30)},
        {.what = "70 Chinese characters after the notice: the evening question, default Yes",
         .rows = {},
         .typed = "13800000000",
         .content = chinese(70),
         .answers = {no},
         .expected = {questionBox(evening, yes)},
         .notice = SendCheck::NoticeTickedAndOk,
         .now = at(2011, 3, 21, 21, 30)},
        {.what = "the morning question",
         .rows = {},
         .typed = "13800000000",
         .content = "hi",
         .answers = {no},
         .expected = {questionBox(morning, yes)},
         .now = at(2011, 3, 21, 7, 10)},
    };
    for (const SendCheck& check : checks) {
        SCOPED_TRACE(check.what);
        ComposeFixture f;
        if (check.now)
            f.now = check.now;
        SmsComposeContext c = f.context();
        int registrations = 0;
        if (check.registration != SendCheck::Registered) {
            f.header.smsMobile.fill('\0');
            c.registerAccount = [&](QWidget*) {
                ++registrations;
                if (check.registration == SendCheck::NotRegistered)
                    return false;
                std::copy_n("13912345678", 11, f.header.smsMobile.begin());
                return true;
            };
        }
        int notices = 0;
        f.run.noticeEnabled = check.notice == SendCheck::NoNotice ? 0 : 1;
        c.notice = [&](QWidget*, bool fromButton, bool& dontShowAgain) {
            ++notices;
            EXPECT_FALSE(fromButton);
            dontShowAgain = check.notice == SendCheck::NoticeTickedAndOk;
            return static_cast<int>(check.notice == SendCheck::NoticeCancelled ? msgbox::IdCancel
                                                                               : msgbox::IdOk);
        };
        CSMSSendDlg dlg(c);
        dlg.show();
        for (size_t i = 0; i < check.rows.size(); ++i)
            dlg.addRow(check.rows[i], "名" + std::to_string(i));
        dlg.recipients()->SelectRow(0); // the checks clear it first
        f.type(dlg, CSMSSendDlg::IdTyped, check.typed);
        f.type(dlg, CSMSSendDlg::IdContent, check.content);
        findByResourceId<QCheckBox>(&dlg, CSMSSendDlg::IdAllowDuplicates)
            ->setChecked(check.allowDuplicates);

        auto* typedBox = findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdTyped);
        std::vector<SeenBox> seen;
        std::deque<int> answers(check.answers.begin(), check.answers.end());
        const msgbox::Responder previous = msgbox::setResponder([&](const msgbox::Call& call) {
            const QTextCursor cursor = typedBox->textCursor();
            QString typed = typedBox->toPlainText();
            if (cursor.hasSelection()) {
                typed.insert(cursor.selectionEnd(), u']');
                typed.insert(cursor.selectionStart(), u'[');
            }
            CReportListCtrl* list = dlg.recipients();
            bool inView = !cursor.hasSelection() ||
                          typedBox->viewport()->rect().intersects(typedBox->cursorRect());
            for (int row : list->SelectedRows())
                inView = inView && list->viewport()->rect().intersects(
                                       list->visualRect(list->model()->index(row, 1)));
            seen.push_back({call, fromQString(typed), list->SelectedRows(), inView});
            if (answers.empty())
                return call.defaultButton;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdSend), Qt::LeftButton);
        msgbox::setResponder(previous);

        ASSERT_EQ(check.expected.size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            const msgbox::Call& want = check.expected[i];
            const msgbox::Call& got = seen[i].call;
            EXPECT_EQ(want.text, got.text) << "box " << i;
            EXPECT_EQ(want.caption, got.caption) << "box " << i;
            EXPECT_EQ(want.icon, got.icon) << "box " << i;
            EXPECT_EQ(want.buttons, got.buttons) << "box " << i;
            if (want.buttons == msgbox::Buttons::YesNo) {
                EXPECT_EQ(want.defaultButton, got.defaultButton) << "box " << i;
            }
        }
        for (const SeenBox& box : seen)
            EXPECT_TRUE(box.inView) << box.typed;
        if (check.typedAtLast) {
            EXPECT_EQ(check.typedAtLast, seen.back().typed);
            EXPECT_EQ(check.rowsAtLast, seen.back().rows);
        }
        EXPECT_FALSE(dlg.isBusy());
        EXPECT_EQ(check.registration == SendCheck::Registered ? 0 : 1, registrations);
        EXPECT_EQ(check.notice == SendCheck::NoNotice ? 0 : 1, notices);
        EXPECT_EQ(check.notice == SendCheck::NoticeCancelled ? 1 : 0, f.run.noticeEnabled);
        // The rows and the typed text stay as they were.
        EXPECT_EQ(check.rows.size(), dlg.rows().size());
        EXPECT_EQ(QString(toQString(check.typed)), typedBox->toPlainText());
    }
}

// What the dialog shows on opening: the signature, the registration and the
// run's balance, then what the mode fills in.
TEST(SmsCompose, OpeningFillsTheDialogAsItsModeSays) {
    CSMSRecord sent = message("13800000000;13900000000;13700000000", "旧短信");
    sent.SetField(CSMSRecord::Names, "张三;李四");
    CSMSRecord draft = message("13800000000#13700000000 x;\n13600000000", "草稿内容");
    draft.SetField(CSMSRecord::Direction, "草稿");
    draft.SetField(CSMSRecord::Names, "张三");
    CSMSRecord unnamed = sent;
    unnamed.SetField(CSMSRecord::Names, ";李四");
    using Rows = std::vector<std::pair<std::string, std::string>>;
    struct Opening {
        const char* what;
        int mode;
        const CSMSRecord* record;
        bool autoInsert;
        const char* balanceCache;
        Rows rows;
        std::string typed;
        int recipients;
        std::string content;
        bool chinese;
        const char* balance;
    };
    const Opening openings[] = {
        {"a new text", 0, nullptr, false, "", {}, "", 0, "", false, "0"},
        {"a new text signed", 0, nullptr, true, "-3", {}, "", 0, "签名abc", true, "-3"},
        {"another mode is a new text", 7, nullptr, true, "", {}, "", 0, "签名abc", true, "0"},
        {"to the caller's recipients, signed",
         1,
         nullptr,
         true,
         "12345678",
         {{"13800000000", "张三"}, {"13900000000", "李四"}, {"13700000000", "王五"}},
         "",
         3,
         "签名abc",
         true,
         "12345678"},
        {"a sent message: the unnamed numbers typed",
         2,
         &sent,
         true,
         "",
         {{"13800000000", "张三"}, {"13900000000", "李四"}},
         "13700000000",
         3,
         "旧短信",
         true,
         "0"},
        {"a draft: its typed part filtered as typing is",
         2,
         &draft,
         true,
         "",
         {{"13800000000", "张三"}},
         "13700000000;13600000000",
         3,
         "草稿内容",
         true,
         "0"},
        {"a sent message with an unnamed row: each name beside its number",
         2,
         &unnamed,
         false,
         "",
         {{"13800000000", ""}, {"13900000000", "李四"}},
         "13700000000",
         3,
         "旧短信",
         true,
         "0"},
        {"mode 2 without a record is not signed", 2, nullptr, true, "", {}, "", 0, "", false, "0"},
        {"mode 9 looks",
         9,
         &sent,
         false,
         "",
         {{"13800000000", "张三"}, {"13900000000", "李四"}},
         "13700000000",
         3,
         "旧短信",
         true,
         "0"},
    };
    for (const Opening& o : openings) {
        SCOPED_TRACE(o.what);
        ComposeFixture f;
        f.settings.IfMySMSSignatureAutoInsert = o.autoInsert ? 1 : 0;
        f.run.balanceCache = o.balanceCache;
        SmsComposeContext c = f.context();
        c.signature = [] { return std::string("签名abc"); };
        CSMSSendDlg dlg(c);
        dlg.m_nMode = o.mode;
        dlg.m_pRecord = o.record;
        dlg.m_lstMobiles = {"13800000000", "13900000000", "13700000000"};
        dlg.m_lstNames = {"张三", "李四", "王五"};
        dlg.show();
        auto shown = [&dlg](int id) {
            if (auto* line = findByResourceId<QLineEdit>(&dlg, id))
                return fromQString(line->text());
            return textOf(findByResourceId<QPlainTextEdit>(&dlg, id));
        };
        EXPECT_EQ(o.rows, dlg.rows());
        EXPECT_EQ(o.typed, shown(CSMSSendDlg::IdTyped));
        EXPECT_EQ(std::to_string(o.recipients), shown(CSMSSendDlg::IdRecipientCount));
        EXPECT_EQ(o.content, shown(CSMSSendDlg::IdContent));
        bool doubleByte = false;
        EXPECT_EQ(std::to_string(smscompose::countChars(o.content, doubleByte)),
                  shown(CSMSSendDlg::IdChars));
        EXPECT_EQ(o.chinese,
                  findByResourceId<QRadioButton>(&dlg, CSMSSendDlg::IdChinese)->isChecked());
        EXPECT_EQ(!o.chinese,
                  findByResourceId<QRadioButton>(&dlg, CSMSSendDlg::IdEnglish)->isChecked());
        // The format follows the text; the user never chooses it.
        for (int id : {CSMSSendDlg::IdChinese, CSMSSendDlg::IdEnglish})
            EXPECT_FALSE(findByResourceId<QRadioButton>(&dlg, id)->isEnabled()) << id;
        EXPECT_EQ(o.balance, shown(CSMSSendDlg::IdBalanceShown));
        EXPECT_EQ("签名abc", shown(CSMSSendDlg::IdSignature));
        EXPECT_EQ("13912345678", shown(CSMSSendDlg::IdMobile));
        EXPECT_EQ("secret", shown(CSMSSendDlg::IdPassword));
        // Mode 9 turns off what would change the message; the rest stays.
        const bool view = o.mode == 9;
        for (int id : {CSMSSendDlg::IdPick, CSMSSendDlg::IdRemove, CSMSSendDlg::IdInsertSignature,
                       CSMSSendDlg::IdSend, CSMSSendDlg::IdDraft})
            EXPECT_EQ(!view, findByResourceId<QPushButton>(&dlg, id)->isEnabled()) << id;
        for (int id : {CSMSSendDlg::IdBalance, CSMSSendDlg::IdRegister, CSMSSendDlg::IdExit})
            EXPECT_TRUE(findByResourceId<QPushButton>(&dlg, id)->isEnabled()) << id;
        for (int id : {CSMSSendDlg::IdTyped, CSMSSendDlg::IdContent})
            EXPECT_EQ(view, findByResourceId<QPlainTextEdit>(&dlg, id)->isReadOnly()) << id;
    }
}

// A draft keeps every row, a row without a name too, and each name stays
// beside its number.
TEST(SmsCompose, ADraftWithAnUnnamedRowOpensWithEveryRow) {
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsDrafts));
    using Rows = std::vector<std::pair<std::string, std::string>>;
    const Rows rows = {{"13800000000", ""}, {"13900000000", "李四"}, {"13600000000", ""}};
    {
        CSMSSendDlg dlg(f.context());
        dlg.show();
        for (const auto& [number, name] : rows)
            dlg.addRow(number, name);
        f.type(dlg, CSMSSendDlg::IdTyped, "13700000000");
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft),
                          Qt::LeftButton);
    }
    CSMSList onDisk;
    ASSERT_EQ(1, loadSMSFolderFile(onDisk, f.tree.systemFolderRef(SmsDrafts)));
    CSMSSendDlg again(f.context());
    again.m_nMode = 2;
    again.m_pRecord = onDisk.GetAt(0);
    again.show();
    EXPECT_EQ(rows, again.rows());
    EXPECT_EQ("13700000000", again.m_strTypedNumbers);
    EXPECT_EQ(4, again.m_nRecipients);
}

// 存为草稿 when the drafts file cannot take the draft (a full disk, a FIFO in
// its place, a file made read-only): the box tells what failed, and the
// dialog stays open with all that was typed. Nothing is shown in the drafts
// folder that its file does not hold, and the file keeps what it had.
TEST(SmsCompose, ADraftTheFileCannotTakeKeepsTheDialogAndItsText) {
    namespace fs = std::filesystem;
    enum class Place { FullDisk, Fifo, ReadOnly };
    for (const Place place : {Place::FullDisk, Place::Fifo, Place::ReadOnly}) {
        SCOPED_TRACE(static_cast<int>(place));
        ComposeFixture f;
        std::optional<SealedFolder> full;
        if (place == Place::FullDisk) {
            // A real small disk, filled to the last byte.
            full.emplace(SealedFolder::Kind::Full);
            if (!full->available())
                continue; // only the superuser mounts one; the other cases still run
            CSMSFolderTree::Host host = f.tree.host();
            host.smsFolder = full->path();
            f.tree.setHost(host);
        }
        const SmsFolderRef drafts = f.tree.systemFolderRef(SmsDrafts);
        // Shown while its file could still be read; then the file changes.
        f.select(f.tree.systemItem(SmsDrafts));
        const int shown = f.list.GetCount();
        if (place == Place::Fifo) {
            ASSERT_EQ(0, ::mkfifo(drafts.file().c_str(), 0600));
        }
        if (place == Place::ReadOnly) {
            writeWholeFile(drafts.file(), "13800000000#,,earlier,草稿,,20110321093000,,手工\r\n");
            fs::permissions(drafts.file(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        const bool wasFile = fs::is_regular_file(fs::symlink_status(drafts.file()));
        const std::string before = wasFile ? readWholeFile(drafts.file()) : std::string();

        CSMSSendDlg dlg(f.context());
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        dlg.addRow("13900000000", "李四");
        f.type(dlg, CSMSSendDlg::IdTyped, "13700000000");
        f.type(dlg, CSMSSendDlg::IdContent, "写好的短信");
        ScriptedMessageBoxes boxes;
        {
            Deadline guard(10);
            QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft),
                              Qt::LeftButton);
        }
        ASSERT_EQ(1u, boxes.calls().size());
        if (place == Place::FullDisk) {
            EXPECT_EQ("写入文件[" + gbkFromPath(drafts.file()) + "]时出错: 磁盘空间不足.",
                      boxes.calls()[0].text);
        } else {
            EXPECT_EQ("打开文件夹{[草稿箱]}对应的文件{" + drafts.fileName + "}时出错!",
                      boxes.calls()[0].text);
        }
        EXPECT_EQ(msgbox::Icon::Warning, boxes.calls()[0].icon);
        EXPECT_EQ(&dlg, boxes.calls()[0].parent);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(QDialog::Accepted, dlg.result());
        EXPECT_EQ(
            "写好的短信",
            fromQString(
                findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdContent)->toPlainText()));
        EXPECT_EQ("13700000000",
                  fromQString(
                      findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdTyped)->toPlainText()));
        EXPECT_EQ((ComposeFixture::Rows{{"13900000000", "李四"}}), dlg.rows());
        EXPECT_EQ(shown, f.list.GetCount());
        EXPECT_EQ(shown, f.view.model()->rowCount());
        EXPECT_EQ(wasFile, fs::is_regular_file(fs::symlink_status(drafts.file())));
        if (wasFile) {
            EXPECT_EQ(before, readWholeFile(drafts.file()));
        }
        if (place == Place::ReadOnly) {
            EXPECT_EQ(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                      fs::status(drafts.file()).permissions());
        }
    }
}

// 存为草稿 refuses a draft with nothing in it or with too many numbers, and
// otherwise files it unchecked in the drafts, whatever folder is shown.
TEST(SmsCompose, DraftRefusalsAndADraftFiledWhileAnotherFolderIsShown) {
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsOutbox));
    {
        CSMSSendDlg dlg(f.context());
        dlg.show();
        ScriptedMessageBoxes boxes;
        f.type(dlg, CSMSSendDlg::IdContent, "   ");
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft),
                          Qt::LeftButton);
        for (const std::string& number : numbersFrom(0, 201))
            dlg.addRow(number, "");
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft),
                          Qt::LeftButton);
        ASSERT_EQ(2u, boxes.calls().size());
        for (const auto& [call, text] :
             {std::pair{boxes.calls()[0], std::string("移动电话和短信内容都为空,不能保存为草稿!")},
              std::pair{boxes.calls()[1],
                        std::string("移动电话个数(=201)超过200个后,不能保存为草稿!")}}) {
            EXPECT_EQ(text, call.text);
            EXPECT_EQ("提示", call.caption);
            EXPECT_EQ(msgbox::Icon::Warning, call.icon);
        }
        EXPECT_TRUE(dlg.isVisible());
    }
    std::copy_n(" 13912345678 ", 13, f.header.smsMobile.begin());
    CSMSSendDlg dlg(f.context());
    dlg.show();
    dlg.addRow("139", "");
    f.type(dlg, CSMSSendDlg::IdTyped, "1380000000");
    ScriptedMessageBoxes boxes;
    QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft), Qt::LeftButton);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_EQ("13912345678", dlg.m_strMobile);
    EXPECT_EQ(0, f.list.GetCount());
    EXPECT_EQ(0, f.view.model()->rowCount());
    CSMSList onDisk;
    ASSERT_EQ(1, loadSMSFolderFile(onDisk, f.tree.systemFolderRef(SmsDrafts)));
    const CSMSRecord& draft = *onDisk.GetAt(0);
    EXPECT_EQ("139#1380000000", draft.GetField(CSMSRecord::Mobiles));
    EXPECT_EQ("", draft.GetField(CSMSRecord::Channel));
    EXPECT_EQ("手工", draft.GetField(CSMSRecord::Source));
    EXPECT_EQ("草稿", draft.GetField(CSMSRecord::Direction));
}

TEST(SmsCompose, ADraftIsFiledAndOpensAgainAsItWas) {
    ComposeFixture f;
    const CSMSRecord* filed =
        f.saveDraft({{"13800000000", "张三"}, {"13900000000", "李四"}}, "13700000000", "hello  ");
    ASSERT_EQ(1, f.list.GetCount());
    ASSERT_NE(filed, nullptr);
    const CSMSRecord& draft = *filed;
    EXPECT_EQ("13800000000;13900000000#13700000000", draft.GetField(CSMSRecord::Mobiles));
    EXPECT_EQ("张三;李四", draft.GetField(CSMSRecord::Names));
    EXPECT_EQ("hello", draft.GetField(CSMSRecord::Content));
    EXPECT_EQ("草稿", draft.GetField(CSMSRecord::Direction));
    EXPECT_EQ("20110321100000", draft.GetField(CSMSRecord::Time));
    EXPECT_EQ(1, f.view.model()->rowCount());
    CSMSList onDisk;
    EXPECT_EQ(1, loadSMSFolderFile(onDisk, f.tree.systemFolderRef(SmsDrafts)));

    const auto again = f.reopen(draft, 2);
    EXPECT_EQ(ComposeFixture::Rows({{"13800000000", "张三"}, {"13900000000", "李四"}}),
              again->rows());
    EXPECT_EQ("13700000000", again->m_strTypedNumbers);
    EXPECT_EQ(3, again->m_nRecipients);

    // Mode 9 only looks.
    const auto view = f.reopen(draft, 9);
    for (int id : {CSMSSendDlg::IdSend, CSMSSendDlg::IdDraft, CSMSSendDlg::IdPick})
        EXPECT_FALSE(findByResourceId<QPushButton>(view.get(), id)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPlainTextEdit>(view.get(), CSMSSendDlg::IdContent)->isReadOnly());
}

// A four-byte form pasted into 直接输入 holds digit bytes (😀 is 94 39 FC
// 36) the user never typed: the box drops the character whole, so neither
// the box, the count nor the draft holds a number made of them.
TEST(SmsCompose, APastedFourByteFormAddsNoDigits) {
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsDrafts));
    CSMSSendDlg dlg(f.context());
    dlg.show();
    auto* typed = findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdTyped);
    typed->setFocus();
    QApplication::clipboard()->setText(QString::fromUcs4(U"138001380\U0001F600"));
    QTest::keyClick(typed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ("138001380", textOf(typed));
    EXPECT_EQ(
        "1", fromQString(findByResourceId<QLineEdit>(&dlg, CSMSSendDlg::IdRecipientCount)->text()));
    QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft), Qt::LeftButton);
    ASSERT_EQ(1, f.list.GetCount());
    EXPECT_EQ("#138001380", f.list.GetAt(0)->GetField(CSMSRecord::Mobiles));

    // A draft from elsewhere whose typed part is the form alone.
    CSMSRecord draft = message("#\x94\x39\xFC\x36", "hi");
    draft.SetField(CSMSRecord::Direction, "草稿");
    const auto again = f.reopen(draft, 2);
    EXPECT_EQ("", again->m_strTypedNumbers);
    EXPECT_EQ(0, again->m_nRecipients);
}

// A ";" inside a recipient's name is filed as "；": reopened, every name
// stays beside its own number.
TEST(SmsCompose, ANameHoldingASemicolonKeepsItsRow) {
    ComposeFixture f;
    const CSMSRecord* filed =
        f.saveDraft({{"13800000000", "张三;销售部"}, {"13900000000", "李四"}}, "", "hello");
    ASSERT_EQ(1, f.list.GetCount());
    ASSERT_NE(filed, nullptr);
    const CSMSRecord& draft = *filed;
    EXPECT_EQ("张三；销售部;李四", draft.GetField(CSMSRecord::Names));
    EXPECT_EQ(ComposeFixture::Rows({{"13800000000", "张三；销售部"}, {"13900000000", "李四"}}),
              f.reopen(draft, 2)->rows());
}

// 选择 lists the cards of the folder the user clicks, and Ctrl+A there
// picks only those.
TEST(SmsCompose, ThePickerListsOnlyTheCardsOfTheFolderClicked) {
    ComposeFixture f;
    f.persFolders.Add("朋友");
    f.persFolders.Add("客户");
    for (const auto& [name, folder, mobile] :
         {std::tuple{"张三", "朋友", "13800000001"}, std::tuple{"李四", "客户", "13800000002"},
          std::tuple{"王五", "", "13800000003"}}) {
        CPersCard card;
        card.SetField(PF_NAME, name);
        card.SetField(PF_FOLDER, folder);
        card.SetField(PF_MOBILE, mobile);
        f.pers.Add(card, -1);
    }
    CSMSSendDlg dlg(f.pickingContext());
    dlg.show();
    int listed = -1;
    f.pick(dlg, [&](CCardImportSheet& sheet) {
        CCardImportPage& page = sheet.persPage();
        clickTreeItem(*page.tree(), treeItemNamed(*page.tree(), toQString("朋友")));
        listed = page.list()->GetRowCount();
        // The list has no select-all key: the one row is clicked.
        QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {},
                          page.list()->GetCellRect(0, 1).center());
    });
    EXPECT_EQ(1, listed);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows({{"13800000001", "张三"}}), dlg.rows());
}

// 选择 with one card picked on its page of the sheet adds a row for each of
// the card's mobile numbers, with the card's name.
TEST(SmsCompose, PickedCardsGiveOneRowForEachMobileTheListShows) {
    for (const MobileField& m : kMobileFields) {
        SCOPED_TRACE(m.stored);
        ComposeFixture f;
        if (m.company) {
            CUnitCard card;
            card.SetField(UF_NAME, "甲公司");
            card.SetField(UF_MOBILE, m.stored);
            f.unit.Add(card, -1);
        } else {
            CPersCard card;
            card.SetField(PF_NAME, "张三");
            card.SetField(PF_MOBILE, m.stored);
            f.pers.Add(card, -1);
        }
        CSMSSendDlg dlg(f.pickingContext());
        dlg.show();
        int listed = -1;
        f.pick(dlg, [&](CCardImportSheet& sheet) {
            QTabBar* tabs = sheet.tabs()->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(m.company ? 1 : 0).center());
            CCardImportPage& page =
                m.company ? static_cast<CCardImportPage&>(sheet.unitPage()) : sheet.persPage();
            listed = page.list()->GetRowCount();
            QTest::mouseClick(page.list()->viewport(), Qt::LeftButton, {},
                              page.list()->GetCellRect(0, 1).center());
        });
        ASSERT_EQ(1, listed);
        using Rows = std::vector<std::pair<std::string, std::string>>;
        Rows expected;
        for (const std::string& number : m.picked.value_or(m.recipients))
            expected.emplace_back(number, m.company ? "甲公司" : "张三");
        EXPECT_EQ(expected, dlg.rows());
        EXPECT_EQ(static_cast<int>(expected.size()), dlg.m_nRecipients);
    }
}

TEST(SmsCompose, SendAndDraftDropTrailingBlanksOnlyFromTheText) {
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsDrafts));
    CSMSSendDlg dlg(f.context());
    dlg.show();
    ScriptedMessageBoxes boxes;
    f.type(dlg, CSMSSendDlg::IdContent, "hello\t  ");
    dlg.OnSend(); // stops at the missing recipient, after the trim
    EXPECT_EQ("移动电话不能为空!", boxes.calls().back().text);
    EXPECT_EQ("hello\t", dlg.m_strContent);
    // A TAB is text: a draft of it alone is no empty draft.
    f.type(dlg, CSMSSendDlg::IdContent, "\t ");
    dlg.OnSaveDraft();
    EXPECT_EQ(1, f.list.GetCount());
    EXPECT_EQ("移动电话不能为空!", boxes.calls().back().text);
}

// A sent record shows its paired numbers as rows and the rest in the typed
// box, each counted once as the record holds it (a hand-edited one too).
TEST(SmsCompose, ASentRecordShowsPairedRowsAndTheRestTyped) {
    struct Case {
        const char* mobiles;
        const char* typed;
        int recipients;
    } cases[] = {
        {"13800000000;13900000000;13700000000", "13900000000;13700000000", 3},
        {"13800000000;+86 137 0000 1111;010-12345678", "+86 137 0000 1111;010-12345678", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobiles);
        ComposeFixture f;
        CSMSRecord sent = message(c.mobiles, "hi");
        sent.SetField(CSMSRecord::Names, "张三");
        CSMSSendDlg dlg(f.context());
        dlg.m_nMode = 2;
        dlg.m_pRecord = &sent;
        dlg.show();
        ASSERT_EQ(1u, dlg.rows().size());
        EXPECT_EQ(c.typed, dlg.m_strTypedNumbers);
        EXPECT_EQ(c.recipients, dlg.m_nRecipients);
        EXPECT_EQ(QString::number(c.recipients),
                  findByResourceId<QLineEdit>(&dlg, CSMSSendDlg::IdRecipientCount)->text());
    }
    // Sending counts them as opened: 61 numbers pass the limit of 200, and
    // the typed box's first digit run is what the send refuses.
    ComposeFixture f;
    std::string mobiles = "13800000000";
    for (int i = 0; i < 60; ++i)
        mobiles += ";+86 137 0000 1111";
    CSMSRecord sent = message(mobiles.c_str(), "hi");
    sent.SetField(CSMSRecord::Names, "张三");
    CSMSSendDlg dlg(f.context());
    dlg.m_nMode = 2;
    dlg.m_pRecord = &sent;
    dlg.show();
    EXPECT_EQ(61, dlg.m_nRecipients);
    ScriptedMessageBoxes boxes;
    dlg.OnSend();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("您直接输入的移动电话(86)不正确!", boxes.calls()[0].text);
}

// The hour's keyword download runs off the window thread: the dialog keeps
// painting, no window of its own comes up, the dialog's own 取消 stops it,
// and the check goes on with the list in use.
TEST(SmsCompose, TheKeywordDownloadRunsInPlaceAndCancelGoesOnWithTheKeptList) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway server; // answers the head, then nothing for a minute
    server.standing({.body = "[SMSKeyword]\r\nVer=2\r\n",
                     .stallMs = 60000,
                     .headers = "Last-Modified: Fri, 25 Mar 2011 06:30:00 GMT\r\n"});
    ComposeFixture f;
    SmsComposeContext c = f.context();
    c.keywordSource.host = "127.0.0.1:" + server.port();
    c.keywordSource.localFile = f.dir.path() / "cache" / "velmoran.sms";
    SmsKeywordState kept{"2011032109", "1", {"中奖"}};
    c.loadKeywords = [&kept] { return kept; };
    c.storeKeywords = [&kept](const SmsKeywordState& k) { kept = k; };
    CSMSSendDlg dlg(c);
    dlg.show();
    f.type(dlg, CSMSSendDlg::IdContent, "恭喜中奖");
    ScriptedMessageBoxes boxes;
    auto* cancel = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdCancelRequest);
    ASSERT_NE(nullptr, cancel);
    // Where an earlier send left the bar.
    auto* bar = findByResourceId<QProgressBar>(&dlg, CSMSSendDlg::IdProgress);
    bar->setRange(0, 14);
    bar->setValue(14);

    // The window thread's own timer, and the user who waits for the
    // download to be asked for and presses the dialog's 取消.
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start(10);
    bool otherWindow = false;
    int ticksAtCancel = -1;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        otherWindow = otherWindow || (modal && modal != &dlg);
        if (ticksAtCancel >= 0 || server.requests().empty() || !cancel->isEnabled())
            return;
        QTest::qWait(300); // the user waits a little first
        ticksAtCancel = ticks;
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    user.start(5);
    bool returned = false;
    QTimer::singleShot(0, [&] {
        auto* check = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdKeywords);
        QTest::mouseClick(check, Qt::LeftButton);
        returned = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned; }, 30000));
    user.stop();
    ASSERT_GE(ticksAtCancel, 0) << "取消 never came on while the file downloaded";
    EXPECT_GT(ticksAtCancel, 20) << "the window thread stood still";
    EXPECT_FALSE(otherWindow) << "a window of its own came up";
    ASSERT_EQ(2u, boxes.calls().size());
    EXPECT_EQ("更新最新敏感关键字失败(原因:用户取消了下载).\n将使用本地敏感关键字库进行检查!",
              boxes.calls()[0].text);
    EXPECT_NE(std::string::npos, boxes.calls()[1].text.find("\n[中奖]"));
    EXPECT_EQ("2011032110", kept.uptTime);
    EXPECT_EQ((std::vector<std::string>{"中奖"}), kept.words);
    EXPECT_EQ(1u, server.requests().size());
    EXPECT_FALSE(dlg.isBusy());
    EXPECT_FALSE(cancel->isEnabled());
    // The download's progress gone, the bar stands where the send left it.
    EXPECT_EQ(14, bar->maximum());
    EXPECT_EQ(14, bar->value());
}

// 【检查敏感关键字】 tells either answer in a warning box; a line break typed
// inside a word does not hide it, and the words come in the list's order.
TEST(SmsCompose, TheKeywordButtonTellsWhatTheCheckFound) {
    const std::string found =
        "短信内容中发现以下敏感关键字,可能被移动运营商拦截并正常计费,为保护您的利益,"
        "建议修改或取消!\n[中奖,奖]";
    const struct Case {
        const char* text;
        std::string box;
    } cases[] = {
        {"", "短信内容中没有发现敏感关键字!"},
        {"你好", "短信内容中没有发现敏感关键字!"},
        {"恭喜中\n奖 了", found},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        ComposeFixture f;
        SmsComposeContext c = f.context();
        // Stamped this hour: nothing is downloaded.
        SmsKeywordState kept{"2011032110", "1", {"中奖", "奖"}};
        c.loadKeywords = [&kept] { return kept; };
        c.storeKeywords = [&kept](const SmsKeywordState& state) { kept = state; };
        CSMSSendDlg dlg(c);
        dlg.show();
        f.type(dlg, CSMSSendDlg::IdContent, k.text);
        ScriptedMessageBoxes boxes;
        auto* check = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdKeywords);
        ASSERT_NE(nullptr, check);
        QTest::mouseClick(check, Qt::LeftButton);
        ASSERT_EQ(1u, boxes.calls().size());
        EXPECT_EQ(k.box, boxes.calls()[0].text);
        EXPECT_EQ("提示", boxes.calls()[0].caption);
        EXPECT_EQ(msgbox::Icon::Warning, boxes.calls()[0].icon);
        EXPECT_EQ((std::vector<std::string>{"中奖", "奖"}), kept.words);
    }
}

// A send downloads the hour's keyword file on its worker: the click
// returns at once with no progress dialog of its own, the request's 取消
// ends the download and the request, and nothing reaches the gateway.
TEST(SmsCompose, TheSendDownloadsTheKeywordsOnItsWorker) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway keywords; // answers the head, then nothing for a minute
    keywords.standing({.body = "[SMSKeyword]\r\nVer=2\r\n", .stallMs = 60000});
    SmsTestGateway gateway;
    gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}})});
    ComposeFixture f;
    SmsComposeContext c = f.context();
    c.gateway = defaultSmsGatewaySettings(f.dir.path() / "Velmoran.SYS");
    c.gateway.builtinHosts = {{"127.0.0.1", gateway.port()}};
    c.keywordSource.host = "127.0.0.1:" + keywords.port();
    c.keywordSource.localFile = f.dir.path() / "cache" / "velmoran.sms";
    SmsKeywordState kept{"2011032109", "1", {"中奖"}};
    c.loadKeywords = [&kept] { return kept; };
    c.storeKeywords = [&kept](const SmsKeywordState& k) { kept = k; };
    CSMSSendDlg dlg(c);
    dlg.show();
    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000");
    f.type(dlg, CSMSSendDlg::IdContent, "hello");
    ScriptedMessageBoxes boxes;
    Deadline guard(60);

    bool modalSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &dlg) {
            modalSeen = true;
            modal->close();
        }
    });
    watch.start(5);
    dlg.OnSend();
    EXPECT_TRUE(dlg.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return keywords.requests().size() == 1; }, 20000));
    auto* cancel = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdCancelRequest);
    ASSERT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 20000));
    watch.stop();
    EXPECT_FALSE(modalSeen) << "a dialog of its own held the window thread";
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ("2011032110", kept.uptTime);
    EXPECT_EQ((std::vector<std::string>{"中奖"}), kept.words);
    EXPECT_EQ(0, f.list.GetCount());
}

TEST(SmsCompose, ASuccessfulSendIsFiledInTheOutboxOnTheWindowThread) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway gateway;
    gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "777"}})});
    ComposeFixture f;
    f.run.balanceCache = "10";
    f.select(f.tree.systemItem(SmsOutbox));
    CSMSSendDlg dlg(f.sendingTo(gateway));
    dlg.show();
    dlg.addRow("13800000000", "张三");
    f.type(dlg, CSMSSendDlg::IdContent, "a&b=c+d%e");
    ScriptedMessageBoxes boxes;
    dlg.OnSend();
    EXPECT_TRUE(dlg.isBusy());
    // Neither Esc nor the close box ends the dialog while the request runs.
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 20000));

    ASSERT_EQ(1, f.list.GetCount());
    const CSMSRecord& sent = *f.list.GetAt(0);
    EXPECT_EQ("dub2-777", sent.GetField(CSMSRecord::Channel));
    EXPECT_EQ("13800000000", sent.GetField(CSMSRecord::Mobiles));
    EXPECT_EQ("a&b=c+d%e", sent.GetField(CSMSRecord::Content));
    EXPECT_EQ(1, f.view.model()->rowCount());
    CSMSList onDisk;
    EXPECT_EQ(1, loadSMSFolderFile(onDisk, f.tree.systemFolderRef(SmsOutbox)));
    EXPECT_EQ("9", f.run.balanceCache);
    // The outbox was shown: the dialog closed itself.
    EXPECT_FALSE(dlg.isVisible());
    // The bar stays where the send's last step left it.
    auto* bar = findByResourceId<QProgressBar>(&dlg, CSMSSendDlg::IdProgress);
    EXPECT_GT(bar->value(), bar->minimum());
    EXPECT_EQ("a&b=c+d%e",
              gbk::fromUtf8(SmsTestGateway::formField(gateway.requests().at(0).body, "smsg")));
}

// A balance past the range of an int: shown as the gateway sent it, lowered
// by a send, and the next dialog of the run opens with it; one past what the
// program counts is refused and leaves the field as it was.
TEST(SmsCompose, ALargeBalanceIsShownLoweredAndKeptWithoutWrapping) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway gateway;
    gateway.queue({.body = SmsTestGateway::xml({{"State", "0"}, {"Remain", "123456789012"}})});
    gateway.queue({.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "777"}})});
    gateway.queue(
        {.body = SmsTestGateway::xml({{"State", "0"}, {"Remain", "99999999999999999999"}})});
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsDrafts));
    const SmsComposeContext c = f.sendingTo(gateway);
    CSMSSendDlg dlg(c);
    dlg.show();
    auto* shown = findByResourceId<QLineEdit>(&dlg, CSMSSendDlg::IdBalanceShown);
    ScriptedMessageBoxes boxes;
    auto click = [&](int id) {
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, id), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 20000));
    };

    click(CSMSSendDlg::IdBalance);
    EXPECT_EQ("123456789012", fromQString(shown->text()));
    EXPECT_EQ("123456789012", f.run.balanceCache);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ("您的短信余额=123456789012.", boxes.calls().back().text);

    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000");
    f.type(dlg, CSMSSendDlg::IdContent, "abc");
    click(CSMSSendDlg::IdSend);
    CSMSList outbox;
    ASSERT_EQ(1, loadSMSFolderFile(outbox, f.tree.systemFolderRef(SmsOutbox)));
    EXPECT_EQ("123456789011", fromQString(shown->text()));
    EXPECT_EQ("123456789011", f.run.balanceCache);

    click(CSMSSendDlg::IdBalance);
    EXPECT_EQ("查询余额失败,请您稍后再试!\n错误原因:服务器响应包格式错误(<Remain>超出范围).",
              boxes.calls().back().text);
    EXPECT_EQ("123456789011", fromQString(shown->text()));
    EXPECT_EQ("123456789011", f.run.balanceCache);

    CSMSSendDlg next(c);
    next.show();
    EXPECT_EQ("123456789011",
              fromQString(findByResourceId<QLineEdit>(&next, CSMSSendDlg::IdBalanceShown)->text()));
}

// A message sent while its outbox record cannot be filed (the outbox file
// made read-only): the box says so, and the dialog, though the outbox is
// shown, stays open with all that was typed, to keep it as a draft.
TEST(SmsCompose, ASentMessageTheOutboxCannotTakeKeepsTheDialogOpen) {
    namespace fs = std::filesystem;
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway gateway;
    gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "777"}})});
    ComposeFixture f;
    const SmsFolderRef outbox = f.tree.systemFolderRef(SmsOutbox);
    writeWholeFile(outbox.file(), "");
    fs::permissions(outbox.file(), fs::perms::owner_read);
    f.select(f.tree.systemItem(SmsOutbox));
    CSMSSendDlg dlg(f.sendingTo(gateway));
    dlg.show();
    dlg.addRow("13800000000", "张三");
    f.type(dlg, CSMSSendDlg::IdContent, "sent, not filed");
    ScriptedMessageBoxes boxes;
    dlg.OnSend();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 20000));
    ASSERT_EQ(1u, gateway.requests().size());
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ("打开文件夹{[发件箱]}对应的文件{" + outbox.fileName + "}时出错!",
              boxes.calls().back().text);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(
        "sent, not filed",
        fromQString(findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdContent)->toPlainText()));
    EXPECT_EQ((ComposeFixture::Rows{{"13800000000", "张三"}}), dlg.rows());
    EXPECT_EQ(0, f.list.GetCount());
    EXPECT_EQ("", readWholeFile(outbox.file()));
    EXPECT_EQ(fs::perms::owner_read, fs::status(outbox.file()).permissions());
}

// A send with no gateway that answers: while the probe waits every button but 取消 is off
// (【购买短信】 too), and 取消 ends the wait at once with nothing sent and nothing filed.
TEST(SmsCompose, CancelEndsASendWhoseGatewayNeverAnswers) {
    UnansweredLoopbackPort first, second;
    ComposeFixture f;
    f.select(f.tree.systemItem(SmsOutbox));
    SmsComposeContext c = f.context();
    c.gateway = defaultSmsGatewaySettings(f.dir.path() / "Velmoran.SYS");
    c.gateway.builtinHosts = {{"127.0.0.1", std::to_string(first.port())},
                              {"127.0.0.1", std::to_string(second.port())}};
    c.gateway.connectTimeoutMs = 120000; // the wait only 取消 ends
    c.loadKeywords = [] { return SmsKeywordState{"9999999999", "1", {"中奖"}}; };
    std::vector<int> commands;
    c.sendCommand = [&](int command, QWidget*) { commands.push_back(command); };
    CSMSSendDlg dlg(c);
    dlg.show();
    f.type(dlg, CSMSSendDlg::IdTyped, "13800000000");
    f.type(dlg, CSMSSendDlg::IdContent, chinese(51));
    ScriptedMessageBoxes boxes;
    auto* bar = findByResourceId<QProgressBar>(&dlg, CSMSSendDlg::IdProgress);
    auto* cancel = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdCancelRequest);
    ASSERT_NE(nullptr, cancel);
    EXPECT_FALSE(cancel->isEnabled()) << "nothing to cancel yet";
    Deadline guard(60);

    QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdSend), Qt::LeftButton);
    // The probe's notice answered, the probe waits for the first host; the
    // bar shows its steps and no text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.calls().size() == 1u; }, 30000));
    QTest::qWait(300);
    EXPECT_TRUE(dlg.isBusy());
    EXPECT_FALSE(bar->isTextVisible()) << fromQString(bar->text());
    // 【购买短信】, the list and the check box stay usable while it runs.
    auto* buy = findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdBuy);
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        EXPECT_EQ(b == cancel || b == buy, b->isEnabled()) << fromQString(b->text());
    EXPECT_TRUE(findByResourceId<QWidget>(&dlg, CSMSSendDlg::IdRecipients)->isEnabled());
    EXPECT_TRUE(findByResourceId<QCheckBox>(&dlg, CSMSSendDlg::IdAllowDuplicates)->isEnabled());
    QTest::mouseClick(buy, Qt::LeftButton);
    EXPECT_EQ(commands, std::vector<int>{ID_BUY_SMS});

    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 30000));

    // Only the probe's notice was shown: nothing went out, nothing to tell.
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_NE(std::string::npos, boxes.calls()[0].text.find("最优短信服务器"));
    EXPECT_EQ(0, f.list.GetCount());
    CSMSList onDisk;
    EXPECT_EQ(0, loadSMSFolderFile(onDisk, f.tree.systemFolderRef(SmsOutbox)));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_TRUE(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdBuy)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdSend)->isEnabled());
    // The next send probes again, the two hosts known.
    EXPECT_EQ(-1, f.run.gateway.chosen);
    EXPECT_EQ(2u, f.run.gateway.hosts.size());
}

// The frame's delete and move commands over a real workspace.
class SmsCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders.Add("客户");
        host.sms.sms = &session.smsList();
        host.sms.smsFolders = &folders;
        host.sms.smsFolder = dir.path();
        buildFrame();
    }
    // A new frame over host, showing the SMS page.
    void buildFrame() {
        frame.reset();
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        ws = frame->workspace();
        tree = ws->smsFolderTree();
        view = ws->smsListView();
        ws->setCurrentIndex(CMainWorkspaceWnd::SMSPage);
    }
    void showOutboxWith(int count) {
        CSMSList l;
        for (int i = 0; i < count; ++i)
            l.Add(message("13800000000", ("m" + std::to_string(i)).c_str()), -1);
        ASSERT_TRUE(saveSMSFolderFile(l, tree->systemFolderRef(SmsOutbox)).ok());
        tree->LoadFolder(tree->systemItem(SmsOutbox));
        tree->setCurrentItem(tree->systemItem(SmsOutbox));
    }
    void selectRows(std::initializer_list<int> rows) {
        view->grid()->clearSelection();
        for (int r : rows)
            view->grid()->selectionModel()->select(view->model()->index(r, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
    }
    int countIn(int folder) {
        CSMSList l;
        return loadSMSFolderFile(l, tree->systemFolderRef(folder));
    }
    std::string contentIn(int folder, int i) {
        CSMSList l;
        loadSMSFolderFile(l, tree->systemFolderRef(folder));
        return i < l.GetCount() ? content(l, i) : std::string();
    }

    TempDir dir;
    CCardStoreSession session;
    CFolderPathList folders;
    FrameHost host;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CMainWorkspaceWnd* ws = nullptr;
    CSMSFolderTree* tree = nullptr;
    CSMSListView* view = nullptr;
};

TEST_F(SmsCommandsTest, DeleteMovesToTheRecycleBinAndPurgesThere) {
    showOutboxWith(4);
    selectRows({0, 2, 3});
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    triggerAction(*frame, ID_DELETE_SMS);
    EXPECT_EQ("删除后的短信将放入[回收站],需要时可以恢复!\r\n现需要删除[3]条短信,请确认(Y/N)?",
              boxes.calls().back().text);
    EXPECT_EQ(1, view->model()->rowCount());
    ASSERT_EQ(1, countIn(SmsOutbox));
    EXPECT_EQ("m1", contentIn(SmsOutbox, 0));
    ASSERT_EQ(3, countIn(SmsRecycleBin));
    EXPECT_EQ("m3", contentIn(SmsRecycleBin, 2));

    // Deleting the last message of a folder deletes its file.
    selectRows({0});
    boxes.answer(msgbox::IdYes);
    triggerAction(*frame, ID_DELETE_SMS);
    EXPECT_FALSE(std::filesystem::exists(tree->systemFolderRef(SmsOutbox).file()));

    tree->LoadFolder(tree->systemItem(SmsRecycleBin));
    tree->setCurrentItem(tree->systemItem(SmsRecycleBin));
    selectRows({0});
    boxes.answer(msgbox::IdYes);
    triggerAction(*frame, ID_DELETE_SMS);
    EXPECT_NE(std::string::npos, boxes.calls().back().text.find("彻底删除[1]条短信"));
    EXPECT_EQ(3, countIn(SmsRecycleBin));
}

TEST_F(SmsCommandsTest, DeleteAndMoveKeepMessagesWhenTheTargetCannotBeWritten) {
    showOutboxWith(2);
    std::filesystem::create_directory(tree->systemFolderRef(SmsRecycleBin).file());
    selectRows({0});
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes);
    triggerAction(*frame, ID_DELETE_SMS);
    EXPECT_NE(std::string::npos, boxes.calls().back().text.find("[回收站]"));
    EXPECT_EQ(2, session.smsList().GetCount());
    EXPECT_EQ(2, view->model()->rowCount());
    EXPECT_EQ(2, countIn(SmsOutbox));

    frame->smsCommands()->chooseMoveTarget = [] { return std::optional<std::string>("客户"); };
    std::filesystem::create_directory(smsFolderFilePath(dir.path(), makeSMSFileName("客户")));
    triggerAction(*frame, ID_MOVE_SMS);
    EXPECT_EQ(2, session.smsList().GetCount());
    EXPECT_EQ(2, countIn(SmsOutbox));
}

// The move dialog stands over the main window: with no parent a window
// manager may put it behind the frame, which then seems frozen.
// An outbox the sends grew past 32 MB opens with every message when the user
// clicks it; the read runs off the window thread, which keeps painting.
TEST_F(SmsCommandsTest, AnOutboxOfYearsOpensWithEveryMessage) {
    std::string text;
    const std::string line =
        "13800000000,张三,下午三点在会议室开会,发送,dub2,20110321093000,,手工\r\n";
    while (text.size() <= (size_t{33} << 20))
        text += line;
    const int lines = static_cast<int>(text.size() / line.size());
    text += "13900000000,李四,the last one,发送,dub2,20110321093000,,手工\r\n";
    writeWholeFile(tree->systemFolderRef(SmsOutbox).file(), text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ScriptedMessageBoxes boxes;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    {
        Deadline guard(60);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->systemItem(SmsOutbox)).center());
    }
    timer.stop();
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    EXPECT_EQ(tree->systemItem(SmsOutbox), tree->shownItem());
    ASSERT_EQ(lines + 1, view->model()->rowCount());
    EXPECT_EQ("the last one", content(session.smsList(), lines));
    EXPECT_GT(ticks, 0) << "the window thread waited for the whole read";
}

// An outbox of years (over 33 MB of one message repeated) whose first
// message and last one are given; the number of repeated lines.
int writeOutboxOfYears(const SmsFolderRef& outbox, const std::string& first,
                       const std::string& last) {
    std::string text = first;
    const std::string line =
        "13800000000,张三,下午三点在会议室开会,发送,dub2,20110321093000,,手工\r\n";
    while (text.size() <= (size_t{33} << 20))
        text += line;
    const int lines = static_cast<int>((text.size() - first.size()) / line.size());
    writeWholeFile(outbox.file(), text + last);
    return lines;
}

// The quick search reads every folder file; past an outbox of years the
// window thread keeps painting, an unreadable file is still named before
// the next is read, and the result is every match in the folders' order.
TEST_F(SmsCommandsTest, TheQuickSearchOverAnOutboxOfYearsKeepsTheWindowPainting) {
    wireStoreCards(host, session);
    buildFrame();
    writeOutboxOfYears(tree->systemFolderRef(SmsOutbox),
                       "13900000000,李四,Hello 甲,发送,dub2,20110321093000,,手工\r\n",
                       "13900000000,李四,the last hello,发送,dub2,20110321093000,,手工\r\n");
    std::filesystem::create_directory(tree->systemFolderRef(SmsDrafts).file());
    CSMSList bin;
    bin.Add(message("13700000000", "hello 乙"), -1);
    ASSERT_TRUE(saveSMSFolderFile(bin, tree->systemFolderRef(SmsRecycleBin)).ok());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->searchBox()->setEditText(toQString("hello"));
    ScriptedMessageBoxes boxes;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    {
        Deadline guard(60);
        triggerAction(*frame, ID_QUICK_SEARCH);
    }
    timer.stop();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("读取文件下[[草稿箱]]中短信文件[" + tree->systemFolderRef(SmsDrafts).fileName +
                  "]时出错!\n原因: 无法打开文件(同名的文件夹已存在)",
              boxes.calls()[0].text);
    EXPECT_TRUE(tree->shows(SmsLastSearch));
    ASSERT_EQ(3, session.smsList().GetCount());
    EXPECT_EQ("Hello 甲", content(session.smsList(), 0));
    EXPECT_EQ("the last hello", content(session.smsList(), 1));
    EXPECT_EQ("hello 乙", content(session.smsList(), 2));
    EXPECT_EQ(3, view->model()->rowCount());
    EXPECT_EQ(3, countIn(SmsLastSearch));
    EXPECT_GT(ticks, 0) << "the window thread waited for the whole read";
}

// 取消 in the search's progress dialog stops the search: the folder shown
// stays shown with its messages, the last result's file stays and nothing
// is told.
TEST_F(SmsCommandsTest, CancellingTheSearchOverAnOutboxOfYearsKeepsTheLastResult) {
    writeOutboxOfYears(tree->systemFolderRef(SmsOutbox), "",
                       "13800000000,张三,the last one,发送,dub2,20110321093000,,手工\r\n");
    CSMSList last;
    last.Add(message("13800000000", "an earlier result"), -1);
    ASSERT_TRUE(saveSMSFolderFile(last, tree->systemFolderRef(SmsLastSearch)).ok());
    CSMSList drafts;
    drafts.Add(message("13700000000", "a draft"), -1);
    ASSERT_TRUE(saveSMSFolderFile(drafts, tree->systemFolderRef(SmsDrafts)).ok());
    ASSERT_TRUE(tree->LoadFolder(tree->systemItem(SmsDrafts)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    bool cancelled = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        auto* wait = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (cancelled || !wait || wait->objectName() != "taskProgress" || !wait->isVisible())
            return;
        for (QPushButton* button : wait->findChildren<QPushButton*>())
            if (button->text() == toQString("取消")) {
                cancelled = true;
                QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    stopper.start(20);
    ScriptedMessageBoxes boxes;
    {
        Deadline guard(60);
        frame->smsCommands()->searchFolders([](const CSMSRecord&) { return true; });
    }
    stopper.stop();
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    EXPECT_EQ(tree->systemItem(SmsDrafts), tree->shownItem());
    ASSERT_EQ(1, session.smsList().GetCount());
    EXPECT_EQ("a draft", content(session.smsList(), 0));
    EXPECT_EQ(1, view->model()->rowCount());
    EXPECT_EQ("an earlier result", contentIn(SmsLastSearch, 0));
}

// The user stops the read of an outbox of years: the folder shown before
// stays shown, chosen and listed. While the read runs the list and its rows
// agree, and a click meant for the window (the list's "-") starts nothing
// and raises no box over a window the read is about to change. Another
// folder is then shown at once.
TEST_F(SmsCommandsTest, CancellingAFolderReadKeepsTheFolderShownAndStartsNothingMeanwhile) {
    writeOutboxOfYears(tree->systemFolderRef(SmsOutbox), "",
                       "13800000000,张三,the last one,发送,dub2,20110321093000,,手工\r\n");
    CSMSList drafts;
    drafts.Add(message("13700000000", "draft one"), -1);
    drafts.Add(message("13700000001", "draft two"), -1);
    ASSERT_TRUE(saveSMSFolderFile(drafts, tree->systemFolderRef(SmsDrafts)).ok());
    CSMSList bin;
    bin.Add(message("13700000002", "thrown away"), -1);
    ASSERT_TRUE(saveSMSFolderFile(bin, tree->systemFolderRef(SmsRecycleBin)).ok());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->systemItem(SmsDrafts)).center());
    ASSERT_EQ(tree->systemItem(SmsDrafts), tree->shownItem());
    selectRows({0});
    auto* minus = view->findChild<QPushButton*>(resourceName(IDC_LIST_BUTTON2));
    ASSERT_TRUE(minus);

    bool pressed = false, cancelled = false;
    int ticks = 0, disagreed = 0;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        auto* wait = frame->findChild<QProgressDialog*>("taskProgress");
        if (!wait || cancelled)
            return;
        ++ticks;
        if (view->model()->rowCount() != session.smsList().GetCount())
            ++disagreed;
        if (!pressed && !wait->isVisible()) {
            // Before the progress dialog comes up nothing modal stands
            // before the window.
            pressed = true;
            QTest::mouseClick(minus, Qt::LeftButton);
            return;
        }
        if (!wait->isVisible())
            return;
        for (QPushButton* button : wait->findChildren<QPushButton*>())
            if (button->text() == toQString("取消")) {
                cancelled = true;
                QTest::mouseClick(button, Qt::LeftButton);
            }
    });
    during.start(10);
    ScriptedMessageBoxes boxes;
    {
        Deadline guard(60);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->systemItem(SmsOutbox)).center());
    }
    during.stop();
    ASSERT_TRUE(cancelled) << "the read ended before 取消 could be pressed";
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    EXPECT_EQ(0, disagreed) << "of " << ticks;
    EXPECT_EQ(tree->systemItem(SmsDrafts), tree->shownItem());
    EXPECT_EQ(tree->systemItem(SmsDrafts), tree->currentItem());
    ASSERT_EQ(2, session.smsList().GetCount());
    EXPECT_EQ("draft two", content(session.smsList(), 1));
    EXPECT_EQ(2, view->model()->rowCount());
    EXPECT_EQ(2, countIn(SmsDrafts));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->systemItem(SmsRecycleBin)).center());
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    EXPECT_EQ(tree->systemItem(SmsRecycleBin), tree->shownItem());
    ASSERT_EQ(1, view->model()->rowCount());
    EXPECT_EQ("thrown away", content(session.smsList(), 0));
}

// A delete or move whose folder file cannot be rewritten (made read-only)
// changes nothing: the message stays in its folder, its row stays, and the
// target's file is as it was. Never is a message in two folders. The box
// says why.
TEST_F(SmsCommandsTest, ADeleteOrMoveTheShownFileRefusesLeavesEveryMessageWhereItWas) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool move;
        int drafts; // messages in the folder shown; the first is taken
    } cases[] = {{"delete, one of two", false, 2},
                 {"delete, the last one", false, 1},
                 {"move, one of two", true, 2}};
    frame->smsCommands()->chooseMoveTarget = [] { return std::optional<std::string>("客户"); };
    const SmsFolderRef client{dir.path(), "客户", smsFolderFileName("客户")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSMSList l;
        for (int i = 0; i < c.drafts; ++i)
            l.Add(message("13700000000", ("draft " + std::to_string(i)).c_str()), -1);
        const fs::path file = tree->systemFolderRef(SmsDrafts).file();
        ASSERT_TRUE(saveSMSFolderFile(l, tree->systemFolderRef(SmsDrafts)).ok());
        const fs::path target =
            c.move ? client.file() : tree->systemFolderRef(SmsRecycleBin).file();
        fs::remove(target);
        ASSERT_TRUE(tree->LoadFolder(tree->systemItem(SmsDrafts)));
        const std::string before = readWholeFile(file);
        fs::permissions(file,
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        selectRows({0});
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, c.move ? ID_MOVE_SMS : ID_DELETE_SMS);
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ("保存文件夹{[草稿箱]}中短信到文件{" + tree->systemFolderRef(SmsDrafts).fileName +
                      "}时出错!\n原因: 无法写入文件(没有访问权限)",
                  boxes.calls().back().text);
        EXPECT_EQ(c.drafts, session.smsList().GetCount());
        EXPECT_EQ(c.drafts, view->model()->rowCount());
        EXPECT_EQ(before, readWholeFile(file));
        EXPECT_FALSE(fs::exists(target));
    }
}

TEST_F(SmsCommandsTest, TheMoveDialogBelongsToTheMainWindow) {
    showOutboxWith(1);
    selectRows({0});
    QWidget* owner = nullptr;
    DialogStep<CMoveToDlg> cancel([&](CMoveToDlg* dialog) {
        owner = dialog->parentWidget();
        dialog->reject();
    });
    triggerAction(*frame, ID_MOVE_SMS);
    ASSERT_TRUE(cancel.acted());
    EXPECT_EQ(frame.get(), owner);
    EXPECT_EQ(1, countIn(SmsOutbox));
}

TEST_F(SmsCommandsTest, MoveAppendsToTheTargetAndRefusesTheSameFolderAndLastSearch) {
    showOutboxWith(3);
    selectRows({1});
    ScriptedMessageBoxes boxes;
    auto& commands = *frame->smsCommands();
    commands.chooseMoveTarget = [] { return std::optional<std::string>("[发件箱]"); };
    triggerAction(*frame, ID_MOVE_SMS);
    EXPECT_EQ("不能移动短信到相同文件夹[[发件箱]].", boxes.calls().back().text);
    commands.chooseMoveTarget = [] { return std::optional<std::string>("[上次搜索]"); };
    triggerAction(*frame, ID_MOVE_SMS);
    EXPECT_EQ("不能移动短信到系统文件夹[[上次搜索]].", boxes.calls().back().text);

    commands.chooseMoveTarget = [] { return std::optional<std::string>("客户"); };
    triggerAction(*frame, ID_MOVE_SMS);
    EXPECT_EQ(2, view->model()->rowCount());
    EXPECT_EQ(2, countIn(SmsOutbox));
    CSMSList target;
    loadSMSFolderFile(target, {dir.path(), "客户", makeSMSFileName("客户")});
    ASSERT_EQ(1, target.GetCount());
    EXPECT_EQ("m1", content(target, 0));
}

// The SMS pages are opened on the configured host only, like the help
// menu's pages (without one nothing happens); a browser that does not open
// is told.
TEST_F(SmsCommandsTest, TheSmsPagesAreOnTheConfiguredHostAndAFailureIsTold) {
    Texts opened;
    bool opens = true;
    frame->smsCommands()->openPage = [&](const std::string& address) {
        opened.push_back(address);
        return opens;
    };
    {
        ScriptedMessageBoxes boxes;
        triggerAction(*frame, ID_SMS_NOTICE);
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(boxes.calls().empty());
    }
    host.sms.messageHost = "notices.test";
    buildFrame();
    frame->smsCommands()->openPage = [&](const std::string& address) {
        opened.push_back(address);
        return opens;
    };
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_SMS_NOTICE);
    triggerAction(*frame, ID_BUY_SMS);
    EXPECT_EQ(Texts({"http://notices.test/aboutsms.htm", "http://notices.test/aboutsmsbuy.htm"}),
              opened);
    EXPECT_TRUE(boxes.calls().empty());
    opens = false;
    triggerAction(*frame, ID_BUY_SMS);
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("以下网址无法打开(系统没有可用的浏览器):\nhttp://notices.test/aboutsmsbuy.htm",
              boxes.calls()[0].text);
}

// A box shown for a dialog belongs to that dialog: 【购买短信】 of the
// compose dialog and the notice's 我想深入了解 show their boxes over the
// dialog that asked, and the compose dialog itself belongs to the window.
TEST_F(SmsCommandsTest, BoxesOfAPageOpenedFromADialogBelongToThatDialog) {
    host.sms.messageHost = "notices.test";
    buildFrame();
    frame->smsCommands()->openPage = [](const std::string&) { return false; };
    ScriptedMessageBoxes boxes;
    const QWidget* compose = nullptr;
    const QWidget* notice = nullptr;
    frame->smsCommands()->runCompose = [&](CSMSSendDlg& dlg) {
        compose = &dlg;
        EXPECT_EQ(frame.get(), dlg.parentWidget());
        dlg.show();
        QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdBuy), Qt::LeftButton);
        ModalScript script;
        script.on(IDD_SMS_NOTICE, [&](QWidget* d) {
            notice = d;
            ModalScript::click(d, IDC_SMSNOTICE_MORE);
            static_cast<QDialog*>(d)->reject();
        });
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdNotice),
                              Qt::LeftButton);
        });
        runModal(script);
    };
    triggerAction(*frame, ID_SEND_NEW_SMS);
    ASSERT_EQ(2u, boxes.calls().size());
    EXPECT_EQ("以下网址无法打开(系统没有可用的浏览器):\nhttp://notices.test/aboutsmsbuy.htm",
              boxes.calls()[0].text);
    EXPECT_EQ(compose, boxes.calls()[0].parent);
    EXPECT_EQ("以下网址无法打开(系统没有可用的浏览器):\nhttp://notices.test/aboutsms.htm",
              boxes.calls()[1].text);
    ASSERT_NE(nullptr, notice);
    EXPECT_EQ(notice, boxes.calls()[1].parent);
    // The same commands from the menu: the main window's.
    triggerAction(*frame, ID_BUY_SMS);
    ASSERT_EQ(3u, boxes.calls().size());
    EXPECT_EQ(frame.get(), boxes.calls()[2].parent);
}

// A folder file in the place of which stands a FIFO, an endless device or a
// file whose one line is longer than any message is refused at once, with the message of
// a file that cannot be read. The folder shows empty; neither a draft filed there
// nor the end of the program puts anything in its place.
TEST_F(SmsCommandsTest, AFolderFileThatCannotBeAFolderIsRefusedAndNeverReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        bool (*unchanged)(const fs::path&);
        // Why the file is refused, as the box says it.
        const char* reason;
        // Not a folder file, yet a file like any other: a draft is filed
        // after what it holds.
        bool takesDraft = false;
    } cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); },
         [](const fs::path& p) { return fs::is_fifo(fs::symlink_status(p)); },
         "不是普通文件(可能是设备、管道或文件夹),无法读取"},
        {"a link to an endless device",
         [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         [](const fs::path& p) {
             return fs::is_symlink(fs::symlink_status(p)) && fs::read_symlink(p) == "/dev/zero";
         },
         "不是普通文件(可能是设备、管道或文件夹),无法读取"},
        {"a file of zeros, one line longer than any message",
         [](const fs::path& p) {
             std::ofstream(p).flush();
             fs::resize_file(p, kMaxSmsLineBytes + 1);
         },
         [](const fs::path& p) {
             return fs::is_regular_file(fs::symlink_status(p)) &&
                    fs::file_size(p) > kMaxSmsLineBytes + 1;
         },
         "文件中有一行超过1024 KB,不是短信文件,无法读取", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buildFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        const fs::path file = tree->systemFolderRef(SmsDrafts).file();
        fs::remove(file);
        c.make(file);
        ScriptedMessageBoxes boxes;
        {
            Deadline guard(5);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(tree->systemItem(SmsDrafts)).center());
        }
        ASSERT_EQ(tree->systemItem(SmsDrafts), tree->currentItem());
        ASSERT_EQ(1u, boxes.calls().size());
        const std::string& told = boxes.calls()[0].text;
        EXPECT_EQ("读取文件夹[[草稿箱]]对应短信文件[" + tree->systemFolderRef(SmsDrafts).fileName +
                      "]时出错!\n原因: " + c.reason,
                  told);
        EXPECT_EQ(0, view->model()->rowCount());
        EXPECT_EQ(nullptr, tree->shownItem());

        // A draft is filed in that folder: it is refused as well.
        frame->smsCommands()->runCompose = [](CSMSSendDlg& dlg) {
            dlg.show();
            findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdContent)
                ->setPlainText(toQString("draft"));
            QTest::mouseClick(findByResourceId<QPushButton>(&dlg, CSMSSendDlg::IdDraft),
                              Qt::LeftButton);
        };
        {
            Deadline guard(5);
            triggerAction(*frame, ID_SEND_NEW_SMS);
        }
        if (c.takesDraft) {
            EXPECT_EQ(1u, boxes.calls().size());
        } else {
            ASSERT_EQ(2u, boxes.calls().size());
            EXPECT_EQ("打开文件夹{[草稿箱]}对应的文件{" +
                          tree->systemFolderRef(SmsDrafts).fileName + "}时出错!",
                      boxes.calls()[1].text);
        }
        frame.reset();
        EXPECT_TRUE(c.unchanged(file));
        fs::remove(file);
    }
}

TEST_F(SmsCommandsTest, LastSearchIsOnlyForLooking) {
    CSMSList found;
    found.Add(message("13800000000", "found"), -1);
    ASSERT_TRUE(saveSMSFolderFile(found, tree->systemFolderRef(SmsLastSearch)).ok());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->systemItem(SmsLastSearch)).center());
    ASSERT_EQ(tree->systemItem(SmsLastSearch), tree->shownItem());
    selectRows({0});
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_DELETE_SMS);
    EXPECT_EQ("文件夹[上次搜索]中短信不能删除和移动,只允许查看!!!", boxes.calls().back().text);
    EXPECT_EQ(1, session.smsList().GetCount());
}

TEST_F(SmsCommandsTest, FindTheMessagesOfCardsAndTheCardsOfMessages) {
    frame.reset();
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_MOBILE, "13800000000");
    const int number = session.persCards().Add(card, -1);
    session.persCards().FindByUID(number)->SetMark(1);
    wireStoreCards(host, session);
    host.sms.compose.pers = &session.persCards();
    host.sms.compose.unit = &session.unitCards();
    frame = std::make_unique<CMainFrame>(settings, host);
    frame->show();
    ws = frame->workspace();
    tree = ws->smsFolderTree();
    view = ws->smsListView();
    CSMSList outbox;
    outbox.Add(message("13800000000;13900000000", "to him"), -1);
    outbox.Add(message("13700000000", "to another"), -1);
    ASSERT_TRUE(saveSMSFolderFile(outbox, tree->systemFolderRef(SmsOutbox)).ok());
    // A folder file that cannot be read is named, and the walk goes on.
    std::filesystem::create_directory(tree->systemFolderRef(SmsDrafts).file());

    ws->setCurrentIndex(CMainWorkspaceWnd::PersPage);
    ws->persListView()->RefreshList(1);
    ws->persListView()->grid()->selectRow(0);
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_FIND_SMS_OF_CARDS);
    EXPECT_EQ(CMainWorkspaceWnd::SMSPage, ws->currentIndex());
    EXPECT_TRUE(tree->shows(SmsLastSearch));
    ASSERT_EQ(1, session.smsList().GetCount());
    EXPECT_EQ("to him", content(session.smsList(), 0));
    EXPECT_EQ(1, countIn(SmsLastSearch));
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("读取文件下[[草稿箱]]中短信文件[" + tree->systemFolderRef(SmsDrafts).fileName +
                  "]时出错!\n原因: 无法打开文件(同名的文件夹已存在)",
              boxes.calls()[0].text);

    selectRows({0});
    triggerAction(*frame, ID_FIND_PERS_CARDS_OF_SMS);
    EXPECT_EQ(CMainWorkspaceWnd::PersPage, ws->currentIndex());
    EXPECT_EQ(1, ws->persListView()->model()->rowCount());
    EXPECT_NE(std::string_view::npos,
              session.persCards().FindByUID(number)->GetField(PF_STATE).find('S'));
    frame.reset(); // before the sources it reads
}

// Cards of both pages with the mobile fields of kMobileFields, in a frame
// that shows them.
class SmsCardCommandsTest : public SmsCommandsTest {
protected:
    void SetUp() override {
        SmsCommandsTest::SetUp();
        frame.reset();
        for (const MobileField& m : kMobileFields) {
            int number;
            if (m.company) {
                CUnitCard card;
                card.SetField(UF_NAME, m.stored);
                card.SetField(UF_MOBILE, m.stored);
                number = session.unitCards().Add(card, -1);
                session.unitCards().FindByUID(number)->SetMark(1);
            } else {
                CPersCard card;
                card.SetField(PF_NAME, m.stored);
                card.SetField(PF_MOBILE, m.stored);
                number = session.persCards().Add(card, -1);
                session.persCards().FindByUID(number)->SetMark(1);
            }
            numbers.push_back(number);
        }
        wireStoreCards(host, session);
        host.sms.compose.pers = &session.persCards();
        host.sms.compose.unit = &session.unitCards();
        buildFrame();
    }
    void TearDown() override { frame.reset(); } // before the sources it reads

    // The list row of the card of kMobileFields[i], alone selected, on its page.
    void selectCard(size_t i) {
        const bool company = kMobileFields[i].company;
        ws->setCurrentIndex(company ? CMainWorkspaceWnd::UnitPage : CMainWorkspaceWnd::PersPage);
        CCardListView& list =
            company ? static_cast<CCardListView&>(*ws->unitListView()) : *ws->persListView();
        list.RefreshList(1);
        list.grid()->clearSelection();
        for (int r = 0; r < list.model()->rowCount(); ++r)
            if (list.model()->numberOfRow(r) == numbers[i])
                list.grid()->selectRow(r);
        ASSERT_EQ(1u, CardSelection::of(list).size());
    }

    std::vector<int> numbers; // of the cards, in the order of kMobileFields
};

TEST_F(SmsCardCommandsTest, NewSmsToASelectedCardHasEachMobileTheListShows) {
    for (size_t i = 0; i < std::size(kMobileFields); ++i) {
        SCOPED_TRACE(kMobileFields[i].stored);
        selectCard(i);
        Texts shown, names;
        frame->smsCommands()->runCompose = [&](CSMSSendDlg& dlg) {
            dlg.show();
            for (const auto& [number, name] : dlg.rows()) {
                shown.push_back(number);
                names.push_back(name);
            }
        };
        triggerAction(*frame, ID_SEND_NEW_SMS);
        EXPECT_EQ(kMobileFields[i].recipients, shown);
        EXPECT_EQ(Texts(shown.size(), kMobileFields[i].stored), names);
    }
}

// 查找短信 looks for every number the card's mobile field shows, fixed lines
// and short ones too, each as a message to it went to (without +86 or an
// extension; one after another country's code as it was typed), as digits
// within a message's numbers; and the card of a message's number is found
// by that number's digits.
TEST_F(SmsCardCommandsTest, MessagesOfACardAreThoseToItsNumbersAndBack) {
    CSMSList outbox;
    // Each message to one number; the last two share digit groups with the
    // cards' numbers, or are a fixed line of one.
    const Texts sent = {"13911112222", "13700000000", "13700001111",
                        "13988887777", "13900001111", "01012345678"};
    for (const std::string& to : sent)
        outbox.Add(message(to.c_str(), to.c_str()), -1);
    ASSERT_TRUE(saveSMSFolderFile(outbox, tree->systemFolderRef(SmsOutbox)).ok());
    // Where the search finds more than the card's SMS recipients.
    const std::map<std::string, Texts> beyondRecipients = {
        {"010-12345678 13911112222", {"01012345678", "13911112222"}},
        {"123", {"01012345678"}},
        {"1", sent},
        {"0123", {"01012345678"}},
        {"+1 415 555 1234", {}},
    };
    ScriptedMessageBoxes boxes;
    size_t noneFound = 0;
    for (size_t i = 0; i < std::size(kMobileFields); ++i) {
        SCOPED_TRACE(kMobileFields[i].stored);
        selectCard(i);
        triggerAction(*frame, ID_FIND_SMS_OF_CARDS);
        Texts found;
        for (int m = 0; m < session.smsList().GetCount(); ++m)
            found.push_back(content(session.smsList(), m));
        const auto beyond = beyondRecipients.find(kMobileFields[i].stored);
        Texts expected =
            beyond == beyondRecipients.end() ? kMobileFields[i].recipients : beyond->second;
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, found);
        if (expected.empty()) {
            ++noneFound;
            ASSERT_EQ(noneFound, boxes.calls().size());
            EXPECT_EQ("没有找到满足条件的短信!", boxes.calls().back().text);
        }
    }
    ASSERT_EQ(noneFound, boxes.calls().size());

    // From a message back to the cards: every company card that shows
    // 13911112222, and the person of 139 8888 7777.
    auto cardsOf = [&](const char* to, int command, auto& list) {
        ws->setCurrentIndex(CMainWorkspaceWnd::SMSPage);
        tree->LoadFolder(tree->systemItem(SmsOutbox));
        tree->setCurrentItem(tree->systemItem(SmsOutbox));
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (session.smsList()
                    .FindByUID(view->model()->numberOfRow(r))
                    ->GetField(CSMSRecord::Content) == to)
                selectRows({r});
        triggerAction(*frame, command);
        Texts names;
        for (int c = 0; c < list.GetCount(); ++c)
            if (list.GetAt(c)->GetMark() == 1)
                names.emplace_back(list.GetAt(c)->GetField(0));
        return names;
    };
    EXPECT_EQ(Texts({"139 1111 2222", "139 1111 2222 13700000000", "13911112222 13700000000",
                     "010-12345678 13911112222"}),
              cardsOf("13911112222", ID_FIND_UNIT_CARDS_OF_SMS, session.unitCards()));
    EXPECT_EQ(Texts({"+86 137 0000 1111 ;139 8888 7777", "139 8888 7777"}),
              cardsOf("13988887777", ID_FIND_PERS_CARDS_OF_SMS, session.persCards()));
    EXPECT_EQ(noneFound, boxes.calls().size());
}

// A click (on the folder or its expand box) and a key's release show a
// folder; a drag and the focus coming in show none. Delete, drafts and sent
// messages write to the folder shown.
class SmsFolderTruthTest : public SmsCommandsTest {
protected:
    void SetUp() override {
        folders.Add("客户.北京");
        SmsCommandsTest::SetUp();
        fillFile(tree->systemFolderRef(SmsDrafts), {"draft 1", "draft 2"});
        fillFile(tree->systemFolderRef(SmsOutbox), {"sent 1", "sent 2", "sent 3"});
        fillFile(clients(), {"client"});
    }
    SmsFolderRef clients() const { return {dir.path(), "客户", makeSMSFileName("客户")}; }
    static void fillFile(const SmsFolderRef& folder, std::initializer_list<const char*> texts) {
        CSMSList l;
        for (const char* t : texts)
            l.Add(message("13800000000", t), -1);
        ASSERT_TRUE(saveSMSFolderFile(l, folder).ok());
    }
    static Texts onDisk(const SmsFolderRef& folder) {
        CSMSList l;
        loadSMSFolderFile(l, folder);
        Texts out;
        for (int i = 0; i < l.GetCount(); ++i)
            out.push_back(content(l, i));
        return out;
    }
    // The messages in the list's rows, top to bottom.
    Texts listed() {
        Texts out;
        for (int row = 0; row < view->model()->rowCount(); ++row)
            out.push_back(content1(session.smsList().FindByUID(view->grid()->GetRowID(row))));
        return out;
    }
    static std::string content1(const CSMSRecord* r) {
        return r ? r->GetField(CSMSRecord::Content) : std::string("?");
    }
    QPoint centre(QTreeWidgetItem* item) const { return tree->visualItemRect(item).center(); }
    void deleteTopRow() {
        selectRows({0});
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        triggerAction(*frame, ID_DELETE_SMS);
    }
    void saveDraft(const std::string& text) {
        frame->smsCommands()->runCompose = [text](CSMSSendDlg& dlg) {
            dlg.show();
            findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdContent)
                ->setPlainText(toQString(text));
            dlg.OnSaveDraft();
        };
        triggerAction(*frame, ID_SEND_NEW_SMS);
    }
};

// A folder dragged across the tree is shown where it was: no window takes
// the drag, and it chooses no folder.
TEST_F(SmsFolderTruthTest, ADragAcrossTheTreeChangesNothing) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsOutbox)));
    ASSERT_EQ(3, view->model()->rowCount());
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsOutbox)));
    QTest::mouseMove(tree->viewport(), centre(tree->systemItem(SmsDrafts)));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsDrafts)));
    EXPECT_EQ(tree->systemItem(SmsOutbox), tree->currentItem());
    EXPECT_EQ(tree->systemItem(SmsOutbox), tree->shownItem());
    EXPECT_EQ(Texts({"sent 1", "sent 2", "sent 3"}), listed());

    deleteTopRow();
    saveDraft("draft 3");
    EXPECT_EQ(Texts({"sent 2", "sent 3"}), listed());
    EXPECT_EQ(Texts({"draft 1", "draft 2", "draft 3"}), onDisk(tree->systemFolderRef(SmsDrafts)));
    EXPECT_EQ(Texts({"sent 2", "sent 3"}), onDisk(tree->systemFolderRef(SmsOutbox)));
    EXPECT_EQ(Texts({"sent 1"}), onDisk(tree->systemFolderRef(SmsRecycleBin)));
}

TEST_F(SmsFolderTruthTest, TheExpandArrowShowsTheFolderItOpens) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsOutbox)));
    ASSERT_EQ(3, view->model()->rowCount());
    QTreeWidgetItem* clientsItem = tree->topLevelFolder("客户");
    ASSERT_EQ(1, clientsItem->childCount());
    const QRect rect = tree->visualItemRect(clientsItem);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
    ASSERT_TRUE(clientsItem->isExpanded());
    EXPECT_EQ(clientsItem, tree->currentItem());
    EXPECT_EQ(clientsItem, tree->shownItem());
    EXPECT_EQ(Texts({"client"}), listed());

    deleteTopRow();
    EXPECT_EQ(Texts({"sent 1", "sent 2", "sent 3"}), onDisk(tree->systemFolderRef(SmsOutbox)));
    EXPECT_EQ(Texts{}, onDisk(clients()));
}

TEST_F(SmsFolderTruthTest, FocusAndKeysShowTheFolderTheyMakeCurrent) {
    // Tabbing into a tree without a current folder chooses none: the list
    // stays empty, and the key's release loads nothing.
    ASSERT_EQ(nullptr, tree->currentItem());
    QFocusEvent tabbedIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(tree, &tabbedIn);
    QTest::keyRelease(tree, Qt::Key_Tab);
    EXPECT_EQ(nullptr, tree->currentItem());
    EXPECT_EQ(nullptr, tree->shownItem());
    EXPECT_EQ(0, session.smsList().GetCount());
    EXPECT_EQ(0, view->model()->rowCount());

    // The first arrow key from there chooses the first folder, shown once
    // the key stays up (a busy machine may be late with that wait).
    QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->systemItem(SmsDrafts), tree->currentItem());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tree->shownItem() == tree->systemItem(SmsDrafts); }, 5000));
    EXPECT_EQ(Texts({"draft 1", "draft 2"}), listed());

    saveDraft("draft 3");
    EXPECT_EQ(Texts({"draft 3", "draft 1", "draft 2"}), listed());
    deleteTopRow();
    EXPECT_EQ(Texts({"draft 1", "draft 2"}), onDisk(tree->systemFolderRef(SmsDrafts)));
    EXPECT_EQ(Texts({"draft 3"}), onDisk(tree->systemFolderRef(SmsRecycleBin)));

    // The arrow key moves to the outbox and shows it when it goes up.
    QTest::keyPress(tree, Qt::Key_Down);
    EXPECT_EQ(tree->systemItem(SmsOutbox), tree->currentItem());
    EXPECT_EQ(tree->systemItem(SmsDrafts), tree->shownItem());
    EXPECT_EQ(2, view->model()->rowCount());
    QTest::keyRelease(tree, Qt::Key_Down);
    // The release is taken once no press follows it at once (a busy machine
    // may be late with that wait).
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tree->shownItem() == tree->systemItem(SmsOutbox); }, 5000));
    EXPECT_EQ(3, view->model()->rowCount());
    deleteTopRow();
    EXPECT_EQ(Texts({"sent 2", "sent 3"}), onDisk(tree->systemFolderRef(SmsOutbox)));
    EXPECT_EQ(Texts({"draft 1", "draft 2"}), onDisk(tree->systemFolderRef(SmsDrafts)));
}

TEST_F(SmsFolderTruthTest, ASentMessageGoesToTheOutboxListOnlyWhenTheOutboxIsShown) {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
    SmsTestGateway gateway;
    gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}})});
    CCardFileHeader header;
    std::copy_n("13912345678", 11, header.smsMobile.begin());
    std::copy_n("secret", 6, header.smsPassword.begin());
    frame.reset();
    SmsComposeContext& c = host.sms.compose;
    c.header = &header;
    c.clock = [] { return at(2011, 3, 21, 10); };
    c.gateway = defaultSmsGatewaySettings(dir.path() / "Velmoran.SYS");
    c.gateway.builtinHosts = {{"127.0.0.1", gateway.port()}};
    c.gateway.connectTimeoutMs = 2000;
    c.gateway.readTimeoutMs = 2000;
    c.loadKeywords = [] { return SmsKeywordState{"9999999999", "1", {"中奖"}}; };
    c.notice = [](QWidget*, bool, bool&) { return static_cast<int>(msgbox::IdOk); };
    SmsCommandsTest::SetUp();
    auto send = [&](const char* text) {
        frame->smsCommands()->runCompose = [&, text](CSMSSendDlg& dlg) {
            dlg.show();
            dlg.addRow("13800000000", "张三");
            findByResourceId<QPlainTextEdit>(&dlg, CSMSSendDlg::IdContent)
                ->setPlainText(toQString(text));
            ScriptedMessageBoxes boxes;
            dlg.OnSend();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg.isBusy(); }, 20000));
        };
        triggerAction(*frame, ID_SEND_NEW_SMS);
    };

    // With the drafts shown, a sent message goes to the outbox file only.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsDrafts)));
    send("sent 4");
    EXPECT_EQ(Texts({"draft 1", "draft 2"}), listed());
    EXPECT_EQ(Texts({"sent 1", "sent 2", "sent 3", "sent 4"}),
              onDisk(tree->systemFolderRef(SmsOutbox)));

    // With the outbox shown, the next message joins its list.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre(tree->systemItem(SmsOutbox)));
    send("sent 5");
    EXPECT_EQ(Texts({"sent 5", "sent 1", "sent 2", "sent 3", "sent 4"}), listed());
    deleteTopRow();
    EXPECT_EQ(Texts({"sent 1", "sent 2", "sent 3", "sent 4"}),
              onDisk(tree->systemFolderRef(SmsOutbox)));
    EXPECT_EQ(Texts({"draft 1", "draft 2"}), onDisk(tree->systemFolderRef(SmsDrafts)));
    frame.reset(); // before the header it reads
}

} // namespace
