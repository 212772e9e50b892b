// The import commands of the main window from the menu to the cards in the
// store: the file, the wizard, the confirmation sheet and the closing message;
// the contact exchanges over recording fakes and over the real backends,
// which say the programs are not installed.
#include "mainframe/ImportCommands.h"
#include "Pallix/src/GbkText.h"
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/ValueList.h"
#include "edit/CardImportSheet.h"
#include "exchange/ImportMapping.h"
#include "exchange/ImportPersSheet.h"
#include "exchange/ImportResource.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListCtrl.h"
#include "lists/GfxListTip.h"
#include "mainframe/ExchangeCommands.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "panes/DetailPanes.h"
#include "platform/RegularFile.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/CommandIds.h"
#include "tests/gui/ModalScript.h"
#include "tests/gui/RecordingPaintDevice.h"
#include "tests/gui/TreeClicks.h"
#include "tests/gui/TriggerAction.h"
#include "tests/support/FakeContactAutomation.h"
#include "tests/support/RewriteInPlace.h"
#include "tests/support/TempDir.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include <unistd.h>

namespace {

class ImportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        persFolders.Add("客户.北京");
        unitFolders.Add("供应商");
        wireStoreCards(host, session);
        frame = std::make_unique<CMainFrame>(settings, host);
        frame->show();
        QApplication::processEvents();
        commands = frame->importCommands();
        commands->askOpenFile = [this](const std::string& filter, QWidget*) {
            askedFilter = filter;
            return chosenFile;
        };
        commands->createOutlook = outlook.factory();
        commands->createMessenger = msn.factory();
    }
    void TearDown() override { frame.reset(); }

    int pers(const char* name) {
        CPersCard card;
        card.SetField(PF_NAME, name);
        const int n = session.persCards().Add(card, -1);
        session.persCards().FindByUID(n)->SetMark(1);
        return n;
    }
    void selectAll(int page) {
        frame->workspace()->setCurrentIndex(page);
        page == 0 ? frame->workspace()->persListView()->RefreshList(1)
                  : frame->workspace()->unitListView()->RefreshList(1);
        QApplication::processEvents();
        triggerAction(*frame, ID_SELECT_ALL);
    }
    // The confirmation sheet: the folder chosen on the page of kind, then OK.
    static ModalScript::Action confirmInto(int kind, const char* folder) {
        return [kind, folder](QWidget* w) {
            auto* sheet = static_cast<CCardImportSheet*>(w);
            CCardImportPage& page =
                kind == 0 ? static_cast<CCardImportPage&>(sheet->persPage()) : sheet->unitPage();
            if (folder) {
                QTreeWidgetItem* item = treeItemNamed(*page.tree(), toQString(folder));
                ASSERT_NE(item, nullptr) << folder;
                clickTreeItem(*page.tree(), item);
            }
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        };
    }
    // The wizard with the title-row option, straight to Finish.
    static ModalScript::Action finishWithTitles() {
        return [](QWidget* w) {
            auto* sheet = static_cast<CImportPersSheet*>(w);
            findByResourceId<QCheckBox>(sheet, IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
            sheet->next();
            sheet->button(QWizard::FinishButton)->click();
        };
    }

    CCardStoreSession session;
    CFolderPathList& persFolders = session.settingsStore().persFolders;
    CFolderPathList& unitFolders = session.settingsStore().unitFolders;
    CFolderPathList& smsFolders = session.settingsStore().smsFolders;
    FrameHost host;
    FrameSettings settings;
    std::unique_ptr<CMainFrame> frame;
    CImportCommands* commands = nullptr;
    FakeOutlook outlook;
    FakeMessenger msn;
    TempDir dir;
    std::optional<std::filesystem::path> chosenFile;
    std::string askedFilter;
};

TEST_F(ImportCommandsTest, CsvImportAddsTheConfirmedCardsWithFolderDatesAndSource) {
    chosenFile = dir.path() / "cards.csv";
    writeWholeFile(*chosenFile, "姓名,性别,手机\r\n张三,男,139\r\n李四,女,138\r\n");
    ScriptedMessageBoxes boxes;
    ModalScript script;
    QString wizardTitle;
    script
        .on(IDD_IMPORT_PERS_SHEET,
            [&](QWidget* w) {
                wizardTitle = w->windowTitle();
                finishWithTitles()(w);
            })
        .on(CCardImportSheet::kDialogId, confirmInto(0, "北京"));
    triggerAction(*frame, ID_IMPORT_CSV);
    runModal(script);
    EXPECT_EQ(askedFilter, "CSV名片文件(*.CSV)");
    EXPECT_EQ(wizardTitle, toQString("[名片导入]-文本格式导入：文件设置"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(
        boxes.calls()[0].text,
        "CSV格式名片导入: 文件名=[cards.csv],个人名片=[2],单位名片=[0]! 刷新后才显示新导入名片!");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    ASSERT_EQ(session.persCards().GetCount(), 2);
    const CPersCard* a = session.persCards().GetAt(0);
    EXPECT_EQ(a->GetField(PF_NAME), "张三");
    EXPECT_EQ(a->GetField(PF_SEX), "1");
    EXPECT_EQ(a->GetField(PF_MOBILE), "139");
    EXPECT_EQ(a->GetField(PF_FOLDER), "客户.北京");
    EXPECT_EQ(a->GetField(PF_SOURCE), "4");
    EXPECT_EQ(a->GetField(PF_ENTRY_DATE), getDateText(0));
    EXPECT_EQ(a->GetField(PF_MODIFIED_DATE), getDateText(0));
    EXPECT_FALSE(a->GetField(PF_SEARCH_KEY).empty());
    // The list stays as it was until the user refreshes it; then the node
    // selected ([所有@] since the start) lists them.
    EXPECT_EQ(frame->workspace()->persListView()->model()->rowCount(), 0);
    triggerAction(*frame, ID_REFRESH);
    EXPECT_EQ(frame->workspace()->persListView()->model()->rowCount(), 2);
}

// A header click in the confirmation list sorts the column the other way
// from the direction kept for the place it stands at. A column's id presets
// the place of that number, so in the personal list 固定电话 (id 7) at place 5,
// where no shown column presets anything, sorts ascending first, while 单位
// (id 2) at place 8, preset by 传真 (id 8), sorts descending first.
TEST_F(ImportCommandsTest, ConfirmationListSortsFirstByTheDirectionKeptForTheColumnsPlace) {
    chosenFile = dir.path() / "cards.csv";
    writeWholeFile(*chosenFile, "姓名,单位,固定电话\r\n张三,B公司,0102\r\n李四,A公司,0103\r\n"
                                "王五,C公司,0101\r\n");
    struct Click {
        int id;
        int place;
        std::vector<std::string> shown; // after the click, top first
    };
    const Click clicks[] = {
        {7, 5, {"0101", "0102", "0103"}},
        {7, 5, {"0103", "0102", "0101"}},
        {2, 8, {"C公司", "B公司", "A公司"}},
        {2, 8, {"A公司", "B公司", "C公司"}},
    };
    ScriptedMessageBoxes boxes;
    ModalScript script;
    script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
        .on(CCardImportSheet::kDialogId, [&](QWidget* w) {
            CGfxListCtrl* list = static_cast<CCardImportSheet*>(w)->persPage().list();
            CGfxHeaderCtrl* header = list->GetHeaderCtrl();
            for (const Click& c : clicks) {
                const int column = list->FindColumnById(c.id);
                ASSERT_EQ(header->visualIndex(column), c.place);
                list->EnsureColumnVisible(column);
                QTest::mouseClick(
                    header->viewport(), Qt::LeftButton, {},
                    QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
                std::vector<std::string> shown;
                for (int r = 0; r < list->GetRowCount(); ++r)
                    shown.push_back(list->GetCellText(r, column));
                EXPECT_EQ(shown, c.shown) << "id " << c.id;
            }
            static_cast<QDialog*>(w)->reject();
        });
    triggerAction(*frame, ID_IMPORT_CSV);
    runModal(script);
    EXPECT_EQ(session.persCards().GetCount(), 0);
}

// The folder clicked in the confirmation sheet of a phone's vCard file is
// where its cards go; "(未知?)" is kept as the folder the sheet gave, which
// the folder tree shows under its unknown folder.
TEST_F(ImportCommandsTest, VCardImportFilesTheCardsInTheFolderClicked) {
    const struct {
        const char* clicked;
        const char* filed;
    } cases[] = {{"北京", "客户.北京"}, {"(未知?)", "(未知?)"}};
    frame->exchangeCommands()->askVCardFiles = [](QWidget*) {
        return std::vector<std::filesystem::path>{std::filesystem::path(VELMORAN_TEST_DATA) /
                                                  "vcard" / "phone_v21_qp.vcf"};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        const int before = session.persCards().GetCount();
        {
            ScriptedMessageBoxes boxes;
            ModalScript script;
            script.on(CCardImportSheet::kDialogId, confirmInto(0, c.clicked));
            QTimer::singleShot(0, [&] { triggerAction(*frame, ID_IMPORT_VCARD); });
            runModal(script);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.calls().empty(); }, 2000));
            ASSERT_EQ(boxes.calls().size(), 1u);
        }
        ASSERT_EQ(session.persCards().GetCount(), before + 2);
        for (int i = before; i < before + 2; ++i)
            EXPECT_EQ(session.persCards().GetAt(i)->GetField(PF_FOLDER), c.filed) << i;
    }
}

