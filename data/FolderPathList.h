#pragma once
// Folder paths ("客户.北京.朝阳": folder names from the top down, joined by
// "."), the lists of them that the folder trees are rebuilt from, and their
// INI forms: "Count" and "Value1".."ValueN", or the old three-level form.
#include "data/FolderTree.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CFolderPathList {
public:
    CFolderPathList() = default;
    virtual ~CFolderPathList() = default;

    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const std::string& GetAt(int index) const { return m_paths.at(index); }
    const std::vector<std::string>& GetPaths() const { return m_paths; }
    void RemoveAll() {
        m_paths.clear();
        m_held.clear();
    }

    // Appends the trimmed path; false, nothing added, for an empty path, a
    // pseudo-folder, or a path already held (ignoring case).
    bool Add(std::string_view path);
    // Appends the paths of other that the list does not hold, in their order.
    void AddAll(const CFolderPathList& other) {
        for (const std::string& path : other.m_paths)
            Add(path);
    }

    // Appends the paths of the flat form. The number of non-empty values read,
    // taken or not; 0 when "Count" is missing or not positive.
    int LoadFromIni(std::string_view section, const std::filesystem::path& iniFile);
    // Appends the leaves of the three-level form as paths and returns the
    // number of paths offered; kMissingCount when the level-1 count is missing.
    static constexpr int kMissingCount = -444;
    int LoadLegacyIni(std::string_view section, std::string_view prefix1, std::string_view prefix2,
                      std::string_view prefix3, const std::filesystem::path& iniFile);
    // Writes "Count" and the values; keys beyond the count stay. False when
    // the file could not be written.
    bool SaveToIni(std::string_view section, const std::filesystem::path& iniFile) const;

    // Inserts every path under parent (nullptr: at the top level).
    void FillTree(IFolderTree& tree, IFolderTree::Item* parent, int image, int selectedImage) const;
    // Empties the list and takes the path of every leaf of the tree, and with
    // innerFolders 1 also of every inner item after its last descendant.
    // System items ("[...]", "(...)") at the top take their subtree with them.
    // Always 0.
    int RebuildFromTree(const IFolderTree& tree, int innerFolders = 0);

    // Whether a held path equals the path, lies above it or below it.
    bool ContainsRelated(std::string_view path) const;

private:
    std::vector<std::string> m_paths;
    // The paths in lower case, so the duplicate test of Add costs the same
    // for the fifty-thousandth path as for the first.
    std::unordered_set<std::string> m_held;
};

// Whether the path is "(所有@)" or "(未知?)": they stand for every card and for
// the cards without a folder, and no card is ever filed under them.
bool isPseudoFolderPath(std::string_view path);
// Inserts one path under parent, reusing the items that exist (ignoring
// case). Returns the item of its last name; nullptr for a system path.
IFolderTree::Item* insertFolderPath(IFolderTree& tree, IFolderTree::Item* parent,
                                    std::string_view path, int image, int selectedImage);
// The trimmed texts of the item and its parents, top first, joined by ".".
std::string getTreeItemPath(const IFolderTree& tree, IFolderTree::Item* item);
// Whether a child of parent (top-level items for nullptr) has the text, ignoring case.
bool treeHasChildText(const IFolderTree& tree, IFolderTree::Item* parent, std::string_view text);
// Whether first equals second or is a folder above it, ignoring case.
bool isSameOrAncestorPath(std::string_view first, std::string_view second);
// The path moved from under oldPrefix to under newPrefix (either may be empty
// for the top level). An empty path gives newPrefix; a path shorter than a
// non-empty oldPrefix, or not beginning with it, gives an empty text.
std::string rebasePath(std::string_view path, std::string_view oldPrefix,
                       std::string_view newPrefix);
