// The card edit sheets driven as a user would: name checks at OK, view mode,
// what SaveToCard completes, the former-employer record and the batch set.
#include "app/CardStoreSession.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "edit/AnniversaryDlg.h"
#include "edit/BirthdaySearchDlg.h"
#include "edit/CardFieldIds.h"
#include "edit/CardImportSheet.h"
#include "edit/CommRecordDlg.h"
#include "edit/EditOtherDlg.h"
#include "edit/EditResource.h"
#include "edit/LunarCalendarCtrl.h"
#include "edit/MultiSelectDlg.h"
#include "edit/NamecardCommon.h"
#include "edit/PersEditNamecardDlg.h"
#include "edit/PersEditPrivacyDlg.h"
#include "edit/PersEditRelationDlg.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditNamecardDlg.h"
#include "edit/UnitEditPrivacyDlg.h"
#include "edit/UnitEditSheet.h"
#include "exchange/CardExportSheet.h"
#include "exchange/ImportPersSheet.h"
#include "lists/GfxListIds.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/TipListBox.h"
#include "mainframe/AdvancedFindDlg.h"
#include "mainframe/SameCardDlg.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "tests/gui/ModalScript.h"
#include "tests/support/Deadline.h"
#include "tests/support/GbkEdgeTexts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for every test here. Each test gets a fresh session holding one personal card and one
// company card. The personal card is 张三, with alias Zhang San and position 首席顾问; the company card
// is 甲公司. The duplicate-name, completion and copy tests look these two cards up by name, alias and
// position.
class EditSheetsTest : public ::testing::Test {
protected:
    // Both seed cards go in through the lists' Add with -1 as the position argument. Tests that
    // need a store without them call RemoveAll on the list first.
    void SetUp() override {
        CPersCard existing;
        existing.SetField(PF_NAME, "张三");
        existing.SetField(PF_ALIAS, "Zhang San");
        existing.SetField(PF_POSITION, "首席顾问");
        m_session.persCards().Add(existing, -1);
        CUnitCard company;
        company.SetField(UF_NAME, "甲公司");
        m_session.unitCards().Add(company, -1);
    }
    // Every sheet is built from the session's edit context. Through it the sheets see the card
    // lists and the settings lists that the tests fill before opening a sheet.
    EditContext context() const { return m_session.editContext(); }

    // Sets the text with setText, so no key events and no focus changes reach the edit. Tests that
    // need the check run on leaving a box use key clicks and Tab instead.
    static void typeName(QWidget& sheet, int id, const char* name) {
        findByResourceId<QLineEdit>(&sheet, id)->setText(toQString(name));
    }
    // Clicks the sheet's IDOK button. Any message box raised during the click is recorded by the
    // test's ScriptedMessageBoxes and answered from its queue.
    static void pressOk(QWidget& sheet) { findByResourceId<QPushButton>(&sheet, IDOK)->click(); }

    // The card's company typed over in its edit sheet, confirmed and saved.
    void changeCompany(CPersCard& card, const char* company) {
        // The card is loaded in mode 2 and shown. SaveToCard then writes back into the same card,
        // so the caller's card carries the new company and any record the sheet adds to
        // PF_HIS_RELATIONS.
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        findByResourceId<QLineEdit>(&sheet, IDC_PN_COMPANY)->setText(toQString(company));
        pressOk(sheet);
        sheet.SaveToCard(card);
    }

    // A company card added through its sheet from start, with the contact
    // typed and 复制联系人名片信息 pressed copies times.
    CUnitCard addCompanyCopyingContact(const CUnitCard& start, const char* name,
                                       const char* contact, int copies = 1) {
        // Mode 1 is the add mode. The start card supplies the sheet's first field values, so a
        // copy can be tested against mobiles the company already has.
        CUnitEditSheet sheet(context(), "增加单位名片");
        sheet.SetMode(1);
        sheet.LoadFromCard(start);
        sheet.show();
        typeName(sheet, IDC_UN_NAME, name);
        typeName(sheet, IDC_UN_CONTACT, contact);
        // Pressing the copy button copies times shows whether a second copy adds anything the
        // first one did not.
        for (int i = 0; i < copies; ++i)
            findByResourceId<QPushButton>(sheet.namecardPage(), IDC_UN_COPY_CONTACT)->click();
        pressOk(sheet);
        // This is EXPECT, not ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value. A refused OK still returns whatever SaveToCard writes.
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
        CUnitCard saved;
        sheet.SaveToCard(saved);
        return saved;
    }

    // Parses the relations field as records and counts those whose first field is 曾任职. For
    // example, "~$}曾任职$#甲公司$#单位$#市场部 经理$#" is one record, whose fields are 曾任职, 甲公司, 单位, "市场部 经理"
    // and an empty fifth field, so the count is 1.
    static int countPreviousJobs(const std::string& relations) {
        CValueList list;
        list.Parse(kListRecords, relations);
        int n = 0;
        ValueFields f;
        for (int i = 0; i < list.GetCount(); ++i) {
            list.GetFields(i, f);
            // The comparison adds 1 for a match and 0 otherwise.
            n += f[0] == "曾任职";
        }
        return n;
    }

    // gtest builds a new fixture for each TEST_F, so cards one test adds never reach another test.
    CCardStoreSession m_session;
};

// A name of blanks alone is refused at OK with the 提示 caption, and the sheet is left open so the
// user can correct it.
TEST_F(EditSheetsTest, NewCardWithBlankNameIsRefusedAndSheetStaysOpen) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "增加个人名片");
    sheet.SetMode(1);
    sheet.show();
    // Three blanks and nothing else: the name is then treated like an empty one, and the saved
    // name elsewhere shows the blanks are stripped.
    typeName(sheet, IDC_PN_NAME, "   ");
    pressOk(sheet);
    // The ASSERT stops the test before back() is taken on an empty call list.
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, "姓名不能为空或空格,请重新输入!");
    EXPECT_EQ(boxes.calls().back().caption, "提示");
    EXPECT_TRUE(sheet.isVisible());
}

// Leaving the name tells of a card of that name; a popup over the name (its
// context menu) does not leave it.
TEST_F(EditSheetsTest, TheDuplicateNameNoticeComesWhenTheNameIsLeftNotAtAPopup) {
    // Only the notice on leaving the name is checked; nothing is saved.
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "增加个人名片");
    sheet.SetMode(1);
    sheet.show();
    // The window must be active so that the Tab below moves the focus inside it and produces a
    // real focus-out. qWaitForWindowActive fails the test if the platform never activates the
    // window.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* name = findByResourceId<QLineEdit>(&sheet, IDC_PN_NAME);
    name->setFocus();
    name->setText(toQString("张三"));
    // The event is sent straight to the edit with PopupFocusReason, as opening a context menu
    // would send it, but no menu is opened.
    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(name, &popup);
    EXPECT_TRUE(boxes.calls().empty());
    // Tab moves the focus out with the tab reason, which is the leave that runs the duplicate
    // check. Exactly one notice is expected, because 张三 is the seed card's name.
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "个人名片姓名[张三]已存在,请确认该名片是否为重名名片!");
}

// A right click in a checked box opens the box's menu and checks nothing; the
// check comes when the focus leaves the box.
TEST_F(EditSheetsTest, ARightClickInACheckedBoxIsNoFocusLoss) {
    ScriptedMessageBoxes boxes;
    // One OK answer is queued for the notices this test raises on the company sheet and then on
    // the personal sheet.
    boxes.answer(msgbox::IdOk);
    // Right-clicks the box, closing the menu it opens; true when a menu opened.
    const auto rightClick = [](QLineEdit* box) {
        // The press lands at the box's centre so that any menu that opens belongs to this edit.
        const QPoint at = box->rect().center();
        QTest::mousePress(box, Qt::RightButton, {}, at);
        // The window system's request for the menu, where the press made none.
        if (!QApplication::activePopupWidget()) {
            // The request carries both the local point and its global position, as a context-menu
            // event made by the mouse does.
            QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
            QApplication::sendEvent(box, &request);
        }
        // processEvents lets the menu open before activePopupWidget is read.
        QApplication::processEvents();
        QWidget* menu = QApplication::activePopupWidget();
        // Closing the menu gives the focus back to the box without any Tab, so a box appearing at
        // this point would come from the right click alone.
        if (menu)
            menu->close();
        // The release finishes the click pair after the menu has gone, and processEvents delivers
        // whatever the close queued.
        QTest::mouseRelease(box, Qt::RightButton, {}, at);
        QApplication::processEvents();
        return menu != nullptr;
    };

    CUnitEditSheet unit(context(), "增加单位名片");
    unit.SetMode(1);
    unit.show();
    // The window is made active and waited for, so that the focus changes below are real ones for
    // this window.
    QApplication::setActiveWindow(&unit);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&unit));
    auto* name = findByResourceId<QLineEdit>(&unit, IDC_UN_NAME);
    name->setFocus();
    name->setText(toQString("甲公司"));
    // A menu must have opened, and the name must still not have been checked while the menu held
    // the focus.
    EXPECT_TRUE(rightClick(name));
    EXPECT_TRUE(boxes.calls().empty());
    // Only now does the focus leave the name, so the duplicate notice for 甲公司 comes here.
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "单位名片名称[甲公司]已存在,请确认该名片是否为重名名片!");
    // The company sheet is closed before the personal one takes the focus.
    unit.close();

    CPersEditSheet pers(context(), "增加个人名片");
    pers.SetMode(1);
    pers.show();
    // The privacy page is found by its caption and made current, so that its solar year edit is
    // visible and can take the focus.
    auto* page = pers.pageByCaption("生活隐私");
    pers.tabs()->setCurrentWidget(page);
    QApplication::setActiveWindow(&pers);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&pers));
    auto* year = findByResourceId<QLineEdit>(page, CPersEditPrivacyDlg::kSolarYearId);
    year->setFocus();
    // 2060 lies outside the 1901-2050 range named in the expected message, so leaving the box must
    // warn.
    QTest::keyClicks(year, QStringLiteral("2060"));
    EXPECT_TRUE(rightClick(year));
    // There is still only the earlier duplicate notice, which shows that the right click did not
    // run the year check.
    EXPECT_EQ(boxes.calls().size(), 1u);
    QTest::keyClick(year, Qt::Key_Tab);
    // The count goes on from the company part, because one ScriptedMessageBoxes records both
    // sheets.
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, "公历生日中[年]输入错误(1901-2050), 请修改");
}

