// The card edit sheets driven as a user would: name checks at OK, view mode,
// what SaveToCard completes, the former-employer record and the batch set.
#include "CardFieldIds.h"
#include "CardList.h"
#include "DataHelpers.h"
#include "EditResource.h"
#include "GbkQt.h"
#include "MessageBox.h"
#include "PersEditNamecardDlg.h"
#include "PersEditSheet.h"
#include "ResourceId.h"
#include "UnitEditSheet.h"
#include "ValueList.h"
#include "resource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class EditSheetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPersCard existing;
        existing.SetField(PF_NAME, "张三");
        existing.SetField(PF_ALIAS, "Zhang San");
        existing.SetField(PF_POSITION, "首席顾问");
        thePersCardList.Add(existing, -1);
        CUnitCard company;
        company.SetField(UF_NAME, "甲公司");
        theUnitCardList.Add(company, -1);
    }
    void TearDown() override {
        thePersCardList.RemoveAll();
        theUnitCardList.RemoveAll();
    }

    static void typeName(QWidget& sheet, int id, const char* name) {
        findByResourceId<QLineEdit>(&sheet, id)->setText(toQString(name));
    }
    static void pressOk(QWidget& sheet) { findByResourceId<QPushButton>(&sheet, IDOK)->click(); }

    static int countPreviousJobs(const std::string& relations) {
        CValueList list;
        list.Parse(kListRecords, relations);
        int n = 0;
        ValueFields f;
        for (int i = 0; i < list.GetCount(); ++i) {
            list.GetFields(i, f);
            n += f[0] == "曾任职";
        }
        return n;
    }
};

TEST_F(EditSheetsTest, NewCardWithBlankNameIsRefusedAndSheetStaysOpen) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet("增加个人名片");
    sheet.SetMode(1);
    sheet.show();
    typeName(sheet, IDC_PN_NAME, "   ");
    pressOk(sheet);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, "姓名不能为空或空格,请重新输入!");
    EXPECT_EQ(boxes.calls().back().caption, "提示");
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(EditSheetsTest, DuplicateNameOrAliasAsksWithNoAsDefault) {
    for (const char* name : {"张三", "zhang san"}) {
        ScriptedMessageBoxes boxes;
        boxes.answer(msgbox::IdNo);
        CPersEditSheet sheet("增加个人名片");
        sheet.SetMode(1);
        sheet.show();
        typeName(sheet, IDC_PN_NAME, name);
        pressOk(sheet);
        ASSERT_FALSE(boxes.calls().empty());
        const msgbox::Call& ask = boxes.calls().back();
        EXPECT_EQ(ask.text,
                  std::string("个人名片姓名[") + name + "]已存在,请确认是否新增重名名片?(Y/N)");
        EXPECT_EQ(ask.buttons, msgbox::Buttons::YesNo);
        EXPECT_EQ(ask.defaultButton, msgbox::IdNo);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_NE(sheet.result(), QDialog::Accepted);
    }
}

TEST_F(EditSheetsTest, ModifyWithUnchangedNameAsksNothing) {
    ScriptedMessageBoxes boxes;
    CPersCard card = *thePersCardList.GetAt(0);
    CPersEditSheet sheet("修改个人名片");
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
    CPersEditSheet pers("查看个人名片");
    pers.SetMode(0);
    pers.LoadFromCard(*thePersCardList.GetAt(0));
    pers.show();
    EXPECT_FALSE(findByResourceId<QPushButton>(&pers, IDOK)->isEnabled());
    for (QLineEdit* edit : pers.findChildren<QLineEdit*>()) {
        if (edit->parentWidget() && qobject_cast<QComboBox*>(edit->parentWidget()))
            continue; // the edit part of a disabled combo box
        EXPECT_TRUE(edit->isReadOnly() || !edit->isEnabled()) << edit->objectName().toStdString();
    }
    for (QPlainTextEdit* edit : pers.findChildren<QPlainTextEdit*>())
        EXPECT_TRUE(edit->isReadOnly());
    for (QComboBox* combo : pers.findChildren<QComboBox*>())
        EXPECT_FALSE(combo->isEnabled());
    for (int id : {IDC_PN_MOBILE_ADD, IDC_PN_PHOTO_PREVIEW, IDC_PN_COPY_COMPANY})
        EXPECT_FALSE(findByResourceId<QPushButton>(&pers, id)->isEnabled());

    CUnitEditSheet unit("查看单位名片");
    unit.SetMode(5); // view only for companies
    unit.show();
    EXPECT_FALSE(findByResourceId<QPushButton>(&unit, IDOK)->isEnabled());
    EXPECT_TRUE(findByResourceId<QLineEdit>(&unit, IDC_UN_NAME)->isReadOnly());
}

