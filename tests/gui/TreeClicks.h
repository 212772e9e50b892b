#pragma once
// Chooses a tree item as the user does, with the mouse on the tree's
// viewport: the expand arrow of each closed folder above it, then a left
// click on the item itself.
#include <QTest>
#include <QTreeWidget>
#include <vector>

inline void clickTreeItem(QTreeWidget& tree, QTreeWidgetItem* item) {
    std::vector<QTreeWidgetItem*> closed;
    for (QTreeWidgetItem* above = item->parent(); above; above = above->parent())
        if (!above->isExpanded())
            closed.insert(closed.begin(), above);
    for (QTreeWidgetItem* folder : closed) {
        const QRect rect = tree.visualItemRect(folder);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() - tree.indentation() / 2, rect.center().y()));
    }
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
}

// The item with the text anywhere in the tree; null when none.
inline QTreeWidgetItem* treeItemNamed(QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.front();
}
