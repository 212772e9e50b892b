/*
 * Takes the grid's selected rows once and pairs each row, in the same order, with its card number
 * from the model.
 */
#include "mainframe/CardSelection.h"

#include "lists/CardListView.h"

CardSelection CardSelection::of(const CCardListView& view) {
    CardSelection sel;
    sel.rows = view.grid()->SelectedRows();
    sel.numbers.reserve(sel.rows.size());
    for (int row : sel.rows)
        sel.numbers.push_back(view.model()->numberOfRow(row));
    return sel;
}
