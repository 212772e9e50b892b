#pragma once
// The system folders of a card page ("常用操作"): six fixed items, each a rule
// over the cards' state letters and dates.
#include "lists/NavigationTree.h"

#include <string>
#include <string_view>

class CSysFolderTree : public CNavigationTree {
    Q_OBJECT
public:
    explicit CSysFolderTree(QWidget* parent = nullptr);

    void FillTree() override;
    void FilterCards(QTreeWidgetItem* item) override;

    QTreeWidgetItem* allItem() const { return m_hAllItem; }
    QTreeWidgetItem* recycleBinItem() const { return m_hRecycleItem; }
    QTreeWidgetItem* lastSearchItem() const { return m_hLastSearchItem; }

    // The rule of a folder name (compared ignoring case) for one card's state
    // letters, modification and entry dates; monthAgo is "%Y%m%d" of 30 days
    // ago. False for a name that is no system folder.
    static bool passes(std::string_view folder, std::string_view state, std::string_view modified,
                       std::string_view entered, std::string_view monthAgo);
    // The local date 30 days before the time, "%Y%m%d".
    static std::string referenceDate(std::time_t now);

private:
    QTreeWidgetItem* m_hAllItem = nullptr;
    QTreeWidgetItem* m_hRecycleItem = nullptr;
    QTreeWidgetItem* m_hLastSearchItem = nullptr;
};
