#pragma once
// What the login, the first-run set-up and the change of user share: the
// length rule of the name and password fields, reading a field trimmed, and
// the tags and session key made from a name and password.
#include "data/CardFileHeader.h"

#include <functional>
#include <string>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QWidget;

// The right-aligned row of the default button (id OK, running onOk) and
// "退  出" (id Cancel, closing the dialog).
// Widens the dialog's text fields so a full-length name or password (its
// dots included) fits without scrolling.
void fitLocalUserFields(QDialog* dialog);
QHBoxLayout* okQuitRow(QDialog* dialog, const char* okText, std::function<void()> onOk);

// User names and passwords hold at most this many bytes of GBK text, so a
// Chinese character counts as two.
constexpr int kLocalUserMaxBytes = 20;

// The field's text with blanks cut from both ends; the field shows it so.
std::string takeTrimmed(QLineEdit* edit);
// A box with the caption "提示" and the OK button.
void localUserTip(const std::string& text, QWidget* parent);

// true when the password's tag is the header's password tag.
bool passwordMatches(const CCardFileHeader& header, const std::string& password);
// The user tag, password tag and session key of a (lower-cased) name and a
// password, set in the header; the session key is made with the new tag.
void setLocalUser(CCardFileHeader& header, const std::string& name, const std::string& password);
// The session key of the current rule: from the password and the header's tag.
void deriveSessionKey(CCardFileHeader& header, const std::string& password);

// The checks of a new name and password, in order; the texts differ between
// the first-run set-up and the change of user.
struct NewUserTexts {
    const char* emptyName;
    const char* emptyPassword;
    const char* mismatch;
};
// true when name, password and confirmation may be taken; otherwise the
// reason has been shown.
bool checkNewUser(const std::string& name, const std::string& password,
                  const std::string& confirmation, const NewUserTexts& texts, QWidget* parent);
