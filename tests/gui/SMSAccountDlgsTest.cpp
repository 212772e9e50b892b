// The SMS registration, signature and notice dialogs.
#include "data/AppSettings.h"
#include "data/CardFileHeader.h"
#include "data/PersCard.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"
#include "sms/SMSNoticeDlg.h"
#include "sms/SMSRegisterDlg.h"
#include "sms/SMSSignature.h"
#include "sms/SMSSignatureDlg.h"
#include "tests/gui/ModalScript.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Text of the line edit with that resource id, as std::string.
std::string textAt(QWidget* dialog, int id) {
    return fromQString(findByResourceId<QLineEdit>(dialog, id)->text());
}

TEST(SmsRegisterDlg, MobileKeepsDigitsAndSaveChecksInOrder) {
    CCardFileHeader header;
    initFileHeader(header);
    // A stored registration, which the dialog shows when it opens.
    setSMSRegistration(header, "13800000000", "old");
    ScriptedMessageBoxes boxes;
    std::vector<std::string> refusals;
    std::string shownMobile, info;
    ModalScript script;
    script.on(IDD_SMS_REGISTER, [&](QWidget* d) {
        shownMobile = textAt(d, IDC_SMSREG_MOBILE);
        info = fromQString(findByResourceId<QPlainTextEdit>(d, IDC_SMSREG_INFO)->toPlainText());
        EXPECT_EQ(QLineEdit::Password,
                  findByResourceId<QLineEdit>(d, IDC_SMSREG_PASSWORD)->echoMode());
        // Fills all three fields and presses OK. Each refused save leaves the dialog open for the
        // next call.
        const auto save = [&](const char* mobile, const char* pw, const char* confirm) {
            ModalScript::type(d, IDC_SMSREG_MOBILE, mobile);
            ModalScript::type(d, IDC_SMSREG_PASSWORD, pw);
            ModalScript::type(d, IDC_SMSREG_CONFIRM, confirm);
            ModalScript::click(d, IDOK);
        };
        // A blank mobile number, refused with the first box.
        save("  ", "x", "x");
        save("139-1234 567", "x", "x"); // ten digits once the dash and blank go
        // Non-digits are dropped in the field itself, so the message quotes the ten digits.
        EXPECT_EQ("1391234567", textAt(d, IDC_SMSREG_MOBILE));
        // A password of only blanks counts as empty.
        save("13912345678", "  ", "");
        // The two passwords differ only in case, which is refused with a warning icon.
        save("13912345678", "Secret", "secret");
        // 16 characters fit, a 17th does not.
        ModalScript::type(d, IDC_SMSREG_PASSWORD, "0123456789abcdefg");
        EXPECT_EQ("0123456789abcdef", textAt(d, IDC_SMSREG_PASSWORD));
        // The first save to pass every check. It closes the dialog with IDOK and writes both
        // values into the header.
        save("13912345678", "0123456789abcdef", "0123456789abcdef");
    });
    EXPECT_EQ(IDOK, runSMSRegistration(header));
    EXPECT_TRUE(script.finished());
    EXPECT_EQ("13800000000", shownMobile);
    EXPECT_NE(std::string::npos, info.find("(www.halvex.example)."));
    // One box per refused save, in the order the saves were made.
    ASSERT_EQ(4u, boxes.calls().size());
    EXPECT_EQ("注册手机号不能为空(前后空格将被忽略)!", boxes.calls()[0].text);
    EXPECT_EQ("注册手机号(1391234567)不正确!", boxes.calls()[1].text);
    EXPECT_EQ("注册密码不能为空(前后空格将被忽略)!", boxes.calls()[2].text);
    EXPECT_EQ("注册密码与确认注册密码不一致!", boxes.calls()[3].text);
    EXPECT_EQ(msgbox::Icon::Warning, boxes.calls()[3].icon);
    EXPECT_EQ("13912345678", smsRegMobile(header));
    EXPECT_EQ("0123456789abcdef", smsRegPassword(header));
}

TEST(SmsRegisterDlg, QuitChangesNothing) {
    CCardFileHeader header;
    initFileHeader(header);
    ModalScript script;
    script.on(IDD_SMS_REGISTER, [](QWidget* d) {
        ModalScript::type(d, IDC_SMSREG_MOBILE, "13912345678");
        ModalScript::click(d, IDCANCEL);
    });
    // Cancel returns IDCANCEL and leaves the header's mobile empty, as initFileHeader left it.
    EXPECT_EQ(IDCANCEL, runSMSRegistration(header));
    EXPECT_EQ("", smsRegMobile(header));
}

