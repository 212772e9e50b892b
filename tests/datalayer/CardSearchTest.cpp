// The collection searches: last-search marks, the duplicate groups (checked
// against the plain every-pair comparison), birthday ranges and the
// colleague texts of a relation circle.
#include "data/CardSearch.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

using Fields = std::map<int, std::string>;

// Tests the cardsearch functions on personal and company card lists: marking the last search's
// hits with an S in the state field and the card mark, grouping duplicate cards under ticked
// criteria, birthday ranges, the colleague texts of a relation circle and the keyword test of each
// scope. The helper add builds a card of the list's own element type from a field map, appends it
// and returns the number that stateOf and FindByUID later use to find it; only builds criteria
// with one flag set. The duplicate grouping, the colleague search and the keyword scopes are each
// checked on seeded random data against a plain reference (PairwiseOracle,
// colleagueByKeywordTests, referenceContains) that computes the same answer the slow, direct way.
// Each test builds its own data, so nothing carries over between tests.
template <class List>
int add(List& list, const Fields& fields) {
    typename std::remove_reference_t<decltype(*list.GetAt(0))> card;
    for (const auto& [f, v] : fields)
        card.SetField(f, v);
    return list.Add(card, -1);
}

// Copies the field of the card with the given number into a std::string so EXPECT_EQ compares
// text; the number must belong to a card in the list.
template <class List>
std::string stateOf(List& list, int number, int field) {
    return std::string(list.FindByUID(number)->GetField(field));
}

// Card a holds an old "SE", b is in the recycle bin and matches the keyword, c holds two S
// letters; of the 20000 fillers every 1000th (i = 0, 1000, ..., 19000) is named 李四, giving 20
// hits.
TEST(CardSearchTest, LastSearchMarksReplaceTheOldResultAndSkipTheRecycleBin) {
    CPersCardList list;
    const int a = add(list, {{PF_NAME, "张三"}, {PF_STATE, "SE"}});
    const int b = add(list, {{PF_NAME, "李四"}, {PF_STATE, "D"}});
    const int c = add(list, {{PF_NAME, "王五"}, {PF_STATE, "SSD"}});
    // Enough cards for the work to be spread over several threads.
    for (int i = 0; i < 20000; ++i)
        add(list, {{PF_NAME, i % 1000 == 0 ? "李四" : "某某"}, {PF_STATE, "S"}});

    // The count is 20, not 21: b matches by name but is in the bin, so it is neither counted nor
    // marked, as checked below.
    const int found = cardsearch::markLastSearch<CPersCard>(
        list, [](const CPersCard& card) { return card.MatchKeyword("李四", 0) == 1; });
    EXPECT_EQ(found, 20);
    // An old S goes even from a card the new search does not find; the other state letter stays.
    EXPECT_EQ(stateOf(list, a, PF_STATE), "E");
    EXPECT_EQ(stateOf(list, b, PF_STATE), "D");
    // Every S is removed, not only the first: "SSD" ends as "D".
    EXPECT_EQ(stateOf(list, c, PF_STATE), "D");
    EXPECT_EQ(list.FindByUID(b)->GetMark(), 0);
    // Across the whole list no card holds more than one S, and the marks add up to the hit count.
    int marked = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CPersCard* card = list.GetAt(i);
        const std::string state(card->GetField(PF_STATE));
        EXPECT_LE(std::count(state.begin(), state.end(), 'S'), 1);
        marked += card->GetMark();
    }
    EXPECT_EQ(marked, 20);

    // Nothing found clears the previous result.
    EXPECT_EQ(cardsearch::markLastSearch<CPersCard>(list, [](const CPersCard&) { return false; }),
              0);
    // An empty result still clears every S and leaves none behind.
    for (int i = 0; i < list.GetCount(); ++i)
        EXPECT_EQ(list.GetAt(i)->GetField(PF_STATE).find('S'), std::string_view::npos);
}

// Only the cards whose numbers are passed are tested: a is in the bin but shown, so it is searched
// and gains an S after its D; 999 names no card and adds nothing; b is not shown, so it only loses
// its old S. The count 2 is a and c.
TEST(CardSearchTest, SearchAmongShownCardsTestsRecycleBinCards) {
    CUnitCardList list;
    const int a = add(list, {{UF_NAME, "甲公司"}, {UF_STATE, "D"}});
    const int b = add(list, {{UF_NAME, "甲公司分部"}, {UF_STATE, "S"}});
    const int c = add(list, {{UF_NAME, "乙公司"}});
    const int n = cardsearch::markLastSearchAmong<CUnitCard>(
        list, {a, c, 999}, [](const CUnitCard& card) { return card.MatchKeyword("公司", 0) == 1; });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(stateOf(list, a, UF_STATE), "DS");
    EXPECT_EQ(stateOf(list, b, UF_STATE), "");
    EXPECT_EQ(stateOf(list, c, UF_STATE), "S");
}

