#include "CollationKey.h"

#include "GbkText.h"

#include <memory>
#include <unicode/ucol.h>
#include <unicode/uscript.h>

namespace {
struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};

UCollator* collator() {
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
} // namespace

std::string collationKey(std::string_view text) {
    UCollator* c = collator();
    if (!c || text.empty())
        return std::string(text);
    std::u16string wide = gbk::toUtf16(text);
    std::string key(wide.size() * 4 + 16, '\0');
    auto* out = reinterpret_cast<uint8_t*>(key.data());
    int32_t n =
        ucol_getSortKey(c, reinterpret_cast<const UChar*>(wide.data()),
                        static_cast<int32_t>(wide.size()), out, static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
        key.resize(n);
        out = reinterpret_cast<uint8_t*>(key.data());
        n = ucol_getSortKey(c, reinterpret_cast<const UChar*>(wide.data()),
                            static_cast<int32_t>(wide.size()), out, n);
    }
    key.resize(n > 0 ? n - 1 : 0); // drop the terminating zero
    // Texts that collate alike keep apart by their bytes.
    key += '\0';
    key.append(text);
    return key;
}
