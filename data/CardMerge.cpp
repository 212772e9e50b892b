/*
 * Folds several duplicate cards into one target card. The target's fields are copied into strings.
 * Each usable source card is then run through a table of per-field rules, one table per card kind,
 * by a fresh CardMerger that writes into that shared working copy. Conflicts that no field can
 * hold are gathered as labelled lines and added to the notes after the source's own notes. Once
 * every source is done, the date, search key and state are set and all fields are written back to
 * the target.
 */
#include "data/CardMerge.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// What one field of a source card does to the target.
enum class Rule {
    Semicolon,   // append after ";" unless the target already contains it
    Line,        // the same with CR LF
    FillOrNote,  // an empty target takes it, a different value becomes a note
    TakeIfEmpty, // only an empty target takes it
    Numbers,     // unite typed phone texts, numbers compared by their digits
    ListNoCase,  // unite value lists, values compared ignoring case
    Accounts,    // unite IM accounts, each kept whole
    // These four rules read and write several fields, so each has its own method instead of a
    // plain text rule.
    PersName,
    PersCompany,
    UnitName,
    UnitContact,
};

// One table row, applied in table order; code matters only to ListNoCase and label only to
// FillOrNote.
struct Step {
    Rule rule;
    int field;
    int code = 0;           // list code of the List rules
    const char* label = ""; // note prefix of FillOrNote
};

// The fields that every merge touches at the end, and those of the name rules.
struct Kind {
    // Kind names by index the fields that the name rules and the final stamping write; its members
    // are filled positionally by kPersKind and kUnitKind.
    std::span<const Step> steps;
    int notes;
    int modifiedDate;
    int searchKey;
    int state;
    int source;
    int alias;
};

// Lets a table row give a note label without spelling out the unused list code.
constexpr Step fillOrNote(int field, const char* label) {
    return {Rule::FillOrNote, field, 0, label};
}

// Compared with the number at the start of the source field, so any text that begins with 6
// counts.
constexpr int kMessengerSource = 6; // imported from the messenger's contact list
constexpr int kName = 0;            // field 0 of both cards

// PersName comes before the alias row, so a name moved into the alias is there before the source's
// aliases are appended. The department and position fields have no row because persCompany handles
// them.
constexpr Step kPersSteps[] = {
    {Rule::PersName, PF_NAME},
    {Rule::Semicolon, PF_ALIAS},
    {Rule::Semicolon, PF_OTHER_TITLES},
    {Rule::PersCompany, PF_COMPANY},
    {Rule::Line, PF_CARD_ADDRESS},
    fillOrNote(PF_CARD_POSTCODE, "邮编:"),
    {Rule::Semicolon, PF_FAX},
    {Rule::TakeIfEmpty, PF_SEX},
    {Rule::Semicolon, PF_TITLE},
    fillOrNote(PF_PHOTO, "照片:"),
    {Rule::Numbers, PF_PHONE},
    {Rule::Numbers, PF_MOBILE},
    {Rule::ListNoCase, PF_EMAIL, kListBlank},
    {Rule::Accounts, PF_IM},
    {Rule::ListNoCase, PF_WEBSITE, kListBlank},
    {Rule::Semicolon, PF_HONORIFIC},
    {Rule::Line, PF_SUPERIOR},
    {Rule::Line, PF_OTHER_CONTACTS},
    {Rule::Line, PF_ASSISTANT},
    fillOrNote(PF_INDUSTRY, "行业:"),
    fillOrNote(PF_EDUCATION, "最高学历:"),
    fillOrNote(PF_SCHOOL, "最高学历毕业院校:"),
    {Rule::Semicolon, PF_PERSONAL_WEBSITE},
    {Rule::Line, PF_EDUCATION_HISTORY},
    {Rule::ListNoCase, PF_MY_RELATION, kListCategories},
    {Rule::ListNoCase, PF_INTERESTS, kListCategories},
    {Rule::ListNoCase, PF_MY_CLASS, kListCategories},
    {Rule::ListNoCase, PF_CUSTOM_CLASS1, kListCategories},
    {Rule::ListNoCase, PF_CUSTOM_CLASS2, kListCategories},
    {Rule::ListNoCase, PF_CUSTOM_CLASS3, kListCategories},
    {Rule::ListNoCase, PF_HIS_RELATIONS, kListRecords},
    fillOrNote(PF_BIRTHDAY, "生日:"),
    fillOrNote(PF_ZODIAC, "属相:"),
    fillOrNote(PF_STAR_SIGN, "星座:"),
    fillOrNote(PF_COUNTRY, "国家/地区:"),
    fillOrNote(PF_PROVINCE, "省份/州市:"),
    fillOrNote(PF_CITY, "城市/区县:"),
    {Rule::Semicolon, PF_HOME_PHONE},
    {Rule::Line, PF_HOME_ADDRESS},
    fillOrNote(PF_ID_NUMBER, "身份证号:"),
    {Rule::Line, PF_BIRTHPLACE},
    {Rule::Line, PF_OTHER_PRIVATE},
    fillOrNote(PF_HOME_POSTCODE, "家庭邮编:"),
    {Rule::Line, PF_FAMILY},
    fillOrNote(PF_ETHNIC_GROUP, "民族:"),
    fillOrNote(PF_MARITAL_STATUS, "婚姻:"),
    fillOrNote(PF_BLOOD_TYPE, "血型:"),
    {Rule::ListNoCase, PF_ANNIVERSARIES, kListRecords},
    fillOrNote(PF_NET_NAME, "网络名:"),
    {Rule::ListNoCase, PF_CONTACT_RECORDS, kListRecords},
    {Rule::ListNoCase, PF_ATTACHMENTS, kListRecords},
};

