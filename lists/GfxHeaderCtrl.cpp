/*
 * Runs the list header on QHeaderView, with the sort state, items it draws itself and a column
 * drag it handles itself instead of Qt's section moving. A left press on an item and off a divider
 * makes a drag candidate. The first move with the button held starts the drag and saves the width
 * at each visual position. Later moves turn the mouse x into a drop gap from those saved widths,
 * place a red marker and move a frame over the list. The release moves the section, then hands Qt
 * either the real release, which counts as a click, or one at (-1,-1). Sort directions live in a
 * 32-bit mask by visual position, and SetColumns supplies the ids and flags that sorting, arrows
 * and fixed widths read.
 */
#include "lists/GfxHeaderCtrl.h"

#include "lists/GfxColumnManager.h"
#include "res/ImageList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QStyleOptionHeaderV2>

namespace {

// Negative positions, such as the visualIndex of an unknown column, give no bit. Positions wrap
// modulo 32, so position 33 shares bit 1 with position 1.
uint32_t positionBit(int position) {
    return position < 0 ? 0u : 1u << (static_cast<unsigned>(position) % 32);
}

// The frame of a dragged column over the list: 2 pixels thick, its
// halftone dots inverting what lies beneath.
class CDragFrame : public QWidget {
public:
    explicit CDragFrame(QWidget* parent) : QWidget(parent) {
        // The frame lets mouse events pass to whatever lies under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("columnDragFrame"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // XOR with white inverts the dotted pixels beneath, so the frame shows on any background.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        const QBrush dots(Qt::white, Qt::Dense4Pattern);
        const QRect r = rect();
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), dots);
        painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), dots);
        // The side bands start 2 below the top and are 4 shorter, so the corners are not XORed
        // twice, which would undo the inversion.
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
    // Qt's own minimum is off. The 16-pixel minimum is kept in onSectionResized, which lets the
    // first column go narrower.
    setMinimumSectionSize(0);
    setStretchLastSection(false);
    // The sorted column's arrow is drawn with the item, never the style's.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
    // Qt's own moves and resizes are corrected afterwards: the first column is put back first, and
    // too-narrow widths are undone.
    connect(this, &QHeaderView::sectionMoved, this, &CGfxHeaderCtrl::onSectionMoved);
    connect(this, &QHeaderView::sectionResized, this, &CGfxHeaderCtrl::onSectionResized);
}

int CGfxHeaderCtrl::SetSortColumn(int column, bool ascending) {
    const int previous = m_sortColumn;
    m_sortColumn = column;
    m_ascending = ascending;
    // The direction is recorded at the column's current visual position. For example, a column
    // standing at position 1 sorted ascending sets bit 0x2, and whichever column later stands
    // there reads it.
    const uint32_t bit = positionBit(visualIndex(column));
    m_ascendingAt = ascending ? m_ascendingAt | bit : m_ascendingAt & ~bit;
    // Marks the column so drawItem paints its arrow. The mark of the previous sort column stays
    // set.
    SetOwnerDrawn(column);
    updateArrow();
    return previous;
}

bool CGfxHeaderCtrl::IsSortAscending(int column) const {
    // A column not in the header has visualIndex -1, which gives no bit, so this reads false.
    return (m_ascendingAt & positionBit(visualIndex(column))) != 0;
}

void CGfxHeaderCtrl::ClearSortColumn() {
    m_sortColumn = -1;
    updateArrow();
}

bool CGfxHeaderCtrl::ShowsArrow() const {
    return m_sortColumn >= 0 && !(ColumnFlags(m_sortColumn) & gfxcol::kNoArrow);
}

void CGfxHeaderCtrl::SetOwnerDrawn(int column) {
    if (column < 0)
        return;
    // Grows with unmarked entries. Marks are cleared only by SetColumns.
    if (size_t(column) >= m_ownerDrawn.size())
        m_ownerDrawn.resize(size_t(column) + 1, false);
    m_ownerDrawn[size_t(column)] = true;
    viewport()->update();
}

