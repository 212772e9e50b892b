// The exchange commands driven as a user would: the export wizard and the
// confirmation sheet through ModalScript, the questions through the
// message-box seam, the password and file dialogs through their seams.
#include "mainframe/ExchangeCommands.h"
#include "app/CardStoreSession.h"
#include "app/LocalUserResource.h"
#include "app/StartupProgressDlg.h"
#include "app/StoreFrameHost.h"
#include "data/AppPaths.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/RecordFields.h"
#include "data/StoreKeys.h"
#include "data/ThreeLevelArray.h"
#include "data/ValueList.h"
#include "edit/CardImportSheet.h"
#include "edit/EditResource.h"
#include "edit/PersEditRelationItsDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/PhotoFiles.h"
#include "exchange/CardExportSheet.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ImportMapping.h"
#include "exchange/ImportPersSheet.h"
#include "exchange/ImportResource.h"
#include "exchange/TextExport.h"
#include "exchange/VCard.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/GfxListCtrl.h"
#include "mainframe/ImportCommands.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "panes/DetailPanes.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "sms/SMSSendDlg.h"
#include "tests/gui/FileDialogPick.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/TriggerAction.h"

#include "Pallix/src/GbkText.h"

#include "data/PhoneNumbers.h"
#include "tests/support/CardAtStoreLimit.h"
#include "tests/support/Outcome.h"
#include "tests/support/SealedFolder.h"
#include "tests/support/TempDir.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWizard>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Fields = std::map<int, std::string>;

class ExchangeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vm_exch_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        initFileHeader(header);
        makeFileID(header.fileID.data());
        makeSessionKey(header.sessionKey.data(), "login", 5, header.userTag.data(), 4);
        wireStoreCards(host, session);
        host.exchange.storeHeader = &header;
        host.exchange.defaultPassword = [] { return std::string(); };
        host.exchange.dataFolder = dir;
    }
    void TearDown() override {
        frame.reset();
        fs::remove_all(dir);
    }

    template <class List>
    static int add(List& list, const Fields& fields) {
        typename std::remove_reference_t<decltype(*list.GetAt(0))> card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        int number = list.Add(card, -1);
        list.FindByUID(number)->SetMark(1);
        return number;
    }
    int pers(const Fields& f) { return add(session.persCards(), f); }
    int unit(const Fields& f) { return add(session.unitCards(), f); }

    void open() {
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        commands = frame->exchangeCommands();
        ws = frame->workspace();
        QApplication::processEvents();
        commands->askFilePassword = [this](const std::string&, const std::string&,
                                           QWidget*) -> std::optional<std::string> {
            ++passwordAsked;
            if (passwords.empty())
                return std::nullopt;
            std::optional<std::string> next = passwords.front();
            passwords.pop_front();
            return next;
        };
    }
    CCardListView& view(int page) const {
        return page == 0 ? static_cast<CCardListView&>(*ws->persListView()) : *ws->unitListView();
    }
    void select(int page, std::initializer_list<int> numbers) {
        CCardListView& v = view(page);
        v.grid()->clearSelection();
        for (int n : numbers)
            for (int r = 0; r < v.model()->rowCount(); ++r)
                if (v.model()->numberOfRow(r) == n)
                    v.grid()->selectionModel()->select(v.model()->index(r, 0),
                                                       QItemSelectionModel::Select |
                                                           QItemSelectionModel::Rows);
    }
    // Next, Next, the file name, Finish.
    static ModalScript::Action wizardTo(std::string name,
                                        std::function<void(CCardExportSheet&)> step3 = {},
                                        std::function<void(CCardExportSheet&)> step2 = {}) {
        return [name, step3, step2](QWidget* w) {
            auto* sheet = static_cast<CCardExportSheet*>(w);
            sheet->button(QWizard::NextButton)->click();
            if (step2)
                step2(*sheet);
            sheet->button(QWizard::NextButton)->click();
            findByResourceId<QLineEdit>(&sheet->fileFields, 1290)->setText(toQString(name));
            if (step3)
                step3(*sheet);
            sheet->button(QWizard::FinishButton)->click();
        };
    }
    static void confirmOk(QWidget* s) { static_cast<CCardImportSheet*>(s)->okButton()->click(); }
    // The vCard import of files, confirmed with OK; the texts of its boxes.
    std::vector<std::string> importVCards(std::vector<fs::path> files) {
        commands->askVCardFiles = [files](QWidget*) { return files; };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmOk);
        QTimer::singleShot(0, [&] { triggerAction(*frame, ID_IMPORT_VCARD); });
        runModal(script);
        QTest::qWait(20);
        std::vector<std::string> texts;
        for (const auto& call : boxes.calls())
            texts.push_back(call.text);
        return texts;
    }
    static std::string field(const CPersCard* c, int f) { return std::string(c->GetField(f)); }
    // An export command through its wizard with the file name, confirmed
    // with OK; it ends with its one message.
    void exportAs(int command, const char* name) {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardExportSheet::kDialogId, wizardTo(name));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, command);
        runModal(script);
        ASSERT_TRUE(script.finished());
        ASSERT_EQ(1u, boxes.calls().size()) << name;
    }
    // The CSV import command on a file whose first row holds the titles,
    // through the wizard and the confirmation sheet; the texts of its boxes.
    std::vector<std::string> importCsv(const fs::path& file) {
        frame->importCommands()->askOpenFile = [file](const std::string&, QWidget*) {
            return std::optional<fs::path>(file);
        };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, [](QWidget* w) {
            auto* wizard = static_cast<CImportPersSheet*>(w);
            QTest::mouseClick(findByResourceId<QAbstractButton>(wizard, IDC_IMPORT_CSV),
                              Qt::LeftButton);
            findByResourceId<QCheckBox>(wizard, IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
        });
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_IMPORT_CSV);
        runModal(script);
        EXPECT_TRUE(script.finished());
        std::vector<std::string> texts;
        for (const auto& call : boxes.calls())
            texts.push_back(call.text);
        return texts;
    }
    // The cells of a line as a spreadsheet reads them: a quoted cell may hold
    // the separator, and "" stands for one quote.
    static std::vector<std::string> cellsOf(const std::string& line, char separator) {
        std::vector<std::string> cells(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && separator == ',') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"')
                    cells.back() += line[++i];
                else
                    quoted = !quoted;
            } else if (c == separator && !quoted) {
                cells.emplace_back();
            } else if (c != '\r' || quoted) {
                cells.back() += c;
            }
        }
        return cells;
    }
    std::vector<std::string> lines(const char* file) const {
        std::ifstream in(dir / file, std::ios::binary);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    fs::path dir;
    CCardFileHeader header;
    CCardStoreSession session;
    C3LArray& regions = session.settingsStore().regions;
    CFolderPathList& persFolders = session.settingsStore().persFolders;
    CFolderPathList& unitFolders = session.settingsStore().unitFolders;
    CFolderPathList& smsFolders = session.settingsStore().smsFolders;
    FrameHost host;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CExchangeCommands* commands = nullptr;
    CMainWorkspaceWnd* ws = nullptr;
    std::deque<std::optional<std::string>> passwords;
    int passwordAsked = 0;
};

// The own card whose row is selected too (a card of the list that carries
// its ID) goes into the file once, as the own card, and the message counts
// the cards the file holds.
TEST_F(ExchangeCommandsTest, VmxWritesTheOwnCardOnceWhenItsRowIsSelectedToo) {
    CPersCard own;
    own.SetField(PF_NAME, "张三");
    own.SetField(PF_CARD_ID, "OW-NERID");
    session.persCards().SetOwnCard(own);
    const int again = pers({{PF_NAME, "张三"}, {PF_CARD_ID, "OW-NERID"}});
    const int li = pers({{PF_NAME, "李四"}, {PF_CARD_ID, "LI-SIIDX"}});
    CUnitCard ownUnit;
    ownUnit.SetField(UF_NAME, "acme");
    ownUnit.SetField(UF_CARD_ID, "AC=MEIDX");
    session.unitCards().SetOwnCard(ownUnit);
    const int acme = unit({{UF_NAME, "acme"}, {UF_CARD_ID, "AC=MEIDX"}});
    open();
    select(0, {again, li});
    select(1, {acme});
    ws->setCurrentIndex(0);
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(CCardExportSheet::kDialogId, wizardTo("cards"));
    script.on(CCardImportSheet::kDialogId, confirmOk);
    passwords = {std::string("pw")};
    triggerAction(*frame, ID_EXPORT_EXCHANGE_FILE);
    runModal(script);
    EXPECT_TRUE(script.unexpected().empty());
    const fs::path file = dir / "cards.VMX";
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ(gbk::format("名片导出成功: 个人名片=%d,单位名片=%d\n名片文件=[%s]", 2, 1,
                          gbkFromPath(file).c_str()),
              boxes.calls()[0].text);

    CCardFileHeader read;
    ASSERT_TRUE(readFileHeader(read, file).ok());
    makeSessionKey(read.sessionKey.data(), "pw", 2, read.userTag.data(), 4);
    CPersCardList backPers;
    CUnitCardList backUnits;
    const CardStoreReadResult back = readFileData(backPers, backUnits, file, read);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value, 3);
    EXPECT_EQ("张三", field(backPers.GetOwnCard(), PF_NAME));
    ASSERT_EQ(1, backPers.GetCount());
    EXPECT_EQ("李四", field(backPers.GetAt(0), PF_NAME));
    // The company page was never opened, so its own card stays out: the
    // selected card with its ID is written in its place, not lost.
    EXPECT_EQ("", std::string(backUnits.GetOwnCard()->GetField(UF_NAME)));
    ASSERT_EQ(1, backUnits.GetCount());
    EXPECT_EQ("acme", std::string(backUnits.GetAt(0)->GetField(UF_NAME)));

    // The vCard export of the same rows holds each card once too.
    exportAs(ID_EXPORT_VCARD, "cards");
    CPersCardList vcards;
    ASSERT_EQ(2, readVCardFile(dir / "cards.VCF", vcards));
    EXPECT_EQ("张三", field(vcards.GetAt(0), PF_NAME));
    EXPECT_EQ("李四", field(vcards.GetAt(1), PF_NAME));
}

TEST_F(ExchangeCommandsTest, VmxRoundTripAsksPasswordsThreeTimesAndConvertsRelations) {
    CPersCard own;
    own.SetField(PF_NAME, "张三");
    own.SetField(PF_CARD_ID, "OW-NERID");
    session.persCards().SetOwnCard(own);
    const int li = pers({{PF_NAME, "李四"},
                         {PF_MY_RELATION, "同事"},
                         {PF_CARD_ID, "LI-SIIDX"},
                         {PF_PHOTO, "../../x.png"}});
    pers({{PF_NAME, "不选"}});
    const int acme = unit({{UF_NAME, "acme"}, {UF_CONTACT, "李四"}});
    open();
    select(0, {li});
    select(1, {acme});
    ws->setCurrentIndex(0);

    // Export with a protection password.
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        // The relations and the system fields (the card IDs) go too.
        script.on(CCardExportSheet::kDialogId, wizardTo("cards", {}, [](CCardExportSheet& s) {
                      findByResourceId<QAbstractButton>(&s.cardFields, 1277)->click();
                      findByResourceId<QAbstractButton>(&s.cardFields, 1281)->click();
                  }));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        passwords = {std::string("pw")};
        triggerAction(*frame, ID_EXPORT_EXCHANGE_FILE);
        runModal(script);
        EXPECT_TRUE(script.unexpected().empty());
        ASSERT_EQ(1u, boxes.calls().size());
        EXPECT_EQ(gbk::format("名片导出成功: 个人名片=%d,单位名片=%d\n名片文件=[%s]", 2, 1,
                              gbkFromPath(dir / "cards.VMX").c_str()),
                  boxes.calls()[0].text);
    }
    const fs::path file = dir / "cards.VMX";
    ASSERT_TRUE(fs::exists(file));

    // Three wrong tries, Cancel included, end the import.
    const int before = session.persCards().GetCount();
    {
        ScriptedMessageBoxes boxes;
        passwords = {std::string("x"), std::nullopt, std::string("y")};
        EXPECT_EQ(0, commands->ImportExchangeFile(file));
        ASSERT_EQ(4u, boxes.calls().size());
        EXPECT_EQ("[文件保护密码]不正确,请重新输入...", boxes.calls()[0].text);
        EXPECT_EQ("文件受密码保护,必须输入密码!", boxes.calls()[1].text);
        EXPECT_EQ("文件保护密码输入次数过多,不允许打开该名片文件.", boxes.calls()[3].text);
        EXPECT_EQ(before, session.persCards().GetCount());
    }

    // Right on the third try, from another store: the relations are converted.
    makeFileID(header.fileID.data());
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmOk);
        passwords = {std::string("a"), std::string("b"), std::string("pw")};
        int result = 0;
        QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(file); });
        runModal(script);
        QTest::qWait(20);
        EXPECT_EQ(1, result);
        ASSERT_GE(boxes.calls().size(), 4u);
        EXPECT_EQ("该名片文件来自[张三],建议将个人名片中属性<与自己关系>进行自动转换,"
                  "你确认需要转换吗?(Y/N)",
                  boxes.calls()[2].text);
        EXPECT_EQ(boxes.calls().back().text,
                  "VMX格式名片导入: 文件名=[" + gbkFromPath(file) +
                      "],个人名片=[2],单位名片=[1]! 刷新后才显示新导入名片!");
    }
    ASSERT_EQ(before + 2, session.persCards().GetCount());
    const CPersCard* own2 = session.persCards().GetAt(before);
    EXPECT_EQ("张三", field(own2, PF_NAME));
    EXPECT_EQ("", field(own2, PF_MY_RELATION));
    const CPersCard* li2 = session.persCards().GetAt(before + 1);
    EXPECT_EQ("李四", field(li2, PF_NAME));
    EXPECT_EQ("", field(li2, PF_MY_RELATION));
    EXPECT_EQ("2", field(li2, PF_SOURCE));
    // The card ID was taken: a new one. The photo name stays as read.
    EXPECT_NE("LI-SIIDX", field(li2, PF_CARD_ID));
    EXPECT_EQ("../../x.png", field(li2, PF_PHOTO));
    CValueList circle;
    circle.Parse(kListRecords, li2->GetField(PF_HIS_RELATIONS));
    ValueFields f;
    ASSERT_EQ(5, circle.GetFields(0, f));
    EXPECT_EQ("同事", f[0]);
    EXPECT_EQ("张三", f[1]);
    EXPECT_EQ("个人", f[2]);
    EXPECT_EQ("OW-NERID", f[4]);
}

