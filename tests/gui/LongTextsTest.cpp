// Texts longer than the boxes of the edit sheets take when typed, as imports,
// older stores and the other edition leave them: opening a card and pressing
// OK keeps every one whole, the user may shorten them but never lengthen them.
#include "app/CardStoreSession.h"
#include "app/StoreFrameHost.h"
#include "data/CardList.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "edit/EditCommon.h"
#include "edit/EditNetworkDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditRelationDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditPrivacyDlg.h"
#include "edit/UnitEditSheet.h"
#include "lists/CardListView.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace {

enum class Shape { Line, Lines, Number };

// A box of a sheet with a typing limit, the card field it shows and the
// kind of text a card may hold there.
struct LimitedBox {
    const char* tab;
    int control;
    int field;
    int limit;
    Shape shape;
};

const LimitedBox kPersBoxes[] = {
    {"名片信息", IDC_PN_NAME, PF_NAME, 128, Shape::Line},
    {"名片信息", IDC_PN_ALIAS, PF_ALIAS, 256, Shape::Line},
    {"名片信息", IDC_PN_COMPANY, PF_COMPANY, 256, Shape::Line},
    {"名片信息", IDC_PN_OTHER_TITLES, PF_OTHER_TITLES, 256, Shape::Lines},
    {"名片信息", IDC_PN_PHONE, PF_PHONE, 128, Shape::Number},
    {"名片信息", IDC_PN_FAX, PF_FAX, 128, Shape::Number},
    {"名片信息", IDC_PN_WEBSITE, PF_WEBSITE, 128, Shape::Line},
    {"名片信息", IDC_PN_ADDRESS, PF_CARD_ADDRESS, 512, Shape::Lines},
    {"名片信息", IDC_PN_POSTCODE, PF_CARD_POSTCODE, 128, Shape::Number},
    {"我的人脉", CPersEditRelationDlg::kHonorificId, PF_HONORIFIC, 128, Shape::Line},
    {"我的人脉", CPersEditRelationDlg::kSuperiorId, PF_SUPERIOR, 256, Shape::Lines},
    {"我的人脉", CPersEditRelationDlg::kAssistantId, PF_ASSISTANT, 256, Shape::Lines},
    {"我的人脉", CPersEditRelationDlg::kOtherContactsId, PF_OTHER_CONTACTS, 1024, Shape::Lines},
    {"我的人脉", CPersEditRelationDlg::kWebsiteId, PF_PERSONAL_WEBSITE, 128, Shape::Line},
    {"我的人脉", CPersEditRelationDlg::kEducationHistoryId, PF_EDUCATION_HISTORY, 1024,
     Shape::Lines},
    {"生活隐私", CPersEditPrivacyDlg::kBirthplaceId, PF_BIRTHPLACE, 512, Shape::Lines},
    {"生活隐私", CPersEditPrivacyDlg::kHomePhoneId, PF_HOME_PHONE, 64, Shape::Number},
    {"生活隐私", CPersEditPrivacyDlg::kPostcodeId, PF_HOME_POSTCODE, 32, Shape::Number},
    {"生活隐私", CPersEditPrivacyDlg::kAddressId, PF_HOME_ADDRESS, 128, Shape::Lines},
    {"生活隐私", CPersEditPrivacyDlg::kFamilyId, PF_FAMILY, 512, Shape::Lines},
    {"生活隐私", CPersEditPrivacyDlg::kIdNumberId, PF_ID_NUMBER, 32, Shape::Number},
    {"生活隐私", CPersEditPrivacyDlg::kOtherId, PF_OTHER_PRIVATE, 1024, Shape::Lines},
    {"网络沟通", CPersEditNetworkDlg::kNetNameId, PF_NET_NAME, 64, Shape::Line},
    {"附件备注", CPersEditOtherDlg::kNotesId, PF_NOTES, 5120, Shape::Lines},
};

