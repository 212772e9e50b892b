#include "LocalUserForm.h"

#include "GbkQt.h"
#include "GbkText.h"
#include "MessageBox.h"
#include "StoreKeys.h"

#include <QLineEdit>

std::string takeTrimmed(QLineEdit* edit) {
    std::string text = gbk::trim(fromQString(edit->text()));
    edit->setText(toQString(text));
    return text;
}

void localUserTip(const std::string& text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::Information, msgbox::Buttons::Ok, 0, parent);
}

bool passwordMatches(const CCardFileHeader& header, const std::string& password) {
    std::array<char, 4> tag{};
    makePasswordTag(tag.data(), password.data(), static_cast<int>(password.size()));
    return tag == header.passwordTag;
}

void setLocalUser(CCardFileHeader& header, const std::string& name, const std::string& password) {
    makeUserTag(header.userTag.data(), name.data(), static_cast<int>(name.size()));
    makePasswordTag(header.passwordTag.data(), password.data(), static_cast<int>(password.size()));
    deriveSessionKey(header, password);
}

void deriveSessionKey(CCardFileHeader& header, const std::string& password) {
    makeSessionKey(header.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                   header.userTag.data(), static_cast<int>(header.userTag.size()));
}

bool checkNewUser(const std::string& name, const std::string& password,
                  const std::string& confirmation, const NewUserTexts& texts, QWidget* parent) {
    const char* problem = name.empty()               ? texts.emptyName
                          : password.empty()         ? texts.emptyPassword
                          : password != confirmation ? texts.mismatch
                                                     : nullptr;
    if (problem)
        localUserTip(problem, parent);
    return !problem;
}
