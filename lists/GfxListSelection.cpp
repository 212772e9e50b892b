// The list's selection and current cell, and the keys and mouse presses,
// clicks and double clicks that move them or open a cell's editor.
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListModel.h"
#include "lists/GfxListTip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

std::vector<int> CGfxListCtrl::SelectedRows() const {
    // Straight from the selection's ranges: QItemSelectionModel::selectedRows()
    // tests every row against every range, which takes minutes for tens of
    // thousands of scattered rows. A row counts when all its columns are
    // selected, as there.
    std::vector<int> rows;
    const int columns = m_model->columnCount();
    if (columns <= 0)
        return rows;
    const QItemSelection selection = selectionModel()->selection();
    std::vector<std::pair<int, int>> partial; // (row, columns) of narrower ranges
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid() || !range.isValid())
            continue;
        const int width = range.right() - range.left() + 1;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (width >= columns)
                rows.push_back(row);
            else
                partial.emplace_back(row, width);
        }
    }
    if (!partial.empty()) {
        std::sort(partial.begin(), partial.end());
        for (size_t i = 0; i < partial.size();) {
            int covered = 0;
            size_t j = i;
            for (; j < partial.size() && partial[j].first == partial[i].first; ++j)
                covered += partial[j].second;
            if (covered >= columns)
                rows.push_back(partial[i].first);
            i = j;
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CGfxListCtrl::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

int CGfxListCtrl::CurrentColumn() const {
    return m_currentColumn;
}

void CGfxListCtrl::SetCurrentColumn(int position) {
    if (position == m_currentColumn)
        return;
    m_currentColumn = position;
    viewport()->update();
}

bool CGfxListCtrl::IsCurrentCell(const QModelIndex& index) const {
    return m_currentColumn >= 0 && currentIndex().isValid() &&
           index.row() == currentIndex().row() &&
           m_header->visualIndex(index.column()) == m_currentColumn;
}

void CGfxListCtrl::SelectRow(int row, bool clearOthers) {
    if (row < 0 || row >= GetRowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (clearOthers)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->setCurrentIndex(m_model->index(row, column), flags);
}

void CGfxListCtrl::keyPressEvent(QKeyEvent* event) {
    m_tip->Hide();
    const int key = event->key();
    if (state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The list has no key that selects every row.
    if (event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // A report list view scrolls sideways; the general list moves its
        // current column.
        if (m_reportList)
            horizontalScrollBar()->triggerAction(key == Qt::Key_Left
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        else
            stepCurrentColumn(key == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = FirstSelectedRow();
        const int column = m_currentColumn >= 0 ? m_header->logicalIndex(m_currentColumn) : -1;
        if ((m_style & GLS_ENTEREDIT) && row >= 0 && HasEditor(column)) {
            EditCell(row, column, false);
            event->accept();
            return;
        }
        if (m_style & GLS_ENTERDBLCLK) {
            // Taken here, so the dialog's default button does not see it.
            emit itemDoubleClicked(row);
            event->accept();
            return;
        }
    }
    // The list view copies nothing by a key: its menus copy.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    CRowTableView::keyPressEvent(event);
}

bool CGfxListCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A click on a scroll bar gives the list the focus, which ends an open
    // cell editor.
    if (event->type() == QEvent::MouseButtonPress && !m_reportList &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()) && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    return CRowTableView::eventFilter(watched, event);
}

void CGfxListCtrl::stepCurrentColumn(int step) {
    const int columns = GetColumnCount();
    if (step < 0 && m_currentColumn <= 0)
        return;
    if (step < 0 || m_currentColumn < columns - 1)
        SetCurrentColumn(m_currentColumn + step);
    if (!currentIndex().isValid()) {
        // Without a focused row the keys scroll the list sideways.
        horizontalScrollBar()->triggerAction(step < 0 ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    if (EnsureColumnVisible(m_header->logicalIndex(m_currentColumn)))
        viewport()->update();
}

void CGfxListCtrl::mousePressEvent(QMouseEvent* event) {
    // The tip takes no input: the press is already the cell's.
    m_tip->Hide();
    m_pressFocusRow = -1;
    m_clickPending = false;
    if (event->button() != Qt::LeftButton) {
        // The right button away from the rows clears the selection at the
        // press, before a menu opens and takes the release.
        if (event->button() == Qt::RightButton && !indexAt(event->position().toPoint()).isValid() &&
            !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            clearSelection();
        QTableView::mousePressEvent(event);
        return;
    }
    // The row that had the focus before this press: a click edits only there.
    m_pressFocusRow = currentIndex().isValid() ? currentIndex().row() : -1;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(event);
    m_clickPending = true;
}

void CGfxListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_clickPending)
        return;
    m_clickPending = false;
    OnClick(event->position().toPoint(), event->modifiers());
}

void CGfxListCtrl::OnClick(QPoint pos, Qt::KeyboardModifiers keys) {
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Where the pointer is now, wherever the press was.
    int column = 0;
    const int row = HitTestCell(pos, &column);
    if (row < 0)
        return;
    const int position = m_header->visualIndex(column);
    if (position != m_currentColumn)
        SetCurrentColumn(position);
    if (row != m_pressFocusRow) {
        const QModelIndex index = m_model->index(row, column);
        // A Ctrl+click that took the row out of the selection leaves it out.
        if (!(keys & Qt::ControlModifier))
            selectionModel()->select(index,
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (currentIndex().row() != row)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        return;
    }
    EditCell(row, column, true);
}

void CGfxListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click selects as a press does: with Ctrl
    // it takes the row out of the selection again, which Qt's view leaves.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        (event->modifiers() & Qt::ControlModifier) && selectionMode() == ExtendedSelection)
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit itemDoubleClicked(indexAt(event->position().toPoint()).row());
}
