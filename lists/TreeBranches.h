#pragma once
// The branch area of the navigation trees, drawn the same whatever the
// style: a closed folder's "+" box, an open one's "-", and with lines the
// dotted lines that join each item to its parent and its siblings, from the
// top level on.
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>

class QPainter;
class QTreeView;

void drawTreeBranches(QPainter* painter, const QRect& rect, const QModelIndex& index,
                      const QTreeView& view, bool lines);

// Hot tracking: the item under the mouse has its text underlined, in the
// highlight colour unless it is the selected one; no hover background.
class CHotTrackDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
