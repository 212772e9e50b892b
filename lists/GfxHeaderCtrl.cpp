#include "lists/GfxHeaderCtrl.h"

#include "lists/GfxColumnManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeaderV2>

namespace {

uint32_t positionBit(int position) {
    return position < 0 ? 0u : 1u << (static_cast<unsigned>(position) % 32);
}

// The frame of a dragged column over the list: 2 pixels thick, its
// halftone dots inverting what lies beneath.
class CDragFrame : public QWidget {
public:
    explicit CDragFrame(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("columnDragFrame"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QBrush dots(Qt::white, Qt::Dense4Pattern);
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), dots);
        painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), dots);
        painter.fillRect(QRect(r.left(), r.top() + 2, 2, r.height() - 4), dots);
        painter.fillRect(QRect(r.right() - 1, r.top() + 2, 2, r.height() - 4), dots);
    }
};

} // namespace

CGfxHeaderCtrl::CGfxHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    // Columns are dragged by the header's own handling below, which shows
    // where the column will land.
    setSectionsMovable(false);
    setHighlightSections(false);
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    connect(this, &QHeaderView::sectionMoved, this, &CGfxHeaderCtrl::onSectionMoved);
    connect(this, &QHeaderView::sectionResized, this, &CGfxHeaderCtrl::onSectionResized);
    // A click moves the arrow only through the list's sort: the header view's
    // own flip on a click is taken back at once.
    connect(this, &QHeaderView::sortIndicatorChanged, this, [this](int section, Qt::SortOrder) {
        const bool arrow = m_sortColumn >= 0 && !(ColumnFlags(m_sortColumn) & gfxcol::kNoArrow);
        const Qt::SortOrder order = m_ascending ? Qt::DescendingOrder : Qt::AscendingOrder;
        if (section != (arrow ? m_sortColumn : -1) || sortIndicatorOrder() != order)
            updateArrow();
    });
}

int CGfxHeaderCtrl::SetSortColumn(int column, bool ascending) {
    const int previous = m_sortColumn;
    m_sortColumn = column;
    m_ascending = ascending;
    const uint32_t bit = positionBit(visualIndex(column));
    m_ascendingAt = ascending ? m_ascendingAt | bit : m_ascendingAt & ~bit;
    updateArrow();
    return previous;
}

bool CGfxHeaderCtrl::IsSortAscending(int column) const {
    return (m_ascendingAt & positionBit(visualIndex(column))) != 0;
}

void CGfxHeaderCtrl::ClearSortColumn() {
    m_sortColumn = -1;
    updateArrow();
}

void CGfxHeaderCtrl::EnableDrag(bool enable) {
    m_dragEnabled = enable;
    if (!enable && m_dragging)
        endDrag();
}

bool CGfxHeaderCtrl::onDivider(int x) const {
    return dividerColumn(x) >= 0;
}

int CGfxHeaderCtrl::dividerColumn(int x) const {
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        const int right = sectionViewportPosition(logical) + sectionSize(logical);
        if (std::abs(x - right) <= grip)
            return logical;
    }
    return -1;
}

void CGfxHeaderCtrl::mousePressEvent(QMouseEvent* event) {
    m_candidate = false;
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int divided = dividerColumn(pos.x());
        if (divided >= 0 && sectionResizeMode(divided) != Fixed)
            emit dividerDragStarted();
    }
    if (m_dragEnabled && event->button() == Qt::LeftButton && logicalIndexAt(pos) >= 0 &&
        !onDivider(pos.x())) {
        m_candidate = true;
        m_pressPos = pos;
        m_draggedPos = visualIndexAt(pos.x());
    }
    QHeaderView::mousePressEvent(event);
}

void CGfxHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        m_candidate = false;
        if (m_dragging)
            endDrag();
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    if (m_candidate && !m_dragging &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_candidate = false;
        startDrag();
    }
    if (m_dragging) {
        dragTo(pos);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void CGfxHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    m_candidate = false;
    if (!m_dragging) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int from = m_draggedPos;
    int drop = m_dropPos;
    endDrag();
    // Dropped on itself or just after itself: nothing moves. The first
    // column stays first, and a column dropped before it lands after it.
    if (drop != from && drop != from + 1)
        emit columnDropped();
    if (from > 0 && drop != from && drop != from + 1) {
        drop = std::max(drop, 1);
        moveSection(from, drop > from ? drop - 1 : drop);
    }
    // The press ends without a click, so the drag does not sort.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1),
                        event->globalPosition(), event->button(), event->buttons(),
                        event->modifiers());
    QHeaderView::mouseReleaseEvent(&outside);
    viewport()->update();
}

