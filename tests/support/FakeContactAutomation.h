/*
 * Fakes for the automation interfaces. Each factory lambda captures the fake, and every object it
 * hands out holds a reference back to that same fake, so the contact vectors, the failure settings
 * and the call log are state shared by the whole object tree. The Outlook chain runs Application,
 * GetNamespace, GetDefaultFolder, Items, Item(k); CreateItem makes a new item whose Save copies it
 * into saved. The messenger chain runs Messenger, MyContacts, Item(k). The fake must outlive the
 * factory and everything it created, since all of them keep that reference.
 */
#pragma once
// Stand-ins for the mail program's contacts and the messenger's contact list:
// they hold contacts, record every call in order (texts in GBK) and can fail
// at a chosen item with a chosen result code and description.
#include "Pallix/src/GbkText.h"
#include "platform/ContactAutomation.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class FakeOutlook {
public:
    struct Contact {
        // Any value but the contact class makes Get throw, so a test can put a non-contact item in
        // the folder.
        int itemClass = automation::kOlContactClass;
        std::map<std::string, std::string> properties; // GBK values
    };

    // The default contacts folder, item 1 first.
    std::vector<Contact> folder;
    // The contacts saved by an export, in the order saved.
    std::vector<Contact> saved;
    // One line per call, in order, for example "Create …", "Item 1", "Put Name=…", "Save",
    // "Release".
    std::vector<std::string> calls;
    // Anything but kOk makes the factory return that result with no application, so nothing
    // further can be called.
    automation::HResult createResult = automation::kOk;
    // Items.Item(k) fails (k from 1); 0 never.
    int failAtItem = 0;
    // The k-th Save fails (k from 1); 0 never.
    int failAtSave = 0;
    automation::HResult failCode = automation::kExceptionOccurred;
    std::string failDescription;

    // The lambda captures this, so it may only be used while the fake lives.
    automation::OutlookFactory factory() {
        return [this](std::string_view progId) {
            calls.push_back("Create " + std::string(progId));
            automation::OutlookCreation c;
            c.result = createResult;
            if (createResult == automation::kOk)
                c.application = std::make_unique<Application>(*this);
            return c;
        };
    }

    // Item and Save both fail through here, so both use the same failCode and failDescription.
    void fail() { throw automation::Error(failCode, failDescription); }

private:
    class Item : public automation::IOutlookItem {
    public:
        Item(FakeOutlook& fake, Contact contact, bool isNew)
            : m_fake(fake), m_contact(std::move(contact)), m_new(isNew) {}
        // Each destroyed item logs "Release", so the log shows when the code under test drops an
        // item.
        ~Item() override { m_fake.calls.push_back("Release"); }
        int Class() override { return m_contact.itemClass; }
        // A missing property reads as an empty string, not as an error; stored GBK is returned as
        // UTF-16.
        std::u16string Get(std::string_view property) override {
            // Only a contact has contact properties.
            if (m_contact.itemClass != automation::kOlContactClass)
                throw automation::Error(static_cast<automation::HResult>(0x80020006u),
                                        "Unknown name.");
            auto it = m_contact.properties.find(std::string(property));
            return it == m_contact.properties.end() ? std::u16string() : gbk::toUtf16(it->second);
        }
        // Changes go to this item's own copy of the contact, so a Put on a folder item never
        // changes folder.
        void Put(std::string_view property, std::u16string_view value) override {
            const std::string text = gbk::fromUtf16(value);
            m_fake.calls.push_back("Put " + std::string(property) + "=" + text);
            m_contact.properties[std::string(property)] = text;
        }
        void Save() override {
            m_fake.calls.push_back("Save");
            // The count is of saves already kept, and saves of existing items keep nothing. With
            // failAtSave 2, the first new item is saved, and the second logs "Save", then throws
            // before being added, so saved still holds one.
            if (static_cast<int>(m_fake.saved.size()) + 1 == m_fake.failAtSave)
                m_fake.fail();
            if (m_new)
                m_fake.saved.push_back(m_contact);
        }

    private:
        FakeOutlook& m_fake;
        Contact m_contact;
        bool m_new;
    };

    class Items : public automation::IOutlookItems {
    public:
        explicit Items(FakeOutlook& fake) : m_fake(fake) {}
        int Count() override {
            m_fake.calls.push_back("Count");
            return static_cast<int>(m_fake.folder.size());
        }
        // The index is 1-based: "Item k" is logged and failAtItem checked first, then
        // folder.at(index - 1) copies the contact. An index of 0 or past the end throws
        // std::out_of_range.
        std::unique_ptr<automation::IOutlookItem> Item(int index) override {
            m_fake.calls.push_back("Item " + std::to_string(index));
            if (index == m_fake.failAtItem)
                m_fake.fail();
            return std::make_unique<FakeOutlook::Item>(m_fake, m_fake.folder.at(index - 1), false);
        }

    private:
        FakeOutlook& m_fake;
    };

    class Folder : public automation::IOutlookFolder {
    public:
        explicit Folder(FakeOutlook& fake) : m_fake(fake) {}
        std::unique_ptr<automation::IOutlookItems> Items() override {
            m_fake.calls.push_back("Items");
            return std::make_unique<FakeOutlook::Items>(m_fake);
        }

    private:
        FakeOutlook& m_fake;
    };

    class Namespace : public automation::IOutlookNamespace {
    public:
        explicit Namespace(FakeOutlook& fake) : m_fake(fake) {}
        void Logon() override { m_fake.calls.push_back("Logon"); }
        void Logoff() override { m_fake.calls.push_back("Logoff"); }
        // The folder type is only logged; every call gives the same folder.
        std::unique_ptr<automation::IOutlookFolder> GetDefaultFolder(int type) override {
            m_fake.calls.push_back("GetDefaultFolder " + std::to_string(type));
            return std::make_unique<Folder>(m_fake);
        }

    private:
        FakeOutlook& m_fake;
    };

    class Application : public automation::IOutlookApplication {
    public:
        explicit Application(FakeOutlook& fake) : m_fake(fake) {}
        std::unique_ptr<automation::IOutlookNamespace>
        GetNamespace(std::string_view type) override {
            m_fake.calls.push_back("GetNamespace " + std::string(type));
            return std::make_unique<Namespace>(m_fake);
        }
        // A new item starts as an empty contact and is marked new, so only its Save adds it to
        // saved.
        std::unique_ptr<automation::IOutlookItem> CreateItem(int type) override {
            m_fake.calls.push_back("CreateItem " + std::to_string(type));
            return std::make_unique<Item>(m_fake, Contact{}, true);
        }

    private:
        FakeOutlook& m_fake;
    };
};

