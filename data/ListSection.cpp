/*
 * Reads a section's entries once and answers every list read from memory. The constructor indexes
 * the first entry of each lower-case key. groups splits the keys of one head into runs by suffix,
 * sorted by index, and caches them in m_byPrefix, so a later read of the same head costs only a
 * lookup. numbered walks one run up to count, so the work follows the keys present, not the count
 * announced.
 */
#include "data/ListSection.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <climits>

namespace inilist {

namespace {

// n as std::to_string writes it (no sign, no leading zero, 1..INT_MAX), read
// from the front of text; 0 when text does not start so.
int leadingIndex(std::string_view text, size_t& used) {
    long long n = 0;
    size_t i = 0;
    // Eleven digits are enough to pass INT_MAX without overflowing n. For example, "12" gives 12
    // with used 2, and "012" gives 0.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i < 11) {
        n = n * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0 || text[0] == '0' || n > INT_MAX)
        return 0;
    used = i;
    return static_cast<int>(n);
}

} // namespace

std::string listValue(std::string_view raw, size_t maxBytes) {
    return gbk::trim(gbk::safePrefix(raw, maxBytes));
}

ListSection::ListSection(const std::filesystem::path& file, std::string_view section)
    : ListSection(profile::sectionEntries(file, section)) {
}

ListSection::ListSection(std::vector<profile::Entry> entries) : m_entries(std::move(entries)) {
    m_first.reserve(m_entries.size());
    for (const profile::Entry& e : m_entries)
        m_first.try_emplace(gbk::toLower(e.key), &e);
}

int ListSection::getInt(std::string_view key, int def) const {
    const auto it = m_first.find(gbk::toLower(gbk::trim(key)));
    return it == m_first.end() ? def : profile::parseInt(it->second->value, def);
}

const ListSection::Groups& ListSection::groups(std::string_view keyHead) const {
    const std::string head = gbk::toLower(keyHead);
    const auto found = m_byPrefix.find(head);
    if (found != m_byPrefix.end())
        return found->second;
    // The entry is inserted before it is filled. The returned reference stays valid later, because
    // an unordered_map does not move its elements when it rehashes.
    Groups& groups = m_byPrefix[head];
    for (const auto& [key, entry] : m_first) {
        if (key.size() <= head.size() || key.compare(0, head.size(), head) != 0)
            continue;
        size_t used = 0;
        // With head "value", the key "value12x" yields n 12 and suffix "x". A key whose digits
        // start with 0 or pass INT_MAX is left out.
        const int n = leadingIndex(std::string_view(key).substr(head.size()), used);
        if (n > 0)
            groups[key.substr(head.size() + used)].push_back({n, &entry->value});
    }
    for (auto& [suffix, list] : groups)
        std::sort(list.begin(), list.end(),
                  [](const Numbered& a, const Numbered& b) { return a.n < b.n; });
    return groups;
}

std::vector<std::string> ListSection::values(int count, std::string_view prefix,
                                             std::string_view suffix, size_t maxBytes) const {
    return numbered(std::string(prefix) + "Value", count, suffix, maxBytes);
}

std::vector<std::string> ListSection::numberedValues(std::string_view head, int count,
                                                     size_t maxBytes) const {
    return numbered(head, count, {}, maxBytes);
}

std::vector<std::string> ListSection::numbered(std::string_view head, int count,
                                               std::string_view suffix, size_t maxBytes) const {
    std::vector<std::string> out;
    if (count <= 0)
        return out;
    const Groups& all = groups(head);
    const auto it = all.find(gbk::toLower(suffix));
    if (it == all.end())
        return out;
    for (const Numbered& item : it->second) {
        // The run is sorted by n, so the first index past count ends the walk.
        if (item.n > count)
            break;
        std::string value = listValue(*item.value, maxBytes);
        if (!value.empty())
            out.push_back(std::move(value));
    }
    return out;
}

} // namespace inilist