// A personal card with only a name and a mobile field, used as the own card.
CPersCard ownCard(const char* name, const char* mobiles) {
    CPersCard c;
    c.SetField(PF_NAME, name);
    c.SetField(PF_MOBILE, mobiles);
    return c;
}

TEST(SmsSignature, KindsBuildTheirTexts) {
    // The mobile field holds a landline first, then a mobile after a blank.
    const CPersCard me = ownCard("张三", "010-8888 13912345678");
    const CPersCard nameless = ownCard("", "13912345678");
    const CPersCard noMobile = ownCard("张三", " - ");
    const CPersCard grouped = ownCard("张三", "139 8888 7777");
    struct Case {
        int kind;
        const CPersCard& card;
        const char* reg;
        const char* text;
    } cases[] = {
        {0, me, "13800000000", ""},
        {1, me, "", "张三"},
        {7, me, "", "张三"},
        // A landline written first signs with its digits.
        {2, me, "", "0108888"},
        {3, me, "", "张三0108888"},
        {3, nameless, "", "13912345678"},
        // One number written in groups, as the Windows edition stores it.
        {2, grouped, "", "13988887777"},
        {3, noMobile, "", "张三"},
        {2, noMobile, "", ""},
        {4, me, "13800000000", "13800000000"},
        {5, me, "13800000000", "张三13800000000"},
        {5, me, "", "张三"},
        {5, ownCard("", ""), "", ""},
        {9, me, "", "自定义签名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.text, makeSMSSignature(c.kind, "自定义签名", c.card, c.reg));
    }
    // The custom kind with empty custom text gives an empty signature.
    EXPECT_EQ("", makeSMSSignature(9, "", me, ""));
}

TEST(SmsSignatureDlg, CustomTextSurvivesOtherKindsAndOkStoresTheSettings) {
    CAppSettings settings;
    // Kind 1 is the name kind, so the dialog opens with the name radio checked and the name shown.
    settings.MySMSSignatureType = 1;
    settings.IfMySMSSignatureAutoInsert = 1;
    const CPersCard me = ownCard("张三", "");
    ScriptedMessageBoxes boxes;
    CSMSSignatureDlg dlg(settings, me, "");
    dlg.show();
    auto* text = findByResourceId<QLineEdit>(&dlg, IDC_SMSSIG_TEXT);
    EXPECT_TRUE(findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_NAME)->isChecked());
    EXPECT_EQ("张三", fromQString(text->text()));
    // Every kind but custom shows a text that cannot be edited.
    EXPECT_TRUE(text->isReadOnly());

    findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_CUSTOM)->click();
    EXPECT_FALSE(text->isReadOnly());
    text->setText(toQString("我的签名"));
    // Switching away from custom shows the name, but the custom text is kept and comes back below.
    findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_NAME)->click();
    EXPECT_EQ("张三", fromQString(text->text()));
    // No mobile on the own card: a warning, the kind stays chosen.
    findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_MOBILE)->click();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("我的移动电话为空,请通过菜单[个人名片]-[修改我的名片]进行设置!",
              boxes.calls()[0].text);
    // The mobile kind stays chosen despite the warning.
    EXPECT_EQ(2, dlg.m_nKind);
    findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_CUSTOM)->click();
    EXPECT_EQ("我的签名", fromQString(text->text()));

    findByResourceId<QCheckBox>(&dlg, IDC_SMSSIG_AUTOINSERT)->setChecked(false);
    // OK writes kind, custom text and the auto-insert flag into the settings object given to the
    // constructor.
    findByResourceId<QPushButton>(&dlg, IDOK)->click();
    EXPECT_EQ(QDialog::Accepted, dlg.result());
    EXPECT_EQ(9, settings.MySMSSignatureType);
    EXPECT_EQ("我的签名", settings.MySMSSignatureDefined);
    EXPECT_EQ(0, settings.IfMySMSSignatureAutoInsert);
}

// The mobile kinds sign with the digits of the own card's first number, a
// landline written first included.
TEST(SmsSignatureDlg, MobileKindsShowTheDigitsOfTheCardsFirstNumber) {
    struct Case {
        const char* mobiles;
        const char* number;
    } cases[] = {
        {"+86-137-0000-1111", "8613700001111"},
        {"010-12345678 13911112222", "01012345678"},
        {"0086 139 1111 2222 ;13700000000 ;", "008613911112222"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobiles);
        CAppSettings settings;
        settings.MySMSSignatureType = 1;
        const CPersCard me = ownCard("张三", c.mobiles);
        ScriptedMessageBoxes boxes;
        CSMSSignatureDlg dlg(settings, me, "");
        dlg.show();
        auto* text = findByResourceId<QLineEdit>(&dlg, IDC_SMSSIG_TEXT);
        auto* mobile = findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_MOBILE);
        // A real mouse press on the radio button, rather than click().
        QTest::mouseClick(mobile, Qt::LeftButton, {}, QPoint(8, mobile->height() / 2));
        EXPECT_EQ(c.number, fromQString(text->text()));
        auto* nameMobile = findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_NAME_MOBILE);
        QTest::mouseClick(nameMobile, Qt::LeftButton, {}, QPoint(8, nameMobile->height() / 2));
        EXPECT_EQ(std::string("张三") + c.number, fromQString(text->text()));
        EXPECT_TRUE(boxes.calls().empty());
    }
}

