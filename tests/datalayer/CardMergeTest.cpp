/*
 * Checks how duplicate cards are merged into one target card, for personal cards (CPersCard) and
 * company cards (CUnitCard). makeCard builds a card from (field index, text) pairs. mergeAll puts
 * the sources into a card list in the given order, and mergeList hands that list to mergePersCards
 * or mergeUnitCards depending on the card type. The expectations cover which name wins and what
 * becomes an alias, how conflicting single values turn into notes, and how lists, phone numbers
 * and IM accounts are united without duplicates. They also cover the state, date and search key
 * written on the merged card.
 */
#include "data/CardMerge.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using FieldTexts = std::initializer_list<std::pair<int, const char*>>;

// Applies the pairs in order through SetField, so a later pair for the same index replaces an
// earlier one; an empty list gives a default-constructed card.
template <class Card>
Card makeCard(FieldTexts fields) {
    Card card;
    for (const auto& [index, text] : fields) {
        card.SetField(index, text);
    }
    return card;
}

// Chosen at compile time: CPersCard goes to mergePersCards and every other card type to
// mergeUnitCards, so a new card type would take the company path. The result is passed back
// unchanged; the tests compare it with the number of cards in the list, and with 0 for an empty
// list.
template <class List, class Card>
int mergeList(Card& target, const List& list) {
    if constexpr (std::is_same_v<Card, CPersCard>) {
        return mergePersCards(target, list);
    } else {
        return mergeUnitCards(target, list);
    }
}

// Builds one card per entry of sources and adds them in that order, which decides which
// conflicting value is noted first; the list is local, so the sources live only for the merge.
template <class List, class Card>
int mergeAll(Card& target, std::initializer_list<FieldTexts> sources) {
    List list;
    for (const FieldTexts& source : sources) {
        list.Add(makeCard<Card>(source), -1);
    }
    return mergeList(target, list);
}

// Personal field indexes used below.
enum : int {
    // Indexes for SetField and GetField of a personal card, not the packed tags; only those the
    // tests below touch are named.
    kName = 0,
    kCompany = 1,
    kDept = 2,
    kPos = 3,
    kPostcode = 5,
    kPhone = 6,
    kMobile = 8,
    kEmail = 12,
    kSex = 14,
    kAlias = 17,
    kOtherTitles = 18,
    kMyRelation = 25,
    kBirthday = 39,
    kAnniversaries = 58,
    kNotes = 71,
    kModified = 72,
    kSearchKey = 73,
    kFolder = 74,
    kState = 75,
    kSource = 77,
    kCardId = 78,
};

