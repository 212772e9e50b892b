/*
 * Provides the pieces shared by the local-user dialogs: reading trimmed edits, the plain tip box,
 * checking a password against the header's tag, setting a new user's tags and session key,
 * checking a new user's entries, sizing the line edits and building the OK/quit row. The header
 * helpers write only its user tag, password tag and session key.
 */
#include "app/LocalUserForm.h"

#include "Pallix/src/GbkText.h"
#include "data/StoreKeys.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

std::string takeTrimmed(QLineEdit* edit) {
    // Writes the trimmed text back, so the edit shows what the caller will use.
    std::string text = gbk::trim(fromQString(edit->text()));
    edit->setText(toQString(text));
    return text;
}

// A plain box: the caption "提示", OK, no icon.
void localUserTip(const std::string& text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, parent);
}

bool passwordMatches(const CCardFileHeader& header, const std::string& password) {
    std::array<char, 4> tag{};
    // Only tags are compared: the candidate password is turned into a four-byte tag the same way
    // setLocalUser makes the stored one.
    makePasswordTag(tag.data(), password.data(), static_cast<int>(password.size()));
    return tag == header.passwordTag;
}

void setLocalUser(CCardFileHeader& header, const std::string& name, const std::string& password) {
    makeUserTag(header.userTag.data(), name.data(), static_cast<int>(name.size()));
    makePasswordTag(header.passwordTag.data(), password.data(), static_cast<int>(password.size()));
    // Must follow makeUserTag, since the session key is derived from the user tag just written as
    // well as from the password.
    deriveSessionKey(header, password);
}

void deriveSessionKey(CCardFileHeader& header, const std::string& password) {
    makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                   header.userTag.data(), static_cast<int>(header.userTag.size()));
}

bool checkNewUser(const std::string& name, const std::string& password,
                  const std::string& confirmation, const NewUserTexts& texts, QWidget* parent) {
    // The first problem in this order wins and is the only one shown, so an empty name hides a
    // password mismatch.
    const char* problem = name.empty()               ? texts.emptyName
                          : password.empty()         ? texts.emptyPassword
                          : password != confirmation ? texts.mismatch
                                                     : nullptr;
    if (problem)
        localUserTip(problem, parent);
    return !problem;
}

void fitLocalUserFields(QDialog* dialog) {
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) {
        const QFontMetrics metrics(edit->font());
        const QChar dot(
            edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
        // Twenty bytes: twenty dots, or ten double-byte characters.
        const int text =
            std::max(metrics.horizontalAdvance(QString(kLocalUserMaxBytes, dot)),
                     metrics.horizontalAdvance(QString(kLocalUserMaxBytes / 2, QChar(0x6C49))));
        // Adds two average characters and 12 pixels beyond the widest of the two texts.
        edit->setMinimumWidth(text + 2 * metrics.averageCharWidth() + 12);
    }
}

QHBoxLayout* okQuitRow(QDialog* dialog, const char* okText, std::function<void()> onOk) {
    auto* ok = new QPushButton(toQString(okText), dialog);
    setResourceId(ok, IDOK);
    ok->setDefault(true);
    auto* quit = new QPushButton(toQString("退  出"), dialog);
    setResourceId(quit, IDCANCEL);
    // OK runs onOk rather than accept, so the dialog closes only if onOk accepts it; quit always
    // rejects.
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(quit, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    // The stretch pushes both buttons to the right.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(quit);
    return row;
}
