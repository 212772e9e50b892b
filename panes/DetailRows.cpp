/*
 * Turns a card's fields into the plain rows the detail panes show. attributeRows walks one of the
 * two attribute tables in order, reads each field from the card and passes it to builtValue, which
 * picks the converter for the entry's kind and drops rows whose result is empty. For list kinds,
 * readItems splits the value into items later, when the row is selected. The list fields
 * (anniversaries, attachments, communication records and relations) are parsed through itemsOf,
 * and their entries are reordered into fixed-size rows. relatedCards matches a relation's name and
 * card ID against a card list.
 */
#include "panes/DetailRows.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/CardRecord.h"
#include "data/PersCard.h"
#include "data/PhoneNumbers.h"
#include "data/ShownField.h"
#include "data/UnitCard.h"
#include "data/ValueList.h"
#include "panes/PanePaths.h"

#include <algorithm>
#include <cstdio>

namespace detail {
namespace {

using enum Value;

// The order here is the shown order, and the first entry (the name) is kept even when empty.
// Entries with a null label take the caller's custom category name for slots 0 to 2. The labels of
// the mobile, mail, IM and website entries must stay equal to the texts in contactKindOf, since
// the contact actions are found by label.
constexpr AttributeDef kPersonal[] = {
    {"姓名", PF_NAME},
    {"单位", PF_COMPANY},
    {"部门", PF_DEPARTMENT},
    {"职务", PF_POSITION},
    {"移动电话", PF_MOBILE, Numbers},
    {"固定电话", PF_PHONE, Numbers},
    {"电子邮件", PF_EMAIL, Items},
    {"即时通信", PF_IM, Accounts},
    {"网址", PF_WEBSITE, Items},
    {"传真", PF_FAX, Numbers},
    {"名片地址", PF_CARD_ADDRESS},
    {"名片邮编", PF_CARD_POSTCODE},
    {"其它头衔", PF_OTHER_TITLES},
    {"职称", PF_TITLE},
    {"别名", PF_ALIAS},
    {"性别", PF_SEX, Sex},
    {"照片文件", PF_PHOTO},
    {"尊称", PF_HONORIFIC},
    {"个人网址", PF_PERSONAL_WEBSITE, Items},
    {"行业", PF_INDUSTRY},
    {"领导/上司", PF_SUPERIOR},
    {"助理/秘书", PF_ASSISTANT},
    {"兴趣爱好", PF_INTERESTS},
    {"我的关系", PF_MY_RELATION},
    {"我的分类", PF_MY_CLASS},
    {nullptr, PF_CUSTOM_CLASS1, Plain, 0},
    {nullptr, PF_CUSTOM_CLASS2, Plain, 1},
    {nullptr, PF_CUSTOM_CLASS3, Plain, 2},
    {"最高学历", PF_EDUCATION},
    {"毕业院校", PF_SCHOOL},
    {"其它教育培训机构", PF_EDUCATION_HISTORY},
    {"其它人脉", PF_OTHER_CONTACTS},
    {"国家/地区", PF_COUNTRY},
    {"省份/州市", PF_PROVINCE},
    {"城市/区县", PF_CITY},
    {"籍贯/出生地", PF_BIRTHPLACE},
    {"家庭电话", PF_HOME_PHONE, Numbers},
    {"家庭地址", PF_HOME_ADDRESS},
    {"家庭邮编", PF_HOME_POSTCODE},
    {"家庭亲属", PF_FAMILY},
    {"生日", PF_BIRTHDAY, Birthday},
    {"属相", PF_ZODIAC},
    {"星座", PF_STAR_SIGN},
    {"身份证", PF_ID_NUMBER},
    {"婚姻", PF_MARITAL_STATUS},
    {"血型", PF_BLOOD_TYPE},
    {"民族", PF_ETHNIC_GROUP},
    {"其它隐私", PF_OTHER_PRIVATE},
    {"网络名", PF_NET_NAME},
    {"备注", PF_NOTES},
    {"修改日期", PF_MODIFIED_DATE},
    {"姓名缩写", PF_SEARCH_KEY},
    {"所属文件夹", PF_FOLDER},
    {"状态", PF_STATE, State},
    {"录入日期", PF_ENTRY_DATE},
    {"来源类型", PF_SOURCE, Source},
    {"个人UID", PF_CARD_ID},
    {"重要性", PF_IMPORTANCE, Stars},
};

// Same layout as kPersonal, with the company fields and the same three custom slots.
constexpr AttributeDef kCompany[] = {
    {"名称", UF_NAME},
    {"简称", UF_SHORT_NAME},
    {"别名", UF_ALIAS},
    {"地址", UF_ADDRESS},
    {"邮编", UF_POSTCODE},
    {"固定电话", UF_PHONE, Numbers},
    {"传真", UF_FAX, Numbers},
    {"电子邮件", UF_EMAIL, Items},
    {"网址", UF_WEBSITE, Items},
    {"上级单位", UF_PARENT},
    {"移动电话", UF_MOBILE, Numbers},
    {"联系人姓名", UF_CONTACT},
    {"联系人部门", UF_DEPARTMENT},
    {"联系人职务", UF_POSITION},
    {"客服电话", UF_SERVICE_PHONE, Numbers},
    {"即时通信", UF_IM, Accounts},
    {"国家/地区", UF_COUNTRY},
    {"省份/州市", UF_PROVINCE},
    {"城市/区县", UF_CITY},
    {"单位性质", UF_KIND},
    {"我的关系", UF_MY_RELATION},
    {"业务描述", UF_BUSINESS},
    {"法定信息", UF_LEGAL_INFO},
    {"组织信息", UF_ORG_INFO},
    {"行业", UF_INDUSTRY},
    {"采购分类", UF_PURCHASES},
    {"销售分类", UF_SALES},
    {"我的分类", UF_MY_CLASS},
    {nullptr, UF_CUSTOM_CLASS1, Plain, 0},
    {nullptr, UF_CUSTOM_CLASS2, Plain, 1},
    {nullptr, UF_CUSTOM_CLASS3, Plain, 2},
    {"备注", UF_NOTES},
    {"修改日期", UF_MODIFIED_DATE},
    {"名称缩写", UF_SEARCH_KEY},
    {"所属文件夹", UF_FOLDER},
    {"状态", UF_STATE, State},
    {"录入日期", UF_ENTRY_DATE},
    {"来源类型", UF_SOURCE, Source},
    {"单位UID", UF_CARD_ID},
    {"重要性", UF_IMPORTANCE, Stars},
};

// Fallback labels, indexed by customSlot, used when the caller's name for that slot is empty.
const char* const kDefaultCustom[3] = {"自定义分类1", "自定义分类2", "自定义分类3"};

// List kinds are shown through shownFieldText; the others go through their converters. An empty
// result removes the row in rowsOf unless it is the first one.
std::string builtValue(Value kind, std::string_view field) {
    switch (kind) {
    case Plain: return std::string(field);
    case Sex: return sexText(field);
    case Birthday: return birthdayText(field);
    case State: return stateText(field);
    case Source: return sourceText(field);
    case Stars: return starText(field);
    case Items:
    case Numbers:
    case Accounts: return shownFieldText(field);
    }
    return {};
}

// Index 0 is the name row, so it skips neither check below; every later row needs both a non-empty
// field and a non-empty built value.
template <class Card>
std::vector<AttributeRow> rowsOf(const Card& card, std::span<const AttributeDef> defs,
                                 const std::array<std::string, 3>& custom) {
    std::vector<AttributeRow> rows;
    for (size_t i = 0; i < defs.size(); ++i) {
        const AttributeDef& def = defs[i];
        const std::string_view field = card.GetField(def.field);
        if (i > 0 && field.empty())
            continue;
        std::string value = builtValue(def.value, field);
        // A field can be non-empty and still build nothing. For example, a state field without D,
        // S or E, or a source digit of 0 or 9, gives no row. A sex field of "3" builds "?" and is
        // shown.
        if (i > 0 && value.empty())
            continue;
        std::string label;
        if (def.label) {
            label = def.label;
        } else {
            label = custom[static_cast<size_t>(def.customSlot)];
            if (label.empty())
                label = kDefaultCustom[def.customSlot];
        }
        std::string stored;
        // Stored is filled only for list kinds whose shown text differs from the field, so that
        // readItems parses the original text; otherwise the value already equals the field and no
        // copy is kept.
        if ((def.value == Items || def.value == Numbers || def.value == Accounts) && value != field)
            stored = field;
        rows.push_back(
            AttributeRow{std::move(label), std::move(value), {}, def.value, std::move(stored)});
    }
    return rows;
}

// "%d年%d月%d日" with "?" for a part that was not found.
std::string datePart(const char* title, int y, int m, int d) {
    // Parts below 1 count as not found. For example, datePart("公历:", 1990, 0, 5) gives
    // "公历:1990年?月5日".
    auto part = [](int v, const char* unit) {
        return (v < 1 ? std::string("?") : std::to_string(v)) + unit;
    };
    return std::string(title) + part(y, "年") + part(m, "月") + part(d, "日");
}

// "%04d-%02d-%02d" with question marks for a part that was not found.
std::string numericDate(int y, int m, int d) {
    char text[32];
    std::string out = y < 1 ? "????" : (std::snprintf(text, sizeof text, "%04d", y), text);
    out += m < 1 ? "-??" : (std::snprintf(text, sizeof text, "-%02d", m), text);
    out += d < 1 ? "-??" : (std::snprintf(text, sizeof text, "-%02d", d), text);
    return out;
}

// Only the first byte counts: "12" gives 1. Empty or non-digit input gives 0, which every caller
// treats as out of range.
int firstDigit(std::string_view field) {
    if (field.empty() || field[0] < '0' || field[0] > '9')
        return 0;
    return field[0] - '0';
}

// Entries for which GetFields returns zero or less are dropped, and an empty field gives no items
// without parsing.
std::vector<ValueFields> itemsOf(std::string_view field) {
    std::vector<ValueFields> items;
    if (field.empty())
        return items;
    CValueList list;
    list.Parse(kListRecords, field);
    for (int i = 0; i < list.GetCount(); ++i) {
        ValueFields fields;
        if (list.GetFields(i, fields) > 0)
            items.push_back(std::move(fields));
    }
    return items;
}

template <class List>
RelatedCards relatedOf(const List& cards, std::string_view name, std::string_view cardId,
                       int idField) {
    RelatedCards r;
    std::vector<unsigned> positions;
    // found tells whether any card has the name at all. It can be true while kept is empty, when
    // every name match has a different card ID.
    r.found = cards.FindAllByName(name, positions, 1) > 0;
    for (unsigned p : positions) {
        const auto* card = cards.GetAt(static_cast<int>(p));
        if (!card)
            continue;
        const std::string_view id = card->GetField(idField);
        // The card's ID is trimmed and compared with ASCII case folded; an empty ID on either side
        // keeps the card.
        if (cardId.empty() || id.empty() || gbk::equalsNoCase(gbk::trim(id), cardId))
            r.kept.push_back(p);
    }
    return r;
}

} // namespace

RelatedCards relatedCards(const CPersCardList& cards, std::string_view name,
                          std::string_view cardId) {
    return relatedOf(cards, name, cardId, PF_CARD_ID);
}

RelatedCards relatedCards(const CUnitCardList& cards, std::string_view name,
                          std::string_view cardId) {
    return relatedOf(cards, name, cardId, UF_CARD_ID);
}

std::span<const AttributeDef> personalAttributes() {
    return kPersonal;
}

std::span<const AttributeDef> companyAttributes() {
    return kCompany;
}

std::vector<AttributeRow> attributeRows(const CPersCard& card,
                                        const std::array<std::string, 3>& custom) {
    return rowsOf(card, kPersonal, custom);
}

std::vector<AttributeRow> attributeRows(const CUnitCard& card,
                                        const std::array<std::string, 3>& custom) {
    return rowsOf(card, kCompany, custom);
}

void readItems(AttributeRow& row) {
    // Items are read at most once while they are non-empty; a field that yields no items is read
    // again on the next call.
    if (!row.items.empty())
        return;
    // An empty stored means the shown value is the field itself.
    const std::string& field = row.stored.empty() ? row.value : row.stored;
    if (row.kind == Numbers)
        row.items = phoneFieldNumbers(field);
    else if (row.kind == Accounts)
        row.items = imFieldAccounts(field);
    else
        row.items = valueListItems(kListBlank, field);
}

std::string sexText(std::string_view field) {
    if (field.empty())
        return {};
    // Only "1" and "2" are known; any other non-empty field shows "?", so the row still appears.
    if (field == "1")
        return "男";
    if (field == "2")
        return "女";
    return "?";
}

std::string birthdayText(std::string_view field) {
    if (field.empty())
        return {};
    int sy = 0, sm = 0, sd = 0, ly = 0, lm = 0, ld = 0;
    // A parse result of zero or less gives an empty text, and so no row.
    if (parseBirthdayText(field, sy, sm, sd, ly, lm, ld) <= 0)
        return {};
    std::string text;
    if (sy > 0 || sm > 0 || sd > 0)
        text += datePart("公历:", sy, sm, sd);
    if (ly > 0 || lm > 0 || ld > 0)
        text += datePart(" 农历:", ly, lm, ld);
    // The trim drops the leading space of " 农历:" when only the lunar date is present.
    return gbk::trim(text);
}

std::string stateText(std::string_view field) {
    // State letters are ASCII; a trail byte of another text could look like
    // one, but the field holds letters only.
    std::string text;
    // Each letter found adds its text, always in the order D, S, E, whatever order the field holds
    // them in; each text ends with ';'.
    if (field.find('D') != std::string_view::npos)
        text = "已删除;";
    if (field.find('S') != std::string_view::npos)
        text += "上次搜索;";
    if (field.find('E') != std::string_view::npos)
        text += "重点;";
    return text;
}

std::string sourceText(std::string_view field) {
    static const char* const kSources[] = {"手工录入", "VMX导入", "vCard导入",   "CSV导入",
                                           "TXT导入",  "MSN导入", "Outlook导入", "MS通讯簿导入"};
    const int n = firstDigit(field);
    // Digits 1 to 8 index kSources from zero.
    return n >= 1 && n <= 8 ? kSources[n - 1] : std::string();
}

std::string starText(std::string_view field) {
    const int n = firstDigit(field);
    // For example, "3" gives "3星"; 0 and 6 to 9 give no row.
    return n >= 1 && n <= 5 ? std::to_string(n) + "星" : std::string();
}

ContactKind contactKindOf(std::string_view label) {
    struct Entry {
        const char* label;
        ContactKind kind;
    };
    static const Entry kEntries[] = {{"移动电话", ContactKind::Mobile},
                                     {"电子邮件", ContactKind::Mail},
                                     {"即时通信", ContactKind::Im},
                                     {"网址", ContactKind::Web},
                                     {"个人网址", ContactKind::Web}};
    // Labels are compared with ASCII case folded; both website labels map to Web, and any other
    // label gives None.
    for (const Entry& e : kEntries)
        if (gbk::equalsNoCase(label, e.label))
            return e.kind;
    return ContactKind::None;
}

std::vector<DateRow> dateRows(const CPersCard& card) {
    std::vector<DateRow> rows;
    const std::string_view birthday = card.GetField(PF_BIRTHDAY);
    int sy = 0, sm = 0, sd = 0, ly = 0, lm = 0, ld = 0;
    if (!birthday.empty() && parseBirthdayText(birthday, sy, sm, sd, ly, lm, ld) > 0) {
        if (sy > 0 || sm > 0 || sd > 0)
            rows.push_back({numericDate(sy, sm, sd), "公历", "生日"});
        if (ly > 0 || lm > 0 || ld > 0)
            rows.push_back({numericDate(ly, lm, ld), "农历", "生日"});
    }
    // Anniversary entries hold date, kind and note in fields 0 to 2; an entry without a date is
    // skipped, and the others follow the birthday rows.
    for (ValueFields& f : itemsOf(card.GetField(PF_ANNIVERSARIES))) {
        if (f[0].empty())
            continue;
        rows.push_back({separatedDate(f[0], '-'), std::move(f[1]), std::move(f[2])});
    }
    return rows;
}

std::string separatedDate(std::string_view date, char separator) {
    std::string out(date);
    // Only digits take the separators: at fixed bytes they would cut a
    // character of a date written otherwise (2011年3月).
    if (out.find(separator) != std::string::npos ||
        !std::ranges::all_of(out, [](char c) { return c >= '0' && c <= '9'; }))
        return out;
    // The insert at 6 comes first so that position 4 is not shifted: "20110305" becomes
    // "201103-05" and then "2011-03-05".
    out.insert(std::min<size_t>(6, out.size()), 1, separator);
    out.insert(std::min<size_t>(4, out.size()), 1, separator);
    return out;
}

std::vector<AttachmentRow> attachmentRows(std::string_view field,
                                          const std::filesystem::path& attachmentFolder,
                                          bool slashDates) {
    std::vector<AttachmentRow> rows;
    for (ValueFields& f : itemsOf(field)) {
        AttachmentRow row;
        row.file = f[0];
        // The description is taken before the folder part is cut, so a missing description shows
        // the full stored text.
        row.description = f[1].empty() ? f[0] : f[1];
        const size_t cut = panepaths::lastSeparator(row.file);
        // A path inside the attachment folder is reduced to its bare name; any other folder keeps
        // the full text and is marked outside. A name without a separator stays as is and is not
        // outside.
        if (cut != std::string::npos) {
            if (panepaths::sameFolder(row.file.substr(0, cut), attachmentFolder))
                row.file = row.file.substr(cut + 1);
            else
                row.outside = true;
        }
        // An empty name, or a path ending in a separator inside the folder, gives no row.
        if (row.file.empty())
            continue;
        row.date = slashDates ? separatedDate(f[2], '/') : f[2];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RecordRow> recordRows(std::string_view field) {
    std::vector<RecordRow> rows;
    for (ValueFields& f : itemsOf(field)) {
        // A record needs a date and a way, plus a subject or a content.
        if (f[0].empty() || f[1].empty() || (f[2].empty() && f[3].empty()))
            continue;
        rows.push_back({std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3])});
    }
    return rows;
}

std::vector<RelationRow> relationRows(std::string_view field) {
    std::vector<RelationRow> rows;
    for (ValueFields& f : itemsOf(field)) {
        if (f[1].empty())
            continue;
        // Stored entries hold relation, name, kind, note and card ID; the row reorders them to
        // name, kind, relation, note, card ID.
        rows.push_back(
            {std::move(f[1]), std::move(f[2]), std::move(f[0]), std::move(f[3]), std::move(f[4])});
    }
    return rows;
}

} // namespace detail
