/*
 * Defines the person card: an index for each of its 82 fields, a constant table of tag, caption,
 * list code and export flag in that index order, and two compile-time arrays drawn from that
 * table. PersCardTraits joins the field count to the schema built in PersCard.cpp, and CPersCard
 * is the generic card record over those traits. Each enumerator's value is used as a row number in
 * the table, so the enum and the table's rows must stay in step.
 */
#pragma once
// CPersCard: the card of one person, 82 tagged text fields.
#include "data/CardRecord.h"

#include <array>

// The values are table rows, not tags: PF_HONORIFIC is row 20 but carries tag 161, and PF_BIRTHDAY
// is row 39 but carries tag 51.
enum PersField : int {
    // Rows 0..19 are the first group, and their tags run 1..20 in step with the row.
    PF_NAME = 0,
    PF_COMPANY = 1,
    PF_DEPARTMENT = 2,
    PF_POSITION = 3,
    PF_CARD_ADDRESS = 4,
    PF_CARD_POSTCODE = 5,
    PF_PHONE = 6,
    PF_FAX = 7,
    PF_MOBILE = 8,
    // Every PF_OLD_ and PF_RESERVED_ field has its export flag false in the table below.
    PF_OLD_MOBILE2 = 9,
    PF_OLD_MSN = 10,
    PF_OLD_QQ = 11,
    PF_EMAIL = 12,
    PF_WEBSITE = 13,
    // PF_SEX, PF_MOBILE (row 8) and PF_MY_RELATION (row 25) are named in the schema as its sex,
    // mobile and own-mark fields.
    PF_SEX = 14,
    PF_TITLE = 15,
    PF_PHOTO = 16,
    PF_ALIAS = 17,
    PF_OTHER_TITLES = 18,
    PF_IM = 19,
    // Rows 20..38 form the relations group, with tags 161..179.
    PF_HONORIFIC = 20,
    PF_SUPERIOR = 21,
    PF_OTHER_CONTACTS = 22,
    PF_OLD_ASSISTANT_NAME = 23,
    PF_OLD_ASSISTANT_PHONE = 24,
    PF_MY_RELATION = 25,
    PF_HIS_RELATIONS = 26,
    PF_OLD_RELATIONS = 27,
    PF_ASSISTANT = 28,
    PF_INDUSTRY = 29,
    PF_EDUCATION = 30,
    PF_SCHOOL = 31,
    PF_MY_CLASS = 32,
    PF_INTERESTS = 33,
    PF_PERSONAL_WEBSITE = 34,
    PF_EDUCATION_HISTORY = 35,
    PF_CUSTOM_CLASS1 = 36,
    PF_CUSTOM_CLASS2 = 37,
    PF_CUSTOM_CLASS3 = 38,
    // Rows 39..61 are the private-life group; its tags, 51..73, lie below those of the group
    // before it.
    PF_BIRTHDAY = 39,
    PF_ZODIAC = 40,
    PF_STAR_SIGN = 41,
    PF_COUNTRY = 42,
    PF_PROVINCE = 43,
    PF_CITY = 44,
    PF_HOME_PHONE = 45,
    PF_HOME_ADDRESS = 46,
    // The number in PF_OLD_59 and in the PF_RESERVED_ names is the field's tag, not its row.
    PF_OLD_59 = 47,
    PF_ID_NUMBER = 48,
    PF_OLD_SPOUSE = 49,
    PF_OLD_CHILDREN = 50,
    PF_OLD_PARENTS = 51,
    PF_BIRTHPLACE = 52,
    PF_OTHER_PRIVATE = 53,
    PF_HOME_POSTCODE = 54,
    PF_OLD_BIRTHPLACE = 55,
    PF_RESERVED_68 = 56,
    PF_FAMILY = 57,
    PF_ANNIVERSARIES = 58,
    PF_ETHNIC_GROUP = 59,
    PF_MARITAL_STATUS = 60,
    PF_BLOOD_TYPE = 61,
    // Rows 62..66 carry tags 201..205, and rows 67..71 carry tags 101..105.
    PF_NET_NAME = 62,
    PF_RESERVED_202 = 63,
    PF_RESERVED_203 = 64,
    PF_OLD_NOTES = 65,
    PF_CONTACT_RECORDS = 66,
    PF_OLD_RECORD_PART1 = 67,
    PF_OLD_RECORD_PART2 = 68,
    PF_ATTACHMENTS = 69,
    PF_CATEGORIES = 70,
    PF_NOTES = 71,
    // Rows 72..81, the system group, carry tags 121..130; PF_SEARCH_KEY, row 73, is the schema's
    // search-key field.
    PF_MODIFIED_DATE = 72,
    PF_SEARCH_KEY = 73,
    PF_FOLDER = 74,
    PF_STATE = 75,
    PF_ENTRY_DATE = 76,
    PF_SOURCE = 77,
    PF_CARD_ID = 78,
    PF_IMPORTANCE = 79,
    PF_UNIT_ID = 80,
    PF_RESERVED_130 = 81,
};

// Must equal the enumerator count, one past PF_RESERVED_130 (81); the table's size and every loop
// below depend on it.
inline constexpr int g_persFieldCount = 82;