// One source per case, with both cards carrying a name and a source value. Names that are equal
// apart from ASCII case (Zhang and zhang) leave the alias empty; a different name is added as an
// alias. Where the source's name wins, the target also takes the source's source value: zs2009
// with 6 plus 张三 with 1 ends as 张三, alias zs2009, source 1. Targets with 61, or a source that also
// has 6, keep their own name.
TEST(CardMergeTest, PersonalNameGoesToAliasesOrGivesWayToAHandTypedOne) {
    struct Case {
        const char* targetName;
        const char* targetSource;
        const char* sourceName;
        const char* sourceSource;
        const char* name;
        const char* alias;
        const char* source;
    };
    const Case cases[] = {
        {"张三", "1", "张三", "1", "张三", "", "1"},
        {"Zhang", "1", "zhang", "1", "Zhang", "", "1"},
        {"张三", "1", "张三甲", "1", "张三", "张三甲", "1"},
        {"zs2009", "6", "张三", "1", "张三", "zs2009", "1"},
        {"zs2009", "6abc", "张三", "", "张三", "zs2009", ""},
        {"zs2009", "6", "张三", "6", "zs2009", "张三", "6"},
        {"zs2009", "61", "张三", "1", "zs2009", "张三", "61"},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CPersCard>({{kName, c.targetName}, {kSource, c.targetSource}});
        // Exactly one source is merged, so the count is 1 in every case; the streamed names label
        // a failing case.
        EXPECT_EQ(1, mergeAll<CPersCardList>(target,
                                             {{{kName, c.sourceName}, {kSource, c.sourceSource}}}));
        EXPECT_EQ(c.name, target.GetField(kName)) << c.targetName << "+" << c.sourceName;
        EXPECT_EQ(c.alias, target.GetField(kAlias)) << c.targetName << "+" << c.sourceName;
        EXPECT_EQ(c.source, target.GetField(kSource)) << c.targetName << "+" << c.sourceName;
    }

    // Aliases are appended only when the text does not already hold them.
    auto target = makeCard<CPersCard>({{kName, "张三"}});
    // Three sources, three counted: the first 张三甲 becomes the alias, the second is already in the
    // alias text, and 张 is already held in the target's text, so the alias stays 张三甲.
    EXPECT_EQ(3, mergeAll<CPersCardList>(
                     target, {{{kName, "张三甲"}}, {{kName, "张三甲"}}, {{kName, "张"}}}));
    EXPECT_EQ("张三甲", target.GetField(kAlias));
    // The containment test is on whole texts: the source's alias text 小李;张三甲 is not in the target,
    // so it is appended after the source name 李四, repeating 张三甲, with semicolons between.
    EXPECT_EQ(1, mergeAll<CPersCardList>(target, {{{kName, "李四"}, {kAlias, "小李;张三甲"}}}));
    EXPECT_EQ("张三甲;李四;小李;张三甲", target.GetField(kAlias));
}

// Both cards get the same name inside the loop, so only the titles decide. A differing company
// stays out of the target's company, department and position; it goes to the other titles as
// company(department position), with a blank between the last two. ABC and abc count as one
// company, whose departments and positions are united by semicolons. An empty target company takes
// the source's company and department, and a source without a company adds its position to the
// target's.
TEST(CardMergeTest, PersonalCompanyDepartmentAndPosition) {
    struct Case {
        FieldTexts target;
        FieldTexts source;
        const char* company;
        const char* dept;
        const char* pos;
        const char* otherTitles;
    };
    const Case cases[] = {
        {{{kCompany, "甲公司"}, {kDept, "财务部"}},
         {{kCompany, "乙公司"}, {kDept, "销售部"}},
         "甲公司",
         "财务部",
         "",
         "乙公司(销售部)"},
        {{{kCompany, "甲公司"}},
         {{kCompany, "乙公司"}, {kPos, "经理"}},
         "甲公司",
         "",
         "",
         "乙公司(经理)"},
        {{{kCompany, "甲公司"}},
         {{kCompany, "乙公司"}, {kDept, "销售部"}, {kPos, "经理"}},
         "甲公司",
         "",
         "",
         "乙公司(销售部 经理)"},
        {{{kCompany, "甲公司"}}, {{kCompany, "乙公司"}}, "甲公司", "", "", "乙公司"},
        {{}, {{kCompany, "乙公司"}, {kDept, "销售部"}}, "乙公司", "销售部", "", ""},
        {{{kCompany, "ABC"}, {kDept, "财务部"}},
         {{kCompany, "abc"}, {kDept, "销售部"}, {kPos, "经理"}},
         "ABC",
         "财务部;销售部",
         "经理",
         ""},
        {{{kCompany, "甲公司"}, {kPos, "经理"}},
         {{kPos, "总经理"}},
         "甲公司",
         "",
         "经理;总经理",
         ""},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CPersCard>(c.target);
        target.SetField(kName, "张三");
        CPersCardList list;
        auto source = makeCard<CPersCard>(c.source);
        source.SetField(kName, "张三");
        list.Add(source, -1);
        mergePersCards(target, list);
        EXPECT_EQ(c.company, target.GetField(kCompany));
        EXPECT_EQ(c.dept, target.GetField(kDept));
        EXPECT_EQ(c.pos, target.GetField(kPos));
        EXPECT_EQ(c.otherTitles, target.GetField(kOtherTitles));
    }
}

