#pragma once
// The automation objects of two outside programs that hold contacts: the
// desktop mail program's contact folders (application, the "MAPI" namespace,
// the default contacts folder and its items) and the instant messenger's
// contact list. The exchange commands call only these interfaces. Texts cross
// them as UTF-16, as those programs speak it.
//
// Neither program runs here: the production backends report the program as
// not installed, and tests put a recording fake in their place.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// A 32-bit result code; negative values are failures.
using HResult = std::int32_t;
inline constexpr HResult kOk = 0;
// The class is not registered: the program is not installed.
inline constexpr HResult kClassNotRegistered = static_cast<HResult>(0x80040154u);
// A call raised an error of its own.
inline constexpr HResult kExceptionOccurred = static_cast<HResult>(0x80020009u);

// A failed call on an object that was created: its result code and the
// description the object gave (GBK; may be empty).
class Error : public std::runtime_error {
public:
    Error(HResult code, std::string description)
        : std::runtime_error("automation call failed"), m_code(code),
          m_description(std::move(description)) {}
    HResult code() const { return m_code; }
    const std::string& description() const { return m_description; }

private:
    HResult m_code;
    std::string m_description;
};

// ------------------------------------------------------- mail program contacts

inline constexpr std::string_view kOutlookProgId = "Outlook.Application";
inline constexpr int kOlContactItem = 2;     // CreateItem: a contact
inline constexpr int kOlFolderContacts = 10; // GetDefaultFolder: the contacts
inline constexpr int kOlContactClass = 40;   // Class of a contact item

// One item of a folder, or a new contact. Properties go by their object model
// names ("FullName", "Email1Address", ...). Every call may throw Error.
class IOutlookItem {
public:
    virtual ~IOutlookItem() = default;
    // The item's class: kOlContactClass for a contact; a distribution list
    // has no contact properties.
    virtual int Class() = 0;
    virtual std::u16string Get(std::string_view property) = 0;
    virtual void Put(std::string_view property, std::u16string_view value) = 0;
    virtual void Save() = 0;
};

class IOutlookItems {
public:
    virtual ~IOutlookItems() = default;
    virtual int Count() = 0;
    // index 1 to Count.
    virtual std::unique_ptr<IOutlookItem> Item(int index) = 0;
};

class IOutlookFolder {
public:
    virtual ~IOutlookFolder() = default;
    virtual std::unique_ptr<IOutlookItems> Items() = 0;
};

class IOutlookNamespace {
public:
    virtual ~IOutlookNamespace() = default;
    // Every argument left out.
    virtual void Logon() = 0;
    virtual void Logoff() = 0;
    virtual std::unique_ptr<IOutlookFolder> GetDefaultFolder(int folderType) = 0;
};

class IOutlookApplication {
public:
    virtual ~IOutlookApplication() = default;
    virtual std::unique_ptr<IOutlookNamespace> GetNamespace(std::string_view type) = 0;
    virtual std::unique_ptr<IOutlookItem> CreateItem(int itemType) = 0;
};

struct OutlookCreation {
    HResult result = kClassNotRegistered;
    std::unique_ptr<IOutlookApplication> application; // set when result is kOk
};
using OutlookFactory = std::function<OutlookCreation(std::string_view progId)>;

// The production backend: the program is not installed on this system.
OutlookCreation createOutlookApplication(std::string_view progId);

// ---------------------------------------------------------- messenger contacts

inline constexpr std::string_view kMessengerClassId = "{B69003B3-C55E-4B48-836C-BC5946FC3B28}";
inline constexpr std::string_view kMessengerInterfaceId = "{D50C3186-0F89-48F8-B204-3604629DEE10}";
// PhoneNumber types.
inline constexpr int kMessengerPhoneHome = 0;
inline constexpr int kMessengerPhoneWork = 1;
inline constexpr int kMessengerPhoneMobile = 2;

// Every call may throw Error.
class IMessengerContact {
public:
    virtual ~IMessengerContact() = default;
    virtual std::u16string FriendlyName() = 0;
    virtual std::u16string SigninName() = 0;
    virtual std::u16string PhoneNumber(int type) = 0;
};

class IMessengerContacts {
public:
    virtual ~IMessengerContacts() = default;
    virtual int Count() = 0;
    // index 0 to Count - 1; none when the item is not a contact.
    virtual std::unique_ptr<IMessengerContact> Item(int index) = 0;
};

class IMessenger {
public:
    virtual ~IMessenger() = default;
    // None when the contact list cannot be had.
    virtual std::unique_ptr<IMessengerContacts> MyContacts() = 0;
};

struct MessengerCreation {
    HResult result = kClassNotRegistered;
    std::unique_ptr<IMessenger> messenger; // set when result is kOk
};
using MessengerFactory =
    std::function<MessengerCreation(std::string_view classId, std::string_view interfaceId)>;

// The production backend: the program is not installed on this system.
MessengerCreation createMessenger(std::string_view classId, std::string_view interfaceId);

} // namespace automation
