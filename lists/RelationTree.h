#pragma once
// The category fields of a page's cards ("我的人脉"): one root per field, its
// option list's choices under it and "[空]" for the cards without a value.
#include "lists/NavigationTree.h"

#include <span>
#include <string>

struct RelationRoot {
    const char* title;   // nullptr: the custom category title of that place
    const char* section; // the option list, by its settings section
    int field;
};
// The roots of a page (0 personal, 1 company), in tree order.
std::span<const RelationRoot> relationRoots(int pageKind);

class CRelationTree : public CNavigationTree {
    Q_OBJECT
public:
    enum Command {
        ID_EXPAND_ALL = 32839,
        ID_COLLAPSE_ALL = 32898,
        ID_REFRESH = 32842,
        ID_MANAGE = 32808,
    };
    static constexpr int kOptionListsCommand = 32929;
    static constexpr const char* kEmptyItem = "[空]";

    explicit CRelationTree(QWidget* parent = nullptr);

    void FillTree() override;
    void FilterCards(QTreeWidgetItem* item) override;
    std::unique_ptr<QMenu> buildContextMenu() override;
    // Selects the item; only a choice or "[空]" filters.
    void OnClick(QTreeWidgetItem* item) override;
    void OnKeyUp() override;

    // The selected choice (empty for "[空]" or a root); category takes the
    // title of its root. Nothing selected: empty, category unchanged.
    std::string GetSelectedCategory(std::string& category) const;

    void OnExpandAll();
    void OnCollapseAll();
    void OnRefresh() { FillTree(); }
    void OnManage();

private:
    // The root titles of the page in order, the custom ones filled in.
    std::vector<std::string> rootTitles() const;
};
