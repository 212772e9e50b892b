/*
 * Shows a page's category fields as a two-level tree, one root per field with its option-list
 * choices beneath, and marks the cards whose field holds the chosen choice. relationRoots picks
 * the root table by page kind, and rootTitles fills in the custom titles from the host. FillTree
 * builds the nodes from both. A click or key release on a non-root item runs FilterCards, which
 * finds the field again by matching the parent's title against rootTitles.
 */
#include "lists/RelationTree.h"

#include "Pallix/src/GbkText.h"
#include "data/ValueList.h"
#include "platform/qt/GbkQt.h"
#include "res/resource.h"

#include <QMenu>

namespace {

// Null titles take the custom category titles in table order; each table has three, one for each
// custom name.
const RelationRoot kPersRoots[] = {
    {"我的关系", "Relation2Own", PF_MY_RELATION},  {"我的分类", "PersMyClass", PF_MY_CLASS},
    {"兴趣爱好", "PersInterest", PF_INTERESTS},    {nullptr, "PersMyClassEx1", PF_CUSTOM_CLASS1},
    {nullptr, "PersMyClassEx2", PF_CUSTOM_CLASS2}, {nullptr, "PersMyClassEx3", PF_CUSTOM_CLASS3}};
const RelationRoot kUnitRoots[] = {{"我的关系", "UnitCustomType", UF_MY_RELATION},
                                   {"我的分类", "UnitMyClass", UF_MY_CLASS},
                                   {"销售分类", "UnitSale", UF_SALES},
                                   {"采购分类", "UnitBuy", UF_PURCHASES},
                                   {nullptr, "UnitMyClassEx1", UF_CUSTOM_CLASS1},
                                   {nullptr, "UnitMyClassEx2", UF_CUSTOM_CLASS2},
                                   {nullptr, "UnitMyClassEx3", UF_CUSTOM_CLASS3}};

constexpr int kRootImage = 4;
constexpr int kEmptyImage = 9;
constexpr int kChoiceImage = 2;
constexpr int kSelectedImage = 11;

} // namespace

// Only page kind 1 gets the company roots; any other kind gets the personal ones.
std::span<const RelationRoot> relationRoots(int pageKind) {
    if (pageKind == 1)
        return kUnitRoots;
    return kPersRoots;
}

CRelationTree::CRelationTree(QWidget* parent) : CNavigationTree(parent) {
    setObjectName(QStringLiteral("relationTree"));
    useImages(IDB_TREE_IMAGES);
}

std::vector<std::string> CRelationTree::rootTitles() const {
    std::array<std::string, 3> custom = {"自定义分类1", "自定义分类2", "自定义分类3"};
    if (m_host && m_host->customClassNames)
        custom = m_host->customClassNames(isCompanyPage() ? 1 : 0);
    std::vector<std::string> titles;
    size_t next = 0;
    for (const RelationRoot& root : relationRoots(m_nPageKind))
        titles.push_back(root.title ? std::string(root.title) : custom[next++]);
    return titles;
}

void CRelationTree::FillTree() {
    clear();
    const std::vector<std::string> titles = rootTitles();
    const std::span<const RelationRoot> roots = relationRoots(m_nPageKind);
    for (size_t i = 0; i < roots.size(); ++i) {
        QTreeWidgetItem* root = insertItem(nullptr, titles[i], kRootImage, kSelectedImage);
        // The empty item is always the first child, before any choice, even when the host lists no
        // choices.
        insertItem(root, kEmptyItem, kEmptyImage, kEmptyImage);
        if (m_host && m_host->choices)
            for (const std::string& choice : m_host->choices(roots[i].section))
                insertItem(root, choice, kChoiceImage, kSelectedImage);
        // Only the first root opens after a fill.
        if (i == 0)
            root->setExpanded(true);
    }
}

std::string CRelationTree::GetSelectedCategory(std::string& category) const {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return {};
    // A root yields its own title and no choice; in this two-level tree any other item's parent is
    // its root.
    if (!item->parent()) {
        category = textOf(item);
        return {};
    }
    category = textOf(item->parent());
    const std::string value = textOf(item);
    return gbk::equalsNoCase(value, kEmptyItem) ? std::string() : value;
}

void CRelationTree::FilterCards(QTreeWidgetItem* item) {
    if (!item || !item->parent())
        return;
    const std::string value = textOf(item);
    const std::string title = textOf(item->parent());
    // The first root of that title names the field: a custom title equal to
    // an earlier one filters by the earlier root's field.
    int field = -1;
    const std::vector<std::string> titles = rootTitles();
    const std::span<const RelationRoot> roots = relationRoots(m_nPageKind);
    // Stops at the first match. When no title matches, as after the titles change without a
    // refill, field stays -1 and every card ends unmarked.
    for (size_t i = 0; i < roots.size() && field < 0; ++i)
        if (gbk::equalsNoCase(titles[i], title))
            field = roots[i].field;
    const bool empty = gbk::equalsNoCase(value, kEmptyItem);
    forEachCard([&](auto& card) {
        card.SetMark(0);
        if (field < 0)
            return;
        const std::string_view text = card.GetField(field);
        // The empty item marks only cards whose field is empty. Otherwise a non-empty field is
        // parsed as a category list, and the card is marked when the list contains the choice.
        if (empty) {
            if (text.empty())
                card.SetMark(1);
            return;
        }
        if (text.empty())
            return;
        CValueList items;
        items.Parse(kListCategories, text);
        if (items.GetCount() > 0 && items.Contains(value, 1))
            card.SetMark(1);
    });
    refreshView(3);
}

void CRelationTree::OnClick(QTreeWidgetItem* item) {
    if (!item)
        return;
    // A root is chosen like any item, so a new card takes no category from
    // the choice made before; only a choice or "[空]" shows other cards.
    setCurrentItem(item);
    if (item->parent())
        FilterCards(item);
}

// Filters after keyboard navigation with the same rule as a click: selecting a root leaves the
// marks alone.
void CRelationTree::OnKeyUp() {
    QTreeWidgetItem* item = currentItem();
    if (item && item->parent())
        FilterCards(item);
}

// Only roots have children, so the top level is all there is to expand or collapse.
void CRelationTree::OnExpandAll() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(true);
}

void CRelationTree::OnCollapseAll() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(false);
}

void CRelationTree::OnManage() {
    if (m_host && m_host->sendCommand)
        m_host->sendCommand(kOptionListsCommand);
}

std::unique_ptr<QMenu> CRelationTree::buildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // Each action calls its handler through the member pointer; unlike the region tree's menu, no
    // item is checkable or disabled.
    auto add = [&](int id, const char* text, void (CRelationTree::*handler)()) {
        QAction* a = menu->addAction(toQString(text));
        a->setObjectName(QString::number(id));
        // The refresh fills the tree only: the list keeps the cards of the
        // choice last made until something else fills it.
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    add(ID_EXPAND_ALL, "展开所有", &CRelationTree::OnExpandAll);
    add(ID_COLLAPSE_ALL, "折叠所有", &CRelationTree::OnCollapseAll);
    menu->addSeparator();
    add(ID_REFRESH, "刷  新", &CRelationTree::OnRefresh);
    add(ID_MANAGE, "管  理", &CRelationTree::OnManage);
    return menu;
}
