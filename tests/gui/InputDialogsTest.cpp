// The one-line and typed input dialogs: character rules, exact refusals and
// what the caller reads back.
#include "edit/EditResource.h"
#include "platform/qt/GbkQt.h"
#include "edit/InputInfoDlg.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "tests/gui/ShellState.h"
#include "res/resource.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

const std::string kBracketsRefusal = "[名称]类型: 不允许下列字符[](){TAB键}和\";|$%~\".";
const std::string kBlanksRefusal = "[名称]类型: 不允许下列字符{空格/TAB键}和\";|$%~\".";

struct RuleCase {
    int mode;
    const char* value;
    std::string refusal; // empty: accepted
};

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
        RuleCase{0, "   ", "输入内容不能为空."}, RuleCase{1, " \t ", "输入内容不能为空."},
        RuleCase{3, "  ", "输入内容不能为空."},
        // Rule 1: folder and region names; a point is refused too.
        RuleCase{1, "a.b", kBracketsRefusal}, RuleCase{1, "北京(东)", kBracketsRefusal},
        RuleCase{1, "a b", ""},
        // Rule 4: option values; a point passes, brackets do not.
        RuleCase{4, "v1.2", ""}, RuleCase{4, "a[b]", kBracketsRefusal},
        RuleCase{4, "x|y", kBracketsRefusal},
        // Rules 2 and 3: mobiles and e-mail; a blank is refused, brackets pass.
        RuleCase{2, "139 1390", kBlanksRefusal}, RuleCase{2, "(010)1390.1", ""},
        RuleCase{3, "a b@c", kBlanksRefusal}, RuleCase{3, "user.example", "[名称]类型: 格式错误."},
        RuleCase{3, "@", ""}, RuleCase{3, "x@y.cn", ""},
        // Rule 0: anything not empty.
        RuleCase{0, "a;b|c", ""},
        // Only whole characters count: these double-byte characters end in the
        // bytes of "|", "@" and "]" and break no rule.
        RuleCase{1, "\xB1\x7C\xB1\x5D", ""}, RuleCase{3, "\xC4\x40", "[名称]类型: 格式错误."}));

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

struct TypedCase {
    const char* type;
    const char* content;
    std::string refusal;
};

const std::vector<std::string> kImTypes = {"QQ", "MSN", "Skype"};

class TypedInputTest : public ::testing::TestWithParam<TypedCase> {
protected:
    ScopedValueList m_imTypes{VL::PersIM, kImTypes};
};

TEST_P(TypedInputTest, ContentIsCheckedBeforeType) {
    const TypedCase& c = GetParam();
    ScriptedMessageBoxes boxes;
    CInputTypedInfoDlg dialog("增加[即时通信]", 0, nullptr);
    dialog.m_strTypeLabel = "[类型]";
    dialog.m_strContentLabel = "即时通信";
    dialog.m_nMode = 2;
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
    ::testing::Values(TypedCase{"", "", "[即时通信]类型: 内容不能为空."},
                      TypedCase{"", "12345", "[[类型]]类型: 内容不能为空."},
                      TypedCase{"QQ", "1 2", "[即时通信]类型: 内容中不允许有空格和分号."},
                      TypedCase{"Q;Q", "12345", "[[类型]]类型: 内容中不允许有空格和分号."},
                      TypedCase{"QQ", " 12345 ", ""}));

TEST(InputTypedInfoDlgTest, TypesComeFromTheImListAndPrefilledValuesAreSelected) {
    const ScopedValueList imTypes(VL::PersIM, kImTypes);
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

} // namespace
