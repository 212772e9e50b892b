// Personal cards to and from the mail program's contacts and the messenger's
// contact import, over recording fakes of their automation objects.
#include "exchange/ContactExchange.h"
#include "data/CardList.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "tests/support/FakeContactAutomation.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <utility>

namespace {

using Props = std::map<std::string, std::string>;

// Builds a fake mail-program contact whose property map is the given one, leaving its other
// members at their defaults.
FakeOutlook::Contact contact(Props props) {
    FakeOutlook::Contact c;
    c.properties = std::move(props);
    return c;
}

// Keeps from a recorded call log only what writes a contact: every "Put …" call, every "Save" and
// every call beginning "CreateItem". Session setup and "Release" are dropped so an expectation
// lists just the written properties; rfind with position 0 is a prefix test.
std::vector<std::string> puts(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("Put ", 0) == 0 || c == "Save" || c.rfind("CreateItem", 0) == 0)
            out.push_back(c);
    return out;
}

// Each test gets a fresh card list and a fresh fake mail program. add fills a card from a
// field-to-text map, appends it with -1 as Add's second argument, and returns Add's result, which
// the tests then pass as an entry of the selection.
class OutlookExportTest : public ::testing::Test {
protected:
    int add(std::map<int, std::string> fields) {
        CPersCard card;
        for (const auto& [f, v] : fields)
            card.SetField(f, v);
        return cards.Add(card, -1);
    }
    CPersCardList cards;
    FakeOutlook outlook;
};

// The selection a, b, c is exported last card first, so the mail program receives 丙, then 乙, then
// 甲.
TEST_F(OutlookExportTest, CreatesContactsInReverseOrderOfTheSelection) {
    const int a = add({{PF_NAME, "甲"}});
    const int b = add({{PF_NAME, "乙"}, {PF_COMPANY, "远华"}});
    const int c = add({{PF_NAME, "丙"}});
    const ContactExchangeResult r = exportCardsToOutlook(outlook.factory(), cards, {a, b, c});
    EXPECT_EQ(r.status, ContactExchangeResult::Done);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.report, "");
    // The session is set up once: create the application, get the MAPI namespace and log on. Then
    // each card gets CreateItem 2, one Put per filled field, Save and Release.
    const std::vector<std::string> expected = {"Create Outlook.Application",
                                               "GetNamespace MAPI",
                                               "Logon",
                                               "CreateItem 2",
                                               "Put FullName=丙",
                                               "Save",
                                               "Release",
                                               "CreateItem 2",
                                               "Put FullName=乙",
                                               "Put CompanyName=远华",
                                               "Save",
                                               "Release",
                                               "CreateItem 2",
                                               "Put FullName=甲",
                                               "Save",
                                               "Release"};
    EXPECT_EQ(outlook.calls, expected);
    // The program neither logs off nor closes the mail program.
    EXPECT_EQ(std::count(outlook.calls.begin(), outlook.calls.end(), "Logoff"), 0);
}

// Traces how filled fields become properties. The Put calls follow a fixed property order, not the
// numeric order of the field map.
TEST_F(OutlookExportTest, SetsThePropertiesOfFilledFieldsInTheirOrder) {
    const int n = add({{PF_NAME, "张三"},
                       {PF_EMAIL, "a@x.cn b@x.cn c@x.cn d@x.cn"},
                       {PF_MOBILE, "13900000001 13900000002"},
                       {PF_PHONE, "020-1"},
                       {PF_FAMILY, "配偶:李红"},
                       {PF_HOME_ADDRESS, "中山路1号"},
                       {PF_NET_NAME, "zs"}});
    exportCardsToOutlook(outlook.factory(), cards, {n});
    const std::vector<std::string> expected = {"CreateItem 2",
                                               "Put FullName=张三",
                                               "Put ComputerNetworkName=zs",
                                               "Put Email1Address=a@x.cn",
                                               "Put Email2Address=b@x.cn",
                                               "Put Email3Address=c@x.cn",
                                               "Put MobileTelephoneNumber=13900000001 13900000002",
                                               "Put BusinessTelephoneNumber=020-1",
                                               "Put HomeAddressStreet=中山路1号",
                                               "Put Spouse=配偶:李红",
                                               "Save"};
    // An empty honorific leaves NickName alone.
    EXPECT_EQ(puts(outlook.calls), expected);
    // Exactly one contact is saved, and it carries no NickName property at all.
    ASSERT_EQ(outlook.saved.size(), 1u);
    EXPECT_EQ(outlook.saved[0].properties.count("NickName"), 0u);
}

