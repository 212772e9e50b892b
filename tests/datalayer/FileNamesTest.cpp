#include "platform/FileNames.h"

#include "Pallix/src/GbkText.h"
#include "platform/GbkPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the file system makes of a name, checked without the code under test:
// the code points of its UTF-8 bytes, or nothing when they are no UTF-8.
bool holdsSeparatorOrControl(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t code = 0;
        const int n = gbk::decodeUtf8(p + i, bytes.size() - i, code);
        if (n == 0 || code == '/' || code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return true;
        i += static_cast<size_t>(n);
    }
    return false;
}

// Texts of one to three bytes over the bytes that matter to a reading: the
// controls, the separators, ".", digits (four-byte forms), trail-only and
// lead bytes, the euro byte and 0xFF; and the four-byte forms of controls.
std::vector<std::string> hostileTexts() {
    const unsigned char bytes[] = {0x00, 0x04, 0x07, 0x1F, 0x2E, 0x2F, 0x30, 0x31, 0x39,
                                   0x3A, 0x40, 0x5C, 0x5F, 0x7E, 0x7F, 0x80, 0x81, 0x84,
                                   0xA1, 0xAA, 0xB1, 0xF0, 0xFE, 0xFF, 'x'};
    std::vector<std::string> texts;
    for (unsigned a : bytes) {
        texts.emplace_back(1, static_cast<char>(a));
        for (unsigned b : bytes) {
            texts.push_back({static_cast<char>(a), static_cast<char>(b)});
            for (unsigned c : bytes)
                texts.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        }
    }
    for (int second = 0; second < 2; ++second)
        for (int fourth = 0x30; fourth <= 0x39; ++fourth)
            for (const char* lead : {"\x81", "\x84", "\xFE"})
                texts.push_back(std::string(lead) + static_cast<char>(0x30 + second) + "\x81" +
                                static_cast<char>(fourth) + "x/y");
    texts.push_back("\x81\x2F\x65\x76\x69\x6C");
    texts.push_back("\x69\x04\xF0\x07");
    texts.push_back("\x81\x30\x81\x30\x78");
    return texts;
}

std::string shown(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += gbk::format("%02X ", c);
    return out;
}

TEST(FileNamesTest, APairNeedsATrailByte) {
    const struct {
        std::string text;
        std::vector<size_t> lengths;
    } cases[] = {
        {"\xD5\xC5", {2}},            // 张
        {"\xB1\x5C", {2}},            // a trail byte 0x5C
        {"\x81\x40\x81\xFE", {2, 2}}, // the first and last trail bytes
        {"\x81\x2F"
         "a",
         {1, 1, 1}},               // "/" is no trail byte
        {"\x81\x30\x81\x30", {4}}, // a four-byte form is one character
        {"\x81\x7F", {1, 1}},
        {"\x81\xFF", {1, 1}},
        {"\x81", {1}},
        {"\x80\x40", {1, 1}}, // the euro byte leads nothing
    };
    for (const auto& c : cases) {
        std::vector<size_t> lengths;
        for (size_t i = 0; i < c.text.size(); i += lengths.back())
            lengths.push_back(gbk::stepAt(c.text, i));
        EXPECT_EQ(lengths, c.lengths) << shown(c.text);
    }
    EXPECT_EQ(filenames::lastSeparator("a\\\x81/b"), 3u);
    EXPECT_EQ(filenames::lastSeparator("\xB1\x5C"), std::string_view::npos);
}

