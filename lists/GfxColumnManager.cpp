/*
 * Keeps a list's column definitions and the order of the shown column ids, and moves them between
 * the list control and stored layouts. Definitions are addressed by index in m_defs or searched by
 * id. m_order holds ids, and ids without a definition are skipped wherever the order is used.
 * ApplyToList pushes copies of the shown definitions into the list, and ReadFromList takes the
 * header's visual order and widths back. LoadLayout reads stored key/value entries
 * case-insensitively; the profile and ini loaders feed it, each with its own integer parser.
 */
#include "lists/GfxColumnManager.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListCtrl.h"
#include "platform/PrivateProfile.h"
#include "platform/qt/AppProfile.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

std::string CGfxColumnDef::displayName() const {
    if ((dwdata & gfxcol::kImage) && descr)
        return *descr;
    return text.value_or(std::string());
}

// Appends the definition and returns its index. Ids are not checked for duplicates, and FindColumn
// returns the first match.
int CGfxColumnManager::AddColumn(int id, std::optional<std::string_view> text,
                                 std::optional<std::string_view> textdt, int align, int width,
                                 uint32_t dwdata, int image,
                                 std::optional<std::string_view> descr) {
    CGfxColumnDef def;
    def.id = id;
    def.align = align;
    def.width = width;
    def.image = image;
    def.dwdata = dwdata;
    if (text)
        def.text = std::string(*text);
    if (textdt)
        def.textdt = std::string(*textdt);
    if (descr)
        def.descr = std::string(*descr);
    m_defs.push_back(std::move(def));
    return static_cast<int>(m_defs.size()) - 1;
}

// Replaces the whole order and returns whether it is non-empty. The ids are not checked against
// the definitions.
bool CGfxColumnManager::SetColumnOrder(std::span<const int> ids) {
    m_order.assign(ids.begin(), ids.end());
    return !m_order.empty();
}