namespace {

// The texts a view's cells hand the style to lay out in one repaint.
class PaintedTexts : public QProxyStyle {
public:
    explicit PaintedTexts(QAbstractItemView& view) {
        view.setStyle(this);
        view.viewport()->repaint();
        view.setStyle(nullptr);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            item && element == CE_ItemViewItem)
            texts.push_back(fromQString(item->text));
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    size_t longest() const {
        size_t n = 0;
        for (const std::string& t : texts)
            n = std::max(n, t.size());
        return n;
    }
    bool anyStartsWith(const std::string& beginning) const {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.starts_with(beginning); });
    }
    mutable std::vector<std::string> texts;
};

void hover(QWidget* widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

// A phone's card of thousands of numbers: the confirmation sheet, the main
// list and the details pane hand Qt only the beginning of its number cell to
// lay out, in painting, in the list's tip and as the main list's text, so a
// card of a million numbers does not freeze them; a copy of the row still
// takes every number.
TEST_F(ImportCommandsTest, ACardOfThousandsOfNumbersIsPaintedByItsBeginningAndCopiedWhole) {
    constexpr int kNumbers = 5000;
    std::string vcf = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\n";
    // The cell's whole text: the numbers one blank apart, as the plain join
    // writes them (the field holds the list join's " ;" form).
    std::string shown;
    for (int i = 0; i < kNumbers; ++i) {
        const std::string number = std::to_string(13800000000LL + i);
        vcf += "TEL;TYPE=CELL:" + number + "\r\n";
        shown += (i ? " " : "") + number;
    }
    vcf += "END:VCARD\r\n";
    writeWholeFile(dir.path() / "numbers.vcf", vcf);
    frame->exchangeCommands()->askVCardFiles = [this](QWidget*) {
        return std::vector<std::filesystem::path>{dir.path() / "numbers.vcf"};
    };
    const std::string beginning = shown.substr(0, 40);
    auto copied = [] { return fromQString(QApplication::clipboard()->text()); };
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
            auto* sheet = static_cast<CCardImportSheet*>(w);
            CGfxListCtrl* list = sheet->persPage().list();
            const int mobile = list->FindColumnById(9);
            ASSERT_GE(mobile, 0);
            ASSERT_EQ(list->GetRowCount(), 1);
            list->EnsureColumnVisible(mobile);
            // The list paints the cell from its beginning, cut where the
            // column ends, ending in "...".
            const QString handed = list->model()->index(0, mobile).data().toString();
            EXPECT_TRUE(fromQString(handed).starts_with(beginning));
            EXPECT_TRUE(handed.endsWith(QStringLiteral("...")));
            EXPECT_LE(fromQString(handed).size(), kShownCellBytes + 3);
            RecordingDevice device(list->viewport()->size(), 96);
            list->viewport()->render(&device);
            EXPECT_TRUE(std::any_of(device.engine().texts.begin(), device.engine().texts.end(),
                                    [&](QString drawn) {
                                        if (!drawn.endsWith(QStringLiteral("...")))
                                            return false;
                                        drawn.chop(3);
                                        return drawn.size() >= 11 && handed.startsWith(drawn);
                                    }));
            // The tip of the clipped cell.
            sheet->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
            list->setFocus();
            hover(list->viewport(), list->GetCellRect(0, mobile).center());
            ASSERT_TRUE(list->CellTip().IsVisible());
            const std::string tip = fromQString(list->CellTip().Text());
            EXPECT_TRUE(tip.starts_with(beginning));
            EXPECT_TRUE(tip.ends_with("..."));
            EXPECT_LE(tip.size(), kShownCellBytes + 3);
            QTest::keyClick(list, Qt::Key_Escape);
            // A copy of the row takes it whole.
            list->SelectRow(0);
            ASSERT_TRUE(list->CopyRowsToClipboard(true));
            EXPECT_NE(copied().find(shown), std::string::npos);
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        });
        QTimer::singleShot(0, [&] { triggerAction(*frame, ID_IMPORT_VCARD); });
        runModal(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.calls().empty(); }, 2000));
    }
    ASSERT_EQ(session.persCards().GetCount(), 1);

    frame->resize(1280, 900);
    QApplication::processEvents();
    // The details as wide as the user would drag them, the photo at the
    // right: a grown window gives its room to the photo.
    frame->workspace()->persDetailSplitter()->setSizes({900, 100});
    // The list shows the whole store, as the folder "[所有@]" has it.
    showAllCards(session.persCards(), session.unitCards());
    CPersListView* view = frame->workspace()->persListView();
    view->RefreshList(1);
    QApplication::processEvents();
    int mobile = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() ==
            toQString("移动电话"))
            mobile = c;
    ASSERT_GE(mobile, 0);
    ASSERT_EQ(view->model()->rowCount(), 1);
    const QModelIndex cell = view->model()->index(0, mobile);
    EXPECT_LE(fromQString(cell.data().toString()).size(), kShownCellBytes);
    view->grid()->scrollTo(cell);
    const PaintedTexts listPainted(*view->grid());
    EXPECT_TRUE(listPainted.anyStartsWith(beginning));
    EXPECT_LE(listPainted.longest(), kShownCellBytes);

    // A click on the row shows the card in the details pane.
    QTest::mouseClick(view->grid()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->grid()->visualRect(view->model()->index(0, 0)).center());
    CDlgPersDetailInfo* pane = frame->workspace()->persInfoPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->attributeGrid()->model()->rowCount() > 1; }));
    // The pane shows the field as the list does; the card keeps its form.
    const std::string stored(session.persCards().GetAt(0)->GetField(PF_MOBILE));
    EXPECT_TRUE(stored.starts_with("13800000000 ;13800000001 ;"));
    const PaintedTexts panePainted(*pane->attributeGrid());
    EXPECT_TRUE(panePainted.anyStartsWith(beginning));
    EXPECT_LE(panePainted.longest(), kShownCellBytes);

    // The list's copy command takes every number.
    QApplication::clipboard()->clear();
    std::unique_ptr<QMenu> menu = view->buildContextMenu();
    menu->findChild<QAction*>(resourceName(CCardListView::kCopyCommand))->trigger();
    EXPECT_NE(copied().find(shown), std::string::npos);
}

