// The communication-record and attachment pages of both edit sheets, with
// the record dialog, driven through their controls.
#include "ModalScript.h"
#include "app/CardStoreSession.h"
#include "data/DataHelpers.h"
#include "data/PrivacyFields.h"
#include "data/RecordFields.h"
#include "edit/CommRecordDlg.h"
#include "edit/EditNetworkDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/InputInfoDlg.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditRelationItsDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "lists/ReportListCtrl.h"
#include "panes/PanePaths.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "res/resource.h"
#include "tests/gui/FileDialogPick.h"
#include "tests/gui/RecordedOpens.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Record = std::array<std::string, 4>;

// Fixture for the edit-sheet record and attachment pages: each test gets a fresh temporary
// directory and a card store session whose attachment folder lives inside it. The static helpers
// open a page inside a shown sheet, post a user action so it runs once runModal is waiting with
// its script, press a sheet's OK, and read list rows. m_dir is declared before m_session, so it is
// built first and destroyed last.
class RecordPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These are the way names the record dialog's way box offers. enter picks a way by its
        // text, so a name missing from this list gets -1 from findText. The dialog cases that pass
        // a way outside this list expect it shown at index 0 and kept.
        m_session.settingsStore().list(VL::MsgType).items = {"邮件", "电话", "会议"};
        // The attachment folder sits under the test's own directory and is created up front, so
        // copies made at OK have a place to go. A test that wants every copy to fail replaces it
        // with a plain file.
        m_session.paths().attachFolder = m_dir / "mydata";
        fs::create_directories(m_session.paths().attachFolder);
    }
    EditContext context() const { return m_session.editContext(); }
    const fs::path& mydata() const { return m_session.paths().attachFolder; }

    // Shows the sheet and makes its first child page of type Page current. The template keyword is
    // needed because findChild is a member template called on a dependent type. Showing the sheet
    // first gives the page's widgets real geometry, which the visualRect-based mouse clicks in the
    // tests rely on. The result is null when the sheet has no such page.
    template <class Page, class Sheet>
    static Page* open(Sheet& sheet) {
        auto* page = sheet.template findChild<Page*>();
        sheet.show();
        sheet.tabs()->setCurrentWidget(page);
        return page;
    }
    // Posts f with a zero delay, so it runs from the event loop after the caller returns to it.
    // This is how an action that opens a modal dialog gets run inside runModal, with the script
    // already set. page is the context object, so the call is dropped if page is destroyed first.
    template <class F>
    static void later(QWidget* page, F f) {
        QTimer::singleShot(0, page, f);
    }
    // Clicks the sheet's OK by its resource id. Callers read sheet.result() afterwards to see
    // whether the sheet accepted or refused to close.
    static void pressOk(QWidget& sheet) { findByResourceId<QPushButton>(&sheet, IDOK)->click(); }
    // "+" of a personal attachment page as the user takes it: the file typed
    // into its open dialog, then the description. False when no dialog came.
    static bool addWithPlus(CEditOtherPage* page, const fs::path& file, const char* description) {
        FileDialogPick pick(file);
        // The description dialog comes after the file dialog, so its handler is registered before
        // the click that starts the chain.
        ModalScript script;
        script.on(IDD_INPUT_INFO, [description](QWidget* d) {
            ModalScript::type(d, IDC_INPUT_VALUE, description);
            ModalScript::click(d, IDOK);
        });
        // The click is posted rather than made here, so the file dialog and then the description
        // dialog open only once runModal(script) is running.
        later(page,
              [page] { findByResourceId<QPushButton>(page, CPersEditOtherDlg::kAddId)->click(); });
        runModal(script);
        // acted() is read after runModal, once both dialogs have been answered or no dialog
        // appeared.
        return pick.acted();
    }
    // A card with stored attachments through its edit sheet's attachment
    // page and OK: the field as saved.
    template <class Sheet, class Page, class Card, class Field>
    std::string attachmentsAfterOk(const char* caption, Field nameField, const char* name,
                                   Field field, const std::string& stored) const {
        // The caller names Sheet, Page and Card; only Field is deduced, so nameField and field
        // must share one type. The card carries just a name and the attachment text under test.
        Card card;
        card.SetField(nameField, name);
        card.SetField(field, stored);
        Sheet sheet(context(), caption);
        // Mode 2 is used by every editing case in this file. With mode 0 the pages turn their
        // change buttons off, as the view-only cases show.
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        open<Page>(sheet);
        pressOk(sheet);
        // A refused OK leaves nothing worth saving. The failure is recorded and an empty string is
        // returned, which then also fails the caller's comparison.
        if (sheet.result() != QDialog::Accepted) {
            ADD_FAILURE() << "the sheet did not take OK";
            return {};
        }
        // The sheet saves into the same card, so the field read back is whatever the sheet wrote
        // over the stored text.
        sheet.SaveToCard(card);
        return std::string(card.GetField(field));
    }
    // Reads each row top to bottom as date, way, subject and content, so index 2 of a Record is
    // the subject. Because it reads rows in the order shown, a sort on a column is visible here at
    // once.
    static std::vector<Record> rows(const CEditNetworkPage* page) {
        std::vector<Record> out;
        for (int r = 0; r < page->list()->GetRowCount(); ++r)
            out.push_back({page->list()->GetItemText(r, CEditNetworkPage::kColDate),
                           page->list()->GetItemText(r, CEditNetworkPage::kColWay),
                           page->list()->GetItemText(r, CEditNetworkPage::kColSubject),
                           page->list()->GetItemText(r, CEditNetworkPage::kColContent)});
        return out;
    }
    // Clears first, so afterwards exactly the listed rows are selected. The counter, delete and
    // modify cases depend on no earlier selection surviving.
    static void selectRows(CReportListCtrl* list, std::initializer_list<int> rows) {
        list->clearSelection();
        for (int r : rows)
            list->SelectRow(r, false);
    }
    // Fills the record dialog and confirms it.
    static ModalScript::Action enter(const char* way, const char* subject, const char* content) {
        // Captures the three pointers by value; they point at string literals, which outlive the
        // dialog. A way missing from the combo gets -1 from findText, and setCurrentIndex(-1)
        // leaves no way chosen.
        return [=](QWidget* d) {
            auto* ways = findByResourceId<QComboBox>(d, CCommRecordDlg::kWayId);
            ways->setCurrentIndex(ways->findText(toQString(way)));
            findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId)->setText(toQString(subject));
            findByResourceId<QPlainTextEdit>(d, CCommRecordDlg::kContentId)
                ->setPlainText(toQString(content));
            ModalScript::click(d, IDOK);
        };
    }

    // Destroyed after m_session, because members are destroyed in reverse order of declaration.
    TempDir m_dir;
    CCardStoreSession m_session;
};

