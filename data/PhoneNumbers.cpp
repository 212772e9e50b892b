#include "data/PhoneNumbers.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>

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

// The bytes of the character at text[at], as every walk takes them.
size_t charLength(std::string_view text, size_t at) {
    return gbk::stepAt(text, at);
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the character before text[at] (a character start) is an ASCII
// letter, not the trail byte of a pair (員 is 86 54, "T"). Bytes 0x81-0xFE
// pair off from the first of a run of them, so a letter after an odd run
// is the trail byte of the last.
bool letterBefore(std::string_view text, size_t at) {
    if (at == 0 || !isAsciiLetter(text[at - 1]))
        return false;
    size_t run = 0;
    while (run + 1 < at && gbk::isLeadByte(static_cast<unsigned char>(text[at - 2 - run])))
        ++run;
    return run % 2 == 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether a character of text is a digit: the digit bytes of a four-byte
// form are none.
bool holdsDigit(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += charLength(text, i))
        if (isDigit(text[i]))
            return true;
    return false;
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
    if (letterBefore(text, at))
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

// Whether the digits after China's country code (and its trunk "0") are a
// number of China: a fixed line or a mobile.
bool isChinaNumber(std::string_view national) {
    return isChinaFixedLine(national) || checkMobileNumber(national) == MobileCheck::Ok;
}

// Whether a short run is an area code: "0" and two or three digits.
bool isAreaCode(std::string_view run) {
    return (run.size() == 3 || run.size() == 4) && run[0] == '0' && run[1] != '0';
}

} // namespace

size_t phoneNumberMarkAt(std::string_view text, size_t at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) < 0x80) {
        if (c == ',' || c == '/' || c == '|' || c == '\\' || c == '?')
            return 1;
        // "or" as a word of its own, with or without blanks around it.
        const bool word = (c == 'o' || c == 'O') && text.size() - at >= 2 &&
                          (text[at + 1] == 'r' || text[at + 1] == 'R') && !letterBefore(text, at) &&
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
    int runs = 0;               // in main
    int depth = 0;              // of brackets at the run
    int headDepth = 0;          // of brackets at main's first run, or less once closed
    size_t head = 0;            // digits of main's first run
    bool afterMark = false;     // main's first run comes after an extension mark
    bool headBracketed = false; // main's first run is in brackets
    // main begins with China's code written without "+" as "(86)" or "86-":
    // what follows is read as after "+86".
    bool chinaCode = false;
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
            headBracketed = depth > 0;
            chinaCode = false;
            afterMark = hasExtensionWord(text, gap.data() - text.data(), run.data() - text.data());
        };
        if (runs == 0) {
            restart();
            continue;
        }
        const size_t gapAt = gap.data() - text.data();
        const size_t runAt = run.data() - text.data();
        const RunGap kind = runGap(text, gapAt, runAt);
        // China's code written "(86)" or "86-" before the number: whatever
        // follows is the national number, whole or not.
        if (runs == 1 && !plus && main == "86" &&
            ((headBracketed && gap.find(')') != std::string_view::npos) ||
             hasDash(text, gapAt, runAt))) {
            chinaCode = true;
            main += run;
            ++runs;
            continue;
        }
        const bool longRun = run.size() >= kWholeNumberDigits;
        const bool whole = main.size() >= kWholeNumberDigits;
        longer.assign(main);
        longer += run;
        const bool coded = plus || chinaCode;
        if (!whole) {
            // The trunk "0" written in brackets after a country code.
            if (plus && bracketed && runs == 1 && run == "0")
                continue;
            if (kind == RunGap::Extension && !longRun) {
                extension = run;
                break;
            }
            // An area code before a whole number after a mark that parts
            // numbers elsewhere ("010\12345678"): one number.
            if (kind == RunGap::Parts && runs == 1 && isAreaCode(main) &&
                isNumberShape(longer, false)) {
                main.swap(longer), ++runs;
                continue;
            }
            // A short run before a whole number: a room, a count, the
            // country code of a mobile written without "+".
            const bool joined = kind == RunGap::Joins &&
                                (!isNumberShape(run, false) || isNumberShape(longer, coded));
            if (longRun && !joined)
                restart();
            else
                main.swap(longer), ++runs;
            continue;
        }
        if (bracketed)
            continue;
        if (kind == RunGap::Joins) {
            if (isNumberShape(longer, coded) || !isNumberShape(main, coded)) {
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
        // China's code written without "+": "(86)", "86-" or "0086" before
        // a fixed line or a mobile, and "86" before a fixed line.
        const size_t code = main.starts_with("0086")                          ? 4
                            : head == 2 && runs > 1 && main.starts_with("86") ? 2
                                                                              : 0;
        std::string_view national = std::string_view(main).substr(code);
        if (code > 0 && national.starts_with('0'))
            national.remove_prefix(1);
        const bool written = code == 4 || chinaCode;
        if (code > 0 && (written ? isChinaNumber(national) : isChinaFixedLine(national))) {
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

namespace {

bool hasBlankOrTab(std::string_view text) {
    return text.find_first_of(" \t") != std::string_view::npos;
}

// Where one number ends inside a phone text: a line break and ";" (the
// codec's " ;" form, and the Windows edition's) always part two numbers. A
// blank parts them only when each side is a number by itself; any other
// blank is a digit group of one number ("010 6123 4567"). So the blank-
// separated pieces of a stretch are grouped into numbers of a recognised
// shape, choosing the grouping that leaves the fewest pieces outside a
// number, then makes the fewest numbers. A piece left over ("转 123", an
// area code of an unknown shape) stays with the number before it, or with
// the first; pieces without digits ("Tel:") go with the piece after them.
struct PhonePiece {
    size_t begin = 0;
    size_t end = 0;
    // Its digits: [digitsBegin, digitsEnd) of the digits of the stretch, so
    // that the digits of pieces side by side are side by side too.
    size_t digitsBegin = 0;
    size_t digitsEnd = 0;
    bool plus = false; // "+86": a country code joins what follows
    bool hasDigits() const { return digitsEnd > digitsBegin; }
};

// Whether the digits of a group make a whole number by themselves.
bool isPhoneNumberShape(std::string_view d, bool plus, bool onePiece) {
    const size_t n = d.size();
    if (n == 0)
        return false;
    if (plus)
        return n >= 8 && n <= 15; // country code and national number
    if (d.starts_with("00"))
        return n >= 10 && n <= 17; // the same after the international prefix
    // A piece of seven digits or more typed without blanks stands alone
    // ("020-1111"); with a group after it that completes a longer shape
    // ("0755-8888 9999") the longer one is taken, as it leaves nothing out.
    if (onePiece && n >= 7)
        return true;
    switch (d[0]) {
    case '0': return n >= 10 && n <= 12;         // area code and local number
    case '1': return n == 11 || n == 5;          // a mobile, a short service number
    case '9': return n == 5 || n == 7 || n == 8; // 95588, or a local number
    default:
        if ((d.starts_with("400") || d.starts_with("800")) && n == 10)
            return true;
        return n == 7 || n == 8; // a local number, "6123 4567"
    }
}

// A number's digits never pass this many, so a group is looked for only
// that far back; the work stays linear in the text.
constexpr size_t kLongestNumberDigits = 17;

// best[i]: the grouping of the first i pieces that leaves the fewest
// pieces outside a number, then makes the fewest numbers.
struct PhoneGrouping {
    size_t loose = 0;  // pieces in no number
    size_t groups = 0; // numbers
    size_t from = 0;   // where the last number starts, or i - 1 for a loose piece
    bool number = false;
    bool before(const PhoneGrouping& o) const {
        return loose != o.loose ? loose < o.loose : groups < o.groups;
    }
};

// What one reading of a phone text keeps from stretch to stretch, so that a
// field of a million numbers is read without allocations for each.
struct PhoneReading {
    std::vector<PhonePiece> pieces;
    std::vector<PhoneGrouping> best;
    std::vector<size_t> starts;
    std::string digits; // of the stretch, in order
    const std::function<void(std::string_view)>& take;

    explicit PhoneReading(const std::function<void(std::string_view)>& taker) : take(taker) {}
};

void readStretchNumbers(std::string_view text, PhoneReading& reading) {
    std::vector<PhonePiece>& pieces = reading.pieces;
    pieces.clear();
    // Room for every piece at once: a stretch of a million numbers is not
    // copied over as the list grows.
    size_t words = 0;
    for (size_t i = 0; i < text.size(); ++i)
        words += text[i] != ' ' && text[i] != '\t' &&
                 (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t');
    pieces.reserve(words);
    std::string& digits = reading.digits;
    digits.clear();
    bool carried = false; // the last piece has no digits yet
    bool note = false;    // inside a note in brackets after a number
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // A note in brackets after a number ("13800000000 (home)") stays
        // with it, not with the number after it.
        const std::string_view word = text.substr(i, end - i);
        // A dash between blanks after a number is read as the blanks around
        // it: it joins digit groups ("010 - 6123 4567") or stands between two
        // numbers. A dash alone ("-" for no number) stays the text it is.
        if (!carried && !pieces.empty() && phoneDashAt(word, 0) == word.size()) {
            i = end;
            continue;
        }
        if (!carried && !pieces.empty() && (note || word.starts_with('(')) && !holdsDigit(word)) {
            pieces.back().end = end;
            note = word.find(')') == std::string_view::npos;
            i = end;
            continue;
        }
        note = false;
        if (!carried)
            pieces.push_back({i, end, digits.size(), digits.size(), false});
        PhonePiece& piece = pieces.back();
        piece.end = end;
        for (size_t k = i; k < end; k += charLength(text, k)) {
            const char c = text[k];
            if (isDigit(c))
                digits += c;
            else if (c == '+' && digits.size() == piece.digitsBegin)
                piece.plus = true;
        }
        piece.digitsEnd = digits.size();
        carried = !piece.hasDigits();
        i = end;
    }
    if (pieces.empty())
        return;
    if (carried && pieces.size() > 1) {
        pieces[pieces.size() - 2].end = pieces.back().end;
        pieces.pop_back();
    }

    const size_t n = pieces.size();
    std::vector<PhoneGrouping>& best = reading.best;
    best.assign(n + 1, PhoneGrouping{});
    for (size_t i = 1; i <= n; ++i) {
        PhoneGrouping b{best[i - 1].loose + 1, best[i - 1].groups, i - 1, false};
        for (size_t j = i; j-- > 0;) {
            // The digits of pieces j to i - 1.
            const std::string_view group = std::string_view(digits).substr(
                pieces[j].digitsBegin, pieces[i - 1].digitsEnd - pieces[j].digitsBegin);
            if (group.size() > kLongestNumberDigits && j + 1 < i)
                break;
            const PhoneGrouping whole{best[j].loose, best[j].groups + 1, j, true};
            if (isPhoneNumberShape(group, pieces[j].plus, j + 1 == i) && !b.before(whole))
                b = whole;
            if (group.size() > kLongestNumberDigits)
                break;
        }
        best[i] = b;
    }
    // The starts of the numbers, last first; a loose piece goes with the
    // number before it, or with the first one.
    std::vector<size_t>& starts = reading.starts;
    starts.clear();
    for (size_t i = n; i > 0; i = best[i].from)
        if (best[i].number)
            starts.push_back(best[i].from);
    if (starts.empty())
        starts.push_back(0);
    starts.back() = 0;
    // Handed on first to last: each number ends where the next one starts.
    for (size_t k = starts.size(); k-- > 0;) {
        const size_t begin = pieces[starts[k]].begin;
        const size_t end = k > 0 ? starts[k - 1] : n;
        reading.take(text.substr(begin, pieces[end - 1].end - begin));
    }
}

// A number is seven digits or more: a mark between two such parts two
// numbers, and one before a shorter part is a pause before an extension
// ("010-12345678,8001").
constexpr size_t kShortestNumberDigits = 7;

// The digits in the bracket that opens at text[at], up to its close or the
// next opening, so that every byte is looked at here once at most.
size_t bracketDigits(std::string_view text, size_t at) {
    size_t digits = 0;
    for (size_t i = at + 1; i < text.size();) {
        const char c = text[i];
        if (c == ')' || c == ']' || c == '(' || c == '[')
            break;
        digits += c >= '0' && c <= '9';
        i += gbk::stepAt(text, i);
    }
    return digits;
}

// Parts a stretch at each dash (phoneDashAt) that stands between two whole
// numbers: the digits from the mark or blank before it and those up to the
// mark or blank after it both make one ("13800138023–13900139023"; but
// "138-0013-8000" and "010–12345678" are one number each). Each part is
// then read for the numbers its blanks part. digits: those of the text.
void readDashedNumbers(std::string_view text, size_t digits, PhoneReading& reading) {
    // Too few digits for two whole numbers: no dash parts anything.
    if (digits < 2 * kShortestNumberDigits) {
        readStretchNumbers(text, reading);
        return;
    }
    size_t start = 0;                     // of the part being read
    size_t dash = std::string_view::npos; // the last mark, when a dash
    size_t dashLength = 0;
    size_t before = 0;      // digits between the mark before the dash and it
    size_t after = 0;       // digits since the last mark
    bool afterDash = false; // the character before is a dash
    for (size_t i = 0;;) {
        if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++after;
            ++i;
            afterDash = false;
            continue;
        }
        // Blanks bound the digits of a dash's sides as a mark does, unless
        // they stand around the dash ("138-0000-0000 - 139-0000-0000").
        if (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            size_t end = text.find_first_not_of(" \t", i);
            end = end == std::string_view::npos ? text.size() : end;
            if (afterDash || (end < text.size() && phoneDashAt(text, end) > 0)) {
                i = end;
                continue;
            }
        }
        const size_t n = i == text.size() ? 0
                         : text[i] == ' ' || text[i] == '\t'
                             ? 1
                             : std::max(phoneDashAt(text, i), phoneNumberMarkAt(text, i));
        if (i == text.size() || n > 0) {
            if (dash != std::string_view::npos && before >= kShortestNumberDigits &&
                after >= kShortestNumberDigits) {
                readStretchNumbers(text.substr(start, dash - start), reading);
                start = dash + dashLength;
            }
            if (i == text.size())
                break;
            before = after;
            after = 0;
            const bool isDash = phoneDashAt(text, i) > 0;
            dash = isDash ? i : std::string_view::npos;
            dashLength = isDash ? n : 0;
            afterDash = isDash;
            i += n;
            continue;
        }
        afterDash = false;
        i += gbk::stepAt(text, i);
    }
    readStretchNumbers(text.substr(start), reading);
}

// Parts a stretch at each mark with a whole number on either side: the
// digits since the last part and those up to the next mark both make one.
// A bracket holding a whole number ("13800138028(备用13900139028)") is such
// a mark too, and stays with the number in it. Each part is then read for
// the numbers its dashes and blanks part.
void readMarkedNumbers(std::string_view text, PhoneReading& reading) {
    size_t start = 0;                     // of the part being read
    size_t mark = std::string_view::npos; // the last mark since start
    size_t markLength = 0;
    size_t before = 0; // digits from start to that mark
    size_t after = 0;  // digits since it (or since start)
    auto decide = [&] {
        if (mark == std::string_view::npos) {
            before = after;
        } else if (before >= kShortestNumberDigits && after >= kShortestNumberDigits) {
            readDashedNumbers(text.substr(start, mark - start), before, reading);
            start = mark + markLength;
            before = after;
        } else {
            before += after;
        }
        after = 0;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') {
            ++after;
            ++i;
        } else if (const size_t n = phoneNumberMarkAt(text, i)) {
            decide();
            mark = i;
            markLength = n;
            i += n;
        } else if ((c == '(' || c == '[') && bracketDigits(text, i) >= kShortestNumberDigits) {
            decide();
            mark = i;
            markLength = 0;
            ++i;
        } else {
            i += gbk::stepAt(text, i);
        }
    }
    decide();
    readDashedNumbers(text.substr(start), before, reading);
}

} // namespace

void readPhoneFieldNumbers(std::string_view field,
                           const std::function<void(std::string_view)>& take) {
    // Full-width digits, "＋" and the like are read as ASCII ones.
    std::string folded;
    std::string_view text = field;
    if (mayFoldPhoneText(field)) {
        folded = foldPhoneText(field);
        text = folded;
    }
    // A line break parts two numbers as ";" does, unless the next line
    // begins with an extension word: "010-12345678" and "转8001" on two lines
    // are one number, read as if a blank stood between them.
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        std::string lines;
        lines.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n') {
                lines += text[i];
                continue;
            }
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            const size_t next = text.find_first_not_of(" \t", i + 1);
            const bool extension = next != std::string_view::npos && text[next] != ',' &&
                                   extensionMarkAt(text, next) > 0;
            lines += extension ? ' ' : ';';
        }
        folded = std::move(lines);
        text = folded;
    }
    // The guard the codec writes before a first number that begins like one.
    if (text.starts_with("^^") || text.starts_with("^%|") || text.starts_with("^~$}"))
        text.remove_prefix(1);
    PhoneReading reading(take);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ';')
            continue;
        readMarkedNumbers(text.substr(start, i - start), reading);
        start = i + 1;
    }
}

