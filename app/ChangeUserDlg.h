#pragma once
// Changes the local user name and password of the open store. The current
// password is asked first; the new tags take effect at the next save.
#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;
struct CCardFileHeader;

class CChangeUserDlg : public QDialog {
public:
    CChangeUserDlg(const std::string& caption, QWidget* parent, CCardFileHeader& header);

    std::string m_strCaption;
    std::string m_strUserName; // the new name, lower-cased on OK
    std::string m_strPassword;
    std::string m_strConfirm;
    std::string m_strNote;
    std::string m_strCurrentPassword;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onOk();

    CCardFileHeader& m_header;
    QLineEdit* m_current;
    QLineEdit* m_name;
    QLineEdit* m_password;
    QLineEdit* m_confirm;
    QPlainTextEdit* m_note;
    bool m_shown = false;
};
