#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <iterator>
#include <type_traits>
#include <vector>

namespace gbk {
namespace {

#include "Pallix/src/Gb18030Table.inc"
#include "Pallix/src/GbkTable.inc"

constexpr uint32_t kEuro = 0x20AC;
constexpr uint32_t kByteOrderMark = 0xFEFF;
constexpr uint32_t kTagCharacters = 0xE0000; // to U+E007F
constexpr uint16_t kEuroByte = 0x80;

// The character of a lead and trail byte; 0 when the pair is none.
inline uint16_t unicodeOfPair(unsigned char lead, unsigned char trail) {
    return kGbkToUnicode[(lead - 0x81) * 191 + (trail - 0x40)];
}

// The lone surrogates that stand for bytes that are no character.
constexpr char16_t kKeptByte = 0xDC00;

// Code point to GBK: a pair as lead << 8 | trail, the euro as 0x80, 0 for
// none. Built once from the pair table, which maps no two pairs alike.
const std::array<uint16_t, 0x10000>& unicodeToGbk() {
    static const std::array<uint16_t, 0x10000> table = [] {
        std::array<uint16_t, 0x10000> t{};
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
                if (const uint16_t u = kGbkToUnicode[(lead - 0x81) * 191 + (trail - 0x40)])
                    t[u] = static_cast<uint16_t>(lead << 8 | trail);
        t[kEuro] = kEuroByte;
        return t;
    }();
    return table;
}

// One step of a walk over the input: the code point read and the units it
// spans, or a failure and the units to skip.
struct Step {
    uint32_t code;
    size_t length;
    bool ok;
};

constexpr uint32_t kNone = 0xFFFFFFFF; // a step that writes nothing

// GB18030 numbers its four-byte forms from 0; U+10000 is number 189000 and
// the planes above follow it in order.
constexpr uint32_t kFourBytePlanes = 189000;

inline bool isDigitByte(unsigned char c) {
    return c >= 0x30 && c <= 0x39;
}

// The four-byte number of a code point; kNone when it has none (GBK holds
// it, or GB18030 gives it two bytes).
uint32_t fourByteNumber(uint32_t code) {
    if (code >= 0x10000)
        return code <= 0x10FFFF ? kFourBytePlanes + (code - 0x10000) : kNone;
    const auto* run = std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), code,
                                       [](uint32_t c, const FourByteRun& r) { return c < r.code; });
    if (run == std::begin(kFourByteRuns))
        return kNone;
    --run;
    return code - run->code < run->count ? run->number + (code - run->code) : kNone;
}

// The code point of a four-byte number; kNone for a number that names none.
uint32_t codeOfFourByteNumber(uint32_t number) {
    if (number >= kFourBytePlanes)
        return number - kFourBytePlanes <= 0x10FFFF - 0x10000 ? 0x10000 + (number - kFourBytePlanes)
                                                              : kNone;
    const auto* run =
        std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), number,
                         [](uint32_t n, const FourByteRun& r) { return n < r.number; });
    if (run == std::begin(kFourByteRuns))
        return kNone;
    --run;
    return number - run->number < run->count ? run->code + (number - run->number) : kNone;
}

// Writes the four-byte form of a code point; false when it has none.
bool appendFourByte(std::string& out, uint32_t code) {
    uint32_t number = fourByteNumber(code);
    if (number == kNone)
        return false;
    char bytes[4];
    bytes[3] = static_cast<char>(0x30 + number % 10);
    number /= 10;
    bytes[2] = static_cast<char>(0x81 + number % 126);
    number /= 126;
    bytes[1] = static_cast<char>(0x30 + number % 10);
    bytes[0] = static_cast<char>(0x81 + number / 10);
    out.append(bytes, 4);
    return true;
}

