#pragma once
// GBK text helpers shared by every layer: the one conversion to and from
// UTF-8 / UTF-16, and byte-wise operations that respect double-byte characters
// (a lead byte 0x81-0xFE and the trail byte after it, which is never
// case-folded or matched on its own).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gbk {

inline bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// ---- conversion to and from Unicode ----
// GBK here is code page 936: ASCII, the double-byte characters (its
// user-defined areas as the private-use characters U+E000 to U+E765), and the
// euro sign as the single byte 0x80. The pairs the code page leaves unmapped
// are GB18030's two-byte characters (U+01F9, CJK radicals, U+3447 ...), all
// but 0xA2 0xE3 (GB18030's euro), which names nothing. A GB18030 four-byte
// form (lead byte, digit, lead byte, digit) is its character under every rule
// but ReplaceEachCharacter, which reads it as a stray lead byte and a digit,
// twice. So every character has one form, and a pair is a lead byte
// with a trail byte (0x40-0x7E, 0x80-0xFE) after it: a lead byte before any
// other byte is stray, and the byte after it is read afresh. Every walk over
// a text (stepAt) takes these same units, a four-byte form as one character.

inline bool isTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// What a conversion does with input it cannot convert.
enum class Fallback {
    // Stop at the first input that does not convert: the result is not ok
    // and holds what was converted before it.
    Fail,
    // One "?" for the unit (stray byte, pair that names nothing, or UTF-16
    // code unit) at which conversion stops, then on with the next unit; a
    // UTF-8 character that GBK lacks is one "?" for each of its bytes;
    // Unicode's tag characters (U+E0000 to U+E007F) carry no text and are
    // dropped.
    ReplaceEachUnit,
    // One "?" for each character that does not convert, a malformed byte
    // counting as one. A byte-order mark (U+FEFF) is no character and is
    // dropped, and only GBK proper is written (the euro byte 0x80 is not).
    // The rule for imported files.
    ReplaceEachCharacter,
    // Towards GBK only: a character GBK lacks is written in GB18030's
    // four-byte form, so that the text names it exactly; malformed input as
    // ReplaceEachUnit. For the texts of paths, which must lead back to the
    // file they name. Reading under ReplaceEachUnit turns a four-byte form
    // back into its character.
    FourByteForm,
    // UTF-16 both ways, exact: the rule of every text a window shows and
    // gives back. Towards UTF-16 a byte that is no character (a stray byte,
    // each byte of the pair that names nothing) becomes the lone surrogate
    // U+DC00 + byte, which no keyboard or clipboard gives; towards GBK such
    // a surrogate (U+DC80 to U+DCFF) is the byte again, and a character GBK
    // lacks its four-byte form. So a text read and written back unchanged is
    // the same bytes. A kept byte that would join the bytes after it into
    // another reading (the user deleted what stood between) is written as
    // "?" instead, so that what is written reads back as it was given.
    // Other lone surrogates are "?". The UTF-8 functions treat it as
    // ReplaceEachUnit (to UTF-8) and FourByteForm (to GBK).
    KeepBytes,
};

template <typename Text>
struct Converted {
    Text text;
    size_t replaced = 0; // "?" written in place of input
    bool ok = true;      // false only when Fallback::Fail stopped
    // The input unit at which Fallback::Fail stopped; the input's size when
    // all of it converted.
    size_t stoppedAt = 0;
};

Converted<std::string> toUtf8(std::string_view text, Fallback fallback);
Converted<std::string> fromUtf8(std::string_view text, Fallback fallback);
Converted<std::u16string> toUtf16(std::string_view text, Fallback fallback);
Converted<std::string> fromUtf16(std::u16string_view text, Fallback fallback);

// The program's own texts, with Fallback::ReplaceEachUnit.
inline std::u16string toUtf16(std::string_view text) {
    return toUtf16(text, Fallback::ReplaceEachUnit).text;
}
inline std::string fromUtf16(std::u16string_view text) {
    return fromUtf16(text, Fallback::ReplaceEachUnit).text;
}
inline std::string toUtf8(std::string_view text) {
    return toUtf8(text, Fallback::ReplaceEachUnit).text;
}
inline std::string fromUtf8(std::string_view text) {
    return fromUtf8(text, Fallback::ReplaceEachUnit).text;
}

