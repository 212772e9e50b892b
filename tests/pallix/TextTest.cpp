#include "Pallix/src/CharConv.h"
#include "Pallix/src/GbkText.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(CharConvTest, GbkToThreeByteUtf8) {
    struct Case {
        unsigned char gbk[2];
        unsigned char utf8[3];
    };
    const Case cases[] = {
        {{0xD6, 0xD0}, {0xE4, 0xB8, 0xAD}}, // 中
        {{0xA1, 0xA4}, {0xE0, 0x82, 0xB7}}, // middle dot: always three bytes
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
    // U+0E01 (Thai) has no GBK form: the default character, one byte.
    const unsigned char thai[3] = {0xE0, 0xB8, 0x81};
    EXPECT_EQ(1, Utf8CharToAnsi(thai, out));
    EXPECT_EQ('?', out[0]);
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
}

TEST(GbkTextTest, TrimAndSafePrefix) {
    EXPECT_EQ("a b", gbk::trim(" \t a b\r\n"));
    EXPECT_EQ("", gbk::trim(" \t"));
    const std::string s = "a张三";
    EXPECT_EQ(1u, gbk::safePrefixLength(s, 2));
    EXPECT_EQ(3u, gbk::safePrefixLength(s, 3));
    EXPECT_EQ(s.size(), gbk::safePrefixLength(s, 100));
}

} // namespace
