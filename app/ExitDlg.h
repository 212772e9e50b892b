#pragma once
// Asks whether to quit the program; the caller goes on only on "是(Y)".
#include <QDialog>
#include <string>

class QLabel;

class CExitDlg : public QDialog {
    Q_OBJECT
public:
    CExitDlg(const std::string& caption, QWidget* parent = nullptr);
    void SetQuestion(const std::string& question);

protected:
private:
    QLabel* m_question;
};