// The selection {a, 999, nameless} still issues three CreateItem calls, one per entry, but only a
// is saved and counted. So an id with no card and a card without a name each cost an item that is
// never saved.
TEST_F(OutlookExportTest, SkipsMissingAndNamelessCardsAndStopsAtAFailedCall) {
    const int a = add({{PF_NAME, "甲"}});
    const int nameless = add({{PF_COMPANY, "远华"}});
    const int b = add({{PF_NAME, "乙"}});
    const int c = add({{PF_NAME, "丙"}});
    ContactExchangeResult r = exportCardsToOutlook(outlook.factory(), cards, {a, 999, nameless});
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(std::count(outlook.calls.begin(), outlook.calls.end(), "CreateItem 2"), 3);
    EXPECT_EQ(outlook.saved.size(), 1u);

    // failAtSave = 2 makes the second Save fail. Because export runs in reverse, 丙 is saved first
    // and 乙's save fails. Only 丙 ends up saved, and the report is the failure's description
    // followed by its code in hex.
    FakeOutlook failing;
    failing.failAtSave = 2;
    failing.failDescription = "联系人无法保存";
    r = exportCardsToOutlook(failing.factory(), cards, {a, b, c});
    EXPECT_EQ(r.report, "联系人无法保存 (0x80020009)");
    ASSERT_EQ(failing.saved.size(), 1u); // saved before the failure: 丙
    EXPECT_EQ(failing.saved[0].properties["FullName"], "丙");

    // When the application can't be created, the status is CreateFailed and the creation result is
    // passed back. The only recorded call is the creation attempt.
    FakeOutlook missing;
    missing.createResult = automation::kClassNotRegistered;
    r = exportCardsToOutlook(missing.factory(), cards, {a});
    EXPECT_EQ(r.status, ContactExchangeResult::CreateFailed);
    EXPECT_EQ(r.createResult, automation::kClassNotRegistered);
    EXPECT_EQ(missing.calls, std::vector<std::string>{"Create Outlook.Application"});
}

