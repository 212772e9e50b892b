/*
 * Brings cards read from older stores into the current field layout, one card at a time.
 * convertPersonal and convertCompany each build a FieldEdit over the card. The FieldEdit copies a
 * field out as text on first use, lets the conversion edit or clear it, and writes every touched
 * field back when the function returns. Old single-value fields are merged into the
 * CValueList-based fields that replaced them and then emptied. The steps depend on the store's
 * major version and, for personal cards, on its file type; the category-list normalization for
 * major version 2 and below runs last.
 */
#include "data/CardStoreConversions.h"

#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "data/ValueList.h"

#include <map>
#include <string>

namespace {

// The field becomes the list joined, unless the list is empty.
void joinInto(const CValueList& list, int code, std::string& field) {
    list.Join(code, field);
}

// Adds label and source to target only when source has text. Each label starts with a blank, so a
// target that was empty now begins with one, and callers trim it afterwards.
void appendLabelled(std::string& target, const char* label, std::string& source) {
    if (!source.empty()) {
        target += label;
        target += source;
    }
}

// Builds one contact-record item in which each part is followed by "$#"; for "d", "w" and "t" it
// gives "d$#w$#t$#".
std::string oldContactRecord(const std::string& date, const std::string& way,
                             const std::string& third) {
    return date + "$#" + way + "$#" + third + "$#";
}

// Old stores are converted field by field in place: the fields a conversion
// touches are edited as strings and written back to the card once.
template <class Card>
class FieldEdit {
public:
    explicit FieldEdit(Card& card) : m_card(card) {}
    // Writes back every field that operator() touched, including fields that were only read, in
    // ascending index order. Nothing reaches the card before the editing object goes out of scope.
    ~FieldEdit() {
        for (auto& [index, text] : m_fields)
            m_card.SetField(index, text);
    }
    FieldEdit(const FieldEdit&) = delete;
    FieldEdit& operator=(const FieldEdit&) = delete;
    // Copies a field out on its first request and returns the same string after that. std::map
    // keeps element references valid across later inserts, so a caller can hold one field's
    // reference while requesting others.
    std::string& operator()(int index) {
        auto it = m_fields.find(index);
        if (it == m_fields.end())
            it = m_fields.emplace(index, std::string(m_card.GetField(index))).first;
        return it->second;
    }

private:
    Card& m_card;
    std::map<int, std::string> m_fields;
};

} // namespace

