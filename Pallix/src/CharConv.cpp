#include "Pallix/src/CharConv.h"

#include "Pallix/src/GbkText.h"

#include <cerrno>

int AnsiCharToUtf8(const unsigned char* in, unsigned char* out) {
    const gbk::Converted<std::u16string> w =
        gbk::toUtf16(std::string_view(reinterpret_cast<const char*>(in), 2), gbk::Fallback::Fail);
    // Exactly one code unit: two ASCII bytes are two.
    if (!w.ok || w.text.size() != 1)
        return -EILSEQ;
    const unsigned u = w.text[0];
    out[0] = static_cast<unsigned char>(0xE0 + ((u >> 12) & 0x0F));
    out[1] = static_cast<unsigned char>(0x80 + ((u >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 + (u & 0x3F));
    return 3;
}

int Utf8CharToAnsi(const unsigned char* in, unsigned char* out) {
    const char16_t w =
        static_cast<char16_t>(((in[0] & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
    // A code unit without a mapping (a surrogate among them) gives the
    // default character.
    const std::string bytes =
        gbk::fromUtf16(std::u16string_view(&w, 1), gbk::Fallback::ReplaceEachUnit).text;
    if (bytes.empty() || bytes.size() > 2)
        return -EILSEQ;
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = static_cast<unsigned char>(bytes[i]);
    return static_cast<int>(bytes.size());
}
