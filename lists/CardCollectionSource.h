#pragma once
// The card collections as the lists read them.
#include "data/CardList.h"
#include "lists/RecordSource.h"

template <class List>
class CCardCollectionSource final : public IRecordSource {
public:
    explicit CCardCollectionSource(const List& list) : m_list(list) {}

    int count() const override { return m_list.GetCount(); }
    int numberAt(int index) const override {
        const auto* card = m_list.GetAt(index);
        return card ? card->GetUID() : -1;
    }
    bool shownAt(int index) const override {
        const auto* card = m_list.GetAt(index);
        return card && card->GetMark() != 0;
    }
    int indexOfNumber(int number) const override { return m_list.PositionOfUID(number); }
    std::string_view fieldAt(int index, int field) const override {
        const auto* card = m_list.GetAt(index);
        return card ? card->GetField(field) : std::string_view();
    }

private:
    const List& m_list;
};

// Marks every card outside the recycle bin shown, as the "[所有@]" folder
// does, so that a fresh start lists the whole store.
void showAllCards(CPersCardList& pers, CUnitCardList& unit);
