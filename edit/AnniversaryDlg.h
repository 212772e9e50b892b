/*
 * Callers set m_nMode and the m_str fields, call DoModal, and read m_strDate, m_strType and
 * m_strNote back after an accept. Those fields are left unchanged on cancel.
 */
#pragma once
// One anniversary: month and day (year optional), solar or lunar, a note.
// Modes: 0 add, 1 modify, 2 view.
#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class CAnniversaryDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 299;
    static constexpr int kNoteId = 1335, kTypeId = 1334, kYearId = 1336, kMonthId = 1337,
                         kDayId = 1338, kPickId = 1339;
    explicit CAnniversaryDlg(QWidget* parent = nullptr);
    int DoModal() { return exec(); }

    // Only 1 (modify) and 2 (view) are tested; every other value opens the dialog for adding.
    int m_nMode = 0;
    std::string m_strDate, m_strType, m_strNote;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void start();
    void onPickDate();
    void onOk();

    QLineEdit* m_year;
    QLineEdit* m_month;
    QLineEdit* m_day;
    QComboBox* m_type;
    QLineEdit* m_note;
    QPushButton* m_ok;
    QPushButton* m_pick;
    // Set by the first non-spontaneous show so that start runs only once.
    bool m_started = false;
};
