/*
 * Sets up the tree control shared by the card pages' navigation trees, caches item icons, and
 * hands a clicked or selected item to the subclass's FilterCards, which fills the page's list
 * view. Refilter reruns that filter on the current item; m_filtered and m_keepTab let refreshView
 * keep the list's tab only when the list already shows that same item. Every change of the model
 * bumps m_edits, and runMenuCommand compares it before and after a command to decide whether the
 * host must make the list follow the selection. Mouse events go to m_mouse first, and QTreeWidget
 * gets only those it declines.
 */
#include "lists/NavigationTree.h"

#include "lists/CardListView.h"
#include "lists/TreeBranches.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "res/ResImages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// Both tables are built once; any page kind but 1 gets the personal fields, as isCompanyPage does.
const NavigationFields& navigationFields(int pageKind) {
    static const NavigationFields pers{PF_STATE,   PF_FOLDER,   PF_MODIFIED_DATE, PF_ENTRY_DATE,
                                       PF_COUNTRY, PF_PROVINCE, PF_CITY};
    static const NavigationFields unit{UF_STATE,   UF_FOLDER,   UF_MODIFIED_DATE, UF_ENTRY_DATE,
                                       UF_COUNTRY, UF_PROVINCE, UF_CITY};
    return pageKind == 1 ? unit : pers;
}

CNavigationTree::CNavigationTree(QWidget* parent, bool lines)
    : CBranchTreeWidget(lines, parent),
      m_mouse(*this, [this](QTreeWidgetItem* item) { OnClick(item); }) {
    // Key releases reach OnKeyUp through this watcher, so a held key filters once, when it is
    // released.
    new CKeyUpWatch(this, [this] { OnKeyUp(); });
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setMouseTracking(true);
    // Mouse tracking and hover events on the viewport reach the item delegate with no button held.
    viewport()->setAttribute(Qt::WA_Hover);
    setItemDelegate(new CHotTrackDelegate(this));
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QAbstractItemModel* items = model();
    // Renames and icon changes count too (dataChanged), and so does the icon set during
    // insertItem. runMenuCommand only checks whether the count moved, never its value.
    const auto edited = [this] { ++m_edits; };
    connect(items, &QAbstractItemModel::rowsInserted, this, edited);
    connect(items, &QAbstractItemModel::rowsRemoved, this, edited);
    connect(items, &QAbstractItemModel::rowsMoved, this, edited);
    connect(items, &QAbstractItemModel::dataChanged, this, edited);
    connect(items, &QAbstractItemModel::modelReset, this, edited);
}

void CNavigationTree::useImages(int bitmapId) {
    // A new strip drops the cached icons, since their indices may now name other pictures.
    CreateImageListFromBitmap(m_images, bitmapId, kStripMaskColour, 16);
    m_icons.clear();
}

void CNavigationTree::setItemImages(QTreeWidgetItem* item, int image, int selectedImage) const {
    // An image out of range leaves the item's icon unchanged. A selected image out of range falls
    // back to the normal one, so (3, 99) is cached and shown as the pair (3, 3).
    if (image < 0 || image >= m_images.count())
        return;
    if (selectedImage < 0 || selectedImage >= m_images.count())
        selectedImage = image;
    // Only the first use of a pair builds its icon. The selected pixmap is added only when it
    // differs, so (3, 3) is a plain one-picture icon.
    auto [at, added] = m_icons.try_emplace({image, selectedImage});
    if (added) {
        at->second = m_images.icon(image);
        if (selectedImage != image)
            at->second.addPixmap(QPixmap::fromImage(m_images.images[selectedImage]),
                                 QIcon::Selected);
    }
    item->setIcon(0, at->second);
}

QTreeWidgetItem* CNavigationTree::insertItem(QTreeWidgetItem* parent, const std::string& text,
                                             int image, int selectedImage, QTreeWidgetItem* after) {
    QTreeWidgetItem* item = nullptr;
    // With an after item but no parent, the new item goes at top level right after it; with no
    // after item, it is appended at the end of its parent or of the tree.
    if (after)
        item = parent ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem(this, after);
    else if (parent)
        item = new QTreeWidgetItem(parent);
    else
        item = new QTreeWidgetItem(this);
    item->setText(0, toQString(text));
    setItemImages(item, image, selectedImage);
    return item;
}

