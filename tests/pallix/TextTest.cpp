#include "Pallix/src/CharConv.h"
#include "Pallix/src/GbkText.h"
#include "tests/support/GbkEdgeTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(CharConvTest, GbkToThreeByteUtf8) {
    struct Case {
        unsigned char gbk[2];
        unsigned char utf8[3];
    };
    const Case cases[] = {
        {{0xD6, 0xD0}, {0xE4, 0xB8, 0xAD}}, // 中
        {{0xA1, 0xA4}, {0xE0, 0x82, 0xB7}}, // middle dot: always three bytes
        // The user-defined areas, as the code page maps them: U+E000, U+E234,
        // U+E4C5, U+E4C6, U+E765.
        {{0xAA, 0xA1}, {0xEE, 0x80, 0x80}},
        {{0xF8, 0xA1}, {0xEE, 0x88, 0xB4}},
        {{0xFE, 0xFE}, {0xEE, 0x93, 0x85}},
        {{0xA1, 0x40}, {0xEE, 0x93, 0x86}},
        {{0xA7, 0xA0}, {0xEE, 0x9D, 0xA5}},
    };
    for (const Case& c : cases) {
        unsigned char out[3] = {};
        EXPECT_EQ(3, AnsiCharToUtf8(c.gbk, out));
        EXPECT_EQ(0, std::memcmp(out, c.utf8, 3));
    }
}

TEST(CharConvTest, NotOneCharacterLeavesOutput) {
    const unsigned char ab[2] = {'a', 'b'};
    unsigned char out[3] = {7, 7, 7};
    EXPECT_LT(AnsiCharToUtf8(ab, out), 0);
    EXPECT_EQ(7, out[0]);
    const unsigned char broken[2] = {0x81, 0x20};
    EXPECT_LT(AnsiCharToUtf8(broken, out), 0);
}

TEST(CharConvTest, Utf8BackToGbk) {
    const unsigned char zhong[3] = {0xE4, 0xB8, 0xAD};
    unsigned char out[2] = {};
    EXPECT_EQ(2, Utf8CharToAnsi(zhong, out));
    EXPECT_EQ(0xD6, out[0]);
    EXPECT_EQ(0xD0, out[1]);
    // The marker bits are not checked: only the bits of the code unit count.
    const unsigned char unmarked[3] = {0x04, 0x38, 0x2D};
    EXPECT_EQ(2, Utf8CharToAnsi(unmarked, out));
    EXPECT_EQ(0xD6, out[0]);
    EXPECT_EQ(0xD0, out[1]);
    // The three-byte form of an ASCII code unit gives one byte.
    const unsigned char letter[3] = {0xE0, 0x81, 0x81};
    EXPECT_EQ(1, Utf8CharToAnsi(letter, out));
    EXPECT_EQ('A', out[0]);
    // U+0E01 (Thai) has no GBK form: the default character, one byte.
    const unsigned char thai[3] = {0xE0, 0xB8, 0x81};
    EXPECT_EQ(1, Utf8CharToAnsi(thai, out));
    EXPECT_EQ('?', out[0]);
    // A private-use character of the user-defined areas (U+E000).
    const unsigned char userDefined[3] = {0xEE, 0x80, 0x80};
    EXPECT_EQ(2, Utf8CharToAnsi(userDefined, out));
    EXPECT_EQ(0xAA, out[0]);
    EXPECT_EQ(0xA1, out[1]);
}

TEST(GbkTextTest, RoundTripsThroughUnicode) {
    const std::string text = "张三 Zhang"; // GBK in memory
    EXPECT_EQ(text, gbk::fromUtf16(gbk::toUtf16(text)));
    EXPECT_EQ(text, gbk::fromUtf8(gbk::toUtf8(text)));
    EXPECT_EQ(std::u16string(u"张三 Zhang"), gbk::toUtf16(text));
}

TEST(GbkTextTest, CaseFoldingSkipsTrailBytes) {
    // 0xB0 0x61 is a double-byte character whose trail byte is 'a'.
    const std::string s = "\xB0\x61x\xB0\x41";
    EXPECT_EQ("\xB0\x61X\xB0\x41", gbk::toUpper(s));
    EXPECT_EQ("\xB0\x61x\xB0\x41", gbk::toLower(s));
    EXPECT_FALSE(gbk::equalsNoCase("\xB0\x61", "\xB0\x41"));
    EXPECT_TRUE(gbk::equalsNoCase("Abc张", "aBC张"));
}

