// Which cell of the list is under a point, and the cell tip: when it shows a
// clipped cell's text over the cell, and when it hides.
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListTip.h"
#include "res/ImageList.h"

#include <QMouseEvent>
#include <algorithm>

int CGfxListCtrl::HitTestCell(QPoint point, int* column) const {
    return hitTestCell(point, column, nullptr);
}

int CGfxListCtrl::HitTestTipCell(QPoint point, int* column, QRect* rect) const {
    if (column)
        *column = 0;
    if (point.x() >= viewport()->width())
        return -1;
    return hitTestCell(point, column, rect);
}

int CGfxListCtrl::hitTestCell(QPoint point, int* column, QRect* rect) const {
    if (column)
        *column = 0;
    // Every row from the top one to one past the last whole one; within the
    // row, the first column whose span holds x with both its edges, so the
    // dividing pixel and a zero-width column count for the column left of it.
    const int rows = GetRowCount();
    const int top = std::max(rowAt(0), 0);
    const int last = std::min(top + RowsPerPage(), rows - 1);
    const int rowLeft = -horizontalOffset();
    int width = 0;
    for (int pos = 0; pos < m_header->count(); ++pos)
        width += m_header->sectionSize(m_header->logicalIndex(pos));
    for (int row = top; row <= last; ++row) {
        const int y = rowViewportPosition(row);
        if (point.y() < y || point.y() >= y + rowHeight(row) || point.x() < rowLeft ||
            point.x() >= rowLeft + width)
            continue;
        int left = rowLeft;
        for (int pos = 0; pos < m_header->count(); ++pos) {
            const int logical = m_header->logicalIndex(pos);
            const int right = left + m_header->sectionSize(logical);
            if (point.x() >= left && point.x() <= right) {
                if (column)
                    *column = logical;
                if (rect)
                    *rect = QRect(QPoint(left, y), QPoint(std::min(right, viewport()->width()) - 1,
                                                          y + rowHeight(row) - 1));
                return row;
            }
            left = right;
        }
    }
    return -1;
}

void CGfxListCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_tip->IsVisible() && !m_tip->StayArea().contains(pos))
        m_tip->Hide();
    if ((m_style & GLS_CELLTIPS) && event->buttons() == Qt::NoButton &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && hasFocus())
        showCellTip(pos);
    QTableView::mouseMoveEvent(event);
}

bool CGfxListCtrl::viewportEvent(QEvent* event) {
    // The cell tip follows the mouse itself; no delayed tooltip.
    if (event->type() == QEvent::ToolTip)
        return true;
    // The tip appearing under the pointer is no leaving of the cell.
    if (event->type() == QEvent::Leave && !m_tip->PointerOnCell())
        m_tip->Hide();
    return QTableView::viewportEvent(event);
}

void CGfxListCtrl::showCellTip(QPoint pos) {
    if (m_tip->IsVisible())
        return;
    int column = 0;
    QRect cell;
    const int row = HitTestTipCell(pos, &column, &cell);
    if (row < 0 || ((m_style & GLS_IMAGECELLS) && (ColumnFlags(column) & gfxcol::kImage)))
        return;
    // The tip covers the cell from one pixel above it; its text starts one
    // pixel before the offset: 6, or 3 past the row's images in the first
    // cell.
    cell.setTop(cell.top() - 1);
    int offset = kTextInset;
    if (m_header->visualIndex(column) == 0) {
        offset = 3;
        if (m_stateImages)
            offset += m_stateImages->imageSize.width();
        if (m_smallImages)
            offset += 16;
    }
    m_tip->Show(cell, GetShownCellText(row, column), offset - 1);
}