// Three folder items, the last without a FullName, yield two cards. The expectations below trace
// how properties are composed into card fields.
TEST(OutlookImportTest, ComposesFieldsFromTheContactsProperties) {
    FakeOutlook outlook;
    outlook.folder = {
        contact({{"FullName", "张三"},
                 {"Title", "博士"},
                 {"BusinessTelephoneNumber", "020-1"},
                 {"Business2TelephoneNumber", "020-2"},
                 {"HomeTelephoneNumber", "020 8888 1234"},
                 {"BusinessFaxNumber", ""},
                 {"HomeFaxNumber", "020-9"},
                 {"MobileTelephoneNumber", "139 0000 0001"},
                 {"Email1Address", "a@x.cn"},
                 {"Email3Address", "c@x.cn"},
                 {"Spouse", "李红"},
                 {"HomeAddressStreet", "中山路1号"},
                 {"HomeAddressCountry", "中国"},
                 {"HomeAddressCity", "广州"},
                 {"AssistantName", "小王"},
                 {"AssistantTelephoneNumber", "139 1"},
                 {"Categories", "客户"},
                 {"Hobby", "围棋"}}),
        contact({{"FullName", "李四"},
                 {"Business2TelephoneNumber", "020-2"},
                 {"Children", "小明"},
                 {"HomeAddressState", "广东"}}),
        contact({{"CompanyName", "无名"}}),
    };
    CPersCardList cards;
    const ContactExchangeResult r = readOutlookContacts(outlook.factory(), cards);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.report, "");
    ASSERT_EQ(cards.GetCount(), 2);
    const CPersCard* a = cards.GetAt(0);
    EXPECT_EQ(a->GetField(PF_NAME), "张三");
    EXPECT_EQ(a->GetField(PF_OTHER_TITLES), "博士");
    // Business and Business2 numbers are joined with " ;", while the home and mobile numbers come
    // back with their blanks removed.
    EXPECT_EQ(a->GetField(PF_PHONE), "020-1 ;020-2"); // two numbers, each whole
    EXPECT_EQ(a->GetField(PF_HOME_PHONE), "02088881234");
    EXPECT_EQ(a->GetField(PF_FAX), "020-9"); // the leading blank trimmed on adding
    EXPECT_EQ(a->GetField(PF_MOBILE), "13900000001");
    // Email1 and Email3 are joined and the empty Email2 slot is left out. Spouse gains the "配偶:"
    // prefix.
    EXPECT_EQ(a->GetField(PF_EMAIL), "a@x.cn ;c@x.cn");
    EXPECT_EQ(a->GetField(PF_FAMILY), "配偶:李红");
    // The street comes first, then a parenthesized group of ';'-separated parts. Country 中国 and
    // city 广州 give "(;中国;广州)", and a state alone gives "(;广东)" for 李四.
    EXPECT_EQ(a->GetField(PF_HOME_ADDRESS), "中山路1号 (;中国;广州)");
    // The assistant's name and number are joined with one blank. Categories maps to PF_MY_CLASS
    // and Hobby to PF_OTHER_PRIVATE.
    EXPECT_EQ(a->GetField(PF_ASSISTANT), "小王 139 1");
    EXPECT_EQ(a->GetField(PF_MY_CLASS), "客户");
    EXPECT_EQ(a->GetField(PF_OTHER_PRIVATE), "围棋");
    const CPersCard* b = cards.GetAt(1);
    EXPECT_EQ(b->GetField(PF_PHONE), "020-2");
    // Children gains the "子女:" prefix, the same way Spouse gains "配偶:".
    EXPECT_EQ(b->GetField(PF_FAMILY), "子女:小明");
    EXPECT_EQ(b->GetField(PF_HOME_ADDRESS), "(;广东)");
    EXPECT_EQ(b->GetField(PF_ASSISTANT), "");
    EXPECT_EQ(b->GetField(PF_EMAIL), "");

    // Reading opens default folder 10 and asks for the count, then fetches items starting at 1. A
    // completed read ends with Logoff, which export never calls.
    const std::vector<std::string> head = {"Create Outlook.Application",
                                           "GetNamespace MAPI",
                                           "Logon",
                                           "GetDefaultFolder 10",
                                           "Items",
                                           "Count",
                                           "Item 1"};
    ASSERT_GE(outlook.calls.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(outlook.calls.begin(), outlook.calls.begin() + head.size()),
              head);
    EXPECT_EQ(outlook.calls.back(), "Logoff");
}

// Of six items, 二 is a distribution list (itemClass 69) and is skipped, and the empty-named item
// gives no card. The sixth item's fetch fails, so only 一, 三 and 四 are read. With no description,
// the report is a fixed text plus the code in hex.
TEST(OutlookImportTest, SkipsDistributionListsAndStopsAtAFailingItem) {
    FakeOutlook outlook;
    for (const char* name : {"一", "二", "", "三", "四", "五"})
        outlook.folder.push_back(contact({{"FullName", name}}));
    outlook.folder[1].itemClass = 69; // a distribution list
    outlook.failAtItem = 6;
    outlook.failCode = static_cast<automation::HResult>(0x80004005u);
    CPersCardList cards;
    const ContactExchangeResult r = readOutlookContacts(outlook.factory(), cards);
    EXPECT_EQ(r.report, "自动化调用失败 (0x80004005)");
    ASSERT_EQ(cards.GetCount(), 3);
    EXPECT_EQ(cards.GetAt(0)->GetField(PF_NAME), "一");
    EXPECT_EQ(cards.GetAt(1)->GetField(PF_NAME), "三");
    EXPECT_EQ(cards.GetAt(2)->GetField(PF_NAME), "四");
    // Stopped by the failure: no log-off.
    EXPECT_EQ(std::count(outlook.calls.begin(), outlook.calls.end(), "Logoff"), 0);

    // A folder with no items reports NoContacts rather than Done.
    FakeOutlook empty;
    EXPECT_EQ(readOutlookContacts(empty.factory(), cards).status,
              ContactExchangeResult::NoContacts);
}

