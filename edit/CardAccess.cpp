#include "edit/CardAccess.h"

#include "data/CardList.h"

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

int collectionCount(int cardKind) {
    return cardKind == 0 ? thePersCardList.GetCount() : theUnitCardList.GetCount();
}

std::string collectionField(int cardKind, int position, int field) {
    if (cardKind == 0) {
        const CPersCard* card = thePersCardList.GetAt(position);
        return card ? std::string(card->GetField(field)) : std::string();
    }
    const CUnitCard* card = theUnitCardList.GetAt(position);
    return card ? std::string(card->GetField(field)) : std::string();
}

int findCardByName(int cardKind, const std::string& name) {
    return cardKind == 0 ? thePersCardList.FindNextByName(name, 0, 1)
                         : theUnitCardList.FindNextByName(name, 0, 1);
}
