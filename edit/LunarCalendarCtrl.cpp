#include "edit/LunarCalendarCtrl.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Each cell holds the day on its first line and the lunar day, in a smaller
// but readable face, on its second.
constexpr int kCellW = 34, kCellH = 32, kGridTop = 26, kGridLeft = 2;
// The picker's "today" line sits under the calendar (2 + its height + 4).
constexpr int kTodayFrameTop = 2 + kGridTop + 6 * kCellH + 2 + 4;
const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};
// The first day of a lunar month shows the month's own two-character name, so
// the eleventh and twelfth months never read like the days 十一 and 十二.
const char* const kMonthStarts[12] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                      "七月", "八月", "九月", "十月", "冬月", "腊月"};

QFont lunarFont(const QFont& base) {
    QFont f = base;
    f.setPixelSize(11);
    return f;
}
} // namespace

QString calendarCellLunarText(const LunarDate& l) {
    if (l.month < 1 || l.month > 12 || l.day < 1)
        return {};
    if (l.day == 1)
        return toQString(kMonthStarts[l.month - 1]);
    return toQString(lunarDayText(l.day));
}

CYearBox::CYearBox(QWidget* parent) : QSpinBox(parent) {
    setRange(kLunarFirstYear, kLunarLastYear);
}

QValidator::State CYearBox::validate(QString& text, int&) const {
    // Digits only, at most four; a year outside the range is clamped when the
    // box is left, not refused while it is typed.
    if (text.isEmpty())
        return QValidator::Intermediate;
    if (text.size() > 4)
        return QValidator::Invalid;
    for (QChar c : text)
        if (!c.isDigit())
            return QValidator::Invalid;
    const int year = text.toInt();
    return (year >= minimum() && year <= maximum()) ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

void CYearBox::fixup(QString& text) const {
    if (text.isEmpty())
        return;
    const int year = text.left(4).toInt();
    if (year <= kLunarFirstYear - 1)
        text = QString::number(kLunarFirstYear);
    else if (year > kLunarLastYear)
        text = QString::number(kLunarLastYear);
}

SimpleDate calendarToday() {
    const QDate d = QDate::currentDate(); // local time
    return clampToLunarRange({d.year(), d.month(), d.day()});
}

CLunarCalendarCtrl::CLunarCalendarCtrl(QWidget* parent) : QWidget(parent), m_date(calendarToday()) {
    setResourceId(this, kId);
    setFixedSize(kGridLeft * 2 + 7 * kCellW, kGridTop + 6 * kCellH + 2);
    setFocusPolicy(Qt::StrongFocus);
}

int CLunarCalendarCtrl::SetDate(int year, int month, int day) {
    if (year < kLunarFirstYear || year > kLunarLastYear || month < 1 || month > 12 || day < 1 ||
        day > gregorianMonthLength(year, month))
        return 0;
    m_date = {year, month, day};
    return 1;
}

QRect CLunarCalendarCtrl::cellRect(int day) const {
    const int first = weekdayOf(m_date.year, m_date.month, 1);
    const int index = first + day - 1;
    return {kGridLeft + (index % 7) * kCellW, kGridTop + (index / 7) * kCellH, kCellW - 2, kCellH};
}

int CLunarCalendarCtrl::dayAt(QPoint p) const {
    if (p.y() < kGridTop || p.x() < 0)
        return 0;
    const int column = p.x() / kCellW, row = (p.y() - kGridTop) / kCellH;
    if (column > 6)
        return 0;
    const int day = row * 7 + column - weekdayOf(m_date.year, m_date.month, 1) + 1;
    return (day >= 1 && day <= gregorianMonthLength(m_date.year, m_date.month)) ? day : 0;
}

void CLunarCalendarCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), m_dateBack);
    p.fillRect(QRect(1, 1, width() - 2, 21), m_titleBack);
    p.setPen(m_titleText);
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(kGridLeft + kCellW * i, 3, kCellW, 16), Qt::AlignCenter,
                   toQString(kWeekdays[i]));
    const QFont normal = font();
    const QFont small = lunarFont(font());
    for (int day = 1; day <= gregorianMonthLength(m_date.year, m_date.month); ++day) {
        const QRect cell = cellRect(day);
        const bool selected = day == m_date.day;
        if (selected)
            p.fillRect(cell, m_selBack);
        p.setPen(selected ? m_selText : m_dateText);
        p.setFont(normal);
        p.drawText(QRect(cell.x(), cell.y() + 1, cell.width(), kCellH / 2), Qt::AlignCenter,
                   QString::number(day));
        const LunarDate l = solarToLunar(m_date.year, m_date.month, day);
        p.setFont(small);
        // Month starts stand out in red, as printed calendars show them.
        p.setPen(selected ? m_selText : (l.day == 1 ? QColor(200, 0, 0) : QColor(100, 100, 100)));
        p.drawText(lunarTextRect(day), Qt::AlignCenter, calendarCellLunarText(l));
    }
}

QRect CLunarCalendarCtrl::lunarTextRect(int day) const {
    const QRect cell = cellRect(day);
    return {cell.x(), cell.y() + kCellH / 2, cell.width(), kCellH / 2 - 1};
}

QString CLunarCalendarCtrl::lunarTextOf(int day) const {
    return calendarCellLunarText(solarToLunar(m_date.year, m_date.month, day));
}

void CLunarCalendarCtrl::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        const int day = dayAt(e->position().toPoint());
        if (day != 0 && day != m_date.day) {
            m_date.day = day;
            update();
            emit dateSelected(m_date.year, m_date.month, day);
        }
        setFocus();
    }
    QWidget::mousePressEvent(e);
}