std::vector<std::string> phoneFieldNumbers(std::string_view field) {
    std::vector<std::string> numbers;
    readPhoneFieldNumbers(field,
                          [&numbers](std::string_view number) { numbers.emplace_back(number); });
    return numbers;
}

std::string joinPhoneNumbers(const CValueList& numbers) {
    const int count = numbers.GetCount();
    std::string text;
    if (count == 1) {
        // A list field's lone number written with blanks keeps the list form.
        numbers.Join(kListBlank, text);
        return text;
    }
    // Blanks between the numbers when they read back as the same numbers
    // ("010-12345678 021-87654321"), else the codec's " ;" form, which the
    // Windows edition reads as the same list too. A long list takes that form
    // without the trial: it always reads back, and is read a number at a time.
    if (count <= kBlankJoinedMost) {
        std::vector<std::string> kept(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            numbers.GetAt(i, kept[static_cast<size_t>(i)]);
        for (const std::string& number : kept) {
            if (!text.empty())
                text += ' ';
            text += number;
        }
        // The codec's first-item guard, which the reader drops.
        if (!kept.empty() && takesListGuard(kept.front()))
            text.insert(0, 1, '^');
        const bool blankJoined =
            std::none_of(kept.begin(), kept.end(), hasBlankOrTab) &&
            std::none_of(kept.begin(), kept.end(),
                         [](const std::string& s) { return s.find(';') != std::string::npos; }) &&
            phoneFieldNumbers(text) == kept;
        if (blankJoined)
            return text;
        text.clear();
    }
    numbers.Join(kListSemicolon, text);
    return text;
}

std::string joinPhoneNumbers(const std::vector<std::string>& numbers) {
    CValueList list;
    for (const std::string& number : numbers)
        list.Add(number);
    // A typed text's lone number stays as typed, blanks and all, behind the
    // codec's guard when it begins like one.
    std::string text;
    if (list.GetCount() == 1) {
        list.GetAt(0, text);
        if (takesListGuard(text))
            text.insert(0, 1, '^');
    }
    return text.empty() ? joinPhoneNumbers(list) : text;
}

std::string shownPhoneText(std::string_view field, std::string_view separator) {
    std::string shown;
    for (const std::string& number : phoneFieldNumbers(field)) {
        if (!shown.empty())
            shown += separator;
        shown += number;
    }
    return shown;
}

void storeShownPhoneText(std::string& field, std::string_view shown, std::string_view separator) {
    if (shown == shownPhoneText(field, separator))
        return;
    // The lines of a box of one number a line part its numbers as they do
    // in a cell.
    field = joinPhoneNumbers(phoneFieldNumbers(shown));
}

void mergePhoneNumbers(std::string& target, std::string_view source) {
    if (source.empty())
        return;
    if (target.empty()) {
        target = std::string(source);
        return;
    }
    // Numbers are told apart as the duplicate search tells them apart.
    std::vector<std::string> numbers = phoneFieldNumbers(target);
    std::vector<std::string> keys;
    for (const std::string& number : numbers)
        keys.push_back(sameNumberKey(number));
    const size_t before = numbers.size();
    for (std::string& number : phoneFieldNumbers(source)) {
        std::string key = sameNumberKey(number);
        if (!key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        keys.push_back(std::move(key));
        numbers.push_back(std::move(number));
    }
    if (numbers.size() != before)
        target = joinPhoneNumbers(numbers);
}
