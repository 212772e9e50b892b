#include "edit/LunarCalendarCtrl.h"

#include "lists/AutoCompleteCombo.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>
#include <initializer_list>
#include <memory>

namespace {
// The grid in client coordinates: six rows of seven cells under the title
// band; the control's sunken edge lies around the client area.
constexpr int kCellW = 32, kCellH = 20, kGridTop = 26, kGridLeft = 2;
constexpr int kEdge = 2, kWidth = 228, kHeight = 150;
// The lunar picture's place in a cell.
constexpr int kImageX = 17, kImageY = 2;
// The picker: its size, the grooves and the today line.
constexpr int kPickerW = 340, kPickerH = 214, kGrooveY = 179, kGrooveX = 96;
// The picker's raised dialog frame; what lies inside it is the picker's
// client area, where its children and drawings are placed.
constexpr int kPickerFrame = 3;
constexpr int kPickerClientW = kPickerW - 2 * kPickerFrame;
const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};

// The picker's face; a system without it takes its nearest Roman face.
QFont pickerFont() {
    QFont f(QStringLiteral("Disp Font"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(13);
    f.setWeight(QFont::Normal);
    return f;
}

// The month list: its dropped list reaches down to the given y of its
// parent, with a scroll bar for the months it cannot hold.
class MonthList : public QComboBox {
public:
    MonthList(QWidget* parent, int listBottom) : QComboBox(parent), m_listBottom(listBottom) {
        dropListBelow(this);
    }
    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        if (!popup || popup == window())
            return;
        const QPoint below = mapToGlobal(QPoint(0, height()));
        const int bottom = parentWidget()->mapToGlobal(QPoint(0, m_listBottom)).y();
        popup->setGeometry(QRect(below, QSize(width(), std::max(bottom - below.y(), 20))));
        // The list was scrolled for the height it first had.
        view()->doItemsLayout();
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::EnsureVisible);
    }

private:
    int m_listBottom;
};

// The selected cell's picture: the image inverted, then ORed with the cell.
QImage mergedOn(const QImage& image, const QColor& cell) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const QRgb back = cell.rgb();
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = (~line[x] | back) | 0xff000000u;
    }
    return out;
}
} // namespace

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
    // 0 to 9 only: other scripts' digits (full-width ones) read as no year.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QValidator::Invalid;
    const int year = text.toInt();
    return (year >= minimum() && year <= maximum()) ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
}

void CYearBox::wheelEvent(QWheelEvent* event) {
    // An edit: the wheel steps no year.
    event->ignore();
}

void CYearBox::keyPressEvent(QKeyEvent* event) {
    // Only digits are typed here; Backspace is dropped with the rest,
    // Delete still works. The box is an edit, so no key steps the year: only
    // the arrows beside it do.
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return;
    default: break;
    }
    QSpinBox::keyPressEvent(event);
}

void CYearBox::contextMenuEvent(QContextMenuEvent* event) {
    // The edit's own menu: no entry steps the year.
    const std::unique_ptr<QMenu> menu(lineEdit()->createStandardContextMenu());
    menu->exec(event->globalPos());
}

void CYearBox::fixup(QString& text) const {
    // An emptied box reads as 0: a year of 1900 or less.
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
    setFixedSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
}

QPoint CLunarCalendarCtrl::clientOrigin() const {
    return {kEdge, kEdge};
}

int CLunarCalendarCtrl::SetDate(int year, int month, int day) {
    if (year < kLunarFirstYear || year > kLunarLastYear || month < 1 || month > 12 || day < 1 ||
        day > gregorianMonthLength(year, month))
        return 0;
    m_date = {year, month, day};
    return 1;
}

QRect CLunarCalendarCtrl::cellRect(int day) const {
    const int index = weekdayOf(m_date.year, m_date.month, 1) + day - 1;
    return QRect(kGridLeft + (index % 7) * kCellW, kGridTop + (index / 7) * kCellH, kCellW, kCellH)
        .translated(clientOrigin());
}

