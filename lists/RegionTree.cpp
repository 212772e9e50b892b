/*
 * Fills the region navigation tree from the host's three-level region collection and marks the
 * page's cards that fall under the chosen node. FillTree rebuilds the nodes for the current
 * display mode. FilterCards reads the clicked node's path upward and asks marks to match each
 * card's country, province and city against it. The context menu switches modes through OnCommand,
 * which refills the tree. Because the mode decides both the tree's shape and how a path's depth is
 * read, marks and GetSelectedRegion must agree with the shape FillTree builds.
 */
#include "lists/RegionTree.h"

#include "Pallix/src/GbkText.h"
#include "data/ThreeLevelArray.h"
#include "platform/qt/GbkQt.h"
#include "res/resource.h"

#include <QMenu>

namespace {

// Suffixes tried one at a time after a card's value when matching province and city node names;
// matches adds at most one suffix.
const char* const kProvinceSuffixes[] = {"省", "市", "直辖市", "区", "自治区"};
const char* const kCitySuffixes[] = {"市", "县", "自治县", "区", "自治区", "州", "自治州", "地区"};

// Indices into the tree images, passed in pairs to insertItem.
constexpr int kRegionSelectedImage = 11;
constexpr int kRegionUnknownImage = 9;
constexpr int kCountryImage = 5;
constexpr int kProvinceImage = 4;
constexpr int kCityImage = 2;

// The suffix goes onto the card's value, never onto the node name: value "A" matches node "A"
// followed by a suffix, but value "A" plus a suffix does not match node "A", since adding a second
// suffix cannot shorten it.
template <size_t N>
bool matches(std::string_view value, std::string_view name, const char* const (&suffixes)[N]) {
    if (gbk::equalsNoCase(value, name))
        return true;
    for (const char* suffix : suffixes)
        if (gbk::equalsNoCase(std::string(value) + suffix, name))
            return true;
    return false;
}

} // namespace

bool CRegionTree::provinceMatches(std::string_view value, std::string_view name) {
    return matches(value, name, kProvinceSuffixes);
}

bool CRegionTree::cityMatches(std::string_view value, std::string_view name) {
    return matches(value, name, kCitySuffixes);
}

CRegionTree::CRegionTree(QWidget* parent) : CNavigationTree(parent) {
    setObjectName(QStringLiteral("regionTree"));
    useImages(IDB_TREE_IMAGES);
}

void CRegionTree::FillTree() {
    clear();
    // The unknown node always comes first, even with no region data, so cards without a known
    // region can still be chosen; in country mode it keeps the same image when selected.
    if (showsCountries())
        insertItem(nullptr, kUnknownCountry, kRegionUnknownImage, kRegionUnknownImage);
    else
        insertItem(nullptr, kUnknownProvince, kRegionUnknownImage, kRegionSelectedImage);
    // Without a host or a region collection the tree holds only that node.
    if (!m_host || !m_host->regions)
        return;
    const C3LArray& regions = *m_host->regions;
    for (const std::string& country : regions.GetLevel1List()) {
        // Outside country mode countryItem stays null, so each country's provinces go straight to
        // the top level and the provinces of all countries share it.
        QTreeWidgetItem* countryItem =
            showsCountries() ? insertItem(nullptr, country, kCountryImage, kRegionSelectedImage)
                             : nullptr;
        const C3LArray::StringList* provinces = regions.GetLevel2List(country);
        if (!provinces)
            continue;
        for (const std::string& province : *provinces) {
            QTreeWidgetItem* provinceItem =
                insertItem(countryItem, province, kProvinceImage, kRegionSelectedImage);
            // Mode 2 stops at provinces, leaving a one-level tree.
            if (!showsCities())
                continue;
            const C3LArray::StringList* cities = regions.GetLevel3List(country, province);
            if (!cities)
                continue;
            for (const std::string& city : *cities)
                insertItem(provinceItem, city, kCityImage, kRegionSelectedImage);
        }
    }
}

// name holds the selected node's path from the node upward, so name[0] is the node itself and
// name[depth-1] the top-level one. Country names must match exactly, ignoring case; province and
// city values may also match with a suffix added.
bool CRegionTree::marks(int depth, const std::string* name, std::string_view country,
                        std::string_view province, std::string_view city) const {
    const C3LArray* regions = m_host ? m_host->regions : nullptr;
    if (showsCountries()) {
        switch (depth) {
        case 3:
            return gbk::equalsNoCase(country, name[2]) && provinceMatches(province, name[1]) &&
                   cityMatches(city, name[0]);
        case 2: return gbk::equalsNoCase(country, name[1]) && provinceMatches(province, name[0]);
        case 1:
            // The unknown country node marks cards with no country or a country not in the
            // collection; with no collection every card counts as unknown.
            if (gbk::equalsNoCase(name[0], kUnknownCountry))
                return country.empty() || !regions || !regions->FindLevel1(country);
            return gbk::equalsNoCase(country, name[0]);
        default: return false;
        }
    }
    switch (depth) {
    case 2: return provinceMatches(province, name[1]) && cityMatches(city, name[0]);
    case 1:
        // A province counts as known when some country owns it as written or with one province
        // suffix added; a card whose province is found only with a suffix appended is known, so it
        // is not marked.
        if (gbk::equalsNoCase(name[0], kUnknownProvince)) {
            if (province.empty() || !regions)
                return true;
            if (regions->FindLevel2Owner(province))
                return false;
            for (const char* suffix : kProvinceSuffixes)
                if (regions->FindLevel2Owner(std::string(province) + suffix))
                    return false;
            return true;
        }
        return provinceMatches(province, name[0]);
    // Depths the mode's tree cannot have, including the 4 set for deep paths, mark nothing.
    default: return false;
    }
}