// The friendly name becomes PF_NAME. The sign-in name fills PF_EMAIL and also PF_IM as "MSN=" plus
// the sign-in, with no blanks around "=". Phone slot 0 goes to the home phone, slot 1 to the
// office phone and slot 2 to the mobile, with blanks removed. The contact without a friendly name
// gives no card.
TEST(MessengerImportTest, MapsNamesSigninAndPhones) {
    FakeMessenger msn;
    FakeMessenger::Contact zs;
    zs.friendlyName = "张三";
    zs.signinName = "zs@live.example";
    zs.phones[2] = "139 0000 0001";
    FakeMessenger::Contact ls;
    ls.friendlyName = "李四";
    ls.phones[0] = "020-1";
    ls.phones[1] = "020-2";
    FakeMessenger::Contact nameless;
    nameless.signinName = "x@live.example";
    msn.contacts = {zs, nameless, ls};
    CPersCardList cards;
    const ContactExchangeResult r = readMessengerContacts(msn.factory(), cards);
    EXPECT_EQ(r.status, ContactExchangeResult::Done);
    EXPECT_EQ(r.report, "");
    ASSERT_EQ(cards.GetCount(), 2);
    const CPersCard* a = cards.GetAt(0);
    EXPECT_EQ(a->GetField(PF_NAME), "张三");
    EXPECT_EQ(a->GetField(PF_EMAIL), "zs@live.example");
    EXPECT_EQ(a->GetField(PF_IM), "MSN=zs@live.example");
    EXPECT_EQ(a->GetField(PF_MOBILE), "13900000001");
    EXPECT_EQ(a->GetField(PF_HOME_PHONE), "");
    EXPECT_EQ(a->GetField(PF_PHONE), "");
    const CPersCard* b = cards.GetAt(1);
    EXPECT_EQ(b->GetField(PF_EMAIL), "");
    EXPECT_EQ(b->GetField(PF_IM), "");
    EXPECT_EQ(b->GetField(PF_HOME_PHONE), "020-1");
    EXPECT_EQ(b->GetField(PF_PHONE), "020-2");
    // Unlike the mail program, messenger items are fetched from index 0. Each item is asked for
    // its names and then all three phone slots, even empty ones.
    const std::vector<std::string> head = {
        "Create {B69003B3-C55E-4B48-836C-BC5946FC3B28} {D50C3186-0F89-48F8-B204-3604629DEE10}",
        "MyContacts",
        "Count",
        "Item 0",
        "FriendlyName",
        "SigninName",
        "PhoneNumber 0",
        "PhoneNumber 1",
        "PhoneNumber 2",
        "Item 1"};
    EXPECT_EQ(std::vector<std::string>(msn.calls.begin(), msn.calls.begin() + head.size()), head);
}

// A contact's phone property may hold two numbers, as spreadsheet cells do:
// the card's field then reads as those two numbers wherever the lists, the
// SMS paths and the exports read it, and one number with blanks stays one.
TEST(ContactImportTest, APhoneOfTwoNumbersReadsAsTwoAsTheListsReadIt) {
    // A phone property holding two numbers, parted by a blank or by ';', must read back as two
    // blank-free numbers. A single number written with blanks must read back as one.
    struct Case {
        const char* written;
        std::vector<std::string> numbers;
    };
    const Case cases[] = {
        {"139 1111 2222 13700000000", {"13911112222", "13700000000"}},
        {"13911112222;13700000000", {"13911112222", "13700000000"}},
        {"139 1111 2222", {"13911112222"}},
        {"010 6123 4567", {"01061234567"}},
    };
    for (const Case& c : cases) {
        FakeOutlook outlook;
        outlook.folder = {contact({{"FullName", "甲"},
                                   {"MobileTelephoneNumber", c.written},
                                   {"HomeTelephoneNumber", c.written}})};
        // The mobile and the home phone of the one card read, as numbers.
        const auto numbersOf = [&](const CPersCardList& read) {
            EXPECT_EQ(read.GetCount(), 1) << c.written;
            // If the count is wrong, the EXPECT above has already failed, and GetOwnCard gives the
            // lambda a card to read instead of calling GetAt on an absent index.
            const CPersCard* card = read.GetCount() == 1 ? read.GetAt(0) : read.GetOwnCard();
            return std::pair{phoneFieldNumbers(card->GetField(PF_MOBILE)),
                             phoneFieldNumbers(card->GetField(PF_HOME_PHONE))};
        };
        const auto both = std::pair{c.numbers, c.numbers};
        CPersCardList fromOutlook;
        readOutlookContacts(outlook.factory(), fromOutlook);
        EXPECT_EQ(numbersOf(fromOutlook), both) << c.written;

        FakeMessenger msn;
        FakeMessenger::Contact one;
        one.friendlyName = "乙";
        // The same text goes into slot 0 (home) and slot 2 (mobile), matching the mail contact's
        // home and mobile properties.
        one.phones[0] = one.phones[2] = c.written;
        msn.contacts = {one};
        CPersCardList fromMessenger;
        readMessengerContacts(msn.factory(), fromMessenger);
        EXPECT_EQ(numbersOf(fromMessenger), both) << c.written;
    }
}