// Files from spreadsheets and phones in UTF-8 may hold characters GBK has
// no place for: they come in as "?", and the closing message says how many,
// as the vCard import does.
TEST_F(ImportCommandsTest, TextImportsCountTheCharactersGbkCannotHold) {
    // The file's own name holds a character GBK lacks too: the message
    // names it as it is.
    const std::filesystem::path txt = dir.path() / std::u8string(u8"phone😀.txt");
    writeWholeFile(txt, reinterpret_cast<const char*>(u8"姓名,备注\r\nZoë,😀 生日\r\n"));
    struct Case {
        int command;
        std::filesystem::path file;
        const char* done;
        const char* name; // of the first card
    } cases[] = {
        {ID_IMPORT_CSV,
         std::filesystem::path(VELMORAN_TEST_DATA) / "textimport" /
             "spreadsheet_utf8_bom_beyond_gbk.csv",
         "CSV格式名片导入: 文件名=[spreadsheet_utf8_bom_beyond_gbk.csv],个人名片=[3],单位名片=[0]! "
         "刷新后才显示新导入名片!"
         "\n(有6个字符无法用GBK表示, 已改为\"?\".)",
         "Fran?ois Zo?"},
        {ID_IMPORT_TXT, txt,
         "TXT格式名片导入: 文件名=[phone😀.txt],个人名片=[1],单位名片=[0]! 刷新后才显示新导入名片!"
         "\n(有2个字符无法用GBK表示, 已改为\"?\".)",
         "Zo?"},
    };
    for (const Case& c : cases) {
        chosenFile = c.file;
        const int before = session.persCards().GetCount();
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
            .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
        triggerAction(*frame, c.command);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.done);
        ASSERT_GT(session.persCards().GetCount(), before);
        EXPECT_EQ(session.persCards().GetAt(before)->GetField(PF_NAME), c.name);
    }
}

// A row too large for the store would block every later save: it comes in
// shortened and named, and File > Save writes the store.
TEST_F(ImportCommandsTest, CsvRowTooLargeForTheStoreIsShortenedAndTheStoreSaves) {
    std::string note;
    while (note.size() < 70000)
        note += "很长的备注";
    chosenFile = dir.path() / "big.csv";
    writeWholeFile(*chosenFile, "姓名,备注\r\n大卡片," + note + "\r\n小卡片,短\r\n");
    session.paths().storePath = dir.path() / "Velmoran.VD2";
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
            .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
        triggerAction(*frame, ID_IMPORT_CSV);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        ASSERT_EQ(session.persCards().GetCount(), 2);
        EXPECT_EQ(
            boxes.calls()[0].text,
            std::string("CSV格式名片导入: 文件名=[big.csv],个人名片=[2],单位名片=[0]! "
                        "刷新后才显示新导入名片!") +
                shortenedCardsNote(
                    {{"大卡片",
                      gbk::format("备注截去末尾%zu字节",
                                  note.size() -
                                      session.persCards().GetAt(0)->GetField(PF_NOTES).size())}}));
    }
    ASSERT_EQ(session.persCards().GetCount(), 2);
    const CPersCard* big = session.persCards().GetAt(0);
    EXPECT_TRUE(big->FitsInStore());
    EXPECT_GT(big->GetField(PF_NOTES).size(), 60000u);
    EXPECT_TRUE(note.starts_with(big->GetField(PF_NOTES)));
    EXPECT_EQ(session.persCards().GetAt(1)->GetField(PF_NOTES), "短");
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(session.Save(StoreSaveMoment::WhileRunning), 1);
    EXPECT_TRUE(boxes.calls().empty());
}

// A card the store cannot hold (as one could enter before imports kept to
// the limit) never holds back the saving of the others: it is cut as an
// import cuts it, named, and the store saves.
TEST_F(ImportCommandsTest, ACardTooLargeForTheStoreIsCutAndNamedAndTheStoreSaves) {
    CUnitCard card;
    card.SetField(UF_NAME, "远华");
    card.SetField(UF_NOTES, std::string(70000, 'x'));
    // A list of addresses loses whole addresses, never a piece of one.
    std::vector<std::string> mails;
    std::string mailField;
    for (int i = 0; i < 2000; ++i) {
        mails.push_back(gbk::format("sales%d@sub%d.example-company.com.cn", i, i));
        mailField += (i ? " " : "") + mails.back();
    }
    card.SetField(UF_EMAIL, mailField);
    session.unitCards().Add(card);
    pers("张三");
    session.paths().storePath = dir.path() / "Velmoran.VD2";
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(session.Save(StoreSaveMoment::WhileRunning), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    const CUnitCard* kept = session.unitCards().GetAt(0);
    const std::vector<std::string> keptMails = valueListItems(kListBlank, kept->GetField(UF_EMAIL));
    ASSERT_GT(keptMails.size(), 100u);
    EXPECT_TRUE(std::equal(keptMails.begin(), keptMails.end(), mails.begin()));
    EXPECT_EQ(
        boxes.calls()[0].text,
        gbk::format("保存名片记录到系统文件[Velmoran.VD2]:\n名片[远华](电子邮件去掉末尾%zu项, "
                    "备注截去末尾%zu字节)的内容超过了单张名片的存储上限, "
                    "已将其中最长的文字截短后保存.",
                    mails.size() - keptMails.size(), 70000 - kept->GetField(UF_NOTES).size()));
    EXPECT_TRUE(kept->FitsInStore());
    EXPECT_GT(kept->GetField(UF_NOTES).size(), 20000u);
    CCardFileHeader header;
    ASSERT_TRUE(readFileHeader(header, session.paths().storePath).ok());
    header.sessionKey = session.header().sessionKey;
    CPersCardList persRead;
    CUnitCardList unitsRead;
    ASSERT_TRUE(readFileData(persRead, unitsRead, session.paths().storePath, header).ok());
    ASSERT_EQ(unitsRead.GetCount(), 1);
    EXPECT_TRUE(unitsRead.GetAt(0)->GetField(UF_NOTES) == kept->GetField(UF_NOTES));
    EXPECT_TRUE(unitsRead.GetAt(0)->GetField(UF_EMAIL) == kept->GetField(UF_EMAIL));
    EXPECT_EQ(unitsRead.GetAt(0)->GetField(UF_CARD_ID), kept->GetField(UF_CARD_ID));
    ASSERT_EQ(persRead.GetCount(), 1);
    EXPECT_EQ(persRead.GetAt(0)->GetField(PF_NAME), "张三");
}

// Importing cards whose IDs the store already holds (the program's own CSV
// export read back, a file imported twice) renews the IDs that collide.
TEST_F(ImportCommandsTest, CsvImportRenewsCardIdsTheStoreAlreadyHolds) {
    CPersCard live;
    live.SetField(PF_NAME, "张三");
    live.SetField(PF_CARD_ID, "ZS000001");
    session.persCards().Add(live);
    chosenFile = dir.path() / "own.csv";
    writeWholeFile(*chosenFile, "姓名,个人UID\r\n张三,ZS000001\r\n李四,LS000002\r\n"
                                "李四,LS000002\r\n王五,\r\n");
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
            .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
        triggerAction(*frame, ID_IMPORT_CSV);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
    }
    const CPersCardList& cards = session.persCards();
    ASSERT_EQ(cards.GetCount(), 5);
    // A card that brings none gets its ID at once, unique like the others.
    std::set<std::string> ids;
    for (int i = 0; i < 5; ++i) {
        const std::string id(cards.GetAt(i)->GetField(PF_CARD_ID));
        EXPECT_EQ(id.size(), 8u) << i;
        EXPECT_TRUE(ids.insert(id).second) << id;
    }
    EXPECT_EQ(cards.GetAt(0)->GetField(PF_CARD_ID), "ZS000001");
    EXPECT_NE(cards.GetAt(1)->GetField(PF_CARD_ID), "ZS000001");
    // The first card to bring an ID keeps it.
    EXPECT_EQ(cards.GetAt(2)->GetField(PF_CARD_ID), "LS000002");
}

