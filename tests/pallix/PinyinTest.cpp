#include "Pallix/src/Pinyin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Level 1 is sorted by pinyin, so walking it in code order must never step
// back in that order (lü after lu), and the characters the rows leave to the
// search must come out under the syllable they are sorted under, not under an
// earlier reading they also have.
TEST(PinyinTest, LevelOneFollowsItsPinyinOrder) {
    const auto sortKey = [](std::string name) {
        for (size_t at = name.find('V'); at != std::string::npos; at = name.find('V', at + 2))
            name.replace(at, 1, std::string("U\0", 2));
        return name;
    };
    std::string previous = "A";
    int previousCode = 1601;
    for (int area = 16; area <= 55; ++area) {
        for (int pos = 1; pos <= 94 && area * 100 + pos <= 5589; ++pos) {
            const int code = area * 100 + pos;
            const std::string syllable = pinyin(codeText(code));
            EXPECT_LE(sortKey(previous), sortKey(syllable))
                << previousCode << " " << previous << " before " << code << " " << syllable;
            previous = syllable;
            previousCode = code;
        }
    }

    struct Case {
        int code;
        const char* syllable;
    };
    const Case outsideRows[] = {
        {1833, "CA"},  {2007, "CHUAI"}, {2053, "COU"},  {2101, "DAI"},   {2210, "DIU"},
        {2287, "EN"},  {2288, "ER"},    {2289, "ER"},   {2290, "ER"},    {2291, "ER"},
        {2292, "ER"},  {2293, "ER"},    {2294, "ER"},   {2301, "ER"},    {2380, "FO"},
        {2381, "FOU"}, {2433, "GA"},    {2434, "GA"},   {2488, "GEI"},   {2594, "HA"},
        {3309, "LIA"}, {3520, "ME"},    {3593, "MIU"},  {3650, "NANG"},  {3656, "NE"},
        {3659, "NEN"}, {3660, "NENG"},  {3690, "NIN"},  {3714, "NV"},    {3715, "NUAN"},
        {3722, "O"},   {3842, "POU"},   {3894, "QIA"},  {3901, "QIA"},   {3902, "QIA"},
        {4053, "RI"},  {4113, "SEN"},   {4114, "SENG"}, {4456, "TE"},    {4808, "XIE"},
        {5120, "YO"},  {5284, "ZEI"},   {5285, "ZEN"},  {5507, "ZHUAI"},
    };
    std::set<int> searched;
    for (const Case& c : outsideRows) {
        EXPECT_EQ("?", byRow(c.code)) << c.code;
        EXPECT_EQ(c.syllable, pinyin(codeText(c.code))) << c.code;
        searched.insert(c.code);
    }
    // Every other level-1 character is answered by its row.
    for (int area = 16; area <= 55; ++area) {
        for (int pos = 1; pos <= 94 && area * 100 + pos <= 5589; ++pos) {
            const int code = area * 100 + pos;
            if (!searched.count(code)) {
                EXPECT_NE("?", byRow(code)) << code;
            }
        }
    }
    EXPECT_EQ("ME", pinyin("么"));
    EXPECT_EQ("O", pinyin("哦"));
    EXPECT_EQ("POU", pinyin("剖"));
    EXPECT_EQ("ZHUAI", pinyin("拽"));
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

// Exits 0 when the table was not built before the lookup and is built after.
void countAroundFirstLookup(char (*lookup)(const char*, char*)) {
    const int before = PinyinTableCount();
    char out[8] = {};
    const char letter = lookup("啊", out);
    std::exit(before == 0 && PinyinTableCount() == 413 && letter == 'A' ? 0 : 1);
}

TEST(PinyinDeathTest, EitherLookupBuildsTheTableFirst) {
    // A fresh process for each lookup, so no earlier test has built it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(countAroundFirstLookup(FindPinyinByAreaCode), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(countAroundFirstLookup(FindPinyinInSyllables), testing::ExitedWithCode(0), "");
    InitPinyinTable();
    InitPinyinTable();
    EXPECT_EQ(413, PinyinTableCount());
}

} // namespace
