#include "data/DataHelpers.h"

#include "Pallix/src/GbkText.h"
#include "Pallix/src/Pinyin.h"

namespace {

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

char upper(unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

} // namespace

std::string makeSearchKey(std::string_view name) {
    std::string initials;
    std::string full;
    for (size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (gbk::isTrimmedBlank(name[i])) {
            ++i;
        } else if (const size_t n = gbk::stepAt(name, i); n > 1) {
            // A pair is looked up; a four-byte form has no syllable and goes
            // as it is. A stray lead byte is dropped, as it would pair with
            // whatever follows in the key.
            const std::string_view character = name.substr(i, n);
            char syllable[8] = {};
            const char initial = n == 2 ? GetPinyin(std::string(character).c_str(), syllable) : '?';
            if (initial != '?') {
                initials += initial;
                full += syllable;
            } else {
                initials += character;
                full += character;
            }
            i += n;
        } else {
            if (isAsciiAlnum(c)) {
                initials += upper(c);
                full += upper(c);
            }
            ++i;
        }
    }
    if (initials.empty())
        return {};
    if (initials == full)
        return initials;
    return initials + "#" + full;
}
