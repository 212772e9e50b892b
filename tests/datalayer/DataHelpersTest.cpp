/*
 * Unit tests for the date, GUID, card-ID, SMS file-name, character-filter, search-key and INI
 * helpers in DataHelpers. A local matcher, shaped(), checks generated text against per-position
 * character classes, while table-driven cases compare fixed inputs with exact outputs. Several
 * tests read the clock more than once, so they assume no midnight passes during the test. The INI
 * test writes into a TempDir, so each run starts without the file.
 */
#include "data/DataHelpers.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// Shape letters: '9' a digit, 'H' upper-case hex, 'h' lower-case hex, 'a' a
// lower-case letter or digit; anything else stands for itself.
bool shaped(std::string_view text, std::string_view shape) {
    // Sizes are compared in bytes, so the shape needs one letter for each byte of text.
    if (text.size() != shape.size())
        return false;
    const auto in = [](char c, std::string_view set) { return set.find(c) != set.npos; };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ok = false;
        switch (shape[i]) {
        case '9': ok = in(c, "0123456789"); break;
        case 'H': ok = in(c, "0123456789ABCDEF"); break;
        case 'h': ok = in(c, "0123456789abcdef"); break;
        case 'a': ok = in(c, "abcdefghijklmnopqrstuvwxyz0123456789"); break;
        default: ok = c == shape[i]; break;
        }
        if (!ok)
            return false;
    }
    return true;
}

