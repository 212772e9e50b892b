/*
 * Orders GBK byte strings by turning each into UTF-16 and asking an ICU collator made once per
 * object. When the collator could not be made, fails on a pair, or ranks two different texts
 * alike, plain byte order decides, so compare never returns 0 for texts that differ.
 */
#include "platform/qt/TextCollator.h"

#include "Pallix/src/GbkText.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

struct CTextCollator::Impl {
    std::unique_ptr<icu::Collator> collator;
};

CTextCollator::CTextCollator() : m_impl(std::make_unique<Impl>()) {
    UErrorCode status = U_ZERO_ERROR;
    // The tag's kr keyword puts Latin script before Han; a tag that fails to parse leaves the
    // collator unmade.
    const icu::Locale locale = icu::Locale::forLanguageTag("zh-CN-u-kr-latn-hani", status);
    if (U_SUCCESS(status))
        m_impl->collator.reset(icu::Collator::createInstance(locale, status));
    // Any failure drops the collator, so each compare falls back to byte order.
    if (U_FAILURE(status))
        m_impl->collator.reset();
}

CTextCollator::~CTextCollator() = default;

int CTextCollator::compare(std::string_view a, std::string_view b) const {
    if (a == b)
        return 0;
    if (m_impl->collator) {
        const std::u16string wa = gbk::toUtf16(a);
        const std::u16string wb = gbk::toUtf16(b);
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            m_impl->collator->compare(wa.data(), static_cast<int32_t>(wa.size()), wb.data(),
                                      static_cast<int32_t>(wb.size()), status);
        if (U_SUCCESS(status) && result != UCOL_EQUAL)
            return result == UCOL_LESS ? -1 : 1;
    }
    // Texts already known to differ, so byte order never gives 0 here.
    return a < b ? -1 : 1;
}