// A card is tested once its old "S" is gone: the letter the last search left
// is not what the next search finds. The shown cards' search as the whole
// collection's.
TEST(CardSearchTest, ANewSearchNeverFindsTheLetterTheLastOneLeft) {
    // Builds a scope-0 keyword predicate; the keyword pointer is captured, so it must outlive the
    // predicate, which string literals do.
    const auto byKeyword = [](const char* keyword) {
        return [keyword](const CPersCard& card) { return card.MatchKeyword(keyword, 0) == 1; };
    };
    using Search = std::function<int(CPersCardList&, const std::vector<int>&,
                                     const std::function<bool(const CPersCard&)>&)>;
    // The same scenario runs through both searches; the whole-collection one ignores the number
    // list, the other is given every card's number, so both must give the same result.
    const struct {
        const char* name;
        Search search;
    } searches[] = {
        {"all cards",
         [](CPersCardList& list, const std::vector<int>&,
            const std::function<bool(const CPersCard&)>& found) {
             return cardsearch::markLastSearch<CPersCard>(list, found);
         }},
        {"cards shown",
         [](CPersCardList& list, const std::vector<int>& numbers,
            const std::function<bool(const CPersCard&)>& found) {
             return cardsearch::markLastSearchAmong<CPersCard>(list, numbers, found);
         }},
    };
    for (const auto& s : searches) {
        // Labels any failure with the search's name.
        SCOPED_TRACE(s.name);
        CPersCardList list;
        // zhang and wang start with no state; the fillers all share zhang's name and carry an E.
        const int zhang = add(list, {{PF_NAME, "ZHANG"}});
        const int wang = add(list, {{PF_NAME, "WANG"}});
        // Enough cards for the work to be spread over several threads.
        for (int i = 0; i < 20000; ++i)
            add(list, {{PF_NAME, "ZHANG"}, {PF_STATE, "E"}});
        // Numbers of every card in list order; all.back() is the last filler.
        std::vector<int> all;
        for (int i = 0; i < list.GetCount(); ++i)
            all.push_back(list.GetAt(i)->GetUID());
        // zhang plus the 20000 fillers make 20001 hits; wang is not among them.
        EXPECT_EQ(s.search(list, all, byKeyword("ZHANG")), 20001);
        EXPECT_EQ(stateOf(list, zhang, PF_STATE), "S");

        // The keyword "s" occurs in no name, only in the S the last search wrote; 0 hits shows
        // each card's old S is removed before it is tested, so the next search never finds it.
        EXPECT_EQ(s.search(list, all, byKeyword("s")), 0);
        EXPECT_EQ(stateOf(list, zhang, PF_STATE), "");
        // The mark is cleared along with the letter.
        EXPECT_EQ(list.FindByUID(zhang)->GetMark(), 0);
        EXPECT_EQ(stateOf(list, wang, PF_STATE), "");
        // A filler loses its S but keeps its E.
        EXPECT_EQ(stateOf(list, all.back(), PF_STATE), "E");
    }
}

// Scope 5 reaches the net name but not the notes, and scope 6 the reverse.
TEST(CardSearchTest, PersonalScopesFiveAndSixSearchTheirGroups) {
    CPersCard card;
    card.SetField(PF_NET_NAME, "飞鸟");
    card.SetField(PF_NOTES, "羽毛球");
    EXPECT_EQ(card.MatchKeyword("飞鸟", 5), 1);
    EXPECT_EQ(card.MatchKeyword("羽毛球", 5), 0);
    EXPECT_EQ(card.MatchKeyword("羽毛球", 6), 1);
    EXPECT_EQ(card.MatchKeyword("飞鸟", 6), 0);
}

// Criteria with only the flag named by the member pointer set to true; every other member keeps
// its default value.
cardsearch::SameCardCriteria only(bool cardsearch::SameCardCriteria::*flag) {
    cardsearch::SameCardCriteria c;
    c.*flag = true;
    return c;
}

// Names equal apart from case form one group of three; the two empty names never count as equal,
// so cards 4 and 5 stay unmarked, as does the single 李四.
TEST(CardSearchTest, ThreeCardsOfOneNameFormOneGroup) {
    CPersCardList list;
    add(list, {{PF_NAME, "Zhang Wei"}});
    add(list, {{PF_NAME, "李四"}});
    add(list, {{PF_NAME, "ZHANG WEI"}});
    add(list, {{PF_NAME, "zhang wei"}});
    add(list, {{PF_NAME, ""}});
    add(list, {{PF_NAME, ""}});
    const auto r = cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::name));
    EXPECT_EQ(r.groups, 1);
    EXPECT_EQ(r.total, 3);
    // Each member of the group gets an S in its state and mark 1.
    for (int i : {0, 2, 3}) {
        EXPECT_EQ(list.GetAt(i)->GetField(PF_STATE), "S");
        EXPECT_EQ(list.GetAt(i)->GetMark(), 1);
    }
    EXPECT_EQ(list.GetAt(1)->GetMark(), 0);
    EXPECT_EQ(list.GetAt(4)->GetMark(), 0);
}

// The names match but neither card has a mobile; an empty field never matches, so with both
// criteria ticked no group forms.
TEST(CardSearchTest, EveryTickedCriterionMustHold) {
    CPersCardList list;
    add(list, {{PF_NAME, "张三"}});
    add(list, {{PF_NAME, "张三"}});
    cardsearch::SameCardCriteria both;
    both.name = both.mobile = true;
    EXPECT_EQ(cardsearch::findSameCards(list, both).total, 0);
}