const LimitedBox kUnitBoxes[] = {
    {"名片信息", IDC_UN_NAME, UF_NAME, 256, Shape::Line},
    {"名片信息", IDC_UN_SHORT_NAME, UF_SHORT_NAME, 128, Shape::Line},
    {"名片信息", IDC_UN_ALIAS, UF_ALIAS, 256, Shape::Line},
    {"名片信息", IDC_UN_CONTACT, UF_CONTACT, 128, Shape::Line},
    {"名片信息", IDC_UN_SERVICE_PHONE, UF_SERVICE_PHONE, 128, Shape::Number},
    {"名片信息", IDC_UN_PHONE, UF_PHONE, 128, Shape::Number},
    {"名片信息", IDC_UN_MOBILE, UF_MOBILE, 128, Shape::Number},
    {"名片信息", IDC_UN_FAX, UF_FAX, 128, Shape::Number},
    {"名片信息", IDC_UN_WEBSITE, UF_WEBSITE, 128, Shape::Line},
    {"名片信息", IDC_UN_ADDRESS, UF_ADDRESS, 512, Shape::Lines},
    {"名片信息", IDC_UN_POSTCODE, UF_POSTCODE, 128, Shape::Number},
    {"人脉隐私", CUnitEditPrivacyDlg::kBusinessId, UF_BUSINESS, 2048, Shape::Lines},
    {"人脉隐私", CUnitEditPrivacyDlg::kLegalId, UF_LEGAL_INFO, 1024, Shape::Lines},
    {"人脉隐私", CUnitEditPrivacyDlg::kOrgId, UF_ORG_INFO, 1024, Shape::Lines},
    {"附件备注", CUnitEditOtherDlg::kNotesId, UF_NOTES, 5120, Shape::Lines},
};

// More than twice the limit; the note as long as a vCard's long NOTE.
std::string overLong(const LimitedBox& box) {
    const size_t size = box.limit == 5120 ? 48 * 1024 : 2 * static_cast<size_t>(box.limit) + 9;
    const std::string id = std::to_string(box.field);
    std::string text;
    for (int n = 0; text.size() <= size; ++n) {
        if (n > 0 && box.shape == Shape::Lines)
            text += "\r\n";
        text += box.shape == Shape::Number ? "0106123" + id : "第" + id + "行的内容,句末";
    }
    return text;
}

template <class Card>
Card cardOver(std::span<const LimitedBox> boxes) {
    Card card;
    for (const LimitedBox& box : boxes)
        card.SetField(box.field, overLong(box));
    return card;
}

// Every warning Qt prints while it lives fails the test, a cursor set past
// the end of a text among them; the offscreen platform's notes on what it
// cannot do are no fault.
class QtWarningsFail {
public:
    QtWarningsFail() : m_previous(qInstallMessageHandler(&record)) { warnings().clear(); }
    ~QtWarningsFail() {
        qInstallMessageHandler(m_previous);
        for (const std::string& text : warnings())
            ADD_FAILURE() << "Qt warned: " << text;
    }
    QtWarningsFail(const QtWarningsFail&) = delete;
    QtWarningsFail& operator=(const QtWarningsFail&) = delete;

private:
    static std::vector<std::string>& warnings() {
        static std::vector<std::string> seen;
        return seen;
    }
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if ((type == QtWarningMsg || type == QtCriticalMsg) &&
            !text.startsWith(QLatin1String("This plugin does not support")))
            warnings().push_back(text.toStdString());
    }
    QtMessageHandler m_previous;
};

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string cutNote(int limit) {
    return "最多可输入" + std::to_string(limit) + "个字节(约" + std::to_string(limit / 2) +
           "个汉字),超出部分未粘贴.";
}

// The text of a one-line or a multi-line box, as the card keeps it.
std::string boxText(QWidget* box) {
    if (auto* lines = qobject_cast<QPlainTextEdit*>(box))
        return textOf(lines);
    return textOf(qobject_cast<QLineEdit*>(box));
}

