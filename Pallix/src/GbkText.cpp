#include "Pallix/src/GbkText.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <iconv.h>

namespace gbk {
namespace {

// One converter per direction and thread, opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in; an input sequence that does not convert is replaced by
    // replacement (in the target encoding) and skipped by skipBytes.
    std::string run(const char* in, size_t inLength, std::string_view replacement,
                    size_t unitBytes) {
        std::string out;
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(inLength * 4 + 16);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inLength;
        char* dst = out.data();
        size_t dstLeft = out.size();
        while (srcLeft > 0) {
            if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = out.size() - used;
                continue;
            }
            // Invalid or incomplete input: write the replacement, skip one unit.
            if (dstLeft < replacement.size() + 8) {
                const size_t used = out.size() - dstLeft;
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                dstLeft = out.size() - used;
            }
            for (char c : replacement) {
                *dst++ = c;
                --dstLeft;
            }
            const size_t skip = std::min(unitBytes, srcLeft);
            src += skip;
            srcLeft -= skip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(out.size() - dstLeft);
        return out;
    }

private:
    iconv_t m_cd;
};

Converter& converter(int which) {
    thread_local Converter gbkToUtf16("UTF-16LE", "CP936");
    thread_local Converter utf16ToGbk("CP936", "UTF-16LE");
    thread_local Converter gbkToUtf8("UTF-8", "CP936");
    thread_local Converter utf8ToGbk("CP936", "UTF-8");
    switch (which) {
    case 0: return gbkToUtf16;
    case 1: return utf16ToGbk;
    case 2: return gbkToUtf8;
    default: return utf8ToGbk;
    }
}

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Eq>
size_t findWith(std::string_view text, std::string_view needle, size_t start, Eq eq) {
    if (needle.empty())
        return start <= text.size() ? start : std::string_view::npos;
    size_t i = 0;
    // Walk whole characters so a match never starts on a trail byte.
    while (i < start && i < text.size())
        i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    for (; i + needle.size() <= text.size();
         i += isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1) {
        size_t k = 0;
        while (k < needle.size() && eq(text[i + k], needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

template <typename Fold>
void foldCase(std::string& text, Fold fold) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (isLeadByte(static_cast<unsigned char>(text[i])))
            ++i;
        else
            text[i] = fold(text[i]);
    }
}

} // namespace

std::u16string toUtf16(std::string_view text) {
    const std::string bytes =
        converter(0).run(text.data(), text.size(), std::string_view("?\0", 2), 1);
    std::u16string out(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return out;
}

std::string fromUtf16(std::u16string_view text) {
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return converter(1).run(bytes.data(), bytes.size(), "?", 2);
}

std::string toUtf8(std::string_view text) {
    return converter(2).run(text.data(), text.size(), "?", 1);
}

std::string fromUtf8(std::string_view text) {
    return converter(3).run(text.data(), text.size(), "?", 1);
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
    while (b < text.size() && isBlank(text[b]))
        ++b;
    return std::string(text.substr(b));
}

std::string trimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && isBlank(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}

std::string trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

size_t safePrefixLength(std::string_view text, size_t maxBytes) {
    if (maxBytes >= text.size())
        return text.size();
    size_t i = 0;
    while (i < maxBytes) {
        const size_t step = isLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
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