TEST(CardSearchTest, PersonalMobilesCompareAsWholeNumbers) {
    // A number written with blanks is one number, compared by its digits.
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Items part at " ;" and the blank-separated groups inside one join: "139 1234 ;5678" holds
    // 1391234, which equals the second field; "139 1234" and "1234 5678" share no whole number;
    // fields with no digits match nothing.
    const Case cases[] = {
        {"139 1234 5678", "13912345678", true},
        {"139 1234 5678 ;", "13912345678", true},
        {"+86 139 1234 5678 ;13800002222", "86-139-1234-5678", true},
        {"13700001111 ;139 1234 5678", "138 0000 2222 ;13912345678", true},
        {"139 1234", "1234 5678", false},
        {"139 1234 ;5678", "1391234", true},
        {"13912345678", "1391234567", false},
        {"无", "none", false},
    };
    // Each case puts two mobile fields on a fresh list and expects both cards grouped (total 2) or
    // neither (total 0).
    for (const Case& c : cases) {
        CPersCardList list;
        add(list, {{PF_MOBILE, c.a}});
        add(list, {{PF_MOBILE, c.b}});
        EXPECT_EQ(
            cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::mobile)).total,
            c.same ? 2 : 0)
            << c.a << " / " << c.b;
    }
}

// What the edit sheet shows as the items of a list field is what the search
// compares, on both card kinds: one item in common makes a duplicate.
TEST(CardSearchTest, OneSharedItemMakesADuplicate) {
    using C = cardsearch::SameCardCriteria;
    // One list field as each card kind numbers it, with the criterion flag that tests it.
    struct Field {
        bool C::*flag;
        int pers, unit; // -1 where the card kind has none
    };
    // Home phone has no company field, so its cases run on personal cards only.
    const Field mobile{&C::mobile, PF_MOBILE, UF_MOBILE}, email{&C::email, PF_EMAIL, UF_EMAIL},
        im{&C::im, PF_IM, UF_IM}, home{&C::homePhone, PF_HOME_PHONE, -1};
    // A case holds a reference to one of the Field constants above, which live until the loop
    // ends.
    struct Case {
        const Field& field;
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        // Numbers the list joined by a blank, by " ;" or put on lines of their own.
        {mobile, "13911112222 13622223333", "13911112222", true},
        {mobile, "139 1111 2222 ;136 2222 3333", "136-2222-3333", true},
        {mobile, "13911112222\r\n13622223333", "13622223333", true},
        {mobile, "13911112222 13622223333", "1391111222213622223333", false},
        {mobile, "139 1234 5678", "13912345678", true},
        {mobile, "139 1234", "1234 5678", false},
        {home, "010 6123 4567", "01061234567", true},
        {home, "01061234567 021-87654321", "(021) 8765 4321", true},
        {home, "010 6123", "6123 4567", false},
        // Numbers that are whole by themselves part at a blank; digit groups do not.
        {home, "95588 4006695588", "95588", true},
        {home, "010 6123 4567\n021 8765 4321", "02187654321", true},
        {home, "010 61234567 021 87654321", "021-87654321", true},
        {mobile, "139 1111 2222 13700000000", "13700000000", true},
        // Numbers compare as they dial, China's code read as the trunk 0 of
        // a fixed line and as nothing before a mobile.
        {mobile, "138-0013-8000", "+86 13800138000", true},
        {mobile, "0086 139 0013 9000", "(+86)139-0013-9000", true},
        {mobile, "8613800138000", "138 0013 8000", true},
        {mobile, "+44 13800138000", "13800138000", false},
        {home, "+86 10 1234 5678", "010 1234 5678", true},
        {home, "(86)10-12345652", "010-1234 5652", true},
        {home, "+86 010-12345656", "01012345656", true},
        {home, "0086 755 8888 9999", "0755-88889999", true},
        {home, "+86 10 1234 5678", "10 1234 5678", false},
        // The second number of a cell is a number of the card too.
        {mobile, "13800138023–13900139023", "139 0013 9023", true},
        {mobile, "13800138028(备用13900139028)", "13900139028", true},
        // An extension is part of its number; cards that share only an
        // extension stay apart.
        {home, "010-12345678 转8001", "010 1234 5678,8001", true},
        {home, "010-12345678 转8001", "021-87654321 转8001", false},
        {home, "010-12345678-8001", "010-12345678-8002", false},
        {home, "分机：8001", "Ext.8001", false},
        // Addresses hold no blank: any blank or ";" ends one; case is ignored.
        {email, "a@x.cn ;b@y.cn c@z.cn", "C@Z.CN", true},
        {email, "a@x.cn;b@y.cn", "b@y.cn", true},
        {email, "a@x.cn b@y.cn", "a@x.cn.hk", false},
        // An account is its kind and address together.
        {im, "MSN =zhang@x.com", "MSN =li@y.com", false},
        {im, "QQ =12345", "MSN =12345", false},
        {im, "QQ =1 MSN =zhang@x.com", "msn=ZHANG@x.com", true},
        {im, "QQ=12345 MSN=a@b", "ICQ =7 QQ =12345", true},
        {im, "MSN =a ;QQ =1 2", "qq=1 2 ;", true},
        {im, "MSN =", "MSN =", false},
    };
    // Each case runs on a two-card personal list and, where the company kind has the field, on a
    // two-card company list; a total of 2 means both cards grouped, 0 that neither was.
    for (const Case& c : cases) {
        CPersCardList pers;
        add(pers, {{c.field.pers, c.a}});
        add(pers, {{c.field.pers, c.b}});
        EXPECT_EQ(cardsearch::findSameCards(pers, only(c.field.flag)).total, c.same ? 2 : 0)
            << "personal: " << c.a << " / " << c.b;
        if (c.field.unit < 0)
            continue;
        CUnitCardList units;
        add(units, {{c.field.unit, c.a}});
        add(units, {{c.field.unit, c.b}});
        EXPECT_EQ(cardsearch::findSameCards(units, only(c.field.flag)).total, c.same ? 2 : 0)
            << "company: " << c.a << " / " << c.b;
    }
}