TEST(GbkTextTest, FindStaysOnCharacterBoundaries) {
    // "\xB0\x41\x42": searching "AB" must not match inside the double-byte character.
    EXPECT_EQ(std::string::npos, gbk::find("\xB0\x41\x42", "AB"));
    EXPECT_EQ(std::string::npos, gbk::findNoCase("\xB0\x61\x62", "AB"));
    EXPECT_EQ(2u, gbk::findNoCase("\xB0\x41"
                                  "ab",
                                  "AB"));
    EXPECT_EQ(0u, gbk::find("abc", ""));
    // A lead byte before a byte that is no trail byte stands alone, as the
    // conversions read it: the "/" after it is found, and a cut may fall
    // between them.
    EXPECT_EQ(1u, gbk::find("\x81/x", "/"));
    EXPECT_EQ(1u, gbk::findNoCase("\x81/x", "/X"));
    EXPECT_EQ(1u, gbk::safePrefixLength("\x81\x31\x31", 1));
    EXPECT_EQ(0u, gbk::safePrefixLength("\x81\x41", 1));
}

// The one step reads what the conversions read: a four-byte form is one
// character, a lead byte before a byte that is no trail byte a byte alone.
TEST(GbkTextTest, EveryWalkTakesTheUnitsTheConversionsRead) {
    using gbkedge::kSmile;
    using gbkedge::kStray;
    for (const gbkedge::EdgeText& edge : gbkedge::texts()) {
        for (const std::string& mark : gbkedge::separators()) {
            const std::string text = edge.bytes + mark + edge.bytes + kStray;
            for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
                ASSERT_EQ(gbk::unitAt(text, i).length, gbk::stepAt(text, i))
                    << edge.name << " " << mark << " at " << i;
        }
    }
    const std::string smiles = "\xCA\xD5\xB5\xBD" + kSmile; // a message that ends in a smile
    for (const char* part : {"9", "6", "\x39\xFC", "\xFC\x36"}) {
        EXPECT_EQ(std::string::npos, gbk::find(smiles, part)) << part;
        EXPECT_EQ(std::string::npos, gbk::findNoCase(smiles, part)) << part;
    }
    EXPECT_EQ(4u, gbk::find(smiles, kSmile));
    EXPECT_EQ(8u, gbk::find(smiles + "6", "6"));
    // Cuts keep the four-byte form whole or leave it out.
    const std::string two = kSmile + kSmile;
    for (size_t bound = 4; bound < 8; ++bound)
        EXPECT_EQ(4u, gbk::safePrefixLength(two, bound)) << bound;
    EXPECT_EQ(0u, gbk::safePrefixLength(two, 3));
    EXPECT_EQ(8u, gbk::safePrefixLength(two, 8));
    // A stray lead byte before digits: "123" starts after it.
    EXPECT_EQ(1u, gbk::find(kStray + "123", "123"));
    EXPECT_EQ(2u, gbk::safePrefixLength(kStray + "123", 2));
    // A case fold never touches a four-byte form's bytes nor a trail byte.
    EXPECT_EQ(kSmile + "A" + gbkedge::kYuanT, gbk::toUpper(kSmile + "a" + gbkedge::kYuanT));
}

TEST(GbkTextTest, TrimAndSafePrefix) {
    EXPECT_EQ("a b", gbk::trim(" \t a b\r\n"));
    EXPECT_EQ("", gbk::trim(" \t"));
    const std::string s = "a张三";
    EXPECT_EQ(1u, gbk::safePrefixLength(s, 2));
    EXPECT_EQ(3u, gbk::safePrefixLength(s, 3));
    EXPECT_EQ(s.size(), gbk::safePrefixLength(s, 100));
}

// Byte escapes throughout, so the cases read the same under any execution
// character set.
using gbk::Fallback;
constexpr Fallback kUnit = Fallback::ReplaceEachUnit;
constexpr Fallback kChar = Fallback::ReplaceEachCharacter;
constexpr Fallback kFail = Fallback::Fail;

constexpr size_t kWholeInput = SIZE_MAX;

struct Expected {
    std::string text; // for Fail: what was converted before the stop
    size_t replaced;
    bool ok;
    size_t stoppedAt = kWholeInput; // for Fail: the input unit it stopped at
};

struct NarrowCase {
    const char* what;
    std::string input;
    Fallback fallback;
    Expected expected;
};

