#pragma once
// GBK text helpers shared by every layer: whole-string conversion to and from
// UTF-8 / UTF-16, and byte-wise operations that respect double-byte characters
// (a lead byte 0x81-0xFE is always followed by its trail byte, which is never
// case-folded or matched on its own).
#include <cstddef>
#include <string>
#include <string_view>

namespace gbk {

inline bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Conversions; characters that cannot be represented become '?'.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
std::string toUtf8(std::string_view text);
std::string fromUtf8(std::string_view text);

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

// Finds needle at a character boundary of text, from byte offset start;
// npos when absent. The NoCase variant folds ASCII letters only.
size_t find(std::string_view text, std::string_view needle, size_t start = 0);
size_t findNoCase(std::string_view text, std::string_view needle, size_t start = 0);
inline bool contains(std::string_view text, std::string_view needle) {
    return find(text, needle) != std::string_view::npos;
}

// Blanks, TABs, CRs and LFs off both ends (and off one end).
[[nodiscard]] std::string trim(std::string_view text);
[[nodiscard]] std::string trimLeft(std::string_view text);
[[nodiscard]] std::string trimRight(std::string_view text);

// The longest prefix length of at most maxBytes that does not split a
// double-byte character.
size_t safePrefixLength(std::string_view text, size_t maxBytes);
inline std::string_view safePrefix(std::string_view text, size_t maxBytes) {
    return text.substr(0, safePrefixLength(text, maxBytes));
}

// printf into a string of any length, so a long GBK text is never cut inside
// a double-byte character. The compiler checks the arguments of literal
// patterns.
[[nodiscard]] std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

} // namespace gbk
