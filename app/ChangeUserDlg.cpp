/*
 * Asks for the current local password and a new user name and password, and writes the new user
 * into the store's header only when all of them pass. The caller fills the m_str fields before the
 * dialog is shown; the first show copies them into the edits, and OK reads the edits back into
 * them. After an accepted dialog those fields hold the trimmed, lower-cased values. The header is
 * changed in place, by reference, and stays as it was on cancel or on any failed check.
 */
#include "app/ChangeUserDlg.h"

#include "Pallix/src/GbkText.h"
#include "app/LocalUserForm.h"
#include "app/LocalUserResource.h"
#include "data/CardFileHeader.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CChangeUserDlg::CChangeUserDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header)
    : QDialog(parent), m_strCaption(caption), m_header(header), m_current(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_password(new QLineEdit(this)), m_confirm(new QLineEdit(this)),
      m_note(new CTextBox(this)) {
    setResourceId(this, IDD_CHANGE_USER);
    setFont(dialogFont());
    setResourceId(m_current, IDC_CURRENT_PASSWORD);
    setResourceId(m_name, IDC_LOCAL_USER_NAME);
    setResourceId(m_password, IDC_LOCAL_PASSWORD);
    setResourceId(m_confirm, IDC_LOCAL_CONFIRM);
    setResourceId(m_note, IDC_CHANGE_USER_NOTE);
    limitGbkBytes(m_current, kLocalUserMaxBytes);
    limitGbkBytes(m_name, kLocalUserMaxBytes);
    limitGbkBytes(m_password, kLocalUserMaxBytes);
    // The user name stays readable; only the three password edits show dots.
    for (QLineEdit* secret : {m_current, m_password, m_confirm})
        secret->setEchoMode(QLineEdit::Password);
    m_note->setReadOnly(true);

    auto* form = new QFormLayout;
    form->addRow(toQString("当前本地密码:"), m_current);
    form->addRow(toQString("新本地用户名:"), m_name);
    form->addRow(toQString("新本地密码:"), m_password);
    form->addRow(toQString("确认新密码:"), m_confirm);
    auto* buttons = okQuitRow(this, "修  改", [this] { onOk(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    // Runs last, after all four line edits exist, since it sizes every line edit it finds among
    // the dialog's children.
    fitLocalUserFields(this);
}

void CChangeUserDlg::showEvent(QShowEvent* event) {
    // Filled on the first show only, so showing the dialog again after hiding it keeps what the
    // user typed.
    if (!m_shown) {
        m_shown = true;
        setWindowTitle(toQString(m_strCaption));
        m_current->setText(toQString(m_strCurrentPassword));
        m_name->setText(toQString(m_strUserName));
        m_password->setText(toQString(m_strPassword));
        m_confirm->setText(toQString(m_strConfirm));
        m_note->setPlainText(toQString(m_strNote));
    }
    QDialog::showEvent(event);
}

void CChangeUserDlg::onOk() {
    m_strCurrentPassword = takeTrimmed(m_current);
    // Lower-cased and written back, so the user sees the name as it will be stored.
    m_strUserName = gbk::toLower(takeTrimmed(m_name));
    m_name->setText(toQString(m_strUserName));
    m_strPassword = takeTrimmed(m_password);
    m_strConfirm = takeTrimmed(m_confirm);

    // Whoever sits at an unlocked window must not take the store over.
    if (m_strCurrentPassword.empty()) {
        localUserTip("[当前本地密码]不能为空,请输入...", this);
        return;
    }
    // Checked against the header's stored password tag; the new name and password are looked at
    // only after the current password passes.
    if (!passwordMatches(m_header, m_strCurrentPassword)) {
        localUserTip("[当前本地密码]不正确,不能修改本地用户名和本地密码!", this);
        return;
    }
    static constexpr NewUserTexts texts{"[本地用户名]不能为空,请输入...",
                                        "[新本地密码]不能为空,请输入...",
                                        "[新本地密码]与[确认新密码]不一致,请重新输入..."};
    if (!checkNewUser(m_strUserName, m_strPassword, m_strConfirm, texts, this))
        return;
    // Only here does the header change: on every earlier return the dialog stays open with the
    // header untouched.
    setLocalUser(m_header, m_strUserName, m_strPassword);
    accept();
}
