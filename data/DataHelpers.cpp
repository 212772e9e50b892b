#include "data/DataHelpers.h"

#include "Pallix/src/Crypt.h"
#include "Pallix/src/GbkText.h"
#include "data/StoreKeys.h"
#include "data/ValueList.h"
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
    unsigned long long n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || n > 99999)
        return -1;
    return static_cast<int>(n);
}

// The text between two offsets, empty when they are out of order.
std::string_view between(std::string_view text, size_t from, size_t to) {
    if (to == std::string_view::npos)
        to = text.size();
    return from <= to ? text.substr(from, to - from) : std::string_view();
}

// Year, month and day texts split at the first and second separator.
void splitAt(std::string_view text, char sep, std::string_view& y, std::string_view& m,
             std::string_view& d) {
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
    if (RAND_bytes(b, sizeof b) != 1) {
        for (unsigned char& c : b)
            c = static_cast<unsigned char>(randomInt());
    }
    // A version-4 GUID: random apart from its version and variant bits.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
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
    const int yy = (today[0] - '0') * 10 + (today[1] - '0');
    const int mm = (today[2] - '0') * 10 + (today[3] - '0');
    std::string id;
    id += kIdAlphabet[static_cast<size_t>(yy % 62)];
    id += kIdAlphabet[static_cast<size_t>(mm % 62)];
    id += kind == 0 ? '-' : kind == 1 ? '=' : '*';
    for (int i = 0; i < 5; ++i)
        id += kIdAlphabet[(d[2 * i] * d[2 * i + 1]) % 62];
    return id;
}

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
    std::string out;
    for (char c : text)
        if (keep.find(c) != std::string_view::npos)
            out += c;
    return out;
}

MobileCheck checkMobileNumber(std::string_view text) {
    if (text.size() != 11)
        return MobileCheck::BadLength;
    for (char c : text)
        if (c < '0' || c > '9')
            return MobileCheck::NotDigits;
    if (text[0] != '1')
        return MobileCheck::BadFirstDigit;
    return MobileCheck::Ok;
}

namespace {

struct WideForm {
    std::string_view wide;
    char ascii;
};
constexpr WideForm kWideForms[] = {{"＋", '+'}, {"－", '-'}, {"（", '('}, {"）", ')'},
                                   {"，", ','}, {"．", '.'}, {"　", ' '}, {"｜", '|'}};

// The length of the full-width digit at text[at] with the digit in digit,
// else 0. The ten follow one another in the text encoding, so only the last
// byte tells them apart.
size_t wideDigitAt(std::string_view text, size_t at, char& digit) {
    constexpr std::string_view zero = "０";
    const size_t n = zero.size();
    if (text.size() - at < n || text.compare(at, n - 1, zero.substr(0, n - 1)) != 0)
        return 0;
    const int offset =
        static_cast<unsigned char>(text[at + n - 1]) - static_cast<unsigned char>(zero.back());
    if (offset < 0 || offset > 9)
        return 0;
    digit = static_cast<char>('0' + offset);
    return n;
}

// The bytes of the character at text[at]: a lead byte takes its trail byte.
size_t charLength(std::string_view text, size_t at) {
    return gbk::isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the mark at text[at] after which a number's extension
// comes, else 0: the pause ",", "#", "转", "分机", "内线", "ext" and "x"
// before digits.
size_t extensionMarkAt(std::string_view text, size_t at) {
    if (text[at] == ',' || text[at] == '#')
        return 1;
    for (const std::string_view word :
         {std::string_view("转"), std::string_view("分机"), std::string_view("内线")})
        if (text.substr(at).starts_with(word))
            return word.size();
    if (at > 0 && isAsciiLetter(text[at - 1]))
        return 0;
    if ((text[at] == 'e' || text[at] == 'E') && text.size() - at >= 3 &&
        gbk::equalsNoCase(text.substr(at, 3), "ext"))
        return 3;
    if (text[at] != 'x' && text[at] != 'X')
        return 0;
    const size_t next = text.find_first_not_of(" .", at + 1);
    return next != std::string_view::npos && isDigit(text[next]) ? 1 : 0;
}

// What the text between two digit runs of one number does to them.
enum class RunGap {
    Joins,     // blanks, "-", ".", brackets: digit groups of one number
    Extension, // an extension mark
    Parts,     // a mark that parts two numbers (phoneNumberMarkAt)
    Other,     // words
};

RunGap runGap(std::string_view text, size_t begin, size_t end) {
    constexpr std::string_view joiners = " \t-~.()[]+";
    if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(begin),
                    text.begin() + static_cast<std::ptrdiff_t>(end),
                    [&](char c) { return joiners.find(c) != std::string_view::npos; }))
        return RunGap::Joins;
    bool joins = true, extension = false;
    for (size_t i = begin; i < end;) {
        if (const size_t n = phoneNumberMarkAt(text, i)) {
            if (text[i] != ',')
                return RunGap::Parts;
        }
        if (extensionMarkAt(text, i) > 0)
            extension = true;
        if (joiners.find(text[i]) == std::string_view::npos && phoneDashAt(text, i) == 0)
            joins = false;
        i += charLength(text, i);
    }
    return extension ? RunGap::Extension : joins ? RunGap::Joins : RunGap::Other;
}

