#include "data/PrivacyFields.h"

#include <gtest/gtest.h>

namespace {

TEST(PrivacyFields, BirthdayStorageForms) {
    struct Case {
        BirthdayParts parts;
        const char* stored;
    };
    const Case cases[] = {
        {{"1980", "5", "3", "", "", ""}, "1980-5-3"},
        {{"1980", "5", "3", "1980", "3", "18"}, "1980-5-3 @1980-3-18"},
        {{"", "", "", "1980", "3", "18"}, " @1980-3-18"},
        {{"", "", "3", "", "", ""}, "--3"},
        {{"", "", "", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeBirthday(c.parts), c.stored);
        EXPECT_EQ(parseBirthday(c.stored), c.parts) << c.stored;
    }
    // A part out of range opens empty and so is not stored again.
    const BirthdayParts bad = parseBirthday("1980-13-3");
    EXPECT_EQ(bad, (BirthdayParts{"1980", "", "3", "", "", ""}));
    EXPECT_EQ(composeBirthday(bad), "1980--3");
    EXPECT_EQ(parseBirthday("1980年5月3日@ 1980年3月18日"),
              (BirthdayParts{"1980", "5", "3", "1980", "3", "18"}));
}

// A birthday whose solar date names no real day: an import stores it without
// that date; the sheet's boxes open without the day.
TEST(PrivacyFields, ASolarDateThatDoesNotExistIsNotKept) {
    const std::pair<const char*, const char*> imported[] = {
        {"1970-02-29", ""},
        {"19700229", ""},
        {"1970年2月29日", ""},
        {"2011/4/31", ""},
        {"1900-2-29", ""},
        {"-2-30", ""},
        {"0/0/00", ""},
        {"1980-13-3", ""},
        {"1970-2-29 @1970-1-23", " @1970-1-23"},
        {"1972-02-29", "1972-02-29"},
        {"2000/2/29", "2000/2/29"},
        {"-2-29", "-2-29"},
        {"1980-5-3 @1980-3-18", "1980-5-3 @1980-3-18"},
        {" @1980-2-30", " @1980-2-30"}, // a lunar month may have 30 days
        {"1980--", "1980--"},
        {"下月初", "下月初"},
        {"139 0000139 0000", "139 0000139 0000"},
        {"房间 2-30", "房间 2-30"},
        {"", ""},
    };
    for (const auto& [text, kept] : imported)
        EXPECT_EQ(withoutImpossibleSolarDate(text), kept) << text;

    EXPECT_EQ(parseBirthday("1970-02-29 @1970-1-23"),
              (BirthdayParts{"1970", "2", "", "1970", "1", "23"}));
    EXPECT_EQ(parseBirthday("1972-02-29"), (BirthdayParts{"1972", "2", "29", "", "", ""}));
    EXPECT_EQ(withoutImpossibleSolarDay({"2011", "4", "31", "", "", ""}),
              (BirthdayParts{"2011", "4", "", "", "", ""}));
    EXPECT_EQ(withoutImpossibleSolarDay({"", "2", "29", "", "", ""}),
              (BirthdayParts{"", "2", "29", "", "", ""}));
    // A month out of range is left to its own warning; the day stays.
    EXPECT_EQ(withoutImpossibleSolarDay({"1980", "13", "3", "", "", ""}),
              (BirthdayParts{"1980", "13", "3", "", "", ""}));
}

TEST(PrivacyFields, ZodiacAndStarSigns) {
    EXPECT_EQ(zodiacOfLunarYear(2000), "辰龙");
    EXPECT_EQ(zodiacOfLunarYear(1901), "丑牛");
    EXPECT_EQ(zodiacOfLunarYear(2020), "子鼠");
    EXPECT_EQ(zodiacOfLunarYear(1900), "");
    const std::pair<int, const char*> signs[] = {
        {1225, "魔羯座"}, {119, "魔羯座"},  {120, "水瓶座"}, {230, "双鱼座"},
        {1221, "射手座"}, {1222, "魔羯座"}, {923, "天秤座"}, {1231, "魔羯座"}};
    for (const auto& [key, sign] : signs)
        EXPECT_EQ(starSignOf(key / 100, key % 100), sign) << key;
    EXPECT_EQ(starSignOf(0, 5), "");
    EXPECT_EQ(starSignOf(5, 0), "");
    EXPECT_EQ(starSignNames().front(), std::string("魔羯座"));
    EXPECT_EQ(starSignNames().back(), std::string("射手座"));
    EXPECT_EQ(ethnicGroups().size(), 56u);
    EXPECT_EQ(ethnicGroups().back(), "汉族");
}

TEST(PrivacyFields, AnniversaryListRoundTrip) {
    EXPECT_EQ(anniversaryDate("", "5", "1"), "00000501");
    EXPECT_EQ(anniversaryDate("1999", "12", "31"), "19991231");
    const std::vector<Anniversary> items = {{"00000501", "公历", "劳动节"},
                                            {"19991231", "农历", ""}};
    const std::string stored = joinAnniversaries(items);
    EXPECT_EQ(stored.rfind("~$}", 0), 0u);
    EXPECT_EQ(parseAnniversaries(stored), items);
    EXPECT_EQ(joinAnniversaries({}), "");
    // A note holding the separators survives; an item without type reads solar.
    const std::vector<Anniversary> odd = {{"20000101", "", "a $} b $# c"}};
    const std::vector<Anniversary> back = parseAnniversaries(joinAnniversaries(odd));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, "公历");
    EXPECT_EQ(back[0].note, "a $} b $# c");
    EXPECT_TRUE(parseAnniversaries(joinAnniversaries({{"", "公历", "x"}})).empty());
}

} // namespace