TEST_F(RecordPagesTest, RecordsAreListedKeptAndStoredInTheShownOrder) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_NET_NAME, "zs");
    // Three records in stored order. The first has only a date and a way. The second has a subject
    // holding the ' $#' text that appears between fields in this file's raw stored strings. The
    // third has a content with a CRLF line break.
    card.SetField(PF_CONTACT_RECORDS,
                  joinCommRecords({{"20230105", "电话", "", ""},
                                   {"20230201", "邮件", "b主题 $# 带标记", ""},
                                   {"20230110", "会议", "a主题", "内容\r\n两行"}}));
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditNetworkDlg>(sheet);
    // A record without subject and content is listed, not dropped.
    ASSERT_EQ(rows(page).size(), 3u);
    // The counter reads 0/3(0) with nothing selected and 2/3(2) after two rows are selected. The
    // page's counterText and its counter box show the same string.
    EXPECT_EQ(page->counterText(), "记录: 0/3(0)");
    selectRows(page->list(), {1, 2});
    EXPECT_EQ(page->counterText(), "记录: 2/3(2)");
    EXPECT_EQ(
        fromQString(findByResourceId<QLineEdit>(page, CPersEditNetworkDlg::kCounterId)->text()),
        "记录: 2/3(2)");

    // Clicks on the subject title sort (descending first, then ascending);
    // the records are stored as shown.
    const int subjectColumn = page->list()->FindColumnById(CEditNetworkPage::kColSubject);
    // The first click sorts descending, so the 'b' subject comes first. The second click sorts
    // ascending, which puts the empty subject first, 'a主题' second and the 'b' subject last.
    emit page->list()->columnClicked(subjectColumn);
    EXPECT_EQ(rows(page)[0][2], "b主题 $# 带标记");
    emit page->list()->columnClicked(subjectColumn);
    EXPECT_EQ(rows(page)[0][2], "");
    EXPECT_EQ(rows(page)[1][2], "a主题");
    findByResourceId<QLineEdit>(page, CPersEditNetworkDlg::kNetNameId)->setText("new");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    // Saving into a copy leaves card with its original text. After OK the records are stored in
    // the ascending order last shown, not in the 0105, 0201, 0110 order the card held.
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    const std::vector<CommRecord> stored = parseCommRecords(saved.GetField(PF_CONTACT_RECORDS));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], (CommRecord{"20230105", "电话", "", ""}));
    EXPECT_EQ(stored[1].subject, "a主题");
    EXPECT_EQ(stored[1].content, "内容\r\n两行");
    EXPECT_EQ(stored[2].subject, "b主题 $# 带标记");
    EXPECT_EQ(saved.GetField(PF_NET_NAME), "new");
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RecordPagesTest, DuplicatesIgnoreCaseAndTheModifiedRowCountsToo) {
    ScriptedMessageBoxes boxes;
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    // Both records carry today's date because a new record takes today's date in the dialog, as
    // the added row below shows. So the added records differ from the stored ones only in way,
    // subject and content.
    const std::string today = getDateText(0);
    card.SetField(UF_CONTACT_RECORDS, joinCommRecords({{today, "电话", "Price", "x"},
                                                       {today, "会议", "kick-off", ""}}));
    CUnitEditSheet sheet(context(), "修改单位名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CUnitEditNetworkDlg>(sheet);
    auto add = [&](const char* way, const char* subject, const char* content) {
        ModalScript script;
        script.on(CCommRecordDlg::kDialogId, enter(way, subject, content));
        later(page, [page] { page->OnAddRecord(); });
        runModal(script);
    };
    // Same way, with subject and content that differ from the first stored record only in letter
    // case. It is refused with the duplicate message and no row is added.
    add("电话", "PRICE", "X");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "沟通记录已经存在,不能重复增加!");
    EXPECT_EQ(rows(page).size(), 2u);
    // Content 'other' differs from 'x', so this record is taken even though its subject matches
    // 'Price' apart from case. It is appended as the third row.
    add("电话", "price", "other");
    EXPECT_EQ(rows(page).size(), 3u);
    EXPECT_EQ(rows(page)[2], (Record{today, "电话", "price", "other"}));

    // Selects one row and opens the modify dialog for it from inside runModal, with action as the
    // dialog's handler.
    auto modify = [&](int row, ModalScript::Action action) {
        selectRows(page->list(), {row});
        ModalScript script;
        script.on(CCommRecordDlg::kDialogId, std::move(action));
        later(page, [page] { page->OnModifyRecord(); });
        runModal(script);
    };
    // The modified row is compared too: confirmed unchanged, or with only
    // the letter case changed, it is told as a duplicate and stays.
    modify(0, [](QWidget* d) {
        EXPECT_EQ(fromQString(d->windowTitle()), "修改[沟通记录]");
        ModalScript::click(d, IDOK);
    });
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "沟通记录已经存在,不能重复增加!");
    // Row 1 with only its subject's letter case changed counts as a duplicate of itself, so the
    // row keeps 'kick-off'.
    modify(1, enter("会议", "KICK-OFF", ""));
    ASSERT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(boxes.calls()[2].text, "沟通记录已经存在,不能重复增加!");
    EXPECT_EQ(rows(page)[1][2], "kick-off");
    // A real change is taken.
    modify(1, enter("会议", "KICK-OFF", "纪要"));
    EXPECT_EQ(boxes.calls().size(), 3u);
    EXPECT_EQ(rows(page)[1][2], "KICK-OFF");
    // Made equal to another row: refused, the row stays.
    modify(1, enter("电话", "Price", "x"));
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(boxes.calls()[3].text, "沟通记录已经存在,不能重复增加!");
    EXPECT_EQ(rows(page)[1][2], "KICK-OFF");

    // Without a selection each button says what to select.
    page->list()->clearSelection();
    // With nothing selected, each handler shows its own request. Called in the order delete,
    // modify, view, they make message boxes five to seven; only the last one's caption is checked.
    page->OnDeleteRecord();
    page->OnModifyRecord();
    page->OnViewRecord();
    ASSERT_EQ(boxes.calls().size(), 7u);
    EXPECT_EQ(boxes.calls()[4].text, "请选中需要删除的沟通记录.");
    EXPECT_EQ(boxes.calls()[5].text, "请选中需要修改的沟通记录.");
    EXPECT_EQ(boxes.calls()[6].text, "请选中需要查看的沟通记录.");
    EXPECT_EQ(boxes.calls()[6].caption, "提示");
}

// Keys of any character, one press each, to the widget that has them.
void typeKeys(QWidget* widget, const QString& text) {
    // Each QChar is sent as a key event with Key_unknown and the character as its text. The widget
    // therefore receives it through its key handling, where typing limits apply, unlike setText. A
    // character outside the Basic Multilingual Plane would be sent as two surrogate halves, one
    // event each.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

TEST_F(RecordPagesTest, RecordDialogLimitsTypingInBytesAndKeepsStoredLineBreaks) {
    ScriptedMessageBoxes boxes;
    {
        CCommRecordDlg dlg(context(), "增加[沟通记录]", nullptr);
        dlg.m_nMode = 2;
        std::string shown;
        ModalScript script;
        script.on(CCommRecordDlg::kDialogId, [&](QWidget* d) {
            auto* subject = findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId);
            // The size is counted in the bytes fromQString produces. That is two per character
            // here, as the substr check on the content shows, so 128 of the 200 characters fit in
            // 256 bytes.
            typeKeys(subject, QString(200, QChar(0x4E3B)));
            EXPECT_EQ(fromQString(subject->text()).size(), 256u);
            auto* content = findByResourceId<QPlainTextEdit>(d, CCommRecordDlg::kContentId);
            // 600 characters plus 'xyz' would be 1,203 bytes at two per character. The box stops
            // at 1,024 bytes, that is 512 characters, so 'xyz' never goes in.
            typeKeys(content, QString(600, QChar(0x6587)) + QStringLiteral("xyz"));
            // Typed at the front, past the limit: the end stays as it was.
            content->moveCursor(QTextCursor::Start);
            // 'AB' at the front would make 1,026 bytes, so both presses are refused and the text
            // stays as it was. The checks below then see the same 1,024 bytes in the dialog's
            // member, with no 'AB' at the start.
            typeKeys(content, QStringLiteral("AB"));
            shown = fromQString(content->toPlainText());
            ModalScript::click(d, IDOK);
        });
        // DoModal is posted, so the dialog opens only after runModal has begun with the script in
        // place.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
        runModal(script);
        // After OK the members hold the confirmed text. Subject and content are at their byte
        // limits, and the content equals what the box showed just before OK.
        EXPECT_EQ(dlg.m_strSubject.size(), 256u);
        EXPECT_EQ(dlg.m_strContent.size(), 1024u);
        EXPECT_EQ(dlg.m_strContent, shown);
        EXPECT_EQ(dlg.m_strContent.substr(0, 2), "文");
    }

    // A stored record confirmed unchanged through 改 is told as a duplicate
    // and stored as it was.
    const std::string field =
        joinCommRecords({{"20230110", "会议", "评审", "第一行\r\n第二行\r\n\r\n第四行"}});
    // The content mixes CRLF breaks with an empty line. If the dialog turned them into bare LF,
    // the confirmed record would differ from the stored one, no duplicate would be told, and the
    // field would change.
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CONTACT_RECORDS, field);
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditNetworkDlg>(sheet);
    selectRows(page->list(), {0});
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) { ModalScript::click(d, IDOK); });
    later(page, [page] { page->OnModifyRecord(); });
    runModal(script);
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    EXPECT_EQ(saved.GetField(PF_CONTACT_RECORDS), field);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "沟通记录已经存在,不能重复增加!");
}

TEST_F(RecordPagesTest, RecordContentLimitCountsLineBreaksAsStored) {
    ScriptedMessageBoxes boxes;
    CCommRecordDlg dlg(context(), "增加[沟通记录]", nullptr);
    dlg.m_nMode = 2;
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        typeKeys(findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId), QStringLiteral("s"));
        auto* content = findByResourceId<QPlainTextEdit>(d, CCommRecordDlg::kContentId);
        // A click into the viewport gives the content box focus and a caret, as a user's click
        // does, before the keys arrive.
        QTest::mouseClick(content->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        // 1,000 bytes, then lines of one letter: 3 bytes each as stored.
        typeKeys(content, QString(500, QChar(0x6587)));
        // The box holds a bare LF per Return, but the limit counts each break as the two-byte CRLF
        // it is stored as. So 1,000 + 8 × 3 = 1,024 bytes: the ninth Return (2 more bytes) and its
        // 'a' (1 more) are refused, and so are the rest. Counting LF as one byte would have let
        // all twelve lines in.
        for (int line = 0; line < 12; ++line) {
            QTest::keyClick(content, Qt::Key_Return);
            QTest::keyClick(content, Qt::Key_A);
        }
        // OK is clicked with the mouse, and the dialog must accept: a content exactly at the limit
        // is not refused.
        QTest::mouseClick(findByResourceId<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strContent.size(), 1024u);
    EXPECT_EQ(dlg.m_strContent.substr(1000), "\r\na\r\na\r\na\r\na\r\na\r\na\r\na\r\na");
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RecordPagesTest, ARefusedOkKeepsALongContentWhole) {
    // A record of the other edition: no subject, a content past the limit.
    std::string content;
    // Lines of '第n次谈到的事情' are joined by CRLF until the text reaches at least 3,000 bytes, far past
    // the 1,024 the dialog lets a user type.
    for (int n = 0; content.size() < 3000; ++n)
        content += (n > 0 ? "\r\n" : "") + ("第" + std::to_string(n) + "次谈到的事情");
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CONTACT_RECORDS, joinCommRecords({{"20230110", "会议", "", content}}));
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditNetworkDlg>(sheet);
    CReportListCtrl* list = page->list();
    // A click on column 1 of row 0 selects that row as a user would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 1)).center());
    ModalScript script;
    // OK is pressed twice on the same dialog. The first press, with the subject empty, is refused
    // with a message. The second comes after a subject has been typed.
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        auto* ok = findByResourceId<QPushButton>(d, IDOK);
        QTest::mouseClick(ok, Qt::LeftButton);
        typeKeys(findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId),
                 toQString("补上的主题"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    later(page, [page] {
        // The modify button is clicked with the mouse from inside runModal, so the dialog it opens
        // meets the script.
        QTest::mouseClick(findByResourceId<QPushButton>(page, CPersEditNetworkDlg::kModifyId),
                          Qt::LeftButton);
    });
    runModal(script);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "[主题]不能为空!");
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    const std::vector<CommRecord> stored = parseCommRecords(saved.GetField(PF_CONTACT_RECORDS));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].subject, "补上的主题");
    // The size is compared before the text, so a cut content shows as a short, clear failure. The
    // content was never edited and is stored whole despite the typing limit.
    EXPECT_EQ(stored[0].content.size(), content.size());
    EXPECT_EQ(stored[0].content, content);
}

