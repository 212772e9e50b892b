/*
 * Produces and reads the small texts the data layer stores: today's date in several formats, date
 * numbers read back from loosely written text, GUIDs, short card IDs and SMS file names built from
 * HMAC-MD5 digests, and ASCII filters over GBK text. Dates are read in two stages. readDateNumbers
 * pulls raw numbers from marked (年月日), dashed, slashed or bare-digit forms, and parseDateText
 * keeps only the ones in range. Random bytes come from OpenSSL's RAND_bytes, with a time-based
 * value when that call fails. The INI functions pass straight through to the platform profile
 * calls.
 */
#include "data/DataHelpers.h"

#include "Pallix/src/Crypt.h"
#include "Pallix/src/GbkText.h"
#include "data/StoreKeys.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

#include <openssl/rand.h>

namespace {

constexpr std::string_view kYearMark = "年";
constexpr std::string_view kMonthMark = "月";
constexpr std::string_view kDayMark = "日";
constexpr std::string_view kIdAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kSmsAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

// The digits of a trimmed part as a number; -1 when it holds none or too many
// to be a date part.
int datePart(std::string_view part) {
    const std::string digits = filterChars(gbk::trim(part), 1);
    if (digits.empty())
        return -1;
    // from_chars fails when the value overflows unsigned long long, and any value above 99999 is
    // refused as well, so "2024" gives 2024 while "123456" gives -1.
    unsigned long long n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || n > 99999)
        return -1;
    return static_cast<int>(n);
}

// The text between two offsets, empty when they are out of order.
std::string_view between(std::string_view text, size_t from, size_t to) {
    // An end of npos means the rest of the text; a from of 5 with a to of 3 gives an empty view.
    if (to == std::string_view::npos)
        to = text.size();
    return from <= to ? text.substr(from, to - from) : std::string_view();
}

// Year, month and day texts split at the first and second separator.
void splitAt(std::string_view text, char sep, std::string_view& y, std::string_view& m,
             std::string_view& d) {
    // Callers pass only texts that hold sep, so first is a real offset. With a single separator, d
    // is left as the caller had it: "11-22" sets y to "11" and m to "22".
    const size_t first = text.find(sep);
    y = text.substr(0, first);
    const size_t second = text.find(sep, first + 1);
    if (second == std::string_view::npos) {
        m = text.substr(first + 1);
    } else {
        m = between(text, first + 1, second);
        d = text.substr(second + 1);
    }
}

// Returns four random bytes, or a multiple of the current time when RAND_bytes fails.
std::uint32_t randomInt() {
    std::uint32_t n = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&n), sizeof n) != 1)
        n = static_cast<std::uint32_t>(std::time(nullptr)) * 2654435761u;
    return n;
}

} // namespace

