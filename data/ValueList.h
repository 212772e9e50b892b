#pragma once
// The codec of every card field that keeps several values in one text:
// plain items, "%s =%s" key/value pairs and " $#"-joined field groups, joined
// with a separator chosen by a list code and with "^" escapes. All texts are
// GBK bytes; every split and escape steps over whole characters, so a second
// byte that equals a mark (東 ends in "|", 區 in "^") is never one.
#include <array>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// List codes the program passes.
enum ValueListCode : int {
    kListCategories = 0, // " ;" with escapes
    kListSemicolon = 11, // " ;", separator detected on parse
    kListTabbed = 12,    // blank and TAB
    kListBlank = 13,     // one blank: phones, mobiles, e-mail, web, IM
    kListPipe = 22,      // "%|" marker, " |" separator
    kListRecords = 333,  // "~$}" marker, " $}" separator
    kListDigitRuns = 444 // parse only: maximal runs of digits
};

constexpr int kMaxValueFields = 10;
using ValueFields = std::array<std::string, kMaxValueFields>;

class CValueList {
public:
    CValueList() = default;
    virtual ~CValueList() = default;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    void RemoveAll() { m_items.clear(); }

    // Trimmed; empty texts are not added. Whether it was added.
    bool Add(std::string_view text, int atHead = 0);
    // Adds "key =value" with "=" escaped; nothing when the value is blank.
    bool AddKeyValue(std::string_view key, std::string_view value, int atHead = 0);
    // Adds the fields (at most ten, empty ones kept) joined by " $#";
    // nothing when every field is blank.
    bool AddFields(int atHead, std::initializer_list<std::string_view> fields);

    // The trimmed item; false with out unchanged for a bad index.
    bool GetAt(int index, std::string& out) const;
    // Number of sub-fields (1 to 10), every output set; 0 for a bad index.
    int GetFields(int index, ValueFields& fields) const;
    // 2 for a pair, 1 when the item has no unescaped "=", 0 for a bad index.
    int GetKeyValue(int index, std::string& value, std::string& key) const;

    // Replaces the items by the pieces of text; returns the number of
    // pieces, empty ones included. An absent or empty text leaves the list.
    int ParseText(int code, const char* text, int length);
    int Parse(int code, std::string_view text) {
        return ParseText(code, text.data(), static_cast<int>(text.size()));
    }

    // Length of the joined text. The text and its NUL are written only when
    // buffer and capacity are given and the capacity exceeds the length.
    int JoinToBuffer(int code, char* buffer, int capacity) const;
    // 0 with out unchanged for an empty list, else the joined length.
    int Join(int code, std::string& out) const;

    // compareMode 1 ignores case, 0 compares bytes.
    bool Contains(std::string_view text, int compareMode = 1) const;
    // Compares the digits only; texts without digits never match.
    bool ContainsNormalized(std::string_view text) const;

private:
    std::string joined(int code) const;
    // The code whose form the join takes (see joined).
    int detectedJoinCode(int code, bool& trailing) const;

    std::vector<std::string> m_items;
};

// Whether a first item takes the join's guard "^", which the parse drops.
bool takesListGuard(std::string_view item);

// The pieces of a text under a list code, each trimmed as GetAt gives it.
std::vector<std::string> valueListItems(int code, std::string_view text);
// The same items handed to take one by one, in order, without a list of
// them all (a cut keeps the first few of a field of a million).
void readValueListItems(int code, std::string_view text,
                        const std::function<void(std::string_view)>& take);

// The accounts of an IM field, "kind =account" each, the one reader of every
// window, export and search: the blank-joined list splits at the blank before
// "=" too, and that piece goes back to the kind before it ("MSN =li@y.com").
std::vector<std::string> imFieldAccounts(std::string_view text);
// The same accounts handed to take one by one, in order.
void readImFieldAccounts(std::string_view text, const std::function<void(std::string_view)>& take);
// What one account is told apart by: "kind=address" ignoring case, so
// "MSN =a" and "msn=A" are one account and "QQ =a" another; an account
// without a kind by its address. Empty for an account without an address.
std::string imAccountKey(std::string_view account);
// Appends the accounts of source (imFieldAccounts) whose key the target
// lacks, each whole, in the " ;" form the codec writes; nothing new leaves
// target as it was.
void mergeImAccounts(std::string& target, std::string_view source);

// What a window shows of a blank-joined list field: the items of the " ;"
// form the codec writes joined by "; " (a lone item without the trailing
// " ;"), any other text as stored.
std::string shownListText(std::string_view text);
// The beginning of a field that a cell needs to show the beginning of its
// shownListText or shownPhoneText: the whole field when it is short, else
// about its first kShownFieldBytes, cut before a line break or ";" (else a
// "," or "/", else a blank), where items and numbers part, so that the items
// and numbers read from it are the field's first ones. A field of a million
// numbers is then not read whole for each repaint.
inline constexpr size_t kShownFieldBytes = 4096;
std::string_view shownFieldPart(std::string_view field);
// What a window shows of an IM field: its accounts (imFieldAccounts) parted
// by "; ", however the field joined them.
std::string shownAccountsText(std::string_view field);

// The field group "a $#b $#c" of one item; out is left as it was when every
// field is blank.
void formatValueFields(std::string& out, std::initializer_list<std::string_view> fields);
// "key =value" with "=" escaped; out unchanged when the value is blank.
void formatKeyValue(std::string& out, std::string_view key, std::string_view value);
// The fields joined by a bare "$#" (the former-employer record's own form),
// each "$#" inside a field escaped; a field that ends in "^" gets a blank
// before the "$#" after it, which the read trims, so that the "^" is no
// escape. splitValueFields reads every field back.
std::string joinBareFields(std::initializer_list<std::string_view> fields);
// Sub-fields of one field-group text (1 to 10); every output is set.
int splitValueFields(std::string_view item, ValueFields& fields);
// 2 for a pair, else 1 with the whole text as value and an empty key.
int splitKeyValue(std::string_view item, std::string& value, std::string& key);

// Rewrites text from one list code to another when it parses to any item.
void normalizeValueList(std::string& text, int sourceCode, int targetCode);
// Appends the source's values missing from target. mode 1 compares digits
// only; otherwise compareMode as for Contains.
void mergeValueList(std::string& target, std::string_view source, int code, int mode,
                    int compareMode);