TEST_F(RecordPagesTest, AnOverLongSubjectCanBeShortenedButNotLengthened) {
    std::string subject;
    // Appends '议题n' until the subject is over 300 bytes, past the 256 the dialog allows for
    // typing. The text always ends in a one-byte digit and starts with a two-byte character.
    for (int n = 0; subject.size() <= 300; ++n)
        subject += "议题" + std::to_string(n);
    ScriptedMessageBoxes boxes;
    CCommRecordDlg dlg(context(), "修改[沟通记录]", nullptr);
    // The members are filled before DoModal, and the dialog opens showing them.
    dlg.m_nMode = 1;
    dlg.m_strDate = "20230110";
    dlg.m_strWay = "会议";
    dlg.m_strSubject = subject;
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        auto* edit = findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId);
        QTest::mouseClick(edit, Qt::LeftButton);
        // At the end, '再加' is typed while the text is over the limit, and it is refused. Backspace
        // then removes the final digit, and Delete at Home removes the first character. The
        // expected subject, substr(2, size - 3), drops those two leading bytes and one trailing
        // byte. Deleting works above the limit, adding does not, and opening does not cut the
        // text.
        QTest::keyClick(edit, Qt::Key_End);
        typeKeys(edit, toQString("再加"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::mouseClick(findByResourceId<QPushButton>(d, IDOK), Qt::LeftButton);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strSubject, subject.substr(2, subject.size() - 3));
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(RecordPagesTest, DeletingSeveralRowsAsksOnceThenPerRowOnYes) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CONTACT_RECORDS, joinCommRecords({{"20230101", "电话", "a", ""},
                                                       {"20230102", "电话", "b", ""},
                                                       {"20230103", "电话", "c", ""},
                                                       {"20230104", "电话", "d", ""}}));
    // Run twice from the same card. One run answers No to the first question. The other answers
    // Yes, then answers a question for each selected row.
    for (const bool each : {false, true}) {
        ScriptedMessageBoxes boxes;
        // Answers are queued in the order the boxes appear, so the first one goes to the question
        // about confirming each row.
        boxes.answer(each ? msgbox::IdYes : msgbox::IdNo);
        if (each) {
            // Per-row answers for rows a, b and d in turn: delete a, keep b, delete d.
            boxes.answer(msgbox::IdYes);
            boxes.answer(msgbox::IdNo);
            boxes.answer(msgbox::IdYes);
        }
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditNetworkDlg>(sheet);
        // Rows 0, 1 and 3 hold subjects a, b and d; c in row 2 is never selected.
        selectRows(page->list(), {0, 1, 3});
        page->OnDeleteRecord();
        const auto& calls = boxes.calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].text,
                  "你选择多条沟通记录需要删除,需要在删除每条记录前提示并确认吗?(Y/N)");
        EXPECT_EQ(calls[0].defaultButton, msgbox::IdYes);
        // With No, the three rows are deleted without further questions and only c is left.
        if (!each) {
            EXPECT_EQ(calls.size(), 1u);
            ASSERT_EQ(rows(page).size(), 1u);
            EXPECT_EQ(rows(page)[0][2], "c");
            continue;
        }
        // Four boxes: the first question plus one per row. The third box is b's, listing its date,
        // way, subject and empty content, with No as the default. b and c remain, and b, the
        // refused row, is left selected at row 0.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[2].text,
                  "你确信要删除沟通记录吗(Y/N)?\n[日期:20230102]\n[方式:电话]\n[主题:b]\n[内容:]");
        EXPECT_EQ(calls[2].defaultButton, msgbox::IdNo);
        ASSERT_EQ(rows(page).size(), 2u);
        EXPECT_EQ(rows(page)[0][2], "b");
        EXPECT_EQ(page->list()->SelectedRows(), std::vector<int>{0});
    }
}

TEST_F(RecordPagesTest, DialogKeepsOldDatesAndUnreadableDatesAndStrangeWays) {
    // Each case holds the stored date text, the date the box should show, whether the user changes
    // the date, and the text the dialog writes back.
    struct Case {
        const char* stored;
        QDate shown; // invalid: today
        bool touch;  // the user picks 2024-02-29
        const char* written;
    };
    // Dates long past and far ahead are shown as stored. '2001-5-3', which is not in the
    // eight-digit form, and '20011350', which has month 13, both show today. An untouched
    // unreadable date is written back as stored, while a touched one takes the picked date in
    // eight digits.
    const Case cases[] = {
        {"19650301", QDate(1965, 3, 1), false, "19650301"},
        {"20500101", QDate(2050, 1, 1), false, "20500101"},
        {"2001-5-3", QDate(), false, "2001-5-3"},
        {"20011350", QDate(), true, "20240229"},
    };
    for (const Case& c : cases) {
        ScriptedMessageBoxes boxes;
        CCommRecordDlg dlg(context(), "修改[沟通记录]", nullptr);
        dlg.m_nMode = 1;
        dlg.m_strDate = c.stored;
        // '旧方式' is not among the ways SetUp lists, yet it is shown at index 0 and written back
        // unchanged.
        dlg.m_strWay = "旧方式";
        dlg.m_strSubject = "s";
        ModalScript script;
        script.on(CCommRecordDlg::kDialogId, [&](QWidget* d) {
            auto* date = findByResourceId<QDateEdit>(d, CCommRecordDlg::kDateId);
            // An invalid QDate in a case stands for today. The stored text labels the failure.
            EXPECT_EQ(date->date(), c.shown.isValid() ? c.shown : QDate::currentDate()) << c.stored;
            auto* way = findByResourceId<QComboBox>(d, CCommRecordDlg::kWayId);
            EXPECT_EQ(way->currentIndex(), 0);
            EXPECT_EQ(fromQString(way->currentText()), "旧方式");
            if (c.touch)
                date->setDate(QDate(2024, 2, 29));
            ModalScript::click(d, IDOK);
        });
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
        runModal(script);
        EXPECT_EQ(dlg.m_strDate, c.written);
        EXPECT_EQ(dlg.m_strWay, "旧方式");
    }
}

TEST_F(RecordPagesTest, DialogShowsTheLongDateWithItsCalendarUnderTheRightEdge) {
    ScriptedMessageBoxes boxes;
    // The scope guard saves and restores the default locale, so the Chinese locale set here does
    // not carry into later tests, even when an expectation fails.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    CCommRecordDlg dlg(context(), "修改[沟通记录]", nullptr);
    dlg.m_nMode = 1;
    dlg.m_strDate = "20261205";
    dlg.m_strWay = "电话";
    dlg.m_strSubject = "s";
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        auto* date = findByResourceId<QDateEdit>(d, CCommRecordDlg::kDateId);
        // The user's long date: the test sets a Chinese desktop.
        EXPECT_EQ(fromQString(date->text()), "2026年12月5日星期六");
        // The drop-down button, as the user clicks it.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 4, date->height() / 2));
        // The calendar popup is the calendar widget's top-level window.
        QWidget* popup = date->calendarWidget()->window();
        EXPECT_TRUE(popup->isVisible());
        // QRect::right() is left + width - 1, hence the + 1. The popup's right edge must meet the
        // date box's right edge in global coordinates.
        EXPECT_EQ(popup->geometry().right() + 1, date->mapToGlobal(QPoint(date->width(), 0)).x());
        // The popup is hidden before OK, so the dialog closes with no popup left open.
        popup->hide();
        ModalScript::click(d, IDOK);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    // Opening and closing the calendar alone leaves the stored date text as it was.
    EXPECT_EQ(dlg.m_strDate, "20261205");
}

// Tab leaves the date box and 内容 in one press, as a dialog's date picker
// and multi-line box do on the desktop; Enter in 内容 still breaks the line.
TEST_F(RecordPagesTest, TabLeavesTheDateAndTheContentInOnePress) {
    ScriptedMessageBoxes boxes;
    CCommRecordDlg dlg(context(), "增加[沟通记录]", nullptr);
    dlg.m_nMode = 2;
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        // QApplication::focusWidget is only set for an active window, so the dialog must be active
        // before any focus check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        // Focus may sit on a child of a control, such as the line edit inside the date box. A
        // control therefore counts as focused when it or one of its descendants has focus.
        auto focusIn = [](int id) {
            QWidget* focus = QApplication::focusWidget();
            QWidget* control = findByResourceId<QWidget>(focus->window(), id);
            return focus == control || control->isAncestorOf(focus);
        };
        findByResourceId<QWidget>(d, CCommRecordDlg::kDateId)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusIn(CCommRecordDlg::kDateId));
        // Each key goes to whatever widget has focus at that moment, as a real key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(focusIn(CCommRecordDlg::kWayId)) << "one Tab leaves the date";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(focusIn(CCommRecordDlg::kDateId)) << "one Shift+Tab comes back";

        auto* content = findByResourceId<QPlainTextEdit>(d, CCommRecordDlg::kContentId);
        content->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focusIn(CCommRecordDlg::kContentId));
        // Typed 'ab', Return, 'c'. Return breaks the line inside the box, while the Tab after it
        // leaves the box instead of being inserted.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(content->toPlainText(), QStringLiteral("ab\nc"));
        EXPECT_TRUE(focusIn(IDOK)) << "Tab goes on to the buttons";
        // A subject is set so that OK is accepted; an empty subject is refused, as the
        // long-content case shows.
        findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId)->setText(QStringLiteral("s"));
        ModalScript::click(d, IDOK);
    });
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.DoModal(); });
    runModal(script);
    // The box's LF comes back as CRLF in the dialog's content.
    EXPECT_EQ(dlg.m_strContent, "ab\r\nc");
}

