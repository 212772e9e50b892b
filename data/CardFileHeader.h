#pragma once
// The header of a card store file (Velmoran.VD2, backups, VMX exchange files).
// On disk it is 1024 bytes (48 or 128 in files of versions 1.0 and 2.0), all
// numbers big-endian. In memory it also carries the session key of the
// logged-in user and the plain SMS registration, neither of which reaches the
// disk in the clear.
#include "data/Status.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

constexpr int kCardFileHeaderSize = 1024;
constexpr int kCardFileHeaderSizeV1 = 48;
constexpr int kCardFileHeaderSizeV2 = 128;

struct CCardFileHeader {
    int majorVersion = 0;
    int minorVersion = 0;
    int dataType = 0;    // 0 plain records, 2 enciphered records
    int encryptType = 0; // 0 none, 1 two-key triple DES, CBC
    int flagHigh = 0;
    int flagLow = 0;
    int fileType = 0; // 10 current record layout, 0 the older one
    int fileSubType = 0;
    int fileLength = 0;
    int recordCount = 0;                      // 24 bits on disk
    int maxRecordLength = 0;                  // 16 bits on disk, record head included
    std::array<unsigned char, 3> dateStamp{}; // yyyymmdd - 20000000, big-endian
    unsigned char storedCheckByte = 0;
    std::array<char, 4> passwordTag{};
    std::array<char, 4> userTag{};
    std::array<char, 8> fileID{};
    std::array<unsigned char, 16> sessionDataKey{};
    std::array<unsigned char, 16> builtinDataKey{};
    std::array<unsigned char, 64> reservedBlock{};  // bytes 64..127
    std::array<unsigned char, 896> extendedBlock{}; // bytes 128..1023
    // Memory only.
    std::array<unsigned char, 16> sessionKey{};
    unsigned char checkByte = 0;
    std::array<char, 16> smsMobile{};   // zero-filled, no terminator when full
    std::array<char, 16> smsPassword{}; // zero-filled likewise

    bool operator==(const CCardFileHeader&) const = default;
};

// The SMS registration as texts: the bytes up to the first zero byte.
std::string smsRegMobile(const CCardFileHeader& header);
std::string smsRegPassword(const CCardFileHeader& header);
// Stores the first 16 bytes of each, the rest zero.
void setSMSRegistration(CCardFileHeader& header, std::string_view mobile,
                        std::string_view password);
// The header an exchange file is written with: a copy without the SMS
// registration (zeros), so the account's password never leaves with the
// cards. The store and its backups keep it.
CCardFileHeader exchangeFileHeader(const CCardFileHeader& header);

// Why a header was refused; the numbers are the ones the messages show.
enum class HeaderCode : int {
    Ok = 0,
    BadVersion = -1101,
    BadDataType = -1102,
    BadEncryptType = -1103,
    BadFlag = -1104,
    BadFileType = -1105,
    BadFileLength = -1106,
    NoRecords = -1107,
    NoRecordLength = -1108,
    BadCheckByte = -1109,
    CannotOpen = -1201,
    FileTooShort = -1202,
    ShortRead48 = -1203,
    ShortRead128 = -1204,
    ShortRead1024 = -1205,
    CannotReadFirstByte = -1206,
};

// The header length (48, 128, 1024) when the header was read and accepted.
using HeaderReadResult = Result<int, HeaderCode>;

// A fresh version-3.0 record with the default user's tags; returns 0.
int initFileHeader(CCardFileHeader& header);
// Ok, or the first failing code of BadVersion..BadCheckByte.
HeaderCode checkFileHeader(const CCardFileHeader& header, long long fileLength);
// Writes the 1024-byte image and returns its check byte (also stored in byte 15).
unsigned char encodeFileHeader(unsigned char* image, CCardFileHeader header);
// Fills the disk fields from a 1024-byte image; sessionKey and the SMS fields
// stay. Returns the check byte computed over the image.
unsigned char decodeFileHeader(CCardFileHeader& header, const unsigned char* image);
// The header length, or why the file has no header that can be read
// (CannotOpen..CannotReadFirstByte) or accepted (BadVersion..BadCheckByte).
HeaderReadResult readFileHeader(CCardFileHeader& header, const std::filesystem::path& path);
// The same on the bytes of a whole file held in memory.
HeaderReadResult readFileHeader(CCardFileHeader& header, std::span<const unsigned char> file);

// The header length a file of this major version starts with.
int cardFileHeaderLength(int majorVersion);
// yyyymmdd - 20000000 of today's local date, as three big-endian bytes.
std::array<unsigned char, 3> makeDateStamp();
