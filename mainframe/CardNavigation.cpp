#include "mainframe/CardNavigation.h"

#include "lists/CardListView.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/qt/GbkQt.h"

#include <QSignalBlocker>
#include <QToolBox>
#include <QTreeWidget>
#include <vector>

namespace cardnav {
namespace {

QTreeWidget* treeAt(const CMainWorkspaceWnd& ws, int page, int place) {
    if (page < 0 || page > 1)
        return nullptr;
    QToolBox* nav = ws.navigationPane(page);
    return nav ? qobject_cast<QTreeWidget*>(nav->widget(place)) : nullptr;
}

bool isSystemItem(const std::string& text) {
    return !text.empty() && (text[0] == '[' || text[0] == '(');
}

// The texts from the top-level item down to the selected one.
std::vector<std::string> selectedChain(QTreeWidget* tree) {
    std::vector<std::string> chain;
    if (!tree)
        return chain;
    for (QTreeWidgetItem* item = tree->currentItem(); item; item = item->parent())
        chain.insert(chain.begin(), fromQString(item->text(0)));
    return chain;
}

} // namespace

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
    std::vector<std::string> chain = selectedChain(userFolderTree(ws, page));
    if (chain.empty() || isSystemItem(chain.front()))
        return {};
    std::string path;
    for (const std::string& name : chain) {
        if (!path.empty())
            path += '.';
        path += name;
    }
    return path;
}

int selectedRegion(const CMainWorkspaceWnd& ws, int page, std::string names[3]) {
    std::vector<std::string> chain = selectedChain(regionTree(ws, page));
    if (chain.empty() || chain.size() > 3 || isSystemItem(chain.front()))
        return 0;
    for (size_t i = 0; i < 3; ++i)
        names[i] = i < chain.size() ? chain[i] : std::string();
    return static_cast<int>(chain.size());
}

std::string selectedCategory(const CMainWorkspaceWnd& ws, int page, std::string& rootTitle) {
    std::vector<std::string> chain = selectedChain(relationTree(ws, page));
    rootTitle = chain.empty() ? std::string() : chain.front();
    if (chain.size() < 2 || chain.back() == "[空]")
        return {};
    return chain.back();
}

bool showsRecycleBin(const CMainWorkspaceWnd& ws, int page) {
    if (navigationMode(ws, page) != SystemFolders)
        return false;
    QTreeWidget* tree = systemFolderTree(ws, page);
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    return item && fromQString(item->text(0)) == kRecycleBinItem;
}

void selectLastSearchItem(CMainWorkspaceWnd& ws, int page) {
    QTreeWidget* tree = systemFolderTree(ws, page);
    if (!tree)
        return;
    QList<QTreeWidgetItem*> found =
        tree->findItems(toQString(kLastSearchItem), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return;
    QSignalBlocker block(tree);
    tree->setCurrentItem(found.front());
}

void showLastSearchResult(CMainWorkspaceWnd& ws, int page) {
    ws.setCurrentIndex(page);
    if (QToolBox* nav = ws.navigationPane(page))
        nav->setCurrentIndex(CMainWorkspaceWnd::SysFolderTree);
    selectLastSearchItem(ws, page);
    CCardListView* view =
        page == 0 ? static_cast<CCardListView*>(ws.persListView()) : ws.unitListView();
    view->navigationMode = SystemFolders;
    view->RefreshList(1);
}

} // namespace cardnav
