/*
 * Moves personal cards to and from the mail program's contacts, and reads the messenger's contact
 * list into cards, through the automation objects the factories create. Each entry point first
 * creates the program's object and returns CreateFailed with its result code when that fails. The
 * calls after that run inside a try block, so an automation Error ends the work with stopped set
 * and a report, and keeps whatever was already saved or added. Text crosses the interface as
 * UTF-16 and is held in cards as GBK through text and wide. Phone numbers pass through
 * phoneListItem so that each phone field stays a blank-separated list of numbers.
 */
#include "exchange/ContactExchange.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <algorithm>

using namespace automation;

namespace {

// Pairs an automation property name with the card field it mirrors, so the export walks one table
// instead of making one call per property.
struct PropertyField {
    const char* property;
    int field;
};

// The export's properties after FullName, in the order they are set; the
// e-mail field (-1) stands for the three e-mail addresses.
constexpr PropertyField kExportOrder[] = {
    {"NickName", PF_HONORIFIC},
    {"ComputerNetworkName", PF_NET_NAME},
    {"CompanyName", PF_COMPANY},
    {"Department", PF_DEPARTMENT},
    {"JobTitle", PF_POSITION},
    {"PersonalHomePage", PF_PERSONAL_WEBSITE},
    {"BusinessHomePage", PF_WEBSITE},
    {"IMAddress", PF_IM},
    {nullptr, -1},
    {"MobileTelephoneNumber", PF_MOBILE},
    {"BusinessTelephoneNumber", PF_PHONE},
    {"HomeTelephoneNumber", PF_HOME_PHONE},
    {"BusinessFaxNumber", PF_FAX},
    {"BusinessAddressCountry", PF_COUNTRY},
    {"BusinessAddressState", PF_PROVINCE},
    {"BusinessAddressCity", PF_CITY},
    {"BusinessAddressPostalCode", PF_CARD_POSTCODE},
    {"BusinessAddressStreet", PF_CARD_ADDRESS},
    {"HomeAddressPostalCode", PF_HOME_POSTCODE},
    {"HomeAddressStreet", PF_HOME_ADDRESS},
    {"Hobby", PF_OTHER_PRIVATE},
    {"Categories", PF_MY_CLASS},
    {"ManagerName", PF_SUPERIOR},
    {"AssistantName", PF_ASSISTANT},
    {"Spouse", PF_FAMILY},
};

// Written in step with the first three items of the card's e-mail list on export, and read in this
// order on import, so the first address stays first.
constexpr const char* kEmailProperties[] = {"Email1Address", "Email2Address", "Email3Address"};

std::string text(const std::u16string& wide) {
    return gbk::fromUtf16(wide);
}

std::u16string wide(std::string_view narrow) {
    return gbk::toUtf16(narrow);
}

// Callers treat an empty result as "not set"; every property read goes through here and arrives as
// GBK text.
std::string get(IOutlookItem& item, const char* property) {
    return text(item.Get(property));
}

// A pair of numbers, either of which may be missing, as the office, home
// and fax fields keep several.
std::string phonePair(IOutlookItem& item, const char* first, const char* second) {
    // Each half is normalised on its own, so the blanks inside one number never merge it with the
    // other number.
    return joinPhoneNumbers({phoneListItem(get(item, first)), phoneListItem(get(item, second))});
}

// Only non-empty values are written, so a missing property never blanks a field; the name is the
// one field fillCardFromOutlookContact sets unconditionally.
void setWhenSet(CPersCard& card, int field, const std::string& value) {
    if (!value.empty())
        card.SetField(field, value);
}

} // namespace

// Falls back to a fixed message when the error has no description. The code is cast through
// uint32_t first so that a negative result prints as eight hex digits, e.g. -2147467259 prints as
// 0x80004005.
std::string automationErrorText(const Error& error) {
    const std::string what =
        error.description().empty() ? std::string("自动化调用失败") : error.description();
    return what + gbk::format(" (0x%08lx)",
                              static_cast<unsigned long>(static_cast<std::uint32_t>(error.code())));
}

std::string phoneListItem(std::string text) {
    // The phone fields are blank-separated lists: a number written with
    // blanks inside must stay one item.
    std::vector<std::string> numbers = phoneFieldNumbers(text);
    // Only spaces and tabs are removed; dashes, brackets and other characters inside a number
    // stay.
    for (std::string& number : numbers)
        std::erase_if(number, [](char c) { return c == ' ' || c == '\t'; });
    return joinPhoneNumbers(numbers);
}