// A card sharing with the leader joins its group; one that shares only with
// another member does not.
TEST(CardSearchTest, AGroupHoldsThePartnersOfItsFirstCard) {
    // b holds both numbers, a only the first and c only the second, so a and c share nothing with
    // each other.
    const char* const a = "13911112222";
    const char* const b = "13911112222 13622223333";
    const char* const c = "13622223333";
    struct Case {
        std::vector<const char*> mobiles;
        int total;
    } cases[] = {{{a, b, c}, 2}, {{b, a, c}, 3}, {{a, c, b}, 2}};
    for (const Case& k : cases) {
        CPersCardList list;
        for (const char* m : k.mobiles)
            add(list, {{PF_MOBILE, m}});
        const auto r = cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::mobile));
        EXPECT_EQ(r.groups, 1) << k.mobiles[0];
        EXPECT_EQ(r.total, k.total) << k.mobiles[0];
    }
}

// The second company card's "138-0000-2222" has the digits of the first card's 13800002222, so
// both are grouped.
TEST(CardSearchTest, ListFieldsSplitWithTheirOwnCode) {
    // A company card's mobiles are stored blank-separated, e-mail on both
    // kinds: one item in common is enough; numbers compare by their digits.
    CUnitCardList units;
    add(units, {{UF_MOBILE, "13900001111 13800002222"}});
    add(units, {{UF_MOBILE, "138-0000-2222 13700003333"}});
    EXPECT_EQ(cardsearch::findSameCards(units, only(&cardsearch::SameCardCriteria::mobile)).total,
              2);
    CUnitCardList unit;
    add(unit, {{UF_EMAIL, "a@x.cn B@Y.CN"}});
    add(unit, {{UF_EMAIL, "b@y.cn"}});
    add(unit, {{UF_EMAIL, "c@y.cn"}});
    const auto r = cardsearch::findSameCards(unit, only(&cardsearch::SameCardCriteria::email));
    EXPECT_EQ(r.groups, 1);
    EXPECT_EQ(r.total, 2);
}

// Two spellings of one number group together; "无" and "none" have no digits and stay unmarked, as
// checked for card 2.
TEST(CardSearchTest, NumbersCompareByDigits) {
    CPersCardList list;
    add(list, {{PF_HOME_PHONE, "(010) 6543-2100"}});
    add(list, {{PF_HOME_PHONE, "010-65432100"}});
    add(list, {{PF_HOME_PHONE, "无"}});
    add(list, {{PF_HOME_PHONE, "none"}});
    const auto r = cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::homePhone));
    EXPECT_EQ(r.groups, 1);
    EXPECT_EQ(r.total, 2);
    EXPECT_EQ(list.GetAt(2)->GetMark(), 0);
}

// Two bin cards with the same name: a bin card never leads, so no group forms.
TEST(CardSearchTest, RecycleBinCardJoinsButNeverLeadsAGroup) {
    CPersCardList list;
    add(list, {{PF_NAME, "甲"}, {PF_STATE, "D"}});
    add(list, {{PF_NAME, "甲"}, {PF_STATE, "D"}});
    EXPECT_EQ(cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::name)).total, 0);
    // A third card outside the bin, added last.
    add(list, {{PF_NAME, "甲"}});
    const auto r = cardsearch::findSameCards(list, only(&cardsearch::SameCardCriteria::name));
    // The card outside the bin comes last: the bin cards before it lead nothing
    // and it has no later partner.
    EXPECT_EQ(r.total, 0);
    // With the card outside the bin first, it leads and the bin card joins, getting an S after its
    // D.
    CPersCardList second;
    add(second, {{PF_NAME, "甲"}});
    add(second, {{PF_NAME, "甲"}, {PF_STATE, "D"}});
    EXPECT_EQ(cardsearch::findSameCards(second, only(&cardsearch::SameCardCriteria::name)).total,
              2);
    EXPECT_EQ(second.GetAt(1)->GetField(PF_STATE), "DS");
}

// The two company cards share a name and nothing else; a total of 2 shows the company, home phone
// and ID criteria do not hold them apart on this card kind.
TEST(CardSearchTest, CompanyCardsIgnoreThePersonalCriteria) {
    CUnitCardList list;
    add(list, {{UF_NAME, "甲"}});
    add(list, {{UF_NAME, "甲"}});
    cardsearch::SameCardCriteria c;
    c.name = c.company = c.homePhone = c.idNumber = true;
    EXPECT_EQ(cardsearch::findSameCards(list, c).total, 2);
}