// The boxes of the name-card and company privacy pages take what a drop-down
// box of the desktop takes: the wheel over them and Space on a drop-down
// list change nothing and open nothing.
TEST_F(EditSheetsTest, TheWheelAndSpaceLeaveTheCardBoxesAsTheyAre) {
    // Two kinds are put in the settings list so the company kind box has at least two items to
    // move between.
    m_session.settingsStore().list(VL::UnitKind).items = {"国企", "民企"};
    CPersCard person;
    person.SetField(PF_NAME, "张三");
    person.SetField(PF_SEX, "1");
    person.SetField(PF_DEPARTMENT, "财务部");
    CPersEditSheet pers(context(), "修改个人名片");
    pers.SetMode(2);
    pers.LoadFromCard(person);
    pers.show();
    CUnitCard company;
    company.SetField(UF_NAME, "甲公司");
    company.SetField(UF_KIND, "国企");
    CUnitEditSheet unit(context(), "修改单位名片");
    unit.SetMode(2);
    unit.LoadFromCard(company);
    unit.show();
    // Tab index 1 is the company privacy page, which holds the kind, industry, country, province
    // and city boxes.
    unit.tabs()->setCurrentIndex(1);
    // Each pair names the sheet whose widget tree is searched and the resource ID of one combo box
    // in it.
    const std::pair<QWidget*, int> boxes[] = {{&pers, IDC_PN_SEX},
                                              {&pers, IDC_PN_DEPARTMENT},
                                              {&pers, IDC_PN_POSITION},
                                              {&pers, IDC_PN_TITLE},
                                              {&unit, CUnitEditPrivacyDlg::kKindId},
                                              {&unit, CUnitEditPrivacyDlg::kIndustryId},
                                              {&unit, CUnitEditPrivacyDlg::kCountryId},
                                              {&unit, CUnitEditPrivacyDlg::kProvinceId},
                                              {&unit, CUnitEditPrivacyDlg::kCityId}};
    for (const auto& [sheet, id] : boxes) {
        SCOPED_TRACE(id);
        auto* box = findByResourceId<QComboBox>(sheet, id);
        ASSERT_NE(box, nullptr);
        // A box with fewer than two items is padded with x and y, so a wheel or key that got
        // through would have somewhere to move the selection.
        if (box->count() < 2)
            box->addItems({QStringLiteral("x"), QStringLiteral("y")});
        // Item 1 is chosen so both wheel directions could change it if they were let through.
        box->setCurrentIndex(1);
        const QString before = box->currentText();
        box->setFocus();
        // -120 and 120 are one wheel notch each way. An editable box gets the event on its line
        // edit, where the user's wheel lands.
        for (int delta : {-120, 120}) {
            const QPointF at = QPointF(box->rect().center());
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(
                box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box, &wheel);
        }
        // Space goes to the same widget the wheel went to.
        QTest::keyClick(box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box,
                        Qt::Key_Space);
        // Space must not open the drop-down list view.
        EXPECT_FALSE(box->view()->isVisible());
        // hidePopup does nothing if the list is closed, and it keeps a failure from leaving a
        // popup open over the next box.
        box->hidePopup();
        if (box->isEditable())
            EXPECT_EQ(box->currentText(), before + " ") << "Space types a blank";
        else
            EXPECT_EQ(box->currentText(), before);
    }
}

// Both the seed card's name and its alias typed in lower case must count as duplicates.
TEST_F(EditSheetsTest, DuplicateNameOrAliasAsksWithNoAsDefault) {
    for (const char* name : {"张三", "zhang san"}) {
        ScriptedMessageBoxes boxes;
        // No is the scripted answer, so the sheet must stay open and unaccepted.
        boxes.answer(msgbox::IdNo);
        CPersEditSheet sheet(context(), "增加个人名片");
        sheet.SetMode(1);
        sheet.show();
        typeName(sheet, IDC_PN_NAME, name);
        pressOk(sheet);
        ASSERT_FALSE(boxes.calls().empty());
        const msgbox::Call& ask = boxes.calls().back();
        // The question quotes the name as it was typed, not as it is stored.
        EXPECT_EQ(ask.text,
                  std::string("个人名片姓名[") + name + "]已存在,请确认是否新增重名名片?(Y/N)");
        // The box offers Yes and No, with No as the default button.
        EXPECT_EQ(ask.buttons, msgbox::Buttons::YesNo);
        EXPECT_EQ(ask.defaultButton, msgbox::IdNo);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_NE(sheet.result(), QDialog::Accepted);
    }
}

// In modify mode the loaded card's own name is not counted as a duplicate of itself, so there is
// no box and OK accepts.
TEST_F(EditSheetsTest, ModifyWithUnchangedNameAsksNothing) {
    ScriptedMessageBoxes boxes;
    // A copy of the seed card, so the name typed matches a card in the store.
    CPersCard card = *m_session.persCards().GetAt(0);
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    typeName(sheet, IDC_PN_NAME, "张三");
    pressOk(sheet);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(EditSheetsTest, ViewModeDisablesOkAndLocksEveryField) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet pers(context(), "查看个人名片");
    // Mode 0 is view mode.
    pers.SetMode(0);
    pers.LoadFromCard(*m_session.persCards().GetAt(0));
    pers.show();
    EXPECT_FALSE(findByResourceId<QPushButton>(&pers, IDOK)->isEnabled());
    // Every line edit must be read-only or disabled; the object name is streamed so a failure
    // names the edit.
    for (QLineEdit* edit : pers.findChildren<QLineEdit*>()) {
        if (edit->parentWidget() && qobject_cast<QComboBox*>(edit->parentWidget()))
            continue; // the edit part of a disabled combo box
        EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << edit->objectName().toStdString();
    }
    for (QPlainTextEdit* edit : pers.findChildren<QPlainTextEdit*>())
        EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled());
    // Every combo box must be disabled.
    for (QComboBox* combo : pers.findChildren<QComboBox*>())
        EXPECT_FALSE(combo->isEnabled());
    // The add-mobile, photo preview and copy-company buttons of the name-card page are checked by
    // ID here. expectEverythingLocked below checks every button on the pages.
    for (int id : {IDC_PN_MOBILE_ADD, IDC_PN_PHOTO_PREVIEW, IDC_PN_COPY_COMPANY})
        EXPECT_FALSE(findByResourceId<QPushButton>(pers.namecardPage(), id)->isEnabled());

    CUnitEditSheet unit(context(), "查看单位名片");
    unit.SetMode(5); // view only for companies
    // The company sheet is shown without any card loaded.
    unit.show();
    EXPECT_FALSE(findByResourceId<QPushButton>(&unit, IDOK)->isEnabled());
    EXPECT_TRUE(findByResourceId<QLineEdit>(&unit, IDC_UN_NAME)->isReadOnly());
}

TEST_F(EditSheetsTest, SaveToCardCompletesDatesIdAndSource) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "增加个人名片");
    sheet.SetMode(1);
    sheet.show();
    // The typed name has blanks on both sides. The stored name "李四" shows they are stripped on
    // save.
    typeName(sheet, IDC_PN_NAME, "  李四 ");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    CPersCard card;
    sheet.SaveToCard(card);
    // getDateText(0) is today's date in the form the card fields hold, so the test expects the
    // save and this call to fall on the same day.
    const std::string today = getDateText(0);
    EXPECT_EQ(card.GetField(PF_NAME), "李四");
    EXPECT_EQ(card.GetField(PF_MODIFIED_DATE), today);
    EXPECT_EQ(card.GetField(PF_ENTRY_DATE), today);
    // A new card in mode 1 gets source "1" and a generated eight-character card ID.
    EXPECT_EQ(card.GetField(PF_SOURCE), "1");
    EXPECT_EQ(card.GetField(PF_CARD_ID).size(), 8u);

    // Mode 2 keeps an ID, sets no entry date and no source.
    CPersCard kept;
    // In mode 2 an existing ID is kept, not regenerated.
    kept.SetField(PF_NAME, "王五");
    kept.SetField(PF_CARD_ID, "ABCDEFGH");
    CPersEditSheet modify(context(), "修改个人名片");
    modify.SetMode(2);
    modify.LoadFromCard(kept);
    modify.show();
    // Nothing is changed before OK, yet saving still stamps the modified date.
    pressOk(modify);
    modify.SaveToCard(kept);
    EXPECT_EQ(kept.GetField(PF_CARD_ID), "ABCDEFGH");
    EXPECT_EQ(kept.GetField(PF_ENTRY_DATE), "");
    EXPECT_EQ(kept.GetField(PF_SOURCE), "");
    EXPECT_EQ(kept.GetField(PF_MODIFIED_DATE), today);
}

TEST_F(EditSheetsTest, CompanyChangeUnderSameNameAddsOneFormerEmployerRecord) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "赵六");
    card.SetField(PF_COMPANY, "甲公司");
    card.SetField(PF_DEPARTMENT, "市场部");
    card.SetField(PF_POSITION, "经理");
    // Round 0 moves the card from 甲公司 to 乙公司. Setting the company back to 甲公司 and changing it
    // again repeats the same move, which must not add a second record.
    for (int round = 0; round < 2; ++round) {
        changeCompany(card, "乙公司");
        if (round == 0) {
            // Saved again with the same change: the record is not repeated.
            card.SetField(PF_COMPANY, "甲公司");
        }
    }
    // Exactly one 曾任职 record after the two rounds.
    EXPECT_EQ(countPreviousJobs(std::string(card.GetField(PF_HIS_RELATIONS))), 1);
    CValueList list;
    // The record's fields are the kind, the former company, 单位, and a note of department and
    // position joined by one blank.
    list.Parse(kListRecords, card.GetField(PF_HIS_RELATIONS));
    ValueFields f;
    list.GetFields(0, f);
    EXPECT_EQ(f[1], "甲公司");
    EXPECT_EQ(f[2], "单位");
    EXPECT_EQ(f[3], "市场部 经理");
    // The record's own bytes: fields joined by a bare "$#".
    EXPECT_EQ(card.GetField(PF_HIS_RELATIONS), "~$}曾任职$#甲公司$#单位$#市场部 经理$#");

    // A "$#" inside the former company's name is escaped and splits back.
    CPersCard odd;
    // A former company name that itself holds the field separator.
    odd.SetField(PF_NAME, "钱七");
    odd.SetField(PF_COMPANY, "甲$#乙");
    changeCompany(odd, "丙公司");
    // The stored field shows a "^" before the "$#" inside the name. With neither department nor
    // position set, the note is empty and has no blank in it.
    EXPECT_EQ(odd.GetField(PF_HIS_RELATIONS), "~$}曾任职$#甲^$#乙$#单位$#$#");
    list.Parse(kListRecords, odd.GetField(PF_HIS_RELATIONS));
    // GetFields returns the number of fields in the record. It is five here, counting the empty
    // field after the last "$#", so the escaped "$#" did not split the name.
    ASSERT_EQ(list.GetFields(0, f), 5);
    EXPECT_EQ(f[1], "甲$#乙");
}

