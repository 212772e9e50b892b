// Sorting by a column, the header's clicks, and the header menu with its
// commands (sort up or down, the column order and format dialogs).
#include "lists/GfxListCtrl.h"

#include "lists/GfxColumnDlgs.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListModel.h"
#include "lists/GfxListSorter.h"
#include "lists/OwnerDrawMenu.h"
#include "lists/WaitCursor.h"

#include <QScrollBar>
#include <algorithm>

// Columns outside 0..GetColumnCount()-1 are ignored. The header's sort marker is set first, then
// the column's flags tell the sorter whether to compare as numbers or as currency before it sorts
// in the asked direction.
void CGfxListCtrl::SortByColumn(int column, bool ascending) {
    if (column < 0 || column >= GetColumnCount())
        return;
    const CWaitCursor wait;
    m_header->SetSortColumn(column, ascending);
    const uint32_t flags = ColumnFlags(column);
    CGfxListSorter sorter(*this, column, flags & gfxcol::kNumeric, flags & gfxcol::kCurrency);
    sorter.Sort(ascending);
    // The first selected row wholly in view, up or down only.
    const int first = FirstSelectedRow();
    if (first >= 0) {
        // scrollTo with EnsureVisible may also scroll sideways to reveal the cell, so the
        // horizontal scroll value is saved here and put back after. With no current column
        // (negative), column 0 names the cell.
        const int sideways = horizontalScrollBar()->value();
        scrollTo(m_model->index(first, std::max(CurrentColumn(), 0)), EnsureVisible);
        horizontalScrollBar()->setValue(sideways);
    }
}

// Entry n of the vector is the old row that becomes row n; for example {2,0,1} puts old row 2
// first. The model ignores a vector whose size differs from the row count.
void CGfxListCtrl::ReorderRows(const std::vector<int>& oldRowOfNewRow) {
    m_model->reorder(oldRowOfNewRow);
}

// Clicks sort only with GLS_SORT. With a column manager, a column whose definition lacks kSortable
// is skipped, while a column with no definition still sorts. The column is remembered as the menu
// column, and the new direction is the opposite of what the header reports for it, so repeated
// clicks alternate.
void CGfxListCtrl::OnColumnClick(int column) {
    if (!(m_style & GLS_SORT))
        return;
    if (m_manager) {
        const CGfxColumnDef* def = m_manager->definition(GetColumnId(column));
        if (def && !(def->dwdata & gfxcol::kSortable))
            return;
    }
    m_menuColumn = column;
    SortByColumn(column, !m_header->IsSortAscending(column));
}

// Answers the header menu's item states: the two dialog commands need a column manager, the two
// sort commands need GLS_SORT, and any other id is disabled.
bool CGfxListCtrl::CommandEnabled(int id) const {
    switch (id) {
    case gfxids::kColumnOrder:
    case gfxids::kColumnFormat: return m_manager != nullptr;
    case gfxids::kSortAscending:
    case gfxids::kSortDescending: return (m_style & GLS_SORT) != 0;
    default: return false;
    }
}

void CGfxListCtrl::OnCommand(int id) {
    switch (id) {
    case gfxids::kColumnOrder:
    case gfxids::kColumnFormat: {
        if (!m_manager)
            return;
        // The manager first reads the list's current columns so that the dialog starts from what
        // is shown. ApplyColumns runs only on Accepted, so a cancelled dialog leaves the columns
        // as they were.
        m_manager->ReadFromList(*this);
        bool ok = false;
        if (id == gfxids::kColumnOrder) {
            CGfxColumnOrderDlg dialog(this, m_manager.get());
            ok = dialog.exec() == QDialog::Accepted;
        } else {
            CGfxColumnFormatDlg dialog(this, m_manager.get());
            ok = dialog.exec() == QDialog::Accepted;
        }
        if (ok)
            ApplyColumns();
        return;
    }
    case gfxids::kSortAscending:
    case gfxids::kSortDescending: {
        // Focus returns to the list before the checks, so a refused sort still leaves the list
        // focused.
        setFocus();
        // The menu column comes from ShowHeaderMenu and is negative when the menu opened over no
        // section. The same kSortable test as a header click applies here.
        if (m_menuColumn < 0 || m_menuColumn >= GetColumnCount() || !(m_style & GLS_SORT))
            return;
        if (m_manager) {
            const CGfxColumnDef* def = m_manager->definition(GetColumnId(m_menuColumn));
            if (def && !(def->dwdata & gfxcol::kSortable))
                return;
        }
        SortByColumn(m_menuColumn, id == gfxids::kSortAscending);
        return;
    }
    default: return;
    }
}

void CGfxListCtrl::ShowHeaderMenu(QPoint headerPos) {
    if (!m_headerMenu)
        return;
    // The section under the click is recorded before the menu is built, because OnCommand sorts
    // that column.
    m_menuColumn = m_header->logicalIndexAt(headerPos);
    COwnerDrawMenu menu(this);
    menu.AppendItem(gfxids::kSortAscending, "升序排序");
    menu.AppendItem(gfxids::kSortDescending, "降序排序");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kColumnOrder, "定制列显示次序");
    menu.AppendItem(gfxids::kColumnFormat, "定制列显示格式");
    menu.LoadToolbar(gfxids::kMenuImages);
    menu.ConvertToOwnerDraw();
    // Each item's enabled state comes from CommandEnabled.
    menu.UpdateMenuState([this](int id) { return CommandEnabled(id); });
    // The point is in header coordinates and is mapped to global for the popup; a result of 0 runs
    // no command.
    if (const int id = menu.Track(m_header->mapToGlobal(headerPos)))
        OnCommand(id);
}