bool CGfxHeaderCtrl::IsOwnerDrawn(int column) const {
    return column >= 0 && size_t(column) < m_ownerDrawn.size() && m_ownerDrawn[size_t(column)];
}

void CGfxHeaderCtrl::SetImageList(const CImageList* images) {
    m_images = images;
    viewport()->update();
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
    // Walks in visual order and returns the first shown column whose right edge, in viewport
    // coordinates, is within the grip margin of x. For example, with a margin of 4 and an edge at
    // 100, any x from 96 to 104 hits.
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
        // Columns with the Fixed resize mode report no divider drag.
        if (divided >= 0 && sectionResizeMode(divided) != Fixed)
            emit dividerDragStarted();
    }
    // A press on a divider stays a resize, never a drag candidate. The pressed visual position is
    // what a later drag moves.
    if (m_dragEnabled && event->button() == Qt::LeftButton && logicalIndexAt(pos) >= 0 &&
        !onDivider(pos.x())) {
        m_candidate = true;
        m_pressPos = pos;
        m_draggedPos = visualIndexAt(pos.x());
    }
    // The base still gets the press, so clicks and resizing keep working.
    QHeaderView::mousePressEvent(event);
}

void CGfxHeaderCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // With the left button up, any drag left over ends here, for example when the release was
    // never delivered to the header.
    if (!(event->buttons() & Qt::LeftButton)) {
        m_candidate = false;
        if (m_dragging)
            endDrag();
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    // The first move with the button held starts the drag.
    if (m_candidate && !m_dragging) {
        m_candidate = false;
        startDrag();
    }
    // During a drag the base sees no moves, so Qt neither resizes nor highlights.
    if (m_dragging) {
        dragTo(pos);
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void CGfxHeaderCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // The menu comes with the right button's release over the header
    // (rightClicked), never at the window system's request.
    event->accept();
}

void CGfxHeaderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // Only the release position is checked, not where the press happened. The base never sees
    // right releases.
    if (event->button() == Qt::RightButton) {
        event->accept();
        const QPoint pos = event->position().toPoint();
        if (viewport()->rect().contains(pos))
            emit rightClicked(pos);
        return;
    }
    m_candidate = false;
    if (!m_dragging) {
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int from = m_draggedPos;
    // Drop positions are gaps: drop p lies before the item at p, so drop == from or drop == from +
    // 1 leaves the order unchanged.
    int drop = m_dropPos;
    // Released over the item it was pressed on, the press still ends as a
    // click of that item when nothing moves.
    const QPoint pos = event->position().toPoint();
    const bool overPressed =
        from >= 0 && from < count() && logicalIndexAt(pos) == logicalIndex(from);
    // overPressed is taken before endDrag, while the drag state still stands.
    endDrag();
    const bool moves = drop != from && drop != from + 1;
    // Dropped on itself or just after itself: nothing moves. The first
    // column stays first, and a column dropped before it lands after it.
    if (moves)
        emit columnDropped();
    // From position 2, drop 5 becomes moveSection(2, 4), because taking the column out shifts the
    // later positions left by one. Drop 0 is raised to 1, so the column lands after the first one.
    // A dragged first column (from 0) never moves.
    if (from > 0 && moves) {
        drop = std::max(drop, 1);
        moveSection(from, drop > from ? drop - 1 : drop);
    }
    // The base reports a click only when the release lies on the pressed section. A release at
    // (-1,-1) hits no section, so a drop or a release elsewhere gives no click.
    if (!moves && overPressed) {
        QHeaderView::mouseReleaseEvent(event);
    } else {
        QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1),
                            event->globalPosition(), event->button(), event->buttons(),
                            event->modifiers());
        QHeaderView::mouseReleaseEvent(&outside);
    }
    viewport()->update();
}