// UnitName runs before the alias row, so the alias it fills is what the source's alias is then
// compared with. Department and position are written only by unitContact.
constexpr Step kUnitSteps[] = {
    {Rule::UnitName, UF_NAME},
    fillOrNote(UF_ALIAS, "别名:"),
    fillOrNote(UF_SHORT_NAME, "简称:"),
    {Rule::Line, UF_ADDRESS},
    fillOrNote(UF_POSTCODE, "邮编:"),
    {Rule::Semicolon, UF_FAX},
    {Rule::Semicolon, UF_SERVICE_PHONE},
    fillOrNote(UF_PARENT, "上级单位:"),
    {Rule::UnitContact, UF_CONTACT},
    {Rule::Numbers, UF_PHONE},
    {Rule::Numbers, UF_MOBILE},
    {Rule::Accounts, UF_IM},
    {Rule::ListNoCase, UF_WEBSITE, kListBlank},
    {Rule::ListNoCase, UF_EMAIL, kListBlank},
    fillOrNote(UF_COUNTRY, "国家/地区:"),
    fillOrNote(UF_PROVINCE, "省份/州市:"),
    fillOrNote(UF_CITY, "城市/区县:"),
    fillOrNote(UF_KIND, "单位性质:"),
    fillOrNote(UF_INDUSTRY, "行业:"),
    {Rule::Line, UF_BUSINESS},
    {Rule::Line, UF_LEGAL_INFO},
    {Rule::Line, UF_ORG_INFO},
    {Rule::ListNoCase, UF_PURCHASES, kListCategories},
    {Rule::ListNoCase, UF_SALES, kListCategories},
    {Rule::ListNoCase, UF_MY_RELATION, kListCategories},
    {Rule::ListNoCase, UF_MY_CLASS, kListCategories},
    {Rule::ListNoCase, UF_CUSTOM_CLASS1, kListCategories},
    {Rule::ListNoCase, UF_CUSTOM_CLASS2, kListCategories},
    {Rule::ListNoCase, UF_CUSTOM_CLASS3, kListCategories},
    {Rule::ListNoCase, UF_CONTACT_RECORDS, kListRecords},
    {Rule::ListNoCase, UF_ATTACHMENTS, kListRecords},
    // Anniversaries are united like the personal ones, so none is lost.
    {Rule::ListNoCase, UF_ANNIVERSARIES, kListRecords},
};

// Positional: notes, modified date, search key, state, source, alias, in Kind's field order.
constexpr Kind kPersKind{kPersSteps, PF_NOTES,  PF_MODIFIED_DATE, PF_SEARCH_KEY,
                         PF_STATE,   PF_SOURCE, PF_ALIAS};
constexpr Kind kUnitKind{kUnitSteps, UF_NOTES,  UF_MODIFIED_DATE, UF_SEARCH_KEY,
                         UF_STATE,   UF_SOURCE, UF_ALIAS};

bool sameText(std::string_view a, std::string_view b) {
    return gbk::equalsNoCase(a, b);
}

// Containment means substring, so target "a;bc" already holds "b" and nothing is added. An empty
// text adds nothing, and an empty target gets no leading separator.
void appendUnlessContained(std::string& target, std::string_view text, std::string_view separator) {
    if (text.empty() || gbk::contains(target, text)) {
        return;
    }
    if (!target.empty()) {
        target += separator;
    }
    target += text;
}