TEST_F(RecordPagesTest, ViewOnlySheetListsAndViewsButChangesNothing) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CONTACT_RECORDS, joinCommRecords({{"20230101", "电话", "a", "b"}}));
    CPersEditSheet sheet(context(), "查看个人名片");
    // In mode 0 the page turns off add, delete and modify but keeps view, and the net name box is
    // read-only.
    sheet.SetMode(0);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditNetworkDlg>(sheet);
    for (int id : {CPersEditNetworkDlg::kAddId, CPersEditNetworkDlg::kDeleteId,
                   CPersEditNetworkDlg::kModifyId})
        EXPECT_FALSE(findByResourceId<QPushButton>(page, id)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPushButton>(page, CPersEditNetworkDlg::kViewId)->isEnabled());
    EXPECT_TRUE(findByResourceId<QLineEdit>(page, CPersEditNetworkDlg::kNetNameId)->isReadOnly());
    selectRows(page->list(), {0});
    ModalScript script;
    script.on(CCommRecordDlg::kDialogId, [](QWidget* d) {
        EXPECT_EQ(fromQString(d->windowTitle()), "查看[沟通记录]");
        EXPECT_FALSE(findByResourceId<QPushButton>(d, IDOK)->isEnabled());
        EXPECT_TRUE(findByResourceId<QLineEdit>(d, CCommRecordDlg::kSubjectId)->isReadOnly());
        EXPECT_FALSE(findByResourceId<QComboBox>(d, CCommRecordDlg::kWayId)->isEnabled());
        ModalScript::click(d, IDCANCEL);
    });
    // A double click on the selected row opens the record dialog in its viewing form: titled for
    // viewing, OK off, fields locked. Cancel closes it, and the list keeps its one row.
    later(page, [page] { page->OnDblClkRecordList(); });
    runModal(script);
    EXPECT_EQ(rows(page).size(), 1u);
}

// A double click below the rows of a page's list is a double click of the
// list all the same: its press clears the selection, and the page asks for a
// row as its modify, view or open command does without one.
TEST_F(RecordPagesTest, ADoubleClickBelowTheRowsAsksForARow) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CONTACT_RECORDS, joinCommRecords({{"20230101", "电话", "a", "b"}}));
    card.SetField(PF_ATTACHMENTS, joinAttachments({{"a.txt", "说明", "20230101"}}));
    card.SetField(PF_ANNIVERSARIES, joinAnniversaries({{"20000101", "公历", "x"}}));
    // One relation entry, given in its raw stored form, so the relations list has one row like the
    // other three lists.
    card.SetField(PF_HIS_RELATIONS, "~$}同事 $#周九 $#个人 $# $#");
    struct Case {
        int mode;
        const char* tab;
        int listId;
        const char* asked;
    };
    // Each page is tried in an editing mode and a viewing mode. The record and anniversary lists
    // ask for a row to modify or to view depending on the mode. The attachment and relation lists
    // ask the same thing in both modes.
    const Case cases[] = {
        {2, "网络沟通", CPersEditNetworkDlg::kListId, "请选中需要修改的沟通记录."},
        {0, "网络沟通", CPersEditNetworkDlg::kListId, "请选中需要查看的沟通记录."},
        {2, "附件备注", CPersEditOtherDlg::kListId, "请选中附件文件记录."},
        {0, "附件备注", CPersEditOtherDlg::kListId, "请选中附件文件记录."},
        {2, "生活隐私", CPersEditPrivacyDlg::kAnniversariesId, "请选中需要修改的纪念日."},
        {3, "生活隐私", CPersEditPrivacyDlg::kAnniversariesId, "请选中需要查看的纪念日."},
        {2, "他的人脉", CPersEditRelationItsDlg::kListId, "请选择人脉(不支持多选)."},
        {0, "他的人脉", CPersEditRelationItsDlg::kListId, "请选择人脉(不支持多选)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " mode " + std::to_string(c.mode));
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(c.mode);
        sheet.LoadFromCard(card);
        sheet.show();
        // The page is found by its tab caption rather than by type.
        sheet.tabs()->setCurrentWidget(sheet.pageByCaption(c.tab));
        auto* list = findByResourceId<CReportListCtrl>(&sheet, c.listId);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetRowCount(), 1);
        // Row 0 is selected first, so the case can show that the click below the rows clears the
        // selection.
        list->SelectRow(0, false);
        // A point 20 pixels under the first row's bottom edge, checked to hit no item.
        const QPoint below(20, list->visualRect(list->model()->index(0, 1)).bottom() + 20);
        ASSERT_FALSE(list->indexAt(below).isValid());
        ScriptedMessageBoxes boxes;
        // A dialog opened for a row would be a fault: it is closed and named.
        QTimer::singleShot(500, list, [] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "opened: " << fromQString(w->windowTitle());
                w->close();
            }
        });
        // The double click's first click, then its second.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, below);
        EXPECT_TRUE(list->SelectedRows().empty());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, below);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.asked);
        EXPECT_EQ(boxes.calls()[0].caption, "提示");
        // The double click added or removed no row.
        EXPECT_EQ(list->GetRowCount(), 1);
    }
}

// ---- attachments

// Ids, texts, tips and columns of both attachment pages, and the refusals of
// "-", "改" and ">" without a selected row.
TEST_F(RecordPagesTest, AttachmentPagesCarryTheirIdsTextsTipsAndColumns) {
    struct Kind {
        const char* name;
        int list, notes;
        std::array<int, 4> buttons; // "+", "-", "改", ">"
        const char* filesGroup;
        std::vector<std::pair<std::string, int>> columns; // title and width
    };
    // The two pages differ in resource ids and in the files group title, which ends in a colon on
    // the company page. They also differ in the description column's width and in the untitled
    // fifth column that only the personal list has. On both, the first column is untitled with
    // width 0.
    const Kind kinds[] = {
        {"personal",
         1315,
         1048,
         {1152, 1153, 1154, 1155},
         "附件文件(50个)",
         {{"", 0}, {"说明", 189}, {"文件", 245}, {"日期", 84}, {"", 70}}},
        {"company",
         1316,
         1134,
         {1261, 1317, 1318, 1319},
         "附件文件(50个):",
         {{"", 0}, {"说明", 175}, {"文件", 245}, {"日期", 84}}},
    };
    // Button texts and tooltips shared by both pages, in the order of Kind::buttons.
    const std::array<std::pair<const char*, const char*>, 4> buttons = {{
        {"+", "新增附件文件(最多支持50个)"},
        {"-", "删除当前选中的附件文件"},
        {"改", "修改当前选中的附件文件"},
        {">", "打开当前选中的附件文件"},
    }};
    CPersCard pers;
    pers.SetField(PF_NAME, "张三");
    pers.SetField(PF_ATTACHMENTS, joinAttachments({{"a.txt", "甲", "20260101"}}));
    CUnitCard unit;
    unit.SetField(UF_NAME, "甲公司");
    unit.SetField(UF_ATTACHMENTS, joinAttachments({{"a.txt", "甲", "20260101"}}));
    CPersEditSheet persSheet(context(), "修改个人名片");
    persSheet.SetMode(2);
    persSheet.LoadFromCard(pers);
    CUnitEditSheet unitSheet(context(), "修改单位名片");
    unitSheet.SetMode(2);
    unitSheet.LoadFromCard(unit);
    // Both sheets stay open side by side, and each page is handled through the common
    // CEditOtherPage base.
    CEditOtherPage* pages[] = {open<CPersEditOtherDlg>(persSheet),
                               open<CUnitEditOtherDlg>(unitSheet)};
    for (size_t k = 0; k < 2; ++k) {
        const Kind& kind = kinds[k];
        CEditOtherPage* page = pages[k];
        SCOPED_TRACE(kind.name);
        auto* list = findByResourceId<CReportListCtrl>(page, kind.list);
        // The list found by its id must be the page's own list, not some other report list.
        ASSERT_EQ(list, page->list());
        EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_EQ(fromQString(list->toolTip()), "附件文件明细(最多支持50个)");
        auto* notes = findByResourceId<QPlainTextEdit>(page, kind.notes);
        ASSERT_NE(notes, nullptr);
        EXPECT_EQ(fromQString(notes->toolTip()), "备注");
        // Collected into a set, so the check ignores the order in which the group boxes were
        // created.
        std::set<std::string> groups;
        for (const QGroupBox* g : page->findChildren<QGroupBox*>())
            groups.insert(fromQString(g->title()));
        EXPECT_EQ(groups, (std::set<std::string>{kind.filesGroup, "备注(5000字符)"}));
        for (size_t b = 0; b < 4; ++b) {
            auto* button = findByResourceId<QPushButton>(page, kind.buttons[b]);
            ASSERT_NE(button, nullptr) << kind.buttons[b];
            EXPECT_EQ(fromQString(button->text()), buttons[b].first);
            EXPECT_EQ(fromQString(button->toolTip()), buttons[b].second);
        }
        QHeaderView* header = list->horizontalHeader();
        ASSERT_EQ(header->count(), static_cast<int>(kind.columns.size()));
        for (int c = 0; c < header->count(); ++c) {
            EXPECT_EQ(fromQString(list->model()->headerData(c, Qt::Horizontal).toString()),
                      kind.columns[c].first)
                << c;
            EXPECT_EQ(header->sectionSize(c), kind.columns[c].second) << c;
        }
        EXPECT_FALSE(header->sectionsMovable()) << "no column dragging";

        // Buttons 1 to 3 are '-', '改' and '>'. With no row selected, each refuses with an OK-only
        // message captioned 提示. '-' asks for a row to delete; the other two ask for a record.
        ScriptedMessageBoxes boxes;
        list->clearSelection();
        for (int b : {1, 2, 3})
            findByResourceId<QPushButton>(page, kind.buttons[b])->click();
        ASSERT_EQ(boxes.calls().size(), 3u);
        const char* refusals[] = {"请选中需要删除的附件文件.", "请选中附件文件记录.",
                                  "请选中附件文件记录."};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(boxes.calls()[i].text, refusals[i]);
            EXPECT_EQ(boxes.calls()[i].caption, "提示");
            EXPECT_EQ(boxes.calls()[i].buttons, msgbox::Buttons::Ok);
        }
    }
}

