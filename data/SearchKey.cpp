#include "data/DataHelpers.h"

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
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c >= 0x80 && i + 1 < name.size()) {
            const char character[3] = {name[i], name[i + 1], '\0'};
            char syllable[8] = {};
            const char initial = GetPinyin(character, syllable);
            if (initial != '?') {
                initials += initial;
                full += syllable;
            } else {
                initials.append(character, 2);
                full.append(character, 2);
            }
            i += 2;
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
