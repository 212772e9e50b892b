/*
 * Report list control whose context menu offers two owner-drawn copy commands, enabled only while
 * rows are selected, copying one cell or the whole selected rows to the clipboard.
 */
#include "lists/ReportListCtrl.h"

#include "lists/GfxListIds.h"
#include "lists/OwnerDrawMenu.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>

CReportListCtrl::CReportListCtrl(QWidget* parent) : CGfxListCtrl(parent) {
    m_showEmptyText = false;
    m_reportList = true;
}

void CReportListCtrl::OnColumnClick(int column) {
    emit columnClicked(column);
}

void CReportListCtrl::BuildCopyMenu(COwnerDrawMenu& menu) const {
    // Both items share the same enabled state.
    const bool any = !SelectedRows().empty();
    menu.AppendItem(gfxids::kCopyCell, "复制当前格", any);
    menu.AppendItem(gfxids::kEditCopy, "复制整行", any);
}

void CReportListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    COwnerDrawMenu menu(this);
    BuildCopyMenu(menu);
    // The cell is the one under the pointer when the command runs.
    const int id = menu.Track(event->globalPos());
    // Track returns 0 when nothing is chosen, so neither copy runs.
    if (id == gfxids::kCopyCell)
        CopyCell(viewport()->mapFromGlobal(QCursor::pos()));
    else if (id == gfxids::kEditCopy)
        CopyRows();
    event->accept();
}

bool CReportListCtrl::CopyCell(QPoint viewportPos) {
    int column = 0;
    // A negative row means the point is over no cell; only the column is kept.
    if (HitTestCell(viewportPos, &column) < 0)
        return false;
    // The row is the first selected one, whichever row the pointer is over.
    const std::string text = GetCellText(FirstSelectedRow(), column);
    // An empty cell copies nothing and reports false.
    if (text.empty())
        return false;
    QApplication::clipboard()->setText(toQString(text));
    return true;
}

bool CReportListCtrl::CopyRows() {
    return !SelectedRows().empty() && CopyRowsToClipboard(true);
}