// A differing postcode stays in the target and is written to the notes as 邮编: followed by the
// source value.
TEST(CardMergeTest, ConflictingValuesBecomeNotesOnce) {
    auto target = makeCard<CPersCard>({{kName, "张三"}, {kPostcode, "100000"}});
    mergeAll<CPersCardList>(target, {{{kName, "张三"}, {kPostcode, "200000"}}});
    EXPECT_EQ("100000", target.GetField(kPostcode));
    EXPECT_EQ("邮编:200000", target.GetField(kNotes));

    // Of these four sources, 300000 is noted once though it comes twice, 100000 equals the target,
    // and a source without a postcode conflicts with nothing, so only one line is added, after a
    // CRLF.
    mergeAll<CPersCardList>(target, {{{kName, "张三"}, {kPostcode, "300000"}},
                                     {{kName, "张三"}, {kPostcode, "300000"}},
                                     {{kName, "张三"}, {kPostcode, "100000"}},
                                     {{kName, "张三"}}});
    EXPECT_EQ("邮编:200000\r\n邮编:300000", target.GetField(kNotes));

    // One source's notes come first, then its conflicts, joined by line breaks.
    auto other = makeCard<CPersCard>(
        {{kName, "李四"}, {kBirthday, "19800101"}, {kPostcode, "1"}, {kNotes, "老朋友"}});
    mergeAll<CPersCardList>(
        other, {{{kName, "李四"}, {kBirthday, "19800202"}, {kPostcode, "2"}, {kNotes, "同学"}}});
    // The notes are ordered as the target's own notes, then the source's notes, then the source's
    // conflicts, with postcode (index 5) before birthday (index 39).
    EXPECT_EQ("老朋友\r\n同学\r\n邮编:2\r\n生日:19800202", other.GetField(kNotes));

    // An empty target takes the value; an empty source value is no conflict.
    auto empty = makeCard<CPersCard>({{kName, "王五"}, {kBirthday, "19800101"}});
    mergeAll<CPersCardList>(empty, {{{kName, "王五"}, {kPostcode, "200000"}}});
    EXPECT_EQ("200000", empty.GetField(kPostcode));
    EXPECT_EQ("19800101", empty.GetField(kBirthday));
    EXPECT_EQ("", empty.GetField(kNotes));
}

// Values are compared as the field reads them. Phone numbers compare by digits, so 01012345678 is
// the 010-12345678 already held and only 021-87654321 is appended after a blank. E-mail addresses
// compare without case, keeping the target's spelling. Relation items split on semicolons, with
// the new one added after " ;". Sex holds one value, and the target's 1 stays.
TEST(CardMergeTest, ValueListsAreUnitedWithoutDuplicates) {
    auto target = makeCard<CPersCard>({{kName, "张三"},
                                       {kPhone, "010-12345678"},
                                       {kEmail, "Zhang@Example.com"},
                                       {kMyRelation, "客户"},
                                       {kSex, "1"}});
    mergeAll<CPersCardList>(target, {{{kName, "张三"},
                                      {kPhone, "01012345678 021-87654321"},
                                      {kMobile, "13800000000"},
                                      {kEmail, "zhang@example.com"},
                                      {kMyRelation, "朋友;客户"},
                                      {kSex, "2"}}});
    EXPECT_EQ("010-12345678 021-87654321", target.GetField(kPhone));
    EXPECT_EQ("13800000000", target.GetField(kMobile));
    EXPECT_EQ("Zhang@Example.com", target.GetField(kEmail));
    EXPECT_EQ("客户 ;朋友", target.GetField(kMyRelation));
    EXPECT_EQ("1", target.GetField(kSex));
}