// The former employer's note is the department, a blank and the position as
// they were, a missing one leaving its side of the blank empty; the same
// change saved again adds no second record.
TEST_F(EditSheetsTest, TheFormerEmployersNoteKeepsItsBlank) {
    ScriptedMessageBoxes boxes;
    // Each case lacks either the department or the position. relations is the exact text the field
    // must hold after both rounds.
    struct Case {
        const char* department;
        const char* position;
        const char* relations;
    } cases[] = {
        {"", "经理", "~$}曾任职$#甲公司$#单位$# 经理$#"},
        {"市场部", "", "~$}曾任职$#甲公司$#单位$#市场部 $#"},
    };
    for (const Case& c : cases) {
        CPersCard card;
        card.SetField(PF_NAME, "赵六");
        card.SetField(PF_DEPARTMENT, c.department);
        card.SetField(PF_POSITION, c.position);
        // Both rounds start from 甲公司 and change to 乙公司, so the second save repeats the first
        // change.
        for (int round = 0; round < 2; ++round) {
            card.SetField(PF_COMPANY, "甲公司");
            changeCompany(card, "乙公司");
        }
        // The missing half of the note leaves its side of the blank empty: " 经理" or "市场部 ".
        EXPECT_EQ(card.GetField(PF_HIS_RELATIONS), c.relations);
    }
}

// A former company whose last byte is "^" (區 is 85 5E) or a real "^":
// the record keeps its bare "$#" form and reads back as its five fields.
TEST_F(EditSheetsTest, AFormerCompanyEndingInAnyCharacterReadsBackWhole) {
    ScriptedMessageBoxes boxes;
    // One company ends in a multibyte character and the other in a literal "^".
    for (const char* company : {"中關村科技園區", "甲^"}) {
        CPersCard card;
        card.SetField(PF_NAME, "孙八");
        card.SetField(PF_COMPANY, company);
        card.SetField(PF_DEPARTMENT, "市场部");
        changeCompany(card, "丙公司");
        const std::string stored(card.GetField(PF_HIS_RELATIONS));
        // The stored field must begin with the kind followed by the company's own bytes. The whole
        // field is streamed on failure.
        EXPECT_TRUE(stored.starts_with(std::string("~$}曾任职$#") + company)) << stored;
        CValueList list;
        list.Parse(kListRecords, stored);
        ValueFields f;
        // Five fields back means the company's last byte did not merge with the record's next
        // "$#".
        ASSERT_EQ(list.GetFields(0, f), 5) << stored;
        EXPECT_EQ(f[1], company);
        EXPECT_EQ(f[2], "单位");
        EXPECT_EQ(f[3], "市场部");
    }
}

TEST_F(EditSheetsTest, NoFormerEmployerOnRenameOrWhenThereWasNoCompany) {
    ScriptedMessageBoxes boxes;
    struct Case {
        const char* oldCompany;
        const char* newName;
    };
    // The first case renames the card while changing its company. The second case had no company
    // before. Neither may add a record.
    for (const Case c : {Case{"甲公司", "赵七"}, Case{"", "赵六"}}) {
        CPersCard card;
        card.SetField(PF_NAME, "赵六");
        card.SetField(PF_COMPANY, c.oldCompany);
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        typeName(sheet, IDC_PN_NAME, c.newName);
        findByResourceId<QLineEdit>(&sheet, IDC_PN_COMPANY)->setText(toQString("乙公司"));
        pressOk(sheet);
        sheet.SaveToCard(card);
        // The new name is streamed so that a failure names its case.
        EXPECT_EQ(card.GetField(PF_HIS_RELATIONS), "") << c.newName;
    }
}

TEST_F(EditSheetsTest, UnopenedPagesKeepTheirFieldsAndModeFiveKeepsOneTab) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "孙八");
    card.SetField(PF_MOBILE, "13900000000 13800000000");
    card.SetField(PF_NOTES, "备注内容");
    // The relations field is set by hand, with blanks inside its fields that must come back
    // unchanged.
    card.SetField(PF_HIS_RELATIONS, "~$}同事 $#周九 $#个人 $# $#");
    CPersEditSheet sheet(context(), "管理人脉:");
    // Mode 5 shows only the 他的人脉 page, so fields belonging to pages that are never shown must
    // survive the save.
    sheet.SetMode(5);
    sheet.LoadFromCard(card);
    sheet.show();
    // One tab, and its caption is checked.
    ASSERT_EQ(sheet.tabs()->count(), 1);
    EXPECT_EQ(fromQString(sheet.tabs()->tabText(0)), "他的人脉");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    // saved starts as a copy of card, so any field the save changed shows up against card.
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    for (int f : {PF_NAME, PF_MOBILE, PF_NOTES, PF_HIS_RELATIONS})
        EXPECT_EQ(saved.GetField(f), card.GetField(f)) << f;
}

TEST_F(EditSheetsTest, BatchSetAsksAtOkAndAppliesOnlyFilledFields) {
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdOk);  // the rule notice when shown
    boxes.answer(msgbox::IdYes); // the confirmation at OK
    CPersEditSheet sheet(context(), "批量设置个人名片属性");
    // Mode 4 is the batch mode. Its name edit is locked, so a batch cannot set a name.
    sheet.SetMode(4);
    sheet.LoadFromCard(CPersCard());
    sheet.show();
    EXPECT_TRUE(findByResourceId<QLineEdit>(&sheet, IDC_PN_NAME)->isReadOnly());
    // Only the fax is filled, so only the fax may reach the target.
    findByResourceId<QLineEdit>(&sheet, IDC_PN_FAX)->setText(QStringLiteral("010-1"));
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_GE(boxes.calls().size(), 2u);
    // The second box is the confirmation at OK, with No as its default.
    EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
    // scratch holds the batch's filled fields. ApplyBatchTo copies them onto a target card.
    CPersCard scratch;
    sheet.SaveToCard(scratch);
    CPersCard target;
    target.SetField(PF_NAME, "周九");
    target.SetField(PF_PHONE, "12345");
    // The target's name and phone, left empty in the batch, must survive. The modified date is
    // stamped, and no card ID is created.
    CPersEditSheet::ApplyBatchTo(scratch, target);
    EXPECT_EQ(target.GetField(PF_NAME), "周九");
    EXPECT_EQ(target.GetField(PF_FAX), "010-1");
    EXPECT_EQ(target.GetField(PF_PHONE), "12345");
    EXPECT_EQ(target.GetField(PF_MODIFIED_DATE), getDateText(0));
    EXPECT_EQ(target.GetField(PF_CARD_ID), "");
}

// "Copy from the other card" on both name-card pages: the other card's fields
// replace, join or merge into the page's, and a second copy adds nothing. A
// company's mobile is a typed text of numbers, read one number at a time.
TEST_F(EditSheetsTest, CopyFromTheOtherCardFillsAndMergesFields) {
    ScriptedMessageBoxes boxes;
    CUnitCard company;
    company.SetField(UF_NAME, "丙公司");
    company.SetField(UF_ADDRESS, "北京");
    company.SetField(UF_POSTCODE, "100000");
    company.SetField(UF_FAX, "010-9");
    company.SetField(UF_PHONE, "010-8");
    company.SetField(UF_WEBSITE, "http://bing.example");
    company.SetField(UF_EMAIL, "a@bing.example b@bing.example");
    company.SetField(UF_MOBILE, "139 1111 2222 13900000001"); // two numbers
    company.SetField(UF_IM, "QQ=1");
    // The company card is added to the store so that the personal sheet's copy button can find it
    // by name.
    m_session.unitCards().Add(company, -1);
    CPersCard contact;
    contact.SetField(PF_NAME, "李四");
    contact.SetField(PF_CARD_ADDRESS, "上海");
    contact.SetField(PF_CARD_POSTCODE, "200000");
    contact.SetField(PF_MOBILE, "13800000001 13800000002");
    contact.SetField(PF_DEPARTMENT, "销售部");
    contact.SetField(PF_POSITION, "经理");
    contact.SetField(PF_EMAIL, "li@x.example");
    contact.SetField(PF_IM, "MSN=li");
    // The contact card is added so that the company sheet's copy button can find it by name.
    m_session.persCards().Add(contact, -1);

    // persStart already holds a fax, which must be replaced, and one e-mail, which must be merged
    // with the company's two.
    CPersCard persStart;
    persStart.SetField(PF_FAX, "old");
    persStart.SetField(PF_EMAIL, "a@bing.example");
    CPersEditSheet pers(context(), "增加个人名片");
    pers.SetMode(1);
    pers.LoadFromCard(persStart);
    pers.show();
    typeName(pers, IDC_PN_NAME, "王五");
    typeName(pers, IDC_PN_COMPANY, "丙公司");
    // Two presses; the fields must equal what a single copy gives.
    for (int i = 0; i < 2; ++i)
        findByResourceId<QPushButton>(pers.namecardPage(), IDC_PN_COPY_COMPANY)->click();
    pressOk(pers);
    ASSERT_EQ(pers.result(), QDialog::Accepted);
    CPersCard persCard;
    pers.SaveToCard(persCard);
    EXPECT_EQ(persCard.GetField(PF_CARD_ADDRESS), "北京");
    EXPECT_EQ(persCard.GetField(PF_CARD_POSTCODE), "100000");
    EXPECT_EQ(persCard.GetField(PF_FAX), "010-9");
    EXPECT_EQ(persCard.GetField(PF_PHONE), "010-8");
    EXPECT_EQ(persCard.GetField(PF_WEBSITE), "http://bing.example");
    EXPECT_EQ(persCard.GetField(PF_EMAIL), "a@bing.example b@bing.example");
    // The company's mobile text is read as the two numbers "139 1111 2222" and "13900000001". The
    // first holds blanks, so the personal list stores it with " ;" after it.
    EXPECT_EQ(persCard.GetField(PF_MOBILE), "139 1111 2222 ;13900000001");
    EXPECT_EQ(persCard.GetField(PF_IM), "QQ=1");

    CUnitCard unitStart;
    // The company's own mobile text, two numbers, one of them written with dashes.
    unitStart.SetField(UF_MOBILE, "13900000009 138-0000-0002");
    // The contact 李四 is copied twice into a new company 丁公司.
    const CUnitCard unitCard = addCompanyCopyingContact(unitStart, "丁公司", "李四", 2);
    EXPECT_EQ(unitCard.GetField(UF_ADDRESS), "上海");
    EXPECT_EQ(unitCard.GetField(UF_POSTCODE), "200000");
    // The contact's whole mobile text after one blank, once: the second copy
    // finds it in the company's text.
    EXPECT_EQ(unitCard.GetField(UF_MOBILE), "13900000009 138-0000-0002 13800000001 13800000002");
    EXPECT_EQ(unitCard.GetField(UF_DEPARTMENT), "销售部");
    EXPECT_EQ(unitCard.GetField(UF_POSITION), "经理");
    EXPECT_EQ(unitCard.GetField(UF_EMAIL), "li@x.example");
    EXPECT_EQ(unitCard.GetField(UF_IM), "MSN=li");

    // A contact's number that holds blanks, kept in the list form, comes as
    // its box shows it, without the form's " ;", and still reads as itself
    // after the one blank.
    CPersCard spaced;
    spaced.SetField(PF_NAME, "王六");
    // The number with blanks stored in the list form, with " ;" at its end.
    spaced.SetField(PF_MOBILE, "139 1111 2222 ;");
    m_session.persCards().Add(spaced, -1);
    const CUnitCard secondCard = addCompanyCopyingContact(unitStart, "戊公司", "王六");
    // The number is appended as its box shows it, with no " ;".
    EXPECT_EQ(secondCard.GetField(UF_MOBILE), "13900000009 138-0000-0002 139 1111 2222");
    // phoneFieldNumbers splits the stored text back into its numbers: the two old ones and the
    // blanked one whole.
    EXPECT_EQ(phoneFieldNumbers(secondCard.GetField(UF_MOBILE)),
              (std::vector<std::string>{"13900000009", "138-0000-0002", "139 1111 2222"}));
    // No box at all: both copies found their cards.
    EXPECT_TRUE(boxes.calls().empty());
}

