/*
 * Builds the dialog for one anniversary: digit-only year, month and day boxes, a solar or lunar
 * type, a note of at most 40 GBK bytes, and a button that fills the date from a calendar dialog.
 * The caller sets m_nMode and the three m_str fields after construction. The first shown event
 * then calls start once, which loads those fields (modes 1 and 2) or resets the type (any other
 * mode). Mode 2 also locks every control. OK needs a month and a day, writes date, type and note
 * back to the m_str fields and accepts.
 */
#include "edit/AnniversaryDlg.h"

#include "data/DataHelpers.h"
#include "data/PrivacyFields.h"
#include "edit/EditCommon.h"
#include "edit/LunarCalendarCtrl.h"
#include "edit/RegionBoxes.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Accepts only ASCII digits or an empty text. The width allows 12 pixels per digit plus 16, so a
// year box is at most 64 pixels wide and a month or day box 40. The validator is parented to the
// edit and goes with it.
QLineEdit* digitEdit(QWidget* parent, int id, int maxLength) {
    auto* e = new QLineEdit(parent);
    setResourceId(e, id);
    e->setMaxLength(maxLength);
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(maxLength * 12 + 16);
    return e;
}
} // namespace

CAnniversaryDlg::CAnniversaryDlg(QWidget* parent)
    : QDialog(parent), m_year(digitEdit(this, kYearId, 4)), m_month(digitEdit(this, kMonthId, 2)),
      m_day(digitEdit(this, kDayId, 2)), m_type(new QComboBox(this)), m_note(new QLineEdit(this)),
      m_ok(new QPushButton(toQString("确  定"), this)),
      m_pick(new QPushButton(toQString("选"), this)) {
    setResourceId(this, kDialogId);
    setResourceId(m_type, kTypeId);
    takeDesktopComboKeys(m_type);
    dropListBelow(m_type);
    setResourceId(m_note, kNoteId);
    limitGbkBytes(m_note, 40);
    setResourceId(m_ok, 1);
    setResourceId(m_pick, kPickId);
    m_type->addItem(toQString(kSolarType));
    m_type->addItem(toQString(kLunarType));
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, 2);

    auto* date = new QHBoxLayout;
    date->addWidget(m_year);
    date->addWidget(new QLabel(toQString("年"), this));
    date->addWidget(m_month);
    date->addWidget(new QLabel(toQString("月"), this));
    date->addWidget(m_day);
    date->addWidget(new QLabel(toQString("日"), this));
    date->addWidget(m_pick);
    date->addStretch();
    auto* form = new QFormLayout;
    form->addRow(toQString("日期:"), date);
    form->addRow(toQString("类型:"), m_type);
    form->addRow(toQString("说明:"), m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &CAnniversaryDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pick, &QPushButton::clicked, this, &CAnniversaryDlg::onPickDate);
}

void CAnniversaryDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // start cannot run in the constructor, because the caller sets the mode and texts only after
    // it. m_started keeps later shows from reloading the controls over the user's edits.
    // Spontaneous shows, which the window system sends (for example on a restore), are skipped.
    if (!m_started && !event->spontaneous()) {
        m_started = true;
        start();
    }
}

void CAnniversaryDlg::start() {
    if (m_nMode == 1 || m_nMode == 2) {
        if (!m_strDate.empty()) {
            int y = 0, m = 0, d = 0;
            // found holds one bit per part: 1 year, 2 month, 4 day. A date whose year is not found
            // (found = 6) leaves the year box empty. An empty m_strDate leaves all three boxes as
            // constructed.
            const int found = parseDateText(m_strDate, y, m, d);
            m_year->setText((found & 1) ? QString::number(y) : QString());
            m_month->setText((found & 2) ? QString::number(m) : QString());
            m_day->setText((found & 4) ? QString::number(d) : QString());
        }
        selectExactOrInsert(m_type, m_strType);
        setTextOf(m_note, m_strNote);
        setWindowTitle(toQString(m_nMode == 1 ? "修改纪念日:" : "查看纪念日:"));
        if (m_nMode == 2) {
            m_ok->setEnabled(false);
            m_pick->setEnabled(false);
            for (QLineEdit* e : {m_year, m_month, m_day, m_note})
                e->setReadOnly(true);
            m_type->setEnabled(false);
        }
        return;
    }
    // Index 0 is the solar type, because it was added first.
    m_type->setCurrentIndex(0);
    setWindowTitle(toQString("增加纪念日:"));
}

void CAnniversaryDlg::onPickDate() {
    CCalendarDlg calendar(this);
    // A cancelled calendar leaves the boxes as they were. Accepting one writes its solar year,
    // month and day.
    if (calendar.DoModal() != QDialog::Accepted)
        return;
    m_year->setText(QString::number(calendar.m_solarYear));
    m_month->setText(QString::number(calendar.m_solarMonth));
    m_day->setText(QString::number(calendar.m_solarDay));
}

void CAnniversaryDlg::onOk() {
    const std::string year = textOf(m_year), month = textOf(m_month), day = textOf(m_day);
    // The year is optional, so only month and day are required.
    if (month.empty() || day.empty()) {
        showMessageBox("纪念日中月日不能为空.", "提示", msgbox::Icon::Critical, msgbox::Buttons::Ok,
                       0, this);
        return;
    }
    // Month and day take no range test: a day its month lacks is kept as
    // typed, and every reader copes with it.
    m_strDate = anniversaryDate(year, month, day);
    m_strType = textOf(m_type);
    m_strNote = textOf(m_note);
    accept();
}
