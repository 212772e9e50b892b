#pragma once
// The manual birthday reminder's question: a range of days of the year
// (start and end month and day) and whether birthdays compare by their lunar
// or their solar date, with quick ways to fill the range.
#include <QDate>
#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CBirthdaySearchDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 295;
    enum Control {
        kLunar = 1320,
        kStartMonth = 1043,
        kStartDay = 1044,
        kEndMonth = 1045,
        kEndDay = 1046,
        kDays = 1047,
        kStartToday = 3,
        kEndToday = 4,
        kQuickSet = 5,
        kForward = 1322,  // end = start + days
        kBackward = 1321, // start = end - days
    };

    explicit CBirthdaySearchDlg(QWidget* parent = nullptr);
    int DoModal();

    // Today's date; tests set a fixed day.
    std::function<QDate()> today;

    int m_bLunar = 0;
    std::string m_strStartDay, m_strEndDay, m_strStartMonth, m_strEndMonth, m_strDays;
    // The result after OK.
    int m_nStartMonth = 0, m_nStartDay = 0, m_nEndMonth = 0, m_nEndDay = 0;

private:
    void init();
    void readControls();
    void showTexts();
    void setToday(bool start);
    void onQuickSet();
    void onOk();
    QDate currentDay() const;

    QCheckBox* m_lunar;
    QLineEdit* m_edits[5];
    QRadioButton* m_forward;
    QRadioButton* m_backward;
};