// The unit of GBK text that starts at text[at] (at < size), read as the
// conversions read it: 1 byte (ASCII, the euro byte 0x80, or a stray byte),
// 2 (a lead byte and a trail byte) or 4 (a GB18030 four-byte form that names
// a character). character is false for a stray byte and for the pair that
// names nothing.
struct Unit {
    size_t length;
    bool character;
};
Unit unitAt(std::string_view text, size_t at);

// The length (1 to 4) of the well-formed UTF-8 sequence at p, with its code
// point; 0 when it is malformed: a stray or missing continuation byte, an
// overlong form, a surrogate, or past U+10FFFF. left > 0 bytes follow p.
inline int decodeUtf8(const unsigned char* p, size_t left, uint32_t& code) {
    const unsigned char c = p[0];
    int n;
    if (c < 0x80) {
        code = c;
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (left < static_cast<size_t>(n))
        return 0;
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if ((n == 3 && code < 0x800) || (n == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return n;
}

// ASCII letters only; trail bytes of double-byte characters stay as they are.
[[nodiscard]] std::string toUpper(std::string_view text);
[[nodiscard]] std::string toLower(std::string_view text);
void makeUpper(std::string& text);
void makeLower(std::string& text);

// Byte comparison ignoring the case of ASCII letters (not of trail bytes).
int compareNoCase(std::string_view a, std::string_view b);
inline bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

// The bytes of the character at text[i] (i < size) as every walk over a
// text (find, the case folds, splits, escapes and cuts) takes it: the unit
// unitAt reads there, so a four-byte form is one character and a lead byte
// before a byte that is no trail byte is a byte of its own. The starts of a
// text's characters are the offsets this walk reaches from 0.
inline size_t stepAt(std::string_view text, size_t i) {
    if (!isLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size())
        return 1;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next >= '0' && next <= '9')
        return unitAt(text, i).length; // a four-byte form, else a stray byte
    return isTrailByte(next) ? 2 : 1;
}

// Whether the length bytes from at (a character start) are whole characters:
// a match must not end inside a character, as a needle that ends in a stray
// lead byte would inside a pair.
inline bool wholeCharacters(std::string_view text, size_t at, size_t length) {
    size_t i = at;
    while (i < at + length)
        i += stepAt(text, i);
    return i == at + length;
}

// Finds needle as whole characters of text (starting and ending at character
// boundaries), from byte offset start; npos when absent. The NoCase variant folds ASCII letters
// only.
size_t find(std::string_view text, std::string_view needle, size_t start = 0);
size_t findNoCase(std::string_view text, std::string_view needle, size_t start = 0);
inline bool contains(std::string_view text, std::string_view needle) {
    return find(text, needle) != std::string_view::npos;
}

// Blanks, TABs, CRs and LFs off both ends (and off one end).
[[nodiscard]] std::string trim(std::string_view text);
// The same, as a view into the text (no copy).
[[nodiscard]] std::string_view trimmedView(std::string_view text);
// A byte trim takes off.
[[nodiscard]] inline bool isTrimmedBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
[[nodiscard]] std::string trimLeft(std::string_view text);
[[nodiscard]] std::string trimRight(std::string_view text);

// The longest prefix length of at most maxBytes that does not split a
// character (stepAt): every cut to a byte bound goes through it.
size_t safePrefixLength(std::string_view text, size_t maxBytes);
inline std::string_view safePrefix(std::string_view text, size_t maxBytes) {
    return text.substr(0, safePrefixLength(text, maxBytes));
}

// printf into a string of any length, so a long GBK text is never cut inside
// a double-byte character. The compiler checks the arguments of literal
// patterns.
[[nodiscard]] std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

} // namespace gbk
