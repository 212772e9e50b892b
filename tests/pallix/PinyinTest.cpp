#include "Pallix/src/Pinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The two bytes of a GB2312 area code (area 16, position 1 is 0xB0 0xA1).
std::string codeText(int code) {
    return {static_cast<char>(code / 100 + 0xA0), static_cast<char>(code % 100 + 0xA0)};
}

// The syllable a lookup answers, or "?" when it finds none.
template <typename Lookup>
std::string syllableBy(Lookup lookup, const std::string& text) {
    char out[8] = "?";
    const char letter = lookup(text.c_str(), out);
    if (letter == '?')
        return "?";
    EXPECT_EQ(out[0], letter) << out;
    return out;
}

std::string pinyin(const std::string& text) {
    return syllableBy(GetPinyin, text);
}
std::string byRow(int code) {
    return syllableBy(FindPinyinByAreaCode, codeText(code));
}

TEST(PinyinTest, AnswersFirstLetterAndSyllable) {
    struct Case {
        std::string text;
        const char* syllable;
    };
    const Case cases[] = {
        {"啊", "A"},   {"张", "ZHANG"}, {"吕", "LV"},      {"女", "NV"},
        {"略", "LUE"}, {"虐", "NUE"},   {"怠", "DAI"},     {"楔", "XIE"},
        {"大", "DA"},  {"都", "DU"},    {"张三", "ZHANG"}, {"张a", "ZHANG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.syllable, pinyin(c.text)) << c.syllable;

    // A level-1 character keeps the reading of its row, though the search
    // would give an earlier syllable.
    EXPECT_EQ("SHUI", pinyin("谁"));
    EXPECT_EQ("SHEI", syllableBy(FindPinyinInSyllables, "谁"));

    char out[8] = {};
    EXPECT_EQ('Z', GetPinyin("张", out));
    EXPECT_STREQ("ZHANG", out);
    EXPECT_EQ('A', GetPinyin("啊", out));
    EXPECT_STREQ("A", out);
}

TEST(PinyinTest, NoSyllableLeavesOutputAlone) {
    const std::vector<std::string> texts = {
        "", "a", "ab", "a张", "\xB0", "12", "\xA1\xA1" /* full-width blank */, "\xFE\xFE",
    };
    for (const std::string& text : texts) {
        char out[8] = "KEEP";
        EXPECT_EQ('?', GetPinyin(text.c_str(), out)) << text;
        EXPECT_STREQ("KEEP", out) << text;
    }
    char out[8] = "KEEP";
    EXPECT_EQ('?', GetPinyin(nullptr, out));
    EXPECT_STREQ("KEEP", out);
}

// Characters the rows leave to the search: no-row syllables of level 1, the
// two level-1 codes outside the rows, level 2 and the GBK extension.
TEST(PinyinTest, SearchFindsCharactersOutsideTheRows) {
    struct Case {
        std::string text;
        const char* syllable;
    };
    const Case cases[] = {
        {"丢", "DIU"},       {"二", "ER"},  {"擦", "CA"},  {"恩", "EN"},
        {"怠", "DAI"},       {"楔", "XIE"}, {"亍", "CHU"}, // first level-2 character
        {"\x81\x40", "KAO"},                               // first GBK extension character
        {"给", "GEI"},       {"乜", "MIE"},                // several readings: first in table order
    };
    for (const Case& c : cases) {
        EXPECT_EQ("?", syllableBy(FindPinyinByAreaCode, c.text)) << c.syllable;
        EXPECT_EQ(c.syllable, syllableBy(FindPinyinInSyllables, c.text));
        EXPECT_EQ(c.syllable, pinyin(c.text));
    }
    EXPECT_EQ("?", byRow(2210));
    EXPECT_EQ("?", byRow(2294));
}

TEST(PinyinTest, RowsGiveTheirBounds) {
    struct Row {
        int low;
        int high;
        const char* syllable;
    };
    const Row rows[] = {
        {1601, 1602, "A"},   {1603, 1615, "AI"},  {1616, 1624, "AN"},   {1625, 1627, "ANG"},
        {1628, 1636, "AO"},  {1637, 1654, "BA"},  {1788, 1794, "BING"}, {1801, 1802, "BING"},
        {5576, 5579, "ZUI"}, {5580, 5581, "ZUN"}, {5582, 5589, "ZUO"},
    };
    for (const Row& row : rows) {
        for (int code = row.low; code <= row.high; ++code)
            EXPECT_EQ(row.syllable, byRow(code)) << code;
        EXPECT_NE(row.syllable, byRow(row.low - 1)) << row.low;
        EXPECT_NE(row.syllable, byRow(row.high + 1)) << row.high;
    }
    // Between BING's rows: the empty position 95 of area 17 (0xB1 0xFF).
    EXPECT_EQ("?", byRow(1795));
    EXPECT_EQ("?", byRow(5590));
    EXPECT_EQ("?", byRow(2101));
    EXPECT_EQ("?", byRow(4808));
}

TEST(PinyinTest, EveryLevelOneCharacterHasASyllable) {
    for (int area = 16; area <= 55; ++area) {
        for (int pos = 1; pos <= 94 && area * 100 + pos <= 5589; ++pos) {
            const std::string text = codeText(area * 100 + pos);
            EXPECT_NE("?", pinyin(text)) << area * 100 + pos;
            // Every one stands in a list too, not only in a row.
            EXPECT_NE("?", syllableBy(FindPinyinInSyllables, text)) << area * 100 + pos;
        }
    }
}

// Walks level 1 with the empty position 95 of each area as a probe, so a row
// crossing an area end stays one run and BING's and SAN's split rows are two.
TEST(PinyinTest, RowsCoverAllButTheNoRowSyllables) {
    std::vector<std::string> runs;
    std::string previous = "?";
    for (int area = 16; area <= 55; ++area) {
        for (int pos = 1; pos <= 95; ++pos) {
            const std::string syllable = byRow(area * 100 + pos);
            if (syllable != "?" && syllable != previous)
                runs.push_back(syllable);
            previous = syllable;
        }
    }
    EXPECT_EQ(367u, runs.size());
    const std::set<std::string> withRow(runs.begin(), runs.end());
    EXPECT_EQ(365u, withRow.size());
    std::multiset<std::string> twice;
    for (const std::string& s : runs) {
        if (std::count(runs.begin(), runs.end(), s) > 1)
            twice.insert(s);
    }
    EXPECT_EQ((std::multiset<std::string>{"BING", "BING", "SAN", "SAN"}), twice);

    const char* const noRow[] = {
        "CA",   "CEN", "CHUAI", "COU",  "DEI",  "DEN", "DIA", "DIU",  "EI",  "EN",  "ENG",  "ER",
        "FO",   "FOU", "GA",    "GEI",  "HA",   "KEI", "LIA", "LO",   "M",   "ME",  "MIU",  "N",
        "NANG", "NE",  "NEN",   "NENG", "NG",   "NIN", "NOU", "NUAN", "NV",  "O",   "POU",  "QIA",
        "RI",   "RUA", "SEN",   "SENG", "SHEI", "TE",  "TEI", "YO",   "ZEI", "ZEN", "ZHEI", "ZHUAI",
    };
    for (const char* name : noRow)
        EXPECT_EQ(0u, withRow.count(name)) << name;
}

} // namespace
