#pragma once
// A card whose record is exactly as long as the card store holds, as an
// earlier build could write one: a notes text of 'x' fills what the other
// fields (the search key the collection adds among them) leave. The notes
// field must be empty before.
#include "data/CardList.h"

#include <cstddef>
#include <string>

template <class List, class Card>
Card cardAtStoreLimit(Card card, int notesField) {
    List::PrepareForAdd(card);
    const int left = kMaxStorablePackedSize - card.PackedSize() - 3;
    card.SetField(notesField, std::string(static_cast<std::size_t>(left), 'x'));
    return card;
}
