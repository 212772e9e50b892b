/*
 * Tests the personal and company card lists. Add hands out rising numbers and stores trimmed
 * copies with a fresh search key. Cards can be found by number, position or name, and each list
 * keeps an own card apart from its entries. The lists can also build unique names and clear marks.
 * The last test drives many random adds, removals and look-ups against a plain vector model,
 * checking numbers and positions throughout.
 */
#include "data/CardList.h"
#include "data/DataHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a card with its name in field 0, which reads back as the name field. Only when aliasField
// is zero or more is a second field set, which the search tests use for aliases.
template <class Card>
Card named(std::string_view name, int aliasField = -1, std::string_view alias = {}) {
    Card card;
    card.SetField(0, name);
    if (aliasField >= 0)
        card.SetField(aliasField, alias);
    return card;
}

TEST(CardListTest, NumbersRiseAndAreNotReused) {
    CPersCardList list;
    // Add returns the largest number handed out so far. Removing a card, even with RemoveAll,
    // never lowers it, so after the third card is removed the next is 4, and after clearing the
    // list the next is 5. RemoveByUID returns how many cards it removed.
    EXPECT_EQ(1, list.Add(named<CPersCard>("a")));
    EXPECT_EQ(2, list.Add(named<CPersCard>("b")));
    EXPECT_EQ(3, list.Add(named<CPersCard>("c")));
    EXPECT_EQ(1, list.RemoveByUID(3));
    EXPECT_EQ(4, list.Add(named<CPersCard>("d")));
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(nullptr, list.FindByUID(1));
    EXPECT_EQ(5, list.Add(named<CPersCard>("e")));
    EXPECT_EQ(5, list.GetAt(0)->GetUID());

    // Explicit numbers raise the largest one but never lower it.
    EXPECT_EQ(10, list.Add(named<CPersCard>("ten"), 10));
    EXPECT_EQ(10, list.Add(named<CPersCard>("seven"), 7));
    EXPECT_EQ("seven", list.FindByUID(7)->GetField(PF_NAME));
    EXPECT_EQ(11, list.Add(named<CPersCard>("next")));
}

TEST(CardListTest, SharedNumberReachesTheFirstCard) {
    CUnitCardList list;
    // Numbers may be shared. FindByUID returns the earliest card in list order, and each
    // RemoveByUID call removes only one card, so the second call reaches the second card and the
    // third finds nothing.
    list.Add(named<CUnitCard>("first"), 7);
    list.Add(named<CUnitCard>("other"), 8);
    list.Add(named<CUnitCard>("second"), 7);
    EXPECT_EQ("first", list.FindByUID(7)->GetField(UF_NAME));
    EXPECT_EQ(1, list.RemoveByUID(7));
    EXPECT_EQ("second", list.FindByUID(7)->GetField(UF_NAME));
    EXPECT_EQ(1, list.RemoveByUID(7));
    EXPECT_EQ(nullptr, list.FindByUID(7));
    EXPECT_EQ(0, list.RemoveByUID(7));
    ASSERT_EQ(1, list.GetCount());
    EXPECT_EQ("other", list.GetAt(0)->GetField(UF_NAME));
    EXPECT_EQ(nullptr, list.GetAt(1));
}

TEST(CardListTest, AddStoresATrimmedCopyWithItsSearchKey) {
    CPersCardList list;
    CPersCard card = named<CPersCard>("  Li Lei ");
    card.SetField(PF_NOTES, "\tnote\r\n");
    card.SetField(PF_SEARCH_KEY, "stale");
    card.SetMark(1);
    // The list stores a copy: whitespace such as spaces, tabs and CR LF is trimmed from the
    // fields, the search key is rebuilt from the untrimmed name and the mark is cleared. The card
    // passed in keeps number 0 and its text.
    list.Add(card);
    CPersCard* stored = list.FindByUID(1);
    ASSERT_NE(nullptr, stored);
    ASSERT_NE(&card, stored);
    EXPECT_EQ("Li Lei", stored->GetField(PF_NAME));
    EXPECT_EQ("note", stored->GetField(PF_NOTES));
    EXPECT_EQ(makeSearchKey("  Li Lei "), stored->GetField(PF_SEARCH_KEY));
    EXPECT_EQ(0, stored->GetMark());
    EXPECT_EQ(0, card.GetUID());
    EXPECT_EQ("  Li Lei ", card.GetField(PF_NAME));

    // Assigning an edited copy over the stored card keeps its number.
    CPersCard edited = *stored;
    edited.SetField(PF_NAME, "Han Meimei");
    *stored = edited;
    EXPECT_EQ("Han Meimei", list.FindByUID(1)->GetField(PF_NAME));

    CUnitCardList units;
    units.Add(named<CUnitCard>("ABC"));
    EXPECT_EQ(makeSearchKey("ABC"), units.GetAt(0)->GetField(UF_SEARCH_KEY));
}

