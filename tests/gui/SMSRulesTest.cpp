// The SMS list's date tabs and bold rule, and the compose rules: counting,
// the length limits and the questions about the hour.
#include "lists/ListRules.h"
#include "sms/SMSCompose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a local time_t; tm_isdst = -1 lets mktime choose daylight saving itself, and the noon
// default keeps date-only checks away from midnight.
std::time_t at(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    tm.tm_min = mm;
    tm.tm_sec = ss;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// tabsOf reports tabs in this order, so every expected Tabs list below must follow it.
const std::vector<std::string> kTabs = {"@",    "?",    "今天", "昨天", "本周", "上周",
                                        "本月", "上月", "今年", "去年", "更早"};

// Asks each tab separately, so one message can show up under several tabs at once.
std::vector<std::string> tabsOf(const std::string& time, std::time_t now) {
    std::vector<std::string> out;
    for (const std::string& tab : kTabs)
        if (listrules::passesSmsDateTab(tab, time, now))
            out.push_back(tab);
    return out;
}

using Tabs = std::vector<std::string>;

TEST(SmsDateTabs, AMessageOfTodayAndItsForms) {
    const std::time_t monday = at(2011, 3, 21, 10);
    // With now at 10:00 on Monday 21 March 2011, a message from 09:30 that day falls under the
    // day, week, month and year tabs; "@" appears in every expected list.
    EXPECT_EQ(Tabs({"@", "今天", "本周", "本月", "今年"}), tabsOf("20110321093000", monday));
    // Separators at positions 4 and 7; a dot is no date.
    for (const char* t : {"2011-03-20 18:00:00", "2011:03:20", "2011/03/20", "20110320"})
        EXPECT_EQ(Tabs({"@", "昨天", "上周", "本月", "今年"}), tabsOf(t, monday)) << t;
    // Each of these fails as a date: 30 February does not exist, month 13 is out of range and year
    // 0000 is rejected, so only "@" and "?" remain.
    for (const char* t : {"2011.03.20", "20110230120000", "abc", "", "20111321", "00000320"})
        EXPECT_EQ(Tabs({"@", "?"}), tabsOf(t, monday)) << t;
    // A date later than today counts as undated.
    EXPECT_EQ(Tabs({"@", "?"}), tabsOf("20110322", monday));
}

TEST(SmsDateTabs, WeeksRunMondayToSunday) {
    const std::time_t sunday = at(2011, 3, 20, 15);
    // Now is Sunday 20 March, so the 14th (a Monday) through the 20th are one week.
    for (int d = 14; d <= 20; ++d) {
        const std::string t = "201103" + std::to_string(d);
        EXPECT_TRUE(listrules::passesSmsDateTab("本周", t, sunday)) << t;
        EXPECT_FALSE(listrules::passesSmsDateTab("上周", t, sunday)) << t;
    }
    // The 7th to the 13th are the week before, and the 6th, a Sunday, falls outside it.
    for (const char* t : {"20110307", "20110313"}) {
        EXPECT_TRUE(listrules::passesSmsDateTab("上周", t, sunday)) << t;
        EXPECT_FALSE(listrules::passesSmsDateTab("本周", t, sunday)) << t;
    }
    EXPECT_FALSE(listrules::passesSmsDateTab("上周", "20110306", sunday));

    // On Monday the 21st a new week starts, so the 14th to the 20th move to the previous week.
    const std::time_t monday = at(2011, 3, 21, 8);
    EXPECT_TRUE(listrules::passesSmsDateTab("本周", "20110321", monday));
    for (int d = 14; d <= 20; ++d) {
        const std::string t = "201103" + std::to_string(d);
        EXPECT_FALSE(listrules::passesSmsDateTab("本周", t, monday)) << t;
        EXPECT_TRUE(listrules::passesSmsDateTab("上周", t, monday)) << t;
    }
    EXPECT_FALSE(listrules::passesSmsDateTab("上周", "20110313", monday));
}

TEST(SmsDateTabs, MonthsAndYearsAcrossTheNewYear) {
    const std::time_t january = at(2012, 1, 10);
    // From 10 January 2012, 5 December 2011 is both the previous month and the previous year, but
    // not the current year.
    EXPECT_EQ(Tabs({"@", "上月", "去年"}), tabsOf("20111205", january));
    EXPECT_EQ(Tabs({"@", "去年"}), tabsOf("20110605", january));
    EXPECT_EQ(Tabs({"@", "更早"}), tabsOf("20100605", january));
    // From 1 March, a date in February counts as the previous month.
    EXPECT_TRUE(listrules::passesSmsDateTab("上月", "20110215", at(2011, 3, 1)));
    // A tab name not in the list passes nothing, even for a date that matches it exactly.
    EXPECT_FALSE(listrules::passesSmsDateTab("其它", "20110301", at(2011, 3, 1)));
}

TEST(SmsBoldRule, ThreeDaysAfterTheDayWithPartsCarriedOver) {
    // A message stays bold through midnight three days after its day: from the 21st, 24 March
    // 00:00:00 still passes and one second later does not.
    EXPECT_TRUE(listrules::isRecentSms("20110321093000", at(2011, 3, 21, 10)));
    EXPECT_TRUE(listrules::isRecentSms("20110321093000", at(2011, 3, 24, 0, 0, 0)));
    EXPECT_FALSE(listrules::isRecentSms("20110321093000", at(2011, 3, 24, 0, 0, 1)));
    // "2011-03-20" reads month "-0" and day "3-": 3 December 2010.
    EXPECT_TRUE(listrules::isRecentSms("2011-03-20", at(2010, 12, 6, 0, 0, 0)));
    EXPECT_FALSE(listrules::isRecentSms("2011-03-20", at(2010, 12, 6, 0, 0, 1)));
    // A seven-character string is too short to read as a date, so the message is not bold.
    EXPECT_FALSE(listrules::isRecentSms("2011032", at(2011, 3, 20)));
}

// Repeats one non-ASCII character, so the counting tests have multi-byte input.
std::string chinese(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "中";
    return s;
}

// Dates the stored files' time type cannot hold (before 1970, after January
// 2038) have only the "?" tab and are never bold.
TEST(SmsDateTabs, DatesTheTimeTypeCannotHoldAreUndatedAndNeverBold) {
    const std::time_t now = at(2011, 3, 21, 10);
    for (const char* t : {"19690101120000", "19000101", "20500101", "20380201"}) {
        EXPECT_EQ(Tabs({"@", "?"}), tabsOf(t, now)) << t;
        EXPECT_FALSE(listrules::isRecentSms(t, now)) << t;
        // The result is the same when now is also out of range.
        EXPECT_FALSE(listrules::isRecentSms(t, at(1960, 1, 1))) << t;
    }
    // 5 January 1970 can be held, so it gets a real tab, the earliest one.
    EXPECT_EQ(Tabs({"@", "更早"}), tabsOf("19700105", now));
    EXPECT_FALSE(listrules::isRecentlyModified("19600101", at(1960, 1, 1)));
    EXPECT_FALSE(listrules::isRecentlyModified("20500101", now));
}

TEST(SmsCompose, CountsDoubleByteCharactersOnceAndAppliesTheLimits) {
    // Starts true so the test can show that ASCII-only text sets the flag back to false.
    bool doubleByte = true;
    EXPECT_EQ(3, smscompose::countChars("abc", doubleByte));
    EXPECT_FALSE(doubleByte);
    EXPECT_EQ(71, smscompose::countChars(chinese(71), doubleByte));
    EXPECT_TRUE(doubleByte);
    // The mixed text counts as three characters, one for each letter and one for the multi-byte
    // character.
    EXPECT_EQ(3, smscompose::countChars("a" + chinese(1) + "b", doubleByte));

    // The limit is 70 with double-byte text and 140 without; an empty string means the length is
    // accepted, so exactly 70 or 140 passes.
    EXPECT_EQ("中英文混合格式时,短信内容长度(71)不能超过70!", smscompose::lengthRefusal(71, true));
    EXPECT_EQ("", smscompose::lengthRefusal(70, true));
    EXPECT_EQ("纯英文格式时,短信内容长度(141)不能超过140!", smscompose::lengthRefusal(141, false));
    EXPECT_EQ("", smscompose::lengthRefusal(140, false));
}

TEST(SmsCompose, TypedNumbersKeepDigitsSeparatorsAndLineBreaks) {
    // Letters are dropped, and so are the lone "\n" and "\r" between 1, 3 and 7, while the "\r\n"
    // pair after the semicolon is kept.
    EXPECT_EQ("138,139;\r\n137", smscompose::filterTypedNumbers("138a,139;\r\n1\n3\r7x"));
    // typedNumbers splits on the separators that the filter keeps.
    EXPECT_EQ((std::vector<std::string>{"13800000000", "13900000000"}),
              smscompose::typedNumbers("13800000000,13900000000"));
    // Input made only of separators yields no numbers.
    EXPECT_TRUE(smscompose::typedNumbers(";,\r\n").empty());
    // The digit bytes of a four-byte form (94 39 FC 36) were never typed.
    EXPECT_EQ("138001380", smscompose::filterTypedNumbers("138001380\x94\x39\xFC\x36"));
    EXPECT_EQ("", smscompose::filterTypedNumbers("\x95\x32\x82\x36"));
    EXPECT_TRUE(smscompose::typedNumbers("\x94\x39\xFC\x36;\x95\x32\x82\x36").empty());
    // After a lead byte that starts no pair, a digit is a digit.
    EXPECT_EQ("123", smscompose::filterTypedNumbers("\x81"
                                                    "123"));
}

// A question appears from 20:00 and before 08:00; from 08:00 through 19:59 the result is empty.
// The time is shown zero-padded in brackets.
TEST(SmsCompose, EveningAndMorningQuestions) {
    const std::string evening = smscompose::hourQuestion(at(2011, 3, 21, 21, 30));
    EXPECT_NE(std::string::npos, evening.find("[21:30]"));
    EXPECT_NE(std::string::npos, evening.find("明早8:00以后"));
    const std::string morning = smscompose::hourQuestion(at(2011, 3, 21, 7, 10));
    EXPECT_NE(std::string::npos, morning.find("[07:10]"));
    EXPECT_NE(std::string::npos, morning.find("早晨8:00以后"));
    EXPECT_TRUE(smscompose::hourQuestion(at(2011, 3, 21, 8, 0)).empty());
    EXPECT_TRUE(smscompose::hourQuestion(at(2011, 3, 21, 19, 59)).empty());
    EXPECT_FALSE(smscompose::hourQuestion(at(2011, 3, 21, 20, 0)).empty());
}

} // namespace
