#include "edit/CommRecordDlg.h"

#include "Pallix/src/GbkText.h"
#include "edit/EditCommon.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextBox.h"
#include "res/resource.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kMaxSubject = 256;
constexpr int kMaxContent = 1024;

// Keeps the calendar's right edge under the picker's right edge.
class RightAlignedPopup : public QObject {
public:
    RightAlignedPopup(QWidget* anchor, QWidget* popup) : QObject(anchor), m_anchor(anchor) {
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* popup = static_cast<QWidget*>(object);
            const int right = m_anchor->mapToGlobal(QPoint(m_anchor->width(), 0)).x();
            popup->move(right - popup->width(), popup->y());
        }
        return false;
    }

private:
    QWidget* m_anchor;
};

// A date picker in a dialog gives Tab to the dialog: one press leaves it,
// where the box alone walks its year, month, day and weekday first.
class TabLeavingDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A desktop date picker takes no wheel: turning it over the box changes no day.
class DatePickerNoWheel : public QObject {
public:
    explicit DatePickerNoWheel(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};
} // namespace

CCommRecordDlg::CCommRecordDlg(EditContext context, const std::string& caption, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_date(new TabLeavingDateEdit(this)),
      m_way(new QComboBox(this)), m_subject(new QLineEdit(this)), m_content(new CTextBox(this)),
      m_ok(new QPushButton(toQString("确  定"), this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString(caption));
    setResourceId(m_date, kDateId);
    m_date->setCalendarPopup(true);
    // The user's own long date, as the desktop's settings give it.
    const QLocale user;
    m_date->setLocale(user);
    m_date->setDisplayFormat(user.dateFormat(QLocale::LongFormat));
    new RightAlignedPopup(m_date, m_date->calendarWidget()->window());
    m_date->setMinimumDate(QDate(100, 1, 1));
    m_date->installEventFilter(new DatePickerNoWheel(m_date));
    setResourceId(m_way, kWayId);
    takeDesktopComboKeys(m_way);
    dropListBelow(m_way);
    setResourceId(m_subject, kSubjectId);
    limitGbkBytes(m_subject, kMaxSubject);
    setResourceId(m_content, kContentId);
    limitGbkBytes(m_content, kMaxContent);
    // Tab goes on to the buttons, so 确定 is reached from the keyboard;
    // Enter still breaks the line.
    m_content->setTabChangesFocus(true);
    setResourceId(m_ok, IDOK);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, IDCANCEL);

    auto* form = new QFormLayout;
    form->addRow(toQString("日期:"), m_date);
    form->addRow(toQString("方式:"), m_way);
    form->addRow(toQString("主题:"), m_subject);
    form->addRow(toQString("内容:"), m_content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 300);
    connect(m_ok, &QPushButton::clicked, this, &CCommRecordDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCommRecordDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_started || event->spontaneous())
        return;
    m_started = true;
    m_way->clear();
    for (const std::string& way : m_context.valueList(VL::MsgType))
        m_way->addItem(toQString(way));
    if (m_nMode == 2) {
        m_date->setDate(QDate::currentDate());
        m_way->setCurrentIndex(m_way->count() > 0 ? 0 : -1);
        m_subject->clear();
        m_content->clear();
    } else {
        showRecord();
    }
}

void CCommRecordDlg::showRecord() {
    // A stored day of any year shows as it is. A text that is no day at all
    // shows today, and stays stored unless the user picks a day.
    QDate day;
    if (m_strDate.size() == 8)
        day = QDate::fromString(QString::fromLatin1(m_strDate.c_str()), QStringLiteral("yyyyMMdd"));
    if (day.isValid() && day >= m_date->minimumDate()) {
        m_date->setDate(day);
    } else {
        m_date->setDate(QDate::currentDate());
        m_unreadableDate = m_strDate;
        m_shownDate = m_date->date();
    }
    int at = m_way->findText(toQString(m_strWay), Qt::MatchExactly);
    if (at < 0) {
        m_way->insertItem(0, toQString(m_strWay));
        at = 0;
    }
    m_way->setCurrentIndex(at);
    setTextOf(m_subject, m_strSubject);
    setTextOf(m_content, m_strContent);
    if (m_nMode != 1) {
        m_date->setEnabled(false);
        m_way->setEnabled(false);
        m_subject->setReadOnly(true);
        m_content->setReadOnly(true);
        m_ok->setEnabled(false);
    }
}

void CCommRecordDlg::onOk() {
    if (m_nMode != 1 && m_nMode != 2)
        return;
    if (!m_unreadableDate.empty() && m_date->date() == m_shownDate)
        m_strDate = gbk::trim(m_unreadableDate);
    else
        m_strDate = m_date->date().isValid()
                        ? m_date->date().toString(QStringLiteral("yyyyMMdd")).toStdString()
                        : std::string();
    m_strWay = gbk::trim(fromQString(m_way->currentText()));
    m_strSubject = gbk::trim(textOf(m_subject));
    // Line breaks as the cards keep them (CR LF): a record confirmed
    // unchanged is stored as it was.
    m_strContent = gbk::trim(textOf(m_content));
    setTextOf(m_subject, m_strSubject);
    setTextOf(m_content, m_strContent);
    const char* refusal = m_strDate.empty()      ? "[日期]不能为空!"
                          : m_strWay.empty()     ? "[方式]不能为空!"
                          : m_strSubject.empty() ? "[主题]不能为空!"
                                                 : nullptr;
    if (refusal) {
        showMessageBox(refusal, m_context.appTitle, msgbox::Icon::None, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    accept();
}
