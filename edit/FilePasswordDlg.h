#pragma once
// The protection password of a card store file (a backup, an exchange file):
// the password twice, with a note the caller sets. After OK the caller reads
// m_strPassword (GBK, trimmed).
#include <QDialog>
#include <string>

class QLineEdit;
class QPlainTextEdit;

class CFilePasswordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 215;
    static constexpr int kNoteId = 1141, kPasswordId = 1149, kConfirmId = 1150;
    static constexpr int kMaxChars = 10;

    explicit CFilePasswordDlg(std::string caption, QWidget* parent = nullptr);
    int DoModal() { return exec(); }

    std::string m_strCaption;
    std::string m_strNote;
    std::string m_strPassword;
    std::string m_strConfirm;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_note = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
};
