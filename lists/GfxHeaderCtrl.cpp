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
    const int previous = sortColumn_;
    sortColumn_ = column;
    ascending_ = ascending;
    const int id = ColumnId(column);
    if (ascending)
        ascendingIds_.insert(id);
    else
        ascendingIds_.erase(id);
    updateArrow();
    return previous;
}

bool CGfxHeaderCtrl::IsSortAscending(int column) const {
    return ascendingIds_.count(ColumnId(column)) > 0;
}

void CGfxHeaderCtrl::ClearSortColumn() {
    sortColumn_ = -1;
    updateArrow();
}

void CGfxHeaderCtrl::EnableDrag(bool enable) {
    dragEnabled_ = enable;
    setSectionsMovable(enable);
}

void CGfxHeaderCtrl::SetColumns(std::vector<int> ids, std::vector<uint32_t> flags) {
    // The sorted column is remembered by id across the new set of columns.
    const int sortedId = sortColumn_ >= 0 ? ColumnId(sortColumn_) : -1;
    ids_ = std::move(ids);
    flags_ = std::move(flags);
    sortColumn_ = -1;
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (flags_[i] & gfxcol::kSortable)
            ascendingIds_.insert(ids_[i]);
        if (sortedId >= 0 && ids_[i] == sortedId && sortColumn_ < 0)
            sortColumn_ = static_cast<int>(i);
        setSectionResizeMode(static_cast<int>(i),
                             (flags_[i] & gfxcol::kFixedWidth) ? Fixed : Interactive);
    }
    updateArrow();
}

int CGfxHeaderCtrl::ColumnId(int column) const {
    return column >= 0 && size_t(column) < ids_.size() ? ids_[size_t(column)] : -1;
}

uint32_t CGfxHeaderCtrl::ColumnFlags(int column) const {
    return column >= 0 && size_t(column) < flags_.size() ? flags_[size_t(column)] : 0;
}

void CGfxHeaderCtrl::updateArrow() {
    const bool arrow = sortColumn_ >= 0 && !(ColumnFlags(sortColumn_) & gfxcol::kNoArrow);
    setSortIndicatorShown(arrow);
    // The styles draw "descending" as the arrow pointing up.
    setSortIndicator(arrow ? sortColumn_ : -1, ascending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CGfxHeaderCtrl::onSectionMoved(int, int, int) {
    if (fixing_)
        return;
    // The first column stays first: dragging it does nothing, and a column
    // dropped before it lands right after it.
    const int firstAt = visualIndex(0);
    if (firstAt > 0) {
        fixing_ = true;
        moveSection(firstAt, 0);
        fixing_ = false;
    }
}

void CGfxHeaderCtrl::onSectionResized(int logical, int oldSize, int newSize) {
    if (fixing_ || !enforceMinimum_ || newSize >= kMinimumWidth || visualIndex(logical) == 0 ||
        isSectionHidden(logical))
        return;
    fixing_ = true;
    resizeSection(logical, oldSize);
    fixing_ = false;
}
