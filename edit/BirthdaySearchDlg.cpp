/*
 * Runs the manual birthday reminder's dialog, with five digit edits in m_edits (start month and
 * day, end month and day, a day count). DoModal calls init, which fills the edits with today up to
 * thirty days on, and then runs exec. Each button handler first copies the edits into the m_str
 * fields with readControls. It then changes those strings and writes them back with showTexts, so
 * the strings and the edits agree between handlers. OK checks the four dates and only then sets
 * the m_n results. No range it fills crosses the year's end, and OK refuses an end before the
 * start.
 */
#include "edit/BirthdaySearchDlg.h"

#include "Pallix/src/GbkText.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/resource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

const char kEndWrong[] = "终止日期有误,请重新输入!";

// atoi stops at the first non-digit and gives 0 for none. The validator lets only digits in, so
// the result is the typed number.
int numberOf(const std::string& text) {
    return text.empty() ? 0 : std::atoi(text.c_str());
}

void warn(QWidget* parent, const char* text) {
    showMessageBox(text, "提示", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, parent);
}

// Day 0 passes, and day 31 passes for every month. onQuickSet relies on this, because its date
// arithmetic rolls such days into a neighbouring month.
bool validMonthDay(int month, int day) {
    return month >= 1 && month <= 12 && day >= 0 && day <= 31;
}

} // namespace

