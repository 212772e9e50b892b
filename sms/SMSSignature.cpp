#include "sms/SMSSignature.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PersCard.h"
#include "data/ValueList.h"

namespace {

// The name followed directly by the number; either alone when the other is empty.
std::string nameAnd(const std::string& name, const std::string& number) {
    return number.empty() ? name : name + number;
}

} // namespace

std::string firstMobileOf(const CPersCard& card) {
    // The first number as the list shows it: "139 8888 7777" is one number.
    for (const std::string& number : phoneFieldNumbers(card.GetField(PF_MOBILE))) {
        std::string digits = gbk::trim(filterChars(number, 1));
        if (!digits.empty())
            return digits;
    }
    return {};
}

std::string makeSMSSignature(int kind, std::string_view customText, const CPersCard& ownCard,
                             std::string_view regMobile) {
    const std::string name(ownCard.GetField(PF_NAME));
    switch (kind) {
    case kSignatureNone: return {};
    case kSignatureMobile: return firstMobileOf(ownCard);
    case kSignatureNameMobile: return nameAnd(name, firstMobileOf(ownCard));
    case kSignatureRegMobile: return std::string(regMobile);
    case kSignatureNameRegMobile: return nameAnd(name, std::string(regMobile));
    case kSignatureCustom: return std::string(customText);
    default: return name;
    }
}