void CRegionTree::FilterCards(QTreeWidgetItem* item) {
    if (!item)
        return;
    std::string name[3];
    int depth = 0;
    // Stops after three names; a fourth ancestor sets depth to 4 so marks rejects the path rather
    // than reading it truncated.
    for (QTreeWidgetItem* at = item; at; at = at->parent()) {
        if (depth == 3) {
            depth = 4; // deeper than any region node
            break;
        }
        name[depth++] = textOf(at);
    }
    const NavigationFields& f = navigationFields(m_nPageKind);
    forEachCard([&](auto& card) {
        // Every card is cleared first, so only the current node's matches stay marked; cards whose
        // state holds the letter D are never marked.
        card.SetMark(0);
        if (hasStateLetter(card.GetField(f.state), 'D'))
            return;
        if (marks(depth, name, card.GetField(f.country), card.GetField(f.province),
                  card.GetField(f.city)))
            card.SetMark(1);
    });
    refreshView(2);
}

int CRegionTree::GetSelectedRegion(std::string& country, std::string& province,
                                   std::string& city) const {
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return 0;
    // chain is read top-down here, the reverse of the names FilterCards collects. Outputs the path
    // does not reach keep their earlier contents, and the unknown node returns 0 with all three
    // untouched.
    const std::vector<std::string> chain = chainOf(item);
    if (chain.size() == 1 &&
        gbk::equalsNoCase(chain[0], showsCountries() ? kUnknownCountry : kUnknownProvince))
        return 0;
    if (showsCountries()) {
        switch (chain.size()) {
        case 1: country = chain[0]; return 1;
        case 2:
            country = chain[0];
            province = chain[1];
            return 2;
        case 3:
            country = chain[0];
            province = chain[1];
            city = chain[2];
            return 2;
        default: return 0;
        }
    }
    switch (chain.size()) {
    case 1: province = chain[0]; return 1;
    case 2:
        province = chain[0];
        city = chain[1];
        return 2;
    default: return 0;
    }
}

void CRegionTree::OnExpandAll() {
    // Expands every node at every depth, while OnCollapseAll closes only the top level, so nested
    // nodes keep their expanded state for the next expand.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        (*it)->setExpanded(true);
}

void CRegionTree::OnCollapseAll() {
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(false);
}

void CRegionTree::SetDisplayMode(int mode) {
    m_nDisplayMode = mode;
    FillTree();
}

void CRegionTree::OnManage() {
    // Does nothing without a host or its command callback.
    if (m_host && m_host->sendCommand)
        m_host->sendCommand(kRegionSettingsCommand);
}

void CRegionTree::OnCommand(int id) {
    // A new fill of the tree leaves the cards' marks and the list alone: the
    // list shows the last chosen region until something else fills it.
    switch (id) {
    case ID_EXPAND_ALL: OnExpandAll(); break;
    case ID_COLLAPSE_ALL: OnCollapseAll(); break;
    case ID_SHOW_COUNTRIES: SetDisplayMode(1); break;
    case ID_SHOW_PROVINCES_CITIES: SetDisplayMode(0); break;
    case ID_SHOW_PROVINCES: SetDisplayMode(2); break;
    case ID_REFRESH: OnRefresh(); break;
    case ID_MANAGE: OnManage(); break;
    default: break;
    }
}

std::unique_ptr<QMenu> CRegionTree::buildContextMenu() {
    auto menu = std::make_unique<QMenu>(this);
    // The checked item follows the same reading as the mode field: any mode besides 1 and 2 checks
    // provinces and cities.
    const int checked = m_nDisplayMode == 1   ? ID_SHOW_COUNTRIES
                        : m_nDisplayMode == 2 ? ID_SHOW_PROVINCES
                                              : ID_SHOW_PROVINCES_CITIES;
    auto add = [&](int id, const char* text) {
        QAction* a = menu->addAction(toQString(text));
        // The object name carries the command id, as on owner-drawn menu items.
        a->setObjectName(QString::number(id));
        if (id == ID_SHOW_COUNTRIES || id == ID_SHOW_PROVINCES_CITIES || id == ID_SHOW_PROVINCES) {
            a->setCheckable(true);
            a->setChecked(id == checked);
        }
        // Provinces-only mode builds a flat tree, so expand and collapse are disabled there.
        if ((id == ID_EXPAND_ALL || id == ID_COLLAPSE_ALL) && m_nDisplayMode == 2)
            a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    };
    add(ID_EXPAND_ALL, "展开所有");
    add(ID_COLLAPSE_ALL, "折叠所有");
    menu->addSeparator();
    add(ID_SHOW_COUNTRIES, "显示国家/省份/城市");
    add(ID_SHOW_PROVINCES_CITIES, "显示省份/城市");
    add(ID_SHOW_PROVINCES, "显示省份");
    menu->addSeparator();
    add(ID_REFRESH, "刷  新");
    add(ID_MANAGE, "管  理");
    return menu;
}
