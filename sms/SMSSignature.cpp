#include "sms/SMSSignature.h"

#include "data/DataHelpers.h"
#include "data/PersCard.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

namespace {

// The name followed directly by the number; either alone when the other is empty.
std::string nameAnd(const std::string& name, const std::string& number) {
    return number.empty() ? name : name + number;
}

} // namespace

std::string firstMobileOf(const CPersCard& card) {
    // The first number the field holds, as its digits: a landline written
    // before the mobile signs with its own digits.
    for (const std::string& number : phoneFieldNumbers(card.GetField(PF_MOBILE)))
        if (std::string digits = phoneDigits(number); !digits.empty())
            return digits;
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
