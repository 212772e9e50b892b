/*
 * Checks the list rules directly on literal inputs: which search keys each letter tab lists, how
 * long a modified row stays bold, and how the sex code, star count and important mark are read. No
 * widget is built; each case states its expected result.
 */
#include "lists/ListRules.h"

#include <gtest/gtest.h>

using namespace listrules;

// Case matters here: a lowercase key passes "?" but not its letter tab. In these cases "@" lists
// every key and an empty tab lists any.
TEST(LetterTabs, FirstCharacterOfTheSearchKey) {
    struct Case {
        const char* key;
        const char* tab;
        bool listed;
    } cases[] = {
        {"", "@", true},    {"", "?", true},     {"", "AB", false}, {"7Z", "@", true},
        {"7Z", "?", true},  {"7Z", "YZ", false}, {"mx", "?", true}, {"mx", "MN", false},
        {"MX", "MN", true}, {"MX", "?", false},  {"MX", "@", true}, {"NA", "MN", true},
        {"ZH", "YZ", true}, {"ZH", "WX", false}, {"AB", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passesLetterTab(c.tab, c.key), c.listed) << c.key << " under " << c.tab;
}

TEST(RowRules, BoldUpToMidnightThreeDaysLater) {
    std::tm tm{};
    tm.tm_year = 2011 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 20; // 2011-03-20 00:00 local
    tm.tm_isdst = -1;
    // The time is midnight at the start of 20 March, local time; tm_isdst = -1 lets mktime decide
    // daylight saving.
    std::time_t startOfD3 = std::mktime(&tm);
    EXPECT_TRUE(isRecentlyModified("20110317", startOfD3 - 3600));
    EXPECT_TRUE(isRecentlyModified("20110317", startOfD3));
    // A date of 17 March stays bold up to and including that midnight, but not one second later.
    EXPECT_FALSE(isRecentlyModified("20110317", startOfD3 + 1));
    EXPECT_TRUE(isRecentlyModified("20110319", startOfD3));
    // Month end rolls over.
    EXPECT_TRUE(isRecentlyModified("20110228", startOfD3 - 20 * 86400));
    // A date that is too short, too long or empty is never recent.
    for (const char* bad : {"2011031", "201103170", ""})
        EXPECT_FALSE(isRecentlyModified(bad, startOfD3 - 86400 * 2)) << bad;
}

TEST(RowRules, SexStarsAndImportantMark) {
    EXPECT_EQ(sexText("1"), "男");
    EXPECT_EQ(sexText("2"), "女");
    EXPECT_EQ(sexText("0"), "");
    EXPECT_EQ(sexText(""), "");
    // A count above five gives no stars, as "6" shows.
    EXPECT_EQ(starCount("5"), 5);
    EXPECT_EQ(starCount("6"), 0);
    EXPECT_EQ(starCount(""), 0);
    EXPECT_TRUE(isMarkedImportant("DE"));
    EXPECT_FALSE(isMarkedImportant("DS"));
}
