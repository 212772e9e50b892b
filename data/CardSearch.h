#pragma once
// The searches over a whole card collection: the last-search marks ("S" and
// the display mark), the duplicate search and the birthday and colleague
// rules the relation tools test cards by. Plain C++ over the collections;
// the window commands decide what to search for and show the result.
#include "data/CardList.h"

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace cardsearch {

template <class Card>
constexpr int stateFieldOf() {
    if constexpr (std::is_same_v<Card, CPersCard>)
        return PF_STATE;
    else
        return UF_STATE;
}

// Runs work(begin, end) over [0, count) in pieces on the machine's cores,
// and returns when every piece is done. work must only touch its own range.
void parallelFor(size_t count, const std::function<void(size_t begin, size_t end)>& work);

// The cards of a collection in order, read once on the calling thread (a
// look-up by position may tidy the collection, which no worker may do).
template <class Card>
std::vector<Card*> cardsOf(CCardList<Card>& list) {
    std::vector<Card*> cards;
    cards.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i)
        if (Card* c = list.GetAt(i))
            cards.push_back(c);
    return cards;
}

// Removes every "S" from the state letters; true when it holds "D".
bool clearSearchLetter(std::string& state);

// A new last-search result: every card loses its display mark and its "S";
// each card outside the recycle bin for which found(card) holds gets mark 1
// and one "S". found sees the card without the old result's mark and letter,
// so a keyword is never found in what the last search left. It runs on
// several threads at once, and must only read the card it is given and what
// no worker writes. Returns the number of cards found.
template <class Card>
int markLastSearch(CCardList<Card>& list, const std::function<bool(const Card&)>& found) {
    constexpr int stateField = stateFieldOf<Card>();
    std::vector<Card*> cards = cardsOf(list);
    std::vector<char> hits(cards.size(), 0);
    parallelFor(cards.size(), [&](size_t begin, size_t end) {
        std::string state;
        for (size_t i = begin; i < end; ++i) {
            Card& card = *cards[i];
            card.SetMark(0);
            state.assign(card.GetField(stateField));
            const bool deleted = clearSearchLetter(state);
            if (state.size() != card.GetField(stateField).size())
                card.SetField(stateField, state);
            if (!deleted && found(card)) {
                card.SetMark(1);
                state += 'S';
                card.SetField(stateField, state);
                hits[i] = 1;
            }
        }
    });
    int count = 0;
    for (char h : hits)
        count += h;
    return count;
}

// The same over the cards with these numbers only (the cards a list shows):
// every card of the collection loses its marks first, and the cards named
// are tested whether in the recycle bin or not.
template <class Card>
int markLastSearchAmong(CCardList<Card>& list, const std::vector<int>& numbers,
                        const std::function<bool(const Card&)>& found) {
    markLastSearch<Card>(list, [](const Card&) { return false; });
    constexpr int stateField = stateFieldOf<Card>();
    std::vector<Card*> named;
    named.reserve(numbers.size());
    for (int n : numbers)
        if (Card* c = list.FindByUID(n))
            named.push_back(c);
    std::vector<char> hits(named.size(), 0);
    parallelFor(named.size(), [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            hits[i] = found(*named[i]) ? 1 : 0;
    });
    int count = 0;
    for (size_t i = 0; i < named.size(); ++i) {
        // A number listed twice marks its card once.
        if (!hits[i] || named[i]->GetMark() == 1)
            continue;
        named[i]->SetMark(1);
        named[i]->SetField(stateField, std::string(named[i]->GetField(stateField)) + "S");
        ++count;
    }
    return count;
}

// The criteria of the duplicate search; those a card kind lacks are ignored.
// A list field's criterion holds when the two cards share one of its items:
// a mobile or home phone number as it dials (sameNumberKey), an e-mail
// address or an IM account ("kind =address") ignoring case.
struct SameCardCriteria {
    bool name = false;
    bool mobile = false;
    bool email = false;
    bool im = false;
    bool company = false;   // personal cards only
    bool homePhone = false; // personal cards only
    bool idNumber = false;  // personal cards only
    bool any() const { return name || mobile || email || im || company || homePhone || idNumber; }
};