// Reads files as a user without the permission of a file made 0000, also
// when the tests run as the superuser, whom permission bits do not stop: a
// file system user of its own drops that power for this thread and the
// threads it starts.
class ReadsWithoutPermission {
public:
    ReadsWithoutPermission() : m_old(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid())) {}
    ~ReadsWithoutPermission() { ::setfsuid(m_old); }

private:
    int m_old;
};

// A chosen file that cannot be read, or is in an encoding the import does
// not read, is refused with its message and the import ends there, the same
// refusal in the same box in every import: no wizard with a garbled preview,
// no sheet. A vCard file the system will not open is named with the reason;
// a CSV or TXT file that cannot be opened gets its wizard with an empty
// preview, which says so on each page.
TEST_F(ImportCommandsTest, AFileThatCannotBeReadEndsTheImportAtItsRefusal) {
    namespace fs = std::filesystem;
    const fs::path fifo = dir / "fifo.csv", zero = dir / "zero.txt", big = dir / "big.txt",
                   gone = dir / "gone.csv", utf32 = dir / "utf32.csv", locked = dir / "locked",
                   oddFifo = dir.path() / std::u8string(u8"管道😀.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(oddFifo.c_str(), 0600), 0);
    // A name with a character GBK lacks is shown as it is, not with "?".
    const std::string oddRefusal =
        "[" + dir.path().string() + "/管道😀.txt]不是普通文件(可能是设备、管道或文件夹),无法读取!";
    fs::create_symlink("/dev/zero", zero);
    writeWholeFile(big, "");
    fs::resize_file(big, kMaxImportFileBytes + 1); // sparse: nothing is written
    fs::create_symlink(dir / "nowhere.csv", gone);
    writeWholeFile(utf32, std::string("\xFF\xFE\0\0A\0\0\0", 8));
    writeWholeFile(locked, "姓名,手机\r\n张三,139\r\n");
    fs::permissions(locked, fs::perms::none);
    const fs::path unicodeText =
        fs::path(VELMORAN_TEST_DATA) / "textimport" / "spreadsheet_unicode_text_utf16le.txt";
    const fs::path utf16VCard =
        fs::path(VELMORAN_TEST_DATA) / "vcard" / "address_book_utf16be_no_bom.vcf";
    const auto notRegular = [](const fs::path& p) {
        return gbk::format("[%s]不是普通文件(可能是设备、管道或文件夹),无法读取!", p.c_str());
    };
    const auto encoding = [](const fs::path& p, const char* name, const char* format) {
        return gbk::format(
            "文件[%s]是%s编码, 无法读取. 请在原程序中另存为%s(UTF-8或GBK)格式后再导入.", p.c_str(),
            name, format);
    };
    // The file named, as the vCard import names a file it cannot open.
    const auto cannotOpen = [](const fs::path& p) {
        return gbk::format("打开文件[%s]时出错!", p.c_str());
    };
    const struct {
        int command;
        fs::path file;
        std::string refusal;
    } cases[] = {
        {ID_IMPORT_CSV, fifo, notRegular(fifo)},
        {ID_IMPORT_VCARD, fifo, notRegular(fifo)},
        {ID_IMPORT_CSV, oddFifo, oddRefusal},
        {ID_IMPORT_TXT, oddFifo, oddRefusal},
        {ID_IMPORT_VCARD, oddFifo, oddRefusal},
        {ID_IMPORT_TXT, zero, notRegular(zero)},
        {ID_IMPORT_TXT, big, gbk::format("文件[%s]太大(超过1024 MB),无法读取!", big.c_str())},
        {ID_IMPORT_VCARD, locked, cannotOpen(locked)},
        {ID_IMPORT_TXT, unicodeText, encoding(unicodeText, "UTF-16(Unicode)", "TXT")},
        {ID_IMPORT_CSV, utf32, encoding(utf32, "UTF-32", "CSV")},
        {ID_IMPORT_VCARD, utf16VCard, encoding(utf16VCard, "UTF-16(Unicode)", "vCard")},
    };
    frame->exchangeCommands()->askVCardFiles = [this](QWidget*) {
        return std::vector<fs::path>{*chosenFile};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        chosenFile = c.file;
        ScriptedMessageBoxes boxes;
        ModalScript script; // any wizard or sheet that comes up is unexpected
        {
            std::optional<ReadsWithoutPermission> user;
            if (c.file == locked)
                user.emplace();
            triggerAction(*frame, c.command);
        }
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.refusal);
        EXPECT_EQ(boxes.calls()[0].caption, "错误提示");
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Critical);
    }
    EXPECT_EQ(session.persCards().GetCount(), 0);

    for (const auto& [command, file] :
         {std::pair{ID_IMPORT_CSV, gone}, std::pair{ID_IMPORT_CSV, locked},
          std::pair{ID_IMPORT_TXT, locked}}) {
        SCOPED_TRACE(file.filename().string());
        chosenFile = file;
        ScriptedMessageBoxes boxes;
        ModalScript script;
        int rows = -1;
        script.on(IDD_IMPORT_PERS_SHEET, [&](QWidget* w) {
            auto* wizard = static_cast<CImportPersSheet*>(w);
            rows = wizard->filePage().preview()->model()->rowCount();
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
            wizard->reject();
        });
        {
            std::optional<ReadsWithoutPermission> user;
            if (file == locked)
                user.emplace();
            triggerAction(*frame, command);
        }
        runModal(script);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(rows, 0);
        std::vector<std::string> texts;
        for (const msgbox::Call& call : boxes.calls()) {
            texts.push_back(call.text);
            EXPECT_EQ(call.caption, "Velmoran");
            EXPECT_EQ(call.icon, msgbox::Icon::None);
        }
        EXPECT_EQ(texts,
                  (std::vector<std::string>{"打开文件时出错,无法预览!!",
                                            "打开文件时出错,无法预览!!", "字段[姓名]不能为空!"}));
    }
    EXPECT_EQ(session.persCards().GetCount(), 0);
}

