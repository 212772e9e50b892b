#pragma once
// A QTreeWidget seen through the folder lists' tree interface.
#include "data/FolderTree.h"
#include "platform/qt/GbkQt.h"

#include <QTreeWidget>

class CTreeWidgetFolderTree final : public IFolderTree {
public:
    explicit CTreeWidgetFolderTree(QTreeWidget& tree) : m_tree(tree) {}

    std::vector<Item*> children(Item* parent) const override {
        std::vector<Item*> out;
        QTreeWidgetItem* p = parent ? widgetItem(parent) : m_tree.invisibleRootItem();
        for (int i = 0; i < p->childCount(); ++i)
            out.push_back(item(p->child(i)));
        return out;
    }
    Item* parent(Item* child) const override {
        QTreeWidgetItem* p = widgetItem(child)->parent();
        return p ? item(p) : nullptr;
    }
    std::string text(Item* it) const override { return fromQString(widgetItem(it)->text(0)); }
    Item* insertChild(Item* parent, std::string_view text, int, int) override {
        QTreeWidgetItem* p = parent ? widgetItem(parent) : m_tree.invisibleRootItem();
        auto* child = new QTreeWidgetItem(p);
        child->setText(0, toQString(text));
        return item(child);
    }

    static QTreeWidgetItem* widgetItem(Item* it) { return reinterpret_cast<QTreeWidgetItem*>(it); }
    static Item* item(QTreeWidgetItem* it) { return reinterpret_cast<Item*>(it); }

private:
    QTreeWidget& m_tree;
};
