/*
 * Draws one row's branch area by hand. The item's chain of ancestors gives each level a column
 * indent pixels wide. The dotted lines are gathered into one point list and drawn in a single
 * call, and the expand box is drawn last, over the item's own column. CHotTrackDelegate turns the
 * style's hover state into underlined text.
 */
#include "lists/TreeBranches.h"

#include <QPainter>
#include <QTreeView>
#include <vector>

namespace {

const QColor kLineColour(128, 128, 128);
const QColor kSignColour(0, 0, 0);
constexpr int kBox = 9;

bool hasNextSibling(const QModelIndex& index) {
    return index.sibling(index.row() + 1, 0).isValid();
}

// Every other pixel, so that the lines of neighbouring rows meet in step.
void dottedVertical(std::vector<QPoint>& dots, int x, int top, int bottom) {
    // The parity of x + y ties the pattern to the pixel grid. For example, at x 10 the dots fall
    // on even y, so a line continued in the next row keeps its phase whatever the row height.
    for (int y = top; y <= bottom; ++y)
        if (((x + y) & 1) == 0)
            dots.emplace_back(x, y);
}

void dottedHorizontal(std::vector<QPoint>& dots, int y, int left, int right) {
    for (int x = left; x <= right; ++x)
        if (((x + y) & 1) == 0)
            dots.emplace_back(x, y);
}

} // namespace

void drawTreeBranches(QPainter* painter, const QRect& rect, const QModelIndex& index,
                      const QTreeView& view, bool lines) {
    const int indent = view.indentation();
    if (indent <= 0 || !index.isValid())
        return;
    // The item's own column is the last one of the area.
    std::vector<QModelIndex> chain;
    for (QModelIndex at = index; at.isValid(); at = at.parent())
        chain.insert(chain.begin(), at);
    const int depth = static_cast<int>(chain.size()) - 1;
    // Without root decoration the top level has no column, so level 1 starts at the rect's left
    // edge. For example, with indent 20 and first 1, level 2's line falls at left + 30.
    const int first = view.rootIsDecorated() ? 0 : 1;
    const int cy = rect.top() + rect.height() / 2;
    painter->save();
    if (lines) {
        std::vector<QPoint> dots;
        for (int level = first; level <= depth; ++level) {
            const int x0 = rect.left() + (level - first) * indent;
            const int cx = x0 + indent / 2;
            const QModelIndex& at = chain[static_cast<size_t>(level)];
            // An ancestor's column carries only the full-height line through to that ancestor's
            // next sibling.
            if (level < depth) {
                if (hasNextSibling(at))
                    dottedVertical(dots, cx, rect.top(), rect.bottom());
                continue;
            }
            // Only the very first top-level item has nothing above it to join.
            if (at.row() > 0 || at.parent().isValid())
                dottedVertical(dots, cx, rect.top(), cy);
            if (hasNextSibling(at))
                dottedVertical(dots, cx, cy, rect.bottom());
            dottedHorizontal(dots, cy, cx, x0 + indent - 1);
        }
        painter->setPen(kLineColour);
        painter->drawPoints(dots.data(), static_cast<int>(dots.size()));
    }
    // With undecorated roots a top-level item has no column, so it gets no box. The 9-pixel box
    // spans cx - 4 to cx + 4, and its outline is drawn inside it.
    if (depth >= first && view.model()->hasChildren(index)) {
        const int cx = rect.left() + (depth - first) * indent + indent / 2;
        const QRect box(cx - kBox / 2, cy - kBox / 2, kBox, kBox);
        painter->fillRect(box, view.palette().color(QPalette::Base));
        painter->setPen(kLineColour);
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(kSignColour);
        painter->drawLine(cx - 2, cy, cx + 2, cy);
        // The vertical stroke turns the minus into a plus for a collapsed item.
        if (!view.isExpanded(index))
            painter->drawLine(cx, cy - 2, cx, cy + 2);
    }
    painter->restore();
}

void CHotTrackDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_MouseOver))
        return;
    // Clearing the hover flag keeps the style from painting a hover background. A selected item
    // keeps its selected text colour.
    option->state &= ~QStyle::State_MouseOver;
    option->font.setUnderline(true);
    if (!(option->state & QStyle::State_Selected))
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::Highlight));
}
