#include "data/PrivacyFields.h"
#include "data/CardRecord.h"
#include "tests/support/GbkEdgeTexts.h"

#include <gtest/gtest.h>

#include <array>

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

// A day its month lacks is a day in 1-31: read back into the boxes as stored.
TEST(PrivacyFields, ADayItsMonthLacksIsReadBack) {
    EXPECT_EQ(parseBirthday("1970-02-29 @1970-1-23"),
              (BirthdayParts{"1970", "2", "29", "1970", "1", "23"}));
    EXPECT_EQ(parseBirthday("1985-2-30"), (BirthdayParts{"1985", "2", "30", "", "", ""}));
    EXPECT_EQ(parseBirthday("2011/4/31"), (BirthdayParts{"2011", "4", "31", "", "", ""}));
    EXPECT_EQ(parseBirthday("1985-2-32"), (BirthdayParts{"1985", "2", "", "", "", ""}));
}

// The lunar marker "@" is a character of its own, never the second byte of
// 園 (88 40) or 丂 (81 40): a solar date after such a character stays solar,
// in the edit page's reader and in the panes' and search's reader alike.
TEST(PrivacyFields, TheLunarMarkIsFoundOnlyAtCharacterStarts) {
    struct Case {
        std::string stored;
        BirthdayParts parts;
        std::array<int, 6> values;
    };
    const Case cases[] = {
        {gbkedge::kYuan + "1990-01-02", {"1990", "1", "2", "", "", ""}, {1990, 1, 2, -1, -1, -1}},
        {gbkedge::kKao + "1990-01-02", {"1990", "1", "2", "", "", ""}, {1990, 1, 2, -1, -1, -1}},
        {"1990-1-2 " + gbkedge::kYuan + "@1990-1-1",
         {"1990", "1", "2", "1990", "1", "1"},
         {1990, 1, 2, 1990, 1, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseBirthday(c.stored), c.parts) << c.stored;
        std::array<int, 6> v;
        v.fill(-1);
        parseBirthdayText(c.stored, v[0], v[1], v[2], v[3], v[4], v[5]);
        EXPECT_EQ(v, c.values) << c.stored;
    }
    // Stored again from the boxes it is the solar date alone.
    EXPECT_EQ(composeBirthday(parseBirthday(gbkedge::kYuan + "1990-01-02")), "1990-1-2");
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
