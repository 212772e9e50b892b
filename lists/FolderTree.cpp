/*
 * Shows the folders of the personal or company page as a tree, with a fixed unknown folder at the
 * top level, and edits them from a context menu. Each menu action reaches OnCommand, whose
 * handlers check the selection, ask the host for a name, refuse case-insensitive duplicates among
 * siblings, change the tree and then call foldersChanged. That call rebuilds the host's folder
 * list from the tree, so the tree is what counts between edits, and tells the host. Renames and
 * moves to the top level first rewrite the folder field of the matching cards. FilterCards marks
 * the cards the selected folder shows.
 */
#include "lists/FolderTree.h"

#include "Pallix/src/GbkText.h"
#include "data/FolderPathList.h"
#include "lists/TreeWidgetFolderTree.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/resource.h"

#include <QMenu>

namespace {

// The image and selected image passed to insertItem; the unknown folder uses kUnknownImage for
// both.
constexpr int kFolderImage = 1;
constexpr int kFolderSelectedImage = 2;
constexpr int kUnknownImage = 3;

struct MenuItem {
    int id; // 0: a separator
    const char* text;
};
// Entries with id 0 become separators; every other entry becomes an action that passes its id to
// OnCommand.
const MenuItem kMenu[] = {
    {CFolderTree::ID_EXPAND_ALL, "展开所有"},
    {CFolderTree::ID_COLLAPSE_ALL, "折叠所有"},
    {0, nullptr},
    {CFolderTree::ID_NEW_ROOT_FOLDER, "新增根文件夹"},
    {CFolderTree::ID_NEW_SUB_FOLDER, "新增子文件夹"},
    {CFolderTree::ID_NEW_SIBLING_FOLDER, "新增同级文件夹"},
    {0, nullptr},
    {CFolderTree::ID_DELETE_FOLDER, "删除文件夹"},
    {CFolderTree::ID_RENAME_FOLDER, "修改文件夹"},
    {0, nullptr},
    {CFolderTree::ID_MOVE_TO_ROOT, "左移为根文件夹"},
    {CFolderTree::ID_MOVE_UP, "上移(同文件夹内)"},
    {CFolderTree::ID_MOVE_DOWN, "下移(同文件夹内)"},
};

// Climbs to the top-level folder that holds item; null stays null.
QTreeWidgetItem* topAncestor(QTreeWidgetItem* item) {
    while (item && item->parent())
        item = item->parent();
    return item;
}

} // namespace

CFolderTree::CFolderTree(QWidget* parent) : CNavigationTree(parent, true) {
    setObjectName(QStringLiteral("folderTree"));
    useImages(IDB_FOLDER_IMAGES);
}

// The const_cast lets const methods such as RebuildFolderList build the adapter; the callback sets
// the images of the items the list inserts.
CTreeWidgetFolderTree CFolderTree::folderView() const {
    auto* self = const_cast<CFolderTree*>(this);
    return CTreeWidgetFolderTree(*self, [self](QTreeWidgetItem* item, int image, int selected) {
        self->setItemImages(item, image, selected);
    });
}

// Slot 1 holds the company page's list and slot 0 the other page's; without a host there is none,
// and callers then skip the list or use an empty one.
CFolderPathList* CFolderTree::folderList() const {
    return m_host ? m_host->folders[isCompanyPage() ? 1 : 0] : nullptr;
}

void CFolderTree::FillTree() {
    clear();
    // The unknown folder is inserted even when there is no list, before the list adds its folders.
    insertItem(nullptr, kUnknownFolder, kUnknownImage, kUnknownImage);
    if (CFolderPathList* list = folderList()) {
        CTreeWidgetFolderTree view = folderView();
        list->FillTree(view, nullptr, kFolderImage, kFolderSelectedImage);
    }
}

void CFolderTree::RebuildFolderList() const {
    if (CFolderPathList* list = folderList())
        list->RebuildFromTree(folderView(), 0);
}