// Text dragged from another program in over the start of target and
// dropped there.
void dropText(QWidget* target, const QString& text) {
    QMimeData data;
    data.setText(text);
    const QPoint at(2, 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
}

// The user drags the selected text of one box onto the start of another and
// lets go. A drag between boxes asks for a move (Shift asks for it here,
// where no drag manager runs); the box the text came from, told that it
// moved, deletes its selection, as every text box does when its drag ends.
// What the drop told the box the text came from.
Qt::DropAction dragSelectionOnto(QWidget* from, QWidget* onto) {
    auto* fromLines = qobject_cast<QPlainTextEdit*>(from);
    auto* fromLine = qobject_cast<QLineEdit*>(from);
    QMimeData data;
    data.setText(fromLines ? fromLines->textCursor().selection().toPlainText()
                           : fromLine->selectedText());
    auto* ontoLines = qobject_cast<QPlainTextEdit*>(onto);
    QWidget* target = ontoLines ? ontoLines->viewport() : onto;
    const QPoint at(2, 2);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(target, &drop);
    const Qt::DropAction done = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    if (done == Qt::MoveAction) {
        if (fromLines)
            fromLines->textCursor().removeSelectedText();
        else
            fromLine->del();
    }
    return done;
}

// A limited box and what a paste into it leaves there.
struct CutPaste {
    const char* tab;
    int control;
    int field;
    int limit;
    std::string card;      // the card's own text
    const char* typed;     // typed at its end before the paste
    bool selectAll;        // Ctrl+A before the paste
    std::string clipboard; // GBK, line breaks as CR LF
    std::string kept;      // the box after the paste
};

class LongTextsTest : public ::testing::Test {
protected:
    EditContext context() const { return m_session.editContext(); }

    // Opens the card as the user does: its row clicked in the personal list,
    // then 改 beside the list; inSheet is the user at the sheet. The card's
    // number in the store.
    int modifyByButton(const CPersCard& card, const std::function<void(QWidget*)>& inSheet) {
        CPersCardList& cards = m_session.persCards();
        const int number = cards.Add(card, -1);
        cards.FindByUID(number)->SetMark(1);
        FrameHost host;
        wireStoreCards(host, m_session);
        FrameSettings settings;
        CMainFrame frame(settings, host);
        frame.show();
        QApplication::processEvents();
        CCardListView* list = frame.workspace()->persListView();
        CMyExtGridWnd* grid = list->grid();
        EXPECT_EQ(list->model()->rowCount(), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(list->model()->index(0, 0)).center());
        ModalScript script;
        script.on(IDD_PERS_EDIT_SHEET, inSheet);
        QTest::mouseClick(list->findChild<QPushButton*>(resourceName(IDC_LIST_BUTTON3)),
                          Qt::LeftButton);
        runModal(script);
        return number;
    }

    // The user clicks into the box and then presses the keys on whatever
    // has the focus, which must be that box.
    static QWidget* clickInto(QWidget* page, int control) {
        QWidget* box = findByResourceId<QWidget>(page, control);
        if (!box)
            return nullptr;
        auto* lines = qobject_cast<QPlainTextEdit*>(box);
        QTest::mouseClick(lines ? lines->viewport() : box, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(QApplication::focusWidget(), box) << control;
        return box;
    }
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
    }

    // The user clicks the tab, as the sheet shows it.
    static QWidget* clickTab(CCardEditSheet& sheet, const char* caption) {
        QTabWidget* tabs = sheet.tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            if (fromQString(tabs->tabText(i)) != caption)
                continue;
            QTabBar* bar = tabs->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            EXPECT_EQ(tabs->currentIndex(), i) << caption;
            return tabs->widget(i);
        }
        ADD_FAILURE() << "no tab " << caption;
        return nullptr;
    }
    static void clickOk(CCardEditSheet& sheet) {
        auto* ok = findByResourceId<QPushButton>(&sheet, IDOK);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    // End, one more character, then Backspace, in the box the user clicked.
    static void typeAtEndThenDelete(QWidget* page, const LimitedBox& box) {
        QWidget* edit = findByResourceId<QWidget>(page, box.control);
        ASSERT_NE(edit, nullptr) << box.field;
        const auto text = [edit] {
            if (auto* plain = qobject_cast<QPlainTextEdit*>(edit))
                return plain->toPlainText();
            return qobject_cast<QLineEdit*>(edit)->text();
        };
        if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
            QTest::mouseClick(plain->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::keyClick(plain, Qt::Key_End, Qt::ControlModifier);
        } else {
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, 4));
            QTest::keyClick(edit, Qt::Key_End);
        }
        const QString before = text();
        QTest::keyClick(edit, Qt::Key_X);
        QTest::keyClick(edit, Qt::Key_Y);
        EXPECT_EQ(text(), before) << "grew: field " << box.field;
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(text(), before.chopped(1)) << "not shortened: field " << box.field;
        // Undo puts the long text back whole and says nothing; redo shortens
        // it again.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(text(), before) << "undo: field " << box.field;
        EXPECT_EQ(fromQString(shownLimitNote(edit)), "") << "undo: field " << box.field;
        QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(text(), before.chopped(1)) << "redo: field " << box.field;
    }

    // Opens a card whose boxes all hold more than their limits and presses
    // OK: untouched (the sheet opens only the name-card page then), with
    // every tab opened, and after the user tried to lengthen each box, then
    // deleted its last character, undid and redid that.
    template <class Sheet, class Card>
    void checkSheet(const char* caption, std::span<const LimitedBox> boxes) {
        const Card card = cardOver<Card>(boxes);
        for (const char* pass : {"untouched", "tabs opened", "typed"}) {
            SCOPED_TRACE(pass);
            ScriptedMessageBoxes boxesShown;
            Sheet sheet(context(), caption);
            sheet.SetMode(2);
            sheet.LoadFromCard(card);
            sheet.show();
            const std::string_view what(pass);
            if (what != "untouched") {
                for (const LimitedBox& box : boxes) {
                    QWidget* page = clickTab(sheet, box.tab);
                    if (page && what == "typed")
                        typeAtEndThenDelete(page, box);
                }
            }
            clickOk(sheet);
            Card saved = card;
            sheet.SaveToCard(saved);
            for (const LimitedBox& box : boxes) {
                std::string expected(card.GetField(box.field));
                if (what == "typed")
                    expected = fromQString(toQString(expected).chopped(1));
                EXPECT_EQ(saved.GetField(box.field), expected)
                    << "field " << box.field << " on " << box.tab << ", stored " << expected.size()
                    << " bytes, saved " << saved.GetField(box.field).size();
            }
            EXPECT_TRUE(boxesShown.calls().empty());
        }
    }

    CCardStoreSession m_session;
};