void CGfxHeaderCtrl::startDrag() {
    m_dragging = true;
    // The drop gap starts at the dragged column itself, which means no move.
    m_dropPos = m_draggedPos;
    m_savedWidths.clear();
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        // Widths are frozen at the start, so drop gaps don't shift as the header repaints. Hidden
        // columns count as 0 and take no room.
        m_savedWidths.push_back(isSectionHidden(logical) ? 0 : sectionSize(logical));
    }
    m_markerRect = QRect();
    // From here every item is drawn by drawItem until SetColumns resets the marks.
    for (int c = 0; c < count(); ++c)
        SetOwnerDrawn(c);
    // The frame is made once, and only when the header's parent is an item view. It lives in that
    // view's viewport.
    if (auto* view = qobject_cast<QAbstractItemView*>(parentWidget())) {
        if (!m_frame)
            m_frame = new CDragFrame(view->viewport());
    }
    viewport()->update();
}

// Returns the visual position whose saved span holds x, or the count past the end. With widths 50,
// 80 and 60, x=10 gives 0, x=60 gives 1 and x=200 gives 3. x is in content coordinates, so the
// caller adds the scroll offset.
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
    // The marker is drawn when the drop position changes, not before.
    if (drop != m_dropPos) {
        m_dropPos = drop;
        // The marker sits at the left edge of the drop gap: the sum of saved widths before it,
        // shifted back to viewport coordinates.
        int x = 0;
        for (int v = 0; v < drop && size_t(v) < m_savedWidths.size(); ++v)
            x += m_savedWidths[size_t(v)];
        x -= offset();
        const int h = viewport()->height();
        // Both the old and the new marker area, each widened by a pixel, are repainted so no trace
        // of the old marker is left.
        viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
        m_markerRect = QRect(QPoint(x - 4, h - 8), QPoint(x + 4, h - 1));
        viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
    }
    // The frame of the dragged column follows the mouse over the list.
    if (m_frame && m_draggedPos >= 0 && size_t(m_draggedPos) < m_savedWidths.size()) {
        QWidget* list = m_frame->parentWidget();
        // The frame has the dragged column's saved width and the header's height, and is centred
        // on the mouse after mapping through global coordinates into the list's viewport.
        const QSize size(m_savedWidths[size_t(m_draggedPos)], height());
        const QPoint centre = list->mapFromGlobal(mapToGlobal(pos));
        m_frame->setGeometry(QRect(centre - QPoint(size.width() / 2, size.height() / 2), size));
        m_frame->show();
    }
}

void CGfxHeaderCtrl::endDrag() {
    m_dragging = false;
    // Clearing the widths makes DropPositionAt answer 0 until the next drag. The dragged and drop
    // positions stay set.
    m_savedWidths.clear();
    if (m_frame)
        m_frame->hide();
    viewport()->update(m_markerRect.adjusted(-1, -1, 1, 1));
    m_markerRect = QRect();
}

void CGfxHeaderCtrl::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    // Past the last item the header shows an empty item, as the desktop's
    // header control does, not a plain fill.
    int end = 0;
    // end is the rightmost right edge of any shown section, in viewport coordinates.
    for (int v = 0; v < count(); ++v)
        if (!isSectionHidden(logicalIndex(v)))
            end = std::max(end,
                           sectionViewportPosition(logicalIndex(v)) + sectionSize(logicalIndex(v)));
    if (end < viewport()->width()) {
        QPainter filler(viewport());
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = QRect(end, 0, viewport()->width() - end, viewport()->height());
        // No section, no text and the End position make the style draw a blank raised item.
        option.section = -1;
        option.text.clear();
        option.icon = QIcon();
        option.position = QStyleOptionHeader::End;
        option.sortIndicator = QStyleOptionHeader::None;
        option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &option, &filler, this);
    }
    if (!m_dragging)
        return;
    QPainter p(viewport());
    // The dragged column shows inverted while it is under way.
    if (m_draggedPos >= 0 && m_draggedPos < count()) {
        const int logical = logicalIndex(m_draggedPos);
        const QRect r(sectionViewportPosition(logical), 0, sectionSize(logical), height());
        p.save();
        // Difference with white inverts the item where it stands.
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
    if (!IsOwnerDrawn(logical)) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    painter->save();
    // The clip keeps text and arrow lines from spilling into the neighbouring items.
    painter->setClipRect(rect, Qt::IntersectClip);
    drawItem(painter, rect, logical);
    painter->restore();
}

