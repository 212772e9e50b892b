#pragma once
// What the navigation trees of the card pages share: the program's services
// they are handed, the page's list view they filter, and the tree control's
// click, key and right-click behaviour. A tree acts on a click (the item under
// the mouse, then it becomes the selected one) and on a key's release (the
// selected item), once however long the key was held; selecting an item from
// code runs no filter.
#include "data/CardList.h"
#include "lists/TreeBranches.h"
#include "lists/TreeMouse.h"
#include "res/ImageList.h"

#include <QMenu>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class C3LArray;
class CCardListView;
class CFolderPathList;

// The services of the open store the trees work with. The app fills the
// settings' part, the main frame adds the collections and its own hooks.
struct NavigationHost {
    CPersCardList* pers = nullptr;
    CUnitCardList* unit = nullptr;
    // Folder path lists of personal and company cards.
    std::array<CFolderPathList*, 2> folders{};
    // Beside each, the folders the store on disk may still file cards under:
    // a command that refiles cards adds those it replaced, the settings
    // writes keep them, and a write of the store clears them.
    std::array<CFolderPathList*, 2> foldersInStore{};
    const C3LArray* regions = nullptr;
    // Whether a user folder lists the cards of its sub-folders too.
    std::function<bool()> showSubfolders;
    // The choices of a category root, by the option list's settings section.
    std::function<std::vector<std::string>(const std::string& section)> choices;
    // The three custom category titles of a page (0 personal, 1 company).
    std::function<std::array<std::string, 3>(int page)> customClassNames;
    // A folder name from the one-line input dialog (no separators, not
    // empty); nothing when the user cancels.
    std::function<std::optional<std::string>(const std::string& caption, const std::string& label,
                                             const std::string& initial, QWidget* parent)>
        askName;
    // After a folder command, once the page's folder list holds its change:
    // puts the folders on disk, so that a folder made, renamed or moved
    // outlives a crash; with cardsRewritten also the cards whose folder the
    // command rewrote, so that they are found under their folder again: the
    // cards first, then the folders. Without it only the folders are
    // written, in one step.
    std::function<void(bool cardsRewritten)> foldersChanged;
    // A command for the main frame (the option lists and region dialogs).
    std::function<void(int command)> sendCommand;
    // After a tree's command changed the tree (and with it maybe the cards):
    // the list of the page (0 personal, 1 company) shows the cards of the
    // node now selected in the tree the list follows.
    std::function<void(int page)> showSelectedNode;
    std::function<std::time_t()> clock;
};

// The page's card fields the trees read, by page kind.
struct NavigationFields {
    int state, folder, modified, entry, country, province, city;
};
const NavigationFields& navigationFields(int pageKind);

// The folder tree alone has lines between its items; every tree has buttons.
class CNavigationTree : public CBranchTreeWidget {
    Q_OBJECT
public:
    explicit CNavigationTree(QWidget* parent = nullptr, bool lines = false);

    // 1 the company card page, any other value the personal card page.
    int m_nPageKind = 0;
    bool isCompanyPage() const { return m_nPageKind == 1; }

    void setHost(const NavigationHost* host) { m_host = host; }
    void setListView(CCardListView* view) { m_view = view; }
    const NavigationHost* host() const { return m_host; }
    CCardListView* listView() const { return m_view; }

    virtual void FillTree() = 0;
    virtual void FilterCards(QTreeWidgetItem* item) = 0;
    // The context menu as the right click shows it; none for a tree without one.
    virtual std::unique_ptr<QMenu> buildContextMenu() { return nullptr; }

    // What a click on the item does (tests call it as the mouse would).
    virtual void OnClick(QTreeWidgetItem* item);
    // What a key release does on the selected item.
    virtual void OnKeyUp();
    // The list shows the selected item's cards once more (the refresh
    // command, and after a command changed the tree or the cards): under the
    // list's current tab when the list already shows that item, else from
    // the first tab as a click would. With no item selected the list shows
    // no card. False when the item has no filter (a root of categories).
    bool Refilter();
    // The list shows the selected item's cards, put there by a command rather
    // than by the filter (a search's result under "[上次搜索]"): the refresh
    // keeps whatever tab the user then chooses.
    void listShowsSelectedItem() { m_filtered = QPersistentModelIndex(currentIndex()); }

    // Item images: normal and selected picture from the tree's image list.
    void setItemImages(QTreeWidgetItem* item, int image, int selectedImage) const;
    QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, const std::string& text, int image,
                                int selectedImage, QTreeWidgetItem* after = nullptr);
    // The texts of the item and its parents, from the top down.
    static std::vector<std::string> chainOf(QTreeWidgetItem* item);
    static std::string textOf(QTreeWidgetItem* item);

protected:
    void useImages(int bitmapId);
    // Walks the page's collection: f(card) for every card there.
    template <class F>
    void forEachCard(F&& f) const {
        if (!m_host)
            return;
        if (isCompanyPage()) {
            if (m_host->unit)
                for (int i = 0; i < m_host->unit->GetCount(); ++i)
                    if (CUnitCard* card = m_host->unit->GetAt(i))
                        f(*card);
        } else if (m_host->pers) {
            for (int i = 0; i < m_host->pers->GetCount(); ++i)
                if (CPersCard* card = m_host->pers->GetAt(i))
                    f(*card);
        }
    }
    // Sets the view's navigation mode and lists the marked cards from the
    // first tab.
    void refreshView(int navigationMode);
    // Runs a command of the tree's menu; when it changed the tree, the host
    // has the page's list follow the node selected afterwards: a folder
    // deleted, renamed or moved, or a tree filled anew, leaves no list
    // showing the cards of a node that is no longer selected.
    void runMenuCommand(const std::function<void()>& command);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    const NavigationHost* m_host = nullptr;
    CCardListView* m_view = nullptr;
    CImageList m_images;

private:
    CTreeMouse m_mouse;
    bool m_keepTab = false;
    bool m_refreshed = false;
    // The item whose cards the list shows, as the last filter left it.
    QPersistentModelIndex m_filtered;
    // Counts the changes of the tree's items (inserted, removed, renamed).
    int m_edits = 0;
    // One icon per image pair, shared by every item that shows it: a tree of
    // tens of thousands of folders holds two pixmaps, not two per folder.
    mutable std::map<std::pair<int, int>, QIcon> m_icons;

protected:
    // The menu comes with the right button's release where it went down (a
    // right click), not with its press nor with the Menu key.
    bool viewportEvent(QEvent* event) override;
};

// Whether the state letters hold the letter (anywhere).
inline bool hasStateLetter(std::string_view state, char letter) {
    return state.find(letter) != std::string_view::npos;
}