int CGfxColumnManager::FindColumn(int id) const {
    for (size_t i = 0; i < m_defs.size(); ++i) {
        if (m_defs[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

const CGfxColumnDef* CGfxColumnManager::definition(int id) const {
    const int i = FindColumn(id);
    return i < 0 ? nullptr : &m_defs[static_cast<size_t>(i)];
}

CGfxColumnDef* CGfxColumnManager::definition(int id) {
    const int i = FindColumn(id);
    return i < 0 ? nullptr : &m_defs[static_cast<size_t>(i)];
}

bool CGfxColumnManager::IsShown(int id) const {
    return std::find(m_order.begin(), m_order.end(), id) != m_order.end();
}

// Fails when the list has no header. Ids in the order that have no definition are skipped, so the
// list can receive fewer columns than the order holds.
bool CGfxColumnManager::ApplyToList(CGfxListCtrl& list) const {
    if (!list.GetHeaderCtrl())
        return false;
    std::vector<CGfxColumnDef> shown;
    for (int id : m_order) {
        if (const CGfxColumnDef* def = definition(id))
            shown.push_back(*def);
    }
    list.SetColumns(shown);
    return true;
}

bool CGfxColumnManager::ReadFromList(const CGfxListCtrl& list) {
    const CGfxHeaderCtrl* header = list.GetHeaderCtrl();
    if (!header)
        return false;
    // By what the user sees: the header's visual order and section widths.
    // From the last item to the first, so that of an id shown twice the
    // first item's width stays.
    const int count = list.GetColumnCount();
    std::vector<int> order(static_cast<size_t>(count));
    for (int pos = count - 1; pos >= 0; --pos) {
        // logicalIndex maps a visual position to the list's column index. For example, if columns
        // A and B are dragged to show as B, A, position 0 gives logical index 1, which is B's.
        const int logical = header->logicalIndex(pos);
        const int id = list.GetColumnId(logical);
        order[static_cast<size_t>(pos)] = id;
        if (CGfxColumnDef* def = definition(id))
            def->width = header->sectionSize(logical);
    }
    m_order = std::move(order);
    return true;
}

namespace {

// format must hold a single %d; snprintf cuts the result at 47 characters.
std::string key(const char* format, int i) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, i);
    return buffer;
}

// A profile value read as the leading whole number of its text.
int leadingInt(const std::string& text, int def) {
    if (text.empty())
        return def;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end == text.c_str() ? def : static_cast<int>(value);
}

} // namespace

void CGfxColumnManager::LoadLayout(const LayoutReader& reader) {
    // Counts come from outside and may say two billion: only the keys that
    // exist are looked at, so the work follows the section's size.
    std::unordered_map<std::string, std::string_view> values;
    std::map<int, std::string_view> orderIds; // "DefColId N" by N
    std::set<int> defIndices;                 // N of "ColDef_id_N"
    // Names are lowercased into one map. emplace keeps the first of two names that differ only in
    // case.
    for (const auto& [name, value] : reader.entries)
        values.emplace(gbk::toLower(name), value);
    const auto find = [&](const std::string& k) -> std::optional<std::string_view> {
        const auto it = values.find(gbk::toLower(k));
        return it == values.end() ? std::nullopt : std::optional<std::string_view>(it->second);
    };
    const auto getInt = [&](const std::string& k, int def) {
        const auto v = find(k);
        return v ? reader.toInt(*v, def) : def;
    };
    const auto getString = [&](const std::string& k) { return std::string(find(k).value_or("")); };
    // The index of a key "<prefix><N>" written as the program writes it.
    const auto indexOf = [](std::string_view name, std::string_view prefix) {
        // For example, with prefix "defcolid ", "defcolid 3" gives 3. "defcolid 03", "defcolid "
        // and "defcolid 3x" give -1. More than 10 digits, or a value above INT_MAX, also gives -1.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10 ||
            !gbk::equalsNoCase(name.substr(0, prefix.size()), prefix))
            return -1;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.size() > 1 && digits[0] == '0')
            return -1;
        long long n = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return -1;
            n = n * 10 + (c - '0');
        }
        return n <= INT_MAX ? static_cast<int>(n) : -1;
    };

    const int numDef = getInt("NumDef", 0);
    // Without NumDef, or with NumDef 0 or below, the order and the definitions stay as they are.
    if (numDef <= 0)
        return;
    // A missing DefNum gives -1, so no definition fields are read.
    const int defNum = getInt("DefNum", -1);
    // std::map sorts the order entries by N whatever the section's key order, and entries with N
    // at or above NumDef are dropped.
    for (const auto& [name, value] : values) {
        if (const int i = indexOf(name, "defcolid "); i >= 0 && i < numDef)
            orderIds.emplace(i, value);
        else if (const int j = indexOf(name, "coldef_id_"); j >= 0 && j < defNum)
            defIndices.insert(j);
    }
    m_order.clear();
    // Ids that are negative or that do not parse are dropped from the rebuilt order.
    for (const auto& [i, value] : orderIds)
        if (const int id = reader.toInt(value, -1); id >= 0)
            m_order.push_back(id);
    // Entries whose id has no definition are skipped. A missing number keeps the current value,
    // but missing text, textdt or descr becomes an empty string.
    for (const int i : defIndices) {
        const int id = getInt(key("ColDef_id_%d", i), -1);
        CGfxColumnDef* def = id >= 0 ? definition(id) : nullptr;
        if (!def)
            continue;
        def->align = getInt(key("ColDef_align_%d", i), def->align);
        def->width = getInt(key("ColDef_width_%d", i), def->width);
        def->image = getInt(key("ColDef_image_%d", i), def->image);
        // A layout is prepared outside the program: it may change how a
        // column sorts or looks, never whether its cells can be edited.
        const auto stored = static_cast<uint32_t>(
            getInt(key("ColDef_dwdata_%d", i), static_cast<int>(def->dwdata)));
        // For example, the editor bits come from the existing definition and every other bit comes
        // from the stored value.
        def->dwdata = (stored & ~gfxcol::kEditors) | (def->dwdata & gfxcol::kEditors);
        def->text = getString(key("ColDef_text_%d", i));
        def->textdt = getString(key("ColDef_textdt_%d", i));
        def->descr = getString(key("ColDef_descr_%d", i));
    }
}

void CGfxColumnManager::LoadFromProfile(std::string_view name) {
    // The section is "cfg\" followed by name; values are parsed by leadingInt.
    const std::string section = "cfg\\" + std::string(name);
    CAppProfile profile;
    LoadLayout({profile.entries(section),
                [](std::string_view v, int def) { return leadingInt(std::string(v), def); }});
}

void CGfxColumnManager::LoadFromIni(std::string_view section,
                                    const std::filesystem::path& iniFile) {
    LayoutReader reader;
    // The ini entries are copied in file order, and their numbers are parsed by profile::parseInt.
    for (profile::Entry& e : profile::sectionEntries(iniFile, section))
        reader.entries.emplace_back(std::move(e.key), std::move(e.value));
    reader.toInt = [](std::string_view v, int def) { return profile::parseInt(v, def); };
    LoadLayout(reader);
}
