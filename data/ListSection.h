#pragma once
// A list section of the settings files, read once. Lists are kept as a count
// key and numbered value keys "<prefix>Value<n><suffix>": the value lists, the
// folder lists and the three levels of the region tree. A damaged file may
// announce any count and leave gaps, so a list is made of the value keys that
// exist up to its count: the work follows the section's size, never the count.
#include "platform/PrivateProfile.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace inilist {

// What a list value is cut to, as read into a 512-byte buffer.
inline constexpr size_t kListValueBytes = 511;

// A list value as the settings read it: at most maxBytes, trimmed.
std::string listValue(std::string_view raw, size_t maxBytes = kListValueBytes);

class ListSection {
public:
    ListSection(const std::filesystem::path& file, std::string_view section);
    explicit ListSection(std::vector<profile::Entry> entries);
    ListSection(const ListSection&) = delete;
    ListSection& operator=(const ListSection&) = delete;

    // As profile::getInt on the section: def for a missing or empty value.
    int getInt(std::string_view key, int def) const;
    // The non-empty values of the keys "<prefix>Value<n><suffix>" that exist
    // for n from 1 to count, in the order of n, each read as listValue reads it.
    std::vector<std::string> values(int count, std::string_view prefix = {},
                                    std::string_view suffix = {},
                                    size_t maxBytes = kListValueBytes) const;
    // The same for keys "<head><n>" of any head (a file of words "V<n>").
    std::vector<std::string> numberedValues(std::string_view head, int count,
                                            size_t maxBytes = kListValueBytes) const;

private:
    struct Numbered {
        int n;
        const std::string* value;
    };
    // Keys "<head><n><suffix>" of one head, by their lower-case suffix, each in
    // the order of n.
    using Groups = std::unordered_map<std::string, std::vector<Numbered>>;
    const Groups& groups(std::string_view head) const;
    std::vector<std::string> numbered(std::string_view head, int count, std::string_view suffix,
                                      size_t maxBytes) const;

    std::vector<profile::Entry> m_entries;
    // Lower-case key -> the entry a read finds (the first of that name).
    std::unordered_map<std::string, const profile::Entry*> m_first;
    mutable std::unordered_map<std::string, Groups> m_byPrefix;
};

} // namespace inilist
