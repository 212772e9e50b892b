#include "Pallix/src/Pinyin.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace {

struct PinyinSyllable {
    const char* name;
    std::string_view chars; // two-byte GBK characters, back to back
};

struct PinyinRange {
    int low;
    int high;
    int syllable; // index into kPinyinSyllables
};

#include "Pallix/src/PinyinTable.inc"

static_assert(std::size(kPinyinSyllables) == 413);
static_assert(std::size(kPinyinRanges) == 367);

char answer(const PinyinSyllable& syllable, char* output) {
    if (output)
        std::memcpy(output, syllable.name, std::strlen(syllable.name) + 1);
    return syllable.name[0];
}

} // namespace

char FindPinyinByAreaCode(const char* text, char* output) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
    if (lead < 0xA1 || trail < 0xA1)
        return '?';
    const int code = (lead - 160) * 100 + (trail - 160);
    const auto* row = std::upper_bound(std::begin(kPinyinRanges), std::end(kPinyinRanges), code,
                                       [](int c, const PinyinRange& r) { return c < r.low; });
    if (row == std::begin(kPinyinRanges) || code > (--row)->high)
        return '?';
    return answer(kPinyinSyllables[row->syllable], output);
}

char FindPinyinInSyllables(const char* text, char* output) {
    for (const PinyinSyllable& syllable : kPinyinSyllables) {
        const std::string_view list = syllable.chars;
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            if (list[i] == text[0] && list[i + 1] == text[1])
                return answer(syllable, output);
        }
    }
    return '?';
}

char GetPinyin(const char* text, char* output) {
    if (!text || !text[0] || !text[1])
        return '?';
    const char letter = FindPinyinByAreaCode(text, output);
    return letter != '?' ? letter : FindPinyinInSyllables(text, output);
}

void InitPinyinTable() {
}