// A snapshot of the tree's paths that leaves the host's list untouched. Renames and moves take it
// before changing anything and hand it to foldersChanged as the old folders.
CFolderPathList CFolderTree::treePaths() const {
    CFolderPathList paths;
    paths.RebuildFromTree(folderView(), 0);
    return paths;
}

void CFolderTree::foldersChanged(bool cardsRewritten, const CFolderPathList* before) {
    // The list is rebuilt even when no host callback will hear of it.
    RebuildFolderList();
    if (!m_host || !m_host->foldersChanged)
        return;
    CFolderPathList* list = folderList();
    CFolderPathList* inStore = m_host->foldersInStore[isCompanyPage() ? 1 : 0];
    if (cardsRewritten && before && list && inStore) {
        // The cards' new folders and the tree go to two files, the store and
        // the settings. Until a write of the store carries the cards over, it
        // files them under the folders the command replaced: those are noted
        // as still in the store, and every write of the settings keeps them
        // beside the tree. So the tree goes first with both names, then the
        // cards, then the tree again (the old names gone when the cards were
        // written): a kill at any point finds every card in a folder of the
        // tree, and an empty folder is the most it leaves behind.
        CFolderPathList held = *list;
        // held is only a scratch copy: each old path for which Add on the copy returns true is
        // recorded in inStore.
        for (const std::string& path : before->GetPaths())
            if (held.Add(path))
                inStore->Add(path);
        m_host->foldersChanged(false);
    }
    m_host->foldersChanged(cardsRewritten);
}

bool CFolderTree::isUnknownItem(QTreeWidgetItem* item) const {
    // Only a top-level item counts, matched trimmed and case-insensitively, so a sub-folder of
    // that name is an ordinary folder.
    return item && !item->parent() && gbk::equalsNoCase(gbk::trim(textOf(item)), kUnknownFolder);
}

std::string CFolderTree::GetSelectedFolderPath() const {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return {};
    const std::string path = getTreeItemPath(folderView(), CTreeWidgetFolderTree::item(item));
    // The unknown folder gives an empty path, the same as no selection.
    return gbk::equalsNoCase(path, kUnknownFolder) ? std::string() : path;
}

void CFolderTree::FilterCards(QTreeWidgetItem* item) {
    if (!item)
        return;
    const std::string path = getTreeItemPath(folderView(), CTreeWidgetFolderTree::item(item));
    // Rebuilding first lets the unknown test below see folders that were just added or renamed in
    // the tree.
    RebuildFolderList();
    const CFolderPathList empty;
    const CFolderPathList& list = folderList() ? *folderList() : empty;
    const bool unknown = gbk::equalsNoCase(path, kUnknownFolder);
    // Sub-folders are included unless the host supplies showSubfolders and it returns false.
    const bool subfolders = !m_host || !m_host->showSubfolders || m_host->showSubfolders();
    const NavigationFields& f = navigationFields(m_nPageKind);
    forEachCard([&](auto& card) {
        // Every card is unmarked first, so the marks of the last filter go away; cards whose state
        // holds the letter D stay unmarked.
        card.SetMark(0);
        if (hasStateLetter(card.GetField(f.state), 'D'))
            return;
        const std::string_view folder = card.GetField(f.folder);
        bool show;
        // The unknown folder takes cards with no folder or one for which the list's
        // ContainsRelated is false. A real folder takes its own cards and, with sub-folders on,
        // those of the folders below it; otherwise it takes only an exact case-insensitive match.
        if (unknown)
            show = folder.empty() || !list.ContainsRelated(folder);
        else if (subfolders)
            show = isSameOrAncestorPath(path, folder);
        else
            show = gbk::equalsNoCase(folder, path);
        if (show)
            card.SetMark(1);
    });
    refreshView(1);
}

