/*
 * Moves a personal or unit card to and from a flat CardFields vector indexed by field number,
 * using the card's GetField and SetField for each index below kFieldCount.
 */
#include "edit/CardAccess.h"

#include "data/PersCard.h"
#include "data/UnitCard.h"

namespace {

template <class Card>
CardFields copyOut(const Card& card) {
    CardFields fields(Card::kFieldCount);
    for (int i = 0; i < Card::kFieldCount; ++i)
        fields[static_cast<size_t>(i)] = card.GetField(i);
    return fields;
}

template <class Card>
void copyIn(Card& card, const CardFields& fields) {
    // at() throws std::out_of_range for a vector shorter than kFieldCount, after the fields before
    // the missing index have been set. Entries past kFieldCount are ignored.
    for (int i = 0; i < Card::kFieldCount; ++i)
        card.SetField(i, fields.at(static_cast<size_t>(i)));
}

} // namespace

CardFields fieldsOf(const CPersCard& card) {
    return copyOut(card);
}
CardFields fieldsOf(const CUnitCard& card) {
    return copyOut(card);
}
void assignFields(CPersCard& card, const CardFields& fields) {
    copyIn(card, fields);
}
void assignFields(CUnitCard& card, const CardFields& fields) {
    copyIn(card, fields);
}