CBirthdaySearchDlg::CBirthdaySearchDlg(QWidget* parent) : QDialog(parent) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("生日提醒(手工)"));
    // A single validator, owned by the dialog, serves all five edits.
    auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    const int ids[5] = {kStartMonth, kStartDay, kEndMonth, kEndDay, kDays};
    for (int i = 0; i < 5; ++i) {
        m_edits[i] = new QLineEdit(this);
        setResourceId(m_edits[i], ids[i]);
        m_edits[i]->setValidator(digits);
        // The day count takes three digits, enough for the 365 that onQuickSet allows.
        m_edits[i]->setMaxLength(ids[i] == kDays ? 3 : 2);
        m_edits[i]->setAlignment(Qt::AlignCenter);
        m_edits[i]->setFixedWidth(40);
    }
    m_lunar = new QCheckBox(toQString("按照农历查找"), this);
    setResourceId(m_lunar, kLunar);
    m_forward = new QRadioButton(toQString("起始日期向后天数"), this);
    setResourceId(m_forward, kForward);
    m_backward = new QRadioButton(toQString("终止日期向前天数"), this);
    setResourceId(m_backward, kBackward);

    auto button = [this](const char* text, int id) {
        auto* b = new QPushButton(toQString(text), this);
        setResourceId(b, id);
        return b;
    };
    QPushButton* startToday = button("今天", kStartToday);
    QPushButton* endToday = button("今天", kEndToday);
    QPushButton* quick = button("快速设置", kQuickSet);
    QPushButton* ok = button("查  找", IDOK);
    ok->setDefault(true);
    QPushButton* cancel = button("取  消", IDCANCEL);

    auto* range = new QGroupBox(toQString("生日范围"), this);
    auto* grid = new QGridLayout(range);
    auto dateRow = [&](int row, const char* label, QLineEdit* month, QLineEdit* day,
                       QPushButton* b) {
        grid->addWidget(new QLabel(toQString(label), range), row, 0);
        grid->addWidget(month, row, 1);
        grid->addWidget(new QLabel(toQString("月"), range), row, 2);
        grid->addWidget(day, row, 3);
        grid->addWidget(new QLabel(toQString("日"), range), row, 4);
        grid->addWidget(b, row, 5);
    };
    dateRow(0, "起始日期:", m_edits[0], m_edits[1], startToday);
    dateRow(1, "终止日期:", m_edits[2], m_edits[3], endToday);

    auto* quickBox = new QGroupBox(toQString("快速设置"), this);
    auto* quickLayout = new QGridLayout(quickBox);
    quickLayout->addWidget(m_forward, 0, 0);
    quickLayout->addWidget(m_backward, 1, 0);
    quickLayout->addWidget(m_edits[4], 0, 1, 2, 1);
    quickLayout->addWidget(new QLabel(toQString("天"), quickBox), 0, 2, 2, 1);
    quickLayout->addWidget(quick, 0, 3, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lunar);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addWidget(quickBox);
    layout->addLayout(buttons);

    connect(startToday, &QPushButton::clicked, this, [this] { setToday(true); });
    connect(endToday, &QPushButton::clicked, this, [this] { setToday(false); });
    connect(quick, &QPushButton::clicked, this, &CBirthdaySearchDlg::onQuickSet);
    connect(ok, &QPushButton::clicked, this, &CBirthdaySearchDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CBirthdaySearchDlg::DoModal() {
    init();
    return exec();
}

QDate CBirthdaySearchDlg::currentDay() const {
    // Any year: only its month and day are shown, and its length counts days.
    return today ? today() : QDate::currentDate();
}

void CBirthdaySearchDlg::init() {
    m_forward->setChecked(true);
    m_strDays = "30";
    const QDate now = currentDay();
    m_strStartMonth = std::to_string(now.month());
    m_strStartDay = std::to_string(now.day());
    // Thirty days on may lie in the next year, which a range cannot reach:
    // the range then ends with the year.
    const QDate end = now.addDays(30);
    // For example, from 15 December thirty days on is 14 January of the next year, so the end
    // becomes 12/31.
    m_strEndMonth = end.year() > now.year() ? "12" : std::to_string(end.month());
    m_strEndDay = end.year() > now.year() ? "31" : std::to_string(end.day());
    // m_bLunar, as the caller set it before DoModal, seeds the check box.
    m_lunar->setChecked(m_bLunar != 0);
    showTexts();
}

void CBirthdaySearchDlg::readControls() {
    std::string* texts[5] = {&m_strStartMonth, &m_strStartDay, &m_strEndMonth, &m_strEndDay,
                             &m_strDays};
    // m_edits follows the order of ids in the constructor, which is also the order of texts here
    // and in showTexts.
    for (int i = 0; i < 5; ++i)
        *texts[i] = fromQString(m_edits[i]->text());
    m_bLunar = m_lunar->isChecked() ? 1 : 0;
}

void CBirthdaySearchDlg::showTexts() {
    const std::string* texts[5] = {&m_strStartMonth, &m_strStartDay, &m_strEndMonth, &m_strEndDay,
                                   &m_strDays};
    for (int i = 0; i < 5; ++i)
        m_edits[i]->setText(toQString(*texts[i]));
}

void CBirthdaySearchDlg::setToday(bool start) {
    // Reading every edit first keeps what the user typed in the other edits, because showTexts
    // rewrites all five.
    readControls();
    const QDate now = currentDay();
    (start ? m_strStartMonth : m_strEndMonth) = std::to_string(now.month());
    (start ? m_strStartDay : m_strEndDay) = std::to_string(now.day());
    showTexts();
}

void CBirthdaySearchDlg::onQuickSet() {
    readControls();
    const int days = numberOf(gbk::trim(m_strDays));
    // The count is refused outside 1 to 365; an empty or zero text gives 0 and is refused too.
    if (days < 1 || days > 365) {
        warn(this, "输入天数有问题,允许范围为1-365,请重新输入!");
        return;
    }
    for (std::string* t : {&m_strStartMonth, &m_strStartDay, &m_strEndMonth, &m_strEndDay})
        *t = gbk::trim(*t);
    // Shown before the date checks, so the trimmed texts appear even when a check then stops the
    // handler.
    showTexts();
    const int year = currentDay().year();
    if (m_forward->isChecked()) {
        if (m_strStartMonth.empty() || m_strStartDay.empty()) {
            warn(this, "起始日期不能为空!");
            return;
        }
        const int month = numberOf(m_strStartMonth), day = numberOf(m_strStartDay);
        if (!validMonthDay(month, day)) {
            warn(this, "起始日期有误,请重新输入!");
            return;
        }
        // Day 0 or a day past the month's end rolls into the neighbouring month.
        const QDate t = QDate(year, month, 1).addDays(day - 1 + days);
        m_strEndMonth = t.year() > year ? "12" : std::to_string(t.month());
        m_strEndDay = t.year() > year ? "31" : std::to_string(t.day());
    } else {
        if (m_strEndMonth.empty() || m_strEndDay.empty()) {
            warn(this, "终止日期不能为空!");
            return;
        }
        const int month = numberOf(m_strEndMonth), day = numberOf(m_strEndDay);
        if (!validMonthDay(month, day)) {
            warn(this, kEndWrong);
            return;
        }
        // For example, end 1/10 with 30 days: 1 January plus 9 minus 30 days falls in December of
        // the year before, so the start is clamped to 1/1.
        const QDate t = QDate(year, month, 1).addDays(day - 1 - days);
        m_strStartMonth = t.year() < year ? "1" : std::to_string(t.month());
        m_strStartDay = t.year() < year ? "1" : std::to_string(t.day());
    }
    showTexts();
}

void CBirthdaySearchDlg::onOk() {
    readControls();
    for (std::string* t : {&m_strStartMonth, &m_strStartDay, &m_strEndMonth, &m_strEndDay})
        *t = gbk::trim(*t);
    showTexts();
    if (m_strStartMonth.empty() || m_strStartDay.empty() || m_strEndMonth.empty() ||
        m_strEndDay.empty()) {
        warn(this, "起始日期和终止日期不能为空!");
        return;
    }
    const int sm = numberOf(m_strStartMonth), sd = numberOf(m_strStartDay);
    const int em = numberOf(m_strEndMonth), ed = numberOf(m_strEndDay);
    if (!validMonthDay(sm, sd)) {
        warn(this, "起始日期有误,请重新输入!");
        return;
    }
    if (!validMonthDay(em, ed)) {
        warn(this, kEndWrong);
        return;
    }
    // Dates compare as month times 100 plus day, e.g. 3/5 as 305 and 12/31 as 1231. An equal start
    // and end is allowed, and a range never wraps past the year's end.
    if (em * 100 + ed < sm * 100 + sd) {
        warn(this, "终止日期不能小于起始日期,请重新输入!");
        return;
    }
    // The results change only after every check has passed; m_bLunar was already set by
    // readControls.
    m_nStartMonth = sm;
    m_nStartDay = sd;
    m_nEndMonth = em;
    m_nEndDay = ed;
    accept();
}