// A card an edit made too large for a record (the store's next write cuts
// it) never stops an export: the file gets it cut as the store would, and
// the box names it.
TEST_F(ExchangeCommandsTest, VmxExportCutsACardTooLargeForARecordAndNamesIt) {
    CPersCard own;
    own.SetField(PF_NAME, "我");
    own.SetField(PF_NOTES, std::string(70000, 'x'));
    session.persCards().SetOwnCard(own);
    ASSERT_FALSE(session.persCards().GetOwnCard()->FitsInStore());
    open();
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdYes); // nothing selected: the own cards only
    ModalScript script;
    script.on(CCardExportSheet::kDialogId,
              wizardTo(gbkFromPath(dir / "big"), [](CCardExportSheet& s) {
                  findByResourceId<QAbstractButton>(&s.fileFields, 1288)->click();
              }));
    script.on(CCardImportSheet::kDialogId, confirmOk);
    triggerAction(*frame, ID_EXPORT_EXCHANGE_FILE);
    runModal(script);
    ASSERT_EQ(2u, boxes.calls().size());
    const std::string& told = boxes.calls()[1].text;
    EXPECT_EQ(told.rfind("名片导出成功: 个人名片=1,单位名片=0", 0), 0u) << told;
    EXPECT_NE(told.find("\n名片[我](备注截去末尾"), std::string::npos) << told;
    EXPECT_NE(told.find("的内容超过了单张名片的存储上限, 已将其中最长的文字截短后导出."),
              std::string::npos)
        << told;
    // The card in memory is left to the store's own write.
    EXPECT_FALSE(session.persCards().GetOwnCard()->FitsInStore());
    ASSERT_TRUE(fs::exists(dir / "big.VMX"));
}

TEST_F(ExchangeCommandsTest, VmxWithoutPasswordOpensWithoutAsking) {
    pers({{PF_NAME, "甲"}});
    open();
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes); // nothing selected: go on
        ModalScript script;
        script.on(CCardExportSheet::kDialogId,
                  wizardTo("/" + gbkFromPath(dir / "own"), [](CCardExportSheet& s) {
                      findByResourceId<QAbstractButton>(&s.fileFields, 1288)->click();
                  }));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_EXCHANGE_FILE);
        runModal(script);
        EXPECT_EQ(0, passwordAsked);
        ASSERT_EQ(2u, boxes.calls().size());
        // No own card has a name: nothing to write.
        EXPECT_EQ("选中的名片记录个数为: 0,无法导出.", boxes.calls()[1].text);
    }
    CPersCard own;
    own.SetField(PF_NAME, "我");
    session.persCards().SetOwnCard(own);
    bool noteShown = false;
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        script.on(CCardExportSheet::kDialogId,
                  wizardTo(gbkFromPath(dir / "own"), [&noteShown](CCardExportSheet& s) {
                      auto* box = findByResourceId<QAbstractButton>(&s.fileFields, 1288);
                      // The group holds its one check box and no note.
                      for (QLabel* l : box->parentWidget()->findChildren<QLabel*>())
                          noteShown =
                              noteShown ||
                              (l->isVisible() && fromQString(l->text()).find("本程序内置的密码") !=
                                                     std::string::npos);
                      box->click();
                  }));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_EXCHANGE_FILE);
        runModal(script);
    }
    EXPECT_FALSE(noteShown);
    ASSERT_TRUE(fs::exists(dir / "own.VMX"));
    EXPECT_EQ(fs::status(dir / "own.VMX").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmOk);
        int result = 0;
        QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(dir / "own.VMX"); });
        runModal(script);
        QTest::qWait(20);
        EXPECT_EQ(1, result);
        EXPECT_EQ(0, passwordAsked);
        ASSERT_EQ(2u, boxes.calls().size());
        EXPECT_EQ("该名片文件来自[我],属于自己保存的个人/单位名片.", boxes.calls()[0].text);
    }
    // A missing file stops without a word; a bad header names the fault.
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(0, commands->ImportExchangeFile(dir / "none.VMX"));
    std::ofstream(dir / "bad.VMX") << "short";
    EXPECT_EQ(0, commands->ImportExchangeFile(dir / "bad.VMX"));
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("错误提示", boxes.calls()[0].caption);
}

// The password that stands for none is the built-in one unless a site's
// Velmoran.INI names its own: a built-in password is a setting with that
// default, never written back by the program.
TEST(ExchangeDefaultPasswordTest, TheBuiltInOneUnlessTheSettingsFileNamesAnother) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "not named");
        const TempDir folder;
        CCardStoreSession session;
        session.paths() = buildAppPaths(folder.path());
        std::ofstream(session.paths().settingsPath)
            << (named ? "[General]\r\nVMXDefaultPassword=site\r\n" : "[General]\r\n");
        ScriptedMessageBoxes boxes;
        session.LoadSettings();
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(storeFrameHost(session).exchange.defaultPassword(),
                  named ? std::string("site") : std::string(storekeys::kDefaultPassword));
    }
}

} // namespace