struct SameCardResult {
    int groups = 0;
    int total = 0;
};

// Marks the duplicate groups of the collection as its last-search result.
// In collection order, each card outside the recycle bin and in no group yet
// takes into its group every later card in no group yet (recycle bin or not)
// for which every chosen criterion holds; a card with a partner joins its own
// group. Each card is parsed once and candidates are found by their keys, so
// the result is that of comparing every pair, without the n² work.
// progress(i, later) is called on the calling thread as the walk comes to
// card i, in order: later is the number of later cards it is compared with
// (n - i - 1), or -1 when it is passed over (in a group already, or in the
// recycle bin).
using SameCardProgress = std::function<void(int i, int later)>;
SameCardResult findSameCards(CPersCardList& list, const SameCardCriteria& criteria,
                             const SameCardProgress& progress = {});
SameCardResult findSameCards(CUnitCardList& list, const SameCardCriteria& criteria,
                             const SameCardProgress& progress = {});

// The birthday range of the manual birthday reminder: months 1-12, days 0-31,
// the end not before the start.
struct BirthdayRange {
    bool lunar = false;
    int startMonth = 1, startDay = 0, endMonth = 12, endDay = 31;
};
// Whether a birthday field falls into the range: by its lunar month and day
// with the lunar flag, else by its solar ones; a part the text lacks is 0.
bool birthdayInRange(std::string_view birthdayField, const BirthdayRange& range);

// From a relation circle (the personal card's "他的人脉" field): the names of
// companies the person works for, and the names of colleagues.
void colleagueTexts(std::string_view relationCircle, std::vector<std::string>& companyTexts,
                    std::vector<std::string>& colleagueNames);

// A set of texts, upper-cased as the keyword tests fold them, that answers in
// time bound by the query's own length whether some text and the query hold
// one another: some text at a character boundary of the query, or the query
// at a character boundary of some text.
class TextContainment {
public:
    explicit TextContainment(std::vector<std::string> texts);
    bool twoWay(std::string_view query) const;
    // Whether the query is one of the texts.
    bool holds(std::string_view query) const;

private:
    bool someTextIn(std::string_view query) const;
    bool inSomeText(std::string_view query) const;
    std::string_view text(size_t t) const {
        return std::string_view(m_buffer).substr(m_starts[t], m_starts[t + 1] - m_starts[t]);
    }

    std::string m_buffer;          // the distinct texts back to back
    std::vector<size_t> m_starts;  // where each text starts, and the end
    std::vector<size_t> m_lengths; // the distinct lengths, shortest first
    std::vector<uint64_t> m_powers;
    std::vector<uint64_t> m_textHashes;
    std::vector<uint32_t> m_slots; // open addressing by hash: text + 1, 0 for none
    struct Suffix {
        uint64_t head; // the first eight bytes, for cheap ordering
        size_t begin, end;
    };
    // Every suffix at a character start, sorted; built at the first query
    // that needs it, as most searches are settled without.
    mutable std::unique_ptr<std::once_flag> m_suffixesBuilt = std::make_unique<std::once_flag>();
    mutable std::vector<Suffix> m_suffixes;
    void buildSuffixes() const;
};

// Find all colleagues: a card is found when it shares a company text (company,
// other titles, companies worked for) with a selected card in either
// direction of containment, when its name or alias is a colleague a selected
// card's circle names, or when its own circle names a selected card or that
// card's company. The selection is indexed once; found() reads only.
class ColleagueSearch {
public:
    explicit ColleagueSearch(const std::vector<CPersCard>& selected);

private:
    ColleagueSearch(const std::vector<CPersCard>& selected, std::future<TextContainment> fields,
                    std::future<TextContainment> names);

public:
    bool found(const CPersCard& card) const;

private:
    std::vector<std::string> m_names; // colleague names of the circles, while building
    TextContainment m_companies;      // selected cards' company texts, as keywords
    TextContainment m_colleagueNames; // upper-cased
    TextContainment m_selectedFields; // selected cards' company and titles fields
    TextContainment m_selectedNames;  // upper-cased name and alias fields
};

} // namespace cardsearch
