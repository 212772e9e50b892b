/*
 * Decides which list rows pass a tab filter and how some fields read. Letter tabs test a key's
 * first character, date tabs and recent flags test yyyymmdd dates, and the rest give stars, a text
 * for a sex code and an important mark. Dates become local midnights through mktime. A date that
 * mktime cannot give, or that falls outside the non-negative 32-bit range, counts as no date.
 */
#include "lists/ListRules.h"

#include "Pallix/src/GbkText.h"

#include <cstdint>
#include <limits>

namespace listrules {

// An empty or '@' tab passes everything. A '?' tab passes keys that are empty or do not start with
// an ASCII capital. Any other tab is a set of first characters, matched case-sensitively: tab
// "ABC" passes "Bob" but not "bob".
bool passesLetterTab(std::string_view tab, std::string_view key) {
    if (tab.empty() || tab.front() == '@')
        return true;
    if (key.empty())
        return tab.front() == '?';
    char first = key.front();
    if (tab.front() == '?')
        return !(first >= 'A' && first <= 'Z');
    return tab.find(first) != std::string_view::npos;
}

namespace {
// Reads digits up to the first non-digit, so "07" is 7 and "x1" is 0.
int leadingNumber(std::string_view text) {
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}
} // namespace

bool isHeldByTimeType(std::time_t t) {
    return t >= 0 && t <= std::numeric_limits<std::int32_t>::max();
}

bool isRecentlyModified(std::string_view date, std::time_t now) {
    if (date.size() != 8)
        return false;
    std::tm tm{};
    tm.tm_year = leadingNumber(date.substr(0, 4)) - 1900;
    tm.tm_mon = leadingNumber(date.substr(4, 2)) - 1;
    tm.tm_mday = leadingNumber(date.substr(6, 2));
    tm.tm_isdst = -1;
    const std::time_t day = std::mktime(&tm);
    if (day == static_cast<std::time_t>(-1) || !isHeldByTimeType(day))
        return false;
    // mktime normalises the overflowing day: 30 January plus 3 becomes midnight of 2 February.
    tm.tm_mday += 3;
    tm.tm_isdst = -1;
    const std::time_t limit = std::mktime(&tm);
    if (limit == static_cast<std::time_t>(-1))
        return false;
    // A date later than now also passes.
    return now <= limit;
}

std::string_view sexText(std::string_view sex) {
    if (sex.empty())
        return {};
    if (sex.front() == '1')
        return "男";
    if (sex.front() == '2')
        return "女";
    return {};
}

int starCount(std::string_view importance) {
    // Only '1' to '5' give stars; "7" and "" both give 0.
    if (importance.empty() || importance.front() < '1' || importance.front() > '5')
        return 0;
    return importance.front() - '0';
}

bool isMarkedImportant(std::string_view state) {
    return state.find('E') != std::string_view::npos;
}

namespace {
std::time_t localMidnight(int year, int month, int day, std::tm* normalised = nullptr) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    if (normalised)
        *normalised = tm;
    return t;
}

std::tm localDay(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Monday 1 to Sunday 7.
int weekday(const std::tm& tm) {
    return tm.tm_wday == 0 ? 7 : tm.tm_wday;
}

} // namespace

// Accepts yyyymmdd, optionally followed by six more characters, or yyyy-mm-dd with the same ':',
// '-' or '/' at both separators. A date that mktime had to normalise fails: "20230231" becomes 3
// March and no longer matches.
bool smsDate(std::string_view t, std::time_t& day) {
    int y = 0, m = 0, d = 0;
    if (t.size() == 14 || t.size() == 8) {
        y = leadingNumber(t.substr(0, 4));
        m = leadingNumber(t.substr(4, 2));
        d = leadingNumber(t.substr(6, 2));
    } else if (t.size() >= 10 && t[4] == t[7] && (t[4] == ':' || t[4] == '-' || t[4] == '/')) {
        y = leadingNumber(t.substr(0, 4));
        m = leadingNumber(t.substr(5, 2));
        d = leadingNumber(t.substr(8, 2));
    } else {
        return false;
    }
    if (y == 0 || m == 0 || d == 0)
        return false;
    std::tm tm{};
    day = localMidnight(y, m, d, &tm);
    if (day == static_cast<std::time_t>(-1) || !isHeldByTimeType(day))
        return false;
    return tm.tm_year + 1900 == y && tm.tm_mon + 1 == m && tm.tm_mday == d;
}

bool passesSmsDateTab(std::string_view tab, std::string_view time, std::time_t now) {
    if (tab == "@")
        return true;
    const std::tm today = localDay(now);
    const std::time_t T = localMidnight(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    std::time_t D = 0;
    // A date after today is grouped with the undated rows.
    const bool undated = !smsDate(time, D) || D > T;
    if (tab == "?")
        return undated;
    if (undated)
        return false;
    const std::tm dm = localDay(D);
    const long days = static_cast<long>((T - D) / 86400);
    const int yT = today.tm_year + 1900, mT = today.tm_mon + 1;
    const int yD = dm.tm_year + 1900, mD = dm.tm_mon + 1;
    const int wT = weekday(today), wD = weekday(dm);
    if (gbk::equalsNoCase(tab, "今天"))
        return D == T;
    if (gbk::equalsNoCase(tab, "昨天"))
        // The day before by the calendar, so a day of 23 or 25 hours counts too.
        return D == localMidnight(yT, mT, today.tm_mday - 1);
    if (gbk::equalsNoCase(tab, "本周"))
        return days < 7 && wD <= wT;
    // Weeks start on Monday. If today is a Wednesday, the Sunday three days back has a later
    // weekday within 7 days, so it falls in last week, as does the Monday nine days back.
    if (gbk::equalsNoCase(tab, "上周"))
        return days < 14 && ((wD <= wT && days >= 7) || (wD > wT && days < 7));
    if (gbk::equalsNoCase(tab, "本月"))
        return yD == yT && mD == mT;
    // The second case covers December of last year when today is in January.
    if (gbk::equalsNoCase(tab, "上月"))
        return (yD == yT && mD + 1 == mT) || (yD + 1 == yT && mD == 12 && mT == 1);
    if (gbk::equalsNoCase(tab, "今年"))
        return yD == yT;
    if (gbk::equalsNoCase(tab, "去年"))
        return yD + 1 == yT;
    if (gbk::equalsNoCase(tab, "更早"))
        return yD + 1 < yT;
    return false;
}

bool isRecentSms(std::string_view t, std::time_t now) {
    if (t.size() < 8)
        return false;
    const std::time_t day =
        localMidnight(leadingNumber(t.substr(0, 4)), leadingNumber(t.substr(4, 2)),
                      leadingNumber(t.substr(6, 2)));
    if (day == static_cast<std::time_t>(-1) || !isHeldByTimeType(day))
        return false;
    // Unlike isRecentlyModified, the limit here is three spans of 86400 seconds after that
    // midnight, and the date is not checked for normalisation.
    return now <= day + 3 * 86400;
}

} // namespace listrules