template <typename Case>
void expectConverted(const Case& c, const gbk::Converted<std::string>& got) {
    SCOPED_TRACE(std::string(c.what) + " under fallback " +
                 std::to_string(static_cast<int>(c.fallback)));
    EXPECT_EQ(c.expected.text, got.text);
    EXPECT_EQ(c.expected.replaced, got.replaced);
    EXPECT_EQ(c.expected.ok, got.ok);
    EXPECT_EQ(c.expected.stoppedAt == kWholeInput ? c.input.size() : c.expected.stoppedAt,
              got.stoppedAt);
}

TEST(GbkConvertTest, GbkToUtf8UnderEachFallback) {
    const NarrowCase cases[] = {
        {"double-byte", "a\xD6\xD0", kUnit, {"a\xE4\xB8\xAD", 0, true}},
        {"double-byte", "a\xD6\xD0", kChar, {"a\xE4\xB8\xAD", 0, true}},
        {"double-byte", "a\xD6\xD0", kFail, {"a\xE4\xB8\xAD", 0, true}},
        // The trail byte 0x5C is part of its character, never a backslash.
        {"trail 0x5C", "\x95\x5C", kUnit, {"\xE6\x98\x9E", 0, true}},
        {"trail 0x5C", "\x95\x5C", kChar, {"\xE6\x98\x9E", 0, true}},
        // A GB18030 four-byte form is the program's own text for a character
        // GBK lacks (U+0080 here); to the rule of imported files it is no
        // GBK: each stray lead is replaced, the digit after it is read as a
        // digit.
        {"GB18030 four bytes", "\x81\x30\x81\x30", kUnit, {"\xC2\x80", 0, true}},
        {"four bytes naming nothing", "\x84\x31\xA5\x30", kUnit, {"?1?0", 2, true}},
        {"three of four bytes", "\x81\x30\x81", kUnit, {"?0?", 2, true}},
        {"GB18030 four bytes", "\x81\x30\x81\x30", kChar, {"?0?0", 2, true}},
        {"GB18030 four bytes", "x\x81\x30\x81\x30", kFail, {"x\xC2\x80", 0, true}},
        {"lone lead at the end", "a\xB0", kUnit, {"a?", 1, true}},
        {"lone lead at the end", "a\xB0", kChar, {"a?", 1, true}},
        {"lone lead at the end", "a\xB0", kFail, {"a", 0, false, 1}},
        // The one pair that names nothing (GB18030's euro, which the code
        // page writes as 0x80) is one unit: its trail never starts afresh.
        {"pair naming nothing", "\xA2\xE3\xD6\xD0", kUnit, {"?\xE4\xB8\xAD", 1, true}},
        {"pair naming nothing", "\xA2\xE3\xD6\xD0", kChar, {"?\xE4\xB8\xAD", 1, true}},
        {"pair naming nothing", "x\xA2\xE3", kFail, {"x", 0, false, 1}},
        // A lead byte before a byte that is no trail byte is stray, and the
        // byte is read afresh.
        {"lead before a slash", "\x81/x", kUnit, {"?/x", 1, true}},
        {"lead before a slash", "\x81/x", kChar, {"?/x", 1, true}},
        // The user-defined areas (U+E4C6 and U+E000) and a pair GB18030 adds
        // (U+3447).
        {"user-defined", "\xA1\x40\xAA\xA1", kUnit, {"\xEE\x93\x86\xEE\x80\x80", 0, true}},
        {"user-defined", "\xA1\x40\xAA\xA1", kChar, {"\xEE\x93\x86\xEE\x80\x80", 0, true}},
        {"user-defined", "\xA1\x40\xAA\xA1", kFail, {"\xEE\x93\x86\xEE\x80\x80", 0, true}},
        {"GB18030 pair", "\xFE\x56", kUnit, {"\xE3\x91\x87", 0, true}},
        // The code page's one-byte euro sign.
        {"euro byte", "\x80", kUnit, {"\xE2\x82\xAC", 0, true}},
        {"euro byte", "\x80", kFail, {"\xE2\x82\xAC", 0, true}},
        {"euro byte", "\x80", kChar, {"?", 1, true}},
        {"byte 0xFF", "\xFFz", kUnit, {"?z", 1, true}},
        {"NUL", std::string("a\0b", 3), kUnit, {std::string("a\0b", 3), 0, true}},
    };
    for (const NarrowCase& c : cases)
        expectConverted(c, gbk::toUtf8(c.input, c.fallback));
}

