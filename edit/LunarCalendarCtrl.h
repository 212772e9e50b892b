#pragma once
// The month grid with lunar days, the date picker around it and the calendar
// dialog (1901-2050) that the birthday and anniversary entries open.
#include "data/LunarCalendar.h"

#include <QColor>
#include <QDialog>
#include <QSpinBox>
#include <QWidget>

class QComboBox;
class QPushButton;

// Today by the local clock, kept within the calendar's range.
SimpleDate calendarToday();

// The year box: digits only; a year typed outside 1901-2050 becomes the
// nearest end of the range when the box is left.
class CYearBox : public QSpinBox {
    Q_OBJECT
public:
    explicit CYearBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class CLunarCalendarCtrl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kId = 130;
    explicit CLunarCalendarCtrl(QWidget* parent = nullptr);

    // 1 when the date lies in 1901-2050 and is a real day; else 0 and nothing changes.
    int SetDate(int year, int month, int day);
    SimpleDate GetDate() const { return m_date; }
    // The day of the cell under a point, 0 for none.
    int dayAt(QPoint p) const;
    // A day's cell, 32 x 20, where its number and lunar picture are drawn.
    QRect cellRect(int day) const;
    // The picture of a day's lunar date: the lunar month's on the first day
    // of one (a leap month's is the month it repeats), else the lunar day's.
    int lunarImageId(int day) const;

signals:
    void dateSelected(int year, int month, int day);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QPoint clientOrigin() const;

    SimpleDate m_date;
    QColor m_dateBack{255, 255, 255}, m_dateText{0, 0, 0}, m_selBack{150, 150, 230},
        m_selText{255, 255, 255}, m_titleBack{190, 70, 70}, m_titleText{255, 255, 0};
};

class CLunarDatePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kId = 122, kMonthId = 127, kYearId = 128, kTodayId = 129;
    explicit CLunarDatePicker(QWidget* parent = nullptr);
    CLunarCalendarCtrl* calendar() const { return m_calendar; }
    QSpinBox* yearBox() const { return m_year; }
    QComboBox* monthList() const { return m_month; }
    void setDate(const SimpleDate& d);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onMonthChanged(int index);
    void onYearChanged(int year);
    void onToday();
    void syncBoxes();

    CLunarCalendarCtrl* m_calendar = nullptr;
    QSpinBox* m_year = nullptr;
    QComboBox* m_month = nullptr;
    QPushButton* m_today = nullptr;
    bool m_syncing = false;
};

class CCalendarDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 282;
    explicit CCalendarDlg(QWidget* parent = nullptr);
    int DoModal() { return exec(); }
    CLunarDatePicker* picker() const { return m_picker; }

    int m_solarYear = 0, m_solarMonth = 0, m_solarDay = 0;
    int m_lunarYear = 0, m_lunarMonth = 0, m_lunarDay = 0;

private:
    void onOk();
    CLunarDatePicker* m_picker = nullptr;
};
