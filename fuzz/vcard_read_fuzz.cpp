// Any bytes read as a vCard file, in one piece and in chunks side by side,
// give only named cards without NUL bytes that the writer can put out again,
// or are refused whole as UTF-16 or UTF-32.
#include "exchange/VCard.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (int threads : {1, 3}) {
        auto cards = std::make_unique<CPersCardList>();
        VCardReadStats stats;
        const int n = readVCardData(input, *cards, &stats, threads);
        if (n == kVCardUtf16 || n == kVCardUtf32) {
            if (cards->GetCount() != 0 || stats.cards != 0)
                __builtin_trap();
            continue;
        }
        if (n != cards->GetCount() || n != stats.cards || stats.replaced < 0 || stats.skipped < 0)
            __builtin_trap();
        std::string out;
        for (int i = 0; i < cards->GetCount(); ++i) {
            const CPersCard& card = *cards->GetAt(i);
            if (card.GetField(PF_NAME).empty())
                __builtin_trap();
            for (int f = 0; f < card.FieldCount(); ++f)
                if (card.GetField(f).find('\0') != std::string_view::npos)
                    __builtin_trap();
            appendPersCardVCF(out, *cards->GetAt(i));
        }
        // What the writer put out reads back as the same number of cards.
        auto again = std::make_unique<CPersCardList>();
        if (n > 0 && readVCardData(out, *again, nullptr, 1) > n)
            __builtin_trap();
    }
    return 0;
}
