#pragma once
// The region tree of a card page ("地区分类"): the process-wide region tree
// shown as countries, provinces and cities (mode 1), provinces and cities
// (mode 0) or provinces alone (mode 2).
#include "lists/NavigationTree.h"

#include <string>
#include <string_view>

class CRegionTree : public CNavigationTree {
    Q_OBJECT
public:
    enum Command {
        ID_EXPAND_ALL = 32832,
        ID_COLLAPSE_ALL = 32833,
        ID_SHOW_COUNTRIES = 32830,
        ID_SHOW_PROVINCES_CITIES = 32831,
        ID_SHOW_PROVINCES = 32795,
        ID_REFRESH = 32848,
        ID_MANAGE = 33127,
    };
    static constexpr int kRegionSettingsCommand = 32946;
    static constexpr const char* kUnknownCountry = "[未知国家]";
    static constexpr const char* kUnknownProvince = "[未知省份]";

    explicit CRegionTree(QWidget* parent = nullptr);

    // 1 countries, provinces, cities; 2 provinces; any other value provinces
    // and cities.
    int m_nDisplayMode = 0;

    void FillTree() override;
    void FilterCards(QTreeWidgetItem* item) override;
    std::unique_ptr<QMenu> buildContextMenu() override;

    // The names of the selected node's path as the display mode reads them;
    // how many were filled, three counting as 2.
    int GetSelectedRegion(std::string& country, std::string& province, std::string& city) const;

    void OnExpandAll();
    void OnCollapseAll();
    void SetDisplayMode(int mode);
    void OnRefresh() { FillTree(); }
    void OnManage();
    void OnCommand(int id);

    // A card's value matches a node's name: equal, or equal once one of the
    // level's suffixes is added to the value (ignoring case).
    static bool provinceMatches(std::string_view value, std::string_view name);
    static bool cityMatches(std::string_view value, std::string_view name);

private:
    bool showsCountries() const { return m_nDisplayMode == 1; }
    bool showsCities() const { return m_nDisplayMode != 2; }
    bool marks(int depth, const std::string* names, std::string_view country,
               std::string_view province, std::string_view city) const;
};
