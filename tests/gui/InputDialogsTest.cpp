// The one-line and typed input dialogs: character rules, exact refusals and
// what the caller reads back.
#include "Pallix/src/GbkText.h"
#include "edit/EditResource.h"
#include "edit/InputInfoDlg.h"
#include "edit/ValueListEditor.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const std::string kBracketsRefusal = "[名称]类型: 不允许下列字符[](){TAB键}和\";|$%~\".";
const std::string kBlanksRefusal = "[名称]类型: 不允许下列字符{空格/TAB键}和\";|$%~\".";

struct RuleCase {
    const char* name; // the case's name in the test list
    int mode;
    const char* value;
    std::string refusal; // empty: accepted
};

// ctest lists a case by its name, not by the bytes of its struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class InputRuleTest : public ::testing::TestWithParam<RuleCase> {};

// Typed into the real dialog and confirmed with its OK button.
TEST_P(InputRuleTest, DialogAcceptsOrRefusesWithTheRuleText) {
    const RuleCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    CInputInfoDlg dialog("增加", nullptr);
    dialog.m_strLabel = "名称";
    dialog.m_nMode = c.mode;
    dialog.show();
    findByResourceId<QLineEdit>(&dialog, IDC_INPUT_VALUE)->setText(toQString(c.value));
    findByResourceId<QPushButton>(&dialog, IDOK)->click();
    if (c.refusal.empty()) {
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        return;
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, c.refusal);
    EXPECT_EQ(boxes.calls()[0].caption, "提示");
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InputRuleTest,
    ::testing::Values(
        // Blanks only are empty under every rule.
        RuleCase{"Mode0Blanks", 0, "   ", "输入内容不能为空."},
        RuleCase{"Mode1BlanksAndTab", 1, " \t ", "输入内容不能为空."},
        RuleCase{"Mode3Blanks", 3, "  ", "输入内容不能为空."},
        // Rule 1: folder and region names; a point is refused too.
        RuleCase{"Mode1Point", 1, "a.b", kBracketsRefusal},
        RuleCase{"Mode1Brackets", 1, "北京(东)", kBracketsRefusal},
        RuleCase{"Mode1Blank", 1, "a b", ""},
        // Rule 4: option values; a point passes, brackets do not.
        RuleCase{"Mode4Point", 4, "v1.2", ""},
        RuleCase{"Mode4Brackets", 4, "a[b]", kBracketsRefusal},
        RuleCase{"Mode4Bar", 4, "x|y", kBracketsRefusal},
        // Rules 2 and 3: mobiles and e-mail; a blank is refused, brackets pass.
        RuleCase{"Mode2Blank", 2, "139 1390", kBlanksRefusal},
        RuleCase{"Mode2BracketsAndPoint", 2, "(010)1390.1", ""},
        RuleCase{"Mode3Blank", 3, "a b@c", kBlanksRefusal},
        RuleCase{"Mode3NoAt", 3, "user.example", "[名称]类型: 格式错误."},
        RuleCase{"Mode3AtOnly", 3, "@", ""}, RuleCase{"Mode3Address", 3, "x@y.cn", ""},
        // Rule 0: anything not empty.
        RuleCase{"Mode0Anything", 0, "a;b|c", ""},
        // Only whole characters count: these double-byte characters end in the
        // bytes of "|", "@" and "]" and break no rule.
        RuleCase{"Mode1TrailBytesOfMarks", 1, "\xB1\x7C\xB1\x5D", ""},
        RuleCase{"Mode3TrailByteOfAt", 3, "\xC4\x40", "[名称]类型: 格式错误."},
        // A lead byte before a mark is no pair: the mark still counts.
        RuleCase{"Mode1PointAfterAStrayLeadByte", 1, "abc\x81.", kBracketsRefusal},
        RuleCase{"Mode2SemicolonAfterAStrayLeadByte", 2, "139\x81;1", kBlanksRefusal}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST(InputInfoDlgTest, OkShowsAndReturnsTheTrimmedValue) {
    ScriptedMessageBoxes boxes;
    CInputInfoDlg dialog("修改文件夹", nullptr);
    dialog.m_strLabel = "文件夹名称";
    dialog.m_nMode = 1;
    dialog.m_strValue = "旧名";
    dialog.show();
    auto* edit = findByResourceId<QLineEdit>(&dialog, IDC_INPUT_VALUE);
    EXPECT_EQ(fromQString(edit->text()), "旧名");
    EXPECT_EQ(fromQString(dialog.windowTitle()), "修改文件夹");
    edit->setText(toQString("  新名\t"));
    findByResourceId<QPushButton>(&dialog, IDOK)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strValue, "新名");
    EXPECT_EQ(fromQString(edit->text()), "新名");
}

// The rule holds for the value the caller gave as well: OK on it unchanged
// is refused and the dialog stays open.
TEST(InputInfoDlgTest, AGivenValueLeftAsItWasIsCheckedToo) {
    const RuleCase cases[] = {
        {"number with blanks", 2, " 139 1390 ", kBlanksRefusal},
        {"folder with a point", 1, "a.b", kBracketsRefusal},
        {"address without @", 3, "user.example", "[名称]类型: 格式错误."},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessageBoxes boxes;
        CInputInfoDlg dialog("修改", nullptr);
        dialog.m_strLabel = "名称";
        dialog.m_nMode = c.mode;
        dialog.m_strValue = c.value;
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto* ok = findByResourceId<QPushButton>(&dialog, IDOK);
        QTest::mouseClick(ok, Qt::LeftButton);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, c.refusal);
        EXPECT_TRUE(dialog.isVisible());
        // The box goes and the focus stays where the user left it.
        EXPECT_EQ(QApplication::focusWidget(), ok);
        EXPECT_EQ(fromQString(findByResourceId<QLineEdit>(&dialog, IDC_INPUT_VALUE)->text()),
                  gbk::trim(c.value));
    }
}