// The open dialog of each file import starts with the kind's pattern in the
// name box, gives a name typed without an extension the kind's, and shows its
// read-only box ticked.
TEST_F(ImportCommandsTest, TheOpenDialogStartsWithTheKindsPatternAsNameAndExtension) {
    CExchangeCommands& exchange = *frame->exchangeCommands();
    const auto textImport = [this](int command) {
        return [this, command] {
            chosenFile.reset();
            triggerAction(*frame, command); // the filter the command asks with
            openImportFileDialog(askedFilter, frame.get());
        };
    };
    const struct {
        const char* kind;
        std::function<void()> open;
    } cases[] = {
        {"CSV", textImport(ID_IMPORT_CSV)},
        {"TXT", textImport(ID_IMPORT_TXT)},
        {"VMX", [&] { EXPECT_EQ(exchange.askExchangeFile(frame.get()), std::filesystem::path()); }},
        {"VCF", [&] { EXPECT_TRUE(exchange.askVCardFiles(frame.get()).empty()); }},
    };
    // Files as phones and other systems name them, in lower case.
    for (const char* file : {"a.csv", "a.txt", "a.vmx", "a.vcf", "a.doc"})
        writeWholeFile(dir.path() / file, "x");
    for (const auto& c : cases) {
        QString name, suffix, box;
        QStringList filters, listed;
        bool boxShown = false, boxTicked = false;
        QTimer look;
        look.setInterval(5);
        int ticks = 0;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The kind's one pattern; the dialog lists the lower-case file too.
            auto* view = dialog->findChild<QListView*>("listView");
            if (ticks++ == 0) {
                filters = dialog->nameFilters();
                dialog->setDirectory(QString::fromStdString(dir.path().string()));
                return;
            }
            if (view && view->model()->rowCount(view->rootIndex()) == 0 && ticks < 400)
                return;
            for (int row = 0; view && row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            look.stop();
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            name = edit ? edit->text() : QString();
            suffix = dialog->defaultSuffix();
            if (auto* readOnly = findByResourceId<QCheckBox>(dialog, filedialogs::kReadOnlyBoxId)) {
                box = readOnly->text();
                boxShown = readOnly->isVisible();
                boxTicked = readOnly->isChecked();
            }
            dialog->reject();
        });
        look.start();
        c.open();
        EXPECT_EQ(name, QLatin1String("*.") + QLatin1String(c.kind));
        ASSERT_EQ(filters.size(), 1) << c.kind;
        EXPECT_TRUE(filters[0].endsWith(QLatin1String("(*.") + QLatin1String(c.kind) + ")"))
            << c.kind << ": " << filters[0].toStdString();
        EXPECT_EQ(listed, QStringList{QLatin1String("a.") + QString::fromLatin1(c.kind).toLower()})
            << c.kind;
        EXPECT_EQ(suffix, QLatin1String(c.kind));
        EXPECT_EQ(fromQString(box), "以只读方式打开(&R)") << c.kind;
        EXPECT_TRUE(boxShown) << c.kind;
        EXPECT_TRUE(boxTicked) << c.kind;
    }
}

// NUL bytes inside values, as a broken export leaves them, are dropped: the
// cards hold none, and the store writes and reads them back unchanged.
TEST_F(ImportCommandsTest, ImportsDropNulBytesAndTheStoreKeepsTheCards) {
    namespace fs = std::filesystem;
    chosenFile = fs::path(VELMORAN_TEST_DATA) / "textimport" / "nul_in_values_gbk.csv";
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
            .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
        triggerAction(*frame, ID_IMPORT_CSV);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
    }
    frame->exchangeCommands()->askVCardFiles = [](QWidget*) {
        return std::vector<fs::path>{fs::path(VELMORAN_TEST_DATA) / "vcard" / "nul_in_values.vcf"};
    };
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
        triggerAction(*frame, ID_IMPORT_VCARD);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
    }
    const CPersCardList& cards = session.persCards();
    ASSERT_EQ(cards.GetCount(), 3);
    for (int i : {0, 2}) {
        EXPECT_EQ(cards.GetAt(i)->GetField(PF_NAME), "张三") << i;
        EXPECT_EQ(cards.GetAt(i)->GetField(PF_MOBILE), "138138000") << i;
    }
    EXPECT_EQ(cards.GetAt(1)->GetField(PF_COMPANY), "北京海淀");
    EXPECT_EQ(cards.GetAt(2)->GetField(PF_NOTES), "备注");
    for (int i = 0; i < cards.GetCount(); ++i)
        for (int f = 0; f < cards.GetAt(i)->FieldCount(); ++f)
            EXPECT_EQ(cards.GetAt(i)->GetField(f).find('\0'), std::string_view::npos)
                << "card " << i << " field " << f;

    const fs::path store = dir / "Velmoran.VD2";
    ASSERT_GT(session.WriteTo(store), 0);
    CCardFileHeader header;
    ASSERT_TRUE(readFileHeader(header, store).ok());
    header.sessionKey = session.header().sessionKey;
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_TRUE(readFileData(pers, units, store, header).ok());
    ASSERT_EQ(pers.GetCount(), cards.GetCount());
    // Reading gives a card without an ID one; every other field comes back.
    for (int i = 0; i < cards.GetCount(); ++i)
        for (int f = 0; f < cards.GetAt(i)->FieldCount(); ++f) {
            if (f == PF_CARD_ID)
                continue;
            EXPECT_EQ(pers.GetAt(i)->GetField(f), cards.GetAt(i)->GetField(f))
                << "card " << i << " field " << f;
        }
}

