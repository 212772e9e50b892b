#pragma once
// The selection of a card list as the commands read it: the selected rows in
// ascending order and the card number of each, collected once. Commands work
// on these numbers, never by re-reading the grid while they change it.
#include <cstddef>
#include <vector>

class CCardListView;

struct CardSelection {
    std::vector<int> rows;
    std::vector<int> numbers; // the card number of each row

    static CardSelection of(const CCardListView& view);
    bool empty() const { return rows.empty(); }
    std::size_t size() const { return rows.size(); }
};