TEST(GbkConvertTest, Utf8ToGbkUnderEachFallback) {
    const NarrowCase cases[] = {
        {"character", "a\xE4\xB8\xAD", kUnit, {"a\xD6\xD0", 0, true}},
        {"character", "a\xE4\xB8\xAD", kChar, {"a\xD6\xD0", 0, true}},
        {"trail 0x5C", "\xE6\x98\x9E", kUnit, {"\x95\x5C", 0, true}},
        // U+0E01 and U+1F600, which GBK lacks.
        {"Thai", "\xE0\xB8\x81z", kUnit, {"???z", 3, true}},
        {"Thai", "\xE0\xB8\x81z", kChar, {"?z", 1, true}},
        {"Thai", "a\xE0\xB8\x81", kFail, {"a", 0, false, 1}},
        {"outside the BMP", "\xF0\x9F\x98\x80", kUnit, {"????", 4, true}},
        {"outside the BMP", "\xF0\x9F\x98\x80", kChar, {"?", 1, true}},
        // Malformed: each byte is one "?" under either rule.
        {"overlong", "\xC0\xAFz", kUnit, {"??z", 2, true}},
        {"overlong", "\xC0\xAFz", kChar, {"??z", 2, true}},
        {"encoded surrogate", "\xED\xA0\x80", kChar, {"???", 3, true}},
        {"cut at the end", "a\xE4\xB8", kUnit, {"a??", 2, true}},
        {"cut at the end", "a\xE4\xB8", kChar, {"a??", 2, true}},
        {"stray continuation", "\xB8z", kFail, {"", 0, false, 0}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", kChar, {"????", 4, true}},
        // A byte-order mark is dropped only from imported text.
        {"byte-order mark", "\xEF\xBB\xBFz", kUnit, {"???z", 3, true}},
        {"byte-order mark", "\xEF\xBB\xBFz", kChar, {"z", 0, true}},
        {"euro sign", "\xE2\x82\xAC", kUnit, {"\x80", 0, true}},
        {"euro sign", "\xE2\x82\xAC", kChar, {"?", 1, true}},
        // A tag character (U+E0041) carries no text.
        {"tag character", "a\xF3\xA0\x81\x81z", kUnit, {"az", 0, true}},
        {"tag character", "a\xF3\xA0\x81\x81z", kChar, {"a?z", 1, true}},
    };
    for (const NarrowCase& c : cases)
        expectConverted(c, gbk::fromUtf8(c.input, c.fallback));
}

TEST(GbkConvertTest, Utf16BothWays) {
    struct Case {
        const char* what;
        std::u16string input;
        Fallback fallback;
        Expected expected;
    };
    const Case cases[] = {
        {"character", u"a\u4E2D", kUnit, {"a\xD6\xD0", 0, true}},
        {"surrogate pair", u"\U0001F600a", kUnit, {"??a", 2, true}},
        {"surrogate pair", u"\U0001F600a", kChar, {"?a", 1, true}},
        {"surrogate pair", u"a\U0001F600", kFail, {"a", 0, false, 1}},
        {"lone surrogates", std::u16string{0xDC00, u'a', 0xD800}, kUnit, {"?a?", 2, true}},
        {"lone surrogates", std::u16string{0xDC00, u'a', 0xD800}, kChar, {"?a?", 2, true}},
        {"euro sign", u"\u20AC", kUnit, {"\x80", 0, true}},
        {"byte-order mark", u"\uFEFFa", kChar, {"a", 0, true}},
    };
    for (const Case& c : cases)
        expectConverted(c, gbk::fromUtf16(c.input, c.fallback));

    EXPECT_EQ(u"a\u4E2D\u20AC?", gbk::toUtf16("a\xD6\xD0\x80\xFF"));
    const gbk::Converted<std::u16string> stopped = gbk::toUtf16("a\xD6\xD0\xFF", kFail);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(u"a\u4E2D", stopped.text);
    EXPECT_EQ(3u, stopped.stoppedAt);
}

// Every double-byte character comes back as the same two bytes through
// either form, and each names its own code point.
TEST(GbkConvertTest, EveryCharacterRoundTrips) {
    std::set<char16_t> seen;
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string_view gbkPair(pair, 2);
            const gbk::Converted<std::u16string> wide = gbk::toUtf16(gbkPair, kFail);
            if (!wide.ok)
                continue;
            ++characters;
            ASSERT_EQ(1u, wide.text.size()) << lead << " " << trail;
            EXPECT_TRUE(seen.insert(wide.text[0]).second) << lead << " " << trail;
            EXPECT_EQ(gbkPair, gbk::fromUtf16(wide.text, kChar).text);
            EXPECT_EQ(gbkPair, gbk::fromUtf8(gbk::toUtf8(gbkPair, kFail).text, kChar).text);
        }
    }
    // GBK's 21,791, the 1,894 of the user-defined areas and GB18030's 254.
    EXPECT_EQ(21791 + 1894 + 254, characters);
}