// The fax, home and service numbers are appended as the user typed them,
// after a ";", unless the target holds the text already; every number of
// both cards reads back from the result.
TEST(CardMergeTest, FaxHomeAndServiceNumbersAreAppendedAfterASemicolon) {
    using Items = std::vector<std::string>;
    const struct {
        const char *target, *source, *merged;
        Items numbers;
    } cases[] = {
        {"010-12345678;021-87654321",
         "020-11111111",
         "010-12345678;021-87654321;020-11111111",
         {"010-12345678", "021-87654321", "020-11111111"}},
        {"010-12345678;021-87654321",
         "021-87654321",
         "010-12345678;021-87654321",
         {"010-12345678", "021-87654321"}},
        {"", "0203", "0203", {"0203"}},
        {"+86 10 6552 9988 ;", "0203", "+86 10 6552 9988 ;;0203", {"+86 10 6552 9988", "0203"}},
    };
    for (const auto& c : cases) {
        for (const int field : {int(PF_FAX), int(PF_HOME_PHONE)}) {
            auto target = makeCard<CPersCard>({{kName, "张三"}, {field, c.target}});
            mergeAll<CPersCardList>(target, {{{kName, "张三"}, {field, c.source}}});
            EXPECT_EQ(c.merged, target.GetField(field)) << field << " " << c.target;
            // In the last case the target already ends with a semicolon and another is still
            // added, giving ;; which phoneFieldNumbers still reads as two numbers.
            EXPECT_EQ(c.numbers, phoneFieldNumbers(target.GetField(field))) << field;
        }
        // The company fields are checked as text only.
        for (const int field : {int(UF_FAX), int(UF_SERVICE_PHONE)}) {
            auto target = makeCard<CUnitCard>({{UF_NAME, "甲"}, {field, c.target}});
            mergeAll<CUnitCardList>(target, {{{UF_NAME, "甲"}, {field, c.source}}});
            EXPECT_EQ(c.merged, target.GetField(field)) << field << " " << c.target;
        }
    }
}

// Numbers are read from both texts the way every window reads them, and
// only those whose digits the target lacks are added.
TEST(CardMergeTest, OnlyNumbersTheTargetLacksAreAdded) {
    // Digits decide identity: 400 669 5588 is the 4006695588 already held. The separator for a new
    // number depends on the target: a blank after blank-separated numbers, and " ;" after a mobile
    // in digit groups or after semicolons. A target on separate lines is rewritten with " ;" once
    // a number is added.
    const struct Case {
        int field;
        const char* target;
        const char* source;
        const char* merged;
    } cases[] = {
        {UF_PHONE, "95588 4006695588", "95588", "95588 4006695588"},
        {UF_PHONE, "95588 4006695588", "400 669 5588 95533", "95588 4006695588 95533"},
        {UF_MOBILE, "139 1111 2222", "13911112222", "139 1111 2222"},
        {UF_MOBILE, "139 1111 2222", "13700000000 139-1111-2222", "139 1111 2222 ;13700000000"},
        {UF_PHONE, "8888 ;9999", "9999 ;7777", "8888 ;9999 ;7777"},
        {UF_PHONE, "8888\r\n9999", "9999 ;7777", "8888 ;9999 ;7777"},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CUnitCard>({{UF_NAME, "甲"}, {c.field, c.target}});
        mergeAll<CUnitCardList>(target, {{{UF_NAME, "甲"}, {c.field, c.source}}});
        EXPECT_EQ(c.merged, target.GetField(c.field)) << c.target << " + " << c.source;
    }
    auto office =
        makeCard<CPersCard>({{kName, "张三"}, {PF_PHONE, "010 6123 4567\r\n021 8765 4321"}});
    // When nothing is lacking, the line-broken text is left exactly as it was, because
    // 021-87654321 has the digits of its second line.
    mergeAll<CPersCardList>(office, {{{kName, "张三"}, {PF_PHONE, "021-87654321"}}});
    EXPECT_EQ("010 6123 4567\r\n021 8765 4321", office.GetField(PF_PHONE));
}