namespace {

// The sheet shown for a format and taken to its third step, the file page.
void showFilePage(CCardExportSheet& sheet, int format) {
    sheet.exportFormat = format;
    sheet.show();
    QApplication::processEvents();
    sheet.next();
    sheet.next();
}

TEST(CardExportSheetTest, FileNamesGetTheExtensionAndTheDataFolder) {
    struct Case {
        const char* typed;
        const char* completed;
    } cases[] = {
        {"cards", "cards.TXT"}, {"cards.", "cards.TXT"}, {"cards.txt", "cards.txt"},
        {"a.b", "a.b.TXT"},     {".TXT", ".TXT.TXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.completed, completeExportName(c.typed, ".TXT")) << c.typed;
    EXPECT_EQ(fs::path("/data/out/cards.TXT"), exportPathOf("out/cards.TXT", "/data"));
    EXPECT_EQ(fs::path("/x/cards.CSV"), exportPathOf("/x/cards.CSV", "/data"));
    // The rule reads the whole name, its folder included.
    EXPECT_EQ(fs::path("/data/sub/.TXT"), exportFileOf("sub/.TXT", "/data", ".TXT"));
    EXPECT_EQ(fs::path("/data/.TXT.TXT"), exportFileOf(".TXT", "/data", ".TXT"));
    EXPECT_EQ(fs::path("/data/out/cards.TXT"), exportFileOf("out/cards", "/data", ".TXT"));
}

// Step 2 offers each kind's attributes in group order, by tag, and a VMX
// export starts with both "名片信息" groups chosen.
TEST(CardExportSheetTest, AttributeListsFollowTheGroupTables) {
    auto tags = [](std::initializer_list<std::pair<int, int>> ranges) {
        std::vector<int> all;
        for (auto [from, to] : ranges)
            for (int t = from; t <= to; ++t)
                all.push_back(t);
        return all;
    };
    const std::vector<int> persCard = tags({{1, 9}, {13, 20}});
    const std::vector<int> unitCard = tags({{1, 3}, {5, 17}});
    std::vector<int> pers = persCard;
    for (int t : tags({{161, 163},
                       {166, 167},
                       {169, 179},
                       {51, 58},
                       {60, 60},
                       {64, 66},
                       {69, 73},
                       {201, 201},
                       {205, 205},
                       {103, 103},
                       {105, 105},
                       {121, 128}}))
        pers.push_back(t);
    std::vector<int> unit = unitCard;
    for (int t : tags({{51, 56}, {58, 67}, {201, 201}, {103, 103}, {105, 105}, {121, 128}}))
        unit.push_back(t);

    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    sheet.show();
    QApplication::processEvents();
    sheet.button(QWizard::NextButton)->click();
    const std::vector<int>* want[2] = {&pers, &unit};
    for (int kind = 0; kind < 2; ++kind) {
        QListWidget* list = sheet.cardFields.list(kind);
        std::vector<int> shown;
        for (int row = 0; row < list->count(); ++row)
            shown.push_back(list->item(row)->data(Qt::UserRole).toInt());
        EXPECT_EQ(*want[kind], shown) << kind;
    }
    EXPECT_EQ(toQString("即时通信"), sheet.cardFields.list(0)->item(16)->text());
    EXPECT_EQ(toQString("单位UID"), sheet.cardFields.list(1)->item(41)->text());
    sheet.button(QWizard::NextButton)->click();
    EXPECT_EQ(persCard, sheet.cardFields.persTags);
    EXPECT_EQ(unitCard, sheet.cardFields.unitTags);
}

// The attribute lists take single items only: Ctrl+A selects nothing more,
// and a drag from one entry over the others toggles none of them, so the
// attributes of groups left off stay out of the export.
TEST(CardExportSheetTest, AttributeListsTakeSingleItemsOnly) {
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    sheet.show();
    QApplication::processEvents();
    sheet.button(QWizard::NextButton)->click();
    QListWidget* list = sheet.cardFields.list(0);
    const int chosen = static_cast<int>(list->selectedItems().size());
    ASSERT_GT(chosen, 0);
    ASSERT_LT(chosen, list->count());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(chosen, list->selectedItems().size());

    // Press on the first unchosen entry, move over the next three, release.
    const int from = chosen;
    ASSERT_LT(from + 3, list->count());
    const QPoint start = list->visualItemRect(list->item(from)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, start);
    for (int row = from + 1; row <= from + 3; ++row) {
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
    }
    const QPoint end = list->visualItemRect(list->item(from + 3)).center();
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, end);
    EXPECT_EQ(chosen + 1, list->selectedItems().size());
    EXPECT_TRUE(list->item(from)->isSelected());
    for (int row = from + 1; row <= from + 3; ++row)
        EXPECT_FALSE(list->item(row)->isSelected()) << row;
}

TEST(CardExportSheetTest, StepsRefuseWhatTheFormatCannotDo) {
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    sheet.exportFormat = kExportTXT;
    sheet.cardKind = 1;
    sheet.show();
    QApplication::processEvents();
    // The wizard's Help is there, at the right, and disabled.
    QAbstractButton* help = findByResourceId<QAbstractButton>(&sheet, IDHELP);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(toQString("帮助"), help->text());
    EXPECT_TRUE(help->isVisible());
    EXPECT_FALSE(help->isEnabled());
    EXPECT_GT(help->x(), sheet.button(QWizard::CancelButton)->x());
    // Step 1: TXT of company cards offers only the own and selected company cards.
    EXPECT_FALSE(findByResourceId<QAbstractButton>(&sheet.selectCards, 1275)->isEnabled());
    EXPECT_TRUE(findByResourceId<QAbstractButton>(&sheet.selectCards, 1283)->isChecked());
    EXPECT_FALSE(findByResourceId<QAbstractButton>(&sheet.selectCards, 1302)->isEnabled());
    findByResourceId<QAbstractButton>(&sheet.selectCards, 1282)->click();
    findByResourceId<QAbstractButton>(&sheet.selectCards, 1283)->click();
    sheet.button(QWizard::NextButton)->click();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("请选择导出名片!", boxes.calls()[0].text);
    findByResourceId<QAbstractButton>(&sheet.selectCards, 1283)->click();
    sheet.button(QWizard::NextButton)->click();
    // Step 2: the company side with its card group selected, the personal side off.
    QListWidget* persList = sheet.cardFields.list(0);
    QListWidget* unitList = sheet.cardFields.list(1);
    EXPECT_FALSE(persList->isEnabled());
    EXPECT_EQ(16, unitList->selectedItems().size());
    findByResourceId<QAbstractButton>(&sheet.cardFields, 1284)->click(); // off
    EXPECT_EQ(0, unitList->selectedItems().size());
    sheet.button(QWizard::NextButton)->click();
    ASSERT_EQ(2u, boxes.calls().size());
    EXPECT_EQ("请设置名片属性!", boxes.calls()[1].text);
    unitList->item(0)->setSelected(true);
    sheet.button(QWizard::NextButton)->click();
    EXPECT_EQ(std::vector<int>{1}, sheet.cardFields.unitTags);
    // Step 3: an empty name, then a blank custom separator, are refused.
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ("请设置文件名!", boxes.calls().back().text);
    findByResourceId<QLineEdit>(&sheet.fileFields, 1290)->setText("cards");
    findByResourceId<QAbstractButton>(&sheet.fileFields, 1297)->click();
    findByResourceId<QLineEdit>(&sheet.fileFields, 1298)->setText(" ");
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ("请输入分隔符(不能为空格)!", boxes.calls().back().text);
    // Back to step 1 and forward again keeps what was chosen.
    sheet.back();
    sheet.back();
    sheet.next();
    sheet.next();
    EXPECT_EQ("cards", fromQString(findByResourceId<QLineEdit>(&sheet.fileFields, 1290)->text()));
    EXPECT_EQ(std::vector<int>{1}, sheet.cardFields.unitTags);
    findByResourceId<QLineEdit>(&sheet.fileFields, 1298)->setText("|");
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_EQ('|', sheet.fileFields.separatorChar);
    EXPECT_EQ(gbkFromPath(fs::temp_directory_path() / "cards.TXT"), sheet.exportPath);
}

// Outside TXT the custom separator box stays usable but read-only and empty;
// a refused Finish leaves the name box as typed, blanks and all.
TEST(CardExportSheetTest, TheSeparatorBoxIsReadOnlyAndTheNameStaysAsTyped) {
    for (int format : {kExportVMX, kExportVCF, kExportCSV}) {
        CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
        showFilePage(sheet, format);
        auto* separator = findByResourceId<QLineEdit>(&sheet.fileFields, 1298);
        EXPECT_TRUE(separator->isEnabled()) << format;
        EXPECT_TRUE(separator->isReadOnly()) << format;
        EXPECT_EQ(QString(), separator->text()) << format;
    }
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    showFilePage(sheet, kExportTXT);
    auto* name = findByResourceId<QLineEdit>(&sheet.fileFields, 1290);
    name->setText("  cards  ");
    findByResourceId<QAbstractButton>(&sheet.fileFields, 1297)->click();
    sheet.button(QWizard::FinishButton)->click();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("请输入分隔符(不能为空格)!", boxes.calls()[0].text);
    EXPECT_EQ(QStringLiteral("  cards  "), name->text());
}

// The TXT export's last step with a file name and the custom separator
// chosen; its separator box.
QLineEdit* showCustomSeparator(CCardExportSheet& sheet) {
    showFilePage(sheet, kExportTXT);
    findByResourceId<QLineEdit>(&sheet.fileFields, 1290)->setText("cards");
    QTest::mouseClick(findByResourceId<QAbstractButton>(&sheet.fileFields, 1297), Qt::LeftButton);
    return findByResourceId<QLineEdit>(&sheet.fileFields, 1298);
}

// A separator that is a character of the file's escapes ("\", "n", "C", a
// digit) is refused with a box naming them, and the sheet stays on its last
// step; a lower-case "c" is no part of any escape and is taken.
TEST(CardExportSheetTest, ASeparatorOfTheEscapesIsRefused) {
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    QLineEdit* separator = showCustomSeparator(sheet);
    auto* finish = sheet.button(QWizard::FinishButton);
    size_t shown = 0;
    for (const char* typed : {"4", "\\", "n", "C", "0"}) {
        SCOPED_TRACE(typed);
        separator->clear();
        QTest::keyClicks(separator, QString::fromLatin1(typed));
        QTest::mouseClick(finish, Qt::LeftButton);
        ASSERT_EQ(++shown, boxes.calls().size());
        EXPECT_EQ(textexport::kEscapeSeparatorRefusal, boxes.calls().back().text);
        EXPECT_EQ("提示", boxes.calls().back().caption);
        EXPECT_EQ(msgbox::Icon::Critical, boxes.calls().back().icon);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.currentPage(), &sheet.fileFields);
        EXPECT_EQ(QString::fromLatin1(typed), separator->text());
    }
    separator->clear();
    QTest::keyClicks(separator, QStringLiteral("c"));
    QTest::mouseClick(finish, Qt::LeftButton);
    EXPECT_EQ(shown, boxes.calls().size());
    EXPECT_EQ('c', sheet.fileFields.separatorChar);
}

// A control character pasted into the separator box (the import cannot take
// it, and "\5" of 0x05 would read the start of a backslash's "\5C") is
// refused as no separator.
TEST(CardExportSheetTest, APastedControlCharacterIsNoSeparator) {
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    QLineEdit* separator = showCustomSeparator(sheet);
    for (const char typed : {'\x05', '\x1F', '\x7F'}) {
        SCOPED_TRACE(static_cast<int>(typed));
        separator->clear();
        QApplication::clipboard()->setText(QString(QChar(typed)));
        separator->setFocus();
        QTest::keyClick(separator, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(QString(QChar(typed)), separator->text());
        QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
        ASSERT_FALSE(boxes.calls().empty());
        EXPECT_EQ("请输入分隔符(不能为空格)!", boxes.calls().back().text);
        EXPECT_TRUE(sheet.isVisible());
    }
}

// The file name holds 512 GBK bytes and the custom separator one, as typed:
// 300 Han characters leave 256 in the name, and no Han character goes into
// the separator, whose one ASCII character is taken. Choosing the custom
// separator leaves the focus on its radio button.
TEST(CardExportSheetTest, TheNameAndSeparatorBoxesHoldGbkBytes) {
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    showFilePage(sheet, kExportTXT);
    auto* name = findByResourceId<QLineEdit>(&sheet.fileFields, 1290);
    name->setFocus();
    const auto typeHan = [](QWidget* box, int count) {
        for (int i = 0; i < count; ++i)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(QChar(0x4E2D)),
                                Qt::NoModifier);
    };
    typeHan(name, 300);
    EXPECT_EQ(256, name->text().size());
    // Choosing the custom separator makes its box editable; the focus stays
    // on the radio button clicked.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* custom = findByResourceId<QAbstractButton>(&sheet.fileFields, 1297);
    QTest::mouseClick(custom, Qt::LeftButton);
    auto* separator = findByResourceId<QLineEdit>(&sheet.fileFields, 1298);
    EXPECT_TRUE(custom->isChecked());
    EXPECT_FALSE(separator->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), custom);
    separator->setFocus();
    typeHan(separator, 1);
    EXPECT_EQ(QString(), separator->text());
    QTest::keyClicks(separator, QStringLiteral("||"));
    EXPECT_EQ(QStringLiteral("|"), separator->text());
}

// The euro sign is the one byte from 0x80 on that the separator box holds;
// it is no lead byte, so it separates the cells (its escape sign-extended).
TEST(CardExportSheetTest, TheEuroSignIsACustomSeparator) {
    ScriptedMessageBoxes boxes;
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    showFilePage(sheet, kExportTXT);
    findByResourceId<QLineEdit>(&sheet.fileFields, 1290)->setText("cards");
    findByResourceId<QAbstractButton>(&sheet.fileFields, 1297)->click();
    auto* separator = findByResourceId<QLineEdit>(&sheet.fileFields, 1298);
    separator->setFocus();
    QTest::sendKeyEvent(QTest::Click, separator, Qt::Key_unknown, QString(QChar(0x20AC)),
                        Qt::NoModifier);
    ASSERT_EQ(QString(QChar(0x20AC)), separator->text());
    sheet.button(QWizard::FinishButton)->click();
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ('\x80', sheet.fileFields.separatorChar);
    EXPECT_EQ(gbkFromPath(fs::temp_directory_path() / "cards.TXT"), sheet.exportPath);
}

// The title bar names the step shown, going forward and back; the pages
// carry no title of their own, and the VMX options hold their one check box.
TEST(CardExportSheetTest, TheTitleBarNamesEachStep) {
    CCardExportSheet sheet("导出名片: 个人/单位名片", fs::temp_directory_path());
    sheet.show();
    QApplication::processEvents();
    const char* const steps[3] = {
        "第1步:选择文件类型和导出名片:", "第2步:设置导出名片属性:", "第3步:设置文件属性及文件名:"};
    EXPECT_EQ(toQString(steps[0]), sheet.windowTitle());
    sheet.button(QWizard::NextButton)->click();
    EXPECT_EQ(toQString(steps[1]), sheet.windowTitle());
    sheet.button(QWizard::NextButton)->click();
    EXPECT_EQ(toQString(steps[2]), sheet.windowTitle());
    sheet.button(QWizard::BackButton)->click();
    EXPECT_EQ(toQString(steps[1]), sheet.windowTitle());
    sheet.button(QWizard::BackButton)->click();
    EXPECT_EQ(toQString(steps[0]), sheet.windowTitle());
    for (QLabel* label : sheet.findChildren<QLabel*>())
        for (const char* step : steps)
            EXPECT_FALSE(label->isVisible() && label->text() == toQString(step)) << step;
    sheet.next();
    sheet.next();
    auto* vmx = findByResourceId<QGroupBox>(&sheet.fileFields, 1196);
    ASSERT_NE(vmx, nullptr);
    QStringList shown;
    for (QWidget* child : vmx->findChildren<QWidget*>())
        shown << child->objectName();
    EXPECT_EQ(QStringList{"1288"}, shown);
    // The check box itself sits in the group.
    for (QWidget* w : sheet.fileFields.findChildren<QWidget*>()) {
        if (w->objectName() == "1288") {
            EXPECT_EQ(vmx, w->parentWidget());
        }
    }
}

} // namespace

TEST_F(ExchangeCommandsTest, VCardExportAndImportThroughTheCommands) {
    const int a = pers({{PF_NAME, "张三"}, {PF_MOBILE, "13800000001"}, {PF_CARD_ID, "ZS-AAAAA"}});
    const int b = pers({{PF_NAME, "李/四"}, {PF_NOTES, "x\r\ny"}});
    open();
    ws->setCurrentIndex(0);
    select(0, {a, b});
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardExportSheet::kDialogId, wizardTo("cards", [](CCardExportSheet& s) {
                      findByResourceId<QAbstractButton>(&s.fileFields, 1176)->click();
                  }));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_VCARD);
        runModal(script);
        ASSERT_EQ(1u, boxes.calls().size());
        EXPECT_NE(std::string::npos, boxes.calls()[0].text.find("个人名片=[2]"));
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files.push_back(entry.path());
    ASSERT_EQ(2u, files.size());
    EXPECT_TRUE(fs::exists(dir / gbk::toUtf8("cards_李_四(2).VCF")));

    const int before = session.persCards().GetCount();
    {
        const std::vector<std::string> texts = importVCards(files);
        ASSERT_EQ(1u, texts.size());
        EXPECT_NE(std::string::npos, texts[0].find("个人名片=[2],单位名片=[0]"));
    }
    ASSERT_EQ(before + 2, session.persCards().GetCount());
    for (int i = before; i < before + 2; ++i) {
        const CPersCard* card = session.persCards().GetAt(i);
        EXPECT_EQ("3", field(card, PF_SOURCE));
        if (field(card, PF_NAME) == "张三")
            EXPECT_EQ("13800000001", field(card, PF_MOBILE));
        else
            EXPECT_EQ("x\r\ny", field(card, PF_NOTES));
    }
}

// A card too large for the store would block every later save: the vCard
// and exchange-file imports cut it to fit and name it, and the store saves.
TEST_F(ExchangeCommandsTest, ImportedCardsTooLargeForTheStoreAreShortenedAndNamed) {
    open();
    ws->setCurrentIndex(0);
    std::string note;
    while (note.size() < 70000)
        note += "很长的备注";

    const fs::path vcf = dir / "big.VCF";
    std::ofstream(vcf, std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:大卡片\r\nNOTE:" << note << "\r\nEND:VCARD\r\n";
    {
        const std::vector<std::string> texts = importVCards({vcf});
        ASSERT_EQ(1u, texts.size());
        ASSERT_EQ(1, session.persCards().GetCount());
        const size_t kept = session.persCards().GetAt(0)->GetField(PF_NOTES).size();
        EXPECT_EQ(std::string("vCard格式名片导入: 文件名=[big.VCF],个人名片=[1],单位名片=[0]! "
                              "刷新后才显示新导入名片!") +
                      gbk::format("\n名片[大卡片](备注截去末尾%zu字节)的内容超过了单张名片的存储"
                                  "上限, 已将其中最长的文字截短后导入.",
                                  note.size() - kept),
                  texts[0]);
    }

    // An exchange-file card right at the limit outgrows it by the dates and
    // the source the import gives it.
    CPersCardList full;
    {
        CPersCard card;
        card.SetField(PF_NAME, "满卡片");
        card = cardAtStoreLimit<CPersCardList>(card, PF_NOTES);
        ASSERT_EQ(kMaxStorablePackedSize, card.PackedSize());
        full.Add(card);
    }
    ExchangeExportRequest request;
    request.ownPers = request.ownUnit = false;
    request.password = std::string(exchangeDefaultPassword(""));
    ASSERT_GT(
        outcomeOf(writeExchangeFile(header, full, CUnitCardList(), dir / "full.VMX", request)), 0);
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmOk);
        int result = 0;
        QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(dir / "full.VMX"); });
        runModal(script);
        QTest::qWait(20);
        EXPECT_EQ(1, result);
        ASSERT_EQ(1u, boxes.calls().size());
        EXPECT_NE(boxes.calls()[0].text.find("名片[满卡片](备注截去末尾"), std::string::npos)
            << boxes.calls()[0].text;
    }

    CPersCardList& live = session.persCards();
    ASSERT_EQ(2, live.GetCount());
    for (int i = 0; i < live.GetCount(); ++i)
        EXPECT_TRUE(live.GetAt(i)->FitsInStore()) << i;
    EXPECT_TRUE(note.starts_with(live.GetAt(0)->GetField(PF_NOTES)));
    EXPECT_EQ("2", field(live.GetAt(1), PF_SOURCE));
    EXPECT_GT(session.WriteTo(dir / "Velmoran.VD2"), 0);
}

