/*
 * Sets each card's mark from its state field: a card whose state holds no 'D' gets 1 and is shown
 * in the lists, any other gets 0.
 */
#include "lists/CardCollectionSource.h"

namespace {
template <class List>
void markOutsideRecycleBin(List& list, int stateField) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (auto* card = list.GetAt(i))
            card->SetMark(card->GetField(stateField).find('D') == std::string_view::npos ? 1 : 0);
}
} // namespace

void showAllCards(CPersCardList& pers, CUnitCardList& unit) {
    markOutsideRecycleBin(pers, PF_STATE);
    markOutsideRecycleBin(unit, UF_STATE);
}
