/*
 * Turns a card and a column id into the text of one cell of the card picker lists. persCardColumns
 * and unitCardColumns hand out the two constant tables as spans. getPersCardColumnText and
 * getUnitCardColumnText both go through columnText. It picks the table row by id, reads the row's
 * field with GetField, cuts it to its shown beginning if asked, rewrites it in convert by the
 * row's rule, and finally folds it to one line. The tables are the only state and never change, so
 * calls may come in any order.
 */
#include "data/CardColumns.h"

#include "data/ShownField.h"
#include "data/ValueList.h"

#include <algorithm>
#include <string_view>

namespace {

using C = CardColumnInfo;

constexpr uint32_t kSort = 0x20;       // sortable
constexpr uint32_t kSortFixed = 0x120; // sortable, fixed width
constexpr uint32_t kHidden = 0x180;    // fixed width, no arrow: the hidden first column
constexpr uint32_t kStars = 0x1E0;     // sortable star image, fixed, no arrow
// The state letters ("D", "E", "S") are text, not an image number: shown as
// an image cell they would all read as the one-star picture.
constexpr uint32_t kLetters = 0x1A0;

// Row i must carry id i: columnText picks a row by indexing with the column id, so reordering rows
// without renumbering shows the wrong field under a title. Row 0 repeats the name field at width 0
// as the hidden first column.
constexpr CardColumnInfo kPersColumns[] = {
    {0, "", 0, kHidden, PF_NAME, C::Plain},
    {1, "姓名", 84, kSort, PF_NAME, C::Plain},
    {2, "单位", 175, kSort, PF_COMPANY, C::Plain},
    {3, "部门", 140, kSort, PF_DEPARTMENT, C::Plain},
    {4, "职务", 84, kSort, PF_POSITION, C::Plain},
    {5, "名片地址", 84, kSort, PF_CARD_ADDRESS, C::Plain},
    {6, "名片邮编", 84, kSort, PF_CARD_POSTCODE, C::Plain},
    {7, "固定电话", 105, kSort, PF_PHONE, C::List},
    {8, "传真", 105, kSort, PF_FAX, C::List},
    {9, "移动电话", 105, kSort, PF_MOBILE, C::List},
    {10, "电子邮件", 140, kSort, PF_EMAIL, C::List},
    {11, "网址", 105, kSort, PF_WEBSITE, C::List},
    {12, "性别", 56, kSortFixed, PF_SEX, C::Sex},
    {13, "职称", 84, kSort, PF_TITLE, C::Plain},
    {14, "别名", 84, kSort, PF_ALIAS, C::Plain},
    {15, "其它头衔", 140, kSort, PF_OTHER_TITLES, C::Plain},
    {16, "即时通信", 140, kSort, PF_IM, C::List},
    {17, "尊称", 84, kSort, PF_HONORIFIC, C::Plain},
    {18, "领导/上司", 112, kSort, PF_SUPERIOR, C::Plain},
    {19, "其它人脉", 84, kSort, PF_OTHER_CONTACTS, C::Plain},
    {20, "我的关系", 112, kSort, PF_MY_RELATION, C::Plain},
    {21, "他的人脉", 112, kSort, PF_HIS_RELATIONS, C::Plain},
    {22, "我的分类", 112, kSort, PF_MY_CLASS, C::Plain},
    {23, "助理/秘书", 112, kSort, PF_ASSISTANT, C::Plain},
    {24, "修改日期", 84, kSort, PF_MODIFIED_DATE, C::Date},
    {25, "姓名缩写", 84, kSort, PF_SEARCH_KEY, C::Plain},
    {26, "所属文件夹", 84, kSort, PF_FOLDER, C::Plain},
    {27, "状态", 56, kLetters, PF_STATE, C::Plain},
    {28, "录入日期", 84, kSort, PF_ENTRY_DATE, C::Date},
    {29, "来源类型", 84, kSort, PF_SOURCE, C::Source},
    {30, "个人UID", 84, kSort, PF_CARD_ID, C::Plain},
    {31, "重要性", 70, kStars, PF_IMPORTANCE, C::Importance},
    {32, "单位UID", 84, kSort, PF_UNIT_ID, C::Plain},
    {33, "生日", 84, kSort, PF_BIRTHDAY, C::Birthday},
    {34, "属相", 56, kSort, PF_ZODIAC, C::Plain},
    {35, "星座", 56, kSort, PF_STAR_SIGN, C::Plain},
    {36, "国家", 56, kSort, PF_COUNTRY, C::Plain},
    {37, "省份", 56, kSort, PF_PROVINCE, C::Plain},
    {38, "城市", 56, kSort, PF_CITY, C::Plain},
    {39, "家庭电话", 84, kSort, PF_HOME_PHONE, C::List},
    {40, "家庭地址", 84, kSort, PF_HOME_ADDRESS, C::Plain},
    {41, "婚姻", 112, kSort, PF_MARITAL_STATUS, C::Plain},
    {42, "身份证", 112, kSort, PF_ID_NUMBER, C::Plain},
    {43, "籍贯/出生地", 140, kSort, PF_BIRTHPLACE, C::Plain},
    {44, "其它隐私", 140, kSort, PF_OTHER_PRIVATE, C::Plain},
    {45, "家庭邮编", 84, kSort, PF_HOME_POSTCODE, C::Plain},
    {46, "家庭信息", 140, kSort, PF_FAMILY, C::Plain},
    {47, "民族", 84, kSort, PF_ETHNIC_GROUP, C::Plain},
    {48, "网络名", 70, kSort, PF_NET_NAME, C::Plain},
    {49, "沟通记录", 140, kSort, PF_CONTACT_RECORDS, C::Plain},
    {50, "附件", 140, kSort, PF_ATTACHMENTS, C::Plain},
};

// Indexed by id like the personal table: ids 0 to 32, with row 0 again the hidden copy of the name
// column.
constexpr CardColumnInfo kUnitColumns[] = {
    {0, "", 0, kHidden, UF_NAME, C::Plain},
    {1, "名称", 175, kSort, UF_NAME, C::Plain},
    {2, "简称", 84, kSort, UF_SHORT_NAME, C::Plain},
    {3, "别名", 140, kSort, UF_ALIAS, C::Plain},
    {4, "地址", 84, kSort, UF_ADDRESS, C::Plain},
    {5, "邮编", 84, kSort, UF_POSTCODE, C::Plain},
    {6, "固定电话", 105, kSort, UF_PHONE, C::List},
    {7, "传真", 105, kSort, UF_FAX, C::List},
    {8, "电子邮件", 140, kSort, UF_EMAIL, C::List},
    {9, "网址", 105, kSort, UF_WEBSITE, C::List},
    {10, "联系人", 70, kSort, UF_CONTACT, C::Plain},
    {11, "上级单位", 140, kSort, UF_PARENT, C::Plain},
    {12, "移动电话", 105, kSort, UF_MOBILE, C::List},
    {13, "部门", 140, kSort, UF_DEPARTMENT, C::Plain},
    {14, "职务", 84, kSort, UF_POSITION, C::Plain},
    {15, "客服", 105, kSort, UF_SERVICE_PHONE, C::List},
    {16, "即时通信", 140, kSort, UF_IM, C::List},
    {17, "国家", 56, kSort, UF_COUNTRY, C::Plain},
    {18, "省份", 56, kSort, UF_PROVINCE, C::Plain},
    {19, "城市", 56, kSort, UF_CITY, C::Plain},
    {20, "单位性质", 105, kSort, UF_KIND, C::Plain},
    {21, "客户类型", 84, kSort, UF_MY_RELATION, C::Plain},
    {22, "沟通记录", 140, kSort, UF_CONTACT_RECORDS, C::Plain},
    {23, "附件", 140, kSort, UF_ATTACHMENTS, C::Plain},
    {24, "修改日期", 84, kSort, UF_MODIFIED_DATE, C::Date},
    {25, "名称缩写", 84, kSort, UF_SEARCH_KEY, C::Plain},
    {26, "所属文件夹", 84, kSort, UF_FOLDER, C::Plain},
    {27, "状态", 56, kLetters, UF_STATE, C::Plain},
    {28, "录入日期", 84, kSort, UF_ENTRY_DATE, C::Date},
    {29, "来源类型", 84, kSort, UF_SOURCE, C::Source},
    {30, "单位UID", 84, kSort, UF_CARD_ID, C::Plain},
    {31, "重要性", 70, kStars, UF_IMPORTANCE, C::Importance},
    {32, "个人UID", 84, kSort, UF_PERS_ID, C::Plain},
};

// The number the first character reads as; -1 when it is not a digit.
int leadingDigit(std::string_view text) {
    // Only the first byte counts: "12" reads as 1 and "x1" as -1.
    return !text.empty() && text[0] >= '0' && text[0] <= '9' ? text[0] - '0' : -1;
}

// Rewrites a stored field for display by the row's rule; Plain breaks out to the unchanged copy at
// the end.
std::string convert(std::string_view field, CardColumnInfo::Rule rule) {
    // Indexed by the source digit; slot 0 is never picked, because Source accepts only 1 to 8.
    static const char* const kSourceWords[] = {"",          "手工录入",    "VMX导入",
                                               "vCard导入", "CSV导入",     "TXT导入",
                                               "MSN导入",   "Outlook导入", "MS通讯簿导入"};
    switch (rule) {
    // Eight digits are split 4-2-2, so "12345678" becomes "1234-56-78"; the parts are not checked
    // as a real date.
    case CardColumnInfo::Date:
        // Only a date of eight digits takes the dashes: cut at fixed bytes,
        // another text of eight bytes (11年3月1) would lose half a character.
        if (field.size() == 8 &&
            std::ranges::all_of(field, [](char c) { return c >= '0' && c <= '9'; }))
            return std::string(field.substr(0, 4)) + "-" + std::string(field.substr(4, 2)) + "-" +
                   std::string(field.substr(6, 2));
        // An empty field, a seven-digit one or any other text is shown as stored.
        return std::string(field);
    case CardColumnInfo::Sex: {
        const int n = leadingDigit(field);
        // Codes other than 1 and 2, and fields not starting with a digit, give an empty cell.
        return n == 1 ? "男" : n == 2 ? "女" : "";
    }
    case CardColumnInfo::Source: {
        const int n = leadingDigit(field);
        // A first digit of 0 or 9, or a non-digit, gives an empty cell; 1 to 8 pick the matching
        // word.
        return n >= 1 && n <= 8 ? kSourceWords[n] : "";
    }
    case CardColumnInfo::Importance: {
        const int n = leadingDigit(field);
        // Stored levels 1 to 5 shift down by one, so "3" becomes "2"; every other first byte gives
        // an empty cell.
        return n >= 1 && n <= 5 ? std::string(1, char('0' + n - 1)) : "";
    }
    // Fields of two bytes or fewer, empty ones included, are hidden.
    case CardColumnInfo::Birthday: return field.size() > 2 ? std::string(field) : std::string();
    case CardColumnInfo::List: return shownFieldText(field);
    case CardColumnInfo::Plain: break;
    }
    return std::string(field);
}

// Shared by both card kinds: Card needs only a GetField that takes the row's field number and
// returns text viewable as a string_view.
template <class Card>
std::string columnText(std::span<const CardColumnInfo> columns, const Card* card, int columnId,
                       bool beginning) {
    if (!card)
        return {};
    // A null card is tested first, so it gives "" even with a bad id; negative ids and ids past
    // the table's end give the marker text.
    if (columnId < 0 || static_cast<size_t>(columnId) >= columns.size())
        return "?~???";
    const CardColumnInfo& column = columns[static_cast<size_t>(columnId)];
    const std::string_view field = card->GetField(column.field);
    // With beginning set, shownFieldPart cuts the field before convert, so the rule sees only the
    // cut text; oneLineText runs last, on convert's result.
    return oneLineText(convert(beginning ? shownFieldPart(field) : field, column.rule));
}

} // namespace

// The span views an array of static storage, so it stays valid for the whole run.
std::span<const CardColumnInfo> persCardColumns() {
    return kPersColumns;
}

std::span<const CardColumnInfo> unitCardColumns() {
    return kUnitColumns;
}

std::string getPersCardColumnText(const CPersCard* card, int columnId, bool beginning) {
    return columnText(persCardColumns(), card, columnId, beginning);
}

std::string getUnitCardColumnText(const CUnitCard* card, int columnId, bool beginning) {
    return columnText(unitCardColumns(), card, columnId, beginning);
}