// A card too large for the store loses whole numbers and addresses only:
// every number the SIM/UIM and vCard exports write and every address is one
// the file held, and the message names each field cut and how much went.
TEST_F(ExchangeCommandsTest, ACutToFitTheStoreKeepsWholeNumbersAndAddresses) {
    open();
    ws->setCurrentIndex(0);
    std::vector<std::string> numbers;
    std::string file = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:多号码\r\n";
    for (int i = 0; i < 8000; ++i) {
        numbers.push_back("139" + std::to_string(10022000 + i));
        file += "TEL;TYPE=CELL:" + numbers.back() + "\r\n";
    }
    std::vector<std::string> mails;
    file += "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:多地址\r\n";
    for (int i = 0; i < 3000; ++i) {
        mails.push_back(gbk::format("user%d@sub%d.example-company.com.cn", i, i));
        file += "EMAIL;TYPE=INTERNET:" + mails.back() + "\r\n";
    }
    file += "END:VCARD\r\n";
    std::ofstream(dir / "cut.VCF", std::ios::binary) << file;
    const std::vector<std::string> texts = importVCards({dir / "cut.VCF"});
    ASSERT_EQ(1u, texts.size());

    CPersCardList& live = session.persCards();
    ASSERT_EQ(2, live.GetCount());
    const std::vector<std::string> keptNumbers =
        phoneFieldNumbers(live.GetAt(0)->GetField(PF_MOBILE));
    const std::vector<std::string> keptMails =
        valueListItems(kListBlank, live.GetAt(1)->GetField(PF_EMAIL));
    ASSERT_GT(keptNumbers.size(), 1000u);
    ASSERT_LT(keptNumbers.size(), numbers.size());
    ASSERT_GT(keptMails.size(), 500u);
    ASSERT_LT(keptMails.size(), mails.size());
    EXPECT_TRUE(std::equal(keptNumbers.begin(), keptNumbers.end(), numbers.begin()));
    EXPECT_TRUE(std::equal(keptMails.begin(), keptMails.end(), mails.begin()));
    EXPECT_EQ(gbk::format("vCard格式名片导入: 文件名=[cut.VCF],个人名片=[2],单位名片=[0]! "
                          "刷新后才显示新导入名片!\n"
                          "名片[多号码](移动电话去掉末尾%zu个号码),[多地址](电子邮件去掉末尾%zu项)"
                          "的内容超过了单张名片的存储上限, 已将其中最长的文字截短后导入.",
                          numbers.size() - keptNumbers.size(), mails.size() - keptMails.size()),
              texts[0]);

    const std::set<std::string> written(numbers.begin(), numbers.end());
    const std::set<std::string> addresses(mails.begin(), mails.end());
    triggerAction(*frame, ID_REFRESH);
    select(0, {live.GetAt(0)->GetUID(), live.GetAt(1)->GetUID()});
    exportAs(ID_EXPORT_XIM, "book");
    std::vector<std::string> simNumbers;
    for (const std::string& line : lines("book.XIM"))
        if (line.find("多号码") != std::string::npos)
            simNumbers.push_back(cellsOf(line, ',').at(2));
    EXPECT_EQ(keptNumbers, simNumbers);

    exportAs(ID_EXPORT_VCARD, "again");
    size_t tels = 0, emails = 0;
    for (std::string line : lines("again.VCF")) {
        if (line.ends_with('\r'))
            line.pop_back();
        const std::string value = line.substr(line.find(':') + 1);
        if (line.starts_with("TEL")) {
            ++tels;
            EXPECT_TRUE(written.count(value)) << line;
        } else if (line.starts_with("EMAIL")) {
            ++emails;
            EXPECT_TRUE(addresses.count(value)) << line;
        }
    }
    EXPECT_EQ(keptNumbers.size(), tels);
    EXPECT_EQ(keptMails.size(), emails);
}

// A card the vCard import cut to fit keeps fitting with all a later start
// gives it: the store saves, is read back at the next login and saves again
// without a word. A long note and a great many numbers alike.
TEST_F(ExchangeCommandsTest, CardsCutByTheImportStillSaveAfterTheNextStart) {
    std::string numbers;
    for (int i = 0; i < 10000; ++i)
        numbers += "TEL;TYPE=CELL:139" + std::to_string(10000000 + i) + "\r\n";
    const struct Case {
        const char* name;
        std::string lines;
        const char* cut;
    } cases[] = {
        {"长备注", "NOTE:" + std::string(2 * 1024 * 1024, 'n') + "\r\n", "备注截去末尾"},
        {"多号码", numbers, "移动电话去掉末尾"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.persCards().RemoveAll();
        session.paths() = buildAppPaths(dir);
        CCardFileHeader& stored = session.header();
        initFileHeader(stored);
        makeFileID(stored.fileID.data());
        makeUserTag(stored.userTag.data(), "tester", 6);
        makePasswordTag(stored.passwordTag.data(), "secret", 6);
        makeSessionKey(stored.sessionKey.data(), "secret", 6, stored.userTag.data(), 4);
        open();
        const fs::path vcf = dir / "long.vcf";
        std::ofstream(vcf, std::ios::binary)
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" << c.name << "\r\n"
            << c.lines << "END:VCARD\r\n";
        const std::vector<std::string> texts = importVCards({vcf});
        ASSERT_EQ(1u, texts.size());
        EXPECT_NE(texts[0].find(gbk::format("名片[%s](%s", c.name, c.cut)), std::string::npos)
            << texts[0];
        frame.reset();

        ScriptedMessageBoxes boxes;
        ASSERT_EQ(session.Save(StoreSaveMoment::WhileRunning), 1);
        ModalScript script;
        script.on(IDD_LOGIN, [](QWidget* dialog) {
            ModalScript::type(dialog, IDC_LOCAL_USER_NAME, "tester");
            ModalScript::type(dialog, IDC_LOCAL_PASSWORD, "secret");
            ModalScript::click(dialog, IDOK);
        });
        ASSERT_EQ(session.Open(), 1);
        EXPECT_TRUE(script.finished());
        ASSERT_EQ(session.persCards().GetCount(), 1);
        EXPECT_EQ(field(session.persCards().GetAt(0), PF_NAME), c.name);
        EXPECT_EQ(session.Save(StoreSaveMoment::WhileRunning), 1);
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text;
    }
}

// Cards the vCard import brings in have their card IDs at once, unique in
// the store: a relation picked right after refers to them by ID, not by
// name alone.
TEST_F(ExchangeCommandsTest, ARelationPickedRightAfterAnImportKeepsTheCardIds) {
    const int zhang = pers({{PF_NAME, "张伟"}, {PF_CARD_ID, "aM-m6PCy"}});
    open();
    ws->setCurrentIndex(0);
    const fs::path vcf = dir / "two.vcf";
    std::ofstream(vcf, std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王芳\r\nEND:VCARD\r\n"
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:李娜\r\nUID:aM-m6PCy\r\nEND:VCARD\r\n";
    ASSERT_EQ(1u, importVCards({vcf}).size());
    CPersCardList& live = session.persCards();
    ASSERT_EQ(3, live.GetCount());
    std::set<std::string> ids;
    for (int i = 0; i < live.GetCount(); ++i) {
        const std::string id = field(live.GetAt(i), PF_CARD_ID);
        EXPECT_EQ(8u, id.size()) << i;
        ids.insert(id);
    }
    EXPECT_EQ(3u, ids.size());

    CardPickSource picker;
    picker.pers = &session.persCards();
    picker.unit = &session.unitCards();
    CPersCard card = *live.FindByUID(zhang);
    CPersEditSheet sheet(session.editContext(), "修改个人名片");
    sheet.SetMode(2);
    sheet.SetCardPicker(&picker);
    sheet.LoadFromCard(card);
    auto* page = sheet.findChild<CPersEditRelationItsDlg*>();
    sheet.show();
    sheet.tabs()->setCurrentWidget(page);
    const std::vector<int> imported = {live.GetAt(1)->GetUID(), live.GetAt(2)->GetUID()};
    ModalScript script;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* d) {
        auto* pick = static_cast<CCardImportSheet*>(d);
        CCardImportPage& persPage = pick->persPage();
        persPage.ensureInitialized();
        persPage.list()->clearSelection();
        for (int r = 0; r < persPage.list()->GetRowCount(); ++r)
            if (std::count(imported.begin(), imported.end(), persPage.list()->GetItemData(r)))
                persPage.list()->SelectRow(r, false);
        pick->okButton()->click();
    });
    auto* choose = findByResourceId<QPushButton>(page, CPersEditRelationItsDlg::kPickId);
    QTimer::singleShot(0, choose, [choose] { choose->click(); });
    runModal(script);
    findByResourceId<QPushButton>(&sheet, IDOK)->click();
    sheet.SaveToCard(card);
    std::map<std::string, std::string> idOfName;
    for (const RelationItem& item : parseRelations(card.GetField(PF_HIS_RELATIONS)))
        idOfName[item.name] = item.uid;
    ASSERT_EQ(2u, idOfName.size());
    for (int i : {1, 2})
        EXPECT_EQ(idOfName[field(live.GetAt(i), PF_NAME)], field(live.GetAt(i), PF_CARD_ID));
}

// Damaged records and records behind the count the header announces are
// told in the closing message.
TEST_F(ExchangeCommandsTest, VmxImportTellsWhatOfTheFileCouldNotBeRead) {
    open();
    const fs::path fixtures = fs::path(VELMORAN_TEST_DATA) / "store";
    const struct {
        const char* file;
        const char* note;
    } cases[] = {
        {"v3_store.vd2", "\n文件中有1条名片记录已损坏,无法读取."},
        {"v3_fewer_records_announced.vd2",
         "\n文件中有1条名片记录已损坏,无法读取."
         "\n文件头记录的名片数为8,文件中另有2条记录超出该数目,未能读取."},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdNo); // no conversion of the relations
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmOk);
        passwords = {std::string("secret")};
        int result = 0;
        QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(fixtures / c.file); });
        runModal(script);
        QTest::qWait(20);
        EXPECT_EQ(1, result) << c.file;
        ASSERT_FALSE(boxes.calls().empty()) << c.file;
        const std::string& closing = boxes.calls().back().text;
        EXPECT_TRUE(closing.ends_with(c.note)) << c.file << ": " << closing;
    }
}

// Another program shortens the exchange file while it is read (here while the
// password is asked, after its header was read), or saves over it in place:
// the import says that the read failed, with its code, and adds nothing.
TEST_F(ExchangeCommandsTest, VmxShortenedWhileReadIsToldAndAddsNothing) {
    const fs::path file = dir / "cut.VMX";
    std::string written;
    {
        CPersCardList few;
        CUnitCardList units;
        for (const char* name : {"甲", "乙", "丙"}) {
            CPersCard card;
            card.SetField(PF_NAME, name);
            few.Add(card, -1);
        }
        ExchangeExportRequest request;
        request.ownPers = request.ownUnit = false;
        request.password = std::string("secret");
        ASSERT_TRUE(writeExchangeFile(header, few, units, file, request).ok());
        std::ifstream in(file, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const int before = session.persCards().GetCount();
    open();
    // Shortened before the records are read; or saved over in place, at the
    // same size, while they are read: only the file's time shows that.
    const struct {
        const char* what;
        std::function<void()> beforeRead;
        std::function<void()> whileRead;
        int code;
    } cases[] = {
        {"shortened", [&] { fs::resize_file(file, fs::file_size(file) - 5); }, {}, -1306},
        {"saved over in place at the same size",
         {},
         [&] { std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary) << written; },
         -1307},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << written;
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
        commands->askFilePassword = [&](const std::string&, const std::string&,
                                        QWidget* owner) -> std::optional<std::string> {
            // The password dialog and the boxes stand over the main window.
            EXPECT_EQ(frame.get(), owner);
            if (c.beforeRead)
                c.beforeRead();
            return std::string("secret");
        };
        std::atomic<bool> changed = false;
        commands->exchangeRecordSeen = [&] {
            if (c.whileRead && !changed.exchange(true))
                c.whileRead();
        };
        ScriptedMessageBoxes boxes;
        ModalScript script; // no confirmation sheet is expected
        int result = -1;
        QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(file); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 10000));
        EXPECT_EQ(0, result);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "读取文件[" + file.string() +
                                             "]readFileData失败,错误代码=[" +
                                             std::to_string(c.code) + "]!");
        EXPECT_EQ(boxes.calls()[0].caption, "错误提示");
        EXPECT_EQ(frame.get(), boxes.calls()[0].parent);
        EXPECT_TRUE(script.unexpected().empty());
        EXPECT_EQ(before, session.persCards().GetCount());
    }
    commands->exchangeRecordSeen = nullptr;
}