void CGfxHeaderCtrl::startDrag() {
    m_dragging = true;
    m_dropPos = m_draggedPos;
    m_savedWidths.clear();
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        m_savedWidths.push_back(isSectionHidden(logical) ? 0 : sectionSize(logical));
    }
    m_markerRect = QRect();
    if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget())) {
        if (!m_frame)
            m_frame = new CDragFrame(view->viewport());
    }
    viewport()->update();
}

int CGfxHeaderCtrl::DropPositionAt(int x) const {
    if (x <= 0)
        return 0;
    int right = 0;
    for (size_t v = 0; v < m_savedWidths.size(); ++v) {
        right += m_savedWidths[v];
        if (x < right)
            return static_cast<int>(v);
    }
    return static_cast<int>(m_savedWidths.size());
}

QRect CGfxHeaderCtrl::DragFrame() const {
    return m_frame && m_frame->isVisible() ? m_frame->geometry() : QRect();
}

void CGfxHeaderCtrl::dragTo(QPoint pos) {
    const int drop = DropPositionAt(pos.x() + offset());
    if (drop != m_dropPos || m_markerRect.isNull()) {
        m_dropPos = drop;
        int x = 0;
        for (int v = 0; v < drop && size_t(v) < m_savedWidths.size(); ++v)
            x += m_savedWidths[size_t(v)];
        x -= offset();
        const int h = viewport()->height();
        viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
        m_markerRect = QRect(QPoint(x - 4, h - 8), QPoint(x + 4, h - 1));
        viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
    }
    // The frame of the dragged column follows the mouse over the list.
    if (m_frame && m_draggedPos >= 0 && size_t(m_draggedPos) < m_savedWidths.size()) {
        QWidget* list = m_frame->parentWidget();
        const QSize size(m_savedWidths[size_t(m_draggedPos)], height());
        const QPoint centre = list->mapFromGlobal(mapToGlobal(pos));
        m_frame->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
        m_frame->show();
    }
}

void CGfxHeaderCtrl::endDrag() {
    m_dragging = false;
    m_savedWidths.clear();
    if (m_frame)
        m_frame->hide();
    viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
    m_markerRect = QRect();
}

void CGfxHeaderCtrl::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    if (!m_dragging)
        return;
    QPainter p(viewport());
    // The dragged column shows inverted while it is under way.
    if (m_draggedPos >= 0 && m_draggedPos < count()) {
        const int logical = logicalIndex(m_draggedPos);
        const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Difference);
        p.fillRect(r, Qt::white);
        p.restore();
    }
    if (!m_markerRect.isNull()) {
        // The red triangle under the edge where the column will land.
        const int x = m_markerRect.left() + 4;
        const int h = viewport()->height();
        QPainterPath triangle;
        triangle.moveTo(x, h - 8);
        triangle.lineTo(x - 3, h - 1);
        triangle.lineTo(x + 3, h - 1);
        triangle.closeSubpath();
        p.setPen(QColor(255, 0, 0));
        p.setBrush(QColor(255, 0, 0));
        p.drawPath(triangle);
    }
}

void CGfxHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    // The sorted text column that shows no arrow keeps the arrow's room
    // (three times o, o being two blanks) free of text all the same, so its
    // text does not jump when the sorting moves to another column. An image
    // stays centred in the whole item.
    if (logical != m_sortColumn || !(ColumnFlags(logical) & gfxcol::kNoArrow) ||
        !option.icon.isNull()) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    option.rect = rect;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeaderV2 label = option;
    const int o = 2 * fontMetrics().horizontalAdvance(QLatin1Char(' '));
    label.rect =
        style()->subElementRect(QStyle::SE_HeaderLabel, &option, this).adjusted(0, 0, -3 * o, 0);
    if (label.rect.width() > 0)
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
}

void CGfxHeaderCtrl::SetColumns(std::vector<int> ids, std::vector<uint32_t> flags) {
    // The sorted column is remembered by id across the new set of columns.
    const int sortedId = m_sortColumn >= 0 ? ColumnId(m_sortColumn) : -1;
    m_ids = std::move(ids);
    m_flags = std::move(flags);
    m_sortColumn = -1;
    for (size_t i = 0; i < m_ids.size(); ++i) {
        if (m_flags[i] & gfxcol::kSortable)
            m_ascendingAt |= positionBit(m_ids[i]);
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
