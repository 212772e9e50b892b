#pragma once
// Personal cards to and from the mail program's contacts, and the messenger's
// contact list into personal cards, over the automation interfaces. These
// functions make the calls in their fixed order and return what happened;
// the commands show the messages and run the confirmation.
#include "platform/ContactAutomation.h"

#include <string>
#include <vector>

class CPersCard;
class CPersCardList;

// The report of a failed automation call: its description and result code.
std::string automationErrorText(const automation::Error& error);

struct ContactExchangeResult {
    enum Status {
        Done,         // ran to the end, or stopped with report (see below)
        CreateFailed, // the program's object could not be created
        NoCollection, // messenger: no contact list
        NoContacts,   // nothing in the folder or list
    };
    Status status = Done;
    automation::HResult createResult = automation::kOk;
    // Contacts written (export) or cards read (imports).
    int count = 0;
    // A call stopped the work; report is its message (Messenger's
    // description of an error may be empty).
    bool stopped = false;
    std::string report;
};

// Writes the cards of numbers (the selection from the top down) as new
// contacts, the last one first. Cards that are missing or nameless are
// skipped. A failed call ends the export with its report; contacts saved
// before stay.
ContactExchangeResult exportCardsToOutlook(const automation::OutlookFactory& create,
                                           const CPersCardList& cards,
                                           const std::vector<int>& numbers);

// Reads every contact of the default contacts folder that has a full name
// into cards. A failed call stops the reading with its report; what was read
// stays.
ContactExchangeResult readOutlookContacts(const automation::OutlookFactory& create,
                                          CPersCardList& cards);

// Reads every contact of the messenger's list that has a friendly name into
// cards. An item that is not a contact, or a failed call, stops the reading
// with its report; what was read stays.
ContactExchangeResult readMessengerContacts(const automation::MessengerFactory& create,
                                            CPersCardList& cards);

// The properties of one contact as card fields.
void fillCardFromOutlookContact(automation::IOutlookItem& item, CPersCard& card);
// A phone property's text as a list field keeps it: each number the lists
// read in it (phoneFieldNumbers) without its inner blanks, so "139 1111 2222"
// stays one number and "139 1111 2222 13700000000" is two, not one of 22
// digits.
std::string phoneListItem(std::string text);