// An exchange file is read under the application's progress window: its
// caption, the upper bar counting the records from 0 to the header's count,
// no button; the window goes before the confirmation sheet comes.
TEST_F(ExchangeCommandsTest, VmxImportCountsTheRecordsInTheProgressWindow) {
    const fs::path file = dir / "many.VMX";
    const int records = 300;
    {
        CPersCardList few;
        CUnitCardList units;
        CPersCard card;
        for (int i = 0; i < records; ++i) {
            card.SetField(PF_NAME, "卡" + std::to_string(i));
            few.Add(card, -1);
        }
        ExchangeExportRequest request;
        request.ownPers = request.ownUnit = false;
        request.password = std::string(exchangeDefaultPassword(""));
        ASSERT_TRUE(writeExchangeFile(header, few, units, file, request).ok());
    }
    makeFileID(header.fileID.data()); // another store's file
    CStartupProgressDlg progressDlg;
    host.cards.progress = progressDlg.AsWorkProgress();
    open();
    // Slow enough for the window to be seen at work.
    commands->exchangeRecordSeen = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };

    ScriptedMessageBoxes boxes;
    ModalScript script;
    bool sheetAfterProgress = false;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        sheetAfterProgress = !progressDlg.isVisible();
        static_cast<QDialog*>(w)->reject();
    });
    QProgressBar* upper = progressDlg.ProgressBar(CStartupProgressDlg::Upper);
    struct Seen {
        QString caption;
        int maximum = 0;
        int value = 0;
        bool button = false;
    };
    std::vector<Seen> seen;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (progressDlg.isVisible())
            seen.push_back({progressDlg.windowTitle(), upper->maximum(), upper->value(),
                            !progressDlg.findChildren<QAbstractButton*>().isEmpty()});
    });
    look.start();
    int result = -1;
    QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(file); });
    runModal(script);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result >= 0; }, 20000));
    look.stop();
    commands->exchangeRecordSeen = nullptr;
    EXPECT_EQ(0, result);
    EXPECT_TRUE(sheetAfterProgress);
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_GE(seen.size(), 2u) << "the progress window was not seen while the file was read";
    // The window is shown first, then its bar gets the record count.
    for (const Seen& s : seen) {
        EXPECT_EQ(toQString("[Velmoran]-正在读取名片文件..."), s.caption);
        if (s.value > 0) {
            EXPECT_EQ(records, s.maximum);
        }
        EXPECT_FALSE(s.button);
    }
    EXPECT_LT(seen.front().value, seen.back().value);
    EXPECT_EQ(records, upper->value());
    EXPECT_FALSE(progressDlg.isVisible());
    EXPECT_EQ(0, session.persCards().GetCount());
}

TEST_F(ExchangeCommandsTest, VCardImportNamesCompanyEntriesAndCountsEmptyRecords) {
    // A company entry (no FN, no N), one with only an e-mail, one with only
    // numbers and one that holds nothing, as address books write them.
    open();
    ws->setCurrentIndex(0);
    const int before = session.persCards().GetCount();
    {
        const std::vector<std::string> texts =
            importVCards({fs::path(VELMORAN_TEST_DATA) / "vcard" / "company_entry.vcf"});
        ASSERT_EQ(1u, texts.size());
        EXPECT_NE(std::string::npos, texts[0].find("个人名片=[3],单位名片=[0]"));
        EXPECT_NE(std::string::npos, texts[0].find("有1条记录没有姓名"));
    }
    ASSERT_EQ(before + 3, session.persCards().GetCount());
    EXPECT_EQ("Ximian, Inc.", field(session.persCards().GetAt(before), PF_NAME));
    EXPECT_EQ("(617) 236-0442", field(session.persCards().GetAt(before), PF_PHONE));
}

// Numbers a phone writes in groups come in whole and show as the phone
// wrote them: in the list, the details pane and the edit sheet. The " ;" that
// keeps a number with blanks one item of a list is the codec's, never shown.
TEST_F(ExchangeCommandsTest, PhoneNumbersWithBlanksComeInWholeAndShowWithoutTheListSeparator) {
    open();
    ws->setCurrentIndex(0);
    ASSERT_EQ(
        1u, importVCards({fs::path(VELMORAN_TEST_DATA) / "vcard" / "phone_numbers_with_blanks.vcf"})
                .size());
    ASSERT_EQ(2, session.persCards().GetCount());
    const CPersCard* li = session.persCards().GetAt(0);
    const CPersCard* han = session.persCards().GetAt(1);
    EXPECT_EQ("+86 10 6123 4567", field(li, PF_PHONE));
    EXPECT_EQ("+86 10 6123 4568", field(li, PF_FAX));
    EXPECT_EQ("+86 10 8888 9999", field(li, PF_HOME_PHONE));
    const std::string hanPhones = field(han, PF_PHONE);

    // The list as the user refreshes it (刷新, F8).
    triggerAction(*frame, ID_REFRESH);
    QApplication::processEvents();
    const CCardListModel* model = view(0).model();
    auto rowOf = [&](const CPersCard* card) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->numberOfRow(r) == card->GetUID())
                return r;
        return -1;
    };
    auto shown = [&](const CPersCard* card, const char* title) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
                toQString(title))
                return fromQString(model->data(model->index(rowOf(card), c)).toString());
        ADD_FAILURE() << "no column " << title;
        return std::string();
    };
    EXPECT_EQ("+86 10 6123 4568", shown(li, "传真"));
    EXPECT_EQ("+86 10 6123 4567", shown(li, "固定电话"));
    EXPECT_EQ("+86 139 1234 5678", shown(li, "移动电话"));
    EXPECT_EQ("+86 10 8888 9999", shown(li, "家庭电话"));
    // The list join's own " ;" shows as the one blank of the plain join.
    EXPECT_EQ("010 1111 2222 ;010 3333 4444", hanPhones);
    EXPECT_EQ("010 1111 2222 010 3333 4444", shown(han, "固定电话"));
    EXPECT_EQ("139 0000 1111 13800138000", shown(han, "移动电话"));

    // A click on the row shows the card below: the field as stored, and
    // each number whole in the value list.
    CMyExtGridWnd* grid = view(0).grid();
    const QRect rect = grid->visualRect(model->index(rowOf(li), 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
    QApplication::processEvents();
    CDlgPersDetailInfo* pane = ws->persInfoPane();
    const QAbstractItemModel* attributes = pane->attributeGrid()->model();
    int mobileRow = -1;
    for (int r = 0; r < attributes->rowCount(); ++r) {
        const std::string label = fromQString(attributes->data(attributes->index(r, 1)).toString());
        const std::string value = fromQString(attributes->data(attributes->index(r, 2)).toString());
        if (label == "移动电话") {
            mobileRow = r;
            EXPECT_EQ("+86 139 1234 5678", value);
        }
    }
    ASSERT_GE(mobileRow, 0);
    const QRect mobile = pane->attributeGrid()->visualRect(attributes->index(mobileRow, 2));
    QTest::mouseClick(pane->attributeGrid()->viewport(), Qt::LeftButton, {}, mobile.center());
    QApplication::processEvents();
    const QAbstractItemModel* values = pane->valueGrid()->model();
    ASSERT_EQ(1, values->rowCount());
    EXPECT_EQ(toQString("+86 139 1234 5678"), values->data(values->index(0, 0)).toString());

    // The sheet's box shows the field as the list does; OK without a change
    // keeps the stored bytes.
    const QRect hanRect = grid->visualRect(model->index(rowOf(han), 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, hanRect.center());
    QApplication::processEvents();
    ModalScript script;
    QString phoneBox;
    script.on(IDD_PERS_EDIT_SHEET, [&](QWidget* s) {
        phoneBox = findByResourceId<QPlainTextEdit>(s, IDC_PN_PHONE)->toPlainText();
        ModalScript::click(s, IDOK);
    });
    triggerAction(*frame, ID_EDIT_PERS_CARD);
    runModal(script);
    ASSERT_TRUE(script.finished());
    EXPECT_EQ(toQString("010 1111 2222 010 3333 4444"), phoneBox);
    EXPECT_EQ(hanPhones, field(han, PF_PHONE));
}

// A number typed with blanks in the office, fax and home boxes goes out as
// one TEL line each; the file comes back as typed.
TEST_F(ExchangeCommandsTest, VCardExportWritesATypedNumberWithBlanksOnOneLine) {
    const int a = pers({{PF_NAME, "王五"}});
    open();
    ws->setCurrentIndex(0);
    select(0, {a});
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [](QWidget* s) {
            QTest::keyClicks(findByResourceId<QPlainTextEdit>(s, IDC_PN_PHONE),
                             QStringLiteral("010 6123 4567"));
            QTest::keyClicks(findByResourceId<QLineEdit>(s, IDC_PN_FAX),
                             QStringLiteral("010 6123 4568"));
            ModalScript::click(s, IDOK);
        });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
    }
    // The privacy page's box takes the same as typed text.
    session.persCards().FindByUID(a)->SetField(PF_HOME_PHONE, "010 8888 9999");
    ASSERT_EQ("010 6123 4567", field(session.persCards().FindByUID(a), PF_PHONE));
    select(0, {a});
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardExportSheet::kDialogId, wizardTo("one"));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_VCARD);
        runModal(script);
        ASSERT_EQ(1u, boxes.calls().size());
    }
    std::ifstream in(dir / "one.VCF", std::ios::binary);
    ASSERT_TRUE(in);
    std::vector<std::string> tel;
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("TEL"))
            tel.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"TEL;TYPE=work,voice:010 6123 4567\r",
                                        "TEL;TYPE=work,fax,voice:010 6123 4568\r",
                                        "TEL;TYPE=home,voice:010 8888 9999\r"}),
              tel);

    CPersCardList again;
    ASSERT_EQ(1, readVCardFile(dir / "one.VCF", again));
    EXPECT_EQ("010 6123 4567", field(again.GetAt(0), PF_PHONE));
    EXPECT_EQ("010 6123 4568", field(again.GetAt(0), PF_FAX));
    EXPECT_EQ("010 8888 9999", field(again.GetAt(0), PF_HOME_PHONE));
}

// One file per card: a card whose file cannot be opened (a folder stands
// where it would go) is told at once, and the cards after it are written
// after the box, each into its own file; the closing message counts them.
// A name longer than a file name may be is cut to fit, and written.
TEST_F(ExchangeCommandsTest, VCardOneFilePerCardTellsEachFailedCardBeforeTheNext) {
    std::string longName;
    for (int i = 0; i < 90; ++i)
        longName += "名";
    const int bad1 = pers({{PF_NAME, "坏甲"}});
    const int good1 = pers({{PF_NAME, "甲"}});
    const int bad2 = pers({{PF_NAME, "坏乙"}});
    const int good2 = pers({{PF_NAME, "乙"}});
    const int good3 = pers({{PF_NAME, longName}});
    // Cards are numbered in the order of the walk: a folder for each number.
    for (const char* bad : {"坏甲", "坏乙"})
        for (int n = 1; n <= 5; ++n)
            fs::create_directories(
                dir / pathFromGbk("cards_" + std::string(bad) + "(" + std::to_string(n) + ").VCF"));
    open();
    ws->setCurrentIndex(0);
    select(0, {bad1, good1, bad2, good2, good3});
    // The walk goes down the selected rows: the good cards before each bad one.
    std::vector<int> order;
    for (int r = 0; r < view(0).model()->rowCount(); ++r)
        order.push_back(view(0).model()->numberOfRow(r));
    std::vector<int> goodBefore;
    int good = 0;
    for (int n : order) {
        if (n == bad1 || n == bad2)
            goodBefore.push_back(good);
        else
            ++good;
    }
    ASSERT_EQ(2u, goodBefore.size());
    ASSERT_LT(goodBefore.front(), 3) << "a good card must follow a bad one";

    const auto vcfFiles = [this] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            n += entry.is_regular_file() && entry.path().extension() == ".VCF";
        return n;
    };
    std::vector<std::string> texts;
    std::vector<int> filesAtFailure;
    const msgbox::Responder previous = msgbox::setResponder([&](const msgbox::Call& call) {
        texts.push_back(call.text);
        if (call.text.find("导出名片失败") != std::string::npos)
            filesAtFailure.push_back(vcfFiles());
        return msgbox::IdOk;
    });
    ModalScript script;
    script.on(CCardExportSheet::kDialogId, wizardTo("cards", [](CCardExportSheet& s) {
                  findByResourceId<QAbstractButton>(&s.fileFields, 1176)->click();
              }));
    script.on(CCardImportSheet::kDialogId, confirmOk);
    triggerAction(*frame, ID_EXPORT_VCARD);
    runModal(script);
    msgbox::setResponder(previous);
    ASSERT_TRUE(script.finished());
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ(goodBefore, filesAtFailure);
    EXPECT_NE(std::string::npos, texts[2].find("名片导出成功: 个人名片=[3]")) << texts[2];
    EXPECT_EQ(3, vcfFiles());
    // 80 of the 90 characters: "cards_", the name and "(n).VCF" in 255 bytes.
    int number = 0;
    for (int n : order) {
        if (n == bad1 || n == good1 || n == bad2 || n == good2 || n == good3)
            ++number;
        if (n == good3)
            break;
    }
    const fs::path cut = dir / pathFromGbk("cards_" + longName.substr(0, 160) + "(" +
                                           std::to_string(number) + ").VCF");
    EXPECT_TRUE(fs::is_regular_file(cut)) << cut;
}