// A personal mobile stored with blanks is one number, as the list shows it.
TEST(CardMergeTest, PersonalMobilesAreReadAsTheListShowsThem) {
    // The blanks in 139 8888 7777 group the digits of one number, so 13988887777 adds nothing; a
    // new number follows " ;", and 137-0000-0000 matches 13700000000 by its digits.
    const struct Case {
        const char* target;
        const char* source;
        std::string_view merged;
    } cases[] = {
        {"139 8888 7777", "13988887777", "139 8888 7777"},
        {"139 8888 7777", "13700000000", "139 8888 7777 ;13700000000"},
        {"13911112222 ;13700000000", "137-0000-0000 13911112222", "13911112222 ;13700000000"},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CPersCard>({{kName, "张三"}, {kMobile, c.target}});
        mergeAll<CPersCardList>(target, {{{kName, "张三"}, {kMobile, c.source}}});
        EXPECT_EQ(c.merged, target.GetField(kMobile)) << c.target << " + " << c.source;
    }
}

// An IM account is "kind =address" and is added whole: "QQ =a" next to
// "MSN =a" is another account, "msn=A" the same one.
TEST(CardMergeTest, ImAccountsAreAddedWhole) {
    const struct Case {
        const char* target;
        const char* source;
        std::string_view merged;
    } cases[] = {
        {"MSN =a", "QQ =a", "MSN =a ;QQ =a"},
        {"MSN =a", "msn=A", "MSN =a"},
        {"MSN =a ;QQ =b", "QQ=B MSN =c", "MSN =a ;QQ =b ;MSN =c"},
        {"QQ=1", "MSN =li@y.com", "QQ=1 ;MSN =li@y.com"},
        {"", "MSN =a", "MSN =a"},
        {"MSN =a", "", "MSN =a"},
    };
    // Each case runs once on a personal card and once on a company card. Kind and address both
    // count, ignoring ASCII case and the blank before =, so QQ=B is the QQ =b already held. A new
    // account is added in the source's spelling after " ;".
    for (const Case& c : cases) {
        auto pers = makeCard<CPersCard>({{kName, "张三"}, {PF_IM, c.target}});
        mergeAll<CPersCardList>(pers, {{{kName, "张三"}, {PF_IM, c.source}}});
        EXPECT_EQ(c.merged, pers.GetField(PF_IM)) << c.target << " + " << c.source;
        auto unit = makeCard<CUnitCard>({{UF_NAME, "甲"}, {UF_IM, c.target}});
        mergeAll<CUnitCardList>(unit, {{{UF_NAME, "甲"}, {UF_IM, c.source}}});
        EXPECT_EQ(c.merged, unit.GetField(UF_IM)) << c.target << " + " << c.source;
    }
}

// The first source has no name. The second source's name 张三, with source 1, replaces zs2009 from
// source 6, so the search key is rebuilt from 张三. The state becomes E whatever it was, and the
// modified date equals getDateText(0). Folder and card id stay the target's, even though the
// nameless source carries a folder.
TEST(CardMergeTest, MergedCardIsMarkedImportantAndDated) {
    auto target = makeCard<CPersCard>({{kName, "zs2009"},
                                       {kSource, "6"},
                                       {kState, "DS"},
                                       {kFolder, "客户"},
                                       {kCardId, "LD-abcde"}});
    // The count is 2 though the first source has an empty name.
    EXPECT_EQ(2, mergeAll<CPersCardList>(
                     target, {{{kFolder, "nameless"}}, {{kName, "张三"}, {kSource, "1"}}}));
    EXPECT_EQ("E", target.GetField(kState));
    EXPECT_EQ(getDateText(0), target.GetField(kModified));
    EXPECT_EQ(makeSearchKey("张三"), target.GetField(kSearchKey));
    EXPECT_EQ("客户", target.GetField(kFolder));
    EXPECT_EQ("LD-abcde", target.GetField(kCardId));

    // Nothing to merge: the card stays exactly as it was.
    const CPersCard before = target;
    // The state is set by hand so that any merge work would show as E.
    target.SetField(kState, "D");
    CPersCardList none;
    // An empty list returns 0 and touches neither the state nor the date.
    EXPECT_EQ(0, mergePersCards(target, none));
    EXPECT_EQ("D", target.GetField(kState));
    EXPECT_EQ(before.GetField(kModified), target.GetField(kModified));
}

