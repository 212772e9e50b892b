/*
 * Checks the lunar-calendar layer over 1901 to 2050. It covers packed table words, leap months and
 * year lengths; known solar dates with their lunar dates and solar terms; day counts and weekdays;
 * names, clamping and out-of-range input. The nextDay helper drives the day-by-day walks. When a
 * program named lunar is on PATH, the last walk also sends probes to it from four parallel
 * workers. Any disagreement fails the test unless it lies in a listed range of days.
 */
#include "data/LunarCalendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Advances one Gregorian day and carries into the month and year, with gregorianMonthLength
// marking each month's end: 1900-02-28 becomes 1900-03-01, but 2000-02-28 becomes 2000-02-29.
SimpleDate nextDay(SimpleDate d) {
    if (++d.day > gregorianMonthLength(d.year, d.month)) {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

TEST(LunarCalendar, TablesKeepTheirEncoding) {
    struct Row {
        int year;
        std::uint16_t word;
        int leap;
        int days;
    };
    // Each row ties a year's word in kMonthWords (indexed from 1901) to its leap month, 0 meaning
    // none, and to its total days: the three years with a leap month total 384 days, 1901 without
    // one 354.
    for (const Row& r : {Row{1901, 0x4AE0, 0, 354}, Row{2001, 0xD4A8, 4, 384},
                         Row{2017, 0x52B8, 6, 384}, Row{2050, 0x55B0, 3, 384}}) {
        SCOPED_TRACE(r.year);
        EXPECT_EQ(lunar_tables::kMonthWords[r.year - 1901], r.word);
        EXPECT_EQ(lunarLeapMonth(r.year), r.leap);
        EXPECT_EQ(lunarYearLength(r.year), r.days);
    }
    EXPECT_EQ(lunarLeapMonth(1903), 5);
    EXPECT_EQ(lunarLeapMonth(1906), 4);
    EXPECT_EQ(lunarLeapMonth(2047), 5);
    EXPECT_EQ(lunarLeapMonth(2033), 11);
    // A leap month's length comes back in leapDays beside the ordinary month's days, so month 4 of
    // 2001 has 30 days and its leap repeat 29; a month without a repeat reports 0 there.
    EXPECT_EQ(lunarMonthLengths(2001, 4).days, 30);
    EXPECT_EQ(lunarMonthLengths(2001, 4).leapDays, 29);
    EXPECT_EQ(lunarMonthLengths(2001, 5).leapDays, 0);
    EXPECT_EQ(lunarMonthLengths(1900, 3).days, 30);
    const std::uint8_t terms1901[12] = {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97,
                                        0x78, 0x79, 0x79, 0x69, 0x78, 0x77};
    const std::uint8_t terms2020[12] = {0x95, 0xB4, 0xA5, 0xB4, 0xA5, 0xA6,
                                        0x97, 0x87, 0x87, 0x78, 0x87, 0x86};
    // kSolarTerms holds 12 bytes per year from 1901, so year y's month m sits at (y - 1901) * 12 +
    // m; 2020 starts at index 1428.
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(lunar_tables::kSolarTerms[m], terms1901[m]) << m;
        EXPECT_EQ(lunar_tables::kSolarTerms[(2020 - 1901) * 12 + m], terms2020[m]) << m;
    }
}

TEST(LunarCalendar, ConvertsTheKnownDates) {
    struct Case {
        SimpleDate solar;
        LunarDate lunar;
        int term;
    };
    // Each case is a solar date, its lunar date and the solar term on that day, 0 for none; terms
    // count 1 to 24 through the year, so 1 falls in early January and 24 in late December.
    const Case cases[] = {
        {{1901, 1, 1}, {1900, 11, 11}, 0},   {{1901, 1, 18}, {1900, 11, 28}, 0},
        {{1901, 1, 20}, {1900, 12, 1}, 0},   {{1901, 2, 19}, {1901, 1, 1}, 4},
        {{2020, 1, 25}, {2020, 1, 1}, 0},    {{2020, 5, 23}, {2020, 4, 1}, 0},
        {{2023, 3, 22}, {2023, 2, 1}, 0},    {{2020, 2, 4}, {2020, 1, 11}, 3},
        {{2020, 12, 21}, {2020, 11, 7}, 24}, {{2021, 1, 5}, {2020, 11, 22}, 1},
        {{2020, 2, 15}, {2020, 1, 22}, 0},   {{2050, 1, 23}, {2050, 1, 1}, 0},
        {{2050, 12, 31}, {2050, 11, 18}, 0}, {{2050, 4, 21}, {2050, 3, 1}, 0},
        {{2050, 5, 21}, {2050, 4, 1}, 10},   {{1901, 1, 6}, {1900, 11, 16}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.solar.year << '-' << c.solar.month << '-' << c.solar.day);
        // Starting at -1 proves that solarToLunar writes 0 on a day without a term instead of
        // leaving the value untouched.
        int term = -1;
        EXPECT_EQ(solarToLunar(c.solar.year, c.solar.month, c.solar.day, &term), c.lunar);
        EXPECT_EQ(term, c.term);
    }
    EXPECT_EQ(weekdayOf(2000, 1, 1), 6);
    EXPECT_EQ(weekdayOf(1901, 1, 1), 2);
    // daysSince(a, b) is a minus b in days: 31 days of January plus 18 gives 49 from 1901-01-01 to
    // 1901-02-19, and swapping the arguments negates the result.
    EXPECT_EQ(daysSince({1901, 2, 19}, {1901, 1, 1}), 49);
    EXPECT_EQ(daysSince({1901, 1, 1}, {2050, 12, 31}), -daysSince({2050, 12, 31}, {1901, 1, 1}));
    EXPECT_EQ(gregorianMonthLength(1900, 2), 28);
    EXPECT_EQ(gregorianMonthLength(2000, 2), 29);
    EXPECT_EQ(gregorianMonthLength(2001, 13), 0);
}

TEST(LunarCalendar, WeekdaysAndDayCountsFollowTheCalendar) {
    // Weekday 2 is 1901-01-01's value from the test above; each step adds one day, one to the
    // count and one weekday mod 7, so the first gap or repeat in the 54,787 days up to 2050-12-31
    // stops the test.
    SimpleDate d{1901, 1, 1};
    int weekday = 2;
    for (std::int32_t n = 0; d.year <= 2050; ++n, d = nextDay(d), weekday = (weekday + 1) % 7) {
        ASSERT_EQ(daysSince(d, {1901, 1, 1}), n);
        ASSERT_EQ(weekdayOf(d.year, d.month, d.day), weekday)
            << d.year << '-' << d.month << '-' << d.day;
    }
}

TEST(LunarCalendar, NamesYearsMonthsAndDays) {
    EXPECT_EQ(lunarYearText(1901), "辛丑 牛年");
    EXPECT_EQ(lunarYearText(2020), "庚子 鼠年");
    // The one- and two-character month names take a leading full-width space, so every name is
    // three characters wide; the flag switches between two names for month 1.
    EXPECT_EQ(lunarMonthText(1, true), "　正月");
    EXPECT_EQ(lunarMonthText(1, false), "　一月");
    EXPECT_EQ(lunarMonthText(2, false), "　二月");
    EXPECT_EQ(lunarMonthText(10, true), "　十月");
    EXPECT_EQ(lunarMonthText(11, true), "十一月");
    EXPECT_EQ(lunarMonthText(12, false), "十二月");
    const std::pair<int, const char*> days[] = {{1, "初一"},  {10, "初十"}, {11, "十一"},
                                                {19, "十九"}, {20, "二十"}, {21, "廿一"},
                                                {29, "廿九"}, {30, "三十"}};
    for (const auto& [day, text] : days)
        EXPECT_EQ(lunarDayText(day), text) << day;
    EXPECT_EQ(solarTermName(3), "立春");
    EXPECT_EQ(solarTermName(24), "冬至");
    EXPECT_EQ(solarTermName(1), "小寒");
    // Term 0 stands for no term and names as the empty string.
    EXPECT_EQ(solarTermName(0), "");
}

TEST(LunarCalendar, ClampsDatesIntoItsRange) {
    // Years outside the table clamp to its first or last day, a day past the month's end drops to
    // that month's last day, and a month or day of 0 rises to 1.
    EXPECT_EQ(clampToLunarRange({1800, 5, 5}), (SimpleDate{1901, 1, 1}));
    EXPECT_EQ(clampToLunarRange({2099, 5, 5}), (SimpleDate{2050, 12, 31}));
    EXPECT_EQ(clampToLunarRange({2001, 2, 29}), (SimpleDate{2001, 2, 28}));
    EXPECT_EQ(clampToLunarRange({2000, 0, 0}), (SimpleDate{2000, 1, 1}));
}

// Every year has each solar term exactly once, in order.
TEST(LunarCalendar, EveryYearHasTwentyFourSolarTermsInOrder) {
    for (int y = 1901; y <= 2050; ++y) {
        int expected = 1;
        for (SimpleDate d{y, 1, 1}; d.year == y; d = nextDay(d)) {
            // Nonzero terms must arrive as 1, 2, ... in calendar order; reaching 25 at the year's
            // end shows none was skipped or repeated.
            if (const int t = solarTermOfDay(d.year, d.month, d.day); t != 0) {
                ASSERT_EQ(t, expected++) << y;
            }
        }
        ASSERT_EQ(expected, 25) << y;
    }
}

// --- comparison with an independent converter (the "lunar" program) ---------

std::string findOracle() {
    // Empty PATH entries are skipped, and the error_code form keeps an unreadable directory from
    // throwing.
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        for (std::string dir; std::getline(dirs, dir, ':');) {
            const std::filesystem::path p = std::filesystem::path(dir) / "lunar";
            std::error_code ec;
            if (!dir.empty() && std::filesystem::is_regular_file(p, ec))
                return p.string();
        }
    }
    return {};
}