TEST(CardListTest, OwnCardKeepsItsMarker) {
    CPersCardList pers;
    // The own card holds kOwnCardMarker in its relation field even when SetOwnCard is given
    // another value. It is never counted or searched as an entry, survives RemoveAll and loses its
    // name only through ResetOwnCard.
    EXPECT_EQ(kOwnCardMarker, pers.GetOwnCard()->GetField(PF_MY_RELATION));
    CPersCard me = named<CPersCard>("我");
    me.SetField(PF_MY_RELATION, "客户");
    pers.SetOwnCard(me);
    EXPECT_EQ(kOwnCardMarker, pers.GetOwnCard()->GetField(PF_MY_RELATION));
    EXPECT_EQ("我", pers.GetOwnCard()->GetField(PF_NAME));
    EXPECT_EQ(0, pers.GetCount());
    EXPECT_EQ(-1, pers.FindNextByName("我", 0, 1));
    pers.RemoveAll();
    EXPECT_EQ("我", pers.GetOwnCard()->GetField(PF_NAME));
    pers.ResetOwnCard();
    EXPECT_EQ("", pers.GetOwnCard()->GetField(PF_NAME));
    EXPECT_EQ(kOwnCardMarker, pers.GetOwnCard()->GetField(PF_MY_RELATION));

    CUnitCardList units;
    units.SetOwnCard(named<CUnitCard>("本公司"));
    EXPECT_EQ(kOwnCardMarker, units.GetOwnCard()->GetField(UF_MY_RELATION));
}

TEST(CardListTest, FindByName) {
    CPersCardList list;
    list.Add(named<CPersCard>("Wang", PF_ALIAS, "LI-01"));
    list.Add(named<CPersCard>("Holi"));
    list.Add(named<CPersCard>("li"));
    struct Case {
        std::string text;
        int exact;
        std::vector<unsigned> positions;
    };
    // Exact 0 matches any part of a name or alias, ignoring case, so "li" finds "LI-01", "Holi"
    // and "li". Exact 1 needs the whole text, still ignoring case. A trailing blank or empty text
    // finds nothing.
    const Case cases[] = {
        {"li", 0, {0, 1, 2}}, {"li", 1, {2}}, {"LI-01", 1, {0}},
        {"li ", 1, {}},       {"", 0, {}},    {"wang", 1, {0}},
    };
    for (const Case& c : cases) {
        // The preset 99 shows that FindAllByName appends positions and returns only how many it
        // found. The entry is erased before the positions are compared.
        std::vector<unsigned> positions{99};
        EXPECT_EQ(static_cast<int>(c.positions.size()),
                  list.FindAllByName(c.text, positions, c.exact))
            << c.text;
        positions.erase(positions.begin());
        EXPECT_EQ(c.positions, positions) << c.text;
    }
    // The arguments are text, start position and exactness. Starting at 1 finds "Holi" at position
    // 1, and starting at 3, past the end, finds nothing.
    EXPECT_EQ(1, list.FindNextByName("li", 1, 0));
    EXPECT_EQ(-1, list.FindNextByName("li", 3, 0));
    EXPECT_EQ(-1, list.FindNextByName("Zhao", 0, 1));
}