// An item the header draws itself: the button face, the text o pixels in
// from each side (o being two blanks; the sorted column leaves three times
// o more at the right for its arrow) or an image centred, and the arrow as
// lines in the highlight and shadow colours.
void CGfxHeaderCtrl::drawItem(QPainter* painter, const QRect& item, int logical) const {
    const QPalette& pal = palette();
    painter->fillRect(item, pal.color(QPalette::Button));
    // o is two space widths. For example, a 4-pixel space gives o = 8.
    const int o = 2 * fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const QAbstractItemModel* m = model();
    const QString text =
        m ? m->headerData(logical, Qt::Horizontal).toString().left(255) : QString();
    const Qt::Alignment given =
        m ? Qt::Alignment(m->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole).toInt())
          : Qt::Alignment();
    // Centre wins over right, and anything else reads as left.
    const Qt::Alignment horizontal = (given & Qt::AlignHCenter) ? Qt::AlignHCenter
                                     : (given & Qt::AlignRight) ? Qt::AlignRight
                                                                : Qt::AlignLeft;
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logical);
    QRect r = item.adjusted(0, 0, 1, 1); // right and bottom one past the item, as a RECT
    if (option.state & QStyle::State_Sunken)
        r.adjust(1, 2, 1, 0);
    if (m_images && text.endsWith(QLatin1Char('_'))) {
        // The number is read as the C library reads one: leading digits,
        // 0 when there are none.
        int n = 0;
        // Reads digits up to the first non-digit and stops growing past 100000, so n cannot
        // overflow. "12_" gives 12, and "_" gives 0.
        for (qsizetype i = 0; i < text.size() && text[i].isDigit() && n < 100000; ++i)
            n = n * 10 + text[i].digitValue();
        if (n < m_images->count()) {
            const QImage& image = m_images->images[n];
            // The image is drawn only when it fits the width, centred in the item without its
            // one-past column and row.
            if (r.width() - 1 >= image.width())
                painter->drawImage(QPoint(r.left() + (r.width() - 1 - image.width()) / 2,
                                          r.top() + (r.height() - 1 - image.height()) / 2),
                                   image);
        }
    } else {
        if (logical == m_sortColumn)
            r.setRight(r.right() - 3 * o);
        r.adjust(o, 0, -o, 0);
        if (r.width() > 1 && r.height() > 1) {
            const QRect box(r.left(), r.top(), r.width() - 1, r.height() - 1);
            painter->setPen(pal.color(QPalette::ButtonText));
            painter->setFont(font());
            painter->drawText(box, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine,
                              fontMetrics().elidedText(text, Qt::ElideRight, box.width()));
        }
    }
    if (logical != m_sortColumn || !ShowsArrow())
        return;
    // R and B are one past the item, and the arrow is placed from the right edge inside the room
    // left for it.
    const int R = item.right() + 1;
    const int B = item.bottom() + 1;
    const int T = item.top();
    const QColor H = pal.color(QPalette::Light);
    const QColor S = pal.color(QPalette::Dark);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // Each segment runs up to its end point, the end point itself left out.
    auto line = [&](const QColor& colour, std::initializer_list<QPoint> points) {
        painter->setPen(QPen(colour, 0));
        const QPoint* p = points.begin();
        for (size_t i = 1; i < points.size(); ++i) {
            int x = p[i - 1].x(), y = p[i - 1].y();
            const int x1 = p[i].x(), y1 = p[i].y();
            const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
            const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
            int err = dx + dy;
            while (x != x1 || y != y1) {
                painter->drawPoint(x, y);
                const int e2 = 2 * err;
                if (e2 >= dy) {
                    err += dy;
                    x += sx;
                }
                if (e2 <= dx) {
                    err += dx;
                    y += sy;
                }
            }
        }
    };
    // Ascending draws an upward triangle, lit on its right and shaded on its left. With o = 8, its
    // apex is at R-16 and its base runs from R-22 to R-12. Descending draws the mirror pointing
    // down.
    if (m_ascending) {
        line(H, {QPoint(R - 2 * o, T + o - 1), QPoint(R - 3 * o / 2, B - o),
                 QPoint(R - 5 * o / 2 - 2, B - o)});
        line(S, {QPoint(R - 5 * o / 2 - 1, B - o - 1), QPoint(R - 2 * o, T + o - 2)});
    } else {
        line(H, {QPoint(R - 3 * o / 2, T + o - 1), QPoint(R - 2 * o - 1, B - o + 1)});
        line(S, {QPoint(R - 2 * o - 1, B - o), QPoint(R - 5 * o / 2 - 1, T + o - 1),
                 QPoint(R - 3 * o / 2, T + o - 1)});
    }
}