// Reads the GBK character at i. A failed step spans the bytes that are no
// character: a stray byte, or a pair that names nothing.
Step readGbk(std::string_view in, size_t i, Fallback fallback) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80)
        return {c, 1, true};
    if (c == kEuroByte)
        return {kEuro, 1, fallback != Fallback::ReplaceEachCharacter};
    if (isLeadByte(c) && i + 1 < in.size()) {
        const auto t = static_cast<unsigned char>(in[i + 1]);
        if (fallback != Fallback::ReplaceEachCharacter && isDigitByte(t) && i + 3 < in.size() &&
            isLeadByte(static_cast<unsigned char>(in[i + 2])) &&
            isDigitByte(static_cast<unsigned char>(in[i + 3]))) {
            const uint32_t number = ((c - 0x81u) * 10 + (t - 0x30u)) * 1260 +
                                    (static_cast<unsigned char>(in[i + 2]) - 0x81u) * 10 +
                                    (static_cast<unsigned char>(in[i + 3]) - 0x30u);
            if (const uint32_t code = codeOfFourByteNumber(number); code != kNone)
                return {code, 4, true};
        }
        if (isTrailByte(t)) {
            const uint16_t u = unicodeOfPair(c, t);
            return {u, 2, u != 0};
        }
    }
    return {0, 1, false};
}

// Reads the UTF-16 character at i.
Step readUtf16(std::u16string_view in, size_t i) {
    const char16_t w = in[i];
    if (w >= 0xD800 && w <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
        const uint32_t code = 0x10000 + ((w - 0xD800u) << 10) + (in[i + 1] - 0xDC00u);
        return {code, 2, true};
    }
    if (w >= 0xD800 && w <= 0xDFFF)
        return {0, 1, false};
    return {w, 1, true};
}

// The GBK form of a code point that was read: 0 when GBK lacks it, kNone for
// one that is dropped.
uint32_t gbkOf(uint32_t code, Fallback fallback, const std::array<uint16_t, 0x10000>& table) {
    if (code < 0x80)
        return code;
    if (fallback == Fallback::ReplaceEachCharacter) {
        if (code == kByteOrderMark)
            return kNone;
        if (code == kEuro)
            return 0;
    } else if ((code >> 7) == (kTagCharacters >> 7)) {
        return kNone; // tag characters carry no text
    }
    return code < 0x10000 ? table[code] : 0;
}

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code >= 0x10000) {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendGbk(std::string& out, uint32_t gbk) {
    if (gbk > 0xFF)
        out += static_cast<char>(gbk >> 8);
    out += static_cast<char>(gbk & 0xFF);
}

// GBK to Unicode.
template <typename Text, typename Append>
Converted<Text> fromGbk(std::string_view in, Fallback fallback, Append append) {
    Converted<Text> out;
    out.text.reserve(in.size() + in.size() / 2);
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.text += static_cast<typename Text::value_type>(c);
            ++i;
            continue;
        }
        const Step step = readGbk(in, i, fallback);
        if (step.ok) {
            append(out.text, step.code);
        } else if (fallback == Fallback::KeepBytes && std::is_same_v<Text, std::u16string>) {
            for (size_t k = i; k < i + step.length; ++k) {
                const auto b = static_cast<unsigned char>(in[k]);
                out.text += static_cast<typename Text::value_type>(b < 0x80 ? b : kKeptByte + b);
            }
        } else if (fallback == Fallback::Fail) {
            out.ok = false;
            out.stoppedAt = i;
            return out;
        } else {
            out.text += static_cast<typename Text::value_type>('?');
            ++out.replaced;
        }
        i += step.length;
    }
    out.stoppedAt = in.size();
    return out;
}

// Bytes given back as surrogates (at the offsets kept, in order) must read
// back as bytes that are no character, the way they were read: a stray byte
// alone, or both bytes of a pair that names nothing. One the user's edit put
// before the bytes of a character (a lead byte before a trail byte or a
// four-byte form's digit) would read otherwise: it becomes "?". A "?" is
// never part of a reading, so every reading before it stays as it was.
// Returns the number of "?" written.
size_t checkKeptBytes(std::string& text, const std::vector<size_t>& kept) {
    size_t replaced = 0;
    for (size_t k = 0; k < kept.size(); ++k) {
        const size_t at = kept[k];
        const Step step = readGbk(text, at, Fallback::KeepBytes);
        if (!step.ok && step.length == 1)
            continue;
        if (!step.ok && step.length == 2 && k + 1 < kept.size() && kept[k + 1] == at + 1) {
            ++k; // a pair that names nothing, both bytes kept
            continue;
        }
        text[at] = '?';
        ++replaced;
    }
    return replaced;
}

