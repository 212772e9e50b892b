/*
 * Tests the store header in several forms. initFileHeader fills a default version 3 record, and
 * encodeFileHeader writes a record into a kCardFileHeaderSize-byte image and returns its check
 * byte. decodeFileHeader reads an image back, and checkFileHeader tests a record against the real
 * file length, reporting the first rule that fails. readFileHeader does all of this from a path or
 * from a byte span. The fixture writes byte vectors into a temporary directory so both read forms
 * can be given the same bytes. sampleHeader gives a record that passes every check, and image
 * encodes a record and then cuts or pads it to a chosen file length.
 */
#include "data/CardFileHeader.h"
#include "Pallix/src/Crypt.h"
#include "data/StoreKeys.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class CardFileHeaderTest : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the fixture's directory, replacing any earlier file
    // of that name. The stream is a temporary, so it closes at the end of the statement and the
    // file is complete before the path is returned.
    fs::path write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const fs::path p = m_dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    TempDir m_dir;
};

// A plausible header of a store with one record of 24 bytes.
CCardFileHeader sampleHeader() {
    // Sets every field that checkFileHeader tests to an accepted value: dataType 2, encryptType 1,
    // one record, a record length of 24, and a file length of the header plus that one record. The
    // keys and both blocks get distinct byte patterns, so a round trip that moved or dropped bytes
    // would show.
    CCardFileHeader h;
    initFileHeader(h);
    h.dataType = 2;
    h.encryptType = 1;
    h.recordCount = 1;
    h.maxRecordLength = 24;
    h.fileLength = kCardFileHeaderSize + 24;
    std::memcpy(h.fileID.data(), "AbCd+/12", 8);
    for (int i = 0; i < 16; ++i) {
        h.sessionDataKey[i] = static_cast<unsigned char>(0xA0 + i);
        h.builtinDataKey[i] = static_cast<unsigned char>(0x50 + i);
    }
    for (size_t i = 0; i < h.reservedBlock.size(); ++i)
        h.reservedBlock[i] = static_cast<unsigned char>(i * 3);
    for (size_t i = 0; i < h.extendedBlock.size(); ++i)
        h.extendedBlock[i] = static_cast<unsigned char>(i * 7);
    return h;
}

std::vector<unsigned char> image(const CCardFileHeader& h, size_t fileLength) {
    // The buffer is never smaller than the header because encodeFileHeader writes a whole header.
    // The resize then cuts the image or zero-pads it: sampleHeader's length gives the header
    // followed by 24 zero bytes.
    std::vector<unsigned char> bytes(std::max<size_t>(fileLength, kCardFileHeaderSize));
    encodeFileHeader(bytes.data(), h);
    bytes.resize(fileLength);
    return bytes;
}

TEST_F(CardFileHeaderTest, InitGivesAWritableVersion3Record) {
    CCardFileHeader h;
    h.recordCount = 99;
    h.smsMobile[0] = '1';
    // recordCount and smsMobile are set beforehand so the test can show that init clears them back
    // to zero.
    EXPECT_EQ(0, initFileHeader(h));
    EXPECT_EQ(3, h.majorVersion);
    EXPECT_EQ(0, h.minorVersion);
    EXPECT_EQ(1, h.flagHigh);
    EXPECT_EQ(10, h.fileType);
    EXPECT_EQ(4, h.fileLength);
    EXPECT_EQ(0, h.recordCount);
    EXPECT_EQ(0, h.smsMobile[0]);
    EXPECT_EQ(h.dateStamp, makeDateStamp());

    // The expected tags are built here with the same helpers and the default user and password,
    // and only their four bytes are compared.
    char tag[4];
    makeUserTag(tag, storekeys::kDefaultUser, 8);
    EXPECT_EQ(0, std::memcmp(tag, h.userTag.data(), 4));
    makePasswordTag(tag, storekeys::kDefaultPassword,
                    static_cast<int>(std::strlen(storekeys::kDefaultPassword)));
    EXPECT_EQ(0, std::memcmp(tag, h.passwordTag.data(), 4));
}

