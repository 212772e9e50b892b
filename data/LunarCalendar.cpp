/*
 * Converts Gregorian dates to lunar dates and names them in Chinese. daysSince turns a date into a
 * day count. lunarDateFromDays then walks the year and month lengths that lunarMonthLengths reads
 * from the lunar_tables words and leap-month nibbles, which cover only kLunarFirstYear to
 * kLunarLastYear. solarToLunar checks the date first and asks solarTermOfDay for any term on that
 * day.
 */
#include "data/LunarCalendar.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 12> kDaysBeforeMonth{0,   31,  59,  90,  120, 151,
                                               181, 212, 243, 273, 304, 334};

const char* const kStems[10] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
const char* const kBranches[12] = {"子", "丑", "寅", "卯", "辰", "巳",
                                   "午", "未", "申", "酉", "戌", "亥"};
const char* const kAnimals[12] = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                  "马", "羊", "猴", "鸡", "狗", "猪"};
const char* const kMonthDigits[10] = {"正", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const char* const kDayPrefixes[4] = {"初", "十", "廿", "三"};
const char* const kDayDigits[10] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
const char* const kSolarTerms[24] = {
    "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
    "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};

bool inTables(int lunarYear) {
    return lunarYear >= kLunarFirstYear && lunarYear <= kLunarLastYear;
}

std::int32_t dayOfYear(int year, int month, int day) {
    // A month outside 1..12 counts from the year's start rather than reading
    // past the table.
    const int m = std::clamp(month, 1, 12);
    return kDaysBeforeMonth[static_cast<std::size_t>(m - 1)] +
           (m > 2 ? isGregorianLeapYear(year) : 0) + day;
}

} // namespace

bool isGregorianLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int gregorianMonthLength(int year, int month) {
    switch (month) {
    case 2: return 28 + isGregorianLeapYear(year);
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    default: return 0;
    }
}

int weekdayOf(int year, int month, int day) {
    // 0 is Sunday. For 2000-01-01, c is 1999 and w = 4 + 499 + 4 - 19 + 1 + 0 = 489, and 489 mod 7
    // is 6, a Saturday.
    static constexpr std::array<int, 12> offsets{0, 3, 3, 6, 1, 4, 6, 2, 5, 0, 3, 5};
    if (month < 1 || month > 12)
        return 0;
    const std::int32_t c = year - 1;
    std::int32_t w =
        c % 7 + c / 4 + c / 400 - c / 100 + day + offsets[static_cast<std::size_t>(month - 1)];
    if (month > 2 && isGregorianLeapYear(year))
        ++w;
    return static_cast<int>(((w % 7) + 7) % 7);
}

std::int32_t daysSince(const SimpleDate& d, const SimpleDate& b) {
    const std::int32_t y1 = d.year - 1, y0 = b.year - 1;
    // The leap days between the years are the difference of the leap-year counts up to year - 1 on
    // each side. The day-of-year difference then corrects within the years, so equal dates give 0.
    return (d.year - b.year) * 365 + (y1 / 4 - y0 / 4) - (y1 / 100 - y0 / 100) +
           (y1 / 400 - y0 / 400) + dayOfYear(d.year, d.month, d.day) -
           dayOfYear(b.year, b.month, b.day);
}

int lunarLeapMonth(int lunarYear) {
    if (!inTables(lunarYear))
        return 0;
    const int i = lunarYear - kLunarFirstYear;
    const std::uint8_t b = lunar_tables::kLeapMonths[i / 2];
    // Two years share a byte: the even offset is in the high nibble and the odd one in the low
    // nibble. 0 means no leap month.
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

LunarMonthLengths lunarMonthLengths(int lunarYear, int month) {
    if (month < 1 || month > 12)
        return {};
    if (!inTables(lunarYear))
        return {30, 0};
    const std::uint16_t word = lunar_tables::kMonthWords[lunarYear - kLunarFirstYear];
    const int leap = lunarLeapMonth(lunarYear);
    // Month 1 reads bit 15 and month 12 reads bit 4. The leap month's length sits in the bit just
    // below its month, so every later month shifts down one bit.
    int bit = 16 - month;
    if (leap != 0 && month > leap)
        --bit;
    LunarMonthLengths r;
    r.days = ((word >> bit) & 1) ? 30 : 29;
    if (leap != 0 && month == leap)
        r.leapDays = ((word >> (bit - 1)) & 1) ? 30 : 29;
    return r;
}

int lunarYearLength(int lunarYear) {
    int total = 0;
    for (int m = 1; m <= 12; ++m) {
        const LunarMonthLengths l = lunarMonthLengths(lunarYear, m);
        total += l.days + l.leapDays;
    }
    return total;
}

LunarDate lunarDateFromDays(std::int32_t n) {
    // Days before 1901-01-01 or after 2050-12-31 have no lunar date here.
    if (n < 0 || n > daysSince({kLunarLastYear, 12, 31}, {kLunarFirstYear, 1, 1}))
        return {};
    // 1901-01-01 is the 11th day of the 11th month of 1900; the new year of
    // 1901 falls on day 49.
    if (n <= 48) {
        // For example, n 18 is the 29th of the 11th month, and n 19 is the 1st of the 12th.
        if (n <= 18)
            return {1900, 11, static_cast<int>(n) + 11};
        return {1900, 12, static_cast<int>(n) - 18};
    }
    n -= 49;
    int year = kLunarFirstYear;
    while (year < kLunarLastYear && n >= lunarYearLength(year)) {
        n -= lunarYearLength(year);
        ++year;
    }
    const int leap = lunarLeapMonth(year);
    int month = 1;
    // The walk stops at month 12, so any days left over land in that month.
    while (month < 12) {
        const LunarMonthLengths l = lunarMonthLengths(year, month);
        if (n < l.days)
            break;
        n -= l.days;
        if (month == leap) {
            if (n < l.leapDays)
                break;
            n -= l.leapDays;
        }
        ++month;
    }
    return {year, month, static_cast<int>(n) + 1};
}

int solarTermOfDay(int year, int month, int day) {
    if (year < kLunarFirstYear || year > kLunarLastYear || month < 1 || month > 12)
        return 0;
    const std::uint8_t b = lunar_tables::kSolarTerms[(year - kLunarFirstYear) * 12 + month - 1];
    // The high nibble says how many days before the 15th the month's first term falls. The low
    // nibble says how many days after the 15th the second term falls.
    const int candidate = day < 15 ? 15 - (b >> 4) : 15 + (b & 0x0F);
    if (day != candidate)
        return 0;
    // Terms are numbered from 1 in kSolarTerms order: a January term on or before the 15th gives
    // 1, one after it gives 2.
    return day <= 15 ? 2 * month - 1 : 2 * month;
}

LunarDate solarToLunar(int year, int month, int day, int* solarTerm) {
    if (solarTerm)
        *solarTerm = 0;
    if (year < kLunarFirstYear || year > kLunarLastYear || month < 1 || month > 12 || day < 1 ||
        day > gregorianMonthLength(year, month))
        return {};
    if (solarTerm)
        *solarTerm = solarTermOfDay(year, month, day);
    return lunarDateFromDays(daysSince({year, month, day}, {1901, 1, 1}));
}

std::string lunarYearText(int y) {
    // For 1984, (1984 - 4) mod 10 and mod 12 are both 0, which gives 甲子 鼠年. The + 10 and + 12 keep
    // the index non-negative for years before 4.
    const int s = ((y - 4) % 10 + 10) % 10;
    const int b = ((y - 4) % 12 + 12) % 12;
    return std::string(kStems[s]) + kBranches[b] + " " + kAnimals[b] + "年";
}

std::string zodiacOfYear(int y) {
    return kAnimals[((y - 4) % 12 + 12) % 12];
}

std::string lunarMonthText(int m, bool lunar) {
    // The full-width space pads the two-character names to the width of 十一月. Any m outside 1..11
    // falls through to 十二月.
    if (!lunar && m == 1)
        return "　一月";
    if (m >= 1 && m <= 10)
        return std::string("　") + kMonthDigits[m - 1] + "月";
    if (m == 11)
        return "十一月";
    return "十二月";
}

std::string lunarDayText(int d) {
    // These are special cases because the tables would make 20 into 十十 and 30 into 廿十. For
    // example, 11 gives 十一 and 21 gives 廿一.
    if (d == 20)
        return "二十";
    if (d == 30)
        return "三十";
    if (d < 1 || d > 30)
        return {};
    return std::string(kDayPrefixes[(d - 1) / 10]) + kDayDigits[(d - 1) % 10];
}

std::string solarTermName(int index) {
    return (index >= 1 && index <= 24) ? kSolarTerms[index - 1] : std::string();
}

SimpleDate clampToLunarRange(SimpleDate d) {
    if (d.year < kLunarFirstYear)
        return {kLunarFirstYear, 1, 1};
    if (d.year > kLunarLastYear)
        return {kLunarLastYear, 12, 31};
    // Month is clamped before day, so February 30 of a common year becomes February 28.
    d.month = std::clamp(d.month, 1, 12);
    d.day = std::clamp(d.day, 1, gregorianMonthLength(d.year, d.month));
    return d;
}