std::unique_ptr<QMenu> CFolderTree::buildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    for (const MenuItem& m : kMenu) {
        if (!m.id) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(toQString(m.text));
        a->setObjectName(QString::number(m.id));
        const int id = m.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    return menu;
}

void CFolderTree::OnCommand(int id) {
    // The list keeps what it shows: the folder's cards follow at the next
    // folder selection.
    switch (id) {
    case ID_EXPAND_ALL: OnExpandAll(); break;
    case ID_COLLAPSE_ALL: OnCollapseAll(); break;
    case ID_NEW_ROOT_FOLDER: OnNewRootFolder(); break;
    case ID_NEW_SUB_FOLDER: OnNewSubFolder(); break;
    case ID_NEW_SIBLING_FOLDER: OnNewSiblingFolder(); break;
    case ID_DELETE_FOLDER: OnDeleteFolder(); break;
    case ID_RENAME_FOLDER: OnRenameFolder(); break;
    case ID_MOVE_TO_ROOT: OnMoveToRoot(); break;
    case ID_MOVE_UP: OnMoveUp(); break;
    case ID_MOVE_DOWN: OnMoveDown(); break;
    // Ids not in the menu are ignored.
    default: break;
    }
}

void CFolderTree::tell(const std::string& text) const {
    showMessageBox(text, "提示", msgbox::Icon::Information, msgbox::Buttons::Ok, 0,
                   const_cast<CFolderTree*>(this));
}

QTreeWidgetItem* CFolderTree::selectedOrTell() const {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        tell("请选中文件夹.");
    return item;
}

std::optional<std::string> CFolderTree::askName(const char* caption, const char* label,
                                                const std::string& initial) {
    // Returns nullopt when there is no host or callback, when the dialog gives no name, or when
    // the name is blank after trimming, so callers treat all three as a cancel.
    if (!m_host || !m_host->askName)
        return std::nullopt;
    std::optional<std::string> name = m_host->askName(caption, label, initial, this);
    if (name)
        *name = gbk::trim(*name);
    if (name && name->empty())
        return std::nullopt;
    return name;
}

QTreeWidgetItem* CFolderTree::childNamed(QTreeWidgetItem* parent, const std::string& name) const {
    // A null parent means the top level. Names compare case-insensitively but untrimmed, against
    // names that askName has already trimmed.
    const int n = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : topLevelItem(i);
        if (gbk::equalsNoCase(textOf(child), name))
            return child;
    }
    return nullptr;
}

void CFolderTree::OnExpandAll() {
    // Only top-level folders change; the folders below them keep their state.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(true);
}

void CFolderTree::OnCollapseAll() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(false);
}

