/*
 * Shows the registration dialog: a read-only explanation and three single-line fields, each held
 * to 16 GBK bytes. As the user types, the mobile field is cut down to what filterChars keeps. Each
 * show made by the program fills the fields from the string members. onSave trims the fields back
 * into the members and accepts only when checkEntries returns an empty text. runSMSRegistration
 * seeds the members from the file header and, after a save, writes the mobile and the password
 * back into it.
 */
#include "sms/SMSRegisterDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/CardFileHeader.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ServerMessage.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/resource.h"
#include "sms/SMSAccountIds.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr int kMaxRegBytes = 16;

QLineEdit* regEdit(QWidget* parent, int id, bool password) {
    auto* e = new QLineEdit(parent);
    setResourceId(e, id);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // Both limits are set. The character limit stops input at 16 characters, and limitGbkBytes
    // counts a double-byte character as two of the 16 bytes.
    e->setMaxLength(kMaxRegBytes);
    limitGbkBytes(e, kMaxRegBytes);
    e->setMinimumWidth(180);
    return e;
}

} // namespace

CSMSRegisterDlg::CSMSRegisterDlg(QWidget* parent) : QDialog(parent) {
    setResourceId(this, IDD_SMS_REGISTER);
    setWindowTitle(toQString("设置Halvex注册信息:"));
    auto* layout = new QVBoxLayout(this);
    m_info = new CTextBox(this);
    setResourceId(m_info, IDC_SMSREG_INFO);
    m_info->setReadOnly(true);
    m_info->setFixedHeight(96);
    setMinimumWidth(420);
    layout->addWidget(m_info);

    auto* form = new QFormLayout;
    m_mobile = regEdit(this, IDC_SMSREG_MOBILE, false);
    m_password = regEdit(this, IDC_SMSREG_PASSWORD, true);
    m_confirm = regEdit(this, IDC_SMSREG_CONFIRM, true);
    form->addRow(toQString("注册手机号:"), m_mobile);
    form->addRow(toQString("注册密码:"), m_password);
    form->addRow(toQString("确认注册密码:"), m_confirm);
    layout->addLayout(form);

    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* save = new QPushButton(toQString("保 存"), this);
    setResourceId(save, IDOK);
    save->setDefault(true);
    auto* quit = new QPushButton(toQString("退  出"), this);
    setResourceId(quit, IDCANCEL);
    row->addWidget(save);
    row->addWidget(quit);
    layout->addLayout(row);

    connect(m_mobile, &QLineEdit::textChanged, this, &CSMSRegisterDlg::onMobileEdited);
    connect(save, &QPushButton::clicked, this, &CSMSRegisterDlg::onSave);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
}

void CSMSRegisterDlg::showEvent(QShowEvent* event) {
    // Only a show made by the program reloads the fields. A show that comes from the window system
    // does not, so it cannot overwrite what the user has typed.
    if (!event->spontaneous()) {
        setTextOf(m_info, m_strInfo);
        setTextOf(m_mobile, m_strMobile);
        setTextOf(m_password, m_strPassword);
        setTextOf(m_confirm, m_strConfirm);
    }
    QDialog::showEvent(event);
}

void CSMSRegisterDlg::onMobileEdited() {
    const std::string text = textOf(m_mobile);
    const std::string digits = filterChars(text, 1);
    // Returning when nothing was removed also ends the second call that setTextOf below triggers
    // through textChanged.
    if (digits == text)
        return;
    const int cursor = m_mobile->cursorPosition();
    // removed is counted in QString characters, so the caret moves back by the number of dropped
    // characters. For example, typing "a" after "138" puts the caret at 4, one character is
    // removed, and the caret lands at 3.
    const int removed = static_cast<int>(toQString(text).size() - toQString(digits).size());
    setTextOf(m_mobile, digits);
    m_mobile->setCursorPosition(std::max(0, cursor - removed));
}

std::string CSMSRegisterDlg::checkEntries(const std::string& mobile, const std::string& password,
                                          const std::string& confirm) {
    // Checks run in order and the first failure is returned: empty mobile, invalid mobile, empty
    // password, then mismatch. A non-empty password with an empty confirmation fails as a
    // mismatch.
    if (mobile.empty())
        return "注册手机号不能为空(前后空格将被忽略)!";
    if (checkMobileNumber(mobile) != MobileCheck::Ok)
        return gbk::format("注册手机号(%s)不正确!", mobile.c_str());
    if (password.empty())
        return "注册密码不能为空(前后空格将被忽略)!";
    if (password != confirm)
        return "注册密码与确认注册密码不一致!";
    return {};
}

void CSMSRegisterDlg::onSave() {
    // The members take the trimmed text before the check, so after a refusal they already hold
    // what was entered.
    m_strMobile = gbk::trim(textOf(m_mobile));
    m_strPassword = gbk::trim(textOf(m_password));
    m_strConfirm = gbk::trim(textOf(m_confirm));
    const std::string refusal = checkEntries(m_strMobile, m_strPassword, m_strConfirm);
    if (!refusal.empty()) {
        // After a refusal the dialog stays open, with the fields as the user left them.
        showMessageBox(refusal, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
        return;
    }
    accept();
}

int runSMSRegistration(CCardFileHeader& header, QWidget* parent) {
    CSMSRegisterDlg dlg(parent);
    dlg.m_strInfo = gbk::format(
        "  由于Velmoran只有通过Halvex/短信SP才能将短信发送到移动/联通/电信网络,为识别发送者的身份,"
        "要求Velmoran用户必须在Halvex/短信SP中注册(%s).",
        servermsg::kMakerHost);
    dlg.m_strMobile = smsRegMobile(header);
    // On cancel the header is left untouched.
    if (dlg.DoModal() != QDialog::Accepted)
        return IDCANCEL;
    // The fields take 16 bytes; a double-byte character is never cut in half.
    setSMSRegistration(header, gbk::safePrefix(dlg.m_strMobile, kMaxRegBytes),
                       gbk::safePrefix(dlg.m_strPassword, kMaxRegBytes));
    // The confirmation field is only compared, never stored.
    return IDOK;
}