// The digits of a whole number (country code included), and of one that
// completes a shape the numbers of a country take: a mobile, an area code
// with its local number, a local number.
constexpr size_t kWholeNumberDigits = 7;

bool isNumberShape(std::string_view d, bool plus) {
    const size_t n = d.size();
    if (plus)
        return n >= 8 && n <= 15;
    if (d.starts_with("00"))
        return n >= 10 && n <= 17;
    if (n == 0)
        return false;
    switch (d[0]) {
    case '0': return n >= 10 && n <= 12;
    case '1': return n == 11;
    default:
        if ((d.starts_with("400") || d.starts_with("800")) && n == 10)
            return true;
        return n == 7 || n == 8;
    }
}

// Whether text[begin, end) holds a dash (phoneDashAt).
bool hasDash(std::string_view text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; i += charLength(text, i))
        if (phoneDashAt(text, i) > 0)
            return true;
    return false;
}

// Whether text[begin, end) holds an extension mark that is no pause: a short
// run after "分机" or "Ext." is an extension, after a comma it may be an item
// of a list.
bool hasExtensionWord(std::string_view text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; i += charLength(text, i))
        if (text[i] != ',' && extensionMarkAt(text, i) > 0)
            return true;
    return false;
}

// Whether the digits after China's country code (and its trunk "0") are a
// fixed line: an area code and its local number, neither a mobile nor a
// 400 or 800 number.
bool isChinaFixedLine(std::string_view national) {
    const size_t n = national.size();
    if (n < 10 || n > 11 || national[0] == '0')
        return false;
    if (national[0] == '1')
        return n == 10 && national.starts_with("10");
    return !national.starts_with("400") && !national.starts_with("800");
}

} // namespace

size_t phoneNumberMarkAt(std::string_view text, size_t at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) < 0x80) {
        if (c == ',' || c == '/' || c == '|' || c == '\\' || c == '?')
            return 1;
        // "or" as a word of its own, with or without blanks around it.
        const bool word = (c == 'o' || c == 'O') && text.size() - at >= 2 &&
                          (text[at + 1] == 'r' || text[at + 1] == 'R') &&
                          (at == 0 || !isAsciiLetter(text[at - 1])) &&
                          (text.size() - at == 2 || !isAsciiLetter(text[at + 2]));
        return word ? 2 : 0;
    }
    for (const std::string_view mark :
         {std::string_view("、"), std::string_view("；"), std::string_view("或"),
          std::string_view("和"), std::string_view("·"), std::string_view("•")})
        if (text.compare(at, mark.size(), mark) == 0)
            return mark.size();
    return 0;
}