TEST_F(LongTextsTest, PersonalCardKeepsItsLongTextsAndTheyOnlyShrink) {
    checkSheet<CPersEditSheet, CPersCard>("修改个人名片", kPersBoxes);
}

TEST_F(LongTextsTest, CompanyCardKeepsItsLongTextsAndTheyOnlyShrink) {
    checkSheet<CUnitEditSheet, CUnitCard>("修改单位名片", kUnitBoxes);
}

// A paste that a limit cuts, or a key it refuses, is said at the box: the
// limit in bytes and about how many Han characters that is (the note's
// label counts 5000 of something). What stays is what the card keeps.
TEST_F(LongTextsTest, ACutPasteOrARefusedKeySaysSoAtTheBox) {
    const auto repeated = [](const std::string& piece, const char* separator, size_t size) {
        std::string text = piece;
        while (text.size() < size)
            text += separator + piece;
        return text;
    };
    // Han characters and line breaks take two bytes each, so every cut
    // falls between whole characters.
    const std::string address = repeated("北京市海淀区中关村大街", "", 2019);
    const std::string note = repeated("这是备注中的一行文字", "\r\n", 20 * 1024);
    const std::string name = repeated("欧阳", "", 200);
    const std::string title = "某公司董事";
    struct Paste {
        const char* tab;
        int control;
        int field;
        const std::string& clipboard;
        std::string kept;
        const char* said; // empty: nothing said
    };
    const Paste pastes[] = {
        {"名片信息", IDC_PN_ADDRESS, PF_CARD_ADDRESS, address, address.substr(0, 512),
         "最多可输入512个字节(约256个汉字),超出部分未粘贴."},
        {"附件备注", CPersEditOtherDlg::kNotesId, PF_NOTES, note, note.substr(0, 5120),
         "最多可输入5120个字节(约2560个汉字),超出部分未粘贴."},
        // Clicked before "张三": what fits goes in there.
        {"名片信息", IDC_PN_NAME, PF_NAME, name, name.substr(0, 124) + "张三",
         "最多可输入128个字节(约64个汉字),超出部分未粘贴."},
        {"名片信息", IDC_PN_OTHER_TITLES, PF_OTHER_TITLES, title, title, ""},
    };
    ScriptedMessageBoxes boxesShown;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    for (const Paste& paste : pastes) {
        SCOPED_TRACE(paste.field);
        QWidget* box = findByResourceId<QWidget>(clickTab(sheet, paste.tab), paste.control);
        ASSERT_NE(box, nullptr);
        auto* lines = qobject_cast<QPlainTextEdit*>(box);
        QTest::mouseClick(lines ? lines->viewport() : box, Qt::LeftButton, {}, QPoint(4, 4));
        QString clipboard = toQString(paste.clipboard);
        clipboard.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QGuiApplication::clipboard()->setText(clipboard);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(lines ? textOf(lines) : textOf(qobject_cast<QLineEdit*>(box)), paste.kept);
        EXPECT_EQ(fromQString(shownLimitNote(box)), paste.said);
    }
    // One more character in the full address, or in the full name, is
    // refused without a word.
    auto* full = findByResourceId<QPlainTextEdit>(clickTab(sheet, "名片信息"), IDC_PN_ADDRESS);
    QTest::keyClick(full, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(full, Qt::Key_Z);
    EXPECT_EQ(textOf(full), pastes[0].kept);
    EXPECT_EQ(shownLimitNote(full), QString());
    auto* fullName = findByResourceId<QLineEdit>(clickTab(sheet, "名片信息"), IDC_PN_NAME);
    QTest::keyClick(fullName, Qt::Key_End);
    QTest::keyClick(fullName, Qt::Key_Z);
    EXPECT_EQ(textOf(fullName), pastes[2].kept);
    EXPECT_EQ(shownLimitNote(fullName), QString());

    clickOk(sheet);
    CPersCard saved;
    sheet.SaveToCard(saved);
    for (const Paste& paste : pastes)
        EXPECT_EQ(saved.GetField(paste.field), paste.kept) << "field " << paste.field;
}

// A paste the limit cuts is one step for undo and redo, in the one-line and
// the multi-line boxes alike, whether it replaced a selection, went into an
// empty box or followed typing; undo and redo say nothing, and the cut
// never splits a character (a letter before Han characters leaves one
// byte over) nor a line break (two bytes as stored).
TEST_F(LongTextsTest, ACutPasteIsOneUndoStepInTheSheetOpenedByModify) {
    const CutPaste pastes[] = {
        {"附件备注", CPersEditOtherDlg::kNotesId, PF_NOTES, 5120, "导入第1条", "", true,
         "a" + repeated("\r\n备注", 6666), "a" + repeated("\r\n备注", 853)},
        {"名片信息", IDC_PN_ADDRESS, PF_CARD_ADDRESS, 512, "", "", false, repeated("地", 3000),
         repeated("地", 256)},
        {"名片信息", IDC_PN_OTHER_TITLES, PF_OTHER_TITLES, 256, "", "ab", false,
         repeated("职", 300), "ab" + repeated("职", 127)},
        {"名片信息", IDC_PN_ALIAS, PF_ALIAS, 256, "小王", "", true,
         repeated("别", 100) + repeated("x", 100), repeated("别", 100) + repeated("x", 56)},
        {"我的人脉", CPersEditRelationDlg::kHonorificId, PF_HONORIFIC, 128, "王总", "ab", false,
         "x" + repeated("尊", 2999), "王总abx" + repeated("尊", 60)},
    };
    CPersCard card;
    card.SetField(PF_NAME, "王伟");
    for (const CutPaste& paste : pastes)
        card.SetField(paste.field, paste.card);
    const QtWarningsFail warnings;
    ScriptedMessageBoxes boxesShown;
    const int number = modifyByButton(card, [&pastes](QWidget* dialog) {
        auto& sheet = *static_cast<CPersEditSheet*>(dialog);
        for (const CutPaste& paste : pastes) {
            SCOPED_TRACE(paste.field);
            QWidget* box = clickInto(clickTab(sheet, paste.tab), paste.control);
            ASSERT_NE(box, nullptr);
            const bool lines = qobject_cast<QPlainTextEdit*>(box) != nullptr;
            const std::string before = paste.card + paste.typed;
            if (*paste.typed) {
                press(Qt::Key_End, lines ? Qt::ControlModifier : Qt::NoModifier);
                QTest::keyClicks(box, paste.typed);
            }
            if (paste.selectAll)
                press(Qt::Key_A, Qt::ControlModifier);
            QString clipboard = toQString(paste.clipboard);
            clipboard.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QGuiApplication::clipboard()->setText(clipboard);
            press(Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(boxText(box), paste.kept);
            EXPECT_EQ(fromQString(shownLimitNote(box)), cutNote(paste.limit));

            const struct {
                const char* keys;
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
                const std::string& shown;
            } steps[] = {
                {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, before},
                {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, paste.kept},
                {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, before},
                {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, paste.kept},
            };
            for (const auto& step : steps) {
                press(step.key, step.modifiers);
                EXPECT_EQ(boxText(box), step.shown) << step.keys;
                EXPECT_EQ(fromQString(shownLimitNote(box)), "") << step.keys;
            }
            // Undo goes back to the card's own text and no further; redo
            // then brings back the typing and the cut paste.
            for (int i = 0; i < 5; ++i)
                press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(boxText(box), paste.card);
            for (int i = 0; i < 5; ++i)
                press(Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(boxText(box), paste.kept);
            EXPECT_EQ(fromQString(shownLimitNote(box)), "");
        }
        clickOk(sheet);
    });
    const CPersCard* saved = m_session.persCards().FindByUID(number);
    ASSERT_NE(saved, nullptr);
    for (const CutPaste& paste : pastes)
        EXPECT_EQ(saved->GetField(paste.field), paste.kept) << "field " << paste.field;
    EXPECT_TRUE(boxesShown.calls().empty());
}

// Typing through the input method, dropping text and the menu's paste are
// cut as the keys' paste is: in their own undo step; a drop or a paste is
// said once (typing not at all), and not again at undo or redo.
TEST_F(LongTextsTest, TypedDroppedAndMenuPastedTextIsCutWithinItsOwnUndoStep) {
    ScriptedMessageBoxes boxesShown;
    const QtWarningsFail warnings;
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    card.SetField(PF_CARD_ADDRESS, repeated("路", 250));
    card.SetField(PF_OTHER_TITLES, repeated("职", 120));
    card.SetField(PF_ALIAS, "别名");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QWidget* page = clickTab(sheet, "名片信息");
    const QString dropped = toQString(repeated("拖", 200));
    const struct {
        const char* how;
        int control;
        std::function<void(QWidget*)> put;
        std::string kept;
        std::string said;
    } entries[] = {
        {"input method", IDC_PN_ADDRESS,
         [](QWidget* box) {
             QInputMethodEvent commit;
             commit.setCommitString(toQString(repeated("输", 10)));
             QApplication::sendEvent(box, &commit);
         },
         // Typed: what does not fit is refused without a word.
         repeated("输", 6) + repeated("路", 250), ""},
        {"drop into lines", IDC_PN_OTHER_TITLES,
         [&dropped](QWidget* box) {
             dropText(qobject_cast<QPlainTextEdit*>(box)->viewport(), dropped);
         },
         repeated("拖", 8) + repeated("职", 120), cutNote(256)},
        {"drop into a line", IDC_PN_ALIAS, [&dropped](QWidget* box) { dropText(box, dropped); },
         repeated("拖", 126) + "别名", cutNote(256)},
        {"the menu's paste into a line", IDC_PN_COMPANY,
         [&dropped](QWidget* box) {
             QGuiApplication::clipboard()->setText(dropped);
             QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(4, 4),
                                          box->mapToGlobal(QPoint(4, 4)));
             QApplication::sendEvent(box, &rightClick);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             ASSERT_NE(menu, nullptr);
             const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
             for (QAction* action : menu->actions())
                 if (action->text().startsWith(paste))
                     QTest::mouseClick(menu, Qt::LeftButton, {},
                                       menu->actionGeometry(action).center());
         },
         repeated("拖", 128), cutNote(256)},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.how);
        QWidget* box = clickInto(page, entry.control);
        ASSERT_NE(box, nullptr);
        const std::string before = boxText(box);
        entry.put(box);
        EXPECT_EQ(boxText(box), entry.kept);
        EXPECT_EQ(fromQString(shownLimitNote(box)), entry.said);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(boxText(box), before);
        EXPECT_EQ(fromQString(shownLimitNote(box)), "");
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(boxText(box), entry.kept);
        EXPECT_EQ(fromQString(shownLimitNote(box)), "");
    }
    sheet.reject();
    EXPECT_TRUE(boxesShown.calls().empty());
}

// Text dragged onto a box that takes only part of it stays whole where it
// came from: the drop copies what fits. A drop that fits whole still moves
// the text, and one that nothing of fits leaves both boxes as they were.
// One-line and multi-line boxes alike, on either end of the drag.
TEST_F(LongTextsTest, ADropThatOnlyPartlyFitsLeavesTheDraggedTextWhole) {
    const std::string dragged = "拖放测试文字";
    const std::string alias = "a" + repeated("别", 125);  // 251 of 256 bytes
    const std::string titles = "b" + repeated("职", 125); // 251 of 256 bytes
    const std::string postcode = "100080";
    CPersCard card;
    card.SetField(PF_NAME, "王伟");
    card.SetField(PF_ALIAS, alias);
    card.SetField(PF_OTHER_TITLES, titles);
    card.SetField(PF_CARD_POSTCODE, postcode);
    const struct {
        const char* what;
        int from;
        const char* typed; // into the empty box the text is dragged from
        int onto;
        Qt::DropAction told;
        std::string fromAfter;
        std::string note; // at the box dropped onto
    } drags[] = {
        {"lines onto a line", IDC_PN_ADDRESS, "拖放测试文字", IDC_PN_ALIAS, Qt::CopyAction, dragged,
         cutNote(256)},
        {"a line onto lines", IDC_PN_WEBSITE, "拖放测试文字", IDC_PN_OTHER_TITLES, Qt::CopyAction,
         dragged, cutNote(256)},
        // The alias has one byte left now, and the address's text goes on.
        {"nothing fits", IDC_PN_ADDRESS, "", IDC_PN_ALIAS, Qt::IgnoreAction, dragged, cutNote(256)},
        {"the whole of it", IDC_PN_POSTCODE, "", IDC_PN_ADDRESS, Qt::MoveAction, "", ""},
    };
    ScriptedMessageBoxes boxesShown;
    const int number = modifyByButton(card, [&](QWidget* dialog) {
        auto& sheet = *static_cast<CPersEditSheet*>(dialog);
        QWidget* page = clickTab(sheet, "名片信息");
        for (const auto& drag : drags) {
            SCOPED_TRACE(drag.what);
            QWidget* from = clickInto(page, drag.from);
            ASSERT_NE(from, nullptr);
            if (*drag.typed) {
                QInputMethodEvent commit;
                commit.setCommitString(toQString(drag.typed));
                QApplication::sendEvent(from, &commit);
            }
            press(Qt::Key_A, Qt::ControlModifier);
            QWidget* onto = findByResourceId<QWidget>(page, drag.onto);
            ASSERT_NE(onto, nullptr);
            EXPECT_EQ(dragSelectionOnto(from, onto), drag.told);
            EXPECT_EQ(boxText(from), drag.fromAfter);
            EXPECT_EQ(fromQString(shownLimitNote(onto)), drag.note);
        }
        clickOk(sheet);
    });
    const CPersCard* saved = m_session.persCards().FindByUID(number);
    ASSERT_NE(saved, nullptr);
    // What fitted of the first drag went into the alias, where it was dropped.
    std::string aliasSaved(saved->GetField(PF_ALIAS));
    EXPECT_EQ(aliasSaved.size(), 255u);
    const size_t at = aliasSaved.find("拖放");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(aliasSaved.erase(at, std::string("拖放").size()), alias);
    EXPECT_EQ(saved->GetField(PF_OTHER_TITLES), "拖放" + titles);
    EXPECT_EQ(saved->GetField(PF_CARD_ADDRESS), postcode + dragged);
    EXPECT_EQ(saved->GetField(PF_WEBSITE), dragged);
    EXPECT_EQ(saved->GetField(PF_CARD_POSTCODE), "");
    EXPECT_TRUE(boxesShown.calls().empty());
}

// Counts the drags a box starts: each is an object its viewport owns while
// it runs, the only one that is not a widget.
class DragsStarted : public QObject {
public:
    explicit DragsStarted(QPlainTextEdit* box) { box->viewport()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded &&
            !static_cast<QChildEvent*>(event)->child()->isWidgetType())
            ++count;
        return false;
    }
};