// Merges a source without a name and one whose name is blanks (a
// collection trims what it adds, so the blanks are set afterwards) into a
// named target; the e-mail the target ends with.
template <class Card, class List>
std::string mergeNamelessAndBlank(int nameField, int emailField, const char* blanks) {
    Card target;
    target.SetField(nameField, "甲");
    List sources;
    sources.Add(makeCard<Card>({{emailField, "none@x.cn"}}), -1);
    sources.Add(makeCard<Card>({{emailField, "blank@x.cn"}}), -1);
    sources.GetAt(1)->SetField(nameField, blanks);
    // mergeSkips holds for the card with no name and not for the one named by blanks alone.
    EXPECT_TRUE(mergeSkips(*sources.GetAt(0)));
    EXPECT_FALSE(mergeSkips(*sources.GetAt(1)));
    EXPECT_EQ(2, mergeList(target, sources));
    // Copied into a std::string before the local target goes away.
    return std::string(target.GetField(emailField));
}

// Only an empty name is passed over; a name of blanks is a name, and that
// card's data is merged like any other's.
TEST(CardMergeTest, OnlyAnEmptyNamePassesTheSourceOver) {
    // A name of two blanks for the personal card and a tab for the company card.
    EXPECT_EQ("blank@x.cn", (mergeNamelessAndBlank<CPersCard, CPersCardList>(kName, kEmail, "  ")));
    EXPECT_EQ("blank@x.cn",
              (mergeNamelessAndBlank<CUnitCard, CUnitCardList>(UF_NAME, UF_EMAIL, "\t")));
}

// Company field indexes used below.
enum : int {
    // Indexes into a company card's fields, as SetField and GetField take them.
    kUName = 0,
    kUShort = 1,
    kUAlias = 2,
    kUContact = 10,
    kUDept = 13,
    kUPos = 14,
    kUMobile = 12,
    kUAnniversaries = 24,
    kUNotes = 39,
    kUModified = 40,
    kUSearchKey = 41,
    kUState = 43,
    kUSource = 45,
};

// A differing company name stays out of the name. It fills an empty alias, or becomes a 名称: note
// when the alias is taken; a differing alias becomes a 别名: note. When the source's name wins, as
// with 甲公司 from source 1 against jia from source 6, the old name goes the same way: into the alias
// if it is free, into a note if not.
TEST(CardMergeTest, CompanyNameAndAlias) {
    struct Case {
        FieldTexts target;
        FieldTexts source;
        const char* name;
        const char* alias;
        const char* notes;
    };
    const Case cases[] = {
        {{{kUName, "甲公司"}}, {{kUName, "甲有限公司"}}, "甲公司", "甲有限公司", ""},
        {{{kUName, "甲公司"}, {kUAlias, "甲"}},
         {{kUName, "甲有限公司"}},
         "甲公司",
         "甲",
         "名称:甲有限公司"},
        {{{kUName, "jia"}, {kUSource, "6"}},
         {{kUName, "甲公司"}, {kUSource, "1"}},
         "甲公司",
         "jia",
         ""},
        {{{kUName, "jia"}, {kUSource, "6"}, {kUAlias, "甲"}},
         {{kUName, "甲公司"}, {kUSource, "1"}},
         "甲公司",
         "甲",
         "名称:jia"},
        {{{kUName, "甲公司"}, {kUAlias, "甲"}},
         {{kUName, "甲公司"}, {kUAlias, "JIA"}},
         "甲公司",
         "甲",
         "别名:JIA"},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CUnitCard>(c.target);
        EXPECT_EQ(1, mergeAll<CUnitCardList>(target, {c.source}));
        EXPECT_EQ(c.name, target.GetField(kUName));
        EXPECT_EQ(c.alias, target.GetField(kUAlias));
        EXPECT_EQ(c.notes, target.GetField(kUNotes));
    }
}

