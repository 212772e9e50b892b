/*
 * Keeps cards in owned slots in insertion order. A hash index maps each number to the slot of its
 * first card and to the count of cards that share that number. A removal only empties its slot and
 * counts a hole. compact closes the holes later: before any look-up by position, before any scan
 * by name, and when an add finds holes making up half the slots. Look-ups by number read the index
 * directly, because an empty slot never moves a card.
 */
#include "data/CardList.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"

#include <utility>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Writes the field back only when its first or last byte is blank, so fields that need no trimming
// are not copied through SetField.
void trimField(CardFieldStore& card, int index) {
    const std::string_view text = card.GetField(index);
    if (!text.empty() && (isBlank(text.front()) || isBlank(text.back())))
        card.SetField(index, gbk::trim(text));
}

} // namespace

template <class Card>
void CCardList<Card>::PrepareForAdd(Card& card) {
    // The key is made from the name as given, before the trimming.
    card.SetField(Card::Schema().searchKeyField, makeSearchKey(card.GetField(0)));
    // Every field is trimmed, the search key just written among them.
    for (int i = 0; i < card.FieldCount(); ++i)
        trimField(card, i);
}

template <class Card>
int CCardList<Card>::Add(const Card& card, int number) {
    // Works on a copy, so the caller's card is never changed.
    auto copy = std::make_unique<Card>(card);
    PrepareForAdd(*copy);
    return AddPrepared(std::move(copy), number);
}

template <class Card>
int CCardList<Card>::AddPrepared(std::unique_ptr<Card> card, int number) {
    // Example: with m_maxUID at 7, number -1 gives 8. A given 10 raises the maximum to 10, and the
    // next -1 then gives 11. A given 3 leaves the maximum at 7. The return value is this maximum,
    // not the card's own number.
    if (number == -1)
        number = ++m_maxUID;
    else if (number > m_maxUID)
        m_maxUID = number;
    card->m_uid = number;
    card->m_mark = 0;

    // Many removals in a row leave many holes; close them before growing.
    if (m_holes > 0 && m_holes >= m_slots.size() / 2)
        compact();
    // Compaction has to come first, because it moves cards down and the new card's slot is the
    // size after it.
    const size_t slot = m_slots.size();
    m_slots.push_back(std::move(card));
    // A number that is already present keeps the slot of its first card and only its count grows.
    // Two cards numbered 5 give {first slot, 2}.
    auto [it, added] = m_index.try_emplace(number, IndexEntry{slot, 0});
    ++it->second.count;
    return m_maxUID;
}

template <class Card>
bool CCardList<Card>::RemoveByUID(int number) {
    const auto it = m_index.find(number);
    if (it == m_index.end())
        return false;
    const size_t slot = it->second.slot;
    // Later cards with the same number lie after the first in slot order, and compaction keeps
    // that order, so a forward scan past the empty slots reaches the next one.
    if (it->second.count > 1) {
        // Rare: numbers given by the caller twice. The next one takes over.
        size_t next = slot + 1;
        while (!m_slots[next] || m_slots[next]->m_uid != number)
            ++next;
        it->second.slot = next;
        --it->second.count;
    } else {
        m_index.erase(it);
    }
    // The slot is emptied, not erased, so later slots and the index stay valid until compact runs.
    m_slots[slot].reset();
    ++m_holes;
    return true;
}

template <class Card>
const Card* CCardList<Card>::FindByUID(int number) const {
    const auto it = m_index.find(number);
    // No compaction is needed here, because holes never shift a card and the stored slot still
    // holds it.
    return it == m_index.end() ? nullptr : m_slots[it->second.slot].get();
}

template <class Card>
Card* CCardList<Card>::FindByUID(int number) {
    return const_cast<Card*>(std::as_const(*this).FindByUID(number));
}

template <class Card>
const Card* CCardList<Card>::GetAt(int position) const {
    // Compacting first makes slot index equal to position, so a position counts live cards only.
    compact();
    if (position < 0 || static_cast<size_t>(position) >= m_slots.size())
        return nullptr;
    return m_slots[static_cast<size_t>(position)].get();
}