// The user drags the whole of a long address out of its box with the mouse,
// leaving the box on the way, and lets go elsewhere: the drag takes the
// release. No later tick of the box drags the text again, clicks in other
// boxes are clicks that keys follow, 取消 closes the sheet at the first
// click, and a new press in the address may drag again.
TEST_F(LongTextsTest, AMouseDragOfASelectionEndsWithItsDrop) {
    CPersCard card;
    card.SetField(PF_NAME, "王伟");
    card.SetField(PF_CARD_ADDRESS, repeated("址", 150));
    ScriptedMessageBoxes boxesShown;
    modifyByButton(card, [&](QWidget* dialog) {
        auto& sheet = *static_cast<CPersEditSheet*>(dialog);
        QWidget* page = clickTab(sheet, "名片信息");
        auto* address = qobject_cast<QPlainTextEdit*>(clickInto(page, IDC_PN_ADDRESS));
        ASSERT_NE(address, nullptr);
        QWidget* view = address->viewport();
        const DragsStarted drags(address);
        const auto dragOut = [&] {
            press(Qt::Key_A, Qt::ControlModifier);
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 8));
            const QPoint above(20, -30);
            QCursor::setPos(view->mapToGlobal(above));
            QTest::mouseMove(view, above);
        };
        dragOut();
        EXPECT_EQ(drags.count, 1);
        QTest::qWait(400);
        EXPECT_EQ(drags.count, 1);
        for (const int control : {IDC_PN_ALIAS, IDC_PN_FAX, IDC_PN_WEBSITE}) {
            SCOPED_TRACE(control);
            QWidget* box = clickInto(page, control);
            ASSERT_NE(box, nullptr);
            press(Qt::Key_5);
            EXPECT_EQ(boxText(box), "5");
        }
        EXPECT_EQ(drags.count, 1);
        EXPECT_EQ(boxText(address), repeated("址", 150));

        clickInto(page, IDC_PN_ADDRESS);
        dragOut();
        EXPECT_EQ(drags.count, 2);
        QTest::mouseClick(findByResourceId<QPushButton>(&sheet, IDCANCEL), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_TRUE(boxesShown.calls().empty());
}

// The same drag out of the details pane's text, which the user can only
// read, select and drag elsewhere.
TEST_F(LongTextsTest, ADragOutOfTheDetailsTextEndsWithItsDrop) {
    CPersCard card;
    card.SetField(PF_NAME, "王伟");
    card.SetField(PF_CARD_ADDRESS, repeated("址", 150));
    CPersCardList& cards = m_session.persCards();
    cards.FindByUID(cards.Add(card, -1))->SetMark(1);
    FrameHost host;
    wireStoreCards(host, m_session);
    FrameSettings settings;
    CMainFrame frame(settings, host);
    frame.show();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CCardListView* list = frame.workspace()->persListView();
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                      list->grid()->visualRect(list->model()->index(0, 0)).center());
    QApplication::processEvents();
    CMyExtGridWnd* attributes = nullptr;
    for (auto* grid : frame.findChildren<CMyExtGridWnd*>(QStringLiteral("attributes")))
        if (grid->isVisible())
            attributes = grid;
    ASSERT_NE(attributes, nullptr);
    const QAbstractItemModel* rows = attributes->model();
    int addressRow = -1;
    for (int r = 0; r < rows->rowCount(); ++r)
        if (fromQString(rows->index(r, 1).data().toString()) == "名片地址")
            addressRow = r;
    ASSERT_GE(addressRow, 0);
    QTest::mouseClick(attributes->viewport(), Qt::LeftButton, {},
                      attributes->visualRect(rows->index(addressRow, 1)).center());
    QApplication::processEvents();
    auto* text = findByResourceId<QPlainTextEdit>(attributes->parentWidget(), 1000);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->isVisible());
    ASSERT_EQ(textOf(text), repeated("址", 150));
    text->selectAll();
    QWidget* view = text->viewport();
    const DragsStarted drags(text);
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(20, 8));
    const QPoint above(20, -30);
    QCursor::setPos(view->mapToGlobal(above));
    QTest::mouseMove(view, above);
    EXPECT_EQ(drags.count, 1);
    QTest::qWait(400);
    EXPECT_EQ(drags.count, 1);
    QTest::mouseClick(list->grid()->viewport(), Qt::LeftButton, {},
                      list->grid()->visualRect(list->model()->index(0, 0)).center());
    EXPECT_EQ(drags.count, 1);
}