// A delete leaves no row selected: a second "-" asks for a row instead of
// deleting one the user never chose.
TEST_F(RecordPagesTest, ASecondMinusAsksForARow) {
    ScriptedMessageBoxes boxes;
    CPersCard pers;
    pers.SetField(PF_NAME, "张三");
    pers.SetField(PF_EMAIL, "a@x.cn ;b@x.cn ;c@x.cn");
    pers.SetField(PF_ATTACHMENTS, joinAttachments({{"a.txt", "甲", "20260101"},
                                                   {"b.txt", "乙", "20260102"},
                                                   {"c.txt", "丙", "20260103"}}));
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(pers);
    sheet.show();

    // The namecard page's email list follows the same rule and is checked first.
    QWidget* namecard = sheet.namecardPage();
    auto* emails = findByResourceId<QListWidget>(namecard, IDC_PN_EMAILS);
    ASSERT_EQ(emails->count(), 3);
    // A user's click selects the first address; '-' then removes it and leaves no address
    // selected.
    QTest::mouseClick(emails->viewport(), Qt::LeftButton, {},
                      emails->visualItemRect(emails->item(0)).center());
    auto* removeEmail = findByResourceId<QPushButton>(namecard, IDC_PN_EMAIL_DEL);
    removeEmail->click();
    EXPECT_EQ(emails->count(), 2);
    EXPECT_TRUE(emails->selectedItems().isEmpty());
    // A second '-' removes nothing and asks for an address; only the last message is checked.
    removeEmail->click();
    EXPECT_EQ(emails->count(), 2);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, "请选中需要删除的电子邮件!");

    CEditOtherPage* other = open<CPersEditOtherDlg>(sheet);
    CReportListCtrl* files = other->list();
    ASSERT_EQ(files->GetRowCount(), 3);
    const QModelIndex first = files->model()->index(0, CEditOtherPage::kColDescription);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(first).center());
    // 1153 is the personal page's '-', as in the ids table of the previous case. Yes answers its
    // confirmation.
    auto* removeFile = findByResourceId<QPushButton>(other, 1153);
    boxes.answer(msgbox::IdYes);
    removeFile->click();
    EXPECT_EQ(files->GetRowCount(), 2);
    // A negative FirstSelectedRow means no row is selected after the delete.
    EXPECT_LT(files->FirstSelectedRow(), 0);
    removeFile->click();
    EXPECT_EQ(files->GetRowCount(), 2);
    EXPECT_EQ(boxes.calls().back().text, "请选中需要删除的附件文件.");
}

TEST_F(RecordPagesTest, AttachmentsFollowTheFolderRuleAndTheDescriptionRuleOfEachSheet) {
    ScriptedMessageBoxes boxes;
    // The folder as the card stores it, converted by gbkFromPath. Stored entries are built from
    // this text.
    const std::string folder = panepaths::gbkFromPath(mydata());
    std::string upper = folder;
    // Casting to unsigned char keeps std::toupper defined for bytes above 0x7F.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string stored = joinAttachments({{"report.doc", "", "20260101"},
                                                {upper + "/in.txt", "内", "20260102"},
                                                {folder + "/sub/x.txt", "子", "20260103"},
                                                {"/elsewhere/y.txt", "外", "20260104"},
                                                {"C:\\旧\\plan.doc", "旧", "20260105"}});
    struct Row {
        std::string description, file;
        int64_t outside;
    };
    // Reads each row's description and file, plus its item data, which is 1 for an entry outside
    // the folder.
    const auto listed = [](const CEditOtherPage* page) {
        std::vector<Row> out;
        for (int r = 0; r < page->list()->GetRowCount(); ++r)
            out.push_back({page->list()->GetItemText(r, CEditOtherPage::kColDescription),
                           page->list()->GetItemText(r, CEditOtherPage::kColFile),
                           page->list()->GetItemData(r)});
        return out;
    };
    CPersCard pers;
    pers.SetField(PF_NAME, "张三");
    pers.SetField(PF_ATTACHMENTS, stored);
    CPersEditSheet persSheet(context(), "查看个人名片");
    persSheet.SetMode(0);
    persSheet.LoadFromCard(pers);
    // Viewing the personal sheet raises no message: the four boxes counted later all come from the
    // company sheet's OK.
    const std::vector<Row> p = listed(open<CPersEditOtherDlg>(persSheet));
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].description, "report.doc"); // the personal page shows the file
    // The folder's name in capitals is another folder on this disk.
    EXPECT_EQ(p[1].file, upper + "/in.txt");
    EXPECT_EQ(p[1].outside, 1);
    EXPECT_EQ(p[2].file, folder + "/sub/x.txt");
    EXPECT_EQ(p[2].outside, 1);
    EXPECT_EQ(p[3].outside, 1);
    // A path of the system an old store was made on is outside like any other.
    EXPECT_EQ(p[4].file, "C:\\旧\\plan.doc");
    EXPECT_EQ(p[4].outside, 1);

    CUnitCard unit;
    unit.SetField(UF_NAME, "甲公司");
    unit.SetField(UF_ATTACHMENTS, stored);
    CUnitEditSheet unitSheet(context(), "修改单位名片");
    unitSheet.SetMode(2);
    unitSheet.LoadFromCard(unit);
    auto* unitPage = open<CUnitEditOtherDlg>(unitSheet);
    // The company page leaves an empty description empty rather than showing the file.
    EXPECT_EQ(listed(unitPage)[0].description, "");
    // Nothing to copy yet for the files that are not there: the copy is
    // reported and the full paths stay.
    pressOk(unitSheet);
    ASSERT_EQ(unitSheet.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.calls().size(), 4u);
    EXPECT_EQ(
        boxes.calls()[1].text.rfind("将当前附件文件[" + folder + "/sub/x.txt]复制到缺省目录[", 0),
        0u);
    EXPECT_EQ(boxes.calls()[3].text, "将当前附件文件[C:\\旧\\plan.doc]复制到缺省目录[" + folder +
                                         "/plan.doc]时出错,请核对后再操作!");
    EXPECT_EQ(boxes.calls()[1].icon, msgbox::Icon::Warning);
    // Every entry comes back as stored: the bare name with its empty description, and the outside
    // entries still with their full paths, since no copy was made.
    unitSheet.SaveToCard(unit);
    const std::vector<AttachmentItem> back = parseAttachments(unit.GetField(UF_ATTACHMENTS));
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0], (AttachmentItem{"report.doc", "", "20260101"}));
    EXPECT_EQ(back[1].file, upper + "/in.txt");
    EXPECT_EQ(back[2].file, folder + "/sub/x.txt");
    EXPECT_EQ(back[3].file, "/elsewhere/y.txt");
    EXPECT_EQ(back[4].file, "C:\\旧\\plan.doc");
}

// OK writes the list back from the rows as they are shown, touched or not:
// the personal page with the file text where the description was empty, and
// without an item that has no file.
TEST_F(RecordPagesTest, ConfirmingWritesTheListBackAsItsRowsShowIt) {
    const std::string emptyDescription = joinAttachments({{"report.doc", "", "20260101"}});
    // Raw stored text of two items, the first with a blank file; OK drops that item on both pages.
    const std::string noFile = "~$} $#无文件 $#20260103 $}a.txt $#甲 $#20260101";
    const struct {
        const char* what;
        bool personal;
        std::string stored;
        std::vector<AttachmentItem> expected;
    } cases[] = {
        {"personal, empty description",
         true,
         emptyDescription,
         {{"report.doc", "report.doc", "20260101"}}},
        {"company, empty description", false, emptyDescription, {{"report.doc", "", "20260101"}}},
        {"personal, item without a file", true, noFile, {{"a.txt", "甲", "20260101"}}},
        {"company, item without a file", false, noFile, {{"a.txt", "甲", "20260101"}}},
    };
    // Each case also asserts that no message appears, because writing the rows back raises none.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessageBoxes boxes;
        const std::string field =
            c.personal ? attachmentsAfterOk<CPersEditSheet, CPersEditOtherDlg, CPersCard>(
                             "修改个人名片", PF_NAME, "张三", PF_ATTACHMENTS, c.stored)
                       : attachmentsAfterOk<CUnitEditSheet, CUnitEditOtherDlg, CUnitCard>(
                             "修改单位名片", UF_NAME, "甲公司", UF_ATTACHMENTS, c.stored);
        // The personal page writes the file name into an empty description; the company page keeps
        // it empty.
        EXPECT_EQ(field, joinAttachments(c.expected));
        EXPECT_TRUE(boxes.calls().empty());
    }
}