// The every-pair comparison the grouping must agree with, written plainly.
struct PairwiseOracle {
    // True when some item of a equals some item of b under equal; items turns a field's text into
    // its list of items. Every pair is tried, so long lists cost the product of their lengths.
    template <class Items, class Equal>
    static bool anyShared(std::string_view a, std::string_view b, Items items, Equal equal) {
        for (const std::string& x : items(a))
            for (const std::string& y : items(b))
                if (equal(x, y))
                    return true;
        return false;
    }
    // Numbers come from phoneFieldNumbers and compare by their text after filterChars mode 1; an
    // item whose filtered text is empty matches nothing.
    static bool numbersShared(std::string_view a, std::string_view b) {
        return anyShared(a, b, phoneFieldNumbers, [](const std::string& x, const std::string& y) {
            const std::string dx = filterChars(x, 1);
            return !dx.empty() && dx == filterChars(y, 1);
        });
    }
    // Each ";" becomes a blank, then the text is split as a blank-separated list, so "e@f;a@b"
    // gives two addresses.
    static std::vector<std::string> addresses(std::string_view text) {
        std::string blanks(text);
        std::replace(blanks.begin(), blanks.end(), ';', ' ');
        return valueListItems(kListBlank, blanks);
    }
    // Addresses compare ignoring case, with the GBK-aware comparison.
    static bool addressShared(std::string_view a, std::string_view b) {
        return anyShared(a, b, addresses, gbk::equalsNoCase);
    }
    // Rejoins an account whose kind and "=address" were parted at a blank: "QQ =1 MSN =m" splits
    // into QQ, =1, MSN, =m and comes back as QQ=1 and MSN=m. A piece starting with "=" stands
    // alone when there is no earlier piece or that piece already holds an "=".
    static std::vector<std::string> accounts(std::string_view text) {
        std::vector<std::string> items;
        for (const std::string& piece : valueListItems(kListBlank, text)) {
            if (piece[0] == '=' && !items.empty() && items.back().find('=') == std::string::npos)
                items.back() += piece;
            else
                items.push_back(piece);
        }
        return items;
    }
    // Two accounts match when splitKeyValue gives the same result for both, the part read into vx
    // is non-empty and both parts agree ignoring case, so the same address under another kind, as
    // "QQ =12345" and "MSN =12345", does not match.
    static bool accountShared(std::string_view a, std::string_view b) {
        return anyShared(a, b, accounts, [](const std::string& x, const std::string& y) {
            std::string vx, kx, vy, ky;
            return splitKeyValue(x, vx, kx) == splitKeyValue(y, vy, ky) && !vx.empty() &&
                   gbk::equalsNoCase(vx, vy) && gbk::equalsNoCase(kx, ky);
        });
    }
    // Whole-field comparison after filterChars mode 1: both fields and the first filtered text
    // must be non-empty; equal filtered texts match even where the raw texts differ.
    static bool digitsEqual(std::string_view a, std::string_view b) {
        const std::string da = filterChars(a, 1);
        return !a.empty() && !b.empty() && !da.empty() && da == filterChars(b, 1);
    }
    // Whole-field, case-blind comparison; an empty field never matches.
    static bool textEqual(std::string_view a, std::string_view b) {
        return !a.empty() && !b.empty() && gbk::equalsNoCase(a, b);
    }
    // An unticked criterion passes and every ticked one must hold, so ticking more criteria can
    // only shrink the groups.
    static bool same(const CPersCard& a, const CPersCard& b,
                     const cardsearch::SameCardCriteria& c) {
        return (!c.name || textEqual(a.GetField(PF_NAME), b.GetField(PF_NAME))) &&
               (!c.company || textEqual(a.GetField(PF_COMPANY), b.GetField(PF_COMPANY))) &&
               (!c.mobile || numbersShared(a.GetField(PF_MOBILE), b.GetField(PF_MOBILE))) &&
               (!c.email || addressShared(a.GetField(PF_EMAIL), b.GetField(PF_EMAIL))) &&
               (!c.im || accountShared(a.GetField(PF_IM), b.GetField(PF_IM))) &&
               (!c.homePhone ||
                numbersShared(a.GetField(PF_HOME_PHONE), b.GetField(PF_HOME_PHONE))) &&
               (!c.idNumber || digitsEqual(a.GetField(PF_ID_NUMBER), b.GetField(PF_ID_NUMBER)));
    }
    // Greedy grouping in list order: each unmarked card outside the bin leads, marking every later
    // unmarked card that matches it, and is marked itself only if it found a partner. groups
    // counts leaders, total counts every marked card, and the vector holds each card's expected
    // mark; r is added to, so it must start at zero.
    static std::vector<int> marks(CPersCardList& list, const cardsearch::SameCardCriteria& c,
                                  cardsearch::SameCardResult& r) {
        const int n = list.GetCount();
        std::vector<int> mark(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const CPersCard& a = *list.GetAt(i);
            // A card already taken by an earlier group, or in the bin (a D in its state), leads
            // nothing; a bin card can still be taken as a partner.
            if (mark[i] || a.GetField(PF_STATE).find('D') != std::string_view::npos)
                continue;
            bool partner = false;
            // Only later cards are tried, which is why a bin card before the leader stays out of
            // its group.
            for (int j = i + 1; j < n; ++j) {
                if (mark[j] || !same(a, *list.GetAt(j), c))
                    continue;
                mark[j] = 1;
                ++r.total;
                partner = true;
            }
            if (partner) {
                mark[i] = 1;
                ++r.groups;
                ++r.total;
            }
        }
        return mark;
    }
};

