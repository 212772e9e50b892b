#pragma once
// The contact actions of the details panes: an SMS to the selected mobile
// numbers, a mail to the selected addresses, the IM client for an account and
// the browser for web addresses. Every URL is built with the URL API from the
// card's texts; nothing of a card reaches a program's command line.
#include "platform/qt/ShellOpen.h"

#include <QUrl>
#include <array>
#include <string>
#include <string_view>
#include <vector>

class CPersCard;
class CUnitCard;
class CMyExtGridWnd2;
class QWidget;
struct PaneHost;

namespace contact {

// What an action takes of the shown card.
struct ContactCard {
    bool company = false;
    std::string name;     // SMS recipients and the mail subject
    std::string greeting; // honorific or contact, else the name
    std::string part1;    // alias, or the contact's department
    std::string part2;    // company, or the contact's position
};
ContactCard contactOf(const CPersCard& card);
ContactCard contactOf(const CUnitCard& card);

struct ImLaunch {
    const char* type;
    const char* launchTemplate; // "[%1]" stands for the account; "" cannot open
};
extern const std::array<ImLaunch, 5> imLaunchTable;

enum class ImVerdict { Open, Malformed, Unsupported, UnknownType };
struct ImTarget {
    ImVerdict verdict = ImVerdict::Malformed;
    QUrl url;
};
// "type =account": the type looked up ignoring the case of ASCII letters, the
// account percent-encoded into the type's template.
ImTarget imTarget(std::string_view value);

// The signature block from the user's own card; lines end in CR LF.
std::string buildMailSignature(const CPersCard& own, const std::string& today);
// The mail to the selected addresses of a card, ending in the signature.
shellopen::MailMessage paneMail(const ContactCard& card, const std::vector<std::string>& to,
                                const std::string& signature);

struct SmsRecipients {
    std::vector<std::string> numbers;
    std::vector<std::string> names;
};
// The values' digits that make a mobile number, each with the card's name.
SmsRecipients smsRecipients(const std::vector<std::string>& values, const std::string& name);

// The action for the list label on the value grid's selected rows.
void processValueSelection(const ContactCard& card, std::string_view listLabel,
                           const CMyExtGridWnd2& grid, const PaneHost& host, QWidget* parent);

} // namespace contact
