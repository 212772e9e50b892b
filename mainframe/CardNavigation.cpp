/*
 * Reads and drives a card page's navigation pane for the card commands. Page 0 maps to the
 * personal list view and page 1 to the company one. Trees are looked up by their slot in the
 * page's QToolBox, and null, empty or 0 comes back when the page index or tree is missing. Showing
 * the last search switches the page and pane slot, selects the item with signals blocked, then
 * sets the view's mode and refreshes it.
 */
#include "mainframe/CardNavigation.h"

#include "lists/CardListView.h"
#include "lists/FolderTree.h"
#include "lists/RegionTree.h"
#include "lists/RelationTree.h"
#include "lists/SysFolderTree.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/qt/GbkQt.h"

#include <QSignalBlocker>
#include <QToolBox>
#include <QTreeWidget>
#include <vector>

namespace cardnav {
namespace {

// Pages outside 0..1 return null before the workspace is asked; qobject_cast also yields null when
// the slot's widget is not a QTreeWidget.
QTreeWidget* treeAt(const CMainWorkspaceWnd& ws, int page, int place) {
    if (page < 0 || page > 1)
        return nullptr;
    QToolBox* nav = ws.navigationPane(page);
    return nav ? qobject_cast<QTreeWidget*>(nav->widget(place)) : nullptr;
}

} // namespace

// Any other page gives -1, so it never equals SystemFolders in showsRecycleBin.
int navigationMode(const CMainWorkspaceWnd& ws, int page) {
    if (page == 0)
        return ws.persListView()->navigationMode;
    if (page == 1)
        return ws.unitListView()->navigationMode;
    return -1;
}

QTreeWidget* systemFolderTree(const CMainWorkspaceWnd& ws, int page) {
    return treeAt(ws, page, CMainWorkspaceWnd::SysFolderTree);
}
QTreeWidget* userFolderTree(const CMainWorkspaceWnd& ws, int page) {
    return treeAt(ws, page, CMainWorkspaceWnd::FolderTree);
}
QTreeWidget* relationTree(const CMainWorkspaceWnd& ws, int page) {
    return treeAt(ws, page, CMainWorkspaceWnd::RelationTree);
}
QTreeWidget* regionTree(const CMainWorkspaceWnd& ws, int page) {
    return treeAt(ws, page, CMainWorkspaceWnd::RegionTree);
}

std::string selectedFolderPath(const CMainWorkspaceWnd& ws, int page) {
    CFolderTree* tree = ws.folderTree(page);
    return tree ? tree->GetSelectedFolderPath() : std::string();
}

int selectedRegion(const CMainWorkspaceWnd& ws, int page, std::string names[3]) {
    CRegionTree* tree = ws.regionTree(page);
    return tree ? tree->GetSelectedRegion(names[0], names[1], names[2]) : 0;
}

std::string selectedCategory(const CMainWorkspaceWnd& ws, int page, std::string& rootTitle) {
    CRelationTree* tree = ws.relationTree(page);
    return tree ? tree->GetSelectedCategory(rootTitle) : std::string();
}

bool showsRecycleBin(const CMainWorkspaceWnd& ws, int page) {
    if (navigationMode(ws, page) != SystemFolders)
        return false;
    CSysFolderTree* tree = ws.sysFolderTree(page);
    // The null check on recycleBinItem matters: without it, a tree lacking the bin with no current
    // item would compare null to null and match.
    return tree && tree->recycleBinItem() && tree->currentItem() == tree->recycleBinItem();
}

void selectLastSearchItem(CMainWorkspaceWnd& ws, int page) {
    CSysFolderTree* tree = ws.sysFolderTree(page);
    if (!tree || !tree->lastSearchItem())
        return;
    // The blocker lasts to the end of the function, covering both setCurrentItem and
    // listShowsSelectedItem.
    QSignalBlocker block(tree);
    tree->setCurrentItem(tree->lastSearchItem());
    tree->listShowsSelectedItem();
}

void showLastSearchResult(CMainWorkspaceWnd& ws, int page) {
    ws.setCurrentIndex(page);
    if (QToolBox* nav = ws.navigationPane(page))
        nav->setCurrentIndex(CMainWorkspaceWnd::SysFolderTree);
    selectLastSearchItem(ws, page);
    // Any page other than 0 is treated as the company view.
    CCardListView* view =
        page == 0 ? static_cast<CCardListView*>(ws.persListView()) : ws.unitListView();
    view->navigationMode = SystemFolders;
    view->RefreshList(1);
}

} // namespace cardnav
