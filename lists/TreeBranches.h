#pragma once
// The branch area of the navigation trees, drawn the same whatever the
// style: a closed folder's "+" box, an open one's "-", and with lines the
// dotted lines that join each item to its parent and its siblings, from the
// top level on.
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class QPainter;
class QTreeView;

void drawTreeBranches(QPainter* painter, const QRect& rect, const QModelIndex& index,
                      const QTreeView& view, bool lines);

// A tree control with buttons: its branch area is drawTreeBranches', with
// the lines only for a tree created with them.
class CBranchTreeWidget : public QTreeWidget {
public:
    explicit CBranchTreeWidget(bool lines, QWidget* parent = nullptr)
        : QTreeWidget(parent), m_lines(lines) {}
    bool hasLines() const { return m_lines; }

protected:
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override {
        drawTreeBranches(painter, rect, index, *this, m_lines);
    }

private:
    bool m_lines;
};

// Hot tracking: the item under the mouse has its text underlined, in the
// highlight colour unless it is the selected one; no hover background.
class CHotTrackDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