namespace cardstore {

void convertPersonal(CPersCard& card, int majorVersion, int fileType) {
    FieldEdit<CPersCard> f(card);
    // Major version 1 and below: PF_OLD_MOBILE2, PF_OLD_MSN and PF_OLD_QQ join the lists in
    // PF_MOBILE and PF_IM, and the old assistant, family and birthplace fields are appended with
    // labels. For example, an empty PF_ASSISTANT and a PF_OLD_ASSISTANT_NAME of "abc" end as
    // "姓名:abc" after the trim.
    if (majorVersion <= 1) {
        CValueList mobiles;
        if (!f(PF_MOBILE).empty())
            mobiles.Parse(kListBlank, f(PF_MOBILE));
        if (!f(PF_OLD_MOBILE2).empty())
            mobiles.Add(f(PF_OLD_MOBILE2));
        joinInto(mobiles, kListBlank, f(PF_MOBILE));
        f(PF_OLD_MOBILE2).clear();

        CValueList im;
        if (!f(PF_IM).empty())
            im.Parse(kListBlank, f(PF_IM));
        if (!f(PF_OLD_MSN).empty())
            im.AddKeyValue("MSN", f(PF_OLD_MSN));
        if (!f(PF_OLD_QQ).empty())
            im.AddKeyValue("QQ", f(PF_OLD_QQ));
        joinInto(im, kListBlank, f(PF_IM));
        f(PF_OLD_MSN).clear();
        f(PF_OLD_QQ).clear();

        appendLabelled(f(PF_ASSISTANT), " 姓名:", f(PF_OLD_ASSISTANT_NAME));
        appendLabelled(f(PF_ASSISTANT), " 电话:", f(PF_OLD_ASSISTANT_PHONE));
        f(PF_ASSISTANT) = gbk::trim(f(PF_ASSISTANT));
        f(PF_OLD_ASSISTANT_NAME).clear();
        f(PF_OLD_ASSISTANT_PHONE).clear();

        appendLabelled(f(PF_FAMILY), " 配偶:", f(PF_OLD_SPOUSE));
        appendLabelled(f(PF_FAMILY), " 子女:", f(PF_OLD_CHILDREN));
        appendLabelled(f(PF_FAMILY), " 父母:", f(PF_OLD_PARENTS));
        f(PF_FAMILY) = gbk::trim(f(PF_FAMILY));
        f(PF_OLD_SPOUSE).clear();
        f(PF_OLD_CHILDREN).clear();
        f(PF_OLD_PARENTS).clear();

        appendLabelled(f(PF_BIRTHPLACE), " 出生地:", f(PF_OLD_BIRTHPLACE));
        f(PF_BIRTHPLACE) = gbk::trim(f(PF_BIRTHPLACE));
        f(PF_OLD_BIRTHPLACE).clear();

        CValueList records;
        if (!f(PF_CONTACT_RECORDS).empty())
            records.Parse(kListRecords, f(PF_CONTACT_RECORDS));
        // The old record is added only when all three parts have text. All three are cleared below
        // either way, so a partial old record is dropped.
        if (!f(PF_OLD_RECORD_PART1).empty() && !f(PF_OLD_RECORD_PART2).empty() &&
            !f(PF_ATTACHMENTS).empty())
            records.Add(oldContactRecord(f(PF_OLD_RECORD_PART1), f(PF_OLD_RECORD_PART2),
                                         f(PF_ATTACHMENTS)));
        joinInto(records, kListRecords, f(PF_CONTACT_RECORDS));
        f(PF_OLD_RECORD_PART1).clear();
        f(PF_OLD_RECORD_PART2).clear();
        f(PF_ATTACHMENTS).clear();
    }
    // File type 0: PF_OLD_RELATIONS is merged into PF_HIS_RELATIONS. When both hold items, the old
    // items are appended after the current ones and the list is joined again.
    if (fileType == 0) {
        // Both references stay valid while f is called for other fields, because FieldEdit keeps
        // the fields in a std::map.
        std::string& relations = f(PF_HIS_RELATIONS);
        std::string& old = f(PF_OLD_RELATIONS);
        if (!old.empty()) {
            if (relations.empty()) {
                relations = old;
            } else {
                CValueList first, second;
                first.Parse(kListRecords, relations);
                second.Parse(kListRecords, old);
                std::string item;
                for (int i = 0; i < second.GetCount(); ++i)
                    if (second.GetAt(i, item))
                        first.Add(item);
                joinInto(first, kListRecords, relations);
            }
            old.clear();
        }
        // Each '=' becomes "$#", and the search resumes two bytes on, past the inserted pair, so
        // "a=b=c" ends as "a$#b$#c".
        for (size_t at = relations.find('='); at != std::string::npos;
             at = relations.find('=', at + 2))
            relations.replace(at, 1, "$#");
        f(PF_OLD_59).clear();
        // Old notes are appended to PF_NOTES, on a new line when PF_NOTES already has text.
        if (!f(PF_OLD_NOTES).empty()) {
            if (!f(PF_NOTES).empty())
                f(PF_NOTES) += '\n';
            f(PF_NOTES) += f(PF_OLD_NOTES);
            f(PF_OLD_NOTES).clear();
        }
    }
    // Major version 2 and below: each listed field is passed to normalizeValueList from kListBlank
    // to kListCategories. Empty fields, and a PF_MY_RELATION equal to kOwnCardMarker, are left as
    // they are.
    if (majorVersion <= 2) {
        for (int i : {PF_MY_RELATION, PF_MY_CLASS, PF_INTERESTS, PF_CUSTOM_CLASS1, PF_CUSTOM_CLASS2,
                      PF_CUSTOM_CLASS3}) {
            std::string& text = f(i);
            if (text.empty() || (i == PF_MY_RELATION && text == kOwnCardMarker))
                continue;
            normalizeValueList(text, kListBlank, kListCategories);
        }
    }
}

void convertCompany(CUnitCard& card, int majorVersion) {
    FieldEdit<CUnitCard> f(card);
    // Major version 1 and below: the old contact record moves into UF_CONTACT_RECORDS as in
    // convertPersonal, and its three parts are always cleared.
    if (majorVersion <= 1) {
        CValueList records;
        if (!f(UF_CONTACT_RECORDS).empty())
            records.Parse(kListRecords, f(UF_CONTACT_RECORDS));
        if (!f(UF_OLD_RECORD_PART1).empty() && !f(UF_OLD_RECORD_PART2).empty() &&
            !f(UF_ATTACHMENTS).empty())
            records.Add(oldContactRecord(f(UF_OLD_RECORD_PART1), f(UF_OLD_RECORD_PART2),
                                         f(UF_ATTACHMENTS)));
        joinInto(records, kListRecords, f(UF_CONTACT_RECORDS));
        f(UF_OLD_RECORD_PART1).clear();
        f(UF_OLD_RECORD_PART2).clear();
        f(UF_ATTACHMENTS).clear();
    }
    // Applies the same list normalization as convertPersonal to the company fields; a
    // UF_MY_RELATION holding kOwnCardMarker is kept.
    if (majorVersion <= 2) {
        for (int i : {UF_MY_RELATION, UF_PURCHASES, UF_SALES, UF_MY_CLASS, UF_CUSTOM_CLASS1,
                      UF_CUSTOM_CLASS2, UF_CUSTOM_CLASS3}) {
            std::string& text = f(i);
            if (text.empty() || (i == UF_MY_RELATION && text == kOwnCardMarker))
                continue;
            normalizeValueList(text, kListBlank, kListCategories);
        }
    }
}

} // namespace cardstore