// UTF-16 or UTF-8 (read by readUnit) to GBK; fromUtf8 writes the same walk
// out for its other rules.
template <typename View, typename Read>
Converted<std::string> toGbk(View in, Fallback fallback, Read readUnit) {
    using Unit = std::make_unsigned_t<typename View::value_type>;
    const std::array<uint16_t, 0x10000>& table = unicodeToGbk();
    const bool fourByte = fallback == Fallback::FourByteForm || fallback == Fallback::KeepBytes;
    Converted<std::string> out;
    out.text.reserve(in.size());
    std::vector<size_t> keptBytes; // where bytes given as surrogates went
    for (size_t i = 0; i < in.size();) {
        if (static_cast<Unit>(in[i]) < 0x80) {
            out.text += static_cast<char>(in[i]);
            ++i;
            continue;
        }
        const Step step = readUnit(in, i);
        if (step.ok && step.code < 0x10000 && table[step.code] > 0xFF) {
            // A double-byte character, the same under every fallback.
            const uint16_t pair = table[step.code];
            out.text += static_cast<char>(pair >> 8);
            out.text += static_cast<char>(pair & 0xFF);
            i += step.length;
            continue;
        }
        if (fourByte && step.ok && step.code != kEuro && appendFourByte(out.text, step.code)) {
            i += step.length;
            continue;
        }
        if (fallback == Fallback::KeepBytes && sizeof(Unit) == 2 && !step.ok &&
            static_cast<Unit>(in[i]) >= kKeptByte + 0x80 &&
            static_cast<Unit>(in[i]) <= kKeptByte + 0xFF) {
            keptBytes.push_back(out.text.size());
            out.text += static_cast<char>(static_cast<Unit>(in[i]) - kKeptByte);
            ++i;
            continue;
        }
        const uint32_t gbk = step.ok ? gbkOf(step.code, fallback, table) : 0;
        if (gbk == kNone) {
            // dropped
        } else if (gbk != 0) {
            appendGbk(out.text, gbk);
        } else if (fallback == Fallback::Fail) {
            out.ok = false;
            out.stoppedAt = i;
            return out;
        } else {
            out.text += '?';
            ++out.replaced;
            // A character GBK lacks: under ReplaceEachUnit only its first
            // unit is taken, and the rest is read (and replaced) on its own.
            if (fallback == Fallback::ReplaceEachUnit) {
                ++i;
                continue;
            }
        }
        i += step.length;
    }
    out.stoppedAt = in.size();
    if (!keptBytes.empty())
        out.replaced += checkKeptBytes(out.text, keptBytes);
    return out;
}

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

template <typename Eq>
size_t findWith(std::string_view text, std::string_view needle, size_t start, Eq eq) {
    if (needle.empty())
        return start <= text.size() ? start : std::string_view::npos;
    size_t i = 0;
    // Walk whole characters so a match never starts on a trail byte.
    while (i < start && i < text.size())
        i += stepAt(text, i);
    for (; i + needle.size() <= text.size(); i += stepAt(text, i)) {
        size_t k = 0;
        while (k < needle.size() && eq(text[i + k], needle[k]))
            ++k;
        if (k == needle.size() && wholeCharacters(text, i, k))
            return i;
    }
    return std::string_view::npos;
}

template <typename Fold>
void foldCase(std::string& text, Fold fold) {
    for (size_t i = 0; i < text.size(); i += stepAt(text, i))
        text[i] = fold(text[i]);
}

} // namespace

Converted<std::u16string> toUtf16(std::string_view text, Fallback fallback) {
    return fromGbk<std::u16string>(text, fallback, [](std::u16string& out, uint32_t code) {
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    });
}

Converted<std::string> toUtf8(std::string_view text, Fallback fallback) {
    return fromGbk<std::string>(text, fallback,
                                [](std::string& out, uint32_t code) { appendUtf8(out, code); });
}

Converted<std::string> fromUtf16(std::u16string_view text, Fallback fallback) {
    return toGbk(text, fallback, [](std::u16string_view in, size_t i) { return readUtf16(in, i); });
}

