#pragma once
// One communication record entered or shown: date, way, subject, content.
// The caller sets m_nMode (2 new, 1 modify, other values view) and, except
// for a new record, the four texts; after OK it reads them, trimmed.
#include "edit/EditContext.h"

#include <QDate>
#include <QDialog>
#include <string>

class CTextBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class CCommRecordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 264;
    static constexpr int kDateId = 1246;
    static constexpr int kWayId = 1247;
    static constexpr int kSubjectId = 1248;
    static constexpr int kContentId = 1249;

    // The ways offered come from the context's message-type list.
    CCommRecordDlg(EditContext context, const std::string& caption, QWidget* parent);

    int DoModal() { return exec(); }

    int m_nMode = 0;
    std::string m_strDate; // YYYYMMDD
    std::string m_strWay;
    std::string m_strSubject;
    std::string m_strContent;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRecord();
    void onOk();

    EditContext m_context;
    QDateEdit* m_date;
    QComboBox* m_way;
    QLineEdit* m_subject;
    CTextBox* m_content;
    QPushButton* m_ok;
    bool m_started = false;
    // A stored date that names no day, and the day shown in its place.
    std::string m_unreadableDate;
    QDate m_shownDate;
};
