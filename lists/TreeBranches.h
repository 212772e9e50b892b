#pragma once
// The branch area of the navigation trees, drawn the same whatever the
// style: a closed folder's "+" box, an open one's "-", and with lines the
// dotted lines that join each item to its parent and its siblings, from the
// top level on.
#include <QModelIndex>
#include <QRect>

class QPainter;
class QTreeView;

void drawTreeBranches(QPainter* painter, const QRect& rect, const QModelIndex& index,
                      const QTreeView& view, bool lines);
