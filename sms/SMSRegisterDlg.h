#pragma once
// The SMS registration: the mobile number and password under which the user
// is registered with the SMS service. Members hold GBK texts.
#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;
struct CCardFileHeader;

class CSMSRegisterDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSMSRegisterDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    std::string m_strInfo;
    std::string m_strPassword;
    std::string m_strConfirm;
    std::string m_strMobile;

    // The refusal of the entries (trimmed), or an empty text when they pass.
    static std::string checkEntries(const std::string& mobile, const std::string& password,
                                    const std::string& confirm);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onMobileEdited();
    void onSave();

    QPlainTextEdit* m_info = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QLineEdit* m_mobile = nullptr;
};

// The registration step of the compose dialog: runs the dialog over the
// registration in the store header and, on save, stores the new one there
// (it is written with the next save of the store). IDOK or IDCANCEL.
int runSMSRegistration(CCardFileHeader& header, QWidget* parent = nullptr);