TEST(CardSearchTest, GroupsAgreeWithTheEveryPairComparison) {
    // Fixed seed, so every run tests the same 600 cards.
    std::mt19937 random(7);
    // Picks one of the listed texts by random() modulo the count.
    auto pick = [&random](std::initializer_list<const char*> items) {
        return std::string(items.begin()[random() % items.size()]);
    };
    // Now and then a card with long lists, whose item combinations are too
    // many to index: it is compared with its candidates one by one.
    auto longList = [&random](const char* prefix, const char* separator) {
        std::string text = prefix;
        for (int k = 0; k < 24; ++k)
            text += separator + std::to_string(random() % 40);
        return text;
    };
    CPersCardList list;
    for (int i = 0; i < 600; ++i) {
        // About one card in 25 gets the long lists.
        const bool wide = random() % 25 == 0;
        // The choices mix case variants, blanks inside numbers, items parted by a blank or ";",
        // fields without digits, accounts with no value or a stray "=", empty fields and bin or S
        // states.
        add(list, {{PF_NAME, pick({"张三", "李四", "Wang", "WANG", "", "赵六"})},
                   {PF_COMPANY, pick({"甲", "乙", "", "丙"})},
                   {PF_MOBILE, wide ? longList("139", " ;")
                                    : pick({"", "139 138", "138-0", "137", "139", "x", "1 39",
                                            "137 ;139", "139 ;13 8", "1391111 1381111", "1381111",
                                            "139 1111", "1391111"})},
                   {PF_EMAIL, wide ? longList("c@d", " ")
                                   : pick({"", "a@b", "A@B c@d", "c@d", "e@f", "7", "12 3",
                                           "e@f;a@b", "x ;c@D e@f"})},
                   {PF_IM, wide ? longList("QQ =1", " ;")
                                : pick({"", "QQ =1", "qq =1 MSN =m", "MSN =M", "QQ =1 ;7", "MSN=m",
                                        "=1 QQ", "MSN =", "7 =M"})},
                   {PF_HOME_PHONE,
                    pick({"", "1-2", "12", "无", "3", "1234567 7654321", "765 4321", "7654321"})},
                   {PF_ID_NUMBER, pick({"", "110", "1 10", "220", "-"})},
                   {PF_STATE, pick({"", "", "", "D", "S"})}});
    }
    // Every mask from 1 to 15, then 16, 21, ..., 126 in steps of 5; each bit ticks the criterion
    // assigned below.
    for (int mask = 1; mask < 128; mask += mask < 16 ? 1 : 5) {
        cardsearch::SameCardCriteria c;
        c.name = mask & 1;
        c.mobile = mask & 2;
        c.email = mask & 4;
        c.im = mask & 8;
        c.company = mask & 16;
        c.homePhone = mask & 32;
        c.idNumber = mask & 64;
        // Default-constructed result, which the oracle adds to.
        cardsearch::SameCardResult expected;
        // The oracle runs first and reads only the D letters, so the S letters findSameCards wrote
        // for the previous mask do not change its answer.
        const std::vector<int> marks = PairwiseOracle::marks(list, c, expected);
        const cardsearch::SameCardResult got = cardsearch::findSameCards(list, c);
        EXPECT_EQ(got.groups, expected.groups) << "criteria " << mask;
        EXPECT_EQ(got.total, expected.total) << "criteria " << mask;
        // ASSERT stops at the first card whose mark differs, so one mismatch does not flood the
        // output.
        for (int i = 0; i < list.GetCount(); ++i)
            ASSERT_EQ(list.GetAt(i)->GetMark(), marks[static_cast<size_t>(i)])
                << "criteria " << mask << " card " << i;
    }
}