// The third item reporting that it is not a contact stops the read with a fixed message, after two
// cards have been read.
TEST(MessengerImportTest, StopsAtAnItemThatIsNoContactOrAFailedCall) {
    FakeMessenger msn;
    for (const char* name : {"一", "二", "三", "四", "五"}) {
        FakeMessenger::Contact c;
        c.friendlyName = name;
        msn.contacts.push_back(c);
    }
    msn.contacts[2].isContact = false;
    CPersCardList cards;
    ContactExchangeResult r = readMessengerContacts(msn.factory(), cards);
    EXPECT_EQ(r.report, "the MSNMessagerContacts GetContact failed!");
    EXPECT_EQ(cards.GetCount(), 2);

    // With all items valid, a failure fetching index 3 sets stopped and reports the fake's
    // description, after three cards.
    msn.contacts[2].isContact = true;
    msn.failAtItem = 3;
    msn.failDescription = "联系人列表已更改";
    CPersCardList more;
    r = readMessengerContacts(msn.factory(), more);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.report, "联系人列表已更改");
    EXPECT_EQ(more.GetCount(), 3);
    // An error without a description is told with an empty text.
    msn.failDescription.clear();
    CPersCardList again;
    r = readMessengerContacts(msn.factory(), again);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.report, "");
    EXPECT_EQ(again.GetCount(), 3);

    struct Case {
        bool hasList;
        bool empty;
        automation::HResult create;
        ContactExchangeResult::Status status;
    };
    // Each case starts from an empty card list. An empty contact list gives NoContacts, a missing
    // list object gives NoCollection, and a creation failure gives CreateFailed; none of them adds
    // a card.
    const Case cases[] = {
        {true, true, automation::kOk, ContactExchangeResult::NoContacts},
        {false, false, automation::kOk, ContactExchangeResult::NoCollection},
        {true, false, automation::kClassNotRegistered, ContactExchangeResult::CreateFailed},
    };
    for (const Case& c : cases) {
        FakeMessenger m;
        m.hasList = c.hasList;
        m.createResult = c.create;
        if (!c.empty)
            m.contacts.push_back(FakeMessenger::Contact{"甲", "", {}, true});
        CPersCardList none;
        EXPECT_EQ(readMessengerContacts(m.factory(), none).status, c.status);
        EXPECT_EQ(none.GetCount(), 0);
    }
}

// In this test environment, the real creation functions report kClassNotRegistered and return no
// application. Both readers, given those functions directly, end with CreateFailed.
TEST(ContactBackendTest, TheProgramsAreNotInstalledHere) {
    EXPECT_EQ(automation::createOutlookApplication("Outlook.Application").result,
              automation::kClassNotRegistered);
    EXPECT_FALSE(automation::createOutlookApplication("Outlook.Application").application);
    EXPECT_EQ(automation::createMessenger(automation::kMessengerClassId,
                                          automation::kMessengerInterfaceId)
                  .result,
              automation::kClassNotRegistered);
    CPersCardList cards;
    EXPECT_EQ(readOutlookContacts(automation::createOutlookApplication, cards).status,
              ContactExchangeResult::CreateFailed);
    EXPECT_EQ(readMessengerContacts(automation::createMessenger, cards).status,
              ContactExchangeResult::CreateFailed);
}

} // namespace