TEST(FileNamesTest, PlainNamesAsTheyAreReadAndAsTheFileSystemReadsThem) {
    const struct {
        std::string name;
        bool plain;
    } cases[] = {
        {"plan.txt", true},
        {"\xD5\xC5\xC8\xFD.jpg", true}, // 张三.jpg
        {"\xB1\x5C.jpg", true},
        {"a:b.txt", true},
        {"\x81/x", false},
        {"\x81\\x", true}, // 乗x: 0x5C is its trail byte
        {"a/b", false},
        {"a\\b", false},
        {"", false},
        {".", false},
        {"..", false},
        {"a\tb", false},
        {"a\x7F", false},
        {"\x69\x04\xF0\x07", false},
        {"\xF0\x07", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filenames::isPlainName(c.name), c.plain) << shown(c.name);
}

// Whatever the bytes, and whatever the conversion makes of a stray byte: a
// name called plain is one file in the folder, and a name made from card
// text holds no separator and no control character.
TEST(FileNamesTest, NoTextLeavesTheFolderOrCarriesAControlCharacter) {
    const fs::path folder = "/srv/cards/mydata";
    for (const std::string& text : hostileTexts()) {
        SCOPED_TRACE(shown(text));
        if (filenames::isPlainName(text)) {
            const fs::path name = pathFromGbk(text);
            EXPECT_FALSE(holdsSeparatorOrControl(name.native()));
            EXPECT_EQ((folder / name).parent_path(), folder);
            EXPECT_EQ((folder / name).lexically_normal(), folder / name);
        }

        // Joined to a head and a tail, and cut to fit, it stays one plain name.
        for (const size_t room : {size_t{255}, size_t{10}}) {
            const std::string made = filenames::fittedNameFromGbk("_", text, "(1).VCF", room);
            const fs::path name = pathFromGbk(made);
            EXPECT_TRUE(filenames::isPlainName(made));
            EXPECT_FALSE(holdsSeparatorOrControl(name.native()));
            EXPECT_EQ((folder / name).parent_path(), folder);
            EXPECT_LE(name.native().size(), room);
        }

        const std::string kept = filenames::plainNameFromGbk(text);
        EXPECT_TRUE(filenames::isPlainName(kept));
        EXPECT_EQ((folder / pathFromGbk(kept)).parent_path(), folder);
        EXPECT_FALSE(holdsSeparatorOrControl(pathFromGbk(kept).native()));
    }
}

TEST(FileNamesTest, CardTextKeepsItsCharactersInAFileName) {
    EXPECT_EQ(filenames::plainNameFromGbk("\xD5\xC5\xC8\xFD"), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(filenames::plainNameFromGbk("a\\b:c"), "a_b:c");
    EXPECT_EQ(filenames::plainNameFromGbk("a\\b:c", ":"), "a_b_c");
    EXPECT_EQ(filenames::plainNameFromGbk("../x"), ".._x");
    EXPECT_EQ(filenames::plainNameFromGbk(".."), "__");
    // A "_" written for a separator never pairs with a stray byte before it.
    EXPECT_EQ(filenames::plainNameFromGbk("\x81/evil"), "__evil");
    EXPECT_EQ(filenames::plainNameFromGbk("\x81\x2E\x2E\x81/"), "\x81..__");
    EXPECT_EQ(filenames::plainNameFromGbk("a/b\\c\x07"), "a_b_c_");
    EXPECT_EQ(filenames::plainNameFromGbk("\xB1\x5C.jpg"), "\xB1\x5C.jpg");
    EXPECT_EQ(filenames::plainNameFromGbk(""), "");
}

// Head, card text and tail joined: the text's stray lead byte never pairs
// with the tail, and a text too long is cut at a whole character, a
// four-byte form being one, as little as makes the name fit.
TEST(FileNamesTest, AFittedNameCutsTheCardTextAtAWholeCharacter) {
    const std::string smile = gbk::fromUtf8("\xF0\x9F\x98\x80", gbk::Fallback::FourByteForm).text;
    const struct {
        std::string text;
        size_t room;
        std::string name;
    } cases[] = {
        {"\xD5\xC5\xC8\xFD", 255, "_\xD5\xC5\xC8\xFD.t"},
        {"\xD5\xC5\xC8\xFD", 9, "_\xD5\xC5\xC8\xFD.t"}, // 张三 is six bytes on disk
        {"\xD5\xC5\xC8\xFD", 8, "_\xD5\xC5.t"},
        {"\xD5\xC5\xC8\xFD", 5, "_.t"},
        {"\xD5\xC5\xC8\xFD", 2, "_.t"}, // nothing fits: the name without the text
        {"a" + smile + smile, 12, "_a" + smile + smile + ".t"},
        {"a" + smile + smile, 11, "_a" + smile + ".t"},
        {"a" + smile + smile, 7, "_a.t"},
        {"ab\x81", 255, "_ab_.t"}, // the stray byte before the tail
        {"ab\x81", 5, "_ab.t"},    // cut before it
        {"a\x81\x40"
         "b",
         7, "_a\x81\x40.t"}, // a pair whole or not at all
        {"a\x81\x40"
         "b",
         6, "_a.t"},
        {"a/b\\c\x01", 255, "_a_b_c_.t"},
        {"\x80\x80", 6, "_\x80.t"}, // the euro byte: one byte, three on disk
        {"\x80\x80", 5, "_.t"},
        // A lead byte and a digit twice that name nothing: four characters,
        // each a place to cut.
        {"\x85\x30\x81\x30", 5, "_\x85\x30.t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.text) + "room " + std::to_string(c.room));
        EXPECT_EQ(filenames::fittedNameFromGbk("_", c.text, ".t", c.room), c.name);
    }
}

} // namespace