// ok is set only after a Lunar line was parsed; leap marks a month printed with the Leap suffix.
struct OracleDay {
    LunarDate date;
    bool leap = false;
    bool ok = false;
};

// Runs the oracle for one date (a command made of numbers only) and reads its
// "Lunar : 2023.2Leap.1.Zi3" line.
OracleDay askOracle(const std::string& program, const SimpleDate& d) {
    const std::string cmd = program + " " + std::to_string(d.year) + " " + std::to_string(d.month) +
                            " " + std::to_string(d.day) + " 2>/dev/null";
    OracleDay r;
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return r;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        int y = 0, m = 0, day = 0;
        char leap[8] = {};
        // The leap form is tried first; on a plain line such as 2023.2.1 the scanset meets a dot,
        // matches nothing and the call returns 2, so the plain pattern below takes over.
        if (std::sscanf(line, "Lunar : %d.%d%7[Leap].%d", &y, &m, leap, &day) == 4) {
            r = {{y, m, day}, true, true};
            break;
        }
        if (std::sscanf(line, "Lunar : %d.%d.%d", &y, &m, &day) == 3) {
            r = {{y, m, day}, false, true};
            break;
        }
    }
    ::pclose(pipe);
    return r;
}

// Months where the converter's own table starts a month one day off the day
// of the new moon in Beijing time (the new moons of 1933 and 1978 fall a few
// minutes after midnight, that of 1906 before midnight by Beijing mean time;
// those of 1954 and 1956 in the afternoon). Outside these, any difference fails.
struct DayRange {
    SimpleDate first, last;
};
constexpr DayRange kKnownDisagreements[] = {
    {{1906, 4, 23}, {1906, 5, 22}},   {{1933, 7, 22}, {1933, 8, 20}},
    {{1954, 11, 25}, {1954, 12, 24}}, {{1956, 12, 2}, {1956, 12, 31}},
    {{1978, 9, 2}, {1978, 10, 1}},
};

