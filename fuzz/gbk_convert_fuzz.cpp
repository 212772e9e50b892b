// The conversions between GBK and Unicode, on any bytes: GBK read and written
// back under KeepBytes (what a window shows and gives back) is the same
// bytes; any UTF-16 written under KeepBytes reads back to text that writes
// the same again; valid UTF-8 written in the path form reads back to itself;
// and the byte-wise reader agrees with the converters.
#include "Pallix/src/GbkText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using gbk::Fallback;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string shown = gbk::toUtf16(bytes, Fallback::KeepBytes).text;
    if (gbk::fromUtf16(shown, Fallback::KeepBytes).text != bytes)
        std::abort();

    std::u16string given(size / 2, u'\0');
    for (size_t i = 0; i < given.size(); ++i)
        given[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    const std::string written = gbk::fromUtf16(given, Fallback::KeepBytes).text;
    if (gbk::fromUtf16(gbk::toUtf16(written, Fallback::KeepBytes).text, Fallback::KeepBytes).text !=
        written)
        std::abort();

    // Valid UTF-8 (a path's name) keeps every character through GBK.
    const gbk::Converted<std::string> path = gbk::fromUtf8(bytes, Fallback::FourByteForm);
    if (path.replaced == 0 && gbk::toUtf8(path.text) != bytes)
        std::abort();

    // Units cover the text, and a text of characters only converts whole.
    bool allCharacters = true;
    for (size_t i = 0; i < bytes.size();) {
        const gbk::Unit unit = gbk::unitAt(bytes, i);
        if (unit.length == 0 || i + unit.length > bytes.size())
            std::abort();
        allCharacters = allCharacters && unit.character;
        i += unit.length;
    }
    if (allCharacters && gbk::toUtf16(bytes, Fallback::ReplaceEachUnit).replaced != 0)
        std::abort();
    return 0;
}