void CGfxHeaderCtrl::SetColumns(std::vector<int> ids, std::vector<uint32_t> flags) {
    // The sorted column is remembered by id across the new set of columns.
    const int sortedId = m_sortColumn >= 0 ? ColumnId(m_sortColumn) : -1;
    m_ids = std::move(ids);
    m_flags = std::move(flags);
    m_sortColumn = -1;
    // flags must have an entry for every id, because both are indexed together below.
    m_ownerDrawn.assign(m_ids.size(), false);
    for (size_t i = 0; i < m_ids.size(); ++i) {
        // Bits are only added here, so directions already recorded stay.
        if (m_flags[i] & gfxcol::kSortable)
            m_ascendingAt |= positionBit(m_ids[i]);
        // The first column carrying the sorted id becomes the sort column. With none, the sort is
        // cleared.
        if (sortedId >= 0 && m_ids[i] == sortedId && m_sortColumn < 0)
            m_sortColumn = static_cast<int>(i);
        setSectionResizeMode(static_cast<int>(i),
                             (m_flags[i] & gfxcol::kFixedWidth) ? Fixed : Interactive);
    }
    SetOwnerDrawn(m_sortColumn);
    updateArrow();
}

int CGfxHeaderCtrl::ColumnId(int column) const {
    return column >= 0 && size_t(column) < m_ids.size() ? m_ids[size_t(column)] : -1;
}

uint32_t CGfxHeaderCtrl::ColumnFlags(int column) const {
    return column >= 0 && size_t(column) < m_flags.size() ? m_flags[size_t(column)] : 0;
}

void CGfxHeaderCtrl::updateArrow() {
    viewport()->update();
}

void CGfxHeaderCtrl::onSectionMoved(int, int, int) {
    // moveSection below emits sectionMoved again, and m_fixing stops that from coming back in
    // here.
    if (m_fixing)
        return;
    // The first column stays first: dragging it does nothing, and a column
    // dropped before it lands right after it.
    const int firstAt = visualIndex(0);
    // If a column was dropped before logical column 0, that column is pushed to position 1. Moving
    // it back to 0 leaves the dropped column right after it.
    if (firstAt > 0) {
        m_fixing = true;
        moveSection(firstAt, 0);
        m_fixing = false;
    }
}

void CGfxHeaderCtrl::onSectionResized(int logical, int oldSize, int newSize) {
    // A shrink below 16 is undone by restoring the old size. The first visual column, hidden
    // columns and widths set by the list itself are exempt, and m_fixing ignores the resize this
    // causes.
    if (m_fixing || !m_enforceMinimum || newSize >= kMinimumWidth || visualIndex(logical) == 0 ||
        isSectionHidden(logical))
        return;
    m_fixing = true;
    resizeSection(logical, oldSize);
    m_fixing = false;
}