TEST_F(CardFileHeaderTest, DateStampIsDateMinus20000000BigEndian) {
    const auto s = makeDateStamp();
    // The three stamp bytes are read big-endian as the date minus 20000000, so 2011-03-25 gives
    // 110325, stored as 0x01 0xAE 0xF5.
    const int value = (s[0] << 16) | (s[1] << 8) | s[2];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(value,
              (local.tm_year + 1900 - 2000) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

TEST_F(CardFileHeaderTest, EncodeLaysOutEveryFieldAndDecodeGivesItBack) {
    CCardFileHeader h = sampleHeader();
    h.flagLow = 3;
    h.fileSubType = 5;
    h.recordCount = 70000;
    h.maxRecordLength = 0x1234;
    h.fileLength = 0x01020304;
    std::vector<unsigned char> img(kCardFileHeaderSize);
    const unsigned char check = encodeFileHeader(img.data(), h);

    // The first four bytes each pack two fields into nibbles: version 3.0 gives 0x30, dataType 2
    // with encryptType 1 gives 0x21, flags 1 and 3 give 0x13, and file type 10 with subtype 5
    // gives 0xA5. Multi-byte numbers are big-endian.
    EXPECT_EQ(0x30, img[0]);
    EXPECT_EQ(0x21, img[1]);
    EXPECT_EQ(0x13, img[2]);
    EXPECT_EQ(0xA5, img[3]);
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}),
              std::vector<unsigned char>(img.begin() + 4, img.begin() + 8));
    // 70,000 = 0x011170: the low 16 bits in bytes 8 and 9, bits 23..16 in byte 64.
    EXPECT_EQ(0x11, img[8]);
    EXPECT_EQ(0x70, img[9]);
    EXPECT_EQ(1, img[64]);
    EXPECT_EQ(0x12, img[10]);
    EXPECT_EQ(0x34, img[11]);
    EXPECT_EQ(0, std::memcmp(img.data() + 12, h.dateStamp.data(), 3));
    EXPECT_EQ(check, img[15]);
    EXPECT_EQ(0, std::memcmp(img.data() + 16, h.passwordTag.data(), 4));
    EXPECT_EQ(0, std::memcmp(img.data() + 20, h.sessionDataKey.data(), 16));
    EXPECT_EQ(0, std::memcmp(img.data() + 36, h.userTag.data(), 4));
    EXPECT_EQ(0, std::memcmp(img.data() + 40, "AbCd+/12", 8));
    EXPECT_EQ(0, std::memcmp(img.data() + 48, h.builtinDataKey.data(), 16));
    // Byte 64 holds the high count bits, so only reservedBlock entries from index 1 onward land in
    // bytes 65 to 127.
    EXPECT_EQ(0, std::memcmp(img.data() + 65, h.reservedBlock.data() + 1, 63));
    EXPECT_EQ(0, std::memcmp(img.data() + 128, h.extendedBlock.data(), 896));

    CCardFileHeader back;
    // These fields are prefilled so the comparison below can show what the decoder leaves alone.
    // smsPassword is copied from the result, so its value is not checked.
    back.sessionKey.fill(0x77);
    back.smsMobile.fill('9');
    EXPECT_EQ(check, decodeFileHeader(back, img.data()));
    CCardFileHeader expect = h;
    // reservedBlock[0] shares byte 64 with the count bits, so it decodes as 1, the high byte of
    // 70000. Both the stored and the computed check byte equal the value encode returned.
    expect.reservedBlock[0] = 1;
    expect.storedCheckByte = check;
    expect.checkByte = check;
    expect.sessionKey.fill(0x77); // left alone by the decoder
    expect.smsMobile.fill('9');
    expect.smsPassword = back.smsPassword;
    EXPECT_TRUE(expect == back);
}

