/*
 * Adapts a QTreeWidget to IFolderTree by handing out QTreeWidgetItem pointers cast to opaque Item
 * pointers and casting them back. A null parent stands for the widget's invisible root, so
 * top-level folders are its children.
 */
#pragma once
// A QTreeWidget seen through the folder lists' tree interface.
#include "data/FolderTree.h"
#include "platform/qt/GbkQt.h"

#include <QTreeWidget>
#include <functional>

class CTreeWidgetFolderTree final : public IFolderTree {
public:
    // Gives an inserted item its pictures (image, selected image).
    using Decorate = std::function<void(QTreeWidgetItem*, int, int)>;

    explicit CTreeWidgetFolderTree(QTreeWidget& tree, Decorate decorate = {})
        : m_tree(tree), m_decorate(std::move(decorate)) {}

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
    // The new item is appended under the parent and owned by the tree. The image numbers reach
    // only the decorate callback and are dropped when none was given.
    Item* insertChild(Item* parent, std::string_view text, int image, int selectedImage) override {
        QTreeWidgetItem* p = parent ? widgetItem(parent) : m_tree.invisibleRootItem();
        auto* child = new QTreeWidgetItem(p);
        child->setText(0, toQString(text));
        if (m_decorate)
            m_decorate(child, image, selectedImage);
        return item(child);
    }

    // Only pointers made by item() belong here; neither cast checks anything.
    static QTreeWidgetItem* widgetItem(Item* it) { return reinterpret_cast<QTreeWidgetItem*>(it); }
    static Item* item(QTreeWidgetItem* it) { return reinterpret_cast<Item*>(it); }

private:
    QTreeWidget& m_tree;
    Decorate m_decorate;
};
