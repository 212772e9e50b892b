/*
 * The login dialog checks a typed name and password against the tags in the store header it shares
 * by reference with the caller. The caller sets the public members before showing it; showEvent
 * copies them into the fields, and onOk copies the trimmed fields back. onOk refuses once the
 * attempt limit is reached and rejects empty fields without counting them. An accepted login
 * writes the session key and the lower-case user tag into the header in place, then accepts the
 * dialog.
 */
#include "app/LoginDlg.h"

#include "Pallix/src/GbkText.h"
#include "app/LocalUserForm.h"
#include "app/LocalUserResource.h"
#include "data/StoreKeys.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

std::string tooManyAttemptsText() {
    return gbk::format("你已经尝试登录%d次, 无权再进行登录.", CLoginDlg::kMaxAttempts);
}

// The array starts zeroed, so any bytes makeUserTag leaves unwritten compare as zero.
std::array<char, 4> userTagOf(const std::string& name) {
    std::array<char, 4> tag{};
    makeUserTag(tag.data(), name.data(), static_cast<int>(name.size()));
    return tag;
}

} // namespace

CLoginDlg::CLoginDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header)
    : QDialog(parent), m_strCaption(caption), m_header(header), m_name(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remember(new QCheckBox(toQString("自动记忆本地用户名"), this)) {
    setResourceId(this, IDD_LOGIN);
    setFont(dialogFont());
    setResourceId(m_name, IDC_LOCAL_USER_NAME);
    setResourceId(m_password, IDC_LOCAL_PASSWORD);
    setResourceId(m_remember, IDC_LOGIN_REMEMBER);
    limitGbkBytes(m_name, kLocalUserMaxBytes);
    limitGbkBytes(m_password, kLocalUserMaxBytes);
    m_password->setEchoMode(QLineEdit::Password);
    // The user cannot change the box, so onOk reads back the m_nRemember value that showEvent put
    // into it.
    m_remember->setEnabled(false);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* form = new QFormLayout;
    form->addRow(toQString("本地用户名:"), m_name);
    form->addRow(toQString("本地密码:"), m_password);
    form->addRow(QString(), m_remember);
    auto* buttons = okQuitRow(this, "登  录", [this] { onOk(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    fitLocalUserFields(this);
}

void CLoginDlg::showEvent(QShowEvent* event) {
    // The fields are filled only at the first show, so a later show keeps what was typed.
    if (!m_shown) {
        m_shown = true;
        setWindowTitle(toQString(m_strCaption));
        m_name->setText(toQString(m_strUserName));
        m_password->setText(toQString(m_strPassword));
        m_remember->setChecked(m_nRemember != 0);
    }
    QDialog::showEvent(event);
    if (!m_strUserName.empty())
        m_password->setFocus();
}

// lowerTag is filled even when the name is refused. Both the name as typed and its lower case are
// tried.
bool CLoginDlg::nameAccepted(const std::string& typed, std::array<char, 4>& lowerTag) const {
    lowerTag = userTagOf(gbk::toLower(typed));
    // A store set up under a name with capitals carries the tag of that name.
    return userTagOf(typed) == m_header.userTag || lowerTag == m_header.userTag;
}

void CLoginDlg::onOk() {
    m_strUserName = takeTrimmed(m_name);
    m_strPassword = takeTrimmed(m_password);
    m_nRemember = m_remember->isChecked() ? 1 : 0;

    // This comes before the empty-field checks, so once the limit is reached every OK press gives
    // only this tip.
    if (m_nAttempts >= kMaxAttempts) {
        localUserTip(tooManyAttemptsText(), this);
        return;
    }
    if (m_strUserName.empty()) {
        localUserTip("[本地用户名]不能为空,请输入...", this);
        return;
    }
    if (m_strPassword.empty()) {
        localUserTip("[本地密码]不能为空,请输入...", this);
        return;
    }
    ++m_nAttempts;

    std::array<char, 4> lowerTag{};
    const bool nameOk = nameAccepted(m_strUserName, lowerTag);
    const bool passwordOk = passwordMatches(m_header, m_strPassword);
    // Stores with major version 2 or higher take their key from the password and the header's tag.
    // Older stores take it from the password alone.
    if (nameOk && passwordOk) {
        // The records are read with the key of the tag that is in the file;
        // the opener derives the key of the lower-case tag for the next save.
        if (m_header.majorVersion >= 2)
            deriveSessionKey(m_header, m_strPassword);
        else
            makeSessionKey(m_header.sessionKey.data(), m_strPassword.data(),
                           static_cast<int>(m_strPassword.size()), nullptr, 0);
        m_header.userTag = lowerTag;
        m_strUserName = gbk::toLower(m_strUserName);
        accept();
        return;
    }
    localUserTip("[本地用户名]或[本地密码]不正确,请重新输入...", this);
    // The test is for equality, so the extra tip shows once, at the fifth failed attempt (5 == 5).
    // Later presses stop at the check above.
    if (m_nAttempts == kMaxAttempts)
        localUserTip(tooManyAttemptsText(), this);
}