void CFolderTree::OnNewRootFolder() {
    std::optional<std::string> name = askName("增加根文件夹", "根文件夹名称");
    if (!name)
        return;
    if (childNamed(nullptr, *name)) {
        tell(gbk::format("根文件夹[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    // The new root goes after the top-level folder that holds the selection, or after the last one
    // when nothing is selected; in an empty tree, after is null.
    QTreeWidgetItem* after = topAncestor(currentItem());
    if (!after)
        after = topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    insertItem(nullptr, *name, kFolderImage, kFolderSelectedImage, after);
    foldersChanged();
}

void CFolderTree::OnNewSubFolder() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    if (isUnknownItem(item)) {
        tell("文件夹[未知?]为系统文件夹,不能增加子文件夹.");
        return;
    }
    std::optional<std::string> name = askName("增加子文件夹", "子文件夹名称");
    if (!name)
        return;
    if (childNamed(item, *name)) {
        tell(gbk::format("子文件夹[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    insertItem(item, *name, kFolderImage, kFolderSelectedImage);
    // Expanded so the new sub-folder can be seen.
    item->setExpanded(true);
    foldersChanged();
}

void CFolderTree::OnNewSiblingFolder() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    std::optional<std::string> name = askName("增加同级文件夹", "同级文件夹名称");
    if (!name)
        return;
    if (childNamed(item->parent(), *name)) {
        tell(gbk::format("文件夹[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    // Inserted right after the selected folder, under the same parent.
    insertItem(item->parent(), *name, kFolderImage, kFolderSelectedImage, item);
    foldersChanged();
}

void CFolderTree::OnDeleteFolder() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    if (isUnknownItem(item)) {
        tell("文件夹[未知?]为系统文件夹,不能删除.");
        return;
    }
    const std::string path = getTreeItemPath(folderView(), CTreeWidgetFolderTree::item(item));
    // Only the wording changes when there are sub-folders. Deleting the item takes its whole
    // subtree, and no card field is rewritten.
    const char* pattern =
        item->childCount() > 0
            ? "删除文件夹并不删除该文件夹下的名片,请放心!\n现需要删除文件夹[%s]及所有子文件夹,"
              "请确认(Y/N)?"
            : "删除文件夹并不删除该文件夹下的名片,请放心!\n现需要删除文件夹[%s],请确认(Y/N)?";
    if (showMessageBox(gbk::format(pattern, path.c_str()), "请选择", msgbox::Icon::Question,
                       msgbox::Buttons::YesNo, msgbox::IdYes, this) != msgbox::IdYes)
        return;
    // The selection moves on as the tree control moves it; no filter runs.
    setCurrentItem(selectionAfterRemoving(item));
    // The selection moves before the item goes, because the current item is about to be destroyed.
    delete item;
    foldersChanged();
}

// Replaces the leading oldPath of each matching card's folder with newPath and keeps the rest: old
// A.B, new A.C and a card in A.B.D give A.C.D. Returns whether any card changed.
bool CFolderTree::rewriteCardFolders(const std::string& oldPath, const std::string& newPath) {
    const NavigationFields& f = navigationFields(m_nPageKind);
    bool any = false;
    forEachCard([&](auto& card) {
        const std::string_view folder = card.GetField(f.folder);
        if (isSameOrAncestorPath(oldPath, folder)) {
            card.SetField(f.folder, newPath + std::string(folder.substr(oldPath.size())));
            any = true;
        }
    });
    return any;
}

void CFolderTree::OnRenameFolder() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    if (isUnknownItem(item)) {
        tell("文件夹[未知?]为系统文件夹,不能修改名称.");
        return;
    }
    const std::string oldText = textOf(item);
    std::optional<std::string> name = askName("修改文件夹", "文件夹名称", oldText);
    if (!name)
        return;
    // A change of letter case alone counts as no change and is refused.
    if (gbk::equalsNoCase(*name, oldText)) {
        tell(gbk::format("文件夹[%s]没有进行修改.", name->c_str()));
        return;
    }
    if (childNamed(item->parent(), *name)) {
        tell(gbk::format("文件夹[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    // Taken before the cards and the item change, so it still holds the old path.
    const CFolderPathList before = treePaths();
    const CTreeWidgetFolderTree view = folderView();
    const std::string oldPath = getTreeItemPath(view, CTreeWidgetFolderTree::item(item));
    const std::string parentPath =
        getTreeItemPath(view, CTreeWidgetFolderTree::item(item->parent()));
    // The new path joins the parent path and the name with a dot: parent Work and name Clients
    // give Work.Clients, while a top-level folder gets just the name.
    const bool rewritten =
        rewriteCardFolders(oldPath, parentPath.empty() ? *name : parentPath + "." + *name);
    item->setText(0, toQString(*name));
    foldersChanged(rewritten, &before);
}

// Tries the next sibling first, then the parent, then, for a top-level item, the previous sibling.
// The last of three top-level items gives the second, and a sole top-level item gives null.
QTreeWidgetItem* CFolderTree::selectionAfterRemoving(QTreeWidgetItem* item) const {
    QTreeWidgetItem* parent = item->parent();
    QTreeWidgetItem* level = parent ? parent : invisibleRootItem();
    const int index = level->indexOfChild(item);
    if (index + 1 < level->childCount())
        return level->child(index + 1);
    if (parent)
        return parent;
    return index > 0 ? level->child(index - 1) : nullptr;
}

// index counts positions after item has been taken out: in A, B, C, moving A to 1 gives B, A, C.
void CFolderTree::moveItem(QTreeWidgetItem* item, QTreeWidgetItem* newParent, int index) {
    QTreeWidgetItem* oldParent = item->parent();
    if (oldParent)
        oldParent->takeChild(oldParent->indexOfChild(item));
    else
        takeTopLevelItem(indexOfTopLevelItem(item));
    if (newParent)
        newParent->insertChild(index, item);
    else
        insertTopLevelItem(index, item);
    // The folder comes back as a new item: it and its sub-folders closed.
    const auto collapse = [](auto&& self, QTreeWidgetItem* folder) -> void {
        folder->setExpanded(false);
        for (int i = 0; i < folder->childCount(); ++i)
            self(self, folder->child(i));
    };
    collapse(collapse, item);
}

void CFolderTree::OnMoveToRoot() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    // The unknown folder is top-level, so this check refuses it too.
    if (!item->parent()) {
        tell(gbk::format("文件夹[%s]已为根文件夹,不能左移.", textOf(item).c_str()));
        return;
    }
    const CTreeWidgetFolderTree view = folderView();
    const std::string path = getTreeItemPath(view, CTreeWidgetFolderTree::item(item));
    const std::string parentPath =
        getTreeItemPath(view, CTreeWidgetFolderTree::item(item->parent()));
    // A top-level folder of the same name may stay beside the moved one:
    // the two become one when the tree is next filled from the list.
    const CFolderPathList before = treePaths();
    const NavigationFields& f = navigationFields(m_nPageKind);
    bool rewritten = false;
    // Cards in the folder or below it are rebased from parentPath onto an empty base, so they
    // follow the folder to the top level.
    forEachCard([&](auto& card) {
        const std::string_view folder = card.GetField(f.folder);
        if (isSameOrAncestorPath(path, folder)) {
            card.SetField(f.folder, rebasePath(folder, parentPath, ""));
            rewritten = true;
        }
    });
    // Taken before the move, while item still sits under its top-level ancestor; the folder is
    // then placed right after that ancestor.
    QTreeWidgetItem* top = topAncestor(item);
    // The folder leaves its place as if deleted there, and the selection
    // with it; the new top-level folder is not selected.
    setCurrentItem(selectionAfterRemoving(item));
    moveItem(item, nullptr, indexOfTopLevelItem(top) + 1);
    foldersChanged(rewritten, &before);
}

void CFolderTree::OnMoveUp() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    if (isUnknownItem(item)) {
        tell("文件夹[未知?]为系统文件夹,不能上移.");
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    QTreeWidgetItem* previous =
        index > 0 ? (parent ? parent->child(index - 1) : topLevelItem(index - 1)) : nullptr;
    // At the top level, a folder may not pass above the unknown folder.
    if (!previous || (!parent && isUnknownItem(previous))) {
        tell(gbk::format("文件夹[%s]已在最上端,无法上移.", textOf(item).c_str()));
        return;
    }
    moveItem(item, parent, index - 1);
    // Selected again, because moveItem took the item out and put it back.
    setCurrentItem(item);
    foldersChanged();
}

void CFolderTree::OnMoveDown() {
    QTreeWidgetItem* item = selectedOrTell();
    if (!item)
        return;
    if (isUnknownItem(item)) {
        tell("文件夹[未知?]为系统文件夹,不能下移.");
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    if (index + 1 >= count) {
        tell(gbk::format("文件夹[%s]已在最下端,无法下移.", textOf(item).c_str()));
        return;
    }
    moveItem(item, parent, index + 1);
    setCurrentItem(item);
    foldersChanged();
}