std::string CNavigationTree::textOf(QTreeWidgetItem* item) {
    return item ? fromQString(item->text(0)) : std::string();
}

// Each parent's text goes in at the front, so item "B" under "A" yields {"A", "B"}; a null item
// yields an empty vector.
std::vector<std::string> CNavigationTree::chainOf(QTreeWidgetItem* item) {
    std::vector<std::string> chain;
    for (; item; item = item->parent())
        chain.insert(chain.begin(), textOf(item));
    return chain;
}

// m_refreshed tells Refilter that the subclass's filter reached the list. m_filtered records the
// item now shown, and RefreshList gets 0 to keep the tab when m_keepTab is set, 1 otherwise.
void CNavigationTree::refreshView(int navigationMode) {
    if (!m_view)
        return;
    m_view->navigationMode = navigationMode;
    m_refreshed = true;
    m_filtered = QPersistentModelIndex(currentIndex());
    m_view->RefreshList(m_keepTab ? 0 : 1);
}

bool CNavigationTree::Refilter() {
    QTreeWidgetItem* item = currentItem();
    if (!item) {
        // The node the list showed is gone (deleted, or the tree filled
        // anew): no node, no cards.
        forEachCard([](auto& card) { card.SetMark(0); });
        if (m_view)
            refreshView(m_view->navigationMode);
        return true;
    }
    // A list already on this item keeps its letter tab; another item is
    // shown as if clicked.
    m_keepTab = m_filtered.isValid() && m_filtered == QPersistentModelIndex(indexFromItem(item));
    m_refreshed = false;
    FilterCards(item);
    m_keepTab = false;
    return m_refreshed;
}

void CNavigationTree::runMenuCommand(const std::function<void()>& command) {
    // A command that changed no item leaves the list alone; a host without showSelectedNode is
    // also skipped.
    const int before = m_edits;
    command();
    if (m_edits != before && m_host && m_host->showSelectedNode)
        m_host->showSelectedNode(isCompanyPage() ? 1 : 0);
}

void CNavigationTree::OnClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // Selected first, so the status bar that the list's refresh updates
    // already names it.
    setCurrentItem(item);
    FilterCards(item);
}

void CNavigationTree::OnKeyUp() {
    if (QTreeWidgetItem* item = currentItem())
        FilterCards(item);
}

void CNavigationTree::mousePressEvent(QMouseEvent* event) {
    // The right button shows the menu over the selected item and leaves the
    // selection where it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    // Only presses that m_mouse declines reach QTreeWidget's default selection handling.
    if (!m_mouse.press(event))
        QTreeWidget::mousePressEvent(event);
}

void CNavigationTree::mouseMoveEvent(QMouseEvent* event) {
    if (!m_mouse.move(event))
        QTreeWidget::mouseMoveEvent(event);
}

void CNavigationTree::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_mouse.release(event))
        QTreeWidget::mouseReleaseEvent(event);
}

void CNavigationTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click that m_mouse declines is swallowed, so the base class's double-click handling
    // never runs.
    if (!m_mouse.doubleClick(event))
        event->accept();
}

void CNavigationTree::contextMenuEvent(QContextMenuEvent* event) {
    // The right click opens the menu (viewportEvent); the window system's
    // request, at the press or by the Menu key, opens nothing.
    event->accept();
}

bool CNavigationTree::viewportEvent(QEvent* event) {
    // m_mouse decides when right-button events make a click and passes the point for the menu; a
    // tree whose buildContextMenu returns null shows nothing, yet the event is still consumed.
    if (m_mouse.rightButton(event, [this](QPoint at) {
            if (std::unique_ptr<QMenu> menu = buildContextMenu())
                menu->exec(at);
        }))
        return true;
    return QTreeWidget::viewportEvent(event);
}