// What the code page lacks and GB18030 writes in two bytes has that form
// under every rule, and reads back the same. The private-use characters
// from U+E000 on: the user-defined areas, then most of GB18030's.
TEST(GbkConvertTest, CharactersGbkLacksButGb18030PairsHaveTheirTwoBytes) {
    const struct {
        char16_t code;
        const char* pair;
    } cases[] = {
        {0x3447, "\xFE\x56"}, {0x01F9, "\xA8\xBF"}, {0x2E81, "\xFE\x50"}, {0x303E, "\xA9\x89"},
        {0x4DAE, "\xFE\x9F"}, {0xE000, "\xAA\xA1"}, {0xE234, "\xF8\xA1"}, {0xE4C6, "\xA1\x40"},
        {0xE765, "\xA7\xA0"}, {0xE766, "\xA2\xAB"}, {0xE864, "\xFE\xA0"},
    };
    for (const auto& c : cases) {
        const std::u16string wide(1, c.code);
        for (Fallback f : {kUnit, kChar, kFail, Fallback::FourByteForm, Fallback::KeepBytes})
            EXPECT_EQ(c.pair, gbk::fromUtf16(wide, f).text)
                << static_cast<int>(c.code) << " " << static_cast<int>(f);
        EXPECT_EQ(wide, gbk::toUtf16(c.pair, kFail).text) << static_cast<int>(c.code);
    }
}

// What a window shows and gives back (Fallback::KeepBytes): any bytes read
// and written back unchanged are the same bytes; a byte that is no character
// shows as the lone surrogate U+DC00 + byte.
TEST(GbkConvertTest, KeepBytesReadsAndWritesEveryByteSequenceBack) {
    constexpr Fallback kKeep = Fallback::KeepBytes;
    const struct {
        const char* what;
        std::string gbk;
        std::u16string shown;
    } cases[] = {
        {"four-byte form", "\x94\x39\xFC\x36smile", u"\U0001F600smile"},
        {"user-defined", "\xAA\xA1\xFE\xFE", u"\uE000\uE4C5"},
        {"stray lead", "a\x81/b", u"a\xDC81/b"},
        {"stray lead at the end", "\xD6\xD0\xB0", u"\u4E2D\xDCB0"},
        {"byte 0xFF", "\xFF\xFF", u"\xDCFF\xDCFF"},
        {"pair naming nothing", "\xA2\xE3x", u"\xDCA2\xDCE3x"},
        {"four bytes naming nothing", "\x84\x31\xA5\x30", u"\xDC84\x31\xDCA5\x30"},
        {"three of four bytes", "\x81\x30\x81", u"\xDC81\x30\xDC81"},
        {"euro byte", "\x80", u"\u20AC"},
        {"tag character", "\x81\x30\x81\x30\xD3\x36\x9C\x33", u"\u0080\U000E0041"},
        {"byte-order mark", "\x84\x31\x95\x33", u"\uFEFF"},
        {"NUL", std::string("a\0\x81", 3), std::u16string(u"a\0\xDC81", 3)},
    };
    for (const auto& c : cases) {
        const gbk::Converted<std::u16string> shown = gbk::toUtf16(c.gbk, kKeep);
        EXPECT_EQ(c.shown, shown.text) << c.what;
        const gbk::Converted<std::string> back = gbk::fromUtf16(shown.text, kKeep);
        EXPECT_EQ(c.gbk, back.text) << c.what;
        EXPECT_EQ(0u, back.replaced) << c.what;
    }

    // Edited texts: a kept byte that would now join what follows into a
    // character is "?", so what is written reads back as it was given.
    const struct {
        const char* what;
        std::u16string given;
        std::string gbk;
    } edited[] = {
        {"stray lead before a letter", u"\xDC81\x41", "?A"},
        {"stray lead before a character", u"\xDCD6\u4E2D", "?\xD6\xD0"},
        {"two stray leads", u"\xDCD6\xDCD0", "?\xD0"},
        {"lead before a four-byte form's digits", u"\xDC81\x30\xDC81\x30", "?0\x81\x30"},
        {"first byte of the pair naming nothing", u"\xDCA2\u00B7", "?\xA1\xA4"},
        {"the euro byte", u"\xDC80", "?"},
        {"another lone surrogate", u"\xDC41\xD800", "??"},
    };
    for (const auto& c : edited) {
        const gbk::Converted<std::string> written = gbk::fromUtf16(c.given, kKeep);
        EXPECT_EQ(c.gbk, written.text) << c.what;
        EXPECT_EQ(gbk::fromUtf16(gbk::toUtf16(written.text, kKeep).text, kKeep).text, written.text)
            << c.what;
    }
}