// An export onto a full disk says why in the program's words ("No space
// left on device" stood in the Chinese box), whatever the format.
TEST_F(ExchangeCommandsTest, AnExportOntoAFullDiskNamesTheCauseInChinese) {
    SealedFolder full(SealedFolder::Kind::Full);
    if (!full.available())
        GTEST_SKIP() << "no full folder can be made here";
    const int a = pers({{PF_NAME, "甲"}, {PF_MOBILE, "13800138000"}});
    open();
    ws->setCurrentIndex(0);
    select(0, {a});
    const struct {
        int command;
        const char* name;
    } exports[] = {{ID_EXPORT_CSV, "cards.CSV"},
                   {ID_EXPORT_TXT, "cards.TXT"},
                   {ID_EXPORT_VCARD, "cards.VCF"},
                   {ID_EXPORT_XMP, "cards.XMP"}};
    for (const auto& e : exports) {
        const std::string path = (full / e.name).string();
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardExportSheet::kDialogId, wizardTo(path));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, e.command);
        runModal(script);
        ASSERT_TRUE(script.finished()) << e.name;
        ASSERT_EQ(1u, boxes.calls().size()) << e.name;
        EXPECT_EQ(boxes.calls()[0].text, "写文件[" + path + "]时出错: 磁盘空间不足") << e.name;
    }
}

// Numbers typed the way the boxes' tips say (Enter between them, a blank
// before one added after the shown ones) go out one entry each in the
// phone-book, vCard and CSV exports, and the files come back as the same
// numbers.
TEST_F(ExchangeCommandsTest, TypedPhoneNumbersGoOutOneByOneAndComeBack) {
    const int a = pers({{PF_NAME, "王五"}, {PF_FAX, "010-12345678"}});
    const int u = unit({{UF_NAME, "acme"}, {UF_MOBILE, "139 1111 2222 ;"}});
    open();
    ws->setCurrentIndex(0);
    select(0, {a});
    {
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, [&](QWidget* s) {
            auto* phone = findByResourceId<QPlainTextEdit>(s, IDC_PN_PHONE);
            QTest::keyClicks(phone, QStringLiteral("8888"));
            QTest::keyClick(phone, Qt::Key_Return);
            QTest::keyClicks(phone, QStringLiteral("9999"));
            QTest::keyClick(phone, Qt::Key_Return);
            QTest::keyClicks(phone, QStringLiteral("010 6123 4567"));
            auto* fax = findByResourceId<QLineEdit>(s, IDC_PN_FAX);
            EXPECT_EQ(toQString("010-12345678"), fax->text());
            fax->setFocus();
            QTest::keyClick(fax, Qt::Key_End);
            QTest::keyClicks(fax, QStringLiteral(" 0755-12345678"));
            ModalScript::click(s, IDOK);
        });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
    }
    const CPersCard* card = session.persCards().FindByUID(a);
    // As typed: the personal boxes store their text.
    EXPECT_EQ("8888\r\n9999\r\n010 6123 4567", field(card, PF_PHONE));
    EXPECT_EQ("010-12345678 0755-12345678", field(card, PF_FAX));

    ws->setCurrentIndex(1);
    select(1, {u});
    {
        ModalScript script;
        script.on(IDD_UNIT_EDIT_SHEET, [&](QWidget* s) {
            auto* phone = findByResourceId<QPlainTextEdit>(s, IDC_UN_PHONE);
            QTest::keyClicks(phone, QStringLiteral("010 6123 4567"));
            QTest::keyClick(phone, Qt::Key_Return);
            QTest::keyClicks(phone, QStringLiteral("021 8765 4321"));
            QTest::keyClicks(findByResourceId<QLineEdit>(s, IDC_UN_SERVICE_PHONE),
                             QStringLiteral("95588 4006695588"));
            auto* mobile = findByResourceId<QLineEdit>(s, IDC_UN_MOBILE);
            mobile->setFocus();
            QTest::keyClick(mobile, Qt::Key_End);
            QTest::keyClicks(mobile, QStringLiteral(" 13700000000"));
            ModalScript::click(s, IDOK);
        });
        triggerAction(*frame, ID_EDIT_UNIT_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
    }
    const CUnitCard* company = session.unitCards().FindByUID(u);
    // The company's boxes store their text as typed too; the mobile box
    // showed the list form "139 1111 2222 ;" as the number alone.
    EXPECT_EQ("010 6123 4567\r\n021 8765 4321", std::string(company->GetField(UF_PHONE)));
    EXPECT_EQ("95588 4006695588", std::string(company->GetField(UF_SERVICE_PHONE)));
    EXPECT_EQ("139 1111 2222 13700000000", std::string(company->GetField(UF_MOBILE)));

    // Both cards stay selected on their pages; the phone-book files take them.
    exportAs(ID_EXPORT_XIM, "book");
    EXPECT_EQ(
        (std::vector<std::string>{"序号,姓名/名称,电话号码\r", "1,王五,8888\r", "2,王五,9999\r",
                                  "3,王五,01061234567\r", "4,acme,01061234567\r",
                                  "5,acme,02187654321\r", "6,acme,13911112222\r",
                                  "7,acme,13700000000\r", "8,acme,95588\r", "9,acme,4006695588\r"}),
        lines("book.XIM"));
    exportAs(ID_EXPORT_XMP, "book");
    const std::vector<std::string> xmp = lines("book.XMP");
    ASSERT_EQ(3u, xmp.size());
    EXPECT_EQ("1,王五,,,,,,8888,01012345678,,,,,,\r", xmp[1]);
    EXPECT_EQ("2,acme,,13911112222,13700000000,,95588,01061234567,,,,,,,\r", xmp[2]);

    // The vCard export of the personal card comes back number for number.
    ws->setCurrentIndex(0);
    select(0, {a});
    exportAs(ID_EXPORT_VCARD, "one");
    std::vector<std::string> tel;
    for (const std::string& line : lines("one.VCF"))
        if (line.starts_with("TEL;TYPE=work,voice") || line.starts_with("TEL;TYPE=work,fax"))
            tel.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"TEL;TYPE=work,voice:8888\r", "TEL;TYPE=work,voice:9999\r",
                                        "TEL;TYPE=work,voice:010 6123 4567\r",
                                        "TEL;TYPE=work,fax,voice:010-12345678\r",
                                        "TEL;TYPE=work,fax,voice:0755-12345678\r"}),
              tel);
    CPersCardList again;
    ASSERT_EQ(1, readVCardFile(dir / "one.VCF", again));
    for (const int f : {int(PF_PHONE), int(PF_FAX)})
        EXPECT_EQ(phoneFieldNumbers(field(card, f)), phoneFieldNumbers(field(again.GetAt(0), f)))
            << f;

    // The CSV cell holds the numbers as the list shows them.
    exportAs(ID_EXPORT_CSV, "pers");
    const std::vector<std::string> csv = lines("pers.CSV");
    ASSERT_EQ(2u, csv.size());
    EXPECT_NE(std::string::npos, csv[1].find("\"8888; 9999; 010 6123 4567\""));
}

// A folder whose name GBK cannot hold: each export writes the file the browse
// dialog gave, though the name box shows it with "?".
// A folder whose name GBK cannot hold, typed or pasted into the name box or
// chosen with "...": every export writes there, and the box and the message
// show the path as it is.
TEST_F(ExchangeCommandsTest, ExportsIntoAFolderGbkCannotNameWriteWhereTheBoxNames) {
    const int a = pers({{PF_NAME, "王五"}, {PF_MOBILE, "13800000001"}});
    const int u = unit({{UF_NAME, "acme"}, {UF_MOBILE, "13900000002"}});
    const fs::path folders[3] = {dir / u8"fran\u00E7ois", dir / u8"\u00C6r\u00F8",
                                 dir / u8"\U0001F600\u00E9t\u00E9"};
    for (const fs::path& folder : folders) {
        fs::create_directories(folder);
        ASSERT_NE(folder, pathFromGbk(gbkFromPath(folder))); // GBK names another folder
    }
    open();
    enum Way { Typed, Pasted, Browsed };
    const struct {
        int command;
        const char* file;
        int page;
    } kinds[] = {
        {ID_EXPORT_VCARD, "cards.VCF", 0}, {ID_EXPORT_CSV, "cards.CSV", 0},
        {ID_EXPORT_TXT, "cards.TXT", 1},   {ID_EXPORT_XIM, "cards.XIM", 0},
        {ID_EXPORT_XMP, "cards.XMP", 0},   {ID_EXPORT_EXCHANGE_FILE, "cards.VMX", 0},
    };
    int row = 0;
    for (const auto& c : kinds)
        for (Way way : {Typed, Pasted, Browsed}) {
            const fs::path& folder = folders[row++ % 3];
            const fs::path target = folder / c.file;
            const QString real = QString::fromStdU16String(target.u16string());
            SCOPED_TRACE(std::string(c.file) + " way " + std::to_string(way) + " " +
                         target.string());
            ws->setCurrentIndex(c.page);
            select(0, {a});
            select(1, {u});
            QString shown;
            ScriptedMessageBoxes boxes;
            ModalScript script;
            script.on(CCardExportSheet::kDialogId, [&](QWidget* w) {
                auto* sheet = static_cast<CCardExportSheet*>(w);
                sheet->button(QWizard::NextButton)->click();
                sheet->button(QWizard::NextButton)->click();
                auto* box = findByResourceId<QLineEdit>(&sheet->fileFields, 1290);
                if (way == Browsed) {
                    FileDialogPick pick(target);
                    findByResourceId<QPushButton>(&sheet->fileFields, 1301)->click();
                } else if (way == Typed) {
                    // Key by key, as an input method hands them over: a
                    // character outside the plane comes as one key's text.
                    box->setFocus();
                    for (char32_t code : real.toStdU32String()) {
                        const QString text = QString::fromUcs4(&code, 1);
                        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
                        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                                          text);
                        QApplication::sendEvent(box, &press);
                        QApplication::sendEvent(box, &release);
                    }
                } else {
                    QApplication::clipboard()->setText(real);
                    box->setFocus();
                    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                }
                shown = box->text();
                QTest::mouseClick(sheet->button(QWizard::FinishButton), Qt::LeftButton);
            });
            script.on(CCardImportSheet::kDialogId, confirmOk);
            passwords = {std::string("pw")};
            passwordAsked = 0;
            triggerAction(*frame, c.command);
            runModal(script);
            ASSERT_TRUE(script.finished());
            EXPECT_EQ(real, shown);
            EXPECT_EQ(c.command == ID_EXPORT_EXCHANGE_FILE ? 1 : 0, passwordAsked);
            ASSERT_EQ(1u, boxes.calls().size());
            EXPECT_NE(std::string::npos, boxes.calls()[0].text.find("名片导出成功"))
                << boxes.calls()[0].text;
            EXPECT_TRUE(toQString(boxes.calls()[0].text).contains(real)) << boxes.calls()[0].text;
            ASSERT_TRUE(fs::exists(target));
            EXPECT_EQ(1, std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
            if (c.command == ID_EXPORT_VCARD) {
                CPersCardList again;
                ASSERT_EQ(1, readVCardFile(target, again));
                EXPECT_EQ("13800000001", field(again.GetAt(0), PF_MOBILE));
            } else if (c.command == ID_EXPORT_EXCHANGE_FILE) {
                passwords = {std::string("pw")};
                ScriptedMessageBoxes more;
                ModalScript confirm;
                confirm.on(CCardImportSheet::kDialogId, confirmOk);
                int result = 0;
                QTimer::singleShot(0, [&] { result = commands->ImportExchangeFile(target); });
                runModal(confirm);
                QTest::qWait(20);
                EXPECT_EQ(1, result);
                ASSERT_FALSE(more.calls().empty());
                EXPECT_TRUE(toQString(more.calls().back().text).contains(real));
            } else {
                std::ifstream in(target, std::ios::binary);
                const std::string text{std::istreambuf_iterator<char>(in), {}};
                EXPECT_NE(std::string::npos,
                          text.find(c.page == 0 ? "13800000001" : "13900000002"));
            }
            fs::remove(target);
        }
}