TEST_F(RecordPagesTest, AnOlderStoresPlainAttachmentTextIsKeptOnce) {
    // A plain text where newer stores keep the list: about 30 KB in lines,
    // some with blanks, each of which the list reads as an attachment.
    std::string plain;
    // Lines containing blanks are joined by CRLF until the text reaches at least 30 KiB.
    for (int n = 0; plain.size() < 30 * 1024; ++n)
        plain +=
            (n > 0 ? "\r\n" : "") + ("第" + std::to_string(n) + "份合同 放在档案柜里,随时可查");
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_ATTACHMENTS, plain);
    // The list reader's own view of the text. It gives the expected row count, and after a delete
    // it gives the expected written form.
    const std::vector<AttachmentItem> items = parseAttachments(plain);
    // There are more items than the fifty the pages let a user add, yet all of them are listed.
    ASSERT_GT(items.size(), 50u);

    for (const bool deleteOne : {false, true}) {
        SCOPED_TRACE(deleteOne ? "one row deleted" : "untouched");
        ScriptedMessageBoxes boxes;
        // Yes is queued for the delete confirmation; in the untouched run it is never used.
        boxes.answer(msgbox::IdYes);
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditOtherDlg>(sheet);
        CReportListCtrl* list = page->list();
        ASSERT_EQ(list->GetRowCount(), static_cast<int>(items.size()));
        // With no description, the personal page shows the file text in the description column.
        EXPECT_EQ(list->GetItemText(0, CEditOtherPage::kColDescription), items[0].file);
        if (deleteOne) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(0, 1)).center());
            QTest::mouseClick(findByResourceId<QPushButton>(page, CPersEditOtherDlg::kDeleteId),
                              Qt::LeftButton);
            ASSERT_EQ(list->GetRowCount(), static_cast<int>(items.size()) - 1);
        }
        pressOk(sheet);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        CPersCard saved = card;
        sheet.SaveToCard(saved);
        const std::string field(saved.GetField(PF_ATTACHMENTS));
        if (!deleteOne) {
            // Untouched, the plain text is written back byte for byte, not rewritten as a list.
            EXPECT_EQ(field, plain);
            continue;
        }
        // Written as a list now, each text once, as the file.
        EXPECT_EQ(field, joinAttachments({items.begin() + 1, items.end()}));
    }
}

TEST_F(RecordPagesTest, ChosenFilesGoByTheirRealPathsAndAreStoredUnderNamesGbkHolds) {
    // <data>/MYDATA is a folder of its own on a case-sensitive disk; a link
    // to mydata is mydata itself.
    const fs::path capitals = m_dir / "MYDATA";
    fs::create_directories(capitals);
    std::error_code ec;
    // If MYDATA and mydata are one folder, the disk ignores letter case and case.txt would not lie
    // outside, so the case is skipped.
    if (fs::equivalent(capitals, mydata(), ec))
        GTEST_SKIP() << "the disk ignores letter case";
    std::ofstream(capitals / "case.txt") << "capitals";
    // A link to the attachment folder: a file chosen through it is inside the folder by its real
    // path.
    fs::create_directory_symlink(mydata(), m_dir / "link");
    std::ofstream(mydata() / "here.txt") << "here";
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    // u8 literals holding a non-ASCII letter and a character outside the Basic Multilingual Plane.
    const fs::path odd(u8"résumé\U0001F600.txt");
    const fs::path oddInside(u8"\U0001F600备份.txt");
    std::ofstream(elsewhere / odd) << "odd";
    std::ofstream(mydata() / oddInside) << "inside";
    // A byte that is no UTF-8 (é in Latin-1) before letters.
    const fs::path latin("x\xE9"
                         "ab.txt");
    // The literal is split after \xE9 so that 'ab' is not read as more hex digits of that escape.
    std::ofstream(elsewhere / latin) << "latin";

    CPersCard card;
    card.SetField(PF_NAME, "张三");
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditOtherDlg>(sheet);
    // The five files are added in this order, each with its description dialog answered, so the
    // row order gives back[0] to back[4].
    for (const fs::path& file : {capitals / "case.txt", m_dir / "link" / "here.txt",
                                 elsewhere / odd, mydata() / oddInside, elsewhere / latin}) {
        ModalScript script;
        script.on(IDD_INPUT_INFO, [](QWidget* d) {
            ModalScript::type(d, IDC_INPUT_VALUE, "说明");
            ModalScript::click(d, IDOK);
        });
        // file is copied into the lambda, so the posted call does not depend on the loop's
        // reference.
        later(page, [page, file] { page->addAttachmentFile(file); });
        runModal(script);
    }
    // Chosen through the link, the row already shows only the name: the page resolved the real
    // path and found the file inside the folder.
    EXPECT_EQ(page->list()->GetItemText(1, CEditOtherPage::kColFile), "here.txt");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.SaveToCard(card);
    const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0].file, "case.txt");
    EXPECT_EQ(back[1].file, "here.txt");
    // A character GBK has no pair for is kept in its four-byte form, whose
    // text leads back to it: the copy and the file in mydata keep their names.
    EXPECT_EQ(back[2].file, "r\xA8\xA6sum\xA8\xA6\x94\x39\xFC\x36.txt");
    EXPECT_EQ(back[3].file, "\x94\x39\xFC\x36\xB1\xB8\xB7\xDD.txt");
    // Only the byte that is no UTF-8 is "_"; the letters after it stay.
    EXPECT_EQ(back[4].file, "x_ab.txt");
    // Reads a copy back by turning its stored name into a path with pathFromGbk, which is how
    // stored names lead back to files.
    const auto content = [this](const std::string& name) {
        std::ifstream in(mydata() / panepaths::pathFromGbk(name));
        std::string text;
        std::getline(in, text);
        return text;
    };
    EXPECT_EQ(content(back[0].file), "capitals");
    EXPECT_EQ(content(back[2].file), "odd");
    EXPECT_EQ(content(back[3].file), "inside");
    EXPECT_EQ(content(back[4].file), "latin");
    // The copy on disk keeps its Unicode name; only the card's text holds the converted form.
    EXPECT_TRUE(fs::exists(mydata() / odd));
    // Nothing else was copied: neither the file behind the link nor the one
    // already in mydata.
    int files = 0;
    // Two files were placed in mydata and three were copied in (case.txt, the odd name and
    // x_ab.txt), which makes five entries.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mydata()))
        ++files;
    EXPECT_EQ(files, 5);
    // Copied under names the card's text holds, as any copy goes: without a word.
    EXPECT_TRUE(boxes.calls().empty());
}

// "\\" is a character of a file name here: a file so named, stored by its
// full path or chosen with "+", is copied under its whole name with the "\\"
// as "_", never under the part after it nor left uncopied.
TEST_F(RecordPagesTest, FilesNamedWithABackslashAreCopiedUnderTheirWholeName) {
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    // Here '\' is an ordinary name character, so this creates one file named plan\2024.txt
    // directly in elsewhere.
    std::ofstream(elsewhere / "plan\\2024.txt") << "stored";
    std::ofstream(elsewhere / "a\\b.txt") << "chosen";
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    // Stored by its full path: the folder in the card's text plus '/plan\2024.txt'.
    card.SetField(PF_ATTACHMENTS,
                  joinAttachments({{panepaths::gbkFromPath(elsewhere) + "/plan\\2024.txt", "计划",
                                    "20260101"}}));
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditOtherDlg>(sheet);
    ModalScript script;
    script.on(IDD_INPUT_INFO, [](QWidget* d) {
        ModalScript::type(d, IDC_INPUT_VALUE, "说明");
        ModalScript::click(d, IDOK);
    });
    // The second file is chosen through addAttachmentFile, with elsewhere copied into the lambda.
    later(page, [page, elsewhere] { page->addAttachmentFile(elsewhere / "a\\b.txt"); });
    runModal(script);
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.SaveToCard(card);
    const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
    ASSERT_EQ(back.size(), 2u);
    // Both come back as names in the folder with '_' for '\', and each copy holds its own source's
    // content.
    EXPECT_EQ(back[0].file, "plan_2024.txt");
    EXPECT_EQ(back[1].file, "a_b.txt");
    EXPECT_EQ(readWholeFile(mydata() / "plan_2024.txt"), "stored");
    EXPECT_EQ(readWholeFile(mydata() / "a_b.txt"), "chosen");
    EXPECT_TRUE(boxes.calls().empty());
}