TEST_F(EditSheetsTest, SaveToCardCompletesDatesIdAndSource) {
    ScriptedMessageBoxes boxes;
    CPersEditSheet sheet("增加个人名片");
    sheet.SetMode(1);
    sheet.show();
    typeName(sheet, IDC_PN_NAME, "  李四 ");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    CPersCard card;
    sheet.SaveToCard(card);
    const std::string today = getDateText(0);
    EXPECT_EQ(card.GetField(PF_NAME), "李四");
    EXPECT_EQ(card.GetField(PF_MODIFIED_DATE), today);
    EXPECT_EQ(card.GetField(PF_ENTRY_DATE), today);
    EXPECT_EQ(card.GetField(PF_SOURCE), "1");
    EXPECT_EQ(card.GetField(PF_CARD_ID).size(), 8u);

    // Mode 2 keeps an ID, sets no entry date and no source.
    CPersCard kept;
    kept.SetField(PF_NAME, "王五");
    kept.SetField(PF_CARD_ID, "ABCDEFGH");
    CPersEditSheet modify("修改个人名片");
    modify.SetMode(2);
    modify.LoadFromCard(kept);
    modify.show();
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
    for (int round = 0; round < 2; ++round) {
        CPersEditSheet sheet("修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        findByResourceId<QLineEdit>(&sheet, IDC_PN_COMPANY)->setText(toQString("乙公司"));
        pressOk(sheet);
        sheet.SaveToCard(card);
        if (round == 0) {
            // Saved again with the same change: the record is not repeated.
            card.SetField(PF_COMPANY, "甲公司");
        }
    }
    EXPECT_EQ(countPreviousJobs(std::string(card.GetField(PF_HIS_RELATIONS))), 1);
    CValueList list;
    list.Parse(kListRecords, card.GetField(PF_HIS_RELATIONS));
    ValueFields f;
    list.GetFields(0, f);
    EXPECT_EQ(f[1], "甲公司");
    EXPECT_EQ(f[2], "单位");
    EXPECT_EQ(f[3], "市场部 经理");
}

TEST_F(EditSheetsTest, NoFormerEmployerOnRenameOrWhenThereWasNoCompany) {
    ScriptedMessageBoxes boxes;
    struct Case {
        const char* oldCompany;
        const char* newName;
    };
    for (const Case c : {Case{"甲公司", "赵七"}, Case{"", "赵六"}}) {
        CPersCard card;
        card.SetField(PF_NAME, "赵六");
        card.SetField(PF_COMPANY, c.oldCompany);
        CPersEditSheet sheet("修改个人名片");
        sheet.SetMode(2);
        sheet.LoadFromCard(card);
        sheet.show();
        typeName(sheet, IDC_PN_NAME, c.newName);
        findByResourceId<QLineEdit>(&sheet, IDC_PN_COMPANY)->setText(toQString("乙公司"));
        pressOk(sheet);
        sheet.SaveToCard(card);
        EXPECT_EQ(card.GetField(PF_HIS_RELATIONS), "") << c.newName;
    }
}

TEST_F(EditSheetsTest, UnopenedPagesKeepTheirFieldsAndModeFiveKeepsOneTab) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "孙八");
    card.SetField(PF_MOBILE, "13900000000 13800000000");
    card.SetField(PF_NOTES, "备注内容");
    card.SetField(PF_HIS_RELATIONS, "~$}同事 $#周九 $#个人 $# $#");
    CPersEditSheet sheet("管理人脉:");
    sheet.SetMode(5);
    sheet.LoadFromCard(card);
    sheet.show();
    ASSERT_EQ(sheet.tabs()->count(), 1);
    EXPECT_EQ(fromQString(sheet.tabs()->tabText(0)), "他的人脉");
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    for (int f : {PF_NAME, PF_MOBILE, PF_NOTES, PF_HIS_RELATIONS})
        EXPECT_EQ(saved.GetField(f), card.GetField(f)) << f;
}