// Dates become day numbers from 1901-01-01, so membership in a range is an integer comparison.
bool knownDisagreement(const SimpleDate& d) {
    const SimpleDate base{1901, 1, 1};
    const std::int32_t n = daysSince(d, base);
    for (const DayRange& r : kKnownDisagreements)
        if (n >= daysSince(r.first, base) && n <= daysSince(r.last, base))
            return true;
    return false;
}

// Walks every day from 1901-01-01 to 2049-12-31 (the oracle's range). Within
// a lunar month each day must count on by one; the oracle is asked about the
// first and the last day of every month, which with the count pins every day.
// VELMORAN_LUNAR_EVERY_DAY=1 asks it about every single day instead (slow).
TEST(LunarCalendar, AgreesWithAnIndependentConverterOverTheWholeRange) {
    const std::string oracle = findOracle();
    if (oracle.empty())
        GTEST_SKIP() << "the lunar program is not installed";
    const bool everyDay = std::getenv("VELMORAN_LUNAR_EVERY_DAY") != nullptr;

    struct Probe {
        SimpleDate solar;
        LunarDate lunar;
        bool leap;
    };
    std::vector<Probe> probes;
    SimpleDate d{1901, 1, 1};
    // prev, prevLeap and prevSolar describe the day before; monthsSeenYear and lastMonth hold the
    // last month started, so a day 1 that repeats them begins a leap month.
    LunarDate prev = solarToLunar(1901, 1, 1);
    bool prevLeap = false;
    SimpleDate prevSolar = d;
    int monthsSeenYear = prev.year, lastMonth = prev.month;
    probes.push_back({d, prev, false});
    for (d = nextDay(d); d.year <= 2049; d = nextDay(d)) {
        const LunarDate cur = solarToLunar(d.year, d.month, d.day);
        bool leap = prevLeap;
        if (cur.day == 1) {
            // A new month: the same number again is the leap month.
            leap = cur.year == monthsSeenYear && cur.month == lastMonth;
            if (!leap) {
                // A month that is not a leap repeat must follow the previous one, with 12 wrapping
                // to 1 of the next year, so no month is skipped between probes.
                ASSERT_TRUE((cur.year == prev.year && cur.month == prev.month + 1) ||
                            (cur.year == prev.year + 1 && cur.month == 1 && prev.month == 12))
                    << d.year << '-' << d.month << '-' << d.day;
            }
            // The day before a new month is its predecessor's last day, which must be 29 or 30 and
            // is probed with that month's leap flag.
            ASSERT_TRUE(prev.day == 29 || prev.day == 30);
            probes.push_back({prevSolar, prev, prevLeap});
            monthsSeenYear = cur.year;
            lastMonth = cur.month;
        } else {
            // Inside a month the day rises by exactly one, so a matching first and last day pins
            // every day between them.
            ASSERT_EQ(cur, (LunarDate{prev.year, prev.month, prev.day + 1}))
                << d.year << '-' << d.month << '-' << d.day;
        }
        if (cur.day == 1 || everyDay)
            probes.push_back({d, cur, leap});
        prev = cur;
        prevLeap = leap;
        prevSolar = d;
    }
    // The final walked day, 2049-12-31, closes the last month, which has no following day 1 to
    // push it.
    if (!everyDay)
        probes.push_back({prevSolar, prev, prevLeap});
    // Worker w takes probes w, w+4, w+8, ... and collects its own messages, so the workers share
    // only the read-only probes vector and oracle path.
    constexpr std::size_t kWorkers = 4;
    std::vector<std::future<std::vector<std::string>>> jobs;
    for (std::size_t w = 0; w < kWorkers; ++w)
        jobs.push_back(std::async(std::launch::async, [&, w] {
            std::vector<std::string> errors;
            for (std::size_t i = w; i < probes.size(); i += kWorkers) {
                const Probe& p = probes[i];
                const OracleDay o = askOracle(oracle, p.solar);
                // A missing answer always fails; a differing date or leap flag fails only outside
                // kKnownDisagreements.
                if (!o.ok ||
                    ((o.date != p.lunar || o.leap != p.leap) && !knownDisagreement(p.solar))) {
                    std::ostringstream s;
                    s << p.solar.year << '-' << p.solar.month << '-' << p.solar.day << ": ours "
                      << p.lunar.year << '.' << p.lunar.month << (p.leap ? "L" : "") << '.'
                      << p.lunar.day << ", oracle " << (o.ok ? "" : "(no answer) ") << o.date.year
                      << '.' << o.date.month << (o.leap ? "L" : "") << '.' << o.date.day;
                    errors.push_back(s.str());
                }
            }
            return errors;
        }));
    std::size_t failures = 0;
    // job.get() waits for each worker in turn; every failure is counted, but only the first 20 are
    // reported.
    for (auto& job : jobs)
        for (const std::string& e : job.get())
            if (++failures <= 20)
                ADD_FAILURE() << e;
    EXPECT_EQ(failures, 0u);
    // 149 years at about 12.4 months each is roughly 1,840 months, each probed at its first and
    // last day, so the probes stay above this floor.
    EXPECT_GT(probes.size(), 3500u);
}

} // namespace