// A file named with a "\\" and a character GBK lacks, chosen with "+": its
// row shows its own name and ">" opens it, before OK and, when the copy
// fails and the path stays, after it.
TEST_F(RecordPagesTest, AChosenFileOfAnyNameIsShownAndOpenedByItsOwnPath) {
    RecordedOpens opens;
    std::vector<QUrl>& opened = opens.urls;
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path file = elsewhere / fs::path(u8"a\\b\U0001F600.txt");
    std::ofstream(file) << "chosen";
    // The text the row must show is the path's own UTF-16 text.
    const QString wanted = QString::fromStdU16String(file.u16string());
    // Opened where it really is, and named so in the question.
    const QString real = QString::fromStdU16String(fs::canonical(file).u16string());
    // Selects a row with a click in column 1, then presses the open button, both with the mouse.
    const auto openRow = [](CEditOtherPage* page, int row) {
        CReportListCtrl* list = page->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
        QTest::mouseClick(findByResourceId<QPushButton>(page, CPersEditOtherDlg::kOpenId),
                          Qt::LeftButton);
    };
    // The start of the question asked before a file outside the folder is opened.
    const std::string question = "该附件文件不在附件文件夹中:\n[";

    // The copying run goes first, because the failing run replaces the folder with a file for the
    // rest of the case.
    for (const bool copies : {true, false}) {
        SCOPED_TRACE(copies ? "copied at OK" : "the copy fails");
        opened.clear();
        if (!copies) {
            // No folder to copy into: a file stands where it would be.
            fs::remove_all(mydata());
            // A plain file now stands at the folder's path, so every copy into it fails.
            std::ofstream(mydata()) << "no folder";
        }
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        ScriptedMessageBoxes boxes;
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditOtherDlg>(sheet);
        ASSERT_TRUE(addWithPlus(page, file, "说明"));
        ASSERT_EQ(page->list()->GetRowCount(), 1);
        EXPECT_EQ(toQString(page->list()->GetItemText(0, CEditOtherPage::kColFile)), wanted);
        // Just chosen with "+": the user's own file opens without the question.
        openRow(page, 0);
        EXPECT_EQ(boxes.calls().size(), 0u);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].toLocalFile(), real);

        pressOk(sheet);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.SaveToCard(card);
        const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
        ASSERT_EQ(back.size(), 1u);
        if (copies) {
            // The file is copied under its name with '_' for '\', stored in the card's converted
            // form, and no message is shown.
            EXPECT_EQ(back[0].file, "a_b\x94\x39\xFC\x36.txt");
            EXPECT_EQ(readWholeFile(mydata() / fs::path(u8"a_b\U0001F600.txt")), "chosen");
            EXPECT_EQ(boxes.calls().size(), 0u);
            continue;
        }
        // The copy is told of, and the card keeps the path that leads back
        // to the file: the sheet opened again shows and opens it, now as a
        // file the card brought from outside the folders, after the question.
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text.rfind("将当前附件文件[", 0), 0u);
        // The stored text maps back through pathFromGbk to the chosen file's path.
        EXPECT_EQ(panepaths::pathFromGbk(back[0].file), file);
        CPersEditSheet again(context(), "修改个人名片");
        again.SetMode(2);
        again.LoadFromCard(card);
        auto* reopened = open<CPersEditOtherDlg>(again);
        ASSERT_EQ(reopened->list()->GetRowCount(), 1);
        EXPECT_EQ(toQString(reopened->list()->GetItemText(0, CEditOtherPage::kColFile)), wanted);
        // Yes is queued for the question the reopened row now gets.
        boxes.answer(msgbox::IdYes);
        openRow(reopened, 0);
        ASSERT_EQ(boxes.calls().size(), 2u);
        EXPECT_EQ(toQString(boxes.calls()[1].text),
                  toQString(question) + real + toQString("]\n确定要打开它吗?(Y/N)"));
        ASSERT_EQ(opened.size(), 2u);
        EXPECT_EQ(opened[1].toLocalFile(), real);
    }
}

TEST_F(RecordPagesTest, ConfirmingCopiesOutsideFilesAndAClashWithinAMinuteFails) {
    const fs::path outside = m_dir / "elsewhere";
    fs::create_directories(outside / "deeper");
    // Three outside sources, report.doc among them twice, in different folders.
    for (const char* name : {"report.doc", "deeper/report.doc", "notes"}) {
        std::ofstream(outside / name) << name;
        fs::permissions(outside / name, fs::perms::all); // as a FAT or SMB mount shows them
    }
    // These names are already taken in the folder. The copies of report.doc and notes therefore
    // need other names, and these two files must stay untouched.
    std::ofstream(mydata() / "report.doc") << "already there";
    std::ofstream(mydata() / "notes") << "already there";
    const std::string out = panepaths::gbkFromPath(outside);
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_ATTACHMENTS, joinAttachments({{out + "/report.doc", "一", "20260101"},
                                                   {out + "/deeper/report.doc", "二", "20260101"},
                                                   {out + "/notes", "三", "20260101"},
                                                   {"C:\\docs\\old.doc", "旧", "20060101"}}));
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    open<CPersEditOtherDlg>(sheet);
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.SaveToCard(card);
    const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
    ASSERT_EQ(back.size(), 4u);
    // report_ and the minute as ten digits.
    const std::string minute = back[0].file.substr(7, 10);
    EXPECT_EQ(back[0].file, "report_" + minute + ".doc");
    // The second report.doc within the same minute meets that name: its copy
    // fails, is reported and keeps the full path for the next OK. In the
    // next minute it takes that minute's name.
    // The path of another system names no file here: its copy fails and is
    // reported last.
    const bool clash = back[1].file == out + "/deeper/report.doc";
    ASSERT_EQ(boxes.calls().size(), clash ? 2u : 1u);
    EXPECT_EQ(boxes.calls().back().text, "将当前附件文件[C:\\docs\\old.doc]复制到缺省目录[" +
                                             panepaths::gbkFromPath(mydata()) +
                                             "/old.doc]时出错,请核对后再操作!");
    if (clash) {
        EXPECT_EQ(boxes.calls()[0].text, "将当前附件文件[" + out +
                                             "/deeper/report.doc]复制到缺省目录[" +
                                             panepaths::gbkFromPath(mydata()) + "/report_" +
                                             minute + ".doc]时出错,请核对后再操作!");
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
    } else {
        // The minute turned between the two copies, so the second copy took the later name.
        // getDateText(4) is read after OK and is expected to match that name.
        EXPECT_EQ(back[1].file, "report_" + getDateText(4) + ".doc");
    }
    // 'notes_' plus the ten-character minute makes 16 bytes; notes has no extension to keep after
    // it.
    EXPECT_EQ(back[2].file.rfind("notes_", 0), 0u);
    EXPECT_EQ(back[2].file.size(), 16u);
    EXPECT_EQ(back[3].file, "C:\\docs\\old.doc");
    std::string text;
    // The first copy holds its source's content, and the file already in the folder keeps its own.
    std::ifstream first(mydata() / back[0].file);
    std::getline(first, text);
    EXPECT_EQ(text, "report.doc");
    std::ifstream kept(mydata() / "report.doc");
    std::getline(kept, text);
    EXPECT_EQ(text, "already there");
    // The copies are the owner's alone, whatever the source's mode.
    for (int i : {0, 2})
        EXPECT_EQ(fs::status(mydata() / back[i].file).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write)
            << back[i].file;
}

// Another program shortens or extends an attached file while OK copies it
// into the attachment folder: no cut copy is kept, the user is told which
// attachment was not stored, and the card keeps the file's own path, so the
// next OK tries again. Chosen with "+" and its file dialog, as the user does.
// An outside entry whose text ends in no file name ("\", "." or "..") cannot
// be copied: that is told as any failed copy, and the full text is kept.
TEST_F(RecordPagesTest, AnOutsideEntryWithoutAFileNameIsToldAndKept) {
    // Three texts that end in a separator, in '..' or in '.'. None of them names a file to copy,
    // so each is reported once with a warning and stored back unchanged.
    for (const char* file : {"C:\\docs\\", "C:\\docs\\..", "C:\\docs\\."}) {
        SCOPED_TRACE(file);
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(PF_ATTACHMENTS, joinAttachments({{file, "一", "20260101"}}));
        ScriptedMessageBoxes boxes;
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        open<CPersEditOtherDlg>(sheet);
        pressOk(sheet);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text.rfind(
                      std::string("将当前附件文件[") + file + "]复制到缺省目录[", 0),
                  0u);
        EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
        sheet.SaveToCard(card);
        const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].file, file);
    }
}

TEST_F(RecordPagesTest, AnAttachmentChangedWhileCopiedLeavesNoCopyAndIsNamed) {
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path file = elsewhere / "report.pdf";
    const struct {
        const char* what;
        // Each change is made to the source while it is being copied.
        void (*change)(const fs::path&);
    } cases[] = {
        {"cut", [](const fs::path& f) { fs::resize_file(f, 1000); }},
        {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1 MiB of 'p'. The file is truncated each time, so both cases start from the same source.
        std::ofstream(file, std::ios::trunc) << std::string(1 << 20, 'p');
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        ScriptedMessageBoxes boxes;
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        auto* page = open<CPersEditOtherDlg>(sheet);
        bool changed = false;
        // Runs at the copy's progress reports; std::exchange makes the change happen only on the
        // first one.
        page->copyProgressSeen = [&](std::uint64_t, std::uint64_t) {
            if (!std::exchange(changed, true))
                c.change(file);
        };
        // The file is chosen with '+', so OK copies it; addWithPlus must have seen the file
        // dialog.
        ASSERT_TRUE(addWithPlus(page, file, "报告"));
        ASSERT_EQ(page->list()->GetRowCount(), 1);
        pressOk(sheet);
        // The hook ran, so the change really came during the copy.
        EXPECT_TRUE(changed);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.SaveToCard(card);
        const std::vector<AttachmentItem> back = parseAttachments(card.GetField(PF_ATTACHMENTS));
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].file, file.string());
        // The folder is empty again, because the partial copy was removed.
        EXPECT_TRUE(fs::is_empty(mydata())) << "no copy is left behind";
        ASSERT_EQ(boxes.calls().size(), 1u);
        const std::string& text = boxes.calls()[0].text;
        // The message names the source by its path and the target as the folder plus report.pdf.
        EXPECT_EQ(text, "将当前附件文件[" + file.string() + "]复制到缺省目录[" +
                            (mydata() / "report.pdf").string() + "]时出错,请核对后再操作!");
    }
}

