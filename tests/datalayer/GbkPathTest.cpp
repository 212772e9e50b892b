/*
 * Tests the one crossing point between GBK program text and UTF-8 path names in both directions,
 * each from its own table. Every case is checked against the expected bytes and against both ways
 * callers used to convert, so the helpers must match `gbk::toUtf8` and `gbk::fromUtf8` exactly.
 */
#include "platform/GbkPath.h"

#include "Pallix/src/GbkText.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Paths and GBK texts cross in one place; it gives, byte for byte, what each
// caller's own conversion gave before.
TEST(GbkPathTest, CrossesByteForByteAsBefore) {
    // A byte that starts no valid GBK pair becomes one '?' and the byte after it is kept: "x\xC3
    // y" gives "x? y", because a blank cannot be a trail byte.
    const struct {
        const char* what;
        std::string gbk;  // the program's text
        std::string utf8; // the path's name on disk
    } cases[] = {
        {"ASCII", "/home/li/cards/Velmoran.VCF", "/home/li/cards/Velmoran.VCF"},
        {"GBK Chinese", "/tmp/\xC3\xFB\xC6\xAC/\xD5\xC5\xC8\xFD.VCF", // 名片/张三.VCF
         "/tmp/\xE5\x90\x8D\xE7\x89\x87/\xE5\xBC\xA0\xE4\xB8\x89.VCF"},
        {"trail byte that is a backslash", "\xCA\x5C.txt", "\xE8\x94\xA6.txt"}, // 蔦
        {"euro byte", "a\x80.txt", "a\xE2\x82\xAC.txt"},
        {"lone lead byte at the end", "name\x81", "name?"},
        {"lead byte before a blank", "x\xC3 y", "x? y"},
        {"0xFF", "\xFF", "?"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = pathFromGbk(c.gbk);
        EXPECT_EQ(path.native(), c.utf8);
        // What the callers wrote before.
        const std::string utf8 = gbk::toUtf8(c.gbk);
        // Building the path from a `u8string` and from the plain UTF-8 string must give equal
        // paths; on POSIX both keep the bytes unchanged.
        EXPECT_EQ(path, fs::path(std::u8string(utf8.begin(), utf8.end())));
        EXPECT_EQ(path, fs::path(gbk::toUtf8(c.gbk)));
    }

    const struct {
        const char* what;
        std::string utf8;
        std::string gbk;
    } back[] = {
        {"ASCII", "/home/li/x.csv", "/home/li/x.csv"},
        {"GBK Chinese", "/tmp/\xE5\x90\x8D\xE7\x89\x87", "/tmp/\xC3\xFB\xC6\xAC"},
        {"a character GBK lacks", "\xF0\x9F\x98\x80.jpg", "????.jpg"},
        {"bytes that are no UTF-8", "\xC3\x28\xFF.txt", "?(?.txt"},
        {"a truncated character", "ab\xE5\x90", "ab??"},
    };
    for (const auto& c : back) {
        SCOPED_TRACE(c.what);
        const fs::path path(c.utf8);
        EXPECT_EQ(gbkFromPath(path), c.gbk);
        const std::u8string u8 = path.u8string();
        EXPECT_EQ(gbkFromPath(path), gbk::fromUtf8(std::string(u8.begin(), u8.end())));
        // On POSIX, `path.string()` gives the native bytes, so this matches the `u8string` form
        // above.
        EXPECT_EQ(gbkFromPath(path), gbk::fromUtf8(path.string()));
    }
}

} // namespace