void CLunarCalendarCtrl::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    struct Item {
        int id;
        const char* text;
        QColor* colour;
    };
    const Item items[] = {{123, "标题背景色...", &m_titleBack},
                          {124, "标题前景色...", &m_titleText},
                          {126, "日期前景色...", &m_dateText},
                          {125, "选中区颜色...", &m_selBack}};
    for (const Item& item : items) {
        QColor* colour = item.colour;
        QAction* a = menu.addAction(toQString(item.text), this, [this, colour] {
            const QColor c = QColorDialog::getColor(*colour, this);
            if (c.isValid()) {
                *colour = c;
                update();
            }
        });
        a->setData(item.id);
    }
    menu.exec(e->globalPos());
}

CLunarDatePicker::CLunarDatePicker(QWidget* parent) : QWidget(parent) {
    setResourceId(this, kId);
    m_calendar = new CLunarCalendarCtrl(this);
    m_year = new CYearBox(this);
    setResourceId(m_year, kYearId);
    m_month = new QComboBox(this);
    setResourceId(m_month, kMonthId);
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(toQString(lunarMonthText(m, false)));
    m_today = new QPushButton(toQString("今天"), this);
    setResourceId(m_today, kTodayId);
    m_today->setAutoDefault(false);
    m_year->setGeometry(2, 2, 90, 22);
    m_month->setGeometry(2, 26, 90, 22);
    m_calendar->move(106, 2);
    const int right = m_calendar->geometry().right();
    m_today->setGeometry(right - 73, kTodayFrameTop + 36, 73, 24);
    setFixedSize(right + 6, kTodayFrameTop + 66);
    syncBoxes();
    connect(m_calendar, &CLunarCalendarCtrl::dateSelected, this, [this] { update(); });
    connect(m_month, &QComboBox::currentIndexChanged, this, &CLunarDatePicker::onMonthChanged);
    connect(m_year, &QSpinBox::valueChanged, this, &CLunarDatePicker::onYearChanged);
    connect(m_today, &QPushButton::clicked, this, &CLunarDatePicker::onToday);
}

void CLunarDatePicker::setDate(const SimpleDate& d) {
    const SimpleDate c = clampToLunarRange(d);
    m_calendar->SetDate(c.year, c.month, c.day);
    syncBoxes();
    m_calendar->update();
    update();
}

void CLunarDatePicker::syncBoxes() {
    m_syncing = true;
    m_year->setValue(m_calendar->GetDate().year);
    m_month->setCurrentIndex(m_calendar->GetDate().month - 1);
    m_syncing = false;
}

void CLunarDatePicker::onMonthChanged(int index) {
    const SimpleDate d = m_calendar->GetDate();
    if (m_syncing || index < 0 || index + 1 == d.month)
        return;
    m_calendar->SetDate(d.year, index + 1,
                        std::min(d.day, gregorianMonthLength(d.year, index + 1)));
    m_calendar->update();
    update();
}

void CLunarDatePicker::onYearChanged(int year) {
    const SimpleDate d = m_calendar->GetDate();
    if (m_syncing || year == d.year)
        return;
    m_calendar->SetDate(year, d.month, std::min(d.day, gregorianMonthLength(year, d.month)));
    m_calendar->update();
    update();
}

void CLunarDatePicker::onToday() {
    const SimpleDate t = calendarToday();
    if (t == m_calendar->GetDate())
        return;
    setDate(t);
}

void CLunarDatePicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    const int rule = kTodayFrameTop + 28;
    p.drawLine(1, rule, width() - 1, rule);
    p.drawLine(96, 1, 96, rule);
    p.setPen(Qt::white);
    p.drawLine(1, rule + 1, width() - 1, rule + 1);
    p.drawLine(97, 1, 97, rule);
    p.setPen(palette().color(QPalette::WindowText));
    const SimpleDate d = m_calendar->GetDate();
    int term = 0;
    const LunarDate l = solarToLunar(d.year, d.month, d.day, &term);
    p.drawText(15, 68, toQString(lunarYearText(l.year)));
    p.drawText(30, 88, toQString(lunarMonthText(l.month, true)));
    p.drawText(46, 108, toQString(lunarDayText(l.day)));
    if (term != 0)
        p.drawText(15, 148, toQString("今日 " + solarTermName(term)));
    const SimpleDate t = calendarToday();
    const QRect frame(m_calendar->x(), kTodayFrameTop, m_calendar->width(), 22);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    char today[64];
    std::snprintf(today, sizeof today, "今天：%4d年%2d月%2d日", t.year, t.month, t.day);
    p.drawText(frame.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, toQString(today));
}

CCalendarDlg::CCalendarDlg(QWidget* parent) : QDialog(parent) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("日历(公历+农历)1901-2050"));
    m_picker = new CLunarDatePicker(this);
    auto* ok = new QPushButton(toQString("确定"), this);
    setResourceId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取消"), this);
    setResourceId(cancel, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picker);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CCalendarDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCalendarDlg::onOk() {
    const SimpleDate d = m_picker->calendar()->GetDate();
    const LunarDate l = solarToLunar(d.year, d.month, d.day);
    m_solarYear = d.year;
    m_solarMonth = d.month;
    m_solarDay = d.day;
    m_lunarYear = l.year;
    m_lunarMonth = l.month;
    m_lunarDay = l.day;
    accept();
}
