#pragma once
// Gregorian to Chinese lunar dates for 1901-2050, the 24 solar terms and the
// names of lunar years, months and days. Plain functions over constant tables.
// A date outside 1901-01-01..2050-12-31, or one that is no real day, has no
// lunar date: the conversions give {0, 0, 0} for it.

#include <cstdint>
#include <string>

namespace lunar_tables {
extern const std::uint16_t kMonthWords[150];
extern const std::uint8_t kLeapMonths[75];
extern const std::uint8_t kSolarTerms[1800];
} // namespace lunar_tables

constexpr int kLunarFirstYear = 1901;
constexpr int kLunarLastYear = 2050;

struct SimpleDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const SimpleDate&, const SimpleDate&) = default;
};

// Lunar date; `month` of a day in a leap month is the month it repeats.
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

struct LunarMonthLengths {
    int days = 0;     // 29 or 30
    int leapDays = 0; // days of the leap month that follows, 0 when none
};

bool isGregorianLeapYear(int year);
int gregorianMonthLength(int year, int month);
int weekdayOf(int year, int month, int day); // 0 = Sunday
std::int32_t daysSince(const SimpleDate& date, const SimpleDate& base);
int lunarLeapMonth(int lunarYear);
LunarMonthLengths lunarMonthLengths(int lunarYear, int month);
int lunarYearLength(int lunarYear);
LunarDate lunarDateFromDays(std::int32_t daysSince1901);
int solarTermOfDay(int year, int month, int day); // 0 or 1..24
// Lunar date of a Gregorian date; the solar-term index of the day (0 for none)
// goes to *solarTerm when given.
LunarDate solarToLunar(int year, int month, int day, int* solarTerm = nullptr);

// Texts (GBK).
std::string lunarYearText(int lunarYear);          // "庚子 鼠年"
std::string lunarMonthText(int month, bool lunar); // three double-byte characters
std::string lunarDayText(int day);                 // two double-byte characters
std::string solarTermName(int index);              // 1..24, empty otherwise
std::string zodiacOfYear(int lunarYear);           // "鼠" ...

// Clamps a date into 1901-01-01..2050-12-31 and its day into its month.
SimpleDate clampToLunarRange(SimpleDate date);