TEST_F(ImportCommandsTest, TxtImportOnTheCompanyPageAndEveryWayOfCancelling) {
    chosenFile = dir.path() / "units.txt";
    writeWholeFile(*chosenFile, "名称\t电话\r\n远华\t020-1\r\n");
    frame->workspace()->setCurrentIndex(1);
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script
            .on(IDD_IMPORT_PERS_SHEET,
                [](QWidget* w) {
                    findByResourceId<QAbstractButton>(w, IDC_IMPORT_TXT_TAB)->click();
                    finishWithTitles()(w);
                })
            .on(CCardImportSheet::kDialogId, confirmInto(1, "供应商"));
        triggerAction(*frame, ID_IMPORT_TXT);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  "TXT格式名片导入: 文件名=[units.txt],个人名片=[0],单位名片=[1]! "
                  "刷新后才显示新导入名片!");
    }
    EXPECT_EQ(askedFilter, "TXT名片文件(*.TXT)");
    ASSERT_EQ(session.unitCards().GetCount(), 1);
    EXPECT_EQ(session.unitCards().GetAt(0)->GetField(UF_PHONE), "020-1");
    EXPECT_EQ(session.unitCards().GetAt(0)->GetField(UF_SOURCE), "5");
    EXPECT_EQ(session.unitCards().GetAt(0)->GetField(UF_FOLDER), "供应商");

    // Cancelled in the confirmation sheet, in the wizard, at the file: nothing, silently.
    {
        ScriptedMessageBoxes boxes;
        ModalScript script;
        script.on(IDD_IMPORT_PERS_SHEET, finishWithTitles())
            .on(CCardImportSheet::kDialogId, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); })
            .on(IDD_IMPORT_PERS_SHEET, [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        triggerAction(*frame, ID_IMPORT_TXT);
        triggerAction(*frame, ID_IMPORT_CSV);
        runModal(script);
        chosenFile.reset();
        triggerAction(*frame, ID_IMPORT_TXT);
        EXPECT_TRUE(boxes.calls().empty());
    }
    EXPECT_EQ(session.unitCards().GetCount(), 1);

    // The SMS page has no card imports.
    frame->workspace()->setCurrentIndex(2);
    frame->UpdateCommandUI();
    EXPECT_FALSE(frame->action(ID_IMPORT_CSV)->isEnabled());
    EXPECT_FALSE(frame->action(ID_IMPORT_TXT)->isEnabled());
    EXPECT_FALSE(frame->action(ID_IMPORT_OUTLOOK)->isEnabled());
    frame->workspace()->setCurrentIndex(1);
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->action(ID_IMPORT_CSV)->isEnabled());
    EXPECT_FALSE(frame->action(ID_EXPORT_OUTLOOK)->isEnabled());
    EXPECT_FALSE(frame->action(ID_IMPORT_MESSENGER)->isEnabled());
}

// The user opens the wizard, then saves the file in the spreadsheet and goes
// on: the field page shows and imports the file as it is at Next, not as it
// was when the wizard opened.
TEST_F(ImportCommandsTest, TheCardsAreTheFileAsItIsAtNext) {
    chosenFile = dir.path() / "cards.csv";
    writeWholeFile(*chosenFile, "姓名,电话\r\n张三,010\r\n");
    ScriptedMessageBoxes boxes;
    ModalScript script;
    int rowsShown = -1;
    std::vector<std::string> titlesShown;
    script
        .on(IDD_IMPORT_PERS_SHEET,
            [&](QWidget* w) {
                auto* sheet = static_cast<CImportPersSheet*>(w);
                findByResourceId<QCheckBox>(sheet, IDC_IMPORT_FIRST_ROW_TITLES)->setChecked(true);
                writeWholeFile(*chosenFile,
                               "姓名,手机\r\n张三,13800138000\r\n李四,13900139000\r\n");
                QTest::mouseClick(findByResourceId<QAbstractButton>(sheet, ID_WIZNEXT),
                                  Qt::LeftButton);
                ASSERT_EQ(sheet->currentId(), CImportPersSheet::FieldPage);
                rowsShown = sheet->fieldPage().preview()->model()->rowCount();
                titlesShown = sheet->fieldPage().table().titles;
                QTest::mouseClick(findByResourceId<QAbstractButton>(sheet, ID_WIZFINISH),
                                  Qt::LeftButton);
            })
        .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
    triggerAction(*frame, ID_IMPORT_CSV);
    runModal(script);
    EXPECT_EQ(rowsShown, 2);
    EXPECT_EQ(titlesShown, (std::vector<std::string>{"姓名", "手机"}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text,
              "CSV格式名片导入: 文件名=[cards.csv],个人名片=[2],单位名片=[0]! "
              "刷新后才显示新导入名片!");
    ASSERT_EQ(session.persCards().GetCount(), 2);
    EXPECT_EQ(session.persCards().GetAt(0)->GetField(PF_MOBILE), "13800138000");
    EXPECT_EQ(session.persCards().GetAt(1)->GetField(PF_NAME), "李四");
}

// Another program shortens, extends or saves over the file while the wizard
// reads it (an editor saving, a download still running). The field page's
// reading at Next is the one the cards come from: a change seen there is told
// on the field page, before anything is confirmed, and again in the closing
// message, and the record the change cut is left out, in a TXT line as in a
// CSV record open in quotes. A change seen only by the reading before the
// wizard opens concerns the first page's lines alone, which the field page
// reads again: no box tells it, and the cards are the file as it is at Next,
// with no word in the closing message. A rewrite in place at the same size shows only in the file's
// time. The file is larger than one piece of the read, so the change comes while most of it is
// still to come.
TEST_F(ImportCommandsTest, AFileChangedWhileReadGivesItsWholeRecordsAndSaysSo) {
    constexpr size_t kFirstPiece = size_t{1} << 20;
    const std::string note(200, 'x');
    // Records of the form "c<n>,139,<note>" from n = 0 up to size bytes.
    const auto records = [&](std::string text, size_t size, bool quoted) {
        for (int i = 0; text.size() < size; ++i)
            text +=
                "c" + std::to_string(i) + ",139," + (quoted ? "\"" + note + "\"" : note) + "\r\n";
        return text;
    };
    const std::string title = "姓名,手机,备注\r\n";
    std::string txt = records(title, 2 * kFirstPiece, false);
    ASSERT_NE(txt[kFirstPiece - 1], '\n') << "the first piece ends inside a line";
    // A CSV file whose first piece ends on a line break inside the quotes of
    // the record "cut".
    const std::string csvHead = records(title, kFirstPiece - 1000, true);
    std::string csv = csvHead + "cut,139,\"";
    csv += std::string(kFirstPiece - 2 - csv.size(), 'y') + "\r\n";
    csv = records(csv + "rest\"\r\n", 2 * kFirstPiece, true);
    ASSERT_EQ(csv.substr(kFirstPiece - 2, 2), "\r\n");

    // The complete records of the first piece, and the name of the last.
    const auto wholeIn = [](std::string_view text) {
        text = text.substr(0, text.rfind("\r\n") + 2);
        const size_t lastName = text.rfind("\r\n", text.size() - 3) + 2;
        return std::pair{static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1,
                         std::string(text.substr(lastName, text.find(',', lastName) - lastName))};
    };
    const std::filesystem::path path = dir / "cards.txt";
    struct Case {
        const char* what;
        int command;
        const std::string& text;
        std::function<void()> change;
        std::pair<int, std::string> cards; // count, name of the last
        // The file got shorter: only its first part was read. Else it was
        // read to its end, and may mix its old and new content.
        bool shortened = true;
    };
    const auto [txtCount, txtLast] = wholeIn(std::string_view(txt).substr(0, kFirstPiece));
    const auto [csvCount, csvLast] = wholeIn(csvHead);
    const int allCount = wholeIn(txt).first;
    // The same lines with the names "d<n>" for "c<n>": the same size.
    std::string renamed = txt;
    for (size_t at = renamed.find("\nc"); at != std::string::npos; at = renamed.find("\nc", at))
        renamed[++at] = 'd';
    ASSERT_EQ(renamed.size(), txt.size());
    const Case cases[] = {
        {"TXT cut short",
         ID_IMPORT_TXT,
         txt,
         [&] { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); },
         {txtCount, txtLast}},
        {"TXT grown by a line and a half",
         ID_IMPORT_TXT,
         txt,
         [&] { std::ofstream(path, std::ios::app | std::ios::binary) << "追加,138,x\r\n追加2,13"; },
         {allCount + 1, "追加"},
         false},
        {"TXT saved over in place at the same size",
         ID_IMPORT_TXT,
         txt,
         [&] { std::ofstream(path, std::ios::in | std::ios::out | std::ios::binary) << renamed; },
         {allCount, "d" + wholeIn(txt).second.substr(1)},
         false},
        {"TXT saved over in place at the same size, its time set back",
         ID_IMPORT_TXT,
         txt,
         [&] { testsupport::rewriteKeepingTime(path, renamed); },
         {allCount, "d" + wholeIn(txt).second.substr(1)},
         false},
        {"CSV cut inside quotes",
         ID_IMPORT_CSV,
         csv,
         [&] { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); },
         {csvCount, csvLast}},
    };
    for (const Case& c : cases)
        for (const bool atNext : {true, false}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(atNext ? "changed while read at Next" : "changed while read at opening");
            writeWholeFile(path, c.text);
            // Saved a while ago, as a file is that the user picks.
            std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                                       std::chrono::hours(1));
            chosenFile = path;
            std::atomic<bool> armed = !atNext;
            std::atomic<bool> changed = false;
            std::atomic<std::uint64_t> changedAt = 0;
            commands->importFileReadSeen = [&](std::uint64_t done, std::uint64_t) {
                if (armed && !changed.exchange(true)) {
                    changedAt = done;
                    c.change();
                }
                return true;
            };
            const int before = session.persCards().GetCount();
            ScriptedMessageBoxes boxes;
            ModalScript script;
            script
                .on(IDD_IMPORT_PERS_SHEET,
                    [&](QWidget* w) {
                        armed = true;
                        finishWithTitles()(w);
                    })
                .on(CCardImportSheet::kDialogId, confirmInto(0, nullptr));
            triggerAction(*frame, c.command);
            runModal(script);
            EXPECT_EQ(changedAt, kFirstPiece);
            ASSERT_EQ(boxes.calls().size(), atNext ? 2u : 1u);
            const std::string changedWhileRead =
                "文件[" + path.string() + "]在读取时被其它程序改动, ";
            const std::string closingNote = "\n(文件[cards.txt]在读取时被其它程序改动, ";
            const int added = session.persCards().GetCount() - before;
            ASSERT_GT(added, 0);
            const std::string lastAdded(
                session.persCards().GetAt(before + added - 1)->GetField(PF_NAME));
            if (atNext) {
                EXPECT_EQ(boxes.calls()[0].text,
                          changedWhileRead +
                              (c.shortened
                                   ? "这里只列出和导入读到的部分."
                                   : "读到的内容可能混有改动前和改动后的部分: 这里列出的名片"
                                     "可能与文件现在的内容不一致, 请核对后再导入."));
                EXPECT_NE(boxes.calls()[1].text.find(
                              closingNote +
                              (c.shortened ? "只导入了读到的部分.)"
                                           : "导入的名片可能混有改动前和改动后的内容, 请核对.)")),
                          std::string::npos)
                    << boxes.calls()[1].text;
                EXPECT_EQ(added, c.cards.first);
                EXPECT_EQ(lastAdded, c.cards.second);
            } else {
                // The closing message alone, and without the note.
                EXPECT_NE(boxes.calls()[0].text.find("格式名片导入: 文件名=[cards.txt]"),
                          std::string::npos)
                    << boxes.calls()[0].text;
                EXPECT_EQ(boxes.calls()[0].text.find(closingNote), std::string::npos)
                    << boxes.calls()[0].text;
                // Read whole at Next: every record, the last line's too
                // where the change left it without a line end.
                std::string now = readWholeFile(path);
                if (!now.ends_with('\n'))
                    now += "\r\n";
                const auto [count, last] = wholeIn(now);
                EXPECT_EQ(added, count);
                EXPECT_EQ(lastAdded, last);
            }
        }
    commands->importFileReadSeen = nullptr;
}