TEST_F(EditSheetsTest, BatchSetAsksAtOkAndAppliesOnlyFilledFields) {
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdOk);  // the rule notice when shown
    boxes.answer(msgbox::IdYes); // the confirmation at OK
    CPersEditSheet sheet("批量设置个人名片属性");
    sheet.SetMode(4);
    sheet.LoadFromCard(CPersCard());
    sheet.show();
    EXPECT_TRUE(findByResourceId<QLineEdit>(&sheet, IDC_PN_NAME)->isReadOnly());
    findByResourceId<QLineEdit>(&sheet, IDC_PN_FAX)->setText(QStringLiteral("010-1"));
    pressOk(sheet);
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_GE(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].defaultButton, msgbox::IdNo);
    CPersCard scratch;
    sheet.SaveToCard(scratch);
    CPersCard target;
    target.SetField(PF_NAME, "周九");
    target.SetField(PF_PHONE, "12345");
    CPersEditSheet::ApplyBatchTo(scratch, target);
    EXPECT_EQ(target.GetField(PF_NAME), "周九");
    EXPECT_EQ(target.GetField(PF_FAX), "010-1");
    EXPECT_EQ(target.GetField(PF_PHONE), "12345");
    EXPECT_EQ(target.GetField(PF_MODIFIED_DATE), getDateText(0));
    EXPECT_EQ(target.GetField(PF_CARD_ID), "");
}

TEST_F(EditSheetsTest, CompanySheetRefusesEmptyNameWithItsOwnText) {
    ScriptedMessageBoxes boxes;
    boxes.answer(msgbox::IdNo);
    CUnitEditSheet sheet("增加单位名片");
    sheet.SetMode(1);
    sheet.show();
    pressOk(sheet);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().text, "名称不能为空或空格.");
    typeName(sheet, IDC_UN_NAME, "甲公司");
    pressOk(sheet);
    EXPECT_EQ(boxes.calls().back().text, "单位名片名称[甲公司]已存在,请确认是否新增重名名片?(Y/N)");
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(EditSheetsTest, NamecardListsAndCombosRoundTrip) {
    ScriptedMessageBoxes boxes;
    CPersCard card;
    card.SetField(PF_NAME, "吴十");
    card.SetField(PF_MOBILE, "139-1 138-2");
    card.SetField(PF_IM, "QQ=123 MSN=a@b");
    card.SetField(PF_SEX, "2");
    card.SetField(PF_PHONE, "010-1\r\n010-2");
    CPersEditSheet sheet("修改个人名片");
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    // Positions of other cards are offered in the combo box.
    EXPECT_GE(findByResourceId<QComboBox>(&sheet, IDC_PN_POSITION)->findText(toQString("首席顾问")),
              0);
    pressOk(sheet);
    CPersCard saved = card;
    sheet.SaveToCard(saved);
    for (int f : {PF_MOBILE, PF_IM, PF_SEX, PF_PHONE})
        EXPECT_EQ(saved.GetField(f), card.GetField(f)) << f;
}

} // namespace
