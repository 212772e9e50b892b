/*
 * Tests the store key helpers by recomputing their expected values with HmacMD5 from Crypt.h, so
 * each test pins the exact rule and not just the output's shape. The small wrappers at the top
 * copy each maker's fixed-size output into a std::string, which lets tags and digests be compared
 * directly. The tags are checked against kTagAlphabet, session keys against an HMAC under kKeyC,
 * and the header check byte against an HMAC under kKeyA. The volume-serial path is process-wide
 * state set through setVolumeSerialPath, and the tests that change it put "." back.
 */
#include "data/StoreKeys.h"

#include "Pallix/src/Crypt.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

using namespace storekeys;

// Copies all 16 bytes the key fills, the same length as hmacC's digest, so a session key can be
// compared with an expected HMAC directly.
std::string sessionKey(const std::string& password, const char* tag, int tagLength) {
    unsigned char key[16];
    makeSessionKey(key, password.data(), static_cast<int>(password.size()), tag, tagLength);
    return std::string(reinterpret_cast<char*>(key), 16);
}

// The expected session key for a given hashed text: HMAC-MD5 under the 32-byte kKeyC.
std::string hmacC(const std::string& text) {
    unsigned char d[16];
    HmacMD5(text.data(), static_cast<int>(text.size()), kKeyC, 32, d);
    return std::string(reinterpret_cast<char*>(d), 16);
}

std::string passwordTag(const std::string& password) {
    char tag[4];
    makePasswordTag(tag, password.data(), static_cast<int>(password.size()));
    return std::string(tag, 4);
}

std::string userTag(const std::string& name) {
    char tag[4];
    makeUserTag(tag, name.data(), static_cast<int>(name.size()));
    return std::string(tag, 4);
}

// Each of kKeyA and kKeyB is checked over 32 bytes, every one alphanumeric, and the two must
// differ.
TEST(StoreConstantsTest, Shapes) {
    EXPECT_EQ(43u, std::strlen(kDefaultPassword));
    EXPECT_STREQ("velmoran", kDefaultUser);
    EXPECT_STREQ("Velmoran", kProductWord);
    EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", kTagAlphabet);
    for (const unsigned char* key : {kKeyA, kKeyB})
        for (int i = 0; i < 32; ++i)
            EXPECT_TRUE(std::isalnum(key[i])) << i;
    EXPECT_NE(0, std::memcmp(kKeyA, kKeyB, 32));
}

TEST(StoreTagsTest, TagsUseTheirOwnKeysAndAlphabet) {
    const std::string alphabet = kTagAlphabet;
    for (const std::string& text : {std::string("velmoran"), std::string("张三"), std::string()}) {
        const std::string u = userTag(text), p = passwordTag(text);
        for (char c : u + p)
            EXPECT_NE(std::string::npos, alphabet.find(c));
        // The same text, the empty string included, must give different user and password tags.
        EXPECT_NE(u, p); // keys A and B differ
    }
    // The dialogs lower-case the name first because case matters here.
    EXPECT_NE(userTag("Velmoran"), userTag("velmoran"));

    // The tag rule itself, recomputed from the digest.
    unsigned char d[16];
    // Each of the four tag characters comes from four digest bytes as alphabet[(b0*b1 + b2*b3) &
    // 63], and the mask keeps the index inside the 64-character alphabet. For example, bytes 2, 3,
    // 4, 5 give 6 + 20 = 26, which is 'a'.
    HmacMD5("abc", 3, kKeyB, 32, d);
    std::string expected;
    for (int i = 0; i < 4; ++i)
        expected += alphabet[(d[4 * i] * d[4 * i + 1] + d[4 * i + 2] * d[4 * i + 3]) & 63];
    EXPECT_EQ(expected, passwordTag("abc"));
}

// With a tag of length n, the first n password bytes are hashed, topped up from the start of the
// tag when the password is shorter: "ab" plus "Qx" gives "abQx", and "" gives the whole tag. With
// a null tag or a length of 0, the whole password is hashed.
TEST(SessionKeyTest, HashesTagLengthBytesOfPasswordThenTag) {
    const char* tag = "Qx7+";
    // Only the first four password bytes count once a tag is given...
    EXPECT_EQ(sessionKey("secret-one", tag, 4), sessionKey("secret-two", tag, 4));
    EXPECT_NE(passwordTag("secret-one"), passwordTag("secret-two"));
    EXPECT_EQ(hmacC("secr"), sessionKey("secret-one", tag, 4));
    // ...a short password is topped up from the tag...
    EXPECT_EQ(hmacC("abQx"), sessionKey("ab", tag, 4));
    EXPECT_EQ(hmacC("Qx7+"), sessionKey("", tag, 4));
    // ...and without a tag the whole password is hashed.
    EXPECT_EQ(hmacC("secret-one"), sessionKey("secret-one", nullptr, 0));
    EXPECT_EQ(hmacC("secret-one"), sessionKey("secret-one", tag, 0));

    // Overlong passwords stay inside the buffer and still follow the rule.
    const std::string huge(5000, 'p');
    // With a tag, only four of the 5000 bytes are read; without one, the hash covers just the
    // first 1024 bytes.
    EXPECT_EQ(hmacC("pppp"), sessionKey(huge, tag, 4));
    EXPECT_EQ(hmacC(huge.substr(0, 1024)), sessionKey(huge, nullptr, 0));
}

