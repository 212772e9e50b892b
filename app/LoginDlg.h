#pragma once
// The login to the card store: the typed name and password are checked
// against the tags in the store's header, at most five times per dialog.
#include "data/CardFileHeader.h"

#include <QDialog>
#include <array>
#include <string>

class QCheckBox;
class QLineEdit;

class CLoginDlg : public QDialog {
public:
    static constexpr int kMaxAttempts = 5;

    // header: the record of the store to open (its tags are checked, and an
    // accepted login sets its session key and lower-case user tag).
    CLoginDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header);

    std::string m_strCaption;
    std::string m_strUserName; // lower-cased after an accepted login
    std::string m_strPassword;
    int m_nRemember = 0;
    int m_nAttempts = 0;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();
    bool nameAccepted(const std::string& typed, std::array<char, 4>& lowerTag) const;

    CCardFileHeader& m_header;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QCheckBox* m_remember;
    bool m_shown = false;
};