// Tag, caption, list code and whether the export selection offers the field,
// in field index order. The tags are the fields' identity in stored records.
inline constexpr CardFieldInfo g_persFields[g_persFieldCount] = {
    {1, "姓名", -1, true},               // 0
    {2, "单位", -1, true},               // 1
    {3, "部门", -1, true},               // 2
    {4, "职务", -1, true},               // 3
    {5, "名片地址", -1, true},           // 4
    {6, "名片邮编", -1, true},           // 5
    {7, "固定电话", 13, true},           // 6
    {8, "传真", -1, true},               // 7
    {9, "移动电话", 13, true},           // 8
    {10, "小灵通", -1, false},           // 9
    {11, "MSN", -1, false},              // 10
    {12, "QQ/ICQ", -1, false},           // 11
    {13, "电子邮件", 13, true},          // 12
    {14, "网址", 13, true},              // 13
    {15, "性别", -1, true},              // 14
    {16, "职称", -1, true},              // 15
    {17, "照片", -1, true},              // 16
    {18, "别名", -1, true},              // 17
    {19, "其它头衔", -1, true},          // 18
    {20, "即时通信", 13, true},          // 19
    {161, "尊称", -1, true},             // 20
    {162, "领导/上司", -1, true},        // 21
    {163, "其它人脉", -1, true},         // 22
    {164, "助理/秘书姓名", -1, false},   // 23
    {165, "助理/秘书电话", -1, false},   // 24
    {166, "我的关系", 0, true},          // 25
    {167, "他的人脉", 333, true},        // 26
    {168, "与单位关系", -1, false},      // 27
    {169, "助理/秘书", -1, true},        // 28
    {170, "行业", -1, true},             // 29
    {171, "最高学历", -1, true},         // 30
    {172, "最高学历毕业院校", -1, true}, // 31
    {173, "我的分类", 0, true},          // 32
    {174, "兴趣爱好", 0, true},          // 33
    {175, "个人网址", -1, true},         // 34
    {176, "教育培训经历", -1, true},     // 35
    {177, "自定义分类1", 0, true},       // 36
    {178, "自定义分类2", 0, true},       // 37
    {179, "自定义分类3", 0, true},       // 38
    {51, "生日", -1, true},              // 39
    {52, "属相", -1, true},              // 40
    {53, "星座", -1, true},              // 41
    {54, "国家/地区", -1, true},         // 42
    {55, "省份/州市", -1, true},         // 43
    {56, "城市/区县", -1, true},         // 44
    {57, "家庭电话", -1, true},          // 45
    {58, "家庭地址", -1, true},          // 46
    {59, "证件类型", -1, false},         // 47
    {60, "身份证", -1, true},            // 48
    {61, "配偶信息", -1, false},         // 49
    {62, "子女信息", -1, false},         // 50
    {63, "父母信息", -1, false},         // 51
    {64, "籍贯/出生地", -1, true},       // 52
    {65, "其它隐私", -1, true},          // 53
    {66, "家庭邮编", -1, true},          // 54
    {67, "出生地", -1, false},           // 55
    {68, "密钥", -1, false},             // 56
    {69, "家庭亲属", -1, true},          // 57
    {70, "纪念日", 333, true},           // 58
    {71, "民族", -1, true},              // 59
    {72, "婚姻", -1, true},              // 60
    {73, "血型", -1, true},              // 61
    {201, "网络名", -1, true},           // 62
    {202, "终端类型", -1, false},        // 63
    {203, "终端标识", -1, false},        // 64
    {204, "终端信息", -1, false},        // 65
    {205, "沟通记录", 333, true},        // 66
    {101, "最近联系日期", -1, false},    // 67
    {102, "最近联系方式", -1, false},    // 68
    {103, "附件", 333, true},            // 69
    {104, "分类", -1, false},            // 70
    {105, "备注", -1, true},             // 71
    {121, "修改日期", -1, true},         // 72
    {122, "姓名缩写", -1, true},         // 73
    {123, "所属文件夹", -1, true},       // 74
    {124, "状态", -1, true},             // 75
    {125, "录入日期", -1, true},         // 76
    {126, "来源类型", -1, true},         // 77
    {127, "个人UID", -1, true},          // 78
    {128, "重要性", -1, true},           // 79
    {129, "单位UID", -1, false},         // 80
    {130, "访问频度", -1, false},        // 81
};

// Built at compile time by walking the table once; for example, tags[20] is 161, taken from
// PF_HONORIFIC's row.
inline constexpr auto g_persFieldTags = [] {
    std::array<int, g_persFieldCount> tags{};
    for (int i = 0; i < g_persFieldCount; ++i)
        tags[i] = g_persFields[i].tag;
    return tags;
}();

// The same walk, this time for captions; each pointer points into the string literals of the
// table.
inline constexpr auto g_persFieldCaptions = [] {
    std::array<const char*, g_persFieldCount> captions{};
    for (int i = 0; i < g_persFieldCount; ++i)
        captions[i] = g_persFields[i].caption;
    return captions;
}();

// Gives the card record template its field count and schema; kFieldCount comes from
// g_persFieldCount, so the two cannot differ.
struct PersCardTraits {
    static constexpr int kFieldCount = g_persFieldCount;
    static const CardSchema& schema();
};

class CPersCard : public CCardRecord<PersCardTraits> {};