// Byte 0 of the header sets how many bytes the check covers: 0x30 and 0x20 cover 128, 0x10 covers
// 48, and 0x00 and 0x1F cover all 1024.
TEST(HeaderCheckByteTest, CoveredLengthFollowsByteZero) {
    const struct {
        unsigned char version;
        int covered;
    } cases[] = {{0x30, 128}, {0x20, 128}, {0x10, 48}, {0x00, 1024}, {0x1F, 1024}};
    for (const auto& c : cases) {
        unsigned char header[1024];
        for (int i = 0; i < 1024; ++i)
            header[i] = static_cast<unsigned char>(i * 7 + 3);
        header[0] = c.version;
        const unsigned char check = calcHeaderCheckByte(header);

        unsigned char copy[1024];
        std::memcpy(copy, header, sizeof copy);
        // Byte 15 is zeroed before hashing, so its own value never affects the check byte.
        copy[15] = 0;
        unsigned char d[16];
        HmacMD5(copy, c.covered, kKeyA, 32, d);
        // The check byte is the first two digest bytes XORed together.
        EXPECT_EQ(d[0] ^ d[1], check) << int(c.version);

        for (int at : {15, 47, 100, 127, 500, 1023}) {
            unsigned char changed[1024];
            std::memcpy(changed, header, sizeof changed);
            changed[at] ^= 0x5A;
            // A change shows only when it falls inside the covered length and is not byte 15: with
            // 0x10, flipping byte 47 changes the check but flipping byte 100 does not.
            const bool covered = at != 15 && at < c.covered;
            // A one-byte change may still collide on the check byte; with
            // these contents none does, so inequality is exact here.
            EXPECT_EQ(covered, calcHeaderCheckByte(changed) != check)
                << int(c.version) << " byte " << at;
        }
    }
}

// Callers check what came out by its length: 4 for the tags and the key, 8
// for the file ID.
TEST(StoreTagsTest, MakersReturnTheLengthOfWhatTheyMake) {
    char tag[4];
    unsigned char key[16];
    char id[8];
    EXPECT_EQ(makeUserTag(tag, "velmoran", 8), 4);
    EXPECT_EQ(makePasswordTag(tag, "secret", 6), 4);
    EXPECT_EQ(makeSessionKey(key, "secret", 6, tag, 4), 4);
    EXPECT_EQ(makeSessionKey(key, "secret", 6, nullptr, 0), 4);
    EXPECT_EQ(makeFileID(id), 8);
}

// An ID must be eight alphabet characters even when the serial path does not exist, and 20 IDs
// made in a row must give more than 15 distinct values.
TEST(FileIdTest, EightTagCharactersEvenWithoutVolumeSerial) {
    const std::string alphabet = kTagAlphabet;
    for (const char* folder : {".", "/nonexistent/folder"}) {
        setVolumeSerialPath(folder);
        std::set<std::string> ids;
        for (int i = 0; i < 20; ++i) {
            char id[8];
            makeFileID(id);
            const std::string text(id, 8);
            for (char c : text)
                EXPECT_NE(std::string::npos, alphabet.find(c));
            ids.insert(text);
        }
        EXPECT_GT(ids.size(), 15u) << folder; // random tail, even in one second
    }
    // Puts the process-wide path back so later tests read the current folder.
    setVolumeSerialPath(".");
}

TEST(VolumeSerialTest, HexTextOrFailureLeavingOutput) {
    // "unchangd" fills all nine bytes with its terminator, so any write on failure would show.
    char out[9] = "unchangd";
    setVolumeSerialPath("/nonexistent/folder");
    EXPECT_FALSE(getVolumeSerialText(2, out));
    EXPECT_STREQ("unchangd", out);

    setVolumeSerialPath(".");
    // On success the output is eight upper-case hex digits, and a first argument of 2 or 0 gives
    // the same text here.
    if (getVolumeSerialText(2, out)) {
        EXPECT_EQ(8u, std::strlen(out));
        EXPECT_EQ(std::string::npos, std::string(out).find_first_not_of("0123456789ABCDEF"));
        char again[9];
        EXPECT_TRUE(getVolumeSerialText(0, again));
        EXPECT_STREQ(out, again);
    }
}

} // namespace
