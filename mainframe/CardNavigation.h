#pragma once
// What the card commands read of a card page's navigation pane: the view's
// navigation mode and the selection of its folder, region, relation and
// system-folder trees.
#include <string>

class CMainWorkspaceWnd;
class QTreeWidget;

namespace cardnav {

enum Mode { SystemFolders = 0, UserFolders = 1, Regions = 2, RelationCategories = 3 };

int navigationMode(const CMainWorkspaceWnd& ws, int page);
// The trees of a card page by their place in the navigation pane.
QTreeWidget* systemFolderTree(const CMainWorkspaceWnd& ws, int page);
QTreeWidget* userFolderTree(const CMainWorkspaceWnd& ws, int page);
QTreeWidget* relationTree(const CMainWorkspaceWnd& ws, int page);
QTreeWidget* regionTree(const CMainWorkspaceWnd& ws, int page);

// The selected user folder as "a.b.c"; empty for none, "[未知?]" or a
// system item.
std::string selectedFolderPath(const CMainWorkspaceWnd& ws, int page);
// Country, province and city of the selected region node, from the top;
// returns how many were filled.
int selectedRegion(const CMainWorkspaceWnd& ws, int page, std::string names[3]);
// The selected category value (empty for "[空]" or a root) and its root's title.
std::string selectedCategory(const CMainWorkspaceWnd& ws, int page, std::string& rootTitle);
// The list shows the recycle bin: mode 0 with "[回收站]" selected.
bool showsRecycleBin(const CMainWorkspaceWnd& ws, int page);
// Selects "[上次搜索]" of the page's system folders (when the tree has it),
// without letting the tree filter the list itself: the caller shows the
// result, and the refresh then keeps the list's tab.
void selectLastSearchItem(CMainWorkspaceWnd& ws, int page);
// Shows a page's last-search result: the page with its first navigation page
// ("常用操作"), "[上次搜索]" selected and the list refreshed under its first tab.
void showLastSearchResult(CMainWorkspaceWnd& ws, int page);

inline constexpr const char* kRecycleBinItem = "[回收站]";
inline constexpr const char* kLastSearchItem = "[上次搜索]";

} // namespace cardnav