// Byte 0 carries the major version in its high nibble. With 3 or 0 there, byte 64 is added to the
// count, giving 70000. With 1 or 2 only bytes 8 and 9 count, giving 0x1170 = 4464.
TEST_F(CardFileHeaderTest, OnlyVersion3HeadersReadByte64AsCountBits) {
    std::vector<unsigned char> img(kCardFileHeaderSize);
    encodeFileHeader(img.data(), sampleHeader());
    img[8] = 0x11;
    img[9] = 0x70;
    img[64] = 1;
    const struct {
        unsigned char first;
        int count;
    } cases[] = {{0x30, 70000}, {0x20, 0x1170}, {0x10, 0x1170}, {0x00, 70000}};
    for (const auto& c : cases) {
        img[0] = c.first;
        CCardFileHeader h;
        decodeFileHeader(h, img.data());
        EXPECT_EQ(c.count, h.recordCount) << int(c.first);
    }
}

// Each case spoils one copy of a good record and sometimes shifts the real length. The rules are
// tried in a fixed order (version, data type, encryption, flag, file type, length, record count,
// record length, check byte), so when two rules fail, only the first one's code comes back.
TEST_F(CardFileHeaderTest, CheckReportsTheFirstFailingRule) {
    const CCardFileHeader good = sampleHeader();
    ASSERT_EQ(HeaderCode::Ok, checkFileHeader(good, good.fileLength));
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*spoil)(CCardFileHeader&);
        long long lengthDelta;
        int code;
    };
    const Case cases[] = {
        {"version 4.0", [](CCardFileHeader& h) { h.majorVersion = 4; }, 0, -1101},
        {"version 3.1", [](CCardFileHeader& h) { h.minorVersion = 1; }, 0, -1101},
        {"version 0.0", [](CCardFileHeader& h) { h.majorVersion = 0; }, 0, -1101},
        {"data type 1", [](CCardFileHeader& h) { h.dataType = 1; }, 0, -1102},
        {"encrypt type 2", [](CCardFileHeader& h) { h.encryptType = 2; }, 0, -1103},
        {"flag 2", [](CCardFileHeader& h) { h.flagHigh = 2; }, 0, -1104},
        {"file type 5", [](CCardFileHeader& h) { h.fileType = 5; }, 0, -1105},
        {"one byte long", [](CCardFileHeader&) {}, 1, -1106},
        {"one byte short", [](CCardFileHeader&) {}, -1, -1106},
        {"no records", [](CCardFileHeader& h) { h.recordCount = 0; }, 0, -1107},
        {"no record length", [](CCardFileHeader& h) { h.maxRecordLength = 0; }, 0, -1108},
        {"check byte differs",
         [](CCardFileHeader& h) {
             h.storedCheckByte = 5;
             h.checkByte = 6;
         },
         0, -1109},
        {"stored check byte 0 is not tested",
         [](CCardFileHeader& h) {
             h.storedCheckByte = 0;
             h.checkByte = 6;
         },
         0, 0},
        {"version wins over data type",
         [](CCardFileHeader& h) {
             h.majorVersion = 9;
             h.dataType = 9;
         },
         0, -1101},
        {"version 1.0 plain old layout",
         [](CCardFileHeader& h) {
             // A version 1.0 record passes with the type and flag fields all zero, values a
             // version 3.0 record is rejected for.
             h.majorVersion = 1;
             h.dataType = 0;
             h.encryptType = 0;
             h.flagHigh = 0;
             h.fileType = 0;
         },
         0, 0},
    };
    for (const Case& c : cases) {
        CCardFileHeader h = good;
        c.spoil(h);
        // The length passed is the record's own length plus the case's delta, so a delta of one in
        // either direction breaks the exact match that -1106 reports.
        EXPECT_EQ(c.code, static_cast<int>(checkFileHeader(h, h.fileLength + c.lengthDelta)))
            << c.what;
    }
}

