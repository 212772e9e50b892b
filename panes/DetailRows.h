#pragma once
// What the detail panes show of a card, as plain rows of GBK texts: the
// numbered attributes, birthdays and anniversaries, attachments,
// communication records and relations. The windows only put these rows
// into their grids, so every rule here is tested without a window.
#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CPersCard;
class CUnitCard;
class CPersCardList;
class CUnitCardList;

namespace detail {

// How an attribute's value is made from its field. Items, Numbers and
// Accounts show the field as stored (shownFieldText: the list join's own
// forms joined plainly) and say how its values are listed one by one, from
// the stored text. Items: an address list, by the codec. Numbers: a phone
// text or a personal mobile list, by its numbers as the list column, SMS and
// search read them. Accounts: IM entries, by whole account ("MSN =li@y.com"
// is one).
enum class Value { Plain, Sex, Birthday, State, Source, Stars, Items, Numbers, Accounts };

struct AttributeDef {
    const char* label; // nullptr: the custom category name of customSlot
    int field;
    Value value = Value::Plain;
    int customSlot = -1;
};

// The attribute tables in their fixed order; the first row (the name) is
// shown even when empty.
std::span<const AttributeDef> personalAttributes();
std::span<const AttributeDef> companyAttributes();

struct AttributeRow {
    std::string label;
    std::string value; // as shown
    // The value one by one: read by readItems when the attribute is
    // selected, as a field may hold a million.
    std::vector<std::string> items;
    Value kind = Value::Plain;
    // The field as stored when the value shows it otherwise, else empty:
    // the items are read from what is stored.
    std::string stored;
};

// The shown rows of a card; custom holds the three custom category names.
std::vector<AttributeRow> attributeRows(const CPersCard& card,
                                        const std::array<std::string, 3>& custom);
std::vector<AttributeRow> attributeRows(const CUnitCard& card,
                                        const std::array<std::string, 3>& custom);

// Fills the row's items from its stored field by the reader of its kind (a
// plain value by the codec), once.
void readItems(AttributeRow& row);

// The built values; an empty text gives no row.
std::string sexText(std::string_view field);
std::string birthdayText(std::string_view field);
std::string stateText(std::string_view field);
std::string sourceText(std::string_view field);
std::string starText(std::string_view field);

// The labels whose values list one by one, with the contact action of each.
enum class ContactKind { None, Mobile, Mail, Im, Web };
ContactKind contactKindOf(std::string_view label);

// Date, kind and note: the birthday rows, then the anniversaries.
using DateRow = std::array<std::string, 3>;
std::vector<DateRow> dateRows(const CPersCard& card);

// A date stored as YYYYMMDD with a separator put before positions 6 and 4,
// unless it already holds one.
std::string separatedDate(std::string_view date, char separator);

struct AttachmentRow {
    std::string description;
    std::string file; // a bare name in the attachment folder, or the full text
    std::string date;
    bool outside = false;
};

// The attachments of a field. Personal cards show dates with "/" put in,
// company cards as stored.
std::vector<AttachmentRow> attachmentRows(std::string_view field,
                                          const std::filesystem::path& attachmentFolder,
                                          bool slashDates);

// Date, way, subject and content of the records that have a date, a way and
// a subject or a content.
using RecordRow = std::array<std::string, 4>;
std::vector<RecordRow> recordRows(std::string_view field);

// Name, kind, relation, note and card ID of the relations that have a name.
using RelationRow = std::array<std::string, 5>;
std::vector<RelationRow> relationRows(std::string_view field);

// The cards a relation names: found by name fields (whole text, ASCII case
// folded), then kept when their card ID and the relation's agree or either
// is empty. Positions in collection order.
struct RelatedCards {
    bool found = false;
    std::vector<unsigned> kept;
};
RelatedCards relatedCards(const CPersCardList& cards, std::string_view name,
                          std::string_view cardId);
RelatedCards relatedCards(const CUnitCardList& cards, std::string_view name,
                          std::string_view cardId);

} // namespace detail
