#include "sms/SMSSignature.h"

#include "data/DataHelpers.h"
#include "data/PersCard.h"

namespace {

// The name followed directly by the number; either alone when the other is empty.
std::string nameAnd(const std::string& name, const std::string& number) {
    return number.empty() ? name : name + number;
}

} // namespace

std::string firstMobileOf(const CPersCard& card) {
    // The number a message to this card goes to: "+86-137-0000-1111" signs
    // as 13700001111, and a landline before it is passed over.
    std::vector<std::string> mobiles = smsMobileNumbers(card.GetField(PF_MOBILE));
    return mobiles.empty() ? std::string() : std::move(mobiles.front());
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
