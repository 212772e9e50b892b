/*
 * Fills the tree with six top-level items from a fixed table and keeps pointers to three of them.
 * Filtering treats the chosen item's text as a folder name and marks each card that the folder's
 * rule accepts. FilterCards computes the cutoff date once per call, from the host's clock when one
 * is set and otherwise from the current time. It then clears each card's mark, sets mark 1 when
 * passes accepts the card, and refreshes the view.
 */
#include "lists/SysFolderTree.h"

#include "Pallix/src/GbkText.h"
#include "res/resource.h"

namespace {

struct SysFolder {
    const char* text;
    int image;
};
// In the order of the tree.
const SysFolder kFolders[] = {{"[所有@]", 0},    {"[回收站]", 1},   {"[上次搜索]", 8},
                              {"[30天修改]", 3}, {"[30天新增]", 9}, {"[标记为重点]", 11}};

// Both strings are "%Y%m%d", eight digits, so comparing them as text orders them as dates. A date
// equal to the cutoff fails because it is not after it. An empty or shorter date always fails.
bool recentDate(std::string_view date, std::string_view monthAgo) {
    return date.size() == 8 && monthAgo < date;
}

} // namespace

CSysFolderTree::CSysFolderTree(QWidget* parent) : CNavigationTree(parent) {
    setObjectName(QStringLiteral("sysFolderTree"));
    useImages(IDB_TREE_IMAGES);
}

void CSysFolderTree::FillTree() {
    clear();
    // The kept pointers are reset so none outlives the items that clear() removes; a name missing
    // from the table leaves its pointer null.
    m_hAllItem = m_hRecycleItem = m_hLastSearchItem = nullptr;
    for (const SysFolder& f : kFolders) {
        QTreeWidgetItem* item = insertItem(nullptr, f.text, f.image, f.image);
        const std::string_view text = f.text;
        if (text == "[所有@]")
            m_hAllItem = item;
        else if (text == "[回收站]")
            m_hRecycleItem = item;
        else if (text == "[上次搜索]")
            m_hLastSearchItem = item;
    }
}

bool CSysFolderTree::passes(std::string_view folder, std::string_view state,
                            std::string_view modified, std::string_view entered,
                            std::string_view monthAgo) {
    // Deleted cards are shown only by the recycle bin and are left out of the all, 30-day new and
    // 30-day modified folders. The S and E folders test only their own letter, whether or not the
    // card is deleted.
    const bool deleted = hasStateLetter(state, 'D');
    if (gbk::equalsNoCase(folder, "[所有@]"))
        return !deleted;
    if (gbk::equalsNoCase(folder, "[回收站]"))
        return deleted;
    if (gbk::equalsNoCase(folder, "[上次搜索]"))
        return hasStateLetter(state, 'S');
    if (gbk::equalsNoCase(folder, "[30天新增]"))
        return !deleted && recentDate(entered, monthAgo);
    if (gbk::equalsNoCase(folder, "[30天修改]"))
        return !deleted && recentDate(modified, monthAgo);
    if (gbk::equalsNoCase(folder, "[标记为重点]"))
        return hasStateLetter(state, 'E');
    return false;
}

std::string CSysFolderTree::referenceDate(std::time_t now) {
    const std::time_t then = now - 30 * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

void CSysFolderTree::FilterCards(QTreeWidgetItem* item) {
    if (!item)
        return;
    const std::string folder = textOf(item);
    const std::string monthAgo =
        referenceDate(m_host && m_host->clock ? m_host->clock() : std::time(nullptr));
    const NavigationFields& f = navigationFields(m_nPageKind);
    forEachCard([&](auto& card) {
        // The mark is cleared first so that a card marked by the previous folder's filter does not
        // stay marked.
        card.SetMark(0);
        if (passes(folder, card.GetField(f.state), card.GetField(f.modified),
                   card.GetField(f.entry), monthAgo))
            card.SetMark(1);
    });
    refreshView(0);
}
