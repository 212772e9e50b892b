#pragma once
// The personal signature that the compose dialog can add to a message.
// Plain C++; texts are GBK.
#include <string>
#include <string_view>

class CPersCard;

// Kinds of signature (MySMSSignatureType): 0 none, 1 name, 2 mobile number,
// 3 name and mobile, 4 registered mobile, 5 name and registered mobile,
// 9 custom text; any other value counts as 1.
enum SmsSignatureKind : int {
    kSignatureNone = 0,
    kSignatureName = 1,
    kSignatureMobile = 2,
    kSignatureNameMobile = 3,
    kSignatureRegMobile = 4,
    kSignatureNameRegMobile = 5,
    kSignatureCustom = 9,
};

// The digits of the first number in a card's mobile field that has any
// (a landline written first included), or "" when it has none.
std::string firstMobileOf(const CPersCard& card);

// The signature text of a kind, from the user's own card and the registered
// mobile number.
std::string makeSMSSignature(int kind, std::string_view customText, const CPersCard& ownCard,
                             std::string_view regMobile);
