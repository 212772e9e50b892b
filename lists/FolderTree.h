#pragma once
// The user's card folders of a page ("文件夹"): "[未知?]" for the cards with
// no known folder, then the folder paths of the page's folder list as a tree.
// The tree is the working copy of that list: each folder command writes its
// edit into the list and has the host put it on disk; the list is rebuilt
// from the tree at each folder selection, before the move-to dialog and at
// exit as well.
#include "lists/NavigationTree.h"

#include <string>

class CTreeWidgetFolderTree;

class CFolderTree : public CNavigationTree {
    Q_OBJECT
public:
    // The commands of the tree's own context menu.
    enum Command {
        ID_EXPAND_ALL = 32818,
        ID_COLLAPSE_ALL = 32819,
        ID_NEW_ROOT_FOLDER = 32824,
        ID_NEW_SUB_FOLDER = 32815,
        ID_NEW_SIBLING_FOLDER = 33126,
        ID_DELETE_FOLDER = 32816,
        ID_RENAME_FOLDER = 32817,
        ID_MOVE_TO_ROOT = 33117,
        ID_MOVE_UP = 33115,
        ID_MOVE_DOWN = 33114,
    };

    explicit CFolderTree(QWidget* parent = nullptr);

    void FillTree() override;
    void FilterCards(QTreeWidgetItem* item) override;
    std::unique_ptr<QMenu> buildContextMenu() override;

    // The selected folder's path; empty for none or "[未知?]".
    std::string GetSelectedFolderPath() const;
    // The page's folder list rebuilt from the tree, leaf paths only.
    void RebuildFolderList() const;
    // The tree seen through the folder lists' interface.
    CTreeWidgetFolderTree folderView() const;

    void OnExpandAll();
    void OnCollapseAll();
    void OnNewRootFolder();
    void OnNewSubFolder();
    void OnNewSiblingFolder();
    void OnDeleteFolder();
    void OnRenameFolder();
    void OnMoveToRoot();
    void OnMoveUp();
    void OnMoveDown();
    // Runs a command of the context menu by its id.
    void OnCommand(int id);

    static constexpr const char* kUnknownFolder = "[未知?]";

private:
    CFolderPathList* folderList() const;
    bool isUnknownItem(QTreeWidgetItem* item) const;
    QTreeWidgetItem* selectedOrTell() const;
    std::optional<std::string> askName(const char* caption, const char* label,
                                       const std::string& initial = {});
    void tell(const std::string& text) const;
    // Every card of the page (recycle bin included) under the old folder
    // path moves under the new one; whether any card did.
    bool rewriteCardFolders(const std::string& oldPath, const std::string& newPath);
    // After a command changed the tree: the folder list from the tree, then
    // the host's write. A command that refiled cards gives the folders the
    // tree had before it.
    void foldersChanged(bool cardsRewritten = false, const CFolderPathList* before = nullptr);
    // The folder paths the tree shows now (leaf paths), the page's list left as it is.
    CFolderPathList treePaths() const;
    // Moves item to another parent (nullptr: the top level) after the item
    // given (nullptr: first), keeping its sub-folders.
    void moveItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int index);
    // Where the selection goes when the selected item is deleted: the next
    // folder, else the parent, else the one before.
    QTreeWidgetItem* selectionAfterRemoving(QTreeWidgetItem* item) const;
    // Moves the children of from under to, joining folders of equal names.
    QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const std::string& name) const;
};