TEST(CardListTest, CompanyNamesAndUniqueName) {
    CUnitCardList list;
    CUnitCard first = named<CUnitCard>("甲公司");
    list.Add(first);
    list.Add(named<CUnitCard>("甲公司1"));
    // With "甲公司" and "甲公司1" taken, the next free suffix is 2, and an unused name comes back
    // unchanged.
    EXPECT_EQ("甲公司2", list.MakeUniqueName("甲公司"));
    EXPECT_EQ("乙公司", list.MakeUniqueName("乙公司"));

    CUnitCard other = named<CUnitCard>("Other");
    other.SetField(UF_SHORT_NAME, "ABC2");
    other.SetField(UF_ALIAS, "abc");
    list.Add(other);
    list.Add(named<CUnitCard>("ABC1"));
    // Short names and aliases count as taken, ignoring case: "abc" blocks "ABC" and "ABC2" blocks
    // suffix 2, so the next free name is "ABC3". The exact search finds "abc2" through the short
    // name at position 2.
    EXPECT_EQ("ABC3", list.MakeUniqueName("ABC"));
    EXPECT_EQ(2, list.FindNextByName("abc2", 0, 1));
}

TEST(CardListTest, ClearMarks) {
    CPersCardList list;
    list.Add(named<CPersCard>("a"));
    list.Add(named<CPersCard>("b"));
    // One mark is set through a position and one through a number, and ClearMarks clears both.
    list.GetAt(0)->SetMark(1);
    list.FindByUID(2)->SetMark(1);
    list.ClearMarks();
    EXPECT_EQ(0, list.GetAt(0)->GetMark());
    EXPECT_EQ(0, list.GetAt(1)->GetMark());
}

// Adds, removals and look-ups in random order against a plain vector: the
// number index and the positions must always agree with it.
TEST(CardListTest, IndexFollowsEveryChange) {
    // The fixed seed makes each run repeat the same steps. Ops 0 to 3 add with the next number, op
    // 4 adds with a chosen number, ops 5 to 7 remove, and ops 8 and 9 check a position.
    std::mt19937 random(20110325);
    CPersCardList list;
    std::vector<std::pair<int, std::string>> model;
    int largest = 0;
    int serial = 0;
    for (int step = 0; step < 4000; ++step) {
        const int op = static_cast<int>(random() % 10);
        if (op < 5) {
            const std::string name = "n" + std::to_string(serial++);
            int number = -1;
            if (op == 4)
                number = static_cast<int>(random() % (largest + 5)) + 1;
            const int result = list.Add(named<CPersCard>(name), number);
            const int given = number == -1 ? largest + 1 : number;
            largest = std::max(largest, given);
            ASSERT_EQ(largest, result);
            model.emplace_back(given, name);
        } else if (op < 8 && !model.empty()) {
            // The model erases its first entry with that number, as the list removes its earliest
            // card with it.
            const int number = model[random() % model.size()].first;
            ASSERT_EQ(1, list.RemoveByUID(number));
            const auto it = std::find_if(model.begin(), model.end(),
                                         [&](const auto& e) { return e.first == number; });
            model.erase(it);
        } else if (!model.empty()) {
            const size_t pos = random() % model.size();
            ASSERT_EQ(model[pos].second, list.GetAt(static_cast<int>(pos))->GetField(PF_NAME));
        }
        ASSERT_EQ(static_cast<int>(model.size()), list.GetCount());
        if (step % 97 == 0) {
            for (size_t i = 0; i < model.size(); ++i) {
                // A shared number must reach the first model entry holding it, both by FindByUID
                // and by PositionOfUID.
                const auto first = std::find_if(model.begin(), model.end(), [&](const auto& e) {
                    return e.first == model[i].first;
                });
                ASSERT_EQ(first->second, list.FindByUID(model[i].first)->GetField(PF_NAME));
                ASSERT_EQ(first - model.begin(), list.PositionOfUID(model[i].first));
                ASSERT_EQ(model[i].second, list.GetAt(static_cast<int>(i))->GetField(PF_NAME));
            }
        }
    }
    // A number above every one given matches no card, so nothing is removed and no position is
    // found.
    EXPECT_EQ(0, list.RemoveByUID(largest + 1));
    EXPECT_EQ(-1, list.PositionOfUID(largest + 1));
}

} // namespace