// Dates the tables do not reach, and months or days that do not exist, have
// no lunar date and no solar term; nothing is read outside the tables.
TEST(LunarCalendar, DatesOutsideTheTablesHaveNoLunarDate) {
    const SimpleDate outside[] = {{1900, 12, 31}, {2051, 1, 1},  {2020, 0, 5}, {2020, 13, 5},
                                  {2020, 2, 30},  {2020, 5, 0},  {1800, 1, 1}, {-5, 3, 3},
                                  {2020, -1, 1},  {9999, 12, 31}};
    for (const SimpleDate& d : outside) {
        int term = -1;
        // Each date is outside 1901 to 2050 or names a month or day that does not exist, including
        // 30 February of leap year 2020; each must give the default LunarDate and term 0.
        EXPECT_EQ(solarToLunar(d.year, d.month, d.day, &term), LunarDate{})
            << d.year << '-' << d.month << '-' << d.day;
        EXPECT_EQ(term, 0);
    }
    // lunarDateFromDays counts from 1901-01-01, so -1 and the count for 2051-01-01 are the first
    // values past either end.
    EXPECT_EQ(lunarDateFromDays(-1), LunarDate{});
    EXPECT_EQ(lunarDateFromDays(daysSince({2051, 1, 1}, {1901, 1, 1})), LunarDate{});
    EXPECT_EQ(lunarMonthLengths(2020, 0).days, 0);
    EXPECT_EQ(lunarMonthLengths(2020, 13).days, 0);
    // The table's last day still converts, so the upper bound is inclusive.
    EXPECT_EQ(solarToLunar(2050, 12, 31), (LunarDate{2050, 11, 18}));
}