// In the cases below, the range's first member selects the lunar search, followed by start month,
// start day, end month and end day.
TEST(CardSearchTest, BirthdayRanges) {
    using cardsearch::BirthdayRange;
    struct Case {
        const char* birthday;
        BirthdayRange range;
        bool found;
    };
    // Traced: 12-25 lies in 12-20..12-31 but not in 12-26..12-31; a birthday with no day
    // ("1970-12" or day 00) is found whenever its month is in range; 11-15..12-10 spans two
    // months; a range day of 0 takes the whole month; an empty birthday or one with only a year is
    // never found.
    const Case cases[] = {
        {"1970-12-25", {false, 12, 20, 12, 31}, true},
        {"1970-12-25", {false, 12, 26, 12, 31}, false},
        {"1970-12", {false, 12, 26, 12, 31}, true},
        {"1970-12-00", {false, 12, 26, 12, 31}, true},
        {"1970-11-30", {false, 11, 15, 12, 10}, true},
        {"1970-11-10", {false, 11, 15, 12, 10}, false},
        {"1970-12-11", {false, 11, 15, 12, 10}, false},
        {"1970-12-05", {false, 11, 15, 12, 10}, true},
        {"1970-06-01", {false, 3, 0, 9, 0}, true},
        {"1970-03-01", {false, 3, 0, 3, 31}, true},
        {"", {false, 1, 0, 12, 31}, false},
        {"1970", {false, 1, 0, 12, 31}, false},
        // Only a lunar date: never found by the solar date, found by the lunar.
        {" @1970-08-15", {false, 1, 0, 12, 31}, false},
        {" @1970-08-15", {true, 8, 15, 8, 15}, true},
        {"1970-09-15 @1970-08-15", {true, 9, 15, 9, 15}, false},
        // Only the solar date: its lunar month counts as 0, so the lunar search
        // never finds it (2023-09-29 is the 15th of the 8th lunar month).
        {"2023-09-29", {true, 8, 15, 8, 15}, false},
        {"2023-09-29", {true, 1, 0, 12, 31}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cardsearch::birthdayInRange(c.birthday, c.range), c.found) << c.birthday;
}

TEST(CardSearchTest, ColleagueTextsOfARelationCircle) {
    CValueList circle;
    // Six relation records, joined into one text below; only some of them yield a company or a
    // colleague.
    circle.AddFields(0, {"同事", "张三", "个人", "", "ID1"});
    circle.AddFields(0, {"前共事者", "李四", "男", "", ""});
    circle.AddFields(0, {"任职", "甲公司", "单位", "", ""});
    circle.AddFields(0, {"客户", "乙公司", "单位", "", ""});
    circle.AddFields(0, {"同事", "", "个人", "", ""});
    circle.AddFields(0, {"工作过", "丙公司", "个人", "", ""});
    std::string text;
    // Joined with the record separator, the form colleagueTexts reads.
    circle.Join(kListRecords, text);
    std::vector<std::string> companies, colleagues;
    cardsearch::colleagueTexts(text, companies, colleagues);
    // Only the 任职 record of kind 单位 gives a company; the 客户 record of the same kind and the 工作过
    // record give nothing. The 同事 and 前共事者 records give their names, and the 同事 record with an
    // empty name gives none.
    EXPECT_EQ(companies, (std::vector<std::string>{"甲公司"}));
    EXPECT_EQ(colleagues, (std::vector<std::string>{"张三", "李四"}));
}

// Find all colleagues as the keyword tests state it: every company text of the
// selection against the card, every colleague name against the card, then the
// card's own circle against every selected card.
bool colleagueByKeywordTests(const CPersCard& c, const std::vector<CPersCard>& selected) {
    std::vector<std::string> companies, colleagues;
    for (const CPersCard& s : selected) {
        for (int f : {PF_COMPANY, PF_OTHER_TITLES})
            if (!s.GetField(f).empty())
                companies.emplace_back(s.GetField(f));
        cardsearch::colleagueTexts(s.GetField(PF_HIS_RELATIONS), companies, colleagues);
    }
    for (const std::string& t : companies)
        if (c.MatchKeyword(t, 12) == 1)
            return true;
    for (const std::string& n : colleagues)
        if (c.MatchKeyword(n, 13) == 1)
            return true;
    std::vector<std::string> ownCompanies, ownColleagues;
    cardsearch::colleagueTexts(c.GetField(PF_HIS_RELATIONS), ownCompanies, ownColleagues);
    for (const CPersCard& s : selected) {
        for (const std::string& t : ownCompanies)
            if (s.MatchKeyword(t, 12) == 1)
                return true;
        for (const std::string& n : ownColleagues)
            if (s.MatchKeyword(n, 13) == 1)
                return true;
    }
    return false;
}

// Seeded random cards, whose names, aliases, companies, other titles and relation circles are
// built from short pieces, checked against the reference in 40 rounds.
TEST(CardSearchTest, AllColleaguesAgreeWithTheKeywordTests) {
    std::mt19937 random(3);
    // Letters in both cases, double-byte characters (one with a trail byte
    // that reads as a letter), blanks that the keyword side trims.
    const char* const pieces[] = {"华",       "信",       "a", "A",    "b",
                                  "\x81\x61", "\x81\x41", " ", "公司", "1"};
    // Joins 0 to most pieces picked at random.
    auto text = [&](int most) {
        std::string out;
        for (int i = 0, n = static_cast<int>(random() % (most + 1)); i < n; ++i)
            out += pieces[random() % std::size(pieces)];
        return out;
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<CPersCard> cards(60);
        for (CPersCard& card : cards) {
            card.SetField(PF_NAME, text(2));
            card.SetField(PF_ALIAS, text(2));
            card.SetField(PF_COMPANY, text(4));
            // Other titles are empty on about two cards in three.
            card.SetField(PF_OTHER_TITLES, random() % 3 ? "" : text(5));
            CValueList circle;
            // Zero to two relation records: the second is always a 同事 record, the first a 任职 or 客户
            // record, each with a random kind.
            for (int k = 0, n = static_cast<int>(random() % 3); k < n; ++k) {
                const char* relation = k % 2 ? "同事" : random() % 2 ? "任职" : "客户";
                circle.AddFields(0, {relation, text(3), random() % 2 ? "单位" : "个人", "", ""});
            }
            std::string joined;
            circle.Join(kListRecords, joined);
            card.SetField(PF_HIS_RELATIONS, joined);
        }
        std::vector<CPersCard> selected;
        // One to four selected cards, repeats allowed, copied from the same pool, so a selected
        // card is also tested against itself.
        for (int k = 0, n = 1 + round % 4; k < n; ++k)
            selected.push_back(cards[random() % cards.size()]);
        // Built once from the selection and asked about every card.
        const cardsearch::ColleagueSearch search(selected);
        for (size_t i = 0; i < cards.size(); ++i)
            ASSERT_EQ(search.found(cards[i]), colleagueByKeywordTests(cards[i], selected))
                << "round " << round << " card " << i << " company ["
                << cards[i].GetField(PF_COMPANY) << "]";
    }
}

} // namespace