std::string getDateText(int style) {
    const char* format = "%Y%m%d";
    switch (style) {
    case 1: format = "%Y年%m月%d日"; break;
    case 2: format = "%Y/%m/%d"; break;
    case 3: format = "%y%m/%d"; break;
    case 4: format = "%y%m%d%H%M"; break;
    default: break;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64] = {};
    // strftime returns 0 when the text does not fit in 64 bytes, which yields an empty string.
    const size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

namespace {

// The year, month and day numbers a date text writes, -1 for a part it does
// not write; no range is checked.
struct DateNumbers {
    int year = -1, month = -1, day = -1;
};

DateNumbers readDateNumbers(std::string_view text) {
    DateNumbers n;
    if (text.empty())
        return n;
    std::string_view y, m, d;
    const size_t ym = gbk::find(text, kYearMark);
    const size_t mm = gbk::find(text, kMonthMark);
    const size_t dm = gbk::find(text, kDayMark);
    constexpr size_t npos = std::string_view::npos;
    // Any of the marks 年, 月 or 日 selects the marked form. Each part is the text between the
    // previous mark found and its own, so "7年8月9日" gives 7, 8 and 9, and "8月9日" gives month 8 and
    // day 9 with no year.
    if (ym != npos || mm != npos || dm != npos) {
        const size_t afterYear = ym == npos ? 0 : ym + kYearMark.size();
        const size_t afterMonth = mm == npos ? npos : mm + kMonthMark.size();
        if (ym != npos)
            y = text.substr(0, ym);
        if (mm != npos)
            m = between(text, afterYear, mm);
        else if (ym != npos && dm == npos)
            m = text.substr(afterYear);
        if (dm != npos)
            d = between(text, afterMonth != npos ? afterMonth : afterYear, dm);
        else if (ym != npos && mm != npos)
            d = text.substr(afterMonth);
    } else if (text.find('-') != npos) {
        splitAt(text, '-', y, m, d);
    } else if (text.find('/') != npos) {
        splitAt(text, '/', y, m, d);
    } else {
        // Bare digits are read by position: four for the year, then two each for month and day,
        // each only when both of its digits are present. "12345678" gives 1234, 56 and 78.
        const std::string digits = filterChars(text, 1);
        n.year = datePart(std::string_view(digits).substr(0, 4));
        n.month = digits.size() > 5 ? datePart(std::string_view(digits).substr(4, 2)) : -1;
        n.day = digits.size() > 7 ? datePart(std::string_view(digits).substr(6, 2)) : -1;
        return n;
    }
    n.year = datePart(y);
    n.month = datePart(m);
    n.day = datePart(d);
    return n;
}

} // namespace

int parseDateText(std::string_view text, int& year, int& month, int& day) {
    const DateNumbers n = readDateNumbers(text);
    int found = 0;
    // Each part is kept only within its range, and the outputs for the other parts are left
    // untouched. "11-22-33" writes year 11 and returns 1, since 22 is no month and 33 no day.
    if (n.year >= 1 && n.year <= 9999) {
        year = n.year;
        found |= 1;
    }
    if (n.month >= 1 && n.month <= 12) {
        month = n.month;
        found |= 2;
    }
    if (n.day >= 1 && n.day <= 31) {
        day = n.day;
        found |= 4;
    }
    return found;
}

std::string makeGuidText() {
    unsigned char b[16];
    // When RAND_bytes fails, each byte takes the low byte of its own randomInt value.
    if (RAND_bytes(b, sizeof b) != 1) {
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(randomInt());
    }
    // A version-4 GUID: random apart from its version and variant bits.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // The 16 bytes print as 8-4-4-4-12 hex digits: data1 is bytes 0 to 3 big-endian, data2 is
    // bytes 4 and 5, data3 is bytes 6 and 7, and bytes 8 to 15 follow one by one.
    const unsigned long data1 = (static_cast<unsigned long>(b[0]) << 24) |
                                (static_cast<unsigned long>(b[1]) << 16) |
                                (static_cast<unsigned long>(b[2]) << 8) | b[3];
    const unsigned data2 = (b[4] << 8) | b[5];
    const unsigned data3 = (b[6] << 8) | b[7];
    char text[40];
    std::snprintf(text, sizeof text, "%08lX-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X", data1,
                  data2, data3, b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// Builds an eight-character ID: two characters for the current two-digit year and month, one for
// kind, and five from an HMAC-MD5 digest. The digest covers the seed, number, a fresh GUID and a
// random number, keyed with storekeys::kKeyA. Eight characters stay within the length
// needsNewCardID accepts.
std::string makeCardID(std::string_view seed, int number, int kind) {
    const std::string seedText =
        seed.empty() ? std::string(storekeys::kProductWord) : std::string(seed);
    if (number < 1)
        number = 114;
    const std::string source = seedText + std::to_string(number) + makeGuidText() +
                               std::to_string(static_cast<int>(randomInt() & 0x7FFFFFFF));
    unsigned char d[16];
    HmacMD5(source.data(), static_cast<int>(source.size()), storekeys::kKeyA, 32, d);

    std::string today = getDateText(3); // "yymm/dd"
    if (today.size() < 4)
        today = "0000";
    // The "yymm/dd" digits index kIdAlphabet: year 07 picks 'H' and month 12 picks 'M'. A text
    // shorter than four bytes falls back to "0000", which gives "AA".
    const int yy = (today[0] - '0') * 10 + (today[1] - '0');
    const int mm = (today[2] - '0') * 10 + (today[3] - '0');
    std::string id;
    id += kIdAlphabet[static_cast<size_t>(yy % 62)];
    id += kIdAlphabet[static_cast<size_t>(mm % 62)];
    // Kind 0 gives '-', kind 1 gives '=', and any other value gives '*'.
    id += kind == 0 ? '-' : kind == 1 ? '=' : '*';
    // Each character comes from a pair of digest bytes multiplied together, at most 65025, then
    // reduced modulo 62.
    for (int i = 0; i < 5; ++i)
        id += kIdAlphabet[(d[2 * i] * d[2 * i + 1]) % 62];
    return id;
}

// The same folder name always gives the same eight-character name of lowercase letters and digits,
// because the name depends only on the keyed digest. Byte i is paired with byte i + 8. An empty
// folder name gets the fixed "vmsystem.sms".
std::string makeSMSFileName(std::string_view folderName) {
    if (folderName.empty())
        return "vmsystem.sms";
    unsigned char d[16];
    HmacMD5(folderName.data(), static_cast<int>(folderName.size()), storekeys::kKeyA, 32, d);
    std::string name;
    for (int i = 0; i < 8; ++i)
        name += kSmsAlphabet[(d[i] * d[i + 8]) % 36];
    return name;
}

std::string filterChars(std::string_view text, int charClass, std::string_view charSet) {
    std::string_view keep;
    switch (charClass) {
    case 1: keep = "0123456789"; break;
    case 2: keep = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; break;
    case 3: keep = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"; break;
    case 4: keep = "0123456789-"; break;
    default: keep = charSet.empty() ? std::string_view("0123456789*#PT") : charSet; break;
    }
    // Only characters of one ASCII byte are kept: the trail byte "T" of 員 or
    // the digits of a four-byte form are parts of other characters.
    std::string out;
    // gbk::stepAt advances by a whole character, so a byte is tested only where a character
    // starts; filterChars("a1-2", 4) gives "1-2".
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i)) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x80 && keep.find(c) != std::string_view::npos)
            out += c;
    }
    return out;
}

int getIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
              int def) {
    return profile::getInt(file, section, key, def);
}

std::string getIniString(const std::filesystem::path& file, std::string_view section,
                         std::string_view key, std::string_view def) {
    return profile::getString(file, section, key, def, 1024);
}

bool writeIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 int value) {
    // The number is stored as its decimal text through writeString.
    return profile::writeString(file, section, key, std::to_string(value));
}

bool writeIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view text) {
    return profile::writeString(file, section, key, text);
}