// The contact's mobile text is looked for in the company's by whole
// characters: "T1" is not inside 員1 (86 54 31), whose second byte is "T".
TEST_F(EditSheetsTest, CopyFromTheContactFindsItsMobileOnlyAtCharacterStarts) {
    ScriptedMessageBoxes boxes;
    CPersCard contact;
    contact.SetField(PF_NAME, "李七");
    // The contact's mobile is "T1". The company's text is gbkedge::kYuanT followed by "1".
    contact.SetField(PF_MOBILE, "T1");
    m_session.persCards().Add(contact, -1);
    CUnitCard start;
    start.SetField(UF_MOBILE, gbkedge::kYuanT + "1");
    const CUnitCard saved = addCompanyCopyingContact(start, "己公司", "李七");
    // A byte-wise search would have found "T1" and added nothing. Instead it is appended after one
    // blank.
    EXPECT_EQ(saved.GetField(UF_MOBILE), gbkedge::kYuanT + "1 T1");
    EXPECT_TRUE(boxes.calls().empty());
}

// Every refusal of the name-card pages' lists and copy buttons is a plain box
// under the application's title: no icon, one OK button.
TEST_F(EditSheetsTest, NamecardRefusalsArePlainBoxesUnderTheAppTitle) {
    struct Press {
        int button;
        std::string text;
    };
    // Each press gets its own ScriptedMessageBoxes and ModalScript, so each refusal is counted
    // alone and an input dialog the button opens is answered.
    const auto pressAll = [this](QWidget& page, const std::vector<Press>& presses) {
        for (const Press& p : presses) {
            SCOPED_TRACE(p.text);
            ScriptedMessageBoxes boxes;
            ModalScript script;
            // The add buttons offer a text that is listed already, in other letter case.
            script.on(IDD_INPUT_INFO, [](QWidget* dialog) {
                ModalScript::type(dialog, IDC_INPUT_VALUE, "A@X.example");
                ModalScript::click(dialog, IDOK);
            });
            // Each press must raise exactly one box, whose text, caption, icon and buttons are
            // checked.
            findByResourceId<QPushButton>(&page, p.button)->click();
            ASSERT_EQ(boxes.calls().size(), 1u);
            const msgbox::Call& call = boxes.calls()[0];
            EXPECT_EQ(call.text, p.text);
            // The caption must be the context's application title.
            EXPECT_EQ(call.caption, context().appTitle);
            EXPECT_EQ(call.icon, msgbox::Icon::None);
            EXPECT_EQ(call.buttons, msgbox::Buttons::Ok);
        }
    };

    CPersCard person;
    // The card has one e-mail, so the add is refused. No item is chosen in any list, so delete,
    // modify and move-down have nothing to act on.
    person.SetField(PF_EMAIL, "a@x.example");
    CPersEditSheet pers(context(), "修改个人名片");
    pers.SetMode(2);
    pers.LoadFromCard(person);
    pers.show();
    QWidget& persPage = *pers.namecardPage();
    pressAll(persPage, {{IDC_PN_MOBILE_DEL, "请选中需要删除的手机号!"},
                        {IDC_PN_MOBILE_MOD, "请选中需要修改的手机号!"},
                        {IDC_PN_MOBILE_DOWN, "请选中需要下移的手机号!"},
                        {IDC_PN_EMAIL_ADD, "该电子邮件已经存在,不能重复增加!"},
                        {IDC_PN_EMAIL_DEL, "请选中需要删除的电子邮件!"},
                        {IDC_PN_EMAIL_MOD, "请选中需要修改的电子邮件!"},
                        {IDC_PN_EMAIL_DOWN, "请选中需要下移的电子邮件!"},
                        {IDC_PN_IM_DEL, "请选中需要删除的即时通信!"},
                        {IDC_PN_IM_MOD, "请选中需要修改的[即时通信]!"},
                        {IDC_PN_IM_DOWN, "请选中需要下移的即时通信!"},
                        {IDC_PN_COPY_COMPANY, "请选择单位名称!"}});
    // A company name that no card has, so the copy reports it as not found.
    typeName(pers, IDC_PN_COMPANY, "无此公司");
    pressAll(persPage, {{IDC_PN_COPY_COMPANY, "没有找到单位名片[无此公司]."}});

    CUnitCard company;
    company.SetField(UF_EMAIL, "a@x.example");
    CUnitEditSheet unit(context(), "修改单位名片");
    unit.SetMode(2);
    unit.LoadFromCard(company);
    unit.show();
    QWidget& unitPage = *unit.namecardPage();
    pressAll(unitPage, {{IDC_UN_EMAIL_ADD, "该电子邮件已经存在,不能重复增加!"},
                        {IDC_UN_EMAIL_DEL, "请选中需要删除的电子邮件!"},
                        {IDC_UN_EMAIL_MOD, "请选中需要修改的电子邮件!"},
                        {IDC_UN_EMAIL_DOWN, "请选中需要下移的电子邮件!"},
                        {IDC_UN_IM_DEL, "请选中需要删除的即时通信!"},
                        {IDC_UN_IM_MOD, "请选中需要修改的[即时通信]!"},
                        {IDC_UN_IM_DOWN, "请选中需要下移的即时通信!"},
                        {IDC_UN_COPY_CONTACT, "请选择联系人!"}});
    typeName(unit, IDC_UN_CONTACT, "无此人");
    pressAll(unitPage, {{IDC_UN_COPY_CONTACT, "没有找到个人名片[无此人]."}});
}

TEST_F(EditSheetsTest, CompanySheetRefusesEmptyNameWithItsOwnText) {
    ScriptedMessageBoxes boxes;
    // No is queued for the duplicate question the second OK raises.
    boxes.answer(msgbox::IdNo);
    CUnitEditSheet sheet(context(), "增加单位名片");
    sheet.SetMode(1);
    sheet.show();
    // Nothing has been typed, so the name is empty.
    pressOk(sheet);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, "名称不能为空或空格.");
    // The seed company's name: the duplicate question comes, No is answered, and the sheet stays
    // open.
    typeName(sheet, IDC_UN_NAME, "甲公司");
    pressOk(sheet);
    EXPECT_EQ(boxes.calls().back().text, "单位名片名称[甲公司]已存在,请确认是否新增重名名片?(Y/N)");
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(EditSheetsTest, NamecardListsAndCombosRoundTrip) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "吴十");
    // Two mobiles, two IM entries, a sex code and a phone text on two lines. All of them must come
    // back byte for byte after a save with no edits.
    card.SetField(PF_MOBILE, "139-1 138-2");
    card.SetField(PF_IM, "QQ=123 MSN=a@b");
    card.SetField(PF_SEX, "2");
    card.SetField(PF_PHONE, "010-1\r\n010-2");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    // The sex box beside the name has its caption.
    auto* sex = findByResourceId<QComboBox>(&sheet, IDC_PN_SEX);
    // The caption is found through its buddy, the widget QLabel hands the focus to for its
    // mnemonic.
    const QLabel* sexCaption = nullptr;
    for (const QLabel* l : sheet.findChildren<QLabel*>())
        if (l->buddy() == sex)
            sexCaption = l;
    ASSERT_NE(sexCaption, nullptr);
    EXPECT_EQ(fromQString(sexCaption->text()), "性别");
    EXPECT_TRUE(sexCaption->isVisible());
    // Positions of other cards are offered in the combo box.
    EXPECT_GE(findByResourceId<QComboBox>(&sheet, IDC_PN_POSITION)->findText(toQString("首席顾问")),
              0);
    // OK with nothing touched, then the four fields are compared with the loaded card.
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    for (int f : {PF_MOBILE, PF_IM, PF_SEX, PF_PHONE})
        EXPECT_EQ(saved.GetField(f), card.GetField(f)) << f;
}

