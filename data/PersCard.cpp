/*
 * Describes the person card to the shared card code as one constant schema. Six groups split the
 * field indices into inclusive ranges that together cover all 82 fields, 0..81. Each search scope
 * number picks a list of keyword tests, and kAll, whose Contains test spans every field, goes in
 * as otherScopes. schema() builds the schema on its first call and returns that same object after.
 */
#include "data/PersCard.h"

namespace {

using T = KeywordTest;

// The ranges meet end to start, 19 then 20, 38 then 39, and so on up to 81, so each field sits in
// exactly one group.
constexpr CardGroupInfo kGroups[] = {
    {"名片信息", 0, 19},  {"人脉", 20, 38},     {"生活隐私", 39, 61},
    {"网络沟通", 62, 66}, {"附件备注", 67, 71}, {"系统信息", 72, 81},
};

constexpr int kNameFields[] = {PF_NAME, PF_ALIAS};

constexpr KeywordTest kCardGroup[] = {
    {T::Contains, 0, 19},
    {T::Digits, PF_PHONE, PF_FAX},
    {T::Mobiles},
    {T::SexWords},
};
constexpr KeywordTest kRelations[] = {{T::Contains, 20, 38, PF_HIS_RELATIONS}};
constexpr KeywordTest kHisRelations[] = {{T::Contains, PF_HIS_RELATIONS}};
constexpr KeywordTest kPrivateLife[] = {{T::Contains, 39, 61}, {T::Digits, PF_HOME_PHONE}};
// The network and the attachments-and-notes groups search their own fields.
constexpr KeywordTest kNetwork[] = {{T::Contains, 62, 66}};
constexpr KeywordTest kAttachmentsNotes[] = {{T::Contains, 67, 71}};
constexpr KeywordTest kNameKeys[] = {
    {T::Contains, PF_NAME}, {T::Contains, PF_ALIAS}, {T::Contains, PF_SEARCH_KEY}};
constexpr KeywordTest kCompany[] = {{T::Contains, PF_COMPANY}, {T::Contains, PF_OTHER_TITLES}};
constexpr KeywordTest kCompanyTwoWay[] = {{T::TwoWay, PF_COMPANY}, {T::TwoWay, PF_OTHER_TITLES}};
constexpr KeywordTest kNameExact[] = {{T::Equals, PF_NAME}, {T::Equals, PF_ALIAS}};
constexpr KeywordTest kNameTwoWay[] = {{T::TwoWay, PF_NAME}, {T::TwoWay, PF_ALIAS}};
constexpr KeywordTest kMobiles[] = {{T::Mobiles}};
constexpr KeywordTest kAll[] = {
    {T::Contains, 0, g_persFieldCount - 1},
    {T::Digits, PF_PHONE, PF_FAX},
    {T::Digits, PF_HOME_PHONE},
    {T::Mobiles},
    {T::SexWords},
};

// PF_MOBILE is not listed here; the schema names it on its own as mobileField.
constexpr int kNumberTextFields[] = {PF_PHONE, PF_FAX, PF_HOME_PHONE};

// Scopes 1, 2, 4, 5 and 6 search the same index range as the group in the matching position. The
// system group, 72..81, has no scope of its own.
constexpr KeywordScope kScopes[] = {
    {1, kCardGroup},      {2, kRelations},        {3, kHisRelations}, {4, kPrivateLife},
    {5, kNetwork},        {6, kAttachmentsNotes}, {10, kNameKeys},    {11, kCompany},
    {12, kCompanyTwoWay}, {13, kNameExact},       {14, kNameTwoWay},  {15, kMobiles},
};

} // namespace

const CardSchema& PersCardTraits::schema() {
    static const CardSchema schema{
        .fields = g_persFields,
        .groups = kGroups,
        .nameFields = kNameFields,
        .searchKeyField = PF_SEARCH_KEY,
        .ownMarkField = PF_MY_RELATION,
        .mobileField = PF_MOBILE,
        .sexField = PF_SEX,
        .scopes = kScopes,
        .otherScopes = kAll,
        .numberTextFields = kNumberTextFields,
        .imField = PF_IM,
    };
    return schema;
}
