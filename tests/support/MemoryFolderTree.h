/*
 * An in-memory IFolderTree whose items are the addresses of its own nodes, cast to Item pointers.
 * insertChild makes every node, and add calls it with image 0 for both images. Top-level nodes sit
 * in their own list, and each node keeps its parent and its children in the order they were
 * inserted.
 */
#pragma once
// A plain in-memory folder tree for tests of the folder list functions.
#include "data/FolderTree.h"

#include <deque>
#include <string>
#include <string_view>
#include <vector>

class MemoryFolderTree : public IFolderTree {
public:
    struct Node {
        std::string text;
        Node* parent = nullptr;
        std::vector<Node*> children;
        int image = -1;
        int selectedImage = -1;
    };

    std::vector<Item*> children(Item* parent) const override {
        std::vector<Item*> out;
        // A null parent stands for the top level, so children(nullptr) lists the top-level items.
        for (Node* node : parent ? asNode(parent)->children : m_top) {
            out.push_back(asItem(node));
        }
        return out;
    }
    Item* parent(Item* item) const override { return asItem(asNode(item)->parent); }
    std::string text(Item* item) const override { return asNode(item)->text; }
    Item* insertChild(Item* parent, std::string_view text, int image, int selectedImage) override {
        Node& node =
            m_nodes.emplace_back(Node{std::string(text), asNode(parent), {}, image, selectedImage});
        (parent ? asNode(parent)->children : m_top).push_back(&node);
        return asItem(&node);
    }

    // Builds nested items: add(nullptr, "客户") then add(that, "北京").
    Item* add(Item* parent, std::string_view text) { return insertChild(parent, text, 0, 0); }
    // Only pointers made by asItem from this tree's nodes may come back through here.
    static Node* asNode(Item* item) { return reinterpret_cast<Node*>(item); }
    static Item* asItem(Node* node) { return reinterpret_cast<Item*>(node); }

    // "a(b(c),d)" style outline of the whole tree, for comparisons.
    std::string outline() const { return outlineOf(m_top); }

private:
    static std::string outlineOf(const std::vector<Node*>& nodes) {
        std::string out;
        for (const Node* node : nodes) {
            if (!out.empty()) {
                out += ',';
            }
            out += node->text;
            if (!node->children.empty()) {
                out += '(' + outlineOf(node->children) + ')';
            }
        }
        return out;
    }

    // A deque, because emplace_back there never moves the nodes already held, so the pointers in
    // children, m_top and the handed-out items stay valid.
    std::deque<Node> m_nodes;
    std::vector<Node*> m_top;
};
