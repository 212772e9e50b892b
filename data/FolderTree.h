#pragma once
// The little a folder list needs of a tree control. The windows implement it
// over their tree widgets; the data layer and its tests stay free of them.
#include <string>
#include <string_view>
#include <vector>

class IFolderTree {
public:
    // An item of the tree, opaque to the data layer; nullptr stands for the
    // invisible root above the top-level items.
    struct Item;

    virtual ~IFolderTree() = default;

    // The children of parent in display order (the top-level items for nullptr).
    virtual std::vector<Item*> children(Item* parent) const = 0;
    // The parent of item, nullptr for a top-level item.
    virtual Item* parent(Item* item) const = 0;
    // The item's text, GBK.
    virtual std::string text(Item* item) const = 0;
    // Appends a new last child of parent (a top-level item for nullptr).
    virtual Item* insertChild(Item* parent, std::string_view text, int image,
                              int selectedImage) = 0;
};