void semicolonAppend(std::string& target, std::string_view text) {
    appendUnlessContained(target, text, ";");
}

void lineAppend(std::string& target, std::string_view text) {
    appendUnlessContained(target, text, "\r\n");
}

// The number that the decimal digits at the start of a text make.
int leadingNumber(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > 100000000) {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// A label is written only when its text is non-empty. Example: head "联系人:X", an empty first text
// and second "经理" give "联系人:X,职务:经理".
std::string withParts(std::string_view head, std::string_view first, std::string_view firstText,
                      std::string_view second, std::string_view secondText) {
    std::string out(head);
    if (!firstText.empty()) {
        out += first;
        out += firstText;
    }
    if (!secondText.empty()) {
        out += second;
        out += secondText;
    }
    return out;
}

// Merges one source card's fields into the target's; notes collects the
// conflicting values as labelled lines.
class CardMerger {
public:
    // The spans view the caller's vectors, so every write through m_t lands in mergeCards' working
    // copy.
    CardMerger(const Kind& kind, std::span<std::string> target, std::span<const std::string> source)
        : m_kind(kind), m_t(target), m_s(source) {}

    // The steps run first, so conflicts are known. Then the source's notes are appended line by
    // line, and the gathered conflicts are added as one block unless the notes already contain it.
    void run() {
        for (const Step& step : m_kind.steps) {
            apply(step);
        }
        lineAppend(m_t[m_kind.notes], m_s[m_kind.notes]);
        if (!m_notes.empty() && !gbk::contains(m_t[m_kind.notes], m_notes)) {
            lineAppend(m_t[m_kind.notes], m_notes);
        }
    }

private:
    // A conflict already present somewhere in the target's notes is dropped; the others are joined
    // with CR LF.
    void note(std::string text) {
        if (gbk::contains(m_t[m_kind.notes], text)) {
            return;
        }
        if (!m_notes.empty()) {
            m_notes += "\r\n";
        }
        m_notes += text;
    }

    // Example: target "A", source "B" and label "邮编:" leave the field as "A" and note "邮编:B". A
    // source "a" matches ignoring case and changes nothing.
    void fillOrNote(int field, std::string_view label) {
        const std::string& value = m_s[field];
        // An empty source value conflicts with nothing.
        if (value.empty() || sameText(m_t[field], value)) {
            return;
        }
        if (m_t[field].empty()) {
            m_t[field] = value;
        } else {
            note(std::string(label) + value);
        }
    }

    // True only when the target was imported from the messenger and the source was not; the
    // source's name then wins.
    bool messengerGivesWay() const {
        return leadingNumber(m_t[m_kind.source]) == kMessengerSource &&
               leadingNumber(m_s[m_kind.source]) != kMessengerSource;
    }

    // The source field is taken along with the name, so the target no longer counts as a messenger
    // card and a later source cannot take the name over again.
    void takeSourceName() {
        m_t[kName] = m_s[kName];
        m_t[m_kind.source] = m_s[m_kind.source];
    }

    // The name that loses is appended to the semicolon alias list, unless the list already
    // contains it.
    void persName() {
        if (sameText(m_t[kName], m_s[kName])) {
            return;
        }
        if (messengerGivesWay()) {
            semicolonAppend(m_t[m_kind.alias], m_t[kName]);
            takeSourceName();
        } else {
            semicolonAppend(m_t[m_kind.alias], m_s[kName]);
        }
    }

    // A unit's alias holds a single value. The losing name fills an empty alias; otherwise it
    // becomes a "名称:" note.
    void unitName() {
        if (sameText(m_t[kName], m_s[kName])) {
            return;
        }
        const bool giveWay = messengerGivesWay();
        // kept refers to the target's name when the source wins. The alias and note must use it
        // before takeSourceName overwrites that field.
        const std::string& kept = giveWay ? m_t[kName] : m_s[kName];
        if (m_t[m_kind.alias].empty()) {
            m_t[m_kind.alias] = kept;
        } else {
            note("名称:" + kept);
        }
        if (giveWay) {
            takeSourceName();
        }
    }

    // An empty target company takes the source's first. A matching company, or an empty source
    // company, then only unites department and position. A different company becomes an extra
    // title, e.g. "B" with department "D" and no position gives "B(D)".
    void persCompany() {
        const std::string& company = m_s[PF_COMPANY];
        if (m_t[PF_COMPANY].empty()) {
            m_t[PF_COMPANY] = company;
        }
        if (company.empty() || sameText(company, m_t[PF_COMPANY])) {
            semicolonAppend(m_t[PF_DEPARTMENT], m_s[PF_DEPARTMENT]);
            semicolonAppend(m_t[PF_POSITION], m_s[PF_POSITION]);
            return;
        }
        const std::string& dept = m_s[PF_DEPARTMENT];
        const std::string& pos = m_s[PF_POSITION];
        std::string title = company;
        if (!dept.empty() && !pos.empty()) {
            title += "(" + dept + " " + pos + ")";
        } else if (!dept.empty() || !pos.empty()) {
            title += "(" + (dept.empty() ? pos : dept) + ")";
        }
        semicolonAppend(m_t[PF_OTHER_TITLES], title);
    }

    // An empty target contact takes the source's contact together with its non-empty department
    // and position, replacing the target's. A different contact is kept only as a note.
    void unitContact() {
        const std::string& contact = m_s[UF_CONTACT];
        if (contact.empty() || sameText(contact, m_t[UF_CONTACT])) {
            return;
        }
        if (m_t[UF_CONTACT].empty()) {
            m_t[UF_CONTACT] = contact;
            for (const int field : {UF_DEPARTMENT, UF_POSITION}) {
                if (!m_s[field].empty()) {
                    m_t[field] = m_s[field];
                }
            }
            return;
        }
        note(withParts("联系人:" + contact, ",部门:", m_s[UF_DEPARTMENT],
                       ",职务:", m_s[UF_POSITION]));
    }

    void apply(const Step& step) {
        // Read for every step, though the four multi-field rules use their own fields instead.
        std::string& target = m_t[step.field];
        const std::string& source = m_s[step.field];
        switch (step.rule) {
        case Rule::Semicolon: semicolonAppend(target, source); break;
        case Rule::Line: lineAppend(target, source); break;
        case Rule::FillOrNote: fillOrNote(step.field, step.label); break;
        case Rule::TakeIfEmpty:
            if (target.empty()) {
                target = source;
            }
            break;
        case Rule::Numbers: mergePhoneNumbers(target, source); break;
        case Rule::ListNoCase: mergeValueList(target, source, step.code, 0, 1); break;
        case Rule::Accounts: mergeImAccounts(target, source); break;
        case Rule::PersName: persName(); break;
        case Rule::PersCompany: persCompany(); break;
        case Rule::UnitName: unitName(); break;
        case Rule::UnitContact: unitContact(); break;
        }
    }

    // A reference, so the Kind has to outlive the merger; both Kinds are namespace constants.
    const Kind& m_kind;
    std::span<std::string> m_t;
    std::span<const std::string> m_s;
    std::string m_notes;
};

// Each source is merged in collection order into one working copy, so later sources see what
// earlier ones added. Null and skipped sources still count in the returned number.
template <class Card, class List>
int mergeCards(const Kind& kind, Card& target, const List& sources) {
    const int count = sources.GetCount();
    if (count < 1) {
        return 0;
    }
    // The target is read once and written once at the end; sourceFields is reused for every
    // source.
    std::vector<std::string> fields(Card::kFieldCount);
    for (int i = 0; i < Card::kFieldCount; ++i) {
        fields[i] = target.GetField(i);
    }
    std::vector<std::string> sourceFields(Card::kFieldCount);
    for (int n = 0; n < count; ++n) {
        const Card* source = sources.GetAt(n);
        if (!source || mergeSkips(*source)) {
            continue;
        }
        for (int i = 0; i < Card::kFieldCount; ++i) {
            sourceFields[i] = source->GetField(i);
        }
        CardMerger(kind, fields, sourceFields).run();
    }
    // Stamped after all sources so that they override anything merged into these fields, and so
    // the search key follows the final name, which a name rule may have replaced.
    fields[kind.modifiedDate] = getDateText(0);
    fields[kind.searchKey] = makeSearchKey(fields[kName]);
    fields[kind.state] = "E";
    // Every field is written back, whether it changed or not.
    for (int i = 0; i < Card::kFieldCount; ++i) {
        target.SetField(i, fields[i]);
    }
    return count;
}

} // namespace

int mergePersCards(CPersCard& target, const CPersCardList& sources) {
    return mergeCards(kPersKind, target, sources);
}

int mergeUnitCards(CUnitCard& target, const CUnitCardList& sources) {
    return mergeCards(kUnitKind, target, sources);
}

// A source with an empty name field is passed over by mergeCards.
bool mergeSkips(const CPersCard& source) {
    return source.GetField(kName).empty();
}

bool mergeSkips(const CUnitCard& source) {
    return source.GetField(kName).empty();
}
