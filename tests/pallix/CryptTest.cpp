/*
 * Checks the hashing, Triple-DES, random-text and time-stamp helpers against known digests and
 * against reference values computed in the tests themselves. Block results come from OpenSSL's
 * single DES, or from TripleDesBlock run with halves that collapse it to single DES. CBC results
 * are checked by round trips, by the padding they add and by their negative error codes.
 */
#include "Pallix/src/Crypt.h"

// Set before the OpenSSL header so that its older DES_ functions, used here only as an independent
// reference, are declared.
#define OPENSSL_API_COMPAT 0x10100000L
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The two 8-byte halves are the two DES keys: KnownVector shows the block cipher runs encipher
// with the first half, decipher with the second, then encipher with the first again.
const unsigned char kKey[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
// The CBC tests XOR this into their first plain block by hand when they build expected ciphertext.
const unsigned char kIv[8] = {1, 2, 3, 4, 5, 6, 7, 8};

// Lower-case hex with the high nibble first, two digits per byte: for example, 0xAB gives "ab".
std::string hex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

TEST(HmacMD5Test, Rfc2104Vectors) {
    struct Case {
        std::vector<unsigned char> key;
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {std::vector<unsigned char>(16, 0x0b), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {{'J', 'e', 'f', 'e'}, "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        // RFC 2202 case 6: an 80-byte key is first hashed.
        {std::vector<unsigned char>(80, 0xaa),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
    };
    for (const Case& c : cases) {
        unsigned char d[16];
        // The argument order is text, text length, key, key length and a 16-byte digest.
        HmacMD5(c.text.data(), static_cast<int>(c.text.size()), c.key.data(),
                static_cast<int>(c.key.size()), d);
        EXPECT_EQ(hex(d, 16), c.digest) << c.text;
    }
}

TEST(HmacMD5Test, AbsentTextOrKeyCountsAsEmpty) {
    unsigned char a[16], b[16];
    // A null text is hashed as empty even with a nonzero length; the same holds for a null key
    // below.
    HmacMD5(nullptr, 10, "k", 1, a);
    HmacMD5("", 0, "k", 1, b);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
    HmacMD5("text", 4, nullptr, 7, a);
    HmacMD5("text", 4, "", 0, b);
    EXPECT_EQ(0, std::memcmp(a, b, 16));
}

// With both halves equal, the middle decipher undoes the first encipher, so the result must equal
// one single-DES step.
TEST(TripleDesTest, EqualHalvesIsSingleDes) {
    unsigned char key[16];
    std::memcpy(key, kKey, 8);
    std::memcpy(key + 8, kKey, 8);
    const unsigned char plain[8] = {'V', 'e', 'l', 'm', 'o', 'r', 'a', 'n'};
    DES_cblock k;
    std::memcpy(k, kKey, 8);
    DES_key_schedule ks;
    // The unchecked form skips the parity check, as TripleDesBlock does.
    DES_set_key_unchecked(&k, &ks);
    DES_cblock expect;
    DES_ecb_encrypt(const_cast<DES_cblock*>(reinterpret_cast<const DES_cblock*>(plain)), &expect,
                    &ks, DES_ENCRYPT);
    unsigned char out[8];
    TripleDesBlock(kDesEncipher, plain, key, out);
    EXPECT_EQ(0, std::memcmp(out, expect, 8));
    // Input and output may be the same buffer.
    TripleDesBlock(kDesDecipher, out, key, out);
    EXPECT_EQ(0, std::memcmp(out, plain, 8));
}

// Keys are taken as they are: bytes of wrong parity (0x00) act as the key
// with the parity set (0x01), and that weak key is not refused (enciphering
// twice with it gives the block back).
TEST(TripleDesTest, ParityAndWeakKeysAreNotChecked) {
    unsigned char zeros[16], ones[16];
    std::memset(zeros, 0x00, sizeof zeros);
    std::memset(ones, 0x01, sizeof ones);
    const unsigned char plain[8] = {'V', 'e', 'l', 'm', 'o', 'r', 'a', 'n'};
    unsigned char a[8], b[8];
    TripleDesBlock(kDesEncipher, plain, zeros, a);
    TripleDesBlock(kDesEncipher, plain, ones, b);
    EXPECT_EQ(0, std::memcmp(a, b, 8));
    EXPECT_NE(0, std::memcmp(a, plain, 8));
    TripleDesBlock(kDesEncipher, a, zeros, a);
    EXPECT_EQ(0, std::memcmp(a, plain, 8));
}

TEST(TripleDesTest, KnownVector) {
    // 0123456789ABCDEF / FEDCBA9876543210 on "Now is t": enciphering then deciphering
    // must agree with a plain EDE of the three DES steps.
    const unsigned char plain[8] = {'N', 'o', 'w', ' ', 'i', 's', ' ', 't'};
    // k1 and k2 repeat one half twice each, so every call below is a single DES step, chained as
    // encipher, decipher, encipher.
    unsigned char out[8], step[8];
    TripleDesBlock(kDesEncipher, plain, kKey, out);
    unsigned char k1[16], k2[16];
    std::memcpy(k1, kKey, 8);
    std::memcpy(k1 + 8, kKey, 8);
    std::memcpy(k2, kKey + 8, 8);
    std::memcpy(k2 + 8, kKey + 8, 8);
    TripleDesBlock(kDesEncipher, plain, k1, step);
    TripleDesBlock(kDesDecipher, step, k2, step);
    TripleDesBlock(kDesEncipher, step, k1, step);
    EXPECT_EQ(0, std::memcmp(out, step, 8));
}

TEST(TripleDesCBCTest, LengthsAndRoundTrip) {
    // Lengths 0 to 64 cover every remainder modulo 8, including whole blocks.
    for (int n = 0; n <= 64; ++n) {
        std::vector<unsigned char> plain(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            plain[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
        std::vector<unsigned char> cipher(static_cast<size_t>(n) + 8);
        const int len = TripleDesCBC(kDesEncipher, kIv, plain.data(), n, kKey, cipher.data(),
                                     static_cast<int>(cipher.size()));
        // At least one padding byte is always added: 13 gives 16, 16 gives 24 and 0 gives 8.
        ASSERT_EQ(len, n / 8 * 8 + 8);
        std::vector<unsigned char> back(static_cast<size_t>(len));
        // Deciphering strips the padding and returns the original length.
        ASSERT_EQ(n, TripleDesCBC(kDesDecipher, kIv, cipher.data(), len, kKey, back.data(), len));
        EXPECT_EQ(0, n ? std::memcmp(back.data(), plain.data(), static_cast<size_t>(n)) : 0);
        // In place gives the same bytes, both ways.
        std::vector<unsigned char> inplace(plain);
        // An in-place call needs room for the padding, so the buffer is grown to the ciphered
        // length first.
        inplace.resize(static_cast<size_t>(len));
        ASSERT_EQ(len,
                  TripleDesCBC(kDesEncipher, kIv, inplace.data(), n, kKey, inplace.data(), len));
        EXPECT_EQ(std::vector<unsigned char>(cipher.begin(), cipher.begin() + len), inplace);
        ASSERT_EQ(n,
                  TripleDesCBC(kDesDecipher, kIv, inplace.data(), len, kKey, inplace.data(), len));
        EXPECT_EQ(0, n ? std::memcmp(inplace.data(), plain.data(), static_cast<size_t>(n)) : 0);
    }
}

TEST(TripleDesCBCTest, EmptyInputIsOnePaddingBlock) {
    unsigned char out[8], expect[8], pad[8];
    // A null input with length 0 is accepted and yields one padding block.
    ASSERT_EQ(8, TripleDesCBC(kDesEncipher, kIv, nullptr, 0, kKey, out, 8));
    for (int i = 0; i < 8; ++i)
        pad[i] = static_cast<unsigned char>(8 ^ kIv[i]);
    TripleDesBlock(kDesEncipher, pad, kKey, expect);
    EXPECT_EQ(0, std::memcmp(out, expect, 8));
}

TEST(TripleDesCBCTest, Failures) {
    unsigned char buf[64] = {};
    std::memset(buf + 32, 0x5A, 32);
    // A capacity of 15 is below the padded 16, so the call returns -1 and the 0x5A fill shows the
    // output was not touched.
    EXPECT_EQ(-1, TripleDesCBC(kDesEncipher, kIv, buf, 13, kKey, buf + 32, 15));
    EXPECT_EQ(std::string(32, '\x5A'), std::string(reinterpret_cast<char*>(buf + 32), 32));
    EXPECT_EQ(16, TripleDesCBC(kDesEncipher, kIv, buf, 13, kKey, buf + 32, 16));
    // A ciphertext length that is not a multiple of 8 gives -2.
    EXPECT_EQ(-2, TripleDesCBC(kDesDecipher, kIv, buf, 12, kKey, buf + 32, 4));
    EXPECT_EQ(-1, TripleDesCBC(kDesDecipher, kIv, buf, 16, kKey, buf + 32, 15));
    EXPECT_LT(TripleDesCBC(kDesDecipher, kIv, buf, 0, kKey, buf + 32, 8), 0);

    // A block whose last plain byte is 9, and one with 3 and a differing byte.
    const auto encipherRaw = [](const unsigned char* plain, unsigned char* out) {
        unsigned char x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = static_cast<unsigned char>(plain[i] ^ kIv[i]);
        TripleDesBlock(kDesEncipher, x, kKey, out);
    };
    const unsigned char nine[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    const unsigned char bad3[8] = {1, 2, 3, 4, 5, 3, 2, 3};
    unsigned char c[8], p[8];
    encipherRaw(nine, c);
    // A pad count of 9 exceeds the block size and gives -3.
    EXPECT_EQ(-3, TripleDesCBC(kDesDecipher, kIv, c, 8, kKey, p, 8));
    encipherRaw(bad3, c);
    EXPECT_EQ(-4, TripleDesCBC(kDesDecipher, kIv, c, 8, kKey, p, 8));
    // Even on failure the deciphered block has already been written to the output.
    EXPECT_EQ(0, std::memcmp(p, bad3, 8));
}

TEST(RandomTextTest, AlphabetAndTerminator) {
    char out[18];
    std::memset(out, 'x', sizeof out);
    // Writes 16 letters or digits and a terminator at out[16].
    RandomText(out, 16);
    EXPECT_EQ('\0', out[16]);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(out[i]))) << out[i];
    char other[17];
    RandomText(other, 16);
    // Two draws of 16 characters are assumed to differ.
    EXPECT_NE(std::string(out), std::string(other));
    RandomText(out, 0);
    EXPECT_EQ('\0', out[0]);
}

TEST(TimeStampTest, ZeroPadded) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, so 2 is the third month; tm_isdst of -1 lets
    // mktime settle daylight time.
    t.tm_year = 2011 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    char out[15];
    // Fourteen digits, year to second, zero-padded in local time, plus a terminator, so the buffer
    // needs 15 bytes.
    EXPECT_EQ(14, FormatTimeStamp(std::mktime(&t), out));
    EXPECT_STREQ("20110305090507", out);
    EXPECT_EQ(14, GetTimeStamp(out));
}

} // namespace
