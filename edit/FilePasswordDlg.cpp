/*
 * Asks for a file password twice and shows a read-only note, with the caption, note and starting
 * texts taken from the public string members. The caller sets those members, then runs DoModal.
 * Each time the dialog is shown, showEvent copies them into the widgets. accept trims both fields
 * and keeps the dialog open until the password is non-empty and both entries match, so a caller
 * that gets an accepted result reads a checked password.
 */
#include "edit/FilePasswordDlg.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFilePasswordDlg::CFilePasswordDlg(std::string caption, QWidget* parent)
    : QDialog(parent), m_strCaption(std::move(caption)) {
    setResourceId(this, kDialogId);
    // A placeholder only: showEvent replaces the title with m_strCaption before the dialog is
    // seen.
    setWindowTitle(toQString("欢迎使用："));

    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        setResourceId(e, id);
        e->setEchoMode(QLineEdit::Password);
        // Ten bytes of the password's GBK text, as the key is made from.
        limitGbkBytes(e, kMaxChars);
        return e;
    };
    m_password = edit(kPasswordId);
    m_confirm = edit(kConfirmId);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(toQString("文件密码:"), this), 0, 0);
    fields->addWidget(m_password, 0, 1);
    fields->addWidget(new QLabel(toQString("确认密码:"), this), 1, 0);
    fields->addWidget(m_confirm, 1, 1);

    auto* ok = new QPushButton(toQString("设  置"), this);
    setResourceId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("退  出"), this);
    setResourceId(cancel, 2);
    // OK goes to the overridden accept, which validates first; Cancel closes with no checks and
    // leaves the members as they were.
    connect(ok, &QPushButton::clicked, this, &CFilePasswordDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CFilePasswordDlg::reject);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);

    auto* group = new QGroupBox(toQString("信息条"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_note = new CTextBox(group);
    setResourceId(m_note, kNoteId);
    m_note->setReadOnly(true);
    m_note->setFixedHeight(80);
    groupLayout->addWidget(m_note);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    setFixedWidth(360);
}

// Unlike the input dialogs, it does not test spontaneous(), so every show reloads the fields from
// the members and overwrites text typed but not yet accepted.
void CFilePasswordDlg::showEvent(QShowEvent* event) {
    setWindowTitle(toQString(m_strCaption));
    m_note->setPlainText(toQString(m_strNote));
    m_password->setText(toQString(m_strPassword));
    m_confirm->setText(toQString(m_strConfirm));
    m_password->setFocus();
    QDialog::showEvent(event);
}

void CFilePasswordDlg::accept() {
    m_strPassword = gbk::trim(fromQString(m_password->text()));
    m_strConfirm = gbk::trim(fromQString(m_confirm->text()));
    // The trimmed texts are written back so the fields show exactly what was checked, for example
    // "ab " becomes "ab".
    m_password->setText(toQString(m_strPassword));
    m_confirm->setText(toQString(m_strConfirm));
    // The empty test comes before the match test, so a password of only spaces, trimmed to
    // nothing, gets the empty message even when the two entries differ.
    if (m_strPassword.empty()) {
        showMessageBox("[文件密码]不能为空,请输入...", "提示", msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    if (m_strPassword != m_strConfirm) {
        showMessageBox("[文件密码]与[确认密码]不一致,请重新输入...", "提示", msgbox::Icon::None,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    QDialog::accept();
}
