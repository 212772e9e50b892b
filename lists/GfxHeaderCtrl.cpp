#include "lists/GfxHeaderCtrl.h"

#include "lists/GfxColumnManager.h"

CGfxHeaderCtrl::CGfxHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QHeaderView::sectionMoved, this, &CGfxHeaderCtrl::onSectionMoved);
    connect(this, &QHeaderView::sectionResized, this, &CGfxHeaderCtrl::onSectionResized);
}

int CGfxHeaderCtrl::SetSortColumn(int column, bool ascending) {
    const int previous = m_sortColumn;
    m_sortColumn = column;
    m_ascending = ascending;
    const int id = ColumnId(column);
    if (ascending)
        m_ascendingIds.insert(id);
    else
        m_ascendingIds.erase(id);
    updateArrow();
    return previous;
}

bool CGfxHeaderCtrl::IsSortAscending(int column) const {
    return m_ascendingIds.count(ColumnId(column)) > 0;
}

void CGfxHeaderCtrl::ClearSortColumn() {
    m_sortColumn = -1;
    updateArrow();
}

void CGfxHeaderCtrl::EnableDrag(bool enable) {
    m_dragEnabled = enable;
    setSectionsMovable(enable);
}

void CGfxHeaderCtrl::SetColumns(std::vector<int> ids, std::vector<uint32_t> flags) {
    // The sorted column is remembered by id across the new set of columns.
    const int sortedId = m_sortColumn >= 0 ? ColumnId(m_sortColumn) : -1;
    m_ids = std::move(ids);
    m_flags = std::move(flags);
    m_sortColumn = -1;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_flags[i] & gfxcol::kSortable)
            m_ascendingIds.insert(m_ids[i]);
        if (sortedId >= 0 && m_ids[i] == sortedId && m_sortColumn < 0)
            m_sortColumn = static_cast<int>(i);
        setSectionResizeMode(static_cast<int>(i),
                             (m_flags[i] & gfxcol::kFixedWidth) ? Fixed : Interactive);
    }
    updateArrow();
}

int CGfxHeaderCtrl::ColumnId(int column) const {
    return column >= 0 && size_t(column) < m_ids.size() ? m_ids[size_t(column)] : -1;
}

uint32_t CGfxHeaderCtrl::ColumnFlags(int column) const {
    return column >= 0 && size_t(column) < m_flags.size() ? m_flags[size_t(column)] : 0;
}

void CGfxHeaderCtrl::updateArrow() {
    const bool arrow = m_sortColumn >= 0 && !(ColumnFlags(m_sortColumn) & gfxcol::kNoArrow);
    setSortIndicatorShown(arrow);
    // The styles draw "descending" as the arrow pointing up.
    setSortIndicator(arrow ? m_sortColumn : -1,
                     m_ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CGfxHeaderCtrl::onSectionMoved(int, int, int) {
    if (m_fixing)
        return;
    // The first column stays first: dragging it does nothing, and a column
    // dropped before it lands right after it.
    const int firstAt = visualIndex(0);
    if (firstAt > 0) {
        m_fixing = true;
        moveSection(firstAt, 0);
        m_fixing = false;
    }
}

void CGfxHeaderCtrl::onSectionResized(int logical, int oldSize, int newSize) {
    if (m_fixing || !m_enforceMinimum || newSize >= kMinimumWidth || visualIndex(logical) == 0 ||
        isSectionHidden(logical))
        return;
    m_fixing = true;
    resizeSection(logical, oldSize);
    m_fixing = false;
}
