// In-place editing of the list's cells: opening an editor over a cell, moving
// between editable cells, and handing the edited text to the owner.
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListModel.h"

#include <QScrollBar>

// True when the column's flags carry any of the kEditors bits. OnCellNavigate uses it to choose
// which cells Tab and Backtab stop at.
bool CGfxListCtrl::HasEditor(int column) const {
    return (ColumnFlags(column) & gfxcol::kEditors) != 0;
}

// Only the first flag found counts, in this order: text editor, then list-only combo, then
// editable combo. A column with none of them opens nothing and returns false.
bool CGfxListCtrl::EditCell(int row, int column, bool clickThrough) {
    const uint32_t flags = ColumnFlags(column);
    if (flags & gfxcol::kEdit)
        return EditCellText(row, column, clickThrough);
    if (flags & gfxcol::kDropList)
        return EditCellCombo(row, column, false, clickThrough);
    if (flags & gfxcol::kDropDown)
        return EditCellCombo(row, column, true, clickThrough);
    return false;
}

bool CGfxListCtrl::EnsureColumnVisible(int column) {
    // A section under 5 pixels wide counts as hidden and is refused. For a shown section, the
    // scroll bar moves by the overflow: with a viewport 300 wide and a section at 250 that is 100
    // wide, right is 350, so the bar moves 50 to the right.
    if (column < 0 || column >= GetColumnCount() || m_header->sectionSize(column) < 5)
        return false;
    const int left = m_header->sectionViewportPosition(column);
    const int right = left + m_header->sectionSize(column);
    QScrollBar* bar = horizontalScrollBar();
    if (left < 0)
        bar->setValue(bar->value() + left);
    else if (right > viewport()->width())
        bar->setValue(bar->value() + right - viewport()->width());
    return true;
}

bool CGfxListCtrl::bringCellIntoView(int row, int column) {
    if (row < 0 || row >= GetRowCount())
        return false;
    // The row into view (up or down only; a row partly in view stays where
    // it is), then the column (sideways).
    const int top = rowViewportPosition(row);
    // True when any pixel of the row lies between the viewport's top and bottom.
    const bool partlyVisible = top + rowHeight(row) > 0 && top < viewport()->height();
    if (!partlyVisible) {
        // scrollTo on column 0 may also scroll sideways, so the horizontal value is saved and put
        // back. That leaves the sideways scroll to EnsureColumnVisible alone.
        const int sideways = horizontalScrollBar()->value();
        scrollTo(m_model->index(row, 0));
        horizontalScrollBar()->setValue(sideways);
    }
    EnsureColumnVisible(column);
    // The row may have scrolled, yet a column that is out of range or narrower than 5 pixels still
    // makes the edit fail.
    return column >= 0 && column < GetColumnCount() && m_header->sectionSize(column) > 4;
}

bool CGfxListCtrl::openEditor(int row, int column, PendingEdit edit) {
    if (!bringCellIntoView(row, column))
        return false;
    // With GLS_EXINFO the owner is asked about the item, and answered records whether it replied.
    // createEditor relies on both to pick the editor's font and text colour.
    if (m_style & GLS_EXINFO) {
        edit.info = ExRequest(NTEX_ITEMINFO, row, GetColumnId(column));
        edit.answered = QueryExInfo(edit.info);
    }
    // Must come before QTableView::edit, because the delegate's createEditor reads m_pending to
    // decide what editor to build.
    m_pending = std::move(edit);
    const QModelIndex index = m_model->index(row, column);
    // The cell is in view as far as it needs to be: the current cell moving
    // to it scrolls nothing more.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    // NoUpdate moves the current cell and leaves the selection as it is.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScrolls);
    QTableView::edit(index);
    // Success means an editor widget now sits on the cell, or the view has entered its editing
    // state.
    return indexWidget(index) != nullptr || state() == EditingState;
}

bool CGfxListCtrl::EditCellText(int row, int column, bool clickThrough) {
    PendingEdit edit;
    // Kind 0 is the line editor. EditCellCombo uses 1 for a list-only combo and 2 for an editable
    // one.
    edit.kind = 0;
    edit.clickThrough = clickThrough;
    return openEditor(row, column, std::move(edit));
}