// outcomeOf folds a read into one int: the header length on success or the negative code on
// failure. Images shorter than their version's header give -1202: 40 bytes against the 48 of
// version 1.0, 127 against the 128 of version 2.0, and 1000 bytes of a version 3.0 header.
TEST_F(CardFileHeaderTest, ReadFileHeaderCodes) {
    const CCardFileHeader good = sampleHeader();
    std::vector<unsigned char> whole = image(good, good.fileLength);
    std::vector<unsigned char> longer = whole;
    longer.push_back(0);
    CCardFileHeader none = good;
    none.recordCount = 0;
    none.fileLength = kCardFileHeaderSize;

    std::vector<unsigned char> v1(40, 0);
    v1[0] = 0x10;
    std::vector<unsigned char> v2(127, 0);
    v2[0] = 0x20;

    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        int code;
    } cases[] = {
        {"whole", whole, kCardFileHeaderSize},
        {"empty", {}, -1202},
        {"1.0 header of 40 bytes", v1, -1202},
        {"2.0 header of 127 bytes", v2, -1202},
        {"3.0 header cut short", std::vector<unsigned char>(whole.begin(), whole.begin() + 1000),
         -1202},
        {"one byte longer than its length", longer, -1106},
        {"header only, no records", image(none, kCardFileHeaderSize), -1107},
    };
    for (const auto& c : cases) {
        CCardFileHeader h;
        // The file and the span read the same bytes and must give the same result.
        EXPECT_EQ(c.code, outcomeOf(readFileHeader(h, write("f.vd2", c.bytes)))) << c.what;
        CCardFileHeader m;
        EXPECT_EQ(c.code, outcomeOf(readFileHeader(m, std::span<const unsigned char>(c.bytes))))
            << c.what;
    }
    CCardFileHeader h;
    // A missing path and a directory both fail at the open, before any byte is read.
    EXPECT_EQ(HeaderCode::CannotOpen, readFileHeader(h, m_dir / "missing.vd2").code);
    EXPECT_EQ(HeaderCode::CannotOpen, readFileHeader(h, m_dir.path()).code);
}

TEST_F(CardFileHeaderTest, ReadLeavesTheRecordAloneOnOpenAndLengthFailures) {
    CCardFileHeader h = sampleHeader();
    h.recordCount = 4242;
    std::vector<unsigned char> v1(40, 0);
    v1[0] = 0x10;
    // A failed open or a too-short file returns before decoding, so the prefilled count of 4242
    // survives. A length error comes after decoding, so the stored values replace it.
    EXPECT_EQ(HeaderCode::FileTooShort, readFileHeader(h, write("short.vd2", v1)).code);
    EXPECT_EQ(HeaderCode::CannotOpen, readFileHeader(h, m_dir / "missing.vd2").code);
    EXPECT_EQ(4242, h.recordCount);

    // A validation failure still hands back what was decoded.
    CCardFileHeader stored = sampleHeader();
    stored.recordCount = 7;
    // Padding three bytes past the stored length makes only the length rule fail.
    std::vector<unsigned char> bytes = image(stored, stored.fileLength + 3);
    EXPECT_EQ(HeaderCode::BadFileLength, readFileHeader(h, write("long.vd2", bytes)).code);
    EXPECT_EQ(7, h.recordCount);
    EXPECT_EQ(stored.fileID, h.fileID);
}

