#pragma once
// Chooses a tree item as the user does, with the mouse on the tree's
// viewport: the expand arrow of each closed folder above it, then a left
// click on the item itself.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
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

// Chooses a command of a tree's context menu as the user does: the right
// button over the item (which does not select it: the menu acts on the
// selected item), then a left click on the menu's item with the command's
// resource id. Returns once the command has run; false, with the menu
// closed, when the menu has no such item or it is disabled.
inline bool chooseFromTreeMenu(QTreeWidget& tree, QTreeWidgetItem* over, int command) {
    QWidget* viewport = tree.viewport();
    const QPoint at = over ? tree.visualItemRect(over).center() : QPoint(4, 4);
    bool chosen = false;
    QPointer<QMenu> played;
    QElapsedTimer playedAt;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (played) {
            // The click must close the menu; one that stays would hold the
            // run in its loop for good.
            if (menu == played && playedAt.elapsed() > 5000) {
                ADD_FAILURE() << "the context menu stayed open after its item was clicked";
                menu->close();
            }
            return;
        }
        if (!menu)
            return;
        played = menu;
        playedAt.start();
        QAction* action = menu->findChild<QAction*>(QString::number(command));
        if (!action || !action->isEnabled()) {
            menu->close();
            return;
        }
        chosen = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    poll.start();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    return chosen;
}