// The limiter itself: what the program sets stays whole whichever way it
// is set; typing and pasting stop at the limit, counted as stored.
TEST_F(LongTextsTest, LimitsStopTheUserNotTheProgram) {
    QWidget window;
    auto* line = new QLineEdit(&window);
    auto* plain = new CTextBox(&window);
    limitGbkBytes(line, 8);
    limitGbkBytes(plain, 8);
    window.show();

    setTextOf(line, "一二三四五六");
    EXPECT_EQ(textOf(line), "一二三四五六");
    line->setText(toQString("六五四三二一"));
    EXPECT_EQ(textOf(line), "六五四三二一");
    // Replacing a selection by something shorter is no growth; the next
    // character would grow it again.
    line->setSelection(0, 2);
    QTest::keyClicks(line, "ab");
    EXPECT_EQ(textOf(line), "a四三二一");
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_C);
    EXPECT_EQ(textOf(line), "四三二一");

    plain->setPlainText(toQString("甲乙丙丁戊己"));
    EXPECT_EQ(textOf(plain), "甲乙丙丁戊己");
    setTextOf(plain, "甲\r\n乙\r\n丙\r\n丁");
    EXPECT_EQ(textOf(plain), "甲\r\n乙\r\n丙\r\n丁");
    plain->clear();
    // Typed: "甲" 2, Enter 2 (CR LF), "乙" 2, Enter 2 = 8; the rest is refused.
    for (const QString& key : {QStringLiteral("甲"), QStringLiteral("\n"), QStringLiteral("乙"),
                               QStringLiteral("\n"), QStringLiteral("丙"), QStringLiteral("z")}) {
        if (key == u"\n")
            QTest::keyClick(plain, Qt::Key_Return);
        else
            QTest::sendKeyEvent(QTest::Click, plain, Qt::Key_unknown, key, Qt::NoModifier);
    }
    EXPECT_EQ(textOf(plain), "甲\r\n乙\r\n");
}

} // namespace