// The phone-book files as a phone's manager reads them, CSV: a name with a
// comma or quotes stays one cell, a mobile cell a spreadsheet filled with two
// numbers gives two, and a number with "+86" keeps its country code.
TEST_F(ExchangeCommandsTest, PhoneBookFilesReadAsCsvWithTheNumbersTheListShows) {
    const int comma = unit({{UF_NAME, "逗号,测试有限公司"}, {UF_PHONE, "010 6500 0025"}});
    const int quotes = unit({{UF_NAME, "\"引号\"贸易公司"}, {UF_MOBILE, "+86-137-0000-1111"}});
    const int plus = pers({{PF_NAME, "王五"}, {PF_MOBILE, "+86 139 1111 2222"}});
    open();

    // The spreadsheet's file comes in through the CSV import.
    const fs::path sheet = dir / "mobiles.csv";
    {
        std::ofstream out(sheet, std::ios::binary);
        out << "姓名,移动电话\r\nPerM,139 1111 2222 13700000000\r\n";
    }
    ws->setCurrentIndex(0);
    ASSERT_EQ(1u, importCsv(sheet).size());
    ASSERT_EQ(2, session.persCards().GetCount());
    const int imported = session.persCards().GetAt(1)->GetUID();
    ASSERT_EQ("PerM", field(session.persCards().GetAt(1), PF_NAME));
    // The imported card is listed once the user refreshes.
    triggerAction(*frame, ID_REFRESH);

    select(0, {plus, imported});
    select(1, {comma, quotes});
    // Each line's cells, every line as wide as the header.
    auto rows = [&](const char* file) {
        std::ifstream in(dir / file, std::ios::binary);
        std::vector<std::vector<std::string>> out;
        for (std::string line; std::getline(in, line);) {
            out.push_back(cellsOf(line, ','));
            EXPECT_EQ(out.front().size(), out.back().size()) << line;
        }
        return out;
    };
    using Row = std::vector<std::string>;
    exportAs(ID_EXPORT_XIM, "book");
    EXPECT_EQ((std::vector<Row>{{"序号", "姓名/名称", "电话号码"},
                                {"1", "王五", "+8613911112222"},
                                {"2", "PerM", "13911112222"},
                                {"3", "PerM", "13700000000"},
                                {"4", "逗号,测试有", "01065000025"},
                                {"5", "\"引号\"贸易公", "+8613700001111"}}),
              rows("book.XIM"));

    exportAs(ID_EXPORT_XMP, "book");
    const std::vector<Row> xmp = rows("book.XMP");
    ASSERT_EQ(5u, xmp.size());
    auto columns = [](const Row& row, std::initializer_list<size_t> at) {
        Row out;
        for (size_t i : at)
            out.push_back(row[i]);
        return out;
    };
    // 序号, 姓名/名称, 移动电话1 to 3, 固定电话
    const std::initializer_list<size_t> shown = {0, 1, 3, 4, 5, 7};
    EXPECT_EQ((Row{"1", "王五", "+8613911112222", "", "", ""}), columns(xmp[1], shown));
    EXPECT_EQ((Row{"2", "PerM", "13911112222", "13700000000", "", ""}), columns(xmp[2], shown));
    EXPECT_EQ((Row{"3", "逗号,测试有", "", "", "", "01065000025"}), columns(xmp[3], shown));
    EXPECT_EQ((Row{"4", "\"引号\"贸易公", "+8613700001111", "", "", ""}), columns(xmp[4], shown));
}

// Numbers written in one cell as people write them, from a spreadsheet and a
// phone's vCard file: the SIM/UIM file has each whole number on its own
// line (a leading "+" kept, an extension after the pause), and a message to
// the cards goes to each mobile.
TEST_F(ExchangeCommandsTest, NumbersWrittenTheWaysPeopleWriteThemReadAsWholeNumbers) {
    host.sms.sms = &session.smsList();
    host.sms.smsFolders = &smsFolders;
    host.sms.smsFolder = dir / "mysms";
    host.sms.compose.pers = &session.persCards();
    host.sms.compose.unit = &session.unitCards();
    open();
    ws->setCurrentIndex(0);
    const fs::path sheet = dir / "numbers.csv";
    {
        std::ofstream out(sheet, std::ios::binary);
        out << "姓名,移动电话,固定电话\r\n"
               "甲,\"13800138000,13900139000\",\r\n"
               "乙,13911112222/13700000000,\r\n"
               "丙,13911112222、13700000001,\r\n"
               "丁,13911112222，13700000002,\r\n"
               "戊,13911112222；13700000003,\r\n"
               "己,１３７００００２２２２,\r\n"
               "庚,＋86 13800138004,\r\n"
               "辛,,010-12345678 转 8001\r\n"
               "壬,,010-12345678 ext. 8002\r\n"
               "癸,,\"010-12345678,8003\"\r\n";
    }
    importCsv(sheet);
    ASSERT_EQ(10, session.persCards().GetCount());
    importVCards({fs::path(VELMORAN_TEST_DATA) / "vcard" / "numbers_written_in_one_line.vcf"});
    ASSERT_EQ(12, session.persCards().GetCount());

    using Numbers = std::map<std::string, std::vector<std::string>>;
    const Numbers fromSheet = {
        {"甲", {"13800138000", "13900139000"}},
        {"乙", {"13911112222", "13700000000"}},
        {"丙", {"13911112222", "13700000001"}},
        {"丁", {"13911112222", "13700000002"}},
        {"戊", {"13911112222", "13700000003"}},
        {"己", {"13700002222"}},
        {"庚", {"+8613800138004"}},
        {"辛", {"01012345678,8001"}},
        {"壬", {"01012345678,8002"}},
        {"癸", {"01012345678,8003"}},
    };
    Numbers all = fromSheet;
    all["多号码"] = {"01012345678,8001", "13800138000", "13900139000",
                     "13911112222",      "13700000000", "13911112222",
                     "13700000001",      "13700002222", "+8613800138001"};
    all["分机"] = {"+861012345678,8001", "+8613800138002"};

    std::vector<int> sheetCards, allCards;
    for (int i = 0; i < session.persCards().GetCount(); ++i) {
        const CPersCard* card = session.persCards().GetAt(i);
        allCards.push_back(card->GetUID());
        if (fromSheet.contains(field(card, PF_NAME)))
            sheetCards.push_back(card->GetUID());
    }
    auto selectCards = [&](const std::vector<int>& cards) {
        triggerAction(*frame, ID_REFRESH);
        QApplication::processEvents();
        CCardListView& v = view(0);
        v.grid()->clearSelection();
        for (int r = 0; r < v.model()->rowCount(); ++r)
            if (std::ranges::count(cards, v.model()->numberOfRow(r)) > 0)
                v.grid()->selectionModel()->select(v.model()->index(r, 0),
                                                   QItemSelectionModel::Select |
                                                       QItemSelectionModel::Rows);
    };

    // The SIM/UIM file read as CSV: each card's numbers, in their order.
    selectCards(allCards);
    exportAs(ID_EXPORT_XIM, "numbers");
    Numbers written;
    const std::vector<std::string> xim = lines("numbers.XIM");
    ASSERT_FALSE(xim.empty());
    for (size_t i = 1; i < xim.size(); ++i) {
        const std::vector<std::string> cells = cellsOf(xim[i], ',');
        ASSERT_EQ(3u, cells.size()) << xim[i];
        written[cells[1]].push_back(cells[2]);
    }
    EXPECT_EQ(all, written);

    // A new message to the spreadsheet's cards lists each mobile.
    selectCards(sheetCards);
    std::vector<std::pair<std::string, std::string>> recipients;
    {
        ModalScript script;
        script.on(CSMSSendDlg::kDialogId, [&](QWidget* w) {
            auto* dialog = static_cast<CSMSSendDlg*>(w);
            recipients = dialog->rows();
            dialog->reject();
        });
        triggerAction(*frame, ID_SEND_NEW_SMS);
        runModal(script);
        ASSERT_TRUE(script.finished());
    }
    Numbers messaged;
    for (const auto& [number, name] : recipients)
        messaged[name].push_back(number);
    // The fixed lines with their extensions get none; "+86" is left out.
    Numbers mobiles = fromSheet;
    for (const char* fixed : {"辛", "壬", "癸"})
        mobiles.erase(fixed);
    mobiles["庚"] = {"13800138004"};
    EXPECT_EQ(mobiles, messaged);
}

