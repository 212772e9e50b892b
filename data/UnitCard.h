/*
 * Defines the organisation card's 50 fields. UnitField names each index, and g_unitFields gives
 * each index its stored tag, caption, list code and export flag. The tag and caption arrays are
 * copied from that table at compile time, so they cannot drift from it. UnitCardTraits passes the
 * count and the schema built in UnitCard.cpp to CCardRecord, and CUnitCard takes all of its
 * behaviour from that template.
 */
#pragma once
// CUnitCard: the card of one company or other organisation, 50 tagged text fields.
#include "data/CardRecord.h"

#include <array>

// The indices run from 0 to 49 with no gaps and match the "// n" marks in g_unitFields. The number
// in each UF_RESERVED_ name is that field's tag, not its index: index 3 has tag 4, and index 49
// has tag 130.
enum UnitField : int {
    UF_NAME = 0,
    UF_SHORT_NAME = 1,
    UF_ALIAS = 2,
    UF_RESERVED_4 = 3,
    UF_ADDRESS = 4,
    UF_POSTCODE = 5,
    UF_PHONE = 6,
    UF_FAX = 7,
    UF_EMAIL = 8,
    UF_WEBSITE = 9,
    UF_CONTACT = 10,
    UF_PARENT = 11,
    UF_MOBILE = 12,
    UF_DEPARTMENT = 13,
    UF_POSITION = 14,
    UF_SERVICE_PHONE = 15,
    UF_IM = 16,
    UF_COUNTRY = 17,
    UF_PROVINCE = 18,
    UF_CITY = 19,
    UF_KIND = 20,
    UF_MY_RELATION = 21,
    UF_BUSINESS = 22,
    UF_RESERVED_57 = 23,
    UF_ANNIVERSARIES = 24,
    UF_LEGAL_INFO = 25,
    UF_ORG_INFO = 26,
    UF_INDUSTRY = 27,
    UF_PURCHASES = 28,
    UF_SALES = 29,
    UF_MY_CLASS = 30,
    UF_CUSTOM_CLASS1 = 31,
    UF_CUSTOM_CLASS2 = 32,
    UF_CUSTOM_CLASS3 = 33,
    UF_CONTACT_RECORDS = 34,
    UF_OLD_RECORD_PART1 = 35,
    UF_OLD_RECORD_PART2 = 36,
    UF_ATTACHMENTS = 37,
    UF_RESERVED_104 = 38,
    UF_NOTES = 39,
    UF_MODIFIED_DATE = 40,
    UF_SEARCH_KEY = 41,
    UF_FOLDER = 42,
    UF_STATE = 43,
    UF_ENTRY_DATE = 44,
    UF_SOURCE = 45,
    UF_CARD_ID = 46,
    UF_IMPORTANCE = 47,
    UF_PERS_ID = 48,
    UF_RESERVED_130 = 49,
};

// This must stay equal to the last enumerator plus one, because it sizes g_unitFields. Fewer
// initializers there would leave zero tags and null captions, and more would not compile. Tags
// follow index order only in runs (1–17, 51–67, then 201 ahead of 101–105 and 121–130), so a tag
// cannot be turned into an index by arithmetic.
inline constexpr int g_unitFieldCount = 50;

// Tag, caption, list code and whether the export selection offers the field,
// in field index order. The tags are the fields' identity in stored records.
inline constexpr CardFieldInfo g_unitFields[g_unitFieldCount] = {
    {1, "名称", -1, true},            // 0
    {2, "简称", -1, true},            // 1
    {3, "别名", -1, true},            // 2
    {4, "Logo", -1, false},           // 3
    {5, "地址", -1, true},            // 4
    {6, "邮编", -1, true},            // 5
    {7, "固定电话", 13, true},        // 6
    {8, "传真", -1, true},            // 7
    {9, "电子邮件", 13, true},        // 8
    {10, "网址", 13, true},           // 9
    {11, "联系人", -1, true},         // 10
    {12, "上级单位", -1, true},       // 11
    {13, "移动电话", 13, true},       // 12
    {14, "部门", -1, true},           // 13
    {15, "职务", -1, true},           // 14
    {16, "客服", -1, true},           // 15
    {17, "即时通信", 13, true},       // 16
    {51, "国家/地区", -1, true},      // 17
    {52, "省份/州市", -1, true},      // 18
    {53, "城市/区县", -1, true},      // 19
    {54, "单位性质", -1, true},       // 20
    {55, "我的关系", 0, true},        // 21
    {56, "业务描述", -1, true},       // 22
    {57, "密钥", -1, false},          // 23
    {58, "纪念日", -1, true},         // 24
    {59, "法定信息", -1, true},       // 25
    {60, "组织信息", -1, true},       // 26
    {61, "行业", -1, true},           // 27
    {62, "采购", 0, true},            // 28
    {63, "销售", 0, true},            // 29
    {64, "我的分类", 0, true},        // 30
    {65, "自定义分类1", 0, true},     // 31
    {66, "自定义分类2", 0, true},     // 32
    {67, "自定义分类3", 0, true},     // 33
    {201, "沟通记录", 333, true},     // 34
    {101, "最近联系日期", -1, false}, // 35
    {102, "最近联系方式", -1, false}, // 36
    {103, "附件", 333, true},         // 37
    {104, "分类", -1, false},         // 38
    {105, "备注", -1, true},          // 39
    {121, "修改日期", -1, true},      // 40
    {122, "名称缩写", -1, true},      // 41
    {123, "所属文件夹", -1, true},    // 42
    {124, "状态", -1, true},          // 43
    {125, "录入日期", -1, true},      // 44
    {126, "来源类型", -1, true},      // 45
    {127, "单位UID", -1, true},       // 46
    {128, "重要性", -1, true},        // 47
    {129, "个人UID", -1, false},      // 48
    {130, "访问频度", -1, false},     // 49
};

// This is built at compile time by an immediately called lambda, and entry i is
// g_unitFields[i].tag, so tags[34] is 201.
inline constexpr auto g_unitFieldTags = [] {
    std::array<int, g_unitFieldCount> tags{};
    for (int i = 0; i < g_unitFieldCount; ++i)
        tags[i] = g_unitFields[i].tag;
    return tags;
}();

// The entries point at the table's string literals rather than copies of them.
inline constexpr auto g_unitFieldCaptions = [] {
    std::array<const char*, g_unitFieldCount> captions{};
    for (int i = 0; i < g_unitFieldCount; ++i)
        captions[i] = g_unitFields[i].caption;
    return captions;
}();

// These traits hold no state, only the field count and the shared schema for the card template.
struct UnitCardTraits {
    static constexpr int kFieldCount = g_unitFieldCount;
    static const CardSchema& schema();
};

class CUnitCard : public CCardRecord<UnitCardTraits> {};