// A vCard file that another program shortens or saves over while it is
// read: the word comes before the confirmation sheet, as the text import's
// comes before its wizard, so that the user confirms knowing it; the closing
// message says it again.
TEST_F(ImportCommandsTest, AVCardChangedWhileReadIsSaidBeforeTheSheet) {
    namespace fs = std::filesystem;
    std::string text;
    for (int i = 0; text.size() < (size_t{2} << 20); ++i)
        text += "BEGIN:VCARD\r\nFN:c" + std::to_string(i) + "\r\nNOTE:" + std::string(300, 'x') +
                "\r\nEND:VCARD\r\n";
    std::string renamed = text; // "FN:d<n>" for "FN:c<n>": the same size
    for (size_t at = renamed.find("FN:c"); at != std::string::npos; at = renamed.find("FN:c", at))
        renamed[at += 3] = 'd';
    const fs::path path = dir / "cards.vcf";
    const struct {
        const char* what;
        std::function<void()> change;
        const char* warning; // after the path
        const char* note;    // after "(文件[<path>]在读取时被其它程序改动, "
    } cases[] = {
        {"cut short", [&] { ASSERT_EQ(::truncate(path.c_str(), 1000), 0); },
         "]在读取时被其它程序改动, 这里只列出和导入读到的部分.", "只导入了读到的部分.)"},
        {"saved over in place at the same size",
         [&] { std::ofstream(path, std::ios::in | std::ios::out | std::ios::binary) << renamed; },
         "]在读取时被其它程序改动, 读到的内容可能混有改动前和改动后的部分: "
         "这里列出的名片可能与文件现在的内容不一致, 请核对后再导入.",
         "导入的名片可能混有改动前和改动后的内容, 请核对.)"},
    };
    CExchangeCommands& exchange = *frame->exchangeCommands();
    exchange.askVCardFiles = [&](QWidget*) { return std::vector<fs::path>{path}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(path, text);
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
        std::atomic<bool> changed = false;
        exchange.vCardReadSeen = [&](std::uint64_t, std::uint64_t) {
            if (!changed.exchange(true))
                c.change();
            return true;
        };
        ScriptedMessageBoxes boxes;
        ModalScript script;
        size_t boxesBeforeTheSheet = 0;
        script.on(CCardImportSheet::kDialogId, [&](QWidget* sheet) {
            boxesBeforeTheSheet = boxes.calls().size();
            confirmInto(0, nullptr)(sheet);
        });
        QTimer::singleShot(0, [&] { triggerAction(*frame, ID_IMPORT_VCARD); });
        runModal(script);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.calls().size() >= 2; }, 2000));
        EXPECT_TRUE(changed);
        EXPECT_EQ(boxesBeforeTheSheet, 1u);
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_EQ(boxes.calls()[0].text, "文件[" + path.string() + c.warning);
        EXPECT_NE(boxes.calls()[1].text.find("\n(文件[" + path.string() +
                                             "]在读取时被其它程序改动, " + c.note),
                  std::string::npos)
            << boxes.calls()[1].text;
    }
    exchange.vCardReadSeen = nullptr;
}

