#pragma once
// The card collections: cards in insertion order, each with the in-memory
// number the collection gave it, and the user's own card kept apart.
#include "data/PersCard.h"
#include "data/UnitCard.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

template <class Card>
class CCardList {
public:
    CCardList() { ResetOwnCard(); }
    virtual ~CCardList() = default;
    CCardList(const CCardList&) = delete;
    CCardList& operator=(const CCardList&) = delete;

    // Adds a copy of card; number -1 takes the next number. Returns the
    // largest number given so far.
    int Add(const Card& card, int number = -1);
    // What Add does to its copy before keeping it: the search key made from
    // the name, every field trimmed. A loader runs it on its own threads and
    // hands the card over with AddPrepared, which then only keeps it.
    static void PrepareForAdd(Card& card);
    int AddPrepared(std::unique_ptr<Card> card, int number = -1);
    // Whether a card with that number was there (the first one is removed).
    bool RemoveByUID(int number);
    Card* FindByUID(int number);
    const Card* FindByUID(int number) const;
    int GetCount() const { return static_cast<int>(m_slots.size() - m_holes); }
    // The card at position 0..count-1, else none.
    Card* GetAt(int position);
    const Card* GetAt(int position) const;
    // Position of the first card with that number, or -1.
    int PositionOfUID(int number) const;
    // Positions of the cards whose name fields match text, appended in order.
    int FindAllByName(std::string_view text, std::vector<unsigned>& positions, int exact) const;
    // First matching position from start on, or -1.
    int FindNextByName(std::string_view text, int start, int exact) const;
    // Empties the collection; numbers are not given again.
    void RemoveAll();
    int GetMaxUID() const { return m_maxUID; }

    Card* GetOwnCard() { return &m_ownCard; }
    const Card* GetOwnCard() const { return &m_ownCard; }
    void SetOwnCard(const Card& card);
    void ResetOwnCard();
    void ClearMarks();

private:
    // Where the first card of a number lives, and how many cards share it.
    struct IndexEntry {
        size_t slot;
        int count;
    };

    bool nameMatches(const Card& card, std::string_view text, int exact) const;
    void compact() const;

    // Removal leaves an empty slot; positions are made whole again before the
    // next look-up by position, so that removing many cards stays linear.
    mutable std::vector<std::unique_ptr<Card>> m_slots;
    mutable size_t m_holes = 0;
    mutable std::unordered_map<int, IndexEntry> m_index;
    Card m_ownCard;
    int m_maxUID = 0;
};

class CPersCardList : public CCardList<CPersCard> {};

class CUnitCardList : public CCardList<CUnitCard> {
public:
    // The name itself when no card bears it, else the first free "%s%d".
    std::string MakeUniqueName(std::string_view name) const;
};
