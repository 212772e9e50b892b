// Copy of the list's rows as text: the cells of each row in shown order,
// to a string or the clipboard.
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/WaitCursor.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QClipboard>

std::string CGfxListCtrl::RowsText(bool selectedOnly) const {
    std::vector<int> rows;
    if (selectedOnly) {
        rows = SelectedRows();
    } else {
        for (int r = 0; r < GetRowCount(); ++r)
            rows.push_back(r);
    }
    std::string text;
    const int columns = GetColumnCount();
    for (int row : rows) {
        if (!text.empty())
            text += '\n';
        // In the order the user sees the columns, the zero-width first one included.
        for (int pos = 0; pos < columns; ++pos) {
            if (pos > 0)
                text += '\t';
            text += GetCellText(row, m_header->logicalIndex(pos));
        }
    }
    return text;
}

bool CGfxListCtrl::CopyRowsToClipboard(bool selectedOnly) {
    // Reading every cell and handing a large text to the clipboard both take
    // their time: the wait cursor shows until the clipboard holds it.
    const CWaitCursor wait;
    const std::string text = RowsText(selectedOnly);
    QClipboard* clipboard = QApplication::clipboard();
    if (text.empty() || !clipboard)
        return false;
    clipboard->setText(toQString(text));
    return true;
}