TEST_F(ImportCommandsTest, WithoutTheProgramsTheExchangesSaySoAndEnd) {
    commands->createOutlook = automation::createOutlookApplication;
    commands->createMessenger = automation::createMessenger;
    pers("甲");
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_EXPORT_OUTLOOK); // nothing selected
    selectAll(0);
    triggerAction(*frame, ID_EXPORT_OUTLOOK);
    triggerAction(*frame, ID_IMPORT_OUTLOOK);
    triggerAction(*frame, ID_IMPORT_MESSENGER);
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[0].text, "请选择个人名片(支持多选).");
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_EQ(boxes.calls()[1].text, "创建对象Outlook.Application失败! (0x80040154)");
    EXPECT_EQ(boxes.calls()[1].caption, "Velmoran");
    EXPECT_EQ(boxes.calls()[2].text, "创建对象Outlook.Application失败! (0x80040154)");
    EXPECT_EQ(boxes.calls()[3].text, "MSN联系人名片导入: 创建MSN实例失败!");
    EXPECT_EQ(session.persCards().GetCount(), 1);
}

TEST_F(ImportCommandsTest, OutlookExportOfTheSelectionCountsTheContacts) {
    pers("甲");
    pers("乙");
    selectAll(0);
    ScriptedMessageBoxes boxes;
    triggerAction(*frame, ID_EXPORT_OUTLOOK);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "名片导出成功: 个人名片=[2]!");
    EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Information);
    EXPECT_EQ(outlook.saved.size(), 2u);
}

TEST_F(ImportCommandsTest, OutlookImportReportsAFailedItemAndConfirmsWhatWasRead) {
    for (const char* name : {"一", "二", "三", "四", "五", "六"}) {
        FakeOutlook::Contact c;
        c.properties["FullName"] = name;
        outlook.folder.push_back(c);
    }
    outlook.failAtItem = 5;
    outlook.failDescription = "无法读取项目";
    ScriptedMessageBoxes boxes;
    ModalScript script;
    int shown = -1;
    QString title;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        auto* sheet = static_cast<CCardImportSheet*>(w);
        shown = sheet->persPage().list()->GetRowCount();
        title = sheet->windowTitle();
        EXPECT_EQ(sheet->GetMode(), 11);
        confirmInto(0, nullptr)(w);
    });
    triggerAction(*frame, ID_IMPORT_OUTLOOK);
    runModal(script);
    EXPECT_EQ(shown, 4);
    EXPECT_EQ(title, toQString("请确认导入的名片记录: Outlook 2002/2003"));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "无法读取项目 (0x80020009)");
    EXPECT_EQ(boxes.calls()[1].text,
              "Outlook 2002/2003名片导入: 个人名片=[4]! 刷新后才显示新导入名片!");
    ASSERT_EQ(session.persCards().GetCount(), 4);
    EXPECT_EQ(session.persCards().GetAt(3)->GetField(PF_SOURCE), "7");
    EXPECT_EQ(session.persCards().GetAt(3)->GetField(PF_ENTRY_DATE), getDateText(0));

    // An empty folder: its message and no sheet.
    outlook.folder.clear();
    ScriptedMessageBoxes more;
    triggerAction(*frame, ID_IMPORT_OUTLOOK);
    ASSERT_EQ(more.calls().size(), 1u);
    EXPECT_EQ(more.calls()[0].text, "Outlook中没有找到联系人!");
}

// Chinese text saved as UTF-16 without a byte order mark has few ASCII
// characters; its separators and line ends still tell the encoding, and the
// import refuses it as it refuses a file with the mark: no wizard of garbage.
TEST_F(ImportCommandsTest, ChineseUtf16WithoutAMarkIsRefusedAsWithOne) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(VELMORAN_TEST_DATA) / "textimport";
    const struct {
        int command;
        fs::path file;
        const char* format;
    } cases[] = {
        {ID_IMPORT_CSV, folder / "chinese_addresses_utf16be_no_bom.csv", "CSV"},
        {ID_IMPORT_TXT, folder / "chinese_addresses_tab_utf16le_no_bom.txt", "TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        chosenFile = c.file;
        ScriptedMessageBoxes boxes;
        ModalScript script; // a wizard that comes up is unexpected
        triggerAction(*frame, c.command);
        runModal(script);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  gbk::format("文件[%s]是UTF-16(Unicode)编码, 无法读取. "
                              "请在原程序中另存为%s(UTF-8或GBK)格式后再导入.",
                              c.file.c_str(), c.format));
    }
    EXPECT_EQ(session.persCards().GetCount(), 0);
}

TEST_F(ImportCommandsTest, MessengerImportStopsAtANonContactAndAddsWhatWasRead) {
    for (const char* name : {"一", "二", "三", "四", "五"})
        msn.contacts.push_back(FakeMessenger::Contact{name, "", {}, true});
    msn.contacts[2].isContact = false;
    msn.contacts[0].signinName = "yi@live.example";
    ScriptedMessageBoxes boxes;
    ModalScript script;
    int shown = -1;
    script.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        shown = static_cast<CCardImportSheet*>(w)->persPage().list()->GetRowCount();
        confirmInto(0, "北京")(w);
    });
    triggerAction(*frame, ID_IMPORT_MESSENGER);
    runModal(script);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[0].text, "the MSNMessagerContacts GetContact failed!");
    EXPECT_EQ(boxes.calls()[1].text, "MSN中联系人名片导入: 个人名片=[2]! 刷新后才显示新导入名片!");
    ASSERT_EQ(session.persCards().GetCount(), 2);
    const CPersCard* a = session.persCards().GetAt(0);
    EXPECT_EQ(a->GetField(PF_IM), "MSN=yi@live.example");
    EXPECT_EQ(a->GetField(PF_SOURCE), "6");
    EXPECT_EQ(a->GetField(PF_FOLDER), "客户.北京");

    // A failed call without a description: an empty box, then the sheet
    // with what was read.
    msn.contacts[2].isContact = true;
    msn.failAtItem = 2;
    ScriptedMessageBoxes failed;
    ModalScript cancel;
    cancel.on(CCardImportSheet::kDialogId, [&](QWidget* w) {
        shown = static_cast<CCardImportSheet*>(w)->persPage().list()->GetRowCount();
        static_cast<QDialog*>(w)->reject();
    });
    triggerAction(*frame, ID_IMPORT_MESSENGER);
    runModal(cancel);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(failed.calls().size(), 1u);
    EXPECT_EQ(failed.calls()[0].text, "");
    EXPECT_EQ(failed.calls()[0].caption, "Velmoran");

    // Signed out: no contacts, its message, no sheet.
    msn.failAtItem = -1;
    msn.contacts.clear();
    ScriptedMessageBoxes more;
    triggerAction(*frame, ID_IMPORT_MESSENGER);
    ASSERT_EQ(more.calls().size(), 1u);
    EXPECT_EQ(more.calls()[0].text, "MSN联系人名片导入: 没有找到MSN联系人,或者MSN没有登录成功!");
}

} // namespace