template <class Card>
Card* CCardList<Card>::GetAt(int position) {
    return const_cast<Card*>(std::as_const(*this).GetAt(position));
}

template <class Card>
int CCardList<Card>::PositionOfUID(int number) const {
    // After compaction, the slot of a number's first card is also its position.
    compact();
    const auto it = m_index.find(number);
    return it == m_index.end() ? -1 : static_cast<int>(it->second.slot);
}

template <class Card>
bool CCardList<Card>::nameMatches(const Card& card, std::string_view text, int exact) const {
    // A nonzero exact asks for equality ignoring case, and zero asks for a substring ignoring
    // case. A match in any one of the schema's name fields is enough.
    for (int index : Card::Schema().nameFields) {
        const std::string_view field = card.GetField(index);
        if (exact ? gbk::equalsNoCase(field, text)
                  : gbk::findNoCase(field, text) != std::string::npos)
            return true;
    }
    return false;
}

template <class Card>
int CCardList<Card>::FindAllByName(std::string_view text, std::vector<unsigned>& positions,
                                   int exact) const {
    // An empty text names no card (it would match every card without alias).
    if (text.empty())
        return 0;
    compact();
    // Positions are appended and the vector is never cleared; found counts only this call's hits.
    int found = 0;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (nameMatches(*m_slots[i], text, exact)) {
            positions.push_back(static_cast<unsigned>(i));
            ++found;
        }
    }
    return found;
}

template <class Card>
int CCardList<Card>::FindNextByName(std::string_view text, int start, int exact) const {
    if (text.empty() || start < 0)
        return -1;
    compact();
    // A start past the last position makes the loop run zero times, so the result is -1.
    for (size_t i = static_cast<size_t>(start); i < m_slots.size(); ++i)
        if (nameMatches(*m_slots[i], text, exact))
            return static_cast<int>(i);
    return -1;
}

template <class Card>
void CCardList<Card>::RemoveAll() {
    // m_maxUID is kept, so numbers given before are not handed out again. The own card is left as
    // it is.
    m_slots.clear();
    m_index.clear();
    m_holes = 0;
}

template <class Card>
void CCardList<Card>::SetOwnCard(const Card& card) {
    // The marker is set after the copy, so it overrides whatever the copied card held in that
    // field.
    m_ownCard.CopyFields(card);
    m_ownCard.SetField(Card::Schema().ownMarkField, kOwnCardMarker);
}

template <class Card>
void CCardList<Card>::ResetOwnCard() {
    m_ownCard.Clear();
    m_ownCard.SetField(Card::Schema().ownMarkField, kOwnCardMarker);
}

template <class Card>
void CCardList<Card>::ClearMarks() {
    // Empty slots are skipped instead of compacted away first.
    for (const auto& card : m_slots)
        if (card)
            card->SetMark(0);
}

template <class Card>
void CCardList<Card>::compact() const {
    // Const because the slots, hole count and index are mutable. Only the storage changes, never
    // the live cards or their order.
    if (m_holes == 0)
        return;
    size_t to = 0;
    for (size_t from = 0; from < m_slots.size(); ++from) {
        if (!m_slots[from])
            continue;
        // Only the entry pointing at this slot, the first card of its number, is moved along.
        // Later cards with the same number are found by RemoveByUID's forward scan.
        IndexEntry& entry = m_index.find(m_slots[from]->m_uid)->second;
        if (entry.slot == from)
            entry.slot = to;
        if (to != from)
            m_slots[to] = std::move(m_slots[from]);
        ++to;
    }
    m_slots.resize(to);
    m_holes = 0;
}

// The member definitions live in this file, so only these two card types can be used with
// CCardList.
template class CCardList<CPersCard>;
template class CCardList<CUnitCard>;

// Example: with cards named A and A1, the exact search finds A and then A1, so A2 is returned.
// Each candidate is the original name plus a counter, never the last candidate extended.
std::string CUnitCardList::MakeUniqueName(std::string_view name) const {
    std::string candidate(name);
    for (int i = 1; FindNextByName(candidate, 0, 1) >= 0; ++i)
        candidate = std::string(name) + std::to_string(i);
    return candidate;
}