TEST_F(CardFileHeaderTest, CheckByteCoversTheFirst128BytesOfAVersion3Header) {
    const CCardFileHeader good = sampleHeader();
    const std::vector<unsigned char> whole = image(good, good.fileLength);
    // Bytes in the covered range are caught, whatever the new value; byte 15 is
    // the check byte itself and the rest is carried without cover.
    for (int value : {0x00, 0x01, 0x80, 0xFF}) {
        const struct {
            size_t offset;
            bool caught;
        } cases[] = {{100, true}, {127, true}, {128, false}, {500, false}, {1023, false}};
        for (const auto& c : cases) {
            std::vector<unsigned char> bytes = whole;
            if (bytes[c.offset] == value)
                continue;
            bytes[c.offset] = static_cast<unsigned char>(value);
            CCardFileHeader h;
            const HeaderReadResult read = readFileHeader(h, std::span<const unsigned char>(bytes));
            if (c.caught)
                EXPECT_EQ(HeaderCode::BadCheckByte, read.code) << c.offset << " " << value;
            else
                EXPECT_EQ(kCardFileHeaderSize, read.value) << c.offset << " " << value;
        }
    }
    // A stored check byte of 0 switches the test off.
    std::vector<unsigned char> bytes = whole;
    // Once the stored check byte is zero, the change at byte 100 goes unnoticed.
    bytes[15] = 0;
    bytes[100] ^= 0x5A;
    CCardFileHeader h;
    EXPECT_EQ(kCardFileHeaderSize, readFileHeader(h, std::span<const unsigned char>(bytes)).value);
}

TEST_F(CardFileHeaderTest, SmsRegistrationIsRestoredFromVersion3HeadersOnly) {
    CCardFileHeader h = sampleHeader();
    char plain[32] = {};
    std::memcpy(plain, "13800138000", 11);
    std::memcpy(plain + 16, "0123456789abcdef", 16); // all 16 bytes, no terminator
    // The 32 plain bytes hold the mobile number in the first 16 and the password in the next 16.
    // They are enciphered as four 8-byte triple-DES blocks with the header key into the start of
    // extendedBlock, and reading a version 3 header must decipher them back.
    for (int i = 0; i < 4; ++i)
        TripleDesBlock(kDesEncipher, reinterpret_cast<unsigned char*>(plain) + 8 * i,
                       storekeys::kHeaderKey, h.extendedBlock.data() + 8 * i);
    const std::vector<unsigned char> v3 = image(h, h.fileLength);

    CCardFileHeader back;
    ASSERT_EQ(kCardFileHeaderSize, readFileHeader(back, write("v3.vd2", v3)).value);
    EXPECT_EQ(0, std::memcmp(back.smsMobile.data(), plain, 16));
    EXPECT_EQ(0, std::memcmp(back.smsPassword.data(), plain + 16, 16));

    // The same bytes cut to an old 48- or 128-byte header carry no registration.
    for (const auto& [first, length] : {std::pair{0x10, 48}, std::pair{0x20, 128}}) {
        CCardFileHeader old = sampleHeader();
        old.majorVersion = first >> 4;
        old.fileLength = length + 24;
        old.recordCount = 1;
        std::vector<unsigned char> bytes = image(old, kCardFileHeaderSize);
        bytes.resize(static_cast<size_t>(length));
        bytes[15] = 0;
        bytes.resize(static_cast<size_t>(length + 24), 0xEE);
        CCardFileHeader got;
        // Prefilling with x and y shows that the read clears both fields rather than just skipping
        // them.
        got.smsMobile.fill('x');
        got.smsPassword.fill('y');
        ASSERT_EQ(length, readFileHeader(got, write("old.vd2", bytes)).value) << length;
        const std::array<char, 16> noText{};
        EXPECT_EQ(noText, got.smsMobile) << length;
        EXPECT_EQ(noText, got.smsPassword) << length;
        const std::array<unsigned char, 896> zeros{};
        EXPECT_EQ(zeros, got.extendedBlock) << length;
        const std::array<unsigned char, 16> noKey{};
        // The built-in data key occupies bytes 48 to 63, which lie past the end of a 48-byte
        // header, so it must come back zero.
        if (length == 48) {
            EXPECT_EQ(noKey, got.builtinDataKey);
        }
    }
}

} // namespace
