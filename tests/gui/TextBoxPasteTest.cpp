// Pasting into the boxes where the user types several lines: only the plain
// text of the clipboard goes in, and a clipboard that holds nothing (nothing
// copied yet, or the program copied from has closed) inserts nothing and
// breaks nothing, in every such box of the card sheets and the record dialog.
#include "app/CardStoreSession.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "edit/CommRecordDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditRelationDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditPrivacyDlg.h"
#include "edit/UnitEditSheet.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/resource.h"
#include "tests/gui/EmptyPaste.h"

#include <QTabBar>
#include <QTabWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each case fills the clipboard in its own way, then pastes between the two characters of the same
// text. inserted is exactly what must appear at the cursor.
TEST(TextBoxPaste, TakesThePlainTextOfTheClipboardOnly) {
    struct Case {
        const char* clipboard;
        std::function<void(QClipboard*)> fill;
        QString inserted;
    };
    // Turns a setter into a fill function that builds a fresh QMimeData on every call, since
    // setMimeData takes ownership of the object it is given.
    const auto data = [](const std::function<void(QMimeData*)>& set) {
        return [set](QClipboard* clipboard) {
            auto* mime = new QMimeData;
            set(mime);
            clipboard->setMimeData(mime);
        };
    };
    const Case cases[] = {
        {"nothing copied", [](QClipboard* c) { c->clear(); }, {}},
        {"its owner gone", [](QClipboard*) { emptyTheClipboard(); }, {}},
        {"an empty text", [](QClipboard* c) { c->setText({}); }, {}},
        {"rich text alone",
         data([](QMimeData* m) { m->setHtml(QStringLiteral("<b>粗体</b>")); }),
         {}},
        {"rich text and its plain text", data([](QMimeData* m) {
             m->setHtml(QStringLiteral("<b>粗体</b>"));
             m->setText(QStringLiteral("粗体"));
         }),
         QStringLiteral("粗体")},
        {"lines ending in CR LF", [](QClipboard* c) { c->setText(QStringLiteral("甲\r\n乙")); },
         QStringLiteral("甲\n乙")},
    };
    CTextBox box;
    box.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        // The box is reset to the same text with the cursor after its first character, so every
        // case pastes at the same spot.
        box.setPlainText(QStringLiteral("前后"));
        QTextCursor cursor = box.textCursor();
        cursor.setPosition(1);
        box.setTextCursor(cursor);
        c.fill(QGuiApplication::clipboard());
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.toPlainText(), QStringLiteral("前") + c.inserted + QStringLiteral("后"));
        // inserted.size() counts UTF-16 units. For example, CR LF pasted as "甲\n乙" is 3 units, so
        // the cursor ends at 4.
        EXPECT_EQ(box.textCursor().position(), 1 + c.inserted.size());
    }
    // A read-only box takes nothing, whatever the clipboard holds.
    box.setReadOnly(true);
    // Snapshot of the text after the last case, which must stay the same once the box is
    // read-only.
    const QString shown = box.toPlainText();
    QGuiApplication::clipboard()->setText(QStringLiteral("甲"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.toPlainText(), shown);
}

// Builds the card sheets and the record dialog against one session, and gathers the names of the
// boxes each paste check reached.
class TextBoxPasteTest : public ::testing::Test {
protected:
    EditContext context() const { return m_session.editContext(); }

    // Opens every tab of the sheet as the user does and pastes into each of
    // its boxes.
    template <class Sheet, class Card>
    QStringList pasteIntoEveryTab(const char* caption) {
        Sheet sheet(context(), caption);
        sheet.SetMode(2);
        sheet.LoadFromCard(Card());
        sheet.show();
        QStringList tried;
        QTabWidget* tabs = sheet.tabs();
        for (int i = 0; i < tabs->count(); ++i) {
            QTabBar* bar = tabs->tabBar();
            // The tab is chosen by clicking its tab-bar rect, and the check confirms that the
            // click really switched to that tab.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            EXPECT_EQ(tabs->currentIndex(), i);
            // The names of the boxes tried on each tab are added up over every tab, so a box is
            // counted on whichever tab holds it.
            tried << expectEmptyPasteInsertsNothingIn(tabs->widget(i));
        }
        // The sheet is closed by rejecting it once every tab has been checked.
        sheet.reject();
        return tried;
    }

    // Each expected id is looked up by its resource name, so a box that sits on a tab never
    // reached fails with its id.
    static void expectTried(const QStringList& tried, std::initializer_list<int> ids) {
        for (int id : ids)
            EXPECT_TRUE(tried.contains(resourceName(id))) << "box " << id << " not reached";
    }

    CCardStoreSession m_session;
};

// Both sheets are opened on a blank card, and the listed ids cover the multi-line boxes on every
// tab.
TEST_F(TextBoxPasteTest, EmptyClipboardInsertsNothingInAnyBoxOfTheSheets) {
    expectTried(pasteIntoEveryTab<CPersEditSheet, CPersCard>("增加个人名片"),
                {IDC_PN_OTHER_TITLES, IDC_PN_ADDRESS, CPersEditRelationDlg::kSuperiorId,
                 CPersEditRelationDlg::kAssistantId, CPersEditRelationDlg::kOtherContactsId,
                 CPersEditRelationDlg::kEducationHistoryId, CPersEditPrivacyDlg::kBirthplaceId,
                 CPersEditPrivacyDlg::kAddressId, CPersEditPrivacyDlg::kFamilyId,
                 CPersEditPrivacyDlg::kOtherId, CPersEditOtherDlg::kNotesId});
    expectTried(pasteIntoEveryTab<CUnitEditSheet, CUnitCard>("增加单位名片"),
                {IDC_UN_ADDRESS, CUnitEditPrivacyDlg::kBusinessId, CUnitEditPrivacyDlg::kLegalId,
                 CUnitEditPrivacyDlg::kOrgId, CUnitEditOtherDlg::kNotesId});
}

TEST_F(TextBoxPasteTest, EmptyClipboardInsertsNothingInTheRecordDialog) {
    CCommRecordDlg record(context(), "增加沟通记录", nullptr);
    record.m_nMode = 1;
    record.show();
    // The record dialog has no tabs, so the whole dialog is checked at once and its content box
    // must be among the boxes reached.
    expectTried(expectEmptyPasteInsertsNothingIn(&record), {CCommRecordDlg::kContentId});
}

} // namespace