ContactExchangeResult exportCardsToOutlook(const OutlookFactory& create, const CPersCardList& cards,
                                           const std::vector<int>& numbers) {
    ContactExchangeResult result;
    // Both the factory's result and its pointer are checked: a success code with no application
    // still counts as CreateFailed.
    OutlookCreation created = create(kOutlookProgId);
    if (created.result != kOk || !created.application) {
        result.status = ContactExchangeResult::CreateFailed;
        result.createResult = created.result;
        return result;
    }
    try {
        std::unique_ptr<IOutlookNamespace> ns = created.application->GetNamespace("MAPI");
        ns->Logon();
        for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
            std::unique_ptr<IOutlookItem> contact = created.application->CreateItem(kOlContactItem);
            const CPersCard* card = cards.FindByUID(*it);
            if (!card || card->GetField(PF_NAME).empty())
                continue; // released unsaved
            // The count rises before any Put, so a card whose Put or Save throws is still included
            // in result.count.
            ++result.count;
            contact->Put("FullName", wide(card->GetField(PF_NAME)));
            // Properties are set in table order; an empty card field is not written, which leaves
            // the new contact's default value.
            for (const PropertyField& p : kExportOrder) {
                if (p.property) {
                    if (!card->GetField(p.field).empty())
                        contact->Put(p.property, wide(card->GetField(p.field)));
                    continue;
                }
                // Only the first three items of the blank-separated e-mail list are used, and an
                // empty item leaves its property unset; for "a@x b@y", Email1Address and
                // Email2Address are set and Email3Address is not.
                CValueList emails;
                emails.Parse(kListBlank, card->GetField(PF_EMAIL));
                for (int i = 0; i < 3; ++i) {
                    std::string address;
                    if (emails.GetAt(i, address) && !address.empty())
                        contact->Put(kEmailProperties[i], wide(address));
                }
            }
            contact->Save();
        }
    } catch (const Error& error) {
        result.stopped = true;
        result.report = automationErrorText(error);
    }
    return result;
}

// Does not clear the card first, so callers clear it. The name is always written, even when empty;
// every other field is written only when its value is non-empty.
void fillCardFromOutlookContact(IOutlookItem& item, CPersCard& card) {
    card.SetField(PF_NAME, get(item, "FullName"));
    setWhenSet(card, PF_OTHER_TITLES, get(item, "Title"));
    setWhenSet(card, PF_HONORIFIC, get(item, "NickName"));
    setWhenSet(card, PF_NET_NAME, get(item, "ComputerNetworkName"));
    setWhenSet(card, PF_COMPANY, get(item, "CompanyName"));
    setWhenSet(card, PF_DEPARTMENT, get(item, "Department"));
    setWhenSet(card, PF_POSITION, get(item, "JobTitle"));
    setWhenSet(card, PF_IM, get(item, "IMAddress"));
    setWhenSet(card, PF_MOBILE, phoneListItem(get(item, "MobileTelephoneNumber")));

    // Up to three non-empty addresses are joined with the categories separator; when none is
    // found, Join returns 0 and PF_EMAIL keeps its previous value.
    CValueList emails;
    for (const char* property : kEmailProperties)
        if (std::string address = get(item, property); !address.empty())
            emails.Add(address);
    std::string joined;
    if (emails.Join(kListCategories, joined) > 0)
        card.SetField(PF_EMAIL, joined);

    setWhenSet(card, PF_PERSONAL_WEBSITE, get(item, "PersonalHomePage"));
    setWhenSet(card, PF_WEBSITE, get(item, "BusinessHomePage"));

    // Two properties share each card field: the office phone takes both business numbers, and the
    // fax takes the business and the home fax numbers.
    setWhenSet(card, PF_PHONE,
               phonePair(item, "BusinessTelephoneNumber", "Business2TelephoneNumber"));
    setWhenSet(card, PF_HOME_PHONE, phonePair(item, "HomeTelephoneNumber", "Home2TelephoneNumber"));
    setWhenSet(card, PF_FAX, phonePair(item, "BusinessFaxNumber", "HomeFaxNumber"));

    setWhenSet(card, PF_COUNTRY, get(item, "BusinessAddressCountry"));
    setWhenSet(card, PF_PROVINCE, get(item, "BusinessAddressState"));
    setWhenSet(card, PF_CITY, get(item, "BusinessAddressCity"));
    setWhenSet(card, PF_CARD_POSTCODE, get(item, "BusinessAddressPostalCode"));
    setWhenSet(card, PF_CARD_ADDRESS, get(item, "BusinessAddressStreet"));
    setWhenSet(card, PF_HOME_POSTCODE, get(item, "HomeAddressPostalCode"));

    // The home street, then "(;country;province;city)" of the parts given.
    std::string region;
    for (const char* property : {"HomeAddressCountry", "HomeAddressState", "HomeAddressCity"})
        if (std::string part = get(item, property); !part.empty())
            region += ";" + part;
    if (!region.empty())
        region = "(" + region + ")";
    const std::string street = get(item, "HomeAddressStreet");
    setWhenSet(card, PF_HOME_ADDRESS, gbk::trim(street + " " + region));

    // For name "Li" and phone "123" the field is "Li 123"; with no name it is " 123", which is
    // still non-empty and is stored.
    std::string assistant = get(item, "AssistantName");
    // The assistant field is free text, no phone list: the number goes in as read.
    if (std::string phone = get(item, "AssistantTelephoneNumber"); !phone.empty())
        assistant += " " + phone;
    setWhenSet(card, PF_ASSISTANT, assistant);

    setWhenSet(card, PF_SUPERIOR, get(item, "ManagerName"));

    // With spouse "A" and children "B" the field is the spouse label, "A", a blank, the children
    // label and "B"; with children only, it starts with a blank before the children label.
    std::string family;
    if (std::string spouse = get(item, "Spouse"); !spouse.empty())
        family = "配偶:" + spouse;
    if (std::string children = get(item, "Children"); !children.empty())
        family += " 子女:" + children;
    setWhenSet(card, PF_FAMILY, family);

    setWhenSet(card, PF_MY_CLASS, get(item, "Categories"));
    setWhenSet(card, PF_OTHER_PRIVATE, get(item, "Hobby"));
}