TEST(SmsSignatureDlg, EmptyCustomTextKeepsTheDialogOpen) {
    CAppSettings settings;
    settings.MySMSSignatureType = 9;
    settings.MySMSSignatureDefined = "旧";
    const CPersCard me = ownCard("张三", "");
    ScriptedMessageBoxes boxes;
    CSMSSignatureDlg dlg(settings, me, "");
    dlg.show();
    auto* text = findByResourceId<QLineEdit>(&dlg, IDC_SMSSIG_TEXT);
    EXPECT_EQ("旧", fromQString(text->text()));
    // Only blanks count as empty: the box appears, the dialog stays open and the settings keep the
    // old text.
    text->setText(QStringLiteral("   "));
    findByResourceId<QPushButton>(&dlg, IDOK)->click();
    ASSERT_EQ(1u, boxes.calls().size());
    EXPECT_EQ("个人签名不能为空!", boxes.calls()[0].text);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ("旧", settings.MySMSSignatureDefined);
    // "None" empties and locks the text; OK stores the kind only.
    findByResourceId<QRadioButton>(&dlg, IDC_SMSSIG_NONE)->click();
    EXPECT_TRUE(text->text().isEmpty());
    findByResourceId<QPushButton>(&dlg, IDOK)->click();
    EXPECT_EQ(0, settings.MySMSSignatureType);
    // Choosing "None" leaves the stored custom text as it was.
    EXPECT_EQ("旧", settings.MySMSSignatureDefined);
}

TEST(SmsNoticeDlg, BeforeSendingOkWithTheBoxTickedSwitchesTheNoticeOff) {
    int enabled = 1;
    int pageOpened = 0;
    ModalScript script;
    script.on(IDD_SMS_NOTICE, [](QWidget* d) {
        auto* box = findByResourceId<QCheckBox>(d, IDC_SMSNOTICE_DONT_SHOW);
        // The checkbox stays disabled until the More button is pressed.
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        ModalScript::click(d, IDC_SMSNOTICE_MORE);
        EXPECT_TRUE(box->isEnabled());
        box->setChecked(true);
        ModalScript::click(d, IDOK);
    });
    // The More button opens the page through the callback, once. OK returns true, so the sending
    // goes on.
    EXPECT_TRUE(runSMSNoticeBeforeSending(enabled, [&](QWidget*) { ++pageOpened; }));
    // OK with the box ticked switches the notice off.
    EXPECT_EQ(0, enabled);
    EXPECT_EQ(1, pageOpened);
    // Off: nothing is shown.
    EXPECT_TRUE(runSMSNoticeBeforeSending(enabled, {}));
    EXPECT_TRUE(script.finished());
}

TEST(SmsNoticeDlg, CancelStopsTheSendingAndTheSettingsButtonSwitchesBothWays) {
    int enabled = 1;
    ModalScript script;
    script.on(IDD_SMS_NOTICE, [](QWidget* d) { ModalScript::click(d, IDCANCEL); });
    // Cancel returns false and leaves the setting as it was.
    EXPECT_FALSE(runSMSNoticeBeforeSending(enabled, {}));
    EXPECT_EQ(1, enabled);

    enabled = 0;
    // The settings dialog opens with the box ticked while the notice is off. Unticking it and
    // pressing OK turns the notice back on.
    script.on(IDD_SMS_NOTICE, [](QWidget* d) {
        auto* box = findByResourceId<QCheckBox>(d, IDC_SMSNOTICE_DONT_SHOW);
        EXPECT_TRUE(box->isChecked());
        ModalScript::click(d, IDC_SMSNOTICE_MORE);
        box->setChecked(false);
        ModalScript::click(d, IDOK);
    });
    runSMSNoticeSettings(enabled, [](QWidget*) {});
    EXPECT_EQ(1, enabled);
    script.on(IDD_SMS_NOTICE, [](QWidget* d) { ModalScript::click(d, IDCANCEL); });
    // Cancel in the settings dialog keeps the notice on.
    runSMSNoticeSettings(enabled, {});
    EXPECT_EQ(1, enabled);
    EXPECT_TRUE(script.finished());
}

} // namespace