// The phone, fax, mobile and web boxes show the field as stored, but for the
// list join's own " ;" and "%|" forms, which show their items one blank
// apart as the plain join writes them. A box left as it showed stores the
// field byte for byte, in its form; a typed text is stored as typed.
TEST_F(EditSheetsTest, PhoneBoxesShowTheFieldAsStoredAndKeepTheTypedText) {
    ScriptedMessageBoxes boxes;
    // Each case gives the stored field, what its box shows, optional typing, and the text stored
    // after OK.
    const struct {
        const char* what;
        const char* page; // a personal page, else the company page
        int field;
        int id;
        const char* stored;
        const char* shown;
        const char* typed; // typed over the box, "\n" as Return; null: left alone
        const char* result;
    } cases[] = {
        {"office phones left alone", nullptr, UF_PHONE, IDC_UN_PHONE,
         "010-12345678 ;021-87654321 ;", "010-12345678 ;021-87654321 ;", nullptr,
         "010-12345678 ;021-87654321 ;"},
        {"office phones typed on lines", nullptr, UF_PHONE, IDC_UN_PHONE, "8888", "8888",
         "010 6123 4567\n021-87654321;0755-1", "010 6123 4567\r\n021-87654321;0755-1"},
        {"office phones in the list form", nullptr, UF_PHONE, IDC_UN_PHONE,
         "010 6123 4567 ;021-87654321", "010 6123 4567 021-87654321", nullptr,
         "010 6123 4567 ;021-87654321"},
        {"service phones", nullptr, UF_SERVICE_PHONE, IDC_UN_SERVICE_PHONE, "95588 4006695588",
         "95588 4006695588", "95588;4006695588", "95588;4006695588"},
        {"fax in the list form", nullptr, UF_FAX, IDC_UN_FAX, "8888 ;9999", "8888 9999", nullptr,
         "8888 ;9999"},
        {"fax typed", nullptr, UF_FAX, IDC_UN_FAX, "8888 ;9999", "8888 9999", "8888; 9999; 7777",
         "8888; 9999; 7777"},
        {"mobile left alone", nullptr, UF_MOBILE, IDC_UN_MOBILE, "0086 138 0013 8002 ;",
         "0086 138 0013 8002", nullptr, "0086 138 0013 8002 ;"},
        {"mobile with blanks", nullptr, UF_MOBILE, IDC_UN_MOBILE, "139 1111 2222 ;",
         "139 1111 2222", "139 1111 2222; 138 2222 3333", "139 1111 2222; 138 2222 3333"},
        {"web with an account form", nullptr, UF_WEBSITE, IDC_UN_WEBSITE, "%|a.com/;x b.com",
         "a.com/;x b.com", nullptr, "%|a.com/;x b.com"},
        {"personal fax left alone", "名片信息", PF_FAX, IDC_PN_FAX, "0086 10 6123 4567 ;",
         "0086 10 6123 4567", nullptr, "0086 10 6123 4567 ;"},
        {"personal phones left alone", "名片信息", PF_PHONE, IDC_PN_PHONE,
         "010 6123 4567 ;021-87654321", "010 6123 4567 021-87654321", nullptr,
         "010 6123 4567 ;021-87654321"},
        {"personal web typed", "名片信息", PF_WEBSITE, IDC_PN_WEBSITE, "a.com b.com ;",
         "a.com b.com", "a.com", "a.com"},
        {"home phones left alone", "生活隐私", PF_HOME_PHONE, CPersEditPrivacyDlg::kHomePhoneId,
         "010-1234 5678 ;021-87654321", "010-1234 5678 021-87654321", nullptr,
         "010-1234 5678 ;021-87654321"},
        {"home phones typed", "生活隐私", PF_HOME_PHONE, CPersEditPrivacyDlg::kHomePhoneId,
         "010-1234 5678 ;021-87654321", "010-1234 5678 021-87654321",
         "010-1234 5678; 0755-12345678", "010-1234 5678; 0755-12345678"},
        {"personal web site left alone", "我的人脉", PF_PERSONAL_WEBSITE,
         CPersEditRelationDlg::kWebsiteId, "a.com b.com ;", "a.com b.com", nullptr,
         "a.com b.com ;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CUnitCard company;
        company.SetField(UF_NAME, "乙公司");
        CPersCard person;
        person.SetField(PF_NAME, "吴十");
        std::unique_ptr<QDialog> sheet;
        QWidget* page = nullptr;
        // A null page means the company sheet. Otherwise the personal sheet's page is found by
        // caption and made current after show.
        if (!c.page) {
            company.SetField(c.field, c.stored);
            auto unit = std::make_unique<CUnitEditSheet>(context(), "修改单位名片");
            unit->SetMode(2);
            unit->LoadFromCard(company);
            unit->show();
            page = unit.get();
            sheet = std::move(unit);
        } else {
            person.SetField(c.field, c.stored);
            auto pers = std::make_unique<CPersEditSheet>(context(), "修改个人名片");
            pers->SetMode(2);
            pers->LoadFromCard(person);
            page = pers->pageByCaption(c.page);
            pers->show();
            pers->tabs()->setCurrentWidget(page);
            sheet = std::move(pers);
        }
        // A box is either multi-line or single-line. Both kinds are looked up by ID and whichever
        // exists is used, so a case need not say which it is.
        auto* lines = findByResourceId<QPlainTextEdit>(page, c.id);
        auto* line = findByResourceId<QLineEdit>(page, c.id);
        QWidget* box = lines ? static_cast<QWidget*>(lines) : line;
        ASSERT_TRUE(box);
        // The shown text is compared with the case's shown text before anything is typed.
        const QString shown = lines ? lines->toPlainText() : line->text();
        EXPECT_EQ(toQString(c.shown), shown);
        if (c.typed) {
            box->setFocus();
            // Ctrl+A then Delete clears the box as a user would before typing over it.
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Delete);
            // The typed text is split at "\n" and Return is pressed between the parts. The
            // multi-line box then stores the lines joined by "\r\n", as the "typed on lines" case
            // expects.
            const QStringList parts = toQString(c.typed).split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (i > 0)
                    QTest::keyClick(box, Qt::Key_Return);
                QTest::keyClicks(box, parts[i]);
            }
        }
        pressOk(*sheet);
        ASSERT_EQ(sheet->result(), QDialog::Accepted);
        if (!c.page) {
            // The static_cast matches the branch that built the sheet.
            static_cast<CUnitEditSheet*>(sheet.get())->SaveToCard(company);
            EXPECT_EQ(c.result, company.GetField(c.field));
        } else {
            static_cast<CPersEditSheet*>(sheet.get())->SaveToCard(person);
            EXPECT_EQ(c.result, person.GetField(c.field));
        }
    }
    // No case may raise a box.
    EXPECT_TRUE(boxes.calls().empty());
}