class FakeMessenger {
public:
    struct Contact {
        std::string friendlyName, signinName; // GBK
        // PhoneNumber(type) reads phones[type] directly, so type 0, 1 and 2 give home, work and
        // mobile.
        std::string phones[3];                // home, work, mobile
        // False makes Item return nullptr for this entry instead of a contact.
        bool isContact = true;
    };

    std::vector<Contact> contacts;
    std::vector<std::string> calls;
    automation::HResult createResult = automation::kOk;
    // False makes MyContacts return nullptr, as for a messenger without a contact list.
    bool hasList = true;
    // Item(k) fails (k from 0); -1 never.
    int failAtItem = -1;
    std::string failDescription;

    automation::MessengerFactory factory() {
        return [this](std::string_view classId, std::string_view interfaceId) {
            calls.push_back("Create " + std::string(classId) + " " + std::string(interfaceId));
            automation::MessengerCreation c;
            c.result = createResult;
            if (createResult == automation::kOk)
                c.messenger = std::make_unique<Messenger>(*this);
            return c;
        };
    }

private:
    class OneContact : public automation::IMessengerContact {
    public:
        // The contact is copied, so changing contacts afterwards does not change a contact already
        // handed out.
        OneContact(FakeMessenger& fake, const Contact& c) : m_fake(fake), m_c(c) {}
        std::u16string FriendlyName() override {
            m_fake.calls.push_back("FriendlyName");
            return gbk::toUtf16(m_c.friendlyName);
        }
        std::u16string SigninName() override {
            m_fake.calls.push_back("SigninName");
            return gbk::toUtf16(m_c.signinName);
        }
        std::u16string PhoneNumber(int type) override {
            m_fake.calls.push_back("PhoneNumber " + std::to_string(type));
            return gbk::toUtf16(m_c.phones[type]);
        }

    private:
        FakeMessenger& m_fake;
        Contact m_c;
    };

    class Contacts : public automation::IMessengerContacts {
    public:
        explicit Contacts(FakeMessenger& fake) : m_fake(fake) {}
        int Count() override {
            m_fake.calls.push_back("Count");
            return static_cast<int>(m_fake.contacts.size());
        }
        // The index is 0-based: it is logged and checked against failAtItem before
        // contacts.at(index), which throws std::out_of_range past the end.
        std::unique_ptr<automation::IMessengerContact> Item(int index) override {
            m_fake.calls.push_back("Item " + std::to_string(index));
            if (index == m_fake.failAtItem)
                throw automation::Error(automation::kExceptionOccurred, m_fake.failDescription);
            const Contact& c = m_fake.contacts.at(index);
            if (!c.isContact)
                return nullptr;
            return std::make_unique<OneContact>(m_fake, c);
        }

    private:
        FakeMessenger& m_fake;
    };

    class Messenger : public automation::IMessenger {
    public:
        explicit Messenger(FakeMessenger& fake) : m_fake(fake) {}
        std::unique_ptr<automation::IMessengerContacts> MyContacts() override {
            m_fake.calls.push_back("MyContacts");
            if (!m_fake.hasList)
                return nullptr;
            return std::make_unique<Contacts>(m_fake);
        }

    private:
        FakeMessenger& m_fake;
    };
};
