/*
 * Converts the store header between its CCardFileHeader record and the big-endian image on disk,
 * and reads and checks it from a file or from bytes in memory. Both readFileHeader overloads take
 * the header length from the first byte. finishHeader then zero-pads the bytes to a full 1024-byte
 * image, decodes it, deciphers the SMS registration from a full-size header, and checks the result
 * against the real length. encodeFileHeader copies extendedBlock as it is and leaves smsMobile and
 * smsPassword out of the image. initFileHeader builds a fresh version-3 record.
 */
#include "data/CardFileHeader.h"

#include "platform/RegularFile.h"

#include "Pallix/src/Crypt.h"
#include "data/StoreKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include <sys/stat.h>

namespace {

// Writes the low bytes of value, most significant first; 0x0102 over two bytes gives 0x01 0x02,
// and bits that do not fit are dropped.
void putBig(unsigned char* p, unsigned value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

unsigned getBig(const unsigned char* p, int bytes) {
    unsigned v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Only four bits of each part survive, so 17 packs as 1.
unsigned char packNibbles(int high, int low) {
    return static_cast<unsigned char>(((high & 0x0F) << 4) | (low & 0x0F));
}

// 0x10 and 0x20 are packNibbles(1, 0) and packNibbles(2, 0), so only versions 1.0 and 2.0 get the
// short lengths; any other first byte is read as 1024 bytes and judged later by checkFileHeader.
int headerLengthOfFirstByte(unsigned char first) {
    if (first == 0x10)
        return kCardFileHeaderSizeV1;
    if (first == 0x20)
        return kCardFileHeaderSizeV2;
    return kCardFileHeaderSize;
}

HeaderCode shortReadCode(int headerLength) {
    switch (headerLength) {
    case kCardFileHeaderSizeV1: return HeaderCode::ShortRead48;
    case kCardFileHeaderSizeV2: return HeaderCode::ShortRead128;
    default: return HeaderCode::ShortRead1024;
    }
}

// Decodes a header of headerLength bytes (the rest of the image zero), restores
// the SMS registration and validates against the real file length.
HeaderReadResult finishHeader(CCardFileHeader& header, const unsigned char* bytes, int headerLength,
                              long long fileLength) {
    // Zero padding lets decodeFileHeader always read 1024 bytes; for a 48-byte header every field
    // from byte 48 on comes out zero.
    unsigned char image[kCardFileHeaderSize] = {};
    std::memcpy(image, bytes, static_cast<size_t>(headerLength));
    decodeFileHeader(header, image);
    if (headerLength == kCardFileHeaderSize) {
        // The first 32 bytes of the extended block are four 8-byte triple-DES blocks, deciphered
        // with the fixed header key into 16 bytes of mobile, then 16 of password.
        unsigned char plain[32];
        for (int i = 0; i < 4; ++i)
            TripleDesBlock(kDesDecipher, header.extendedBlock.data() + 8 * i, storekeys::kHeaderKey,
                           plain + 8 * i);
        std::memcpy(header.smsMobile.data(), plain, 16);
        std::memcpy(header.smsPassword.data(), plain + 16, 16);
    } else {
        // Older headers have no registration; deciphering their zero bytes
        // would only give garbage.
        header.smsMobile.fill(0);
        header.smsPassword.fill(0);
    }
    const HeaderCode code = checkFileHeader(header, fileLength);
    if (code != HeaderCode::Ok)
        return code;
    // Success carries the header length itself: 48, 128 or 1024.
    return headerLength;
}

} // namespace

namespace {

std::string untilZero(const std::array<char, 16>& bytes) {
    // A full array with no zero gives all 16 bytes; a leading zero gives an empty text.
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return std::string(bytes.data(), n);
}

void storeZeroFilled(std::array<char, 16>& bytes, std::string_view text) {
    bytes.fill(0);
    // Texts over 16 bytes keep their first 16; one of exactly 16 has no terminator, which
    // untilZero allows for.
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
}

} // namespace

std::string smsRegMobile(const CCardFileHeader& header) {
    return untilZero(header.smsMobile);
}

std::string smsRegPassword(const CCardFileHeader& header) {
    return untilZero(header.smsPassword);
}

void setSMSRegistration(CCardFileHeader& header, std::string_view mobile,
                        std::string_view password) {
    storeZeroFilled(header.smsMobile, mobile);
    storeZeroFilled(header.smsPassword, password);
}

CCardFileHeader exchangeFileHeader(const CCardFileHeader& header) {
    CCardFileHeader out = header;
    out.smsMobile.fill(0);
    out.smsPassword.fill(0);
    return out;
}

// Any major version other than 1 or 2, unknown ones included, gets 1024 bytes.
int cardFileHeaderLength(int majorVersion) {
    if (majorVersion == 1)
        return kCardFileHeaderSizeV1;
    if (majorVersion == 2)
        return kCardFileHeaderSizeV2;
    return kCardFileHeaderSize;
}

std::array<unsigned char, 3> makeDateStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // For the year 2000+y this leaves y*10000 + month*100 + day, which fits three bytes while y
    // stays below 1678.
    const unsigned value = static_cast<unsigned>((local.tm_year + 1900) * 10000 +
                                                 (local.tm_mon + 1) * 100 + local.tm_mday) -
                           20000000u;
    std::array<unsigned char, 3> stamp{};
    putBig(stamp.data(), value, 3);
    return stamp;
}

int initFileHeader(CCardFileHeader& header) {
    header = CCardFileHeader{};
    header.majorVersion = 3;
    header.flagHigh = 1;
    header.fileType = 10;
    header.fileLength = 4;
    header.dateStamp = makeDateStamp();
    const int passwordLength = static_cast<int>(std::strlen(storekeys::kDefaultPassword));
    makePasswordTag(header.passwordTag.data(), storekeys::kDefaultPassword, passwordLength);
    // userTag must be built before the session key, because makeSessionKey takes those four bytes
    // together with the default password.
    makeUserTag(header.userTag.data(), storekeys::kDefaultUser,
                static_cast<int>(std::strlen(storekeys::kDefaultUser)));
    makeSessionKey(header.sessionKey.data(), storekeys::kDefaultPassword, passwordLength,
                   header.userTag.data(), static_cast<int>(header.userTag.size()));
    return 0;
}

HeaderCode checkFileHeader(const CCardFileHeader& header, long long fileLength) {
    const bool versionKnown =
        header.minorVersion == 0 &&
        (header.majorVersion == 1 || header.majorVersion == 2 || header.majorVersion == 3);
    if (!versionKnown)
        return HeaderCode::BadVersion;
    if (header.dataType != 0 && header.dataType != 2)
        return HeaderCode::BadDataType;
    if (header.encryptType != 0 && header.encryptType != 1)
        return HeaderCode::BadEncryptType;
    if (header.flagHigh != 0 && header.flagHigh != 1)
        return HeaderCode::BadFlag;
    if (header.fileType != 0 && header.fileType != 10)
        return HeaderCode::BadFileType;
    // The stored length must equal the real size exactly, so a cut or extended file fails here.
    if (fileLength != header.fileLength)
        return HeaderCode::BadFileLength;
    if (header.recordCount == 0)
        return HeaderCode::NoRecords;
    if (header.maxRecordLength == 0)
        return HeaderCode::NoRecordLength;
    // A stored check byte of 0 skips the comparison.
    if (header.storedCheckByte != 0 && header.storedCheckByte != header.checkByte)
        return HeaderCode::BadCheckByte;
    return HeaderCode::Ok;
}

unsigned char encodeFileHeader(unsigned char* image, CCardFileHeader header) {
    std::memset(image, 0, kCardFileHeaderSize);
    image[0] = packNibbles(header.majorVersion, header.minorVersion);
    image[1] = packNibbles(header.dataType, header.encryptType);
    image[2] = packNibbles(header.flagHigh, header.flagLow);
    image[3] = packNibbles(header.fileType, header.fileSubType);
    putBig(image + 4, static_cast<unsigned>(header.fileLength), 4);
    // Only the low 16 bits go here; bits 16 to 23 go to byte 64. For 70000, 4464 goes here and 1
    // goes to byte 64, and decodeFileHeader adds 65536 back.
    putBig(image + 8, static_cast<unsigned>(header.recordCount) & 0xFFFF, 2);
    putBig(image + 10, static_cast<unsigned>(header.maxRecordLength) & 0xFFFF, 2);
    std::memcpy(image + 12, header.dateStamp.data(), 3);
    std::memcpy(image + 16, header.passwordTag.data(), 4);
    std::memcpy(image + 20, header.sessionDataKey.data(), 16);
    std::memcpy(image + 36, header.userTag.data(), 4);
    std::memcpy(image + 40, header.fileID.data(), 8);
    std::memcpy(image + 48, header.builtinDataKey.data(), 16);
    std::memcpy(image + 64, header.reservedBlock.data(), 64);
    // This overwrites the first byte of the reservedBlock copied just above.
    image[64] =
        static_cast<unsigned char>((static_cast<unsigned>(header.recordCount) >> 16) & 0xFF);
    std::memcpy(image + 128, header.extendedBlock.data(), 896);
    // The check byte is computed while byte 15 is zero and then stored there.
    image[15] = 0;
    const unsigned char check = calcHeaderCheckByte(image);
    image[15] = check;
    return check;
}

unsigned char decodeFileHeader(CCardFileHeader& header, const unsigned char* image) {
    header.majorVersion = image[0] >> 4;
    header.minorVersion = image[0] & 0x0F;
    header.dataType = image[1] >> 4;
    header.encryptType = image[1] & 0x0F;
    header.flagHigh = image[2] >> 4;
    header.flagLow = image[2] & 0x0F;
    header.fileType = image[3] >> 4;
    header.fileSubType = image[3] & 0x0F;
    header.fileLength = static_cast<int>(getBig(image + 4, 4));
    header.recordCount = static_cast<int>(getBig(image + 8, 2));
    // For 1.0 and 2.0 the count stays 16 bits; any other first byte makes byte 64 bits 16 to 23.
    if (image[0] != 0x10 && image[0] != 0x20)
        header.recordCount += image[64] * 65536;
    header.maxRecordLength = static_cast<int>(getBig(image + 10, 2));
    std::memcpy(header.dateStamp.data(), image + 12, 3);
    header.storedCheckByte = image[15];
    std::memcpy(header.passwordTag.data(), image + 16, 4);
    std::memcpy(header.sessionDataKey.data(), image + 20, 16);
    std::memcpy(header.userTag.data(), image + 36, 4);
    std::memcpy(header.fileID.data(), image + 40, 8);
    std::memcpy(header.builtinDataKey.data(), image + 48, 16);
    std::memcpy(header.reservedBlock.data(), image + 64, 64);
    std::memcpy(header.extendedBlock.data(), image + 128, 896);
    header.checkByte = calcHeaderCheckByte(image);
    return header.checkByte;
}

HeaderReadResult readFileHeader(CCardFileHeader& header, std::span<const unsigned char> file) {
    if (file.empty())
        return HeaderCode::FileTooShort;
    const int headerLength = headerLengthOfFirstByte(file[0]);
    if (file.size() < static_cast<size_t>(headerLength))
        return HeaderCode::FileTooShort;
    // Decoding into a copy keeps sessionKey, which decodeFileHeader does not touch; the copy is
    // written back even when the header is refused.
    CCardFileHeader decoded = header;
    HeaderReadResult result =
        finishHeader(decoded, file.data(), headerLength, static_cast<long long>(file.size()));
    header = decoded;
    return result;
}

HeaderReadResult readFileHeader(CCardFileHeader& header, const std::filesystem::path& path) {
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // A FIFO or device in the store's place must not block the start.
    RegularFile regular(path);
    // The size is taken before the handle becomes a stream; the failed open is tested before the
    // zero length, so an unopenable path gives CannotOpen.
    const long long length = static_cast<long long>(regular.size());
    std::unique_ptr<std::FILE, Closer> file(regular.releaseAsStream());
    if (!file)
        return HeaderCode::CannotOpen;
    if (length == 0)
        return HeaderCode::FileTooShort;
    // The first byte picks how many bytes to read; rewind makes the header read start again at
    // offset 0.
    const int first = std::fgetc(file.get());
    if (first == EOF)
        return HeaderCode::CannotReadFirstByte;
    const int headerLength = headerLengthOfFirstByte(static_cast<unsigned char>(first));
    if (length < headerLength)
        return HeaderCode::FileTooShort;
    std::rewind(file.get());
    unsigned char bytes[kCardFileHeaderSize] = {};
    // Fewer bytes than expected give the short-read code that names the expected length.
    if (std::fread(bytes, 1, static_cast<size_t>(headerLength), file.get()) !=
        static_cast<size_t>(headerLength))
        return shortReadCode(headerLength);
    file.reset();
    CCardFileHeader decoded = header;
    // The length taken before reading, not the bytes read, is what checkFileHeader compares with
    // fileLength.
    HeaderReadResult result = finishHeader(decoded, bytes, headerLength, length);
    header = decoded;
    return result;
}
