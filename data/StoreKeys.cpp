#include "data/StoreKeys.h"

#include "Pallix/src/Crypt.h"
#include "platform/VolumeSerial.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <openssl/rand.h>

namespace storekeys {

// These bytes are part of the card store's file format: every store, backup
// and exchange file is keyed by them. Never change them. Keys A and B are
// letters and digits ("8gUZ..." and "Hr72..."), key C arbitrary bytes.
const unsigned char kKeyA[32] = {0x38, 0x67, 0x55, 0x5A, 0x65, 0x47, 0x62, 0x52, 0x7A, 0x76, 0x7A,
                                 0x59, 0x48, 0x67, 0x37, 0x75, 0x41, 0x4B, 0x6B, 0x6E, 0x41, 0x31,
                                 0x4F, 0x7A, 0x4B, 0x57, 0x64, 0x52, 0x6C, 0x61, 0x61, 0x50};
const unsigned char kKeyB[32] = {0x48, 0x72, 0x37, 0x32, 0x43, 0x74, 0x72, 0x32, 0x64, 0x51, 0x64,
                                 0x77, 0x50, 0x5A, 0x68, 0x4C, 0x79, 0x4B, 0x71, 0x43, 0x46, 0x39,
                                 0x31, 0x48, 0x52, 0x4F, 0x77, 0x5A, 0x42, 0x45, 0x71, 0x71};
const unsigned char kKeyC[32] = {0x48, 0xB5, 0xFB, 0x81, 0x52, 0x1B, 0x90, 0x72, 0x06, 0x34, 0x38,
                                 0x88, 0xF5, 0x9A, 0x4E, 0x52, 0xAE, 0x3E, 0x68, 0xB6, 0xB6, 0xE5,
                                 0x0E, 0x6C, 0xE8, 0x6D, 0xFC, 0x2B, 0x24, 0x78, 0x3D, 0x80};
const unsigned char kHeaderKey[16] = {0x4A, 0x0C, 0x6A, 0xDF, 0x86, 0x47, 0x2A, 0x5F,
                                      0x5B, 0xAC, 0x3B, 0x99, 0x17, 0x5A, 0x80, 0xD0};
const unsigned char kRecordIv[8] = {0xA2, 0xCD, 0x93, 0xFB, 0xDD, 0x1E, 0x97, 0xEF};
const char kDefaultPassword[] = "Every name we keep is a promise to remember";
const char kDefaultUser[] = "velmoran";
const char kProductWord[] = "Velmoran";
const char kTagAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static_assert(sizeof kDefaultPassword == 43 + 1);
static_assert(sizeof kDefaultUser == 8 + 1 && sizeof kProductWord == 8 + 1);
static_assert(sizeof kTagAlphabet == 64 + 1);

} // namespace storekeys

using namespace storekeys;

namespace {

constexpr int kSessionBufferSize = 1024;

std::string& volumeSerialPath() {
    static std::string path = ".";
    return path;
}

void makeTag(char* output, const char* text, int length, const unsigned char* key) {
    unsigned char d[16];
    HmacMD5(text, std::max(length, 0), key, 32, d);
    for (int i = 0; i < 4; ++i)
        output[i] = kTagAlphabet[(d[4 * i] * d[4 * i + 1] + d[4 * i + 2] * d[4 * i + 3]) & 63];
}

// A random index into the tag alphabet from the cryptographic generator.
int randomTagIndex() {
    unsigned char b = 0;
    if (RAND_bytes(&b, 1) != 1)
        b = static_cast<unsigned char>(std::rand());
    return b & 63;
}

} // namespace

int makeUserTag(char* output, const char* name, int nameLength) {
    makeTag(output, name, nameLength, kKeyA);
    return 4;
}

int makePasswordTag(char* output, const char* password, int passwordLength) {
    makeTag(output, password, passwordLength, kKeyB);
    return 4;
}

int makeSessionKey(unsigned char* output, const char* password, int passwordLength,
                   const char* userTag, int tagLength) {
    passwordLength = password ? std::max(passwordLength, 0) : 0;
    tagLength = userTag ? std::max(tagLength, 0) : 0;
    // The tag goes right after the password, but only the first tag-length
    // bytes are hashed: stores depend on exactly this. Overlong input is cut
    // to the buffer instead of overrunning it.
    unsigned char buffer[kSessionBufferSize] = {};
    const int tagKept = std::min(tagLength, kSessionBufferSize);
    const int passwordKept = std::min(passwordLength, kSessionBufferSize - tagKept);
    if (passwordKept > 0)
        std::memcpy(buffer, password, static_cast<size_t>(passwordKept));
    if (tagKept > 0)
        std::memcpy(buffer + passwordKept, userTag, static_cast<size_t>(tagKept));
    const int hashed = tagKept > 0 ? tagKept : passwordKept;
    HmacMD5(buffer, hashed, kKeyC, 32, output);
    return 4;
}

int makeFileID(char* output) {
    // The random characters come from the cryptographic generator, so two
    // stores made in the same second on one volume still get different IDs.
    unsigned char input[24];
    char serial[9];
    if (getVolumeSerialText(2, serial)) {
        std::memcpy(input, serial, 8);
    } else {
        for (int i = 0; i < 8; ++i)
            input[i] = static_cast<unsigned char>(kTagAlphabet[randomTagIndex()]);
    }
    std::memcpy(input + 8, kProductWord, 8);
    for (int i = 16; i < 24; ++i)
        input[i] = static_cast<unsigned char>(kTagAlphabet[randomTagIndex()]);
    unsigned char d[16];
    HmacMD5(input, 24, kKeyA, 32, d);
    for (int i = 0; i < 8; ++i)
        output[i] = kTagAlphabet[(d[2 * i] * d[2 * i + 1]) & 63];
    return 8;
}

// Volumes are told apart by the one that holds the data folder, whatever
// drive is asked for. A volume without a serial counts as a failure, so the
// caller falls back to random text.
bool getVolumeSerialText(int /*drive*/, char* output) {
    const unsigned serial = volumeSerialNumber(volumeSerialPath());
    if (serial == 0)
        return false;
    std::snprintf(output, 9, "%08X", serial);
    return true;
}

void setVolumeSerialPath(const std::filesystem::path& path) {
    volumeSerialPath() = path.empty() ? std::string(".") : path.string();
}

unsigned char calcHeaderCheckByte(const unsigned char* header1024) {
    unsigned char copy[1024];
    std::memcpy(copy, header1024, sizeof copy);
    copy[15] = 0;
    size_t n = 1024;
    if (copy[0] == 0x10)
        n = 48;
    else if (copy[0] >= 0x20)
        n = 128;
    unsigned char d[16];
    HmacMD5(copy, static_cast<int>(n), kKeyA, 32, d);
    return static_cast<unsigned char>(d[0] ^ d[1]);
}