bool CGfxListCtrl::EditCellCombo(int row, int column, bool editable, bool clickThrough) {
    // The cell is scrolled into view, and a column too narrow refused,
    // before the owner is asked for the choices.
    if (!bringCellIntoView(row, column))
        return false;
    CGfxExInfo request = ExRequest(NTEX_COMBOLIST, row, GetColumnId(column));
    // The cell's current text goes to the owner with the request. If the owner gives no answer, no
    // combo opens.
    request.text = GetCellText(row, column);
    if (!QueryExInfo(request))
        return false;
    PendingEdit edit;
    edit.kind = editable ? 2 : 1;
    edit.clickThrough = clickThrough;
    edit.choices = std::move(request.choices);
    return openEditor(row, column, std::move(edit));
}

void CGfxListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Row and column are read from the editor's properties before it is closed. The hint is then
    // dropped to NoHint, so the base class does not move on by itself, and OnCellNavigate does the
    // move instead.
    const int row = editor->property("gfxRow").toInt();
    const int column = editor->property("gfxColumn").toInt();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    OnCellNavigate(hint == QAbstractItemDelegate::EditNextItem ? 0 : 1, row, column);
}

// Codes 0 and 1 go to the next or previous cell with an editor. Codes 2 and 3 move the current
// column one position left or right. Codes 4 and 5 move the focused row up or down.
void CGfxListCtrl::OnCellNavigate(int code, int row, int column) {
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    if (code == 0 || code == 1) {
        // Walk the shown columns right (left) and then row by row down (up)
        // to the next cell that has an editor.
        const int step = code == 0 ? 1 : -1;
        int r = row;
        // The walk follows visual positions. Going forward from position 2 of 4 columns, it tries
        // position 3 and then the next row from position 0.
        int pos = m_header->visualIndex(column) + step;
        while (r >= 0 && r < rows) {
            for (; pos >= 0 && pos < columns; pos += step) {
                const int c = m_header->logicalIndex(pos);
                if (!HasEditor(c))
                    continue;
                const std::vector<int> selected = SelectedRows();
                // When a single other row is selected, the selection moves to the target row.
                // Several selected rows stay selected, and the target row is added.
                const bool clear = selected.size() == 1 && selected.front() != r;
                const QModelIndex index = m_model->index(r, c);
                SetCurrentColumn(pos);
                auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
                if (clear)
                    flags |= QItemSelectionModel::Clear;
                selectionModel()->setCurrentIndex(index, flags);
                EditCell(r, c, false);
                return;
            }
            r += step;
            pos = code == 0 ? 0 : columns - 1;
        }
        // If no cell with an editor is found before the first or last row, nothing opens.
        return;
    }
    if (code == 2 || code == 3) {
        // m_currentColumn is a visual position and is kept within 0 to columns-1. logicalIndex
        // converts it to a column.
        if (code == 2 && m_currentColumn > 0)
            SetCurrentColumn(m_currentColumn - 1);
        else if (code == 3 && m_currentColumn < columns - 1)
            SetCurrentColumn(m_currentColumn + 1);
        if (FirstSelectedRow() >= 0) {
            viewport()->update();
            EnsureColumnVisible(m_header->logicalIndex(m_currentColumn));
        }
        return;
    }
    if (code == 4 || code == 5) {
        const int focused = currentIndex().isValid() ? currentIndex().row() : -1;
        const int next = code == 4 ? focused - 1 : focused + 1;
        // Nothing happens with no focused row or at the first or last row. The new current cell
        // keeps the current column.
        if (focused < 0 || next < 0 || next >= rows)
            return;
        // With one row selected the focused row gives up its selection;
        // other selected rows stay.
        if (SelectedRows().size() == 1)
            selectionModel()->select(m_model->index(focused, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(m_model->index(next, currentIndex().column()),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CGfxListCtrl::OnEndLabelEdit(int row, int column, const std::optional<std::string>& text) {
    // An empty text (nullopt) means the edit was cancelled. The signal still goes out, but nothing
    // is stored.
    emit labelEditEnded(row, column, !text);
    if (!text)
        return;
    std::vector<int> rows = SelectedRows();
    // With GLS_EDITSELECTION and more than one row selected, every selected row receives the text.
    // Otherwise only the edited row does.
    const bool many = (m_style & GLS_EDITSELECTION) && rows.size() > 1;
    if (!many)
        rows = {row};
    for (int r : rows) {
        CGfxExInfo info = ExRequest(NTEX_SETTEXT, r, GetColumnId(column));
        info.text = *text;
        // The owner may accept the text, and its possibly changed info.text is stored. If it
        // refuses, the row's cached text is cleared.
        if (QueryExInfo(info))
            SetItemText(r, column, info.text);
        else
            m_model->clearItemText(r, GetColumnId(column)); // asked from the owner again
    }
    // Focus returns to the list after a multi-row edit.
    if (many)
        setFocus();
}