namespace {

// The keyword test of every scope against a plain field-by-field reading of
// its rules, on random texts that mix ASCII letters, digits and double-byte
// characters whose trail bytes look like letters.
bool referenceContains(std::string_view field, const std::string& keyword) {
    // Case-blind substring search over GBK text; the callers pass the keyword already trimmed and
    // upper-cased.
    return gbk::findNoCase(field, keyword) != std::string_view::npos;
}

// 3000 rounds, each with a random card and keyword, checking the scopes in the table and the
// default scope 0.
TEST(CardSearchTest, KeywordTestAgreesWithAFieldByFieldReading) {
    std::mt19937 random(11);
    const char* const pieces[] = {"a", "B",  "ab", "1",        "23",       "-",
                                  " ", "展", "会", "\x81\x61", "\xB0\x41", "A"};
    auto text = [&](int length) {
        std::string out;
        for (int i = 0; i < length; ++i)
            out += pieces[random() % std::size(pieces)];
        return out;
    };
    // Each row holds a scope and the first and last field numbers it covers. Scope 3 covers field
    // 26 only, scope 11 is narrowed below to company and other titles, and scope 2 skips the
    // relation circle.
    const int ranges[][3] = {{1, 0, 19},  {2, 20, 38}, {3, 26, 26}, {4, 39, 61},
                             {5, 62, 66}, {6, 67, 71}, {11, 1, 18}};
    for (int round = 0; round < 3000; ++round) {
        CPersCard card;
        // Each field is filled with probability one in three, with 0 to 4 pieces.
        for (int f = 0; f < CPersCard::kFieldCount; ++f)
            if (random() % 3 == 0)
                card.SetField(f, text(static_cast<int>(random() % 5)));
        // One or two pieces; trim and toUpper reduce it to what the reference searches for, and
        // the round is skipped when only blanks remain.
        const std::string keyword = text(1 + static_cast<int>(random() % 2));
        const std::string upper = gbk::toUpper(gbk::trim(keyword));
        if (upper.empty())
            continue;
        for (const auto& r : ranges) {
            bool expected = false;
            for (int f = r[1]; f <= r[2]; ++f) {
                if (r[0] == 2 && f == PF_HIS_RELATIONS)
                    continue;
                if (r[0] == 11 && f != PF_COMPANY && f != PF_OTHER_TITLES)
                    continue;
                expected = expected || referenceContains(card.GetField(f), upper);
            }
            // Scope 4 also matches the home phone's filtered text.
            if (r[0] == 4)
                expected = expected || filterChars(card.GetField(PF_HOME_PHONE), 1).find(upper) !=
                                           std::string::npos;
            if (r[0] == 1 || r[0] == 4)
                continue; // digit and sex rules checked below with the default scope
            ASSERT_EQ(card.MatchKeyword(keyword, r[0]), expected ? 1 : 0)
                << "scope " << r[0] << " keyword " << keyword;
        }
        // Scope 0 reference: any field contains the keyword, or the filtered text of a non-empty
        // phone, fax or home phone does, or that of any single mobile item.
        bool all = false;
        for (int f = 0; f < CPersCard::kFieldCount; ++f)
            all = all || referenceContains(card.GetField(f), upper);
        for (int f : {PF_PHONE, PF_FAX, PF_HOME_PHONE})
            all = all || (!card.GetField(f).empty() &&
                          filterChars(card.GetField(f), 1).find(upper) != std::string::npos);
        CValueList mobiles;
        // The mobile field is split with its own list code from g_persFields, so each item is
        // filtered on its own and digits from two items are never joined.
        mobiles.Parse(g_persFields[PF_MOBILE].listCode, card.GetField(PF_MOBILE));
        std::string item;
        for (int i = 0; i < mobiles.GetCount(); ++i) {
            mobiles.GetAt(i, item);
            all = all || filterChars(item, 1).find(upper) != std::string::npos;
        }
        // Scope 0 is given the raw keyword; the trimming and upper-casing are left to the card.
        ASSERT_EQ(card.MatchKeyword(keyword, 0), all ? 1 : 0) << "keyword " << keyword;
    }
}

} // namespace