// The open dialog of "+" lists its filters by their names and starts on the
// name *.* with its read-only box shown and ticked; Enter on that name shows
// every file and chooses none; a file whose name has no extension can be
// chosen in it.
TEST_F(RecordPagesTest, AddDialogStartsOnAllFilesWithItsReadOnlyBoxTicked) {
    QString name, box;
    QStringList filters;
    // The timer gathers these results while the dialog is open; they are checked after it closes.
    bool shown = false, ticked = false, looked = false, stayed = false;
    QTimer look;
    look.setInterval(5);
    // Polls every 5 ms for the active modal widget, and keeps running while OnAddAttachment blocks
    // in the dialog.
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Once the file dialog has been handled, any dialog opened afterwards is rejected, so
        // nothing keeps the case waiting.
        if (looked) {
            // Whatever a chosen "*.*" would open next.
            if (auto* other = qobject_cast<QDialog*>(modal))
                other->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        looked = true;
        // fileNameEdit and fileTypeCombo are object names in Qt's widget-based file dialog. If
        // they are absent, the values stay empty and the checks below fail.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name = edit->text();
            // Return on the name '*.*' must leave the dialog open with nothing chosen.
            QTest::keyClick(edit, Qt::Key_Return);
            stayed = dialog->isVisible();
        }
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                filters << types->itemText(i);
        // The read-only box is found by its resource id 1040.
        if (auto* readOnly = findByResourceId<QCheckBox>(dialog, 1040)) {
            box = readOnly->text();
            shown = readOnly->isVisible();
            ticked = readOnly->isChecked();
        }
        // Rejecting the dialog chooses no file, so no row is added.
        dialog->reject();
    });
    look.start();
    CPersCard card;
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditOtherDlg>(sheet);
    page->OnAddAttachment();
    look.stop();
    // The name box showed '*.*' when the dialog appeared.
    EXPECT_EQ(name, QStringLiteral("*.*"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(
        filters,
        (QStringList{toQString("文本文件(*.txt,*.doc,*.ppt,*.xle,*.htm,*.html,*.mht,*.pdf,*.rtf)"),
                     toQString("照片文件(*.jpg,*.bmp;*.gif;*.ico)"),
                     QStringLiteral("All Files (*.*)")}));
    EXPECT_EQ(fromQString(box), "以只读方式打开(&R)");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(page->list()->GetRowCount(), 0);

    // A file with no extension; the filters must not stop it from being chosen.
    const fs::path file = m_dir / "README";
    std::ofstream(file) << "x";
    ASSERT_TRUE(addWithPlus(page, file, "说明"));
    ASSERT_EQ(page->list()->GetRowCount(), 1);
    EXPECT_EQ(page->list()->GetItemText(0, CEditOtherPage::kColFile), file.string());
}

TEST_F(RecordPagesTest, AddModifyDeleteAndTheFiftyFirstAttachment) {
    ScriptedMessageBoxes boxes;
    std::vector<AttachmentItem> items;
    // 49 are stored, so one more add reaches the page's maximum of 50.
    for (int i = 0; i < 49; ++i)
        items.push_back({"f" + std::to_string(i) + ".txt", "d", "20260101"});
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    card.SetField(UF_ATTACHMENTS, joinAttachments(items));
    CUnitEditSheet sheet(context(), "修改单位名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CUnitEditOtherDlg>(sheet);
    // This file is already in the folder, so adding it needs no copy.
    std::ofstream(mydata() / "new.txt") << "x";
    {
        ModalScript script;
        script.on(IDD_INPUT_INFO, [](QWidget* d) {
            EXPECT_EQ(fromQString(d->windowTitle()), "请输入:");
            ModalScript::type(d, IDC_INPUT_VALUE, "新附件");
            ModalScript::click(d, IDOK);
        });
        later(page, [this, page] { page->addAttachmentFile(mydata() / "new.txt"); });
        runModal(script);
    }
    ASSERT_EQ(page->list()->GetRowCount(), 50);
    EXPECT_EQ(page->list()->GetItemText(49, CEditOtherPage::kColFile), "new.txt");
    // A new attachment takes today's date.
    EXPECT_EQ(page->list()->GetItemText(49, CEditOtherPage::kColDate), getDateText(0));
    // The 51st add is refused before any dialog opens, so it can be called directly.
    page->OnAddAttachment();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "本版本只允许50个附件文件,请先删除无用的附件文件后再增加.");

    selectRows(page->list(), {0});
    {
        ModalScript script;
        script.on(IDD_INPUT_INFO, [](QWidget* d) {
            // Modify opens the same input dialog, preloaded with the current description 'd'.
            EXPECT_EQ(fromQString(ModalScript::text(d, IDC_INPUT_VALUE)), "d");
            ModalScript::type(d, IDC_INPUT_VALUE, "改过");
            ModalScript::click(d, IDOK);
        });
        later(page, [page] { page->OnModifyAttachment(); });
        runModal(script);
    }
    EXPECT_EQ(page->list()->GetItemText(0, CEditOtherPage::kColDescription), "改过");
    // Modifying changes only the description; the date stays as stored.
    EXPECT_EQ(page->list()->GetItemText(0, CEditOtherPage::kColDate), "20260101");
    boxes.answer(msgbox::IdYes);
    // Yes answers the delete question, which lists description, file and date and defaults to No.
    page->OnDeleteAttachment();
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text,
              "你确信要删除附件文件吗(Y/N)?\n[说明:改过]\n[文件:f0.txt]\n[日期:20260101]");
    EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
    EXPECT_EQ(page->list()->GetRowCount(), 49);
    // After a delete the next file can be added again.
    {
        ModalScript script;
        script.on(IDD_INPUT_INFO, [](QWidget* d) {
            ModalScript::type(d, IDC_INPUT_VALUE, "again");
            ModalScript::click(d, IDOK);
        });
        // With one row fewer, the same file can be added again.
        later(page, [this, page] { page->addAttachmentFile(mydata() / "new.txt"); });
        runModal(script);
    }
    EXPECT_EQ(page->list()->GetRowCount(), 50);
}

// "+" takes a typed name of a file that is not there (the copy at the
// confirmation says so); a file just chosen with "+" opens without the
// question a file outside the folders gets.
TEST_F(RecordPagesTest, AddTakesATypedNameAndOpensTheChosenFileWithoutAsking) {
    RecordedOpens opens;
    std::vector<QUrl>& opened = opens.urls;
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditOtherDlg>(sheet);
    // One name that does not exist and one real file.
    const fs::path missing = m_dir / "nothere.txt";
    const fs::path chosen = m_dir / "chosen.txt";
    std::ofstream(chosen) << "x";
    for (const fs::path& file : {missing, chosen}) {
        SCOPED_TRACE(file.filename().string());
        // addWithPlus returns true for both, because the file dialog appeared and took each name.
        EXPECT_TRUE(addWithPlus(page, file, "说明"));
    }
    ASSERT_EQ(page->list()->GetRowCount(), 2);
    // The missing file is listed by its full path as typed; copying it is left to OK.
    EXPECT_EQ(page->list()->GetItemText(0, CEditOtherPage::kColFile), missing.string());
    selectRows(page->list(), {1});
    page->OnOpenAttachment();
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_EQ(opened.size(), 1u);
    // The opened URL is the chosen file's canonical path, and no question was asked.
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), fs::canonical(chosen).string());
}

TEST_F(RecordPagesTest, OpeningChecksTheFileAndAsksForOneOutsideTheFolder) {
    RecordedOpens opens;
    std::vector<QUrl>& opened = opens.urls;
    const fs::path elsewhere = m_dir / "elsewhere.txt";
    std::ofstream(elsewhere) << "x";
    std::ofstream(mydata() / "here.txt") << "x";
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_ATTACHMENTS,
                  joinAttachments({{"gone.txt", "缺", "20260101"},
                                   {"here.txt", "在", "20260101"},
                                   {panepaths::gbkFromPath(elsewhere), "外", "20260101"}}));
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "查看个人名片");
    // The card is only viewed: add is off and the notes are read-only, but open stays on.
    sheet.SetMode(0);
    sheet.LoadFromCard(card);
    auto* page = open<CPersEditOtherDlg>(sheet);
    EXPECT_TRUE(findByResourceId<QPushButton>(page, CPersEditOtherDlg::kOpenId)->isEnabled());
    EXPECT_FALSE(findByResourceId<QPushButton>(page, CPersEditOtherDlg::kAddId)->isEnabled());
    EXPECT_TRUE(findByResourceId<QPlainTextEdit>(page, CPersEditOtherDlg::kNotesId)->isReadOnly());

    // Open with nothing selected asks for a record; the double click on row 0 acts as open.
    page->OnOpenAttachment();
    selectRows(page->list(), {0});
    page->OnDblClkFileList();
    // here.txt is in the folder, so it opens without any message.
    selectRows(page->list(), {1});
    page->OnOpenAttachment();
    // Two answers for the two opens of the outside file: No first, then Yes.
    boxes.answer(msgbox::IdNo);
    boxes.answer(msgbox::IdYes);
    selectRows(page->list(), {2});
    page->OnOpenAttachment();
    page->OnOpenAttachment();
    const auto& calls = boxes.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].text, "请选中附件文件记录.");
    // A bare name is looked up in the attachment folder. The missing file is reported by its full
    // path, with a warning.
    EXPECT_EQ(calls[1].text,
              "附件文件不存在!\n[" + panepaths::gbkFromPath(mydata()) + "/gone.txt]");
    EXPECT_EQ(calls[1].icon, msgbox::Icon::Warning);
    EXPECT_EQ(calls[2].text.rfind("该附件文件不在附件文件夹中:", 0), 0u);
    EXPECT_EQ(calls[2].defaultButton, msgbox::IdNo);
    // Two opens: here.txt directly, and the outside file after Yes, at its canonical path.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile().toStdString(), (mydata() / "here.txt").string());
    EXPECT_EQ(opened[1].toLocalFile().toStdString(), fs::canonical(elsewhere).string());
}

} // namespace