Converted<std::string> fromUtf8(std::string_view text, Fallback fallback) {
    if (fallback == Fallback::FourByteForm || fallback == Fallback::KeepBytes)
        return toGbk(text, Fallback::FourByteForm, [](std::string_view in, size_t i) {
            uint32_t code = 0;
            const int n = decodeUtf8(reinterpret_cast<const unsigned char*>(in.data()) + i,
                                     in.size() - i, code);
            return n > 0 ? Step{code, static_cast<size_t>(n), true} : Step{0, 1, false};
        });
    // The same walk as toGbk, written out for speed: imported files come
    // through here whole. GBK never takes more bytes than the UTF-8 read so
    // far (a pair for two or three bytes, one byte or "?" for at least one),
    // so the output goes into a buffer of the input's size, opened a block
    // at a time so that only written memory is touched.
    const std::array<uint16_t, 0x10000>& table = unicodeToGbk();
    const size_t size = text.size();
    Converted<std::string> result;
    std::string out;
    out.reserve(size);
    char* o = out.data();
    char* end = o;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < size;) {
        if (end - o < 2) {
            const size_t used = static_cast<size_t>(o - out.data());
            out.resize(std::min(size, used + 65536));
            o = out.data() + used;
            end = out.data() + out.size();
        }
        if (p[i] < 0x80) {
            *o++ = static_cast<char>(p[i++]);
            continue;
        }
        uint32_t code = 0;
        const int n = decodeUtf8(p + i, size - i, code);
        const uint16_t pair = n > 0 && code < 0x10000 ? table[code] : 0;
        const uint32_t gbk = pair > 0xFF ? pair : n > 0 ? gbkOf(code, fallback, table) : 0;
        if (gbk == kNone) {
            i += static_cast<size_t>(n);
        } else if (gbk != 0) {
            if (gbk > 0xFF)
                *o++ = static_cast<char>(gbk >> 8);
            *o++ = static_cast<char>(gbk & 0xFF);
            i += static_cast<size_t>(n);
        } else if (fallback == Fallback::Fail) {
            result.ok = false;
            result.stoppedAt = i;
            break;
        } else {
            *o++ = '?';
            ++result.replaced;
            i += n > 0 && fallback == Fallback::ReplaceEachCharacter ? static_cast<size_t>(n) : 1;
        }
    }
    if (result.ok)
        result.stoppedAt = size;
    out.resize(static_cast<size_t>(o - out.data()));
    result.text = std::move(out);
    return result;
}

Unit unitAt(std::string_view text, size_t at) {
    const Step step = readGbk(text, at, Fallback::KeepBytes);
    return {step.length, step.ok};
}

void makeUpper(std::string& text) {
    foldCase(text, upper);
}
void makeLower(std::string& text) {
    foldCase(text, lower);
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    makeUpper(out);
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    makeLower(out);
    return out;
}

int compareNoCase(std::string_view a, std::string_view b) {
    const std::string la = toLower(a);
    const std::string lb = toLower(b);
    return la < lb ? -1 : (la == lb ? 0 : 1);
}

size_t find(std::string_view text, std::string_view needle, size_t start) {
    // A text that holds the needle's bytes nowhere from start on holds it at
    // no character start either: one byte search settles most searches.
    if (!needle.empty() && start < text.size() &&
        text.find(needle, start) == std::string_view::npos)
        return std::string_view::npos;
    return findWith(text, needle, start, [](char x, char y) { return x == y; });
}

size_t findNoCase(std::string_view text, std::string_view needle, size_t start) {
    // Folding the needle byte by byte is safe: a fold only changes ASCII
    // letters, and a match must start on a character boundary of text.
    const std::string n = toLower(needle);
    const std::string t = toLower(text);
    return findWith(t, n, start, [](char x, char y) { return x == y; });
}

std::string trimLeft(std::string_view text) {
    size_t b = 0;
    while (b < text.size() && isTrimmedBlank(text[b]))
        ++b;
    return std::string(text.substr(b));
}

std::string trimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && isTrimmedBlank(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}

std::string_view trimmedView(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isTrimmedBlank(text[b]))
        ++b;
    while (e > b && isTrimmedBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view text) {
    return std::string(trimmedView(text));
}

size_t safePrefixLength(std::string_view text, size_t maxBytes) {
    if (maxBytes >= text.size())
        return text.size();
    size_t i = 0;
    while (i < maxBytes) {
        const size_t step = stepAt(text, i);
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, pattern, args);
    va_end(args);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, pattern, again);
    va_end(again);
    return out;
}

} // namespace gbk