// The personal card's phone and fax boxes show the fields as stored (the list
// join's own " ;" form as one blank) and keep what is typed; a box left as it
// showed keeps the stored form. The mobile list is stored with one blank between the
// numbers however many there are, and with the codec's " ;" only when a
// number holds a blank.
TEST_F(EditSheetsTest, PersonalPhoneBoxesKeepTheTextAndNumbersJoinWithOneBlank) {
    ScriptedMessageBoxes boxes;
    std::vector<std::string> many;
    // Seventy numbers from 13800001000 to 13800001069 show that the list has no small limit on how
    // many numbers it stores.
    for (int i = 0; i < 70; ++i)
        many.push_back("1380000" + std::to_string(1000 + i));
    // Joins the items with the separator between them and none before the first.
    const auto joined = [](const std::vector<std::string>& items, const char* separator) {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : separator) + item;
        return text;
    };
    const struct {
        const char* what;
        std::string phone, fax;            // stored
        std::string shownPhone, shownFax;  // in their boxes
        const char *typedPhone, *typedFax; // typed over them, or null
        std::string storedPhone, storedFax;
        std::vector<std::string> mobiles; // added to an empty list
        std::string storedMobiles;
    } cases[] = {
        {"the list form shown plainly and kept",
         "8888 ;9999",
         "010-1234 5678 ;021-87654321",
         "8888 9999",
         "010-1234 5678 021-87654321",
         nullptr,
         nullptr,
         "8888 ;9999",
         "010-1234 5678 ;021-87654321",
         {},
         ""},
        {"typed text kept",
         "8888",
         "",
         "8888",
         "",
         "010 1\n010-2;010-3",
         "0755 1 ;0755 2",
         "010 1\r\n010-2;010-3",
         "0755 1 ;0755 2",
         {"13800000001", "139-0000-0002"},
         "13800000001 139-0000-0002"},
        {"seventy numbers", "", "", "", "", nullptr, nullptr, "", "", many, joined(many, " ")},
        {"a number holding a blank",
         "",
         "",
         "",
         "",
         nullptr,
         nullptr,
         "",
         "",
         {"139 1111 2222", "13800000001"},
         "139 1111 2222 ;13800000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CPersCard card;
        card.SetField(PF_NAME, "吴十");
        card.SetField(PF_PHONE, c.phone);
        card.SetField(PF_FAX, c.fax);
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        auto* phone = findByResourceId<QPlainTextEdit>(&sheet, IDC_PN_PHONE);
        auto* fax = findByResourceId<QLineEdit>(&sheet, IDC_PN_FAX);
        EXPECT_EQ(fromQString(phone->toPlainText()), c.shownPhone);
        EXPECT_EQ(fromQString(fax->text()), c.shownFax);
        // The typed texts are set directly rather than keyed in.
        if (c.typedPhone)
            phone->setPlainText(toQString(c.typedPhone));
        if (c.typedFax)
            fax->setText(toQString(c.typedFax));
        // Numbers are added straight to the list widget, without the add dialog, starting from the
        // card's empty mobile field.
        auto* mobiles = findByResourceId<QListWidget>(&sheet, IDC_PN_MOBILES);
        for (const std::string& number : c.mobiles)
            mobiles->addItem(toQString(number));
        pressOk(sheet);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.SaveToCard(card);
        EXPECT_EQ(card.GetField(PF_PHONE), c.storedPhone);
        EXPECT_EQ(card.GetField(PF_FAX), c.storedFax);
        // The stored text joins the numbers with one blank. " ;" is added only after a number that
        // holds a blank.
        EXPECT_EQ(card.GetField(PF_MOBILE), c.storedMobiles);
        // phoneFieldNumbers must give back exactly the numbers that were added.
        EXPECT_EQ(phoneFieldNumbers(card.GetField(PF_MOBILE)), c.mobiles);
    }
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(EditSheetsTest, NamecardListsShowTipsAndCombosCompleteToTheItem) {
    CPersCard card;
    card.SetField(PF_NAME, "吴十");
    card.SetField(PF_EMAIL, "someone.with.a.long.name@example.com b@x.cn");
    CPersEditSheet sheet(context(), "修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    // The mobile, e-mail and IM lists of both sheets are CTipListBox widgets.
    for (int id : {IDC_PN_MOBILES, IDC_PN_EMAILS, IDC_PN_IMS})
        EXPECT_NE(findByResourceId<CTipListBox>(&sheet, id), nullptr) << id;
    CUnitEditSheet unit(context(), "修改单位名片");
    for (int id : {IDC_UN_EMAILS, IDC_UN_IMS})
        EXPECT_NE(findByResourceId<CTipListBox>(&unit, id), nullptr) << id;

    // The menu of a single-selection list: copy, clear, never "select all".
    auto* emails = findByResourceId<CTipListBox>(&sheet, IDC_PN_EMAILS);
    ASSERT_EQ(emails->count(), 2);
    // A current row, so the copy command has an item.
    emails->setCurrentRow(0);
    COwnerDrawMenu menu;
    // BuildMenu fills the menu from the list's state. Select all is disabled because the list
    // takes one item at a time.
    emails->BuildMenu(menu);
    EXPECT_TRUE(menu.Item(gfxids::kListCopy)->isEnabled());
    EXPECT_TRUE(menu.Item(gfxids::kListSelectNone)->isEnabled());
    EXPECT_FALSE(menu.Item(gfxids::kListSelectAll)->isEnabled());
    // The copy command puts the chosen item's full text on the clipboard.
    emails->OnCommand(gfxids::kListCopy);
    EXPECT_EQ(fromQString(QApplication::clipboard()->text()),
              "someone.with.a.long.name@example.com");

    // Typing into the position combo completes to another card's position.
    auto* position = findByResourceId<QComboBox>(&sheet, IDC_PN_POSITION);
    position->setFocus();
    // The edit text is cleared, so the one key sent is all that is typed.
    position->setEditText(QString());
    // A key event with key code 0 and only text, as an input method hands over a character.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, toQString("首"));
    QApplication::sendEvent(position, &press);
    EXPECT_EQ(fromQString(position->currentText()), "首席顾问");
    // The completed rest stays selected, so the next key typed replaces it.
    EXPECT_EQ(fromQString(position->lineEdit()->selectedText()), "席顾问");
}

// A value typed whole stays as typed, though another card's longer value that
// begins with it stands ahead of it in the list: leaving the box and saving
// keeps the value the user typed.
TEST_F(EditSheetsTest, AValueTypedWholeIsNotCompletedToALongerOne) {
    ScriptedMessageBoxes boxes;
    // Two other cards give the departments 研发部 and 研发部研发部 and the title 高级工程师高级工程师. Each longer
    // value begins with a value typed below.
    for (const char* repeat : {"研发部", "研发部研发部"}) {
        CPersCard other;
        other.SetField(PF_NAME, "赵一");
        other.SetField(PF_DEPARTMENT, repeat);
        other.SetField(PF_TITLE, "高级工程师高级工程师");
        m_session.persCards().Add(other, -1);
    }
    const struct {
        int id;
        int field;
        const char* typed;
    } cases[] = {
        {IDC_PN_TITLE, PF_TITLE, "高级工程师"},
        {IDC_PN_DEPARTMENT, PF_DEPARTMENT, "研发部"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        CPersCard person;
        person.SetField(PF_NAME, "吴十");
        CPersEditSheet sheet(context(), "修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(person);
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        auto* box = findByResourceId<QComboBox>(&sheet, c.id);
        ASSERT_NE(box, nullptr);
        const QString typed = toQString(c.typed);
        // Both the typed value and its doubled form must be in the box, with the doubled one
        // first, so that completing to the first match would pick the longer value.
        ASSERT_LT(box->findText(typed + typed), box->findText(typed));
        box->setFocus();
        // One character at a time, as an input method hands them over.
        for (const QChar ch : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            // Keys go to the focus widget, which is the combo box's line edit.
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        EXPECT_EQ(fromQString(box->currentText()), c.typed);
        // No selected text means no completion was appended to the typed value.
        EXPECT_FALSE(box->lineEdit()->hasSelectedText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab must take the focus out of the box, and the value must survive both the leave and
        // the save.
        EXPECT_FALSE(box->hasFocus());
        pressOk(sheet);
        CPersCard saved = person;
        sheet.SaveToCard(saved);
        EXPECT_EQ(saved.GetField(c.field), c.typed);
    }
}

// The card's own department, position, title and parent company are shown
// selected in their boxes when the page opens: a value the box lacks goes on
// top, an empty one too, so that the list offers the empty choice first.
TEST_F(EditSheetsTest, OwnComboValuesAreSelectedAndAnEmptyOneIsTheTopChoice) {
    ScriptedMessageBoxes boxes;
    CPersCard person;
    person.SetField(PF_NAME, "吴十");
    person.SetField(PF_POSITION, "经理");
    person.SetField(PF_TITLE, "特级讲师");
    CPersEditSheet pers(context(), "修改个人名片");
    pers.SetMode(2);
    pers.LoadFromCard(person);
    pers.show();
    CUnitCard company;
    company.SetField(UF_NAME, "乙公司");
    company.SetField(UF_DEPARTMENT, "研发部");
    CUnitEditSheet unit(context(), "修改单位名片");
    unit.SetMode(2);
    unit.LoadFromCard(company);
    unit.show();
    const struct {
        QWidget* sheet;
        int id;
        const char* shown;
        int index; // of the shown item
    } cases[] = {
        {&pers, IDC_PN_DEPARTMENT, "", 0},
        {&pers, IDC_PN_POSITION, "经理", -2}, // a built-in item, where it stands
        {&pers, IDC_PN_TITLE, "特级讲师", 0},
        {&unit, IDC_UN_PARENT, "", 0},
        {&unit, IDC_UN_DEPARTMENT, "研发部", 0},
        {&unit, IDC_UN_POSITION, "", 0},
    };
    // Each case checks the shown text, its index, and how many empty items the box holds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto* box = findByResourceId<QComboBox>(c.sheet, c.id);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(fromQString(box->currentText()), c.shown);
        // A negative index marks a value that stands among the built-in items at its own place, so
        // it is only required to be above index 0.
        if (c.index >= 0)
            EXPECT_EQ(box->currentIndex(), c.index);
        else
            EXPECT_GT(box->currentIndex(), 0);
        // The current item is the first exact match, so no copy of the value stands above it.
        EXPECT_EQ(box->findText(toQString(c.shown), Qt::MatchExactly), box->currentIndex());
        int empties = 0;
        for (int i = 0; i < box->count(); ++i)
            empties += box->itemText(i).isEmpty();
        // An empty item exists only where the card's value is empty, and then exactly one.
        EXPECT_EQ(empties, c.shown[0] == 0 ? 1 : 0);
    }
    // OK and save must keep the department, position and title unchanged.
    pressOk(pers);
    CPersCard saved = person;
    pers.SaveToCard(saved);
    for (int f : {PF_DEPARTMENT, PF_POSITION, PF_TITLE})
        EXPECT_EQ(saved.GetField(f), person.GetField(f)) << f;
}

// 改 on a company card over tens of thousands of personal cards: the
// department and position boxes take each card's text the box lacks
// (ignoring case) at the top, the later cards' above, over the built-in
// items, and the sheet opens at once, not after minutes of comparing every
// card with every item before it.
TEST_F(EditSheetsTest, ACompanySheetOverManyPersonalCardsOpensWithEveryCardsTexts) {
    ScriptedMessageBoxes boxes;
    // 20000 pairs make 40000 cards on top of the two plain ones.
    constexpr int kPairs = 20000;
    CPersCardList& cards = m_session.persCards();
    // The store is emptied so that the boxes list only these cards' texts.
    cards.RemoveAll();
    // 销售部 and an empty department. Neither appears in the expected department list apart from the
    // built-in items.
    for (const char* department : {"销售部", ""}) {
        CPersCard card;
        card.SetField(PF_DEPARTMENT, department);
        cards.Add(card, -1);
    }
    for (int i = 0; i < 2 * kPairs; ++i) {
        CPersCard card;
        const std::string n = std::to_string(i / 2);
        // Each department twice, the second time in capitals.
        card.SetField(PF_DEPARTMENT, (i % 2 ? "DEPT" : "dept") + n);
        card.SetField(PF_POSITION, "职务" + std::to_string(i));
        cards.Add(card, -1);
    }
    CUnitCard company;
    company.SetField(UF_NAME, "乙公司");
    // Dept7 differs only in case from dept7, so the box selects the existing dept7 rather than
    // adding Dept7.
    company.SetField(UF_DEPARTMENT, "Dept7");
    // Comparing each card with the items before it took two minutes.
    Deadline guard(60);
    CUnitEditSheet sheet(context(), "修改单位名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(company);
    sheet.show();

    const auto items = [&](int id) {
        QStringList out;
        const auto* box = findByResourceId<QComboBox>(&sheet, id);
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->itemText(i));
        return out;
    };
    QStringList departments, positions;
    // The expected departments run from dept19999 down to dept0, later cards first, each once in
    // its lower-case spelling, which was added first.
    for (int i = kPairs - 1; i >= 0; --i)
        departments.push_back(QStringLiteral("dept%1").arg(i));
    // The positions are all distinct, so all 40000 appear, from 职务39999 down to 职务0.
    for (int i = 2 * kPairs - 1; i >= 0; --i)
        positions.push_back(toQString("职务") + QString::number(i));
    // The built-in items follow the cards' texts in sorted order.
    const auto builtIn = [](std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        QStringList out;
        for (const std::string& t : texts)
            out.push_back(toQString(t));
        return out;
    };
    departments += builtIn(kDepartmentItems);
    // The card's own empty position is the top choice.
    positions = QStringList{QString()} + positions + builtIn(kPositionItems);
    EXPECT_EQ(items(IDC_UN_DEPARTMENT), departments);
    EXPECT_EQ(items(IDC_UN_POSITION), positions);
    const auto* department = findByResourceId<QComboBox>(&sheet, IDC_UN_DEPARTMENT);
    // dept19999 is at index 0, so dept7 is at 19999 - 7 = 19992.
    EXPECT_EQ(department->currentIndex(), kPairs - 1 - 7);
    EXPECT_EQ(department->currentText(), QStringLiteral("dept7"));
}

// The sample cards of a new store open like any other card: each contact
// item stays whole in its list and a save keeps the field as it was.
TEST_F(EditSheetsTest, SampleCardsKeepTheirContactItems) {
    ScriptedMessageBoxes boxes;
    m_session.persCards().RemoveAll();
    m_session.unitCards().RemoveAll();
    // addSampleCards fills the emptied store with the sample cards a new store receives.
    addSampleCards(m_session.persCards(), m_session.unitCards());
    const auto listed = [](QWidget& sheet, int id) {
        std::vector<std::string> items;
        auto* list = findByResourceId<QListWidget>(&sheet, id);
        for (int i = 0; i < list->count(); ++i)
            items.push_back(fromQString(list->item(i)->text()));
        return items;
    };
    // The sample IM entry must appear as a single list item.
    const std::vector<std::string> im = {kMakerIM};

    const CPersCard pers = *m_session.persCards().GetAt(0);
    CPersEditSheet persSheet(context(), "修改个人名片");
    persSheet.SetMode(2);
    persSheet.LoadFromCard(pers);
    persSheet.show();
    EXPECT_EQ(listed(persSheet, IDC_PN_IMS), im);
    pressOk(persSheet);
    CPersCard persSaved = pers;
    persSheet.SaveToCard(persSaved);
    // OK with no edits must keep the IM, e-mail and web fields byte for byte.
    for (int f : {PF_IM, PF_EMAIL, PF_WEBSITE})
        EXPECT_EQ(persSaved.GetField(f), pers.GetField(f)) << f;

    const CUnitCard unit = *m_session.unitCards().GetAt(0);
    CUnitEditSheet unitSheet(context(), "修改单位名片");
    unitSheet.SetMode(2);
    unitSheet.LoadFromCard(unit);
    unitSheet.show();
    // The company sample shows the same single IM item.
    EXPECT_EQ(listed(unitSheet, IDC_UN_IMS), im);
    pressOk(unitSheet);
    CUnitCard unitSaved = unit;
    unitSheet.SaveToCard(unitSaved);
    for (int f : {UF_IM, UF_EMAIL, UF_WEBSITE})
        EXPECT_EQ(unitSaved.GetField(f), unit.GetField(f)) << f;
}

// ---- Every mode of both sheets, driven from opening to OK with a blank name.

struct ModeCase {
    int mode;
    int answer; // to the box at OK (0: none scripted)
    bool okEnabled;
    bool nameLocked; // read-only name edit
    // Number of pages the sheet shows in this mode.
    int tabs;
    std::vector<std::string> boxes; // every box shown, in order
    // Whether OK ends with the sheet accepted.
    bool accepted;
};

template <class Sheet>
void driveModes(const EditContext& context, int nameId, const std::vector<ModeCase>& cases) {
    // Each case opens a sheet of the given type with no card loaded. It checks pages, OK and the
    // name lock, presses OK with an empty name, and compares the texts of every box shown with the
    // case's list.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh recorder for each case, so the call list starts empty.
        ScriptedMessageBoxes boxes;
        // Batch mode raises a rule notice when the sheet opens, which takes the first queued
        // answer.
        if (c.mode == 4)
            boxes.answer(msgbox::IdOk); // the rule notice when the sheet opens
        if (c.answer)
            boxes.answer(c.answer);
        // No LoadFromCard, so the name stays empty, which modes 1 and 2 refuse.
        Sheet sheet(context, "名片");
        sheet.SetMode(c.mode);
        sheet.show();
        EXPECT_EQ(sheet.tabs()->count(), c.tabs);
        EXPECT_EQ(findByResourceId<QPushButton>(&sheet, IDOK)->isEnabled(), c.okEnabled);
        // The help button is disabled in every mode driven here.
        EXPECT_FALSE(findByResourceId<QPushButton>(&sheet, IDHELP_SHEET)->isEnabled());
        // Mode 5 of the personal sheet has no name page to look at.
        if (c.mode != 5 || c.tabs > 1) {
            auto* name = findByResourceId<QLineEdit>(&sheet, nameId);
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->isReadOnly(), c.nameLocked);
        }
        findByResourceId<QPushButton>(&sheet, IDOK)->click();
        std::vector<std::string> shown;
        for (const msgbox::Call& call : boxes.calls())
            shown.push_back(call.text);
        EXPECT_EQ(shown, c.boxes);
        EXPECT_EQ(sheet.result() == QDialog::Accepted, c.accepted);
        // In batch mode the notice comes first and the Yes/No question second; captions, icons and
        // buttons of both are checked.
        if (c.mode == 4) {
            ASSERT_EQ(boxes.calls().size(), 2u);
            EXPECT_EQ(boxes.calls()[0].caption, "提示");
            EXPECT_EQ(boxes.calls()[0].icon, msgbox::Icon::Warning);
            EXPECT_EQ(boxes.calls()[1].caption, "请选择");
            EXPECT_EQ(boxes.calls()[1].icon, msgbox::Icon::Question);
            EXPECT_EQ(boxes.calls()[1].buttons, msgbox::Buttons::YesNo);
            EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
        }
    }
}

TEST_F(EditSheetsTest, PersonalSheetInEveryMode) {
    const std::string blank = "姓名不能为空或空格,请重新输入!";
    // Mode 3 accepts a blank name, mode 5 shows one page and accepts, and mode 7 leaves OK
    // disabled and the name locked, as mode 0 does.
    driveModes<CPersEditSheet>(
        context(), IDC_PN_NAME,
        {
            {0, 0, false, true, 6, {}, false},
            {1, 0, true, false, 6, {blank}, false},
            {2, 0, true, false, 6, {blank}, false},
            {3, 0, true, false, 6, {}, true},
            {4, msgbox::IdNo, true, true, 6, {kBatchRuleNotice, kBatchRuleQuestion}, false},
            {4, msgbox::IdYes, true, true, 6, {kBatchRuleNotice, kBatchRuleQuestion}, true},
            {5, 0, true, false, 1, {}, true},
            {7, 0, false, true, 6, {}, false},
        });
}

TEST_F(EditSheetsTest, CompanySheetInEveryMode) {
    const std::string blank = "名称不能为空或空格.";
    // The company sheet has four pages in every mode. Its mode 5 behaves as view mode.
    driveModes<CUnitEditSheet>(
        context(), IDC_UN_NAME,
        {
            {0, 0, false, true, 4, {}, false},
            {1, 0, true, false, 4, {blank}, false},
            {2, 0, true, false, 4, {blank}, false},
            {3, 0, true, false, 4, {}, true},
            {4, msgbox::IdNo, true, true, 4, {kBatchRuleNotice, kBatchRuleQuestion}, false},
            {4, msgbox::IdYes, true, true, 4, {kBatchRuleNotice, kBatchRuleQuestion}, true},
            {5, 0, false, true, 4, {}, false}, // view only for companies
        });
}

// ---- View mode locks every control of the name-card page of both sheets.

void expectEverythingLocked(CCardEditSheet& sheet) {
    // Takes the base sheet type, so the personal and company view tests share these checks.
    EXPECT_FALSE(findByResourceId<QPushButton>(&sheet, IDOK)->isEnabled());
    for (QLineEdit* edit : sheet.findChildren<QLineEdit*>()) {
        if (qobject_cast<QComboBox*>(edit->parentWidget()))
            continue; // the edit part of a combo box, checked with the box
        EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << edit->objectName().toStdString();
    }
    for (QPlainTextEdit* edit : sheet.findChildren<QPlainTextEdit*>())
        EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << edit->objectName().toStdString();
    for (QComboBox* combo : sheet.findChildren<QComboBox*>())
        EXPECT_FALSE(combo->isEnabled()) << combo->objectName().toStdString();
    // Every button of the pages: list buttons, pickers, photo and copy
    // buttons; only the "V" buttons that show an entry and the ">" that
    // opens an attachment stay.
    for (QPushButton* button : sheet.tabs()->findChildren<QPushButton*>())
        EXPECT_EQ(button->isEnabled(),
                  button->text() == QStringLiteral("V") ||
                      button->objectName() == resourceName(CPersEditOtherDlg::kOpenId) ||
                      button->objectName() == resourceName(CUnitEditOtherDlg::kOpenId))
            << button->objectName().toStdString();
}

TEST_F(EditSheetsTest, CompanyViewModeLocksEveryField) {
    ScriptedMessageBoxes boxes;
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    card.SetField(UF_EMAIL, "a@b.cn");
    CUnitEditSheet sheet(context(), "查看单位名片");
    sheet.SetMode(0);
    sheet.LoadFromCard(card);
    sheet.show();
    expectEverythingLocked(sheet);
    // A double click on a list adds nothing in view mode.
    auto* emails = findByResourceId<QListWidget>(&sheet, IDC_UN_EMAILS);
    // Double-click at the centre of the only e-mail.
    QTest::mouseDClick(emails->viewport(), Qt::LeftButton, {},
                       emails->visualItemRect(emails->item(0)).center());
    // Still one item, and no box or dialog came.
    EXPECT_EQ(emails->count(), 1);
    EXPECT_TRUE(boxes.calls().empty());
}

// A double click anywhere in a list of the name-card page, on an item or on
// the empty space below them, changes the chosen item or, with none chosen,
// adds one.
TEST_F(EditSheetsTest, ADoubleClickAnywhereInAListChangesTheChosenItemOrAdds) {
    CUnitCard card;
    card.SetField(UF_NAME, "甲公司");
    card.SetField(UF_EMAIL, "a@b.cn");
    CUnitEditSheet sheet(context(), "修改单位名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    auto* emails = findByResourceId<QListWidget>(&sheet, IDC_UN_EMAILS);
    // A point three item heights below the first item's centre. The ASSERT confirms that no item
    // lies there.
    const QPoint below = emails->visualItemRect(emails->item(0)).center() +
                         QPoint(0, 3 * emails->visualItemRect(emails->item(0)).height());
    ASSERT_EQ(emails->itemAt(below), nullptr);
    const struct {
        const char* name;
        bool chosen;
        QPoint at;
        const char* value; // what the dialog shows
    } clicks[] = {
        {"empty space, nothing chosen", false, below, ""},
        {"empty space, an item chosen", true, below, "a@b.cn"},
        {"on the item", true, emails->visualItemRect(emails->item(0)).center(), "a@b.cn"}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.name);
        // Selection and current row are cleared before each click, then row 0 is set where the
        // case has an item chosen.
        emails->clearSelection();
        emails->setCurrentRow(-1);
        if (c.chosen)
            emails->setCurrentRow(0);
        std::string shown = "(no dialog)";
        ModalScript script;
        // The dialog's value is recorded and the dialog rejected, so the list is unchanged between
        // clicks.
        script.on(IDD_INPUT_INFO, [&](QWidget* d) {
            shown = fromQString(ModalScript::text(d, IDC_INPUT_VALUE));
            static_cast<QDialog*>(d)->reject();
        });
        QTest::mouseDClick(emails->viewport(), Qt::LeftButton, {}, c.at);
        // finished confirms the input dialog opened.
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(shown, c.value);
    }
}

TEST_F(EditSheetsTest, PersonalViewModeLocksEveryButtonToo) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet(context(), "查看个人名片");
    sheet.SetMode(0);
    sheet.LoadFromCard(*m_session.persCards().GetAt(0));
    sheet.show();
    // The seed card is viewed and every control is checked with the shared helper.
    expectEverythingLocked(sheet);
    // The birthplace is disabled, the other texts only read-only.
    EXPECT_FALSE(
        findByResourceId<QPlainTextEdit>(&sheet, CPersEditPrivacyDlg::kBirthplaceId)->isEnabled());
}

// ---- The duplicate-name question of both sheets: Yes goes on, No stays.

TEST_F(EditSheetsTest, DuplicateQuestionYesAcceptsNoKeepsTheSheetOpen) {
    struct Case {
        bool company;
        int mode;
        const char* loaded; // name the card had (mode 2)
        const char* typed;
        int answer;
        bool asked;
        bool accepted;
    };
    // The first case types the seed card's alias in capitals, which still counts as a duplicate.
    const Case cases[] = {
        {false, 1, "", "ZHANG SAN", msgbox::IdYes, true, true}, // an alias, other case
        {false, 1, "", "张三", msgbox::IdNo, true, false},
        {false, 2, "张三", "张三", 0, false, true}, // unchanged name
        {false, 2, "李四", "张三", msgbox::IdNo, true, false},
        {true, 1, "", "甲公司", msgbox::IdYes, true, true},
        {true, 1, "", "甲公司", msgbox::IdNo, true, false},
        {true, 2, "甲公司", "甲公司", 0, false, true},
        {true, 2, "乙公司", "甲公司", msgbox::IdNo, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
        ScriptedMessageBoxes boxes;
        // Cases that expect no question queue no answer.
        if (c.answer)
            boxes.answer(c.answer);
        // The sheet is held through the base CCardEditSheet, so one path types, presses OK and
        // checks both kinds.
        std::unique_ptr<CCardEditSheet> sheet;
        if (c.company) {
            auto unit = std::make_unique<CUnitEditSheet>(context(), "单位名片");
            unit->SetMode(c.mode);
            CUnitCard card;
            card.SetField(UF_NAME, c.loaded);
            unit->LoadFromCard(card);
            sheet = std::move(unit);
        } else {
            auto pers = std::make_unique<CPersEditSheet>(context(), "个人名片");
            pers->SetMode(c.mode);
            CPersCard card;
            card.SetField(PF_NAME, c.loaded);
            pers->LoadFromCard(card);
            sheet = std::move(pers);
        }
        sheet->show();
        typeName(*sheet, c.company ? IDC_UN_NAME : IDC_PN_NAME, c.typed);
        pressOk(*sheet);
        // The question's text depends on the sheet kind and quotes the typed name.
        const std::string question = std::string(c.company ? "单位名片名称[" : "个人名片姓名[") +
                                     c.typed + "]已存在,请确认是否新增重名名片?(Y/N)";
        if (c.asked) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, question);
            EXPECT_EQ(boxes.calls()[0].caption, "请选择");
            EXPECT_EQ(boxes.calls()[0].defaultButton, msgbox::IdNo);
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
        EXPECT_EQ(sheet->result() == QDialog::Accepted, c.accepted);
        // A refused OK leaves the sheet visible; an accepted one hides it.
        EXPECT_EQ(sheet->isVisible(), !c.accepted);
    }
}

// ---- What SaveToCard completes on a company card.

TEST_F(EditSheetsTest, CompanySaveToCardCompletesDatesIdAndSource) {
    ScriptedMessageBoxes boxes;
    const std::string today = getDateText(0);
    struct Case {
        int mode;
        const char* id;
        bool newEntry;
    };
    // Mode 3 also gets a new eight-character ID, but no entry date and no source, unlike mode 1.
    for (const Case c : {Case{1, "", true}, Case{2, "UNITID01", false}, Case{3, "", false}}) {
        SCOPED_TRACE(c.mode);
        CUnitCard card;
        card.SetField(UF_NAME, "丙公司");
        card.SetField(UF_CARD_ID, c.id);
        // An old modified date that the save must overwrite with today.
        card.SetField(UF_MODIFIED_DATE, "20000101");
        CUnitEditSheet sheet(context(), "单位名片");
        sheet.SetMode(c.mode);
        sheet.LoadFromCard(card);
        sheet.show();
        // A fax with blanks on both sides must be stored trimmed.
        findByResourceId<QLineEdit>(&sheet, IDC_UN_FAX)->setText(QStringLiteral(" 010-2 "));
        pressOk(sheet);
        ASSERT_EQ(sheet.result(), QDialog::Accepted);
        sheet.SaveToCard(card);
        EXPECT_EQ(card.GetField(UF_FAX), "010-2");
        EXPECT_EQ(card.GetField(UF_MODIFIED_DATE), today);
        EXPECT_EQ(card.GetField(UF_CARD_ID).size(), 8u);
        // A given ID must be kept unchanged.
        if (*c.id) {
            EXPECT_EQ(card.GetField(UF_CARD_ID), c.id);
        }
        EXPECT_EQ(card.GetField(UF_ENTRY_DATE), c.newEntry ? today : "");
        EXPECT_EQ(card.GetField(UF_SOURCE), c.newEntry ? "1" : "");
    }
}

} // namespace

namespace {

// Whether a window's smallest size fits a 1366x768 laptop screen less its
// desktop panel (720 pixels) and the window's title bar.
void expectFitsLaptopScreen(QWidget& window, const char* what) {
    // Showing the window and processing events lets its layouts settle before the size hints are
    // read.
    window.show();
    QApplication::processEvents();
    // The larger of minimumSizeHint and minimumSize, which is the least size the window can take.
    const QSize smallest = window.minimumSizeHint().expandedTo(window.minimumSize());
    EXPECT_LE(smallest.width(), 1366) << what;
    // 32 pixels are left for the title bar, so the limit is 720 - 32 = 688.
    EXPECT_LE(smallest.height(), 720 - 32) << what << ": " << smallest.height();
}

TEST_F(EditSheetsTest, SheetsAndTheirDialogsFitALaptopScreen) {
    // Modes 1 and 3. Each page is made current in turn so that its layout is built and counted.
    for (int mode : {1, 3}) {
        CPersEditSheet pers(context(), "修改个人名片");
        pers.SetMode(mode);
        pers.LoadFromCard(CPersCard());
        for (int i = 0; i < pers.tabs()->count(); ++i)
            pers.tabs()->setCurrentIndex(i);
        expectFitsLaptopScreen(pers, "personal sheet");
        CUnitEditSheet unit(context(), "修改单位名片");
        unit.SetMode(mode);
        unit.LoadFromCard(CUnitCard());
        for (int i = 0; i < unit.tabs()->count(); ++i)
            unit.tabs()->setCurrentIndex(i);
        expectFitsLaptopScreen(unit, "company sheet");
    }
    CCalendarDlg calendar;
    expectFitsLaptopScreen(calendar, "calendar");
    CAnniversaryDlg anniversary;
    expectFitsLaptopScreen(anniversary, "anniversary");
    CMultiSelectDlg multi(context());
    expectFitsLaptopScreen(multi, "multi-select");
    CCommRecordDlg record(context(), "增加沟通记录", nullptr);
    expectFitsLaptopScreen(record, "communication record");
    CBirthdaySearchDlg birthdays;
    expectFitsLaptopScreen(birthdays, "birthday search");
    CCardImportSheet confirm("请确认导入的名片记录");
    expectFitsLaptopScreen(confirm, "import confirmation");
    {
        // The wizard opened without a file says so on its preview page.
        ScriptedMessageBoxes boxes;
        CImportPersSheet importWizard("导入名片");
        expectFitsLaptopScreen(importWizard, "CSV/TXT import");
    }
    // The export wizard is given the system's temporary directory.
    CCardExportSheet exportWizard("导出名片", std::filesystem::temp_directory_path());
    expectFitsLaptopScreen(exportWizard, "export");
    CAdvancedFindDlg find;
    expectFitsLaptopScreen(find, "advanced find");
    CSameCardDlg same;
    expectFitsLaptopScreen(same, "duplicate search");
}

} // namespace

namespace {

// A sheet shown and made the active window, as the window manager does.
void showActive(QWidget& sheet) {
    // An ASSERT in a void helper returns from the helper only; the calling test goes on.
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
}

// The sheets open with the focus in the name, so what the user types at once
// goes there and Ctrl+Tab turns the pages.
TEST_F(EditSheetsTest, SheetsOpenWithTheFocusInTheName) {
    ScriptedMessageBoxes boxes;
    CPersCard person;
    person.SetField(PF_NAME, "李四");
    CUnitCard company;
    company.SetField(UF_NAME, "乙公司");
    struct Case {
        std::unique_ptr<CCardEditSheet> sheet;
        int nameId;
        const char* typed;
    };
    std::vector<Case> cases;
    // Modes 1 and 2 of both sheets, each loaded with a card that has a name.
    for (int mode : {1, 2}) {
        auto pers = std::make_unique<CPersEditSheet>(context(), "增加个人名片");
        pers->SetMode(mode);
        pers->LoadFromCard(person);
        cases.push_back({std::move(pers), IDC_PN_NAME, "李四Wu"});
        auto unit = std::make_unique<CUnitEditSheet>(context(), "增加单位名片");
        unit->SetMode(mode);
        unit->LoadFromCard(company);
        cases.push_back({std::move(unit), IDC_UN_NAME, "乙公司Wu"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.sheet->windowTitle().toStdString());
        showActive(*c.sheet);
        auto* name = findByResourceId<QLineEdit>(c.sheet.get(), c.nameId);
        // No focus at all fails here, rather than in the message below.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // On failure the message names the class and object that holds the focus instead.
        ASSERT_EQ(QApplication::focusWidget(), name)
            << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString();
        // end(false) moves the cursor to the end without selecting, so the typed "Wu" is appended
        // to the name.
        name->end(false);
        QTest::keyClicks(QApplication::focusWidget(), "Wu");
        EXPECT_EQ(fromQString(name->text()), c.typed);
        // Ctrl+Tab from the name must turn the sheet to page 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(c.sheet->tabs()->currentIndex(), 1);
        EXPECT_TRUE(c.sheet->isVisible());
        // Each sheet is closed so that the next case's sheet can become active.
        c.sheet->close();
    }
    EXPECT_TRUE(boxes.calls().empty());
}

} // namespace