// Folder items are numbered from 1. Items that are not contacts, and contacts without FullName,
// are skipped and not counted. Logoff is reached only when the loop completes; an early return or
// a thrown Error skips it.
ContactExchangeResult readOutlookContacts(const OutlookFactory& create, CPersCardList& cards) {
    ContactExchangeResult result;
    OutlookCreation created = create(kOutlookProgId);
    if (created.result != kOk || !created.application) {
        result.status = ContactExchangeResult::CreateFailed;
        result.createResult = created.result;
        return result;
    }
    try {
        std::unique_ptr<IOutlookNamespace> ns = created.application->GetNamespace("MAPI");
        ns->Logon();
        std::unique_ptr<IOutlookFolder> folder = ns->GetDefaultFolder(kOlFolderContacts);
        std::unique_ptr<IOutlookItems> items = folder->Items();
        const int count = items->Count();
        if (count <= 0) {
            result.status = ContactExchangeResult::NoContacts;
            return result;
        }
        CPersCard card;
        for (int index = 1; index <= count; ++index) {
            std::unique_ptr<IOutlookItem> item = items->Item(index);
            // Distribution lists share the folder; they have no contact
            // properties to read.
            if (item->Class() != kOlContactClass)
                continue;
            // The card is cleared before each fill because fillCardFromOutlookContact writes only
            // non-empty properties; without the clear, fields from the previous contact would
            // carry over into this one.
            card.Clear();
            if (item->Get("FullName").empty())
                continue;
            fillCardFromOutlookContact(*item, card);
            cards.Add(card, -1);
            ++result.count;
        }
        ns->Logoff();
    } catch (const Error& error) {
        result.stopped = true;
        result.report = automationErrorText(error);
    }
    return result;
}

// Messenger items are numbered from 0, unlike the folder items. The three phone numbers are read
// and normalised before the name check, so a nameless contact still costs those calls.
ContactExchangeResult readMessengerContacts(const MessengerFactory& create, CPersCardList& cards) {
    ContactExchangeResult result;
    MessengerCreation created = create(kMessengerClassId, kMessengerInterfaceId);
    if (created.result != kOk || !created.messenger) {
        result.status = ContactExchangeResult::CreateFailed;
        result.createResult = created.result;
        return result;
    }
    try {
        std::unique_ptr<IMessengerContacts> contacts = created.messenger->MyContacts();
        // A null collection is reported as NoCollection with stopped left false, not as a stopped
        // run.
        if (!contacts) {
            result.status = ContactExchangeResult::NoCollection;
            return result;
        }
        const int count = contacts->Count();
        if (count <= 0) {
            result.status = ContactExchangeResult::NoContacts;
            return result;
        }
        CPersCard card;
        for (int index = 0; index < count; ++index) {
            std::unique_ptr<IMessengerContact> contact = contacts->Item(index);
            // A null item ends the loop with a fixed report; the cards added before it stay, and
            // count includes them.
            if (!contact) {
                result.stopped = true;
                result.report = "the MSNMessagerContacts GetContact failed!";
                break;
            }
            const std::string name = text(contact->FriendlyName());
            const std::string signin = text(contact->SigninName());
            const std::string home = phoneListItem(text(contact->PhoneNumber(kMessengerPhoneHome)));
            const std::string work = phoneListItem(text(contact->PhoneNumber(kMessengerPhoneWork)));
            const std::string mobile =
                phoneListItem(text(contact->PhoneNumber(kMessengerPhoneMobile)));
            card.Clear();
            if (name.empty())
                continue;
            card.SetField(PF_NAME, name);
            // The sign-in name serves both as the e-mail and, behind its tag and "=", as the IM
            // entry; "a@b" gives an IM field of the tag followed by "=a@b".
            if (!signin.empty()) {
                card.SetField(PF_EMAIL, signin);
                card.SetField(PF_IM, "MSN=" + signin);
            }
            setWhenSet(card, PF_HOME_PHONE, home);
            setWhenSet(card, PF_PHONE, work);
            setWhenSet(card, PF_MOBILE, mobile);
            cards.Add(card, -1);
            ++result.count;
        }
    } catch (const Error& error) {
        result.stopped = true;
        // The error's own description, empty when it carries none.
        result.report = error.description();
    }
    return result;
}
