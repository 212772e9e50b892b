#include "platform/ContactAutomation.h"

namespace automation {

// Neither program exists on this system; the callers take their failure path.
OutlookCreation createOutlookApplication(std::string_view) {
    return {kClassNotRegistered, nullptr};
}

MessengerCreation createMessenger(std::string_view, std::string_view) {
    return {kClassNotRegistered, nullptr};
}

} // namespace automation
