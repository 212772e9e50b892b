/*
 * Supplies the unit card's schema from constant tables of field groups, name fields,
 * keyword-search tests and number-text fields, all given as UnitField indices.
 * UnitCardTraits::schema gathers them into one CardSchema, builds it on the first call and returns
 * that same object by reference each time after.
 */
#include "data/UnitCard.h"

// Named: the personal card's tables of the same names share a unity
// translation unit with these.
namespace unit_schema {

using T = KeywordTest;

// The index pairs match the bounds that the first four scopes test. Together they run from 0 to 49
// with no gap or overlap.
constexpr CardGroupInfo kGroups[] = {
    {"名片信息", 0, 16},  {"人脉隐私", 17, 33}, {"网络沟通", 34, 34},
    {"附件备注", 35, 39}, {"系统信息", 40, 49},
};

constexpr int kNameFields[] = {UF_NAME, UF_ALIAS, UF_SHORT_NAME};

constexpr KeywordTest kCardGroup[] = {{T::Contains, 0, 16}};
constexpr KeywordTest kRelationsPrivate[] = {{T::Contains, 17, 33}};
constexpr KeywordTest kContactRecords[] = {{T::Contains, UF_CONTACT_RECORDS}};
constexpr KeywordTest kAttachmentsNotes[] = {{T::Contains, 35, 39}};
constexpr KeywordTest kNameKeys[] = {{T::Contains, UF_NAME, UF_ALIAS},
                                     {T::Contains, UF_SEARCH_KEY}};
constexpr KeywordTest kNamesTwoWay[] = {{T::TwoWay, UF_NAME, UF_ALIAS}};
constexpr KeywordTest kParentExact[] = {{T::Equals, UF_PARENT}};
constexpr KeywordTest kMobiles[] = {{T::Mobiles}};
// The first test spans 0 to g_unitFieldCount - 1, that is, every field index.
constexpr KeywordTest kAll[] = {
    {T::Contains, 0, g_unitFieldCount - 1},
    {T::Digits, UF_SERVICE_PHONE},
    {T::Digits, UF_PHONE, UF_FAX},
    {T::Mobiles},
};

constexpr int kNumberTextFields[] = {UF_PHONE, UF_FAX, UF_SERVICE_PHONE, UF_MOBILE};

constexpr KeywordScope kScopes[] = {
    {1, kCardGroup}, {2, kRelationsPrivate}, {3, kContactRecords}, {4, kAttachmentsNotes},
    {10, kNameKeys}, {11, kNamesTwoWay},     {12, kParentExact},   {15, kMobiles},
};

} // namespace unit_schema

// C++ makes this static's first-call initialisation thread-safe. sexField is -1, which is no
// UnitField value.
const CardSchema& UnitCardTraits::schema() {
    static const CardSchema schema{
        .fields = g_unitFields,
        .groups = unit_schema::kGroups,
        .nameFields = unit_schema::kNameFields,
        .searchKeyField = UF_SEARCH_KEY,
        .ownMarkField = UF_MY_RELATION,
        .mobileField = UF_MOBILE,
        .sexField = -1,
        .scopes = unit_schema::kScopes,
        .otherScopes = unit_schema::kAll,
        .numberTextFields = unit_schema::kNumberTextFields,
        .imField = UF_IM,
    };
    return schema;
}