// The home phone and the company's service number have no list code, yet
// their cells in the CSV and TXT exports read as every other phone cell, and
// an IM account stays whole in its cell; the text import reads the files back
// to the same numbers and accounts.
TEST_F(ExchangeCommandsTest, EveryPhoneCellOfTheTextExportsReadsAsTheListShowsIt) {
    const char* bankAndMobile = "13800138000 95588";
    const char* legacyService = "010-12345678 ;021-87654321 ;";
    const char* accounts = "MSN =li@y.com QQ =12345";
    const int a = pers({{PF_NAME, "王五"},
                        {PF_FAX, bankAndMobile},
                        {PF_HOME_PHONE, bankAndMobile},
                        {PF_IM, accounts}});
    const int u = unit({{UF_NAME, "acme"},
                        {UF_FAX, legacyService},
                        {UF_SERVICE_PHONE, legacyService},
                        {UF_IM, "MSN =li@y.com"}});
    open();
    const std::map<std::string, std::string> persCells = {{"传真", "13800138000; 95588"},
                                                          {"家庭电话", "13800138000; 95588"},
                                                          {"即时通信", "MSN =li@y.com; QQ =12345"}};
    const std::map<std::string, std::string> unitCells = {{"传真", "010-12345678; 021-87654321"},
                                                          {"客服", "010-12345678; 021-87654321"},
                                                          {"即时通信", "MSN =li@y.com"}};
    struct Case {
        int page;
        bool txt;                                        // TAB-separated
        const std::map<std::string, std::string>& cells; // by the header's caption
    };
    const Case cases[] = {
        {0, false, persCells}, {0, true, persCells}, {1, false, unitCells}, {1, true, unitCells}};
    std::optional<fs::path> chosen;
    frame->importCommands()->askOpenFile = [&](const std::string&, QWidget*) { return chosen; };
    for (const Case& c : cases) {
        const std::string stem = c.page == 0 ? "pers" : "unit";
        const std::string file = stem + (c.txt ? ".TXT" : ".CSV");
        const char separator = c.txt ? '\t' : ',';
        SCOPED_TRACE(file);
        ws->setCurrentIndex(c.page);
        select(c.page, {c.page == 0 ? a : u});
        {
            ScriptedMessageBoxes boxes;
            ModalScript script;
            // The home phone is on the personal 生活隐私 group (1278).
            script.on(CCardExportSheet::kDialogId,
                      wizardTo(
                          stem,
                          [&](CCardExportSheet& sheet) {
                              // On its text, as a user clicks a radio button.
                              if (c.txt) {
                                  auto* tab = findByResourceId<QAbstractButton>(&sheet, 1295);
                                  QTest::mouseClick(tab, Qt::LeftButton, {},
                                                    QPoint(10, tab->height() / 2));
                              }
                          },
                          [&](CCardExportSheet& sheet) {
                              if (c.page == 0)
                                  QTest::mouseClick(findByResourceId<QAbstractButton>(&sheet, 1278),
                                                    Qt::LeftButton);
                          }));
            script.on(CCardImportSheet::kDialogId, confirmOk);
            triggerAction(*frame, c.txt ? ID_EXPORT_TXT : ID_EXPORT_CSV);
            runModal(script);
            ASSERT_EQ(1u, boxes.calls().size());
        }
        std::ifstream in(dir / file, std::ios::binary);
        std::string header, line;
        ASSERT_TRUE(std::getline(in, header) && std::getline(in, line));
        const std::vector<std::string> titles = cellsOf(header, separator);
        const std::vector<std::string> cells = cellsOf(line, separator);
        ASSERT_EQ(titles.size(), cells.size());
        for (const auto& [title, want] : c.cells) {
            const auto at = std::find(titles.begin(), titles.end(), title);
            ASSERT_NE(at, titles.end()) << title;
            EXPECT_EQ(want, cells[static_cast<size_t>(at - titles.begin())]) << title;
        }

        // Read back through the import wizard: the same numbers and accounts.
        chosen = dir / file;
        {
            ScriptedMessageBoxes boxes;
            ModalScript script;
            script.on(IDD_IMPORT_PERS_SHEET, [&](QWidget* w) {
                auto* sheet = static_cast<CImportPersSheet*>(w);
                QTest::mouseClick(findByResourceId<QAbstractButton>(
                                      sheet, c.txt ? IDC_IMPORT_TXT_TAB : IDC_IMPORT_CSV),
                                  Qt::LeftButton);
                findByResourceId<QCheckBox>(sheet, IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
                sheet->next();
                sheet->button(QWizard::FinishButton)->click();
            });
            script.on(CCardImportSheet::kDialogId, confirmOk);
            triggerAction(*frame, c.txt ? ID_IMPORT_TXT : ID_IMPORT_CSV);
            runModal(script);
            ASSERT_EQ(1u, boxes.calls().size());
        }
        auto compare = [](const auto& written, const auto& read, int im,
                          std::initializer_list<int> phones) {
            for (int f : phones)
                EXPECT_EQ(phoneFieldNumbers(written.GetField(f)),
                          phoneFieldNumbers(read.GetField(f)))
                    << f;
            EXPECT_EQ(imFieldAccounts(written.GetField(im)), imFieldAccounts(read.GetField(im)));
        };
        if (c.page == 0) {
            CPersCardList& cards = session.persCards();
            ASSERT_EQ(2, cards.GetCount());
            compare(*cards.FindByUID(a), *cards.GetAt(1), PF_IM, {PF_FAX, PF_HOME_PHONE});
            cards.RemoveByUID(cards.GetAt(1)->GetUID());
        } else {
            CUnitCardList& cards = session.unitCards();
            ASSERT_EQ(2, cards.GetCount());
            compare(*cards.FindByUID(u), *cards.GetAt(1), UF_IM, {UF_FAX, UF_SERVICE_PHONE});
            cards.RemoveByUID(cards.GetAt(1)->GetUID());
        }
    }
}

// A GBK CSV cell with a GB18030 four-byte form (of U+1F600), and a name with
// a user-defined-area pair and stray bytes: imported as they are, then 改 and
// 确定 without a change keep the bytes.
TEST_F(ExchangeCommandsTest, ImportedBytesStayAfterAnEditWithoutAChange) {
    const std::string names[] = {"\x94\x39\xFC\x36smile", "\xAA\xA1\xD5\xC5\x81 9\xFF"};
    std::ofstream(dir / "odd.csv", std::ios::binary)
        << "姓名,手机\r\n" + names[0] + ",139\r\n" + names[1] + ",138\r\n";
    open();
    ws->setCurrentIndex(0);
    importCsv(dir / "odd.csv");
    CPersCardList& cards = session.persCards();
    ASSERT_EQ(2, cards.GetCount());
    triggerAction(*frame, ID_REFRESH);
    for (int i = 0; i < 2; ++i) {
        const int number = cards.GetAt(i)->GetUID();
        EXPECT_EQ(names[i], field(cards.GetAt(i), PF_NAME));
        select(0, {number});
        ScriptedMessageBoxes boxes;
        ModalScript script;
        QString shown;
        script.on(IDD_PERS_EDIT_SHEET, [&](QWidget* s) {
            shown = ModalScript::text(s, IDC_PN_NAME);
            ModalScript::click(s, IDOK);
        });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(names[i], field(cards.FindByUID(number), PF_NAME));
        if (i == 0) {
            EXPECT_EQ(QString::fromUcs4(U"\U0001F600smile"), shown);
        } else {
            EXPECT_TRUE(shown.startsWith(QChar(0xE000))) << shown.toStdString();
        }
    }
}

// A typed name with characters code page 936 lacks but GB18030 writes in two
// bytes (U+3447, U+01F9): the file goes where the box names it, the box
// keeps it, and the overwrite question names it as it is, not a file
// "a??.VCF" beside it.
TEST_F(ExchangeCommandsTest, ATypedNameGbkLacksIsWrittenAndAskedAboutAsItIs) {
    const int a = pers({{PF_NAME, "王五"}, {PF_MOBILE, "13800000001"}});
    open();
    ws->setCurrentIndex(0);
    const QString typed = QString::fromUcs4(U"a\u3447\u01F9.VCF");
    const fs::path target = dir / u8"a\u3447\u01F9.VCF";
    std::ofstream(dir / "a??.VCF") << "other";
    for (bool exists : {false, true}) {
        SCOPED_TRACE(exists);
        if (exists)
            std::ofstream(target) << "old";
        select(0, {a});
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes);
        ModalScript script;
        QString shown;
        script.on(CCardExportSheet::kDialogId, [&](QWidget* w) {
            auto* sheet = static_cast<CCardExportSheet*>(w);
            sheet->button(QWizard::NextButton)->click();
            sheet->button(QWizard::NextButton)->click();
            auto* box = findByResourceId<QLineEdit>(&sheet->fileFields, 1290);
            box->setFocus();
            for (QChar c : typed) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, c);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, c);
                QApplication::sendEvent(box, &press);
                QApplication::sendEvent(box, &release);
            }
            QTest::mouseClick(sheet->button(QWizard::FinishButton), Qt::LeftButton);
            shown = box->text();
        });
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_VCARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(typed, shown);
        ASSERT_EQ(exists ? 2u : 1u, boxes.calls().size());
        const QString path = QString::fromStdU16String(target.u16string());
        if (exists) {
            EXPECT_EQ(toQString(boxes.calls()[0].text),
                      toQString("文件[") + path + toQString("]已经存在, 要覆盖该文件吗? (Y/N)"));
        }
        EXPECT_TRUE(toQString(boxes.calls().back().text).contains(path))
            << boxes.calls().back().text;
        CPersCardList again;
        ASSERT_EQ(1, readVCardFile(target, again));
        EXPECT_EQ("13800000001", field(again.GetAt(0), PF_MOBILE));
        std::ifstream other(dir / "a??.VCF");
        EXPECT_EQ("other", std::string(std::istreambuf_iterator<char>(other), {}));
    }
}

TEST_F(ExchangeCommandsTest, CsvExportOfCompanyCardsAsksBeforeOverwriting) {
    const int a = unit({{UF_NAME, "acme"}, {UF_PHONE, "1"}});
    open();
    ws->setCurrentIndex(1);
    select(1, {a});
    std::ofstream(dir / "units.CSV") << "old";
    {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdYes); // overwrite
        ModalScript script;
        script.on(CCardExportSheet::kDialogId, wizardTo("units"));
        script.on(CCardImportSheet::kDialogId, confirmOk);
        triggerAction(*frame, ID_EXPORT_CSV);
        runModal(script);
        ASSERT_EQ(2u, boxes.calls().size());
        EXPECT_EQ("请选择", boxes.calls()[0].caption);
        EXPECT_NE(std::string::npos, boxes.calls()[1].text.find("单位名片=[1]"));
    }
    std::ifstream in(dir / "units.CSV", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(0u, text.str().find("序号,名称,"));
    EXPECT_NE(std::string::npos, text.str().find("1,acme,"));
}

// A spreadsheet cell of two mobiles comes in as one item of the mobile list;
// the list, the details pane, the edit sheet and the vCard and CSV exports
// read it as the two numbers SMS sends to, as the company mobile is read. A
// card saved from the sheet (items parted by blanks) shows its mobiles and IM
// accounts as the imported one does, in the list and the pane alike.
TEST_F(ExchangeCommandsTest, AMobileCellOfTwoNumbersReadsAsTwoOnEveryPath) {
    const int saved = pers({{PF_NAME, "李四"},
                            {PF_MOBILE, "+86-137-0000-1111 139-8888-7777"},
                            {PF_IM, "MSN =li@y.com QQ =12345"}});
    open();
    ws->setCurrentIndex(0);
    {
        std::ofstream csv(dir / "mobiles.csv", std::ios::binary);
        csv << "姓名,移动电话\r\nPerM,139 1111 2222 13700000000\r\n";
    }
    importCsv(dir / "mobiles.csv");
    ASSERT_EQ(2, session.persCards().GetCount());
    const CPersCard* imported = session.persCards().GetAt(1);
    ASSERT_EQ("PerM", field(imported, PF_NAME));
    const int uid = imported->GetUID();
    const std::string stored = field(imported, PF_MOBILE);
    const std::vector<std::string> two{"139 1111 2222", "13700000000"};
    EXPECT_EQ((std::vector<std::string>{"13911112222", "13700000000"}), smsMobileNumbers(stored));

    triggerAction(*frame, ID_REFRESH);
    QApplication::processEvents();
    const CCardListModel* model = view(0).model();
    CMyExtGridWnd* grid = view(0).grid();
    auto rowOf = [&](int number) {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->numberOfRow(r) == number)
                return r;
        return -1;
    };
    auto listed = [&](int number, const char* title) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
                toQString(title))
                return fromQString(model->data(model->index(rowOf(number), c)).toString());
        ADD_FAILURE() << "no column " << title;
        return std::string();
    };
    CDlgPersDetailInfo* pane = ws->persInfoPane();
    const QAbstractItemModel* attributes = pane->attributeGrid()->model();
    // A click on the row, then on the attribute: its value and its rows.
    auto inPane = [&](int number, const char* label) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(model->index(rowOf(number), 1)).center());
        QApplication::processEvents();
        std::pair<std::string, std::vector<std::string>> shown;
        for (int r = 0; r < attributes->rowCount(); ++r) {
            if (fromQString(attributes->data(attributes->index(r, 1)).toString()) != label)
                continue;
            const QModelIndex value = attributes->index(r, 2);
            shown.first = fromQString(value.data().toString());
            QTest::mouseClick(pane->attributeGrid()->viewport(), Qt::LeftButton, {},
                              pane->attributeGrid()->visualRect(value).center());
            QApplication::processEvents();
            const QAbstractItemModel* values = pane->valueGrid()->model();
            for (int v = 0; v < values->rowCount(); ++v)
                shown.second.push_back(fromQString(values->data(values->index(v, 0)).toString()));
        }
        return shown;
    };
    // The list and the pane show the field as stored, the list join's own
    // " ;" as one blank; the value list has the numbers one by one.
    struct Shown {
        int number;
        const char* label;
        std::string text, pane;
        std::vector<std::string> rows;
    };
    const Shown cases[] = {
        {uid, "移动电话", "139 1111 2222 13700000000", "139 1111 2222 13700000000", two},
        {saved,
         "移动电话",
         "+86-137-0000-1111 139-8888-7777",
         "+86-137-0000-1111 139-8888-7777",
         {"+86-137-0000-1111", "139-8888-7777"}},
        {saved,
         "即时通信",
         "MSN =li@y.com QQ =12345",
         "MSN =li@y.com QQ =12345",
         {"MSN =li@y.com", "QQ =12345"}},
    };
    for (const Shown& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, listed(c.number, c.label));
        const auto [text, rows] = inPane(c.number, c.label);
        EXPECT_EQ(c.pane, text);
        EXPECT_EQ(c.rows, rows);
    }

    // 改, the first number, 改 and 确定 as shown: the number's blanks are
    // refused as for a typed one; 取消, then the sheet's 确定: the card as it was.
    select(0, {uid});
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        std::vector<std::string> rows;
        script.on(IDD_PERS_EDIT_SHEET, [&](QWidget* sheet) {
            auto* list = findByResourceId<QListWidget>(sheet, IDC_PN_MOBILES);
            for (int r = 0; r < list->count(); ++r)
                rows.push_back(fromQString(list->item(r)->text()));
            ASSERT_GE(list->count(), 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
            QTest::mouseClick(findByResourceId<QPushButton>(sheet, IDC_PN_MOBILE_MOD),
                              Qt::LeftButton);
            QTest::mouseClick(findByResourceId<QPushButton>(sheet, IDOK), Qt::LeftButton);
        });
        script.on(IDD_INPUT_INFO, [](QWidget* dialog) {
            QTest::mouseClick(findByResourceId<QPushButton>(dialog, IDOK), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            QTest::mouseClick(findByResourceId<QPushButton>(dialog, IDCANCEL), Qt::LeftButton);
        });
        triggerAction(*frame, ID_EDIT_PERS_CARD);
        runModal(script);
        ASSERT_TRUE(script.finished());
        EXPECT_EQ(two, rows);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, "[移动电话]类型: 不允许下列字符{空格/TAB键}和\";|$%~\".");
    }
    EXPECT_EQ(stored, field(session.persCards().FindByUID(uid), PF_MOBILE));

    select(0, {uid});
    exportAs(ID_EXPORT_VCARD, "two");
    std::vector<std::string> tel;
    for (const std::string& line : lines("two.VCF"))
        if (line.starts_with("TEL"))
            tel.push_back(line);
    EXPECT_EQ((std::vector<std::string>{"TEL;TYPE=work,cell,voice,pref:139 1111 2222\r",
                                        "TEL;TYPE=work,cell,voice:13700000000\r"}),
              tel);
    exportAs(ID_EXPORT_CSV, "two");
    const std::vector<std::string> csv = lines("two.CSV");
    ASSERT_EQ(2u, csv.size());
    EXPECT_NE(std::string::npos, csv[1].find("139 1111 2222; 13700000000")) << csv[1];
}