// Ids, texts and places of both dialogs' controls; a given value of any
// length comes back whole.
TEST(InputInfoDlgTest, ControlsCarryTheirIdsAndTextsAndTheValueHasNoLengthLimit) {
    ScriptedMessageBoxes boxes;
    CInputInfoDlg dialog("增加移动电话", nullptr);
    EXPECT_EQ(fromQString(dialog.windowTitle()), "信息输入管理");
    EXPECT_EQ(dialog.objectName(), resourceName(IDD_INPUT_INFO));
    dialog.m_strLabel = "移动电话";
    dialog.m_nMode = 2;
    const std::string longValue(40000, '7');
    dialog.m_strValue = longValue;
    dialog.show();
    auto* label = findByResourceId<QLabel>(&dialog, IDC_INPUT_LABEL);
    auto* edit = findByResourceId<QLineEdit>(&dialog, IDC_INPUT_VALUE);
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(fromQString(dialog.windowTitle()), "增加移动电话");
    EXPECT_EQ(fromQString(label->text()), "移动电话");
    EXPECT_LT(label->geometry().right(), edit->geometry().left()) << "the label stands left";
    EXPECT_EQ(edit->text().size(), 40000);
    findByResourceId<QPushButton>(&dialog, IDOK)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_strValue, longValue);

    CInputTypedInfoDlg typed("增加[即时通信]", 0, nullptr);
    EXPECT_EQ(fromQString(typed.windowTitle()), "信息输入管理");
    EXPECT_EQ(typed.objectName(), resourceName(IDD_INPUT_TYPED_INFO));
    typed.m_strTypeLabel = "[类型]";
    typed.m_strContentLabel = "即时通信";
    typed.m_nMode = 2;
    typed.m_typeChoices = {"QQ"};
    typed.show();
    EXPECT_EQ(fromQString(typed.windowTitle()), "增加[即时通信]");
    const struct {
        int id;
        const char* text;
    } labels[] = {{IDC_INPUT_LABEL, "[类型]"},
                  {IDC_INPUT_CONTENT_LABEL, "即时通信"},
                  {IDC_INPUT_EQUALS, "="}};
    for (const auto& l : labels) {
        auto* shown = findByResourceId<QLabel>(&typed, l.id);
        ASSERT_NE(shown, nullptr) << l.id;
        EXPECT_EQ(fromQString(shown->text()), l.text) << l.id;
    }
    auto* type = findByResourceId<QComboBox>(&typed, IDC_INPUT_TYPE);
    auto* content = findByResourceId<QComboBox>(&typed, IDC_INPUT_CONTENT);
    ASSERT_TRUE(type && content);
    EXPECT_FALSE(type->isEditable()) << "a drop-down list";
    EXPECT_TRUE(content->isEditable());
    EXPECT_EQ(content->count(), 0);
    // Each label above its box, "=" between the boxes.
    EXPECT_LE(findByResourceId<QLabel>(&typed, IDC_INPUT_LABEL)->geometry().bottom(),
              type->geometry().top());
    EXPECT_LE(findByResourceId<QLabel>(&typed, IDC_INPUT_CONTENT_LABEL)->geometry().bottom(),
              content->geometry().top());
    const QRect equals = findByResourceId<QLabel>(&typed, IDC_INPUT_EQUALS)->geometry();
    EXPECT_LT(type->geometry().right(), equals.left());
    EXPECT_LT(equals.right(), content->geometry().left());
}

struct TypedCase {
    const char* name; // the case's name in the test list
    const char* type;
    const char* content;
    std::string refusal;
};

const std::vector<std::string> kImTypes = {"QQ", "MSN", "Skype"};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

using TypedInputTest = ::testing::TestWithParam<TypedCase>;

