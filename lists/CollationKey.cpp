/*
 * Builds sort keys for GBK texts that order by plain byte comparison: a text is widened to UTF-16,
 * keyed by one shared Chinese ICU collator, and followed by a zero byte and its own bytes. The
 * collator and a table from GBK byte pairs to UTF-16 units are built once, on first use, in
 * function-local statics; loadCollation only makes that happen early. CSortKeys packs many keys
 * back to back, and collationKey returns a single key of the same layout.
 */
#include "lists/CollationKey.h"

#include "Pallix/src/GbkText.h"

#include <array>
#include <memory>
#include <unicode/ucol.h>
#include <unicode/uscript.h>

namespace {
struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* collator() {
    // If ucol_open fails, the pointer stays null and appendKey then writes no collation bytes, so
    // the texts end up in the order of their own bytes.
    static std::unique_ptr<UCollator, CollatorCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("zh", &status);
        if (U_FAILURE(status)) {
            c = nullptr;
        } else {
            // Latin names before Han names, as the rest of the program sorts.
            const int32_t order[] = {USCRIPT_LATIN, USCRIPT_HAN};
            ucol_setReorderCodes(c, order, 2, &status);
        }
        return std::unique_ptr<UCollator, CollatorCloser>(c);
    }();
    return instance.get();
}

// The UTF-16 unit of every double-byte GBK character, 0 where the pair does
// not stand for one character. A sort converts every text once, and going
// through the general converter for each of them cost more than collating.
using WideTable = std::array<char16_t, 0x10000>;

const WideTable& wideTable() {
    static const std::unique_ptr<WideTable> table = [] {
        auto t = std::make_unique<WideTable>();
        t->fill(0);
        char pair[2];
        // Indexed by lead<<8|trail. A pair is stored only when it converts to one UTF-16 unit
        // other than '?', so 0 marks a miss.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                pair[0] = static_cast<char>(lead);
                pair[1] = static_cast<char>(trail);
                const std::u16string wide = gbk::toUtf16(std::string_view(pair, 2));
                if (wide.size() == 1 && wide[0] != u'?')
                    (*t)[static_cast<size_t>(lead << 8 | trail)] = wide[0];
            }
        }
        return t;
    }();
    return *table;
}

// Falls back to the general converter for what the table does not cover.
void toWide(std::string_view text, std::u16string& out) {
    const WideTable& table = wideTable();
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            continue;
        }
        char16_t wide = 0;
        if (gbk::isLeadByte(c) && i + 1 < text.size())
            wide = table[static_cast<size_t>(c << 8 | static_cast<unsigned char>(text[i + 1]))];
        // A miss, including a lead byte at the very end, throws away the partial output and
        // converts the whole text the general way.
        if (wide == 0) {
            out = gbk::toUtf16(text);
            return;
        }
        out.push_back(wide);
        ++i;
    }
}

void appendKey(std::string_view text, std::u16string& wide, std::string& out) {
    UCollator* c = collator();
    if (c && !text.empty()) {
        toWide(text, wide);
        const size_t at = out.size();
        // ucol_getSortKey returns the length it needs, counting its terminating zero. When that
        // exceeds room, the loop retries with exactly that size: a 3-unit text starts with 28
        // bytes, and an answer of 35 triggers one more call with 35.
        size_t room = wide.size() * 4 + 16;
        for (;;) {
            out.resize(at + room);
            auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
            const int32_t n =
                ucol_getSortKey(c, reinterpret_cast<const UChar*>(wide.data()),
                                static_cast<int32_t>(wide.size()), dst, static_cast<int32_t>(room));
            if (n <= static_cast<int32_t>(room)) {
                out.resize(at + (n > 0 ? n - 1 : 0)); // without the terminating zero
                break;
            }
            room = static_cast<size_t>(n);
        }
    }
    out += '\0';
    out.append(text);
}
} // namespace

void CSortKeys::reserve(size_t count) {
    m_ends.reserve(count);
    // m_ends holds cumulative end offsets: keys of 5 and 3 bytes give {5, 8}, so key 1 spans bytes
    // 5 to 8.
    m_bytes.reserve(count * 24);
}

void CSortKeys::add(std::string_view text) {
    appendKey(text, m_wide, m_bytes);
    m_ends.push_back(static_cast<uint32_t>(m_bytes.size()));
}

void CSortKeys::addRaw(std::string_view bytes) {
    m_bytes.append(bytes);
    m_ends.push_back(static_cast<uint32_t>(m_bytes.size()));
}

std::string collationKey(std::string_view text) {
    std::string key;
    std::u16string wide;
    appendKey(text, wide, key);
    return key;
}

void loadCollation() {
    collator();
    wideTable();
}
