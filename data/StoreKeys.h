#pragma once
// The fixed constants of the card store and the values derived from the user
// name and password: tags, session key, file ID and header check byte.
// The constants are part of the file format: every build that is to read
// another's stores needs these very bytes. Never change them.
#include <cstddef>
#include <filesystem>

namespace storekeys {
extern const unsigned char kKeyA[32];      // user tag, file ID, check byte, card IDs, SMS files
extern const unsigned char kKeyB[32];      // password tag
extern const unsigned char kKeyC[32];      // session key
extern const unsigned char kHeaderKey[16]; // built-in two-key 3DES key of the header
extern const unsigned char kRecordIv[8];   // CBC vector of every card record
extern const char kDefaultPassword[];      // 43 characters
extern const char kDefaultUser[];          // "velmoran"
extern const char kProductWord[];          // "Velmoran", used as 8 bytes
extern const char kTagAlphabet[];          // the 64 characters of RFC 4648 Base64
} // namespace storekeys

// Each returns the number of bytes of the tag or ID it wrote (the session key
// counts as 4, like the tags it comes from).
int makeUserTag(char* output, const char* name, int nameLength);             // 4 bytes out
int makePasswordTag(char* output, const char* password, int passwordLength); // 4 bytes out
int makeSessionKey(unsigned char* output, const char* password, int passwordLength,
                   const char* userTag, int tagLength); // 16 bytes out
int makeFileID(char* output);                           // 8 bytes out
// False, output untouched, when the volume has no serial.
bool getVolumeSerialText(int drive, char* output); // 9 bytes out
// The folder whose file system gives the volume serial (the data folder);
// the current directory until the application sets it.
void setVolumeSerialPath(const std::filesystem::path& path);
unsigned char calcHeaderCheckByte(const unsigned char* header1024);