// The same over many random byte sequences and random UTF-16 texts, high
// bytes, digits and trail bytes mixed so that every reading occurs.
TEST(GbkConvertTest, KeepBytesIsExactOverRandomInput) {
    constexpr Fallback kKeep = Fallback::KeepBytes;
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const unsigned char pool[] = {0x30, 0x35, 0x39, 0x40, 0x5C, 0x7F, 0x80, 0x81, 0x84,
                                  0x94, 0xA2, 0xAA, 0xA1, 0xD6, 0xE3, 0xFC, 0xFE, 0xFF,
                                  0x2F, 'a',  0x36, 0xD0, 0x31, 0xA5, 0x00, 0x95, 0x33};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(next() % 12, '\0');
        for (char& b : bytes)
            b = static_cast<char>(next() % 3 == 0 ? next() & 0xFF : pool[next() % sizeof pool]);
        const std::u16string shown = gbk::toUtf16(bytes, kKeep).text;
        ASSERT_EQ(bytes, gbk::fromUtf16(shown, kKeep).text) << round;

        std::u16string given(next() % 8, u'\0');
        for (char16_t& w : given)
            w = static_cast<char16_t>(next() % 2 ? 0xDC00 + (next() & 0xFF) : next() & 0xFFFF);
        const std::string written = gbk::fromUtf16(given, kKeep).text;
        ASSERT_EQ(written, gbk::fromUtf16(gbk::toUtf16(written, kKeep).text, kKeep).text) << round;
    }
}

// A path's text keeps every character: what GBK lacks goes in GB18030's
// four-byte form and comes back as the same character.
TEST(GbkConvertTest, FourByteFormKeepsEveryCharacter) {
    constexpr Fallback kFour = Fallback::FourByteForm;
    const NarrowCase known[] = {
        {"c cedilla", "fran\xC3\xA7ois", kFour, {"fran\x81\x30\x8A\x34ois", 0, true}},
        {"AE and o slash",
         "\xC3\x86r\xC3\xB8",
         kFour,
         {"\x81\x30\x87\x34r\x81\x30\x8B\x33", 0, true}},
        {"outside the BMP", "\xF0\x9F\x98\x80", kFour, {"\x94\x39\xFC\x36", 0, true}},
        {"GBK character", "\xE4\xB8\xAD", kFour, {"\xD6\xD0", 0, true}},
        {"tag character", "\xF3\xA0\x81\x81", kFour, {"\xD3\x36\x9C\x33", 0, true}},
        {"malformed", "\xC0\xAFz", kFour, {"??z", 2, true}},
    };
    for (const NarrowCase& c : known) {
        expectConverted(c, gbk::fromUtf8(c.input, kFour));
        if (c.expected.replaced == 0) {
            EXPECT_EQ(c.input, gbk::toUtf8(c.expected.text)) << c.what;
        }
    }
    int fourByte = 0;
    for (char32_t code = 0x80; code <= 0x10FFFF; code += code < 0x10000 ? 1 : 97) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        std::u16string wide;
        if (code < 0x10000) {
            wide += static_cast<char16_t>(code);
        } else {
            wide += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        for (Fallback f : {kFour, Fallback::KeepBytes}) {
            const gbk::Converted<std::string> text = gbk::fromUtf16(wide, f);
            ASSERT_EQ(0u, text.replaced) << static_cast<uint32_t>(code);
            fourByte += f == kFour && text.text.size() == 4;
            ASSERT_EQ(wide, gbk::toUtf16(text.text)) << static_cast<uint32_t>(code);
            ASSERT_EQ(wide, gbk::toUtf16(text.text, Fallback::KeepBytes).text)
                << static_cast<uint32_t>(code);
        }
    }
    EXPECT_GT(fourByte, 39000);
}

} // namespace
