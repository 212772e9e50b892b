#pragma once
// The rules for sending SMS, shown before sending until the user switches
// the notice off for the rest of the run.
#include <QDialog>
#include <functional>

class QCheckBox;

class CSMSNoticeDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSMSNoticeDlg(QWidget* parent = nullptr);

    // Set before DoModal: the box starts ticked. IDOK or IDCANCEL.
    int DoModal();

    int m_bDontShowAgain = 0;
    // Runs the main window's "短信发送须知" command (the notice page) for
    // this dialog, which its boxes belong to.
    std::function<void(QWidget* dialog)> m_openNoticePage;

private:
    QCheckBox* m_dontShow = nullptr;
};

// Before sending: shows the notice while noticeEnabled is 1; false when the
// user cancelled the sending. OK with the box ticked switches it off.
bool runSMSNoticeBeforeSending(int& noticeEnabled,
                               const std::function<void(QWidget*)>& openNoticePage,
                               QWidget* parent = nullptr);
// From the compose dialog's button: the box shows the switch; OK sets it.
void runSMSNoticeSettings(int& noticeEnabled, const std::function<void(QWidget*)>& openNoticePage,
                          QWidget* parent = nullptr);