// Both cards are named 甲公司 inside the loop. A target without a contact takes the source's contact
// and position, and keeps its own department where the source has none (会计 gives way to 经理). The
// same contact adds nothing. Another contact is noted as 联系人:, with 部门: and 职务: parts after commas
// only where present. A source with no contact adds nothing.
TEST(CardMergeTest, CompanyContact) {
    struct Case {
        FieldTexts target;
        FieldTexts source;
        const char* contact;
        const char* dept;
        const char* pos;
        const char* notes;
    };
    const Case cases[] = {
        {{{kUDept, "财务部"}, {kUPos, "会计"}},
         {{kUContact, "张三"}, {kUPos, "经理"}},
         "张三",
         "财务部",
         "经理",
         ""},
        {{{kUContact, "张三"}}, {{kUContact, "张三"}, {kUDept, "销售部"}}, "张三", "", "", ""},
        {{{kUContact, "张三"}},
         {{kUContact, "李四"}, {kUDept, "销售部"}, {kUPos, "经理"}},
         "张三",
         "",
         "",
         "联系人:李四,部门:销售部,职务:经理"},
        {{{kUContact, "张三"}},
         {{kUContact, "李四"}, {kUPos, "经理"}},
         "张三",
         "",
         "",
         "联系人:李四,职务:经理"},
        {{{kUContact, "张三"}},
         {{kUContact, "李四"}, {kUDept, "销售部"}},
         "张三",
         "",
         "",
         "联系人:李四,部门:销售部"},
        {{{kUContact, "张三"}}, {{kUContact, "李四"}}, "张三", "", "", "联系人:李四"},
        {{{kUContact, "张三"}}, {{kUDept, "销售部"}}, "张三", "", "", ""},
    };
    for (const Case& c : cases) {
        auto target = makeCard<CUnitCard>(c.target);
        target.SetField(kUName, "甲公司");
        CUnitCardList list;
        auto source = makeCard<CUnitCard>(c.source);
        source.SetField(kUName, "甲公司");
        list.Add(source, -1);
        mergeUnitCards(target, list);
        EXPECT_EQ(c.contact, target.GetField(kUContact));
        EXPECT_EQ(c.dept, target.GetField(kUDept));
        EXPECT_EQ(c.pos, target.GetField(kUPos));
        EXPECT_EQ(c.notes, target.GetField(kUNotes));
    }
}

// Company mobiles are united by digits, keeping the target's 138-0000-0000. The source's
// anniversary record is appended after a blank with its leading ~ dropped, and the state D becomes
// E as on personal cards.
TEST(CardMergeTest, CompanyListsAnniversariesAndFinalFields) {
    auto target = makeCard<CUnitCard>({{kUName, "甲公司"},
                                       {kUMobile, "138-0000-0000"},
                                       {kUAnniversaries, "~$}20000101 $#成立"},
                                       {kUState, "D"}});
    EXPECT_EQ(1, mergeAll<CUnitCardList>(target, {{{kUName, "甲公司"},
                                                   {kUMobile, "13800000000 13912345678"},
                                                   {kUAnniversaries, "~$}20100101 $#上市"}}}));
    EXPECT_EQ("138-0000-0000 13912345678", target.GetField(kUMobile));
    EXPECT_EQ("~$}20000101 $#成立 $}20100101 $#上市", target.GetField(kUAnniversaries));
    EXPECT_EQ("E", target.GetField(kUState));
    EXPECT_EQ(getDateText(0), target.GetField(kUModified));
    EXPECT_EQ(makeSearchKey("甲公司"), target.GetField(kUSearchKey));
}

} // namespace