int CLunarCalendarCtrl::dayAt(QPoint p) const {
    // The edge is no part of the client area: a click there is none.
    const QPoint c = p - clientOrigin();
    if (c.x() < 0 || c.y() < 0 || c.x() >= kWidth - 2 * kEdge || c.y() >= kHeight - 2 * kEdge)
        return 0;
    const int column = c.x() / kCellW;
    const int row = (c.y() - kGridTop) / kCellH; // toward zero
    if (row < 0)
        return 0;
    const int day = row * 7 + column - weekdayOf(m_date.year, m_date.month, 1) + 1;
    return (day >= 1 && day <= gregorianMonthLength(m_date.year, m_date.month)) ? day : 0;
}

int CLunarCalendarCtrl::lunarImageId(int day) const {
    const LunarDate l = solarToLunar(m_date.year, m_date.month, day);
    if (l.month < 1 || l.month > 12 || l.day < 1 || l.day > 30)
        return 0;
    return l.day == 1 ? IDB_LUNAR_MONTH1 + l.month - 1 : IDB_LUNAR_DAY1 + l.day - 1;
}

void CLunarCalendarCtrl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The sunken client edge.
    const QRect outer = rect();
    p.setPen(QColor(128, 128, 128));
    p.drawLine(outer.topLeft(), outer.topRight());
    p.drawLine(outer.topLeft(), outer.bottomLeft());
    p.setPen(QColor(64, 64, 64));
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.topRight() + QPoint(-1, 1));
    p.drawLine(outer.topLeft() + QPoint(1, 1), outer.bottomLeft() + QPoint(1, -1));
    p.setPen(Qt::white);
    p.drawLine(outer.bottomLeft(), outer.bottomRight());
    p.drawLine(outer.topRight(), outer.bottomRight());
    p.setPen(QColor(212, 208, 200));
    p.drawLine(outer.bottomLeft() + QPoint(1, -1), outer.bottomRight() + QPoint(-1, -1));
    p.drawLine(outer.topRight() + QPoint(-1, 1), outer.bottomRight() + QPoint(-1, -1));

    const QSize client(kWidth - 2 * kEdge, kHeight - 2 * kEdge);
    p.setClipRect(QRect(clientOrigin(), client));
    p.translate(clientOrigin());
    p.fillRect(QRect(QPoint(0, 0), client), Qt::white);
    p.fillRect(QRect(1, 1, client.width() - 2, 20), m_titleBack);
    p.setFont(font());
    p.setPen(m_titleText);
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(9 + kCellW * i, 3, kCellW, 18), Qt::AlignLeft | Qt::AlignTop,
                   toQString(kWeekdays[i]));
    char number[16];
    for (int day = 1; day <= gregorianMonthLength(m_date.year, m_date.month); ++day) {
        const QRect cell = cellRect(day).translated(-clientOrigin());
        const int x = cell.x(), y = cell.y();
        const bool selected = day == m_date.day;
        if (selected)
            p.fillRect(QRect(x - 1, y, 30, 20), m_selBack);
        std::snprintf(number, sizeof number, "%2d", day);
        const QString text = QString::fromLatin1(number);
        const QRect at(x, y + 2, kImageX, kCellH - 2);
        if (!selected)
            p.fillRect(p.boundingRect(at, Qt::AlignLeft | Qt::AlignTop, text), m_dateBack);
        p.setPen(selected ? m_selText : m_dateText);
        p.drawText(at, Qt::AlignLeft | Qt::AlignTop, text);
        const QImage image = LoadResBitmap(lunarImageId(day));
        if (!image.isNull())
            p.drawImage(x + kImageX, y + kImageY, selected ? mergedOn(image, m_selBack) : image);
    }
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
            // The colour dialog starts on no colour of its own (black).
            const QColor c = QColorDialog::getColor(Qt::black, this);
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
    // The list box spans y 26 to 180 of the client area, its list included.
    m_month = new MonthList(this, kPickerFrame + 180);
    setResourceId(m_month, kMonthId);
    takeDesktopComboKeys(m_month);
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(toQString(lunarMonthText(m, false)));
    m_today = new QPushButton(toQString("今天"), this);
    setResourceId(m_today, kTodayId);
    // The picker's face is its own and the calendar's; the boxes and the
    // button keep the dialog's.
    for (QWidget* child : std::initializer_list<QWidget*>{m_year, m_month, m_today})
        child->setFont(font());
    setFont(pickerFont());
    setFixedSize(kPickerW, kPickerH);
    const QPoint client(kPickerFrame, kPickerFrame);
    m_year->setGeometry(QRect(2, 2, 90, 22).translated(client));
    m_month->setGeometry(QRect(2, 26, 90, 22).translated(client));
    m_calendar->move(QPoint(kPickerClientW / 2 - 64, 2) + client);
    m_today->setGeometry(QRect(255, 184, 73, 22).translated(client));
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
    // The dialog frame: a raised edge (light and white above and left, dark
    // grey and grey below and right), then one line of the face colour.
    const QColor face = palette().color(QPalette::Button);
    const QRect outer = rect();
    p.setPen(face.lighter(105));
    p.drawLine(outer.topLeft(), outer.topRight() - QPoint(1, 0));
    p.drawLine(outer.topLeft(), outer.bottomLeft() - QPoint(0, 1));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(outer.bottomLeft(), outer.bottomRight());
    p.drawLine(outer.topRight(), outer.bottomRight());
    const QRect inner = outer.adjusted(1, 1, -1, -1);
    p.setPen(Qt::white);
    p.drawLine(inner.topLeft(), inner.topRight() - QPoint(1, 0));
    p.drawLine(inner.topLeft(), inner.bottomLeft() - QPoint(0, 1));
    p.setPen(QColor(128, 128, 128));
    p.drawLine(inner.bottomLeft(), inner.bottomRight());
    p.drawLine(inner.topRight(), inner.bottomRight());
    p.setPen(face);
    p.drawRect(outer.adjusted(2, 2, -3, -3));
    const QRect client = outer.adjusted(kPickerFrame, kPickerFrame, -kPickerFrame, -kPickerFrame);
    p.setClipRect(client);
    p.translate(client.topLeft());
    // Two sunken grooves: under the boxes and the calendar, and right of the boxes.
    p.fillRect(QRect(1, kGrooveY, client.width(), 1), QColor(128, 128, 128));
    p.fillRect(QRect(1, kGrooveY + 1, client.width(), 1), Qt::white);
    p.fillRect(QRect(kGrooveX, 1, 1, kGrooveY + 1), QColor(128, 128, 128));
    p.fillRect(QRect(kGrooveX + 1, 1, 1, kGrooveY + 1), Qt::white);
    const SimpleDate d = m_calendar->GetDate();
    int term = 0;
    const LunarDate l = solarToLunar(d.year, d.month, d.day, &term);
    // Each text on the picker's ground, so a shorter one covers a longer one.
    const QColor back = palette().color(QPalette::Window);
    auto text = [&](int x, int y, const QString& t) {
        const QRect at = p.boundingRect(QRect(x, y, 0, 0), Qt::AlignLeft | Qt::AlignTop, t);
        p.fillRect(at, back);
        p.drawText(at, Qt::AlignLeft | Qt::AlignTop, t);
    };
    p.setPen(palette().color(QPalette::WindowText));
    text(15, 55, toQString(lunarYearText(l.year)));
    text(38, 75, toQString(lunarMonthText(l.month, true)));
    text(54, 95, toQString(lunarDayText(l.day)));
    text(15, 135, term != 0 ? toQString("今日 " + solarTermName(term)) : QString(9, u' '));
    // The today line in its sunken frame.
    const QRect frame(102, 155, 227, 22);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(Qt::white);
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
    p.setPen(palette().color(QPalette::WindowText));
    const SimpleDate t = calendarToday();
    char today[64];
    std::snprintf(today, sizeof today, "今天：%4d年%2d月%2d日", t.year, t.month, t.day);
    p.drawText(QRect(106, 159, frame.right() - 106, 18), Qt::AlignLeft | Qt::AlignTop,
               toQString(today));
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
