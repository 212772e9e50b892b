/*
 * Finds the pinyin syllable of a two-byte GBK character from two constant tables, copying the
 * syllable list into g_syllables at the first lookup. GetPinyin refuses texts shorter than two
 * bytes. It then tries the sorted code ranges and falls back to scanning each syllable's character
 * list. Both lookups fill output through answer and return the syllable's first letter.
 */
#include "Pallix/src/Pinyin.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <mutex>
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

// The lookups index g_syllables by PinyinRange::syllable, and upper_bound needs the ranges sorted
// by low, so the table sizes are pinned here.
static_assert(std::size(kPinyinSyllables) == 413);
static_assert(std::size(kPinyinRanges) == 367);

// The syllable table, set up from the constant lists at the first lookup.
PinyinSyllable g_syllables[std::size(kPinyinSyllables)];
std::atomic<int> g_syllableCount{0};

// Copies the syllable name with its NUL into output when one is given, and returns its first
// letter as the lookup's answer.
char answer(const PinyinSyllable& syllable, char* output) {
    if (output)
        std::memcpy(output, syllable.name, std::strlen(syllable.name) + 1);
    return syllable.name[0];
}

} // namespace

char FindPinyinByAreaCode(const char* text, char* output) {
    InitPinyinTable();
    const auto lead = static_cast<unsigned char>(text[0]);
    const auto trail = static_cast<unsigned char>(text[1]);
    if (lead < 0xA1 || trail < 0xA1)
        return '?';
    // Area and position numbers, each byte less 160: lead 0xB0 and trail 0xA1 give 16*100 + 1 =
    // 1601. upper_bound finds the first range starting above the code, and the range before it
    // holds the code unless the code passes its high end.
    const int code = (lead - 160) * 100 + (trail - 160);
    const auto* row = std::upper_bound(std::begin(kPinyinRanges), std::end(kPinyinRanges), code,
                                       [](int c, const PinyinRange& r) { return c < r.low; });
    if (row == std::begin(kPinyinRanges) || code > (--row)->high)
        return '?';
    return answer(g_syllables[row->syllable], output);
}

char FindPinyinInSyllables(const char* text, char* output) {
    InitPinyinTable();
    for (const PinyinSyllable& syllable : g_syllables) {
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
    // Lookups may come from more than one thread; the table is set up once.
    static std::once_flag built;
    std::call_once(built, [] {
        std::copy(std::begin(kPinyinSyllables), std::end(kPinyinSyllables), g_syllables);
        // Stored after the copy, so a nonzero count means g_syllables is filled.
        g_syllableCount.store(static_cast<int>(std::size(kPinyinSyllables)));
    });
}

int PinyinTableCount() {
    return g_syllableCount.load();
}