size_t phoneDashAt(std::string_view text, size_t at) {
    const char c = text[at];
    if (c == '-' || c == '~')
        return 1;
    if (static_cast<unsigned char>(c) < 0x80)
        return 0;
    for (const std::string_view dash :
         {std::string_view("‐"), std::string_view("–"), std::string_view("—"),
          std::string_view("―"), std::string_view("－"), std::string_view("～")})
        if (text.compare(at, dash.size(), dash) == 0)
            return dash.size();
    return 0;
}

bool mayFoldPhoneText(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string foldPhoneText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        char ascii = 0;
        size_t n = wideDigitAt(text, i, ascii);
        for (const WideForm& form : kWideForms) {
            if (n == 0 && text.substr(i).starts_with(form.wide)) {
                n = form.wide.size();
                ascii = form.ascii;
            }
        }
        if (n > 0) {
            out += ascii;
            i += n;
        } else {
            n = charLength(text, i);
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string phoneDigits(std::string_view text) {
    std::string digits;
    for (size_t i = 0; i < text.size();) {
        char digit = text[i];
        if (digit >= '0' && digit <= '9') {
            digits += digit;
            ++i;
        } else if (const size_t n = wideDigitAt(text, i, digit)) {
            digits += digit;
            i += n;
        } else {
            i += charLength(text, i);
        }
    }
    return digits;
}

std::string dialNumber(std::string_view written) {
    std::string folded;
    std::string_view text = written;
    if (mayFoldPhoneText(written)) {
        folded = foldPhoneText(written);
        text = folded;
    }
    // The digit runs in turn, each with the gap before it. The number grows
    // run by run until it is whole; after that a run joins it only as a
    // digit group that still gives a number's shape, or as its extension
    // after a mark. A note in brackets after it, a tail after "/" and a short
    // run before a whole number after a mark or a word are no part of it.
    std::string main, extension;
    std::string longer; // main with the run after it; kept to reuse its room
    bool plus = false;
    int runs = 0;           // in main
    int depth = 0;          // of brackets at the run
    int headDepth = 0;      // of brackets at main's first run, or less once closed
    size_t head = 0;        // digits of main's first run
    bool afterMark = false; // main's first run comes after an extension mark
    size_t gapBegin = 0;
    for (size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            if (text[i] == '(' || text[i] == '[')
                ++depth;
            else if ((text[i] == ')' || text[i] == ']') && depth > 0)
                headDepth = std::min(headDepth, --depth);
            i += charLength(text, i);
            continue;
        }
        size_t end = i;
        while (end < text.size() && isDigit(text[end]))
            ++end;
        const std::string_view run = text.substr(i, end - i);
        const std::string_view gap = text.substr(gapBegin, i - gapBegin);
        const bool plusBefore = gap.find('+') != std::string_view::npos;
        // In brackets opened after the number began: a note, not the number
        // ("(备用 139 0000 0000)" is a number in brackets).
        const bool bracketed = depth > headDepth;
        gapBegin = i = end;
        auto restart = [&] {
            main = run;
            plus = plusBefore;
            runs = 1;
            head = run.size();
            headDepth = depth;
            afterMark = hasExtensionWord(text, gap.data() - text.data(), run.data() - text.data());
        };
        if (runs == 0) {
            restart();
            continue;
        }
        const RunGap kind = runGap(text, gap.data() - text.data(), run.data() - text.data());
        const bool longRun = run.size() >= kWholeNumberDigits;
        const bool whole = main.size() >= kWholeNumberDigits;
        longer.assign(main);
        longer += run;
        if (!whole) {
            // The trunk "0" written in brackets after a country code.
            if (plus && bracketed && runs == 1 && run == "0")
                continue;
            if (kind == RunGap::Extension && !longRun) {
                extension = run;
                break;
            }
            // A short run before a whole number: a room, a count, the
            // country code of a mobile written without "+".
            const bool joined = kind == RunGap::Joins &&
                                (!isNumberShape(run, false) || isNumberShape(longer, plus));
            if (longRun && !joined)
                restart();
            else
                main.swap(longer), ++runs;
            continue;
        }
        if (bracketed)
            continue;
        if (kind == RunGap::Joins) {
            if (isNumberShape(longer, plus) || !isNumberShape(main, plus)) {
                main.swap(longer), ++runs;
                continue;
            }
            if (hasDash(text, gap.data() - text.data(), run.data() - text.data()) && !longRun)
                extension = run;
            break;
        }
        if (kind == RunGap::Extension && !longRun)
            extension = run;
        break;
    }
    if (main.empty())
        return main;
    // An extension with no number before it dials nothing.
    if (main.size() < kWholeNumberDigits && afterMark)
        return {};
    if (plus) {
        // The trunk "0" is not dialled after China's code.
        if (main.starts_with("860"))
            main.erase(2, 1);
    } else {
        // China's code before a fixed line, written without "+": "(86)",
        // "86-" or "0086".
        const size_t code = main.starts_with("0086")                          ? 4
                            : head == 2 && runs > 1 && main.starts_with("86") ? 2
                                                                              : 0;
        std::string_view national = std::string_view(main).substr(code);
        if (code > 0 && national.starts_with('0'))
            national.remove_prefix(1);
        if (code > 0 && isChinaFixedLine(national)) {
            main = "86" + std::string(national);
            plus = true;
        }
    }
    if (plus)
        main.insert(0, 1, '+');
    if (!extension.empty())
        main += ',' + extension;
    return main;
}

std::string sameNumberKey(std::string_view number) {
    // Digits alone, as most mobiles are stored, dial as they are.
    if (!number.empty() && std::all_of(number.begin(), number.end(), isDigit) &&
        !number.starts_with("0086") && !(number.size() == 13 && number.starts_with("861")))
        return std::string(number);
    std::string dial = dialNumber(number);
    const size_t pause = std::min(dial.find(','), dial.size());
    const std::string_view main = std::string_view(dial).substr(0, pause);
    size_t code = 0;
    if (main.starts_with("+86"))
        code = 3;
    else if (main.starts_with("0086"))
        code = 4;
    else if (main.size() == 13 && main.starts_with("861"))
        code = 2; // China's code without "+" before a mobile
    if (code == 0)
        return dial;
    std::string_view national = main.substr(code);
    if (national.starts_with('0'))
        national.remove_prefix(1);
    std::string key;
    key.reserve(dial.size());
    if (isChinaFixedLine(national))
        key += '0';
    key += national;
    key += std::string_view(dial).substr(pause);
    return key;
}

std::string smsNumberDigits(std::string_view number) {
    // A message goes to the number itself, never to its extension.
    std::string digits = dialNumber(number);
    digits.erase(std::min(digits.find(','), digits.size()));
    if (digits.starts_with('+')) {
        // After "+" comes a country code: only China's leaves a mobile here.
        if (!digits.starts_with("+86"))
            return {};
        digits.erase(0, 3);
    } else if (digits.starts_with("0086")) {
        digits.erase(0, 4);
    } else if (digits.size() == 13 && digits.starts_with("861")) {
        // China's code without "+" before a mobile, as a phone may list it.
        digits.erase(0, 2);
    }
    return digits;
}

std::string smsMobileNumber(std::string_view number) {
    std::string digits = smsNumberDigits(number);
    return checkMobileNumber(digits) == MobileCheck::Ok ? digits : std::string();
}

std::vector<std::string> smsMobileNumbers(std::string_view field) {
    std::vector<std::string> mobiles;
    for (const std::string& number : phoneFieldNumbers(field))
        if (std::string mobile = smsMobileNumber(number); !mobile.empty())
            mobiles.push_back(std::move(mobile));
    return mobiles;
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
    return profile::writeString(file, section, key, std::to_string(value));
}

bool writeIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view text) {
    return profile::writeString(file, section, key, text);
}
