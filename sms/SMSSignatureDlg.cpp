/*
 * Lets the user pick which kind of personal signature the compose dialog adds, previews the text
 * that kind yields, and on OK writes the kind, the custom text and the auto-insert switch back
 * into the settings. Each radio button's id in the button group is its signature kind, so a click
 * hands chooseKind the kind directly. The preview comes from makeSMSSignature over the user's own
 * card and the registered mobile, and the line edit is editable only while the custom kind is
 * chosen. While the dialog is open the choice lives in the public members, and the settings are
 * touched only in onOk.
 */
#include "sms/SMSSignatureDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/AppSettings.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"
#include "sms/SMSSignature.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The same 20 is given to the line edit's own character limit and to limitGbkBytes as a byte
// limit.
constexpr int kMaxSignatureBytes = 20;

// id is the radio button's resource id; kind becomes the button's id in the QButtonGroup, which is
// what idClicked reports.
struct KindButton {
    int id;
    int kind;
    const char* text;
};

// In the order the dialog shows them.
constexpr KindButton kKindButtons[] = {
    {IDC_SMSSIG_NONE, kSignatureNone, "无"},
    {IDC_SMSSIG_NAME, kSignatureName, "姓名(我的名片)"},
    {IDC_SMSSIG_MOBILE, kSignatureMobile, "移动电话(我的名片)"},
    {IDC_SMSSIG_NAME_MOBILE, kSignatureNameMobile, "姓名+移动电话(我的名片)"},
    {IDC_SMSSIG_REGMOBILE, kSignatureRegMobile, "注册手机号(Halvex)"},
    {IDC_SMSSIG_NAME_REGMOBILE, kSignatureNameRegMobile, "姓名+注册手机号(Halvex)"},
    {IDC_SMSSIG_CUSTOM, kSignatureCustom, "自定义"},
};

// What is missing when a kind gives an empty signature.
const char* missingText(int kind) {
    // Returns nullptr for none, custom and unknown kinds; chooseKind returns before reaching this
    // for none and custom, so only kinds 1 to 5 arrive here.
    switch (kind) {
    case kSignatureName: return "我的姓名为空,请通过菜单[个人名片]-[修改我的名片]进行设置!";
    case kSignatureMobile: return "我的移动电话为空,请通过菜单[个人名片]-[修改我的名片]进行设置!";
    case kSignatureNameMobile:
        return "我的姓名和移动电话为空,请通过菜单[个人名片]-[修改我的名片]进行设置!";
    case kSignatureRegMobile: return "我的注册手机号为空!";
    case kSignatureNameRegMobile: return "我的姓名和注册手机号为空!";
    default: return nullptr;
    }
}

// Used only to pick the checked button: a stored kind outside the table, e.g. 7, checks the name
// button, as makeSMSSignature also treats any unknown kind as the name.
bool knownKind(int kind) {
    for (const KindButton& b : kKindButtons)
        if (b.kind == kind)
            return true;
    return false;
}

} // namespace

CSMSSignatureDlg::CSMSSignatureDlg(CAppSettings& settings, const CPersCard& ownCard,
                                   std::string regMobile, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_ownCard(ownCard), m_regMobile(std::move(regMobile)) {
    setResourceId(this, IDD_SMS_SIGNATURE);
    setWindowTitle(toQString("配置个人签名"));
    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QGroupBox(this);
    auto* kindLayout = new QVBoxLayout(kinds);
    auto* group = new QButtonGroup(this);
    for (const KindButton& b : kKindButtons) {
        auto* radio = new QRadioButton(toQString(b.text), kinds);
        setResourceId(radio, b.id);
        group->addButton(radio, b.kind);
        kindLayout->addWidget(radio);
    }
    layout->addWidget(kinds);
    m_text = new QLineEdit(this);
    setResourceId(m_text, IDC_SMSSIG_TEXT);
    m_text->setMaxLength(kMaxSignatureBytes);
    limitGbkBytes(m_text, kMaxSignatureBytes);
    layout->addWidget(m_text);
    m_autoInsert = new QCheckBox(toQString("进入发送短信对话框时自动插入个人签名"), this);
    setResourceId(m_autoInsert, IDC_SMSSIG_AUTOINSERT);
    layout->addWidget(m_autoInsert);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(toQString("确定"), this);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取消"), this);
    setResourceId(cancel, IDCANCEL);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);

    // Opening state.
    m_nKind = m_settings.MySMSSignatureType;
    m_strCustom = m_settings.MySMSSignatureDefined;
    m_bAutoInsert = m_settings.IfMySMSSignatureAutoInsert ? 1 : 0;
    // For the custom kind signatureOf returns the stored custom text as it is; unlike chooseKind,
    // nothing is trimmed here.
    m_strSignature = m_nKind == kSignatureNone ? std::string() : signatureOf(m_nKind);
    const int shownKind = knownKind(m_nKind) ? m_nKind : kSignatureName;
    group->button(shownKind)->setChecked(true);
    m_text->setReadOnly(m_nKind != kSignatureCustom);
    setTextOf(m_text, m_strSignature);
    m_autoInsert->setChecked(m_bAutoInsert != 0);

    // idClicked delivers the button-group id, which is the signature kind set in the loop above.
    connect(group, &QButtonGroup::idClicked, this, &CSMSSignatureDlg::chooseKind);
    connect(ok, &QPushButton::clicked, this, &CSMSSignatureDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Callers get the old IDOK/IDCANCEL values; accept() is reached only from onOk after the settings
// were written.
int CSMSSignatureDlg::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

std::string CSMSSignatureDlg::signatureOf(int kind) const {
    return makeSMSSignature(kind, m_strCustom, m_ownCard, m_regMobile);
}

// Saving the edit box before switching lets the user go from custom to name and back and see the
// custom text they had typed, not the stored one.
void CSMSSignatureDlg::chooseKind(int kind) {
    // The custom text is kept while another kind is shown.
    if (m_nKind == kSignatureCustom)
        m_strCustom = textOf(m_text);
    m_nKind = kind;
    if (kind == kSignatureCustom) {
        m_text->setReadOnly(false);
        setTextOf(m_text, m_strCustom);
        return;
    }
    m_text->setReadOnly(true);
    if (kind == kSignatureNone) {
        m_text->clear();
        return;
    }
    // An empty derived text still changes the kind; the warning only says which card field or
    // registration is missing, and OK remains possible.
    const std::string text = gbk::trim(signatureOf(kind));
    setTextOf(m_text, text);
    if (text.empty())
        showMessageBox(missingText(kind), "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0,
                       this);
}

// For non-custom kinds the shown preview becomes m_strSignature, but the stored custom text is
// left as it was.
void CSMSSignatureDlg::onOk() {
    m_strSignature = textOf(m_text);
    m_bAutoInsert = m_autoInsert->isChecked() ? 1 : 0;
    if (m_nKind == kSignatureCustom) {
        m_strSignature = gbk::trim(m_strSignature);
        setTextOf(m_text, m_strSignature);
        // An empty custom text keeps the dialog open and leaves all three settings unchanged.
        if (m_strSignature.empty()) {
            showMessageBox("个人签名不能为空!", "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok,
                           0, this);
            return;
        }
        m_settings.MySMSSignatureDefined = m_strSignature;
    }
    // The kind and the auto-insert switch are written only on this path, so cancelling leaves the
    // settings untouched.
    m_settings.MySMSSignatureType = m_nKind;
    m_settings.IfMySMSSignatureAutoInsert = m_bAutoInsert;
    accept();
}