TEST_P(TypedInputTest, ContentIsCheckedBeforeType) {
    const TypedCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    CInputTypedInfoDlg dialog("增加[即时通信]", 0, nullptr);
    dialog.m_strTypeLabel = "[类型]";
    dialog.m_strContentLabel = "即时通信";
    dialog.m_nMode = 2;
    dialog.m_typeChoices = kImTypes;
    dialog.show();
    auto* type = findByResourceId<QComboBox>(&dialog, IDC_INPUT_TYPE);
    ASSERT_GT(type->count(), 0);
    type->insertItem(0, toQString(c.type));
    type->setCurrentIndex(0);
    findByResourceId<QComboBox>(&dialog, IDC_INPUT_CONTENT)->setEditText(toQString(c.content));
    findByResourceId<QPushButton>(&dialog, IDOK)->click();
    if (c.refusal.empty()) {
        EXPECT_TRUE(boxes.calls().empty());
        EXPECT_EQ(dialog.m_strType, std::string(c.type));
        EXPECT_EQ(dialog.m_strContent, "12345");
        return;
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, c.refusal);
    EXPECT_TRUE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, TypedInputTest,
    ::testing::Values(
        TypedCase{"BothEmpty", "", "", "[即时通信]类型: 内容不能为空."},
        TypedCase{"TypeEmpty", "", "12345", "[[类型]]类型: 内容不能为空."},
        TypedCase{"BlankInContent", "QQ", "1 2", "[即时通信]类型: 内容中不允许有空格和分号."},
        TypedCase{"SemicolonInType", "Q;Q", "12345", "[[类型]]类型: 内容中不允许有空格和分号."},
        TypedCase{"Accepted", "QQ", " 12345 ", ""}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

TEST(TypedItemTest, SplitsAtTheFirstEqualsSignNotInFirstPlace) {
    const struct {
        const char* item;
        const char* type;
        const char* account;
    } cases[] = {
        {"QQ=12345", "QQ", "12345"}, {"MSN=a=b", "MSN", "a=b"}, {"=a=b", "=a", "b"},
        {"=ab", "", "=ab"},          {"plain", "", "plain"},    {"QQ=", "QQ", ""},
    };
    for (const auto& c : cases) {
        std::string type = "old";
        std::string account = "old";
        splitTypedItem(c.item, type, account);
        EXPECT_EQ(type, c.type) << c.item;
        EXPECT_EQ(account, c.account) << c.item;
    }
}

TEST(InputTypedInfoDlgTest, TypesComeFromTheImListAndPrefilledValuesAreSelected) {
    const auto itemsOf = [](const QComboBox* box) {
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i)
            items.push_back(fromQString(box->itemText(i)));
        return items;
    };
    struct Case {
        const char* type;
        std::vector<std::string> offered; // the type list as shown
        const char* selected;
    };
    const Case cases[] = {
        {"", kImTypes, "QQ"},                          // the first type
        {"msn", kImTypes, "MSN"},                      // a listed type, whatever its case
        {"ICQ", {"ICQ", "QQ", "MSN", "Skype"}, "ICQ"}, // an unknown type goes on top
    };
    for (const Case& c : cases) {
        CInputTypedInfoDlg dialog("修改[即时通信]", 0, nullptr);
        dialog.m_nMode = 2;
        dialog.m_typeChoices = kImTypes;
        dialog.m_strType = c.type;
        dialog.m_strContent = "me@host";
        dialog.show();
        auto* type = findByResourceId<QComboBox>(&dialog, IDC_INPUT_TYPE);
        EXPECT_EQ(itemsOf(type), c.offered) << c.type;
        EXPECT_EQ(fromQString(type->currentText()), c.selected);
        ScriptedMessageBoxes boxes;
        findByResourceId<QPushButton>(&dialog, IDOK)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_strType, c.selected);
        EXPECT_EQ(dialog.m_strContent, "me@host");
    }
}

// The type list and the content box take what a desktop drop-down takes: the
// wheel over them changes nothing, Space opens no list (in the content box it
// types a blank).
TEST(InputTypedInfoDlgTest, WheelAndSpaceChangeNothingInTheBoxes) {
    CInputTypedInfoDlg dialog("增加[即时通信]", 0, nullptr);
    dialog.m_nMode = 2;
    dialog.m_typeChoices = kImTypes;
    dialog.m_strType = "MSN";
    dialog.m_strContent = "me@host";
    dialog.show();
    auto* content = findByResourceId<QComboBox>(&dialog, IDC_INPUT_CONTENT);
    content->addItem(QStringLiteral("other@host"));
    for (int id : {IDC_INPUT_TYPE, IDC_INPUT_CONTENT}) {
        SCOPED_TRACE(id);
        auto* box = findByResourceId<QComboBox>(&dialog, id);
        ASSERT_NE(box, nullptr);
        const QString before = box->currentText();
        QWidget* target = box->isEditable() ? static_cast<QWidget*>(box->lineEdit()) : box;
        box->setFocus();
        for (int delta : {-120, 120, 120}) {
            const QPointF at = QPointF(box->rect().center());
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        }
        EXPECT_EQ(box->currentText(), before);
        QTest::keyClick(target, Qt::Key_Space);
        EXPECT_FALSE(box->view()->isVisible());
        box->hidePopup();
        EXPECT_EQ(box->currentText(), box->isEditable() ? before + " " : before);
    }
}

} // namespace
