#include "data/FolderPathList.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr std::string_view kAllFolders = "(所有@)";
constexpr std::string_view kNoFolder = "(未知?)";

bool isSystemText(std::string_view text) {
    return !text.empty() && (text.front() == '[' || text.front() == '(');
}

// text begins with prefix (ignoring case) and the next byte is ".". A dot is
// never the second byte of a double-byte character, so the cut is clean.
bool startsWithFolder(std::string_view text, std::string_view prefix) {
    return text.size() > prefix.size() && text[prefix.size()] == '.' &&
           gbk::equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string pathOf(std::string_view prefix, std::string_view rest) {
    if (prefix.empty()) {
        return std::string(rest);
    }
    std::string out(prefix);
    out += '.';
    out += rest;
    return out;
}

// The children of the items a fill has passed through, by their text in lower
// case (the first of equal texts), so filling a tree with tens of thousands
// of paths does not walk a level's children for every path.
using ChildIndex =
    std::unordered_map<IFolderTree::Item*, std::unordered_map<std::string, IFolderTree::Item*>>;

std::unordered_map<std::string, IFolderTree::Item*>&
childrenOf(const IFolderTree& tree, IFolderTree::Item* parent, ChildIndex& index) {
    const auto found = index.find(parent);
    if (found != index.end()) {
        return found->second;
    }
    auto& children = index[parent];
    for (IFolderTree::Item* child : tree.children(parent)) {
        children.try_emplace(gbk::toLower(tree.text(child)), child);
    }
    return children;
}

IFolderTree::Item* insertPath(IFolderTree& tree, IFolderTree::Item* parent, std::string_view path,
                              int image, int selectedImage, ChildIndex& index) {
    std::string rest = gbk::trim(path);
    if (rest.empty() || isSystemText(rest)) {
        return nullptr;
    }
    IFolderTree::Item* current = parent;
    while (!rest.empty()) {
        const size_t dot = rest.find('.');
        const std::string name = gbk::trim(std::string_view(rest).substr(0, dot));
        rest = dot == std::string::npos ? std::string()
                                        : gbk::trim(std::string_view(rest).substr(dot + 1));
        // "A..B" holds a folder without a name between A and B; it gives the
        // same path back, so the cards filed under it keep their folder.
        auto& children = childrenOf(tree, current, index);
        const auto [at, added] = children.try_emplace(gbk::toLower(name), nullptr);
        if (added) {
            at->second = tree.insertChild(current, name, image, selectedImage);
        }
        current = at->second;
    }
    return current;
}

} // namespace

bool isPseudoFolderPath(std::string_view path) {
    const std::string trimmed = gbk::trim(path);
    return gbk::equalsNoCase(trimmed, kAllFolders) || gbk::equalsNoCase(trimmed, kNoFolder);
}

bool CFolderPathList::Add(std::string_view path) {
    std::string trimmed = gbk::trim(path);
    if (trimmed.empty() || isPseudoFolderPath(trimmed)) {
        return false;
    }
    if (!m_held.insert(gbk::toLower(trimmed)).second) {
        return false;
    }
    m_paths.push_back(std::move(trimmed));
    return true;
}

void CFolderPathList::FillTree(IFolderTree& tree, IFolderTree::Item* parent, int image,
                               int selectedImage) const {
    ChildIndex index;
    for (const std::string& path : m_paths) {
        insertPath(tree, parent, path, image, selectedImage, index);
    }
}

int CFolderPathList::RebuildFromTree(const IFolderTree& tree, int innerFolders) {
    RemoveAll();
    auto offer = [&](IFolderTree::Item* item) {
        const std::string path = gbk::trim(getTreeItemPath(tree, item));
        if (!isSystemText(path)) {
            Add(path);
        }
    };
    // Walked with a stack of levels, not by recursion: a path read back whole
    // can make a tree tens of thousands of levels deep.
    struct Level {
        std::vector<IFolderTree::Item*> items;
        size_t next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({tree.children(nullptr)});
    while (!levels.empty()) {
        if (levels.back().next == levels.back().items.size()) {
            levels.pop_back();
            if (innerFolders == 1 && !levels.empty()) {
                const Level& up = levels.back();
                offer(up.items[up.next - 1]);
            }
            continue;
        }
        Level& level = levels.back();
        IFolderTree::Item* item = level.items[level.next++];
        std::vector<IFolderTree::Item*> kids = tree.children(item);
        if (kids.empty()) {
            offer(item);
        } else {
            levels.push_back({std::move(kids)});
        }
    }
    return 0;
}

bool CFolderPathList::ContainsRelated(std::string_view path) const {
    if (m_paths.empty() || path.empty()) {
        return false;
    }
    for (const std::string& held : m_paths) {
        if (gbk::equalsNoCase(held, path) || startsWithFolder(path, held) ||
            startsWithFolder(held, path)) {
            return true;
        }
    }
    return false;
}

IFolderTree::Item* insertFolderPath(IFolderTree& tree, IFolderTree::Item* parent,
                                    std::string_view path, int image, int selectedImage) {
    ChildIndex index;
    return insertPath(tree, parent, path, image, selectedImage, index);
}

std::string getTreeItemPath(const IFolderTree& tree, IFolderTree::Item* item) {
    std::vector<std::string> names;
    for (; item; item = tree.parent(item)) {
        names.push_back(gbk::trim(tree.text(item)));
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) {
            path += '.';
        }
        path += *it;
    }
    return path;
}

bool treeHasChildText(const IFolderTree& tree, IFolderTree::Item* parent, std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (IFolderTree::Item* child : tree.children(parent)) {
        if (gbk::equalsNoCase(tree.text(child), text)) {
            return true;
        }
    }
    return false;
}

bool isSameOrAncestorPath(std::string_view first, std::string_view second) {
    return gbk::equalsNoCase(first, second) || startsWithFolder(second, first);
}

std::string rebasePath(std::string_view path, std::string_view oldPrefix,
                       std::string_view newPrefix) {
    if (oldPrefix.empty()) {
        return pathOf(newPrefix, path);
    }
    if (path.empty()) {
        return std::string(newPrefix);
    }
    if (path.size() < oldPrefix.size() ||
        !gbk::equalsNoCase(path.substr(0, oldPrefix.size()), oldPrefix)) {
        return {};
    }
    // The prefix and the one character after it (its ".") go.
    return pathOf(newPrefix, path.substr(std::min(path.size(), oldPrefix.size() + 1)));
}