TEST(DateTextTest, StylesFollowTheirFormats) {
    const struct {
        int style;
        const char* shape;
    } cases[] = {
        {0, "20999999"}, {2, "2099/99/99"}, {3, "9999/99"}, {4, "9999999999"}, {99, "20999999"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(shaped(getDateText(c.style), c.shape)) << c.style;

    // Every style shows the same day (barring a midnight in between).
    const std::string plain = getDateText(0);
    // Style 1 puts 年, 月 and 日 after the year, month and day of the style-0 digits, e.g. "20110325"
    // becomes "2011年03月25日".
    EXPECT_EQ(plain.substr(0, 4) + "年" + plain.substr(4, 2) + "月" + plain.substr(6, 2) + "日",
              getDateText(1));
    // Style 3 drops the century and moves the day behind a slash: "20110325" gives "1103" + "/" +
    // "25".
    EXPECT_EQ(plain.substr(2, 4) + "/" + plain.substr(6, 2), getDateText(3));
    // Style 4 begins with the same yymmdd digits, followed by four more digits.
    EXPECT_EQ(plain.substr(2), getDateText(4).substr(0, 6));
}

TEST(DateTextTest, ParsesTolerantly) {
    const struct {
        const char* text;
        int result, year, month, day; // 0 = left untouched
    } cases[] = {
        {"2011年3月25日", 7, 2011, 3, 25},
        {"2011-3-25", 7, 2011, 3, 25},
        {"2011/03/25", 7, 2011, 3, 25},
        {"20110325", 7, 2011, 3, 25},
        {" 2011 年 03 月 25 日 ", 7, 2011, 3, 25},
        {"2011-03", 3, 2011, 3, 0},
        {"2011/3", 3, 2011, 3, 0},
        {"3月25日", 6, 0, 3, 25},
        {"3月", 2, 0, 3, 0},
        {"25日", 4, 0, 0, 25},
        {"2011年25日", 5, 2011, 0, 25},
        {"2011年3", 3, 2011, 3, 0},
        {"2011年3月8", 7, 2011, 3, 8},
        {"2011年13月40日", 1, 2011, 0, 0},
        {"25日3月", 0, 0, 0, 0}, // markers out of order: nothing in range
        {"abc", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
        {"110325", 1, 1103, 0, 0},
        {"2011032", 3, 2011, 3, 0},
        {"0-0-0", 0, 0, 0, 0},
        {"99999999999999999999-1-1", 6, 0, 1, 1},
    };
    for (const auto& c : cases) {
        // The fields start at zero so the checks can see which ones the parser left untouched.
        int y = 0, m = 0, d = 0;
        // The result is a bit mask of the fields that were set: 1 year, 2 month, 4 day. For
        // example "2011年25日" gives 1 + 4 = 5, and "2011年13月40日" gives 1 because both out-of-range
        // values are skipped.
        EXPECT_EQ(c.result, parseDateText(c.text, y, m, d)) << c.text;
        EXPECT_EQ(c.year, y) << c.text;
        EXPECT_EQ(c.month, m) << c.text;
        EXPECT_EQ(c.day, d) << c.text;
    }
}

TEST(GuidTextTest, FormatAndUniqueness) {
    // Upper-case hex except the third field; version 4, RFC variant.
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string g = makeGuidText();
        // The third field starts with '4' and is lower-case; g[19] is the first character of the
        // fourth field.
        EXPECT_TRUE(shaped(g, "HHHHHHHH-HHHH-4hhh-HHHH-HHHHHHHHHHHH")) << g;
        EXPECT_NE(std::string::npos, std::string("89AB").find(g[19])) << g;
        seen.insert(g);
    }
    // 50 calls must give 50 distinct strings.
    EXPECT_EQ(50u, seen.size());
}

TEST(CardIdTest, DatePrefixKindAndAlphabet) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string today = getDateText(3);
    // Both characters come from the yymm of style 3, each taken modulo 62 into the alphabet: year
    // 11 gives alphabet[11] = 'L' and month 3 gives alphabet[3] = 'D', so the prefix is "LD".
    const std::string prefix{alphabet[std::stoi(today.substr(0, 2)) % 62],
                             alphabet[std::stoi(today.substr(2, 2)) % 62]};
    const struct {
        const char* seed;
        int number, kind;
        char mark;
    } cases[] = {{"张三", 5, 0, '-'}, {"", 0, 1, '='}, {"x", -3, 7, '*'}};
    for (const auto& c : cases) {
        const std::string a = makeCardID(c.seed, c.number, c.kind);
        const std::string b = makeCardID(c.seed, c.number, c.kind);
        ASSERT_EQ(8u, a.size());
        EXPECT_EQ(prefix, a.substr(0, 2));
        EXPECT_EQ(c.mark, a[2]);
        for (size_t i = 3; i < 8; ++i)
            EXPECT_NE(std::string::npos, alphabet.find(a[i])) << a;
        // The last five characters are not fixed by the inputs and the time alone, since two calls
        // within one second still differ.
        EXPECT_NE(a, b); // same inputs, same second
    }
}

TEST(SmsFileNameTest, StableEightCharacterNames) {
    std::set<std::string> names;
    // "Customers" and "customers" are both listed, so names must differ by letter case as well as
    // by script.
    for (const char* folder : {"收件箱", "发件箱", "客户", "Customers", "customers"}) {
        const std::string n = makeSMSFileName(folder);
        EXPECT_TRUE(shaped(n, "aaaaaaaa")) << n;
        EXPECT_EQ(n, makeSMSFileName(folder));
        names.insert(n);
    }
    EXPECT_EQ(5u, names.size());
    // An empty folder maps to a fixed name, not to an eight-character hash.
    EXPECT_EQ("vmsystem.sms", makeSMSFileName(""));
}

TEST(FilterCharsTest, KeepsTheClassBytesInOrder) {
    const std::string phone = "(010) 6234-5678 ext.9";
    const struct {
        std::string text;
        int charClass;
        const char* set;
        const char* expected;
    } cases[] = {
        {phone, 1, "", "010623456789"},
        {phone, 4, "", "0106234-56789"},
        {phone, 2, "", "ext"},
        {phone, 3, "", "01062345678ext9"},
        {"Tel:+86 138*#P1", 0, "", "T86138*#P1"},
        {"a+b+c", 9, "+", "++"},
        {"", 1, "", ""},
        {"张三138", 1, "", "138"},
    };
    // The tables show what each class keeps: 1 keeps digits, 4 keeps digits and '-', 2 keeps
    // letters, and 3 keeps letters and digits. Class 0 keeps 'T', 'P', digits, '*' and '#' but
    // drops '+', ':' and "el". Class 9 keeps only the bytes in the set. Non-ASCII bytes are
    // dropped under class 1.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, filterChars(c.text, c.charClass, c.set))
            << c.text << " class " << c.charClass;
}

TEST(SearchKeyTest, InitialsAndSyllables) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"ab cd", "ABCD"},
        {"", ""},
        {"(),.;!", ""},
        {"张三", "ZS#ZHANGSAN"},
        {" 王 小明 ", "WXM#WANGXIAOMING"},
        {"Li李", "LIL#LILI"},
        {"007", "007"},
        {"什么", "SM#SHIME"},
        {"哦拽", "OZ#OZHUAI"},
    };
    // Names containing Chinese give the initials, then '#', then the upper-cased syllables. ASCII
    // letters appear in both parts ("Li李" gives "LIL#LILI"). ASCII-only names give just the
    // upper-cased text, punctuation and spaces vanish, and "哦拽" shows that a syllable starting
    // with a vowel keeps its full spelling.
    for (const auto& c : cases)
        EXPECT_EQ(c.key, makeSearchKey(c.name)) << c.name;

    // A character without pinyin goes into both parts as it is; a lone lead
    // byte at the end is dropped.
    const std::string fullWidthA = "\xA3\xC1";
    EXPECT_EQ("X" + fullWidthA + "Z#XIAO" + fullWidthA + "ZHANG",
              makeSearchKey("小" + fullWidthA + "张\xB0"));
}

TEST(IniWrappersTest, IntAndStringWithTheirBuffers) {
    TempDir dir;
    const fs::path ini = dir / "Velmoran.INI";

    // A missing file returns the caller's default.
    EXPECT_EQ(-444, getIniInt(ini, "General", "Count", -444));
    EXPECT_EQ("", getIniString(ini, "General", "Name"));
    EXPECT_EQ("x", getIniString(ini, "General", "Name", "x"));

    EXPECT_TRUE(writeIniInt(ini, "General", "Count", -12));
    std::string longValue;
    for (int i = 0; i < 600; ++i)
        longValue += "名";
    EXPECT_TRUE(writeIniString(ini, "General", "Name", "a" + longValue));
    // Section and key lookups ignore case.
    EXPECT_EQ(-12, getIniInt(ini, "general", "count", 0));
    const std::string got = getIniString(ini, "GENERAL", "NAME");
    // The value is longer than 1023 bytes, and reads stop at exactly 1023 bytes, even if that
    // falls inside a multi-byte character.
    EXPECT_EQ(1023u, got.size());
    EXPECT_EQ(("a" + longValue).substr(0, 1023), got);

    std::ifstream in(ini, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Offset 0 means the file begins directly with the section header, and entries follow in write
    // order with CRLF line ends.
    EXPECT_EQ(0u, bytes.find("[General]\r\nCount=-12\r\nName=a"));
}

} // namespace
