#pragma once
// The columns of a general list control: every column the list may show (id,
// texts, alignment, width, image, flags) and the order of the shown ones.
// The manager puts the shown columns into its list, takes the user's order
// and widths back, and reads stored layouts from the profile or an INI file.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CGfxListCtrl;

// Column flags (CGfxColumnDef::dwdata).
namespace gfxcol {
inline constexpr uint32_t kDropList = 0x1;  // edited with a list-only combo
inline constexpr uint32_t kDropDown = 0x2;  // edited with an editable combo
inline constexpr uint32_t kEdit = 0x4;      // edited with a text editor
inline constexpr uint32_t kNumeric = 0x8;   // sorts by whole number
inline constexpr uint32_t kCurrency = 0x10; // sorts as an amount ('.' removed)
inline constexpr uint32_t kSortable = 0x20; // a header click sorts it
inline constexpr uint32_t kImage = 0x40;    // the cell shows an image
inline constexpr uint32_t kNoArrow = 0x80;  // no sort arrow in the header
inline constexpr uint32_t kFixedWidth = 0x100;
inline constexpr uint32_t kHeaderImage = 0x200; // header shows `image`
inline constexpr uint32_t kEditors = kDropList | kDropDown | kEdit;
} // namespace gfxcol

struct CGfxColumnDef {
    int id = 0;
    int align = 0; // 0 left, 1 right, 2 centred
    int width = 0;
    int image = -1;
    uint32_t dwdata = 0;
    // GBK texts; "none" is kept apart from empty.
    std::optional<std::string> text;
    std::optional<std::string> textdt;
    std::optional<std::string> descr;

    // The name the column dialogs list it under: an image column's descr
    // (or text when it has none), any other column's text.
    std::string displayName() const;
};

class CGfxColumnManager {
public:
    // One stored layout, read whole: the section's keys and values in file
    // order (the first of a repeated key counts), and how a value reads as a
    // number (def when it holds none).
    struct LayoutReader {
        std::vector<std::pair<std::string, std::string>> entries;
        std::function<int(std::string_view value, int def)> toInt;
    };

    CGfxColumnManager() = default;
    CGfxColumnManager(const CGfxColumnManager&) = default;
    CGfxColumnManager& operator=(const CGfxColumnManager&) = default;
    virtual ~CGfxColumnManager() = default;

    // Appends a definition; returns its index.
    int AddColumn(int id, std::optional<std::string_view> text,
                  std::optional<std::string_view> textdt = std::nullopt, int align = 0,
                  int width = 80, uint32_t dwdata = 0, int image = -1,
                  std::optional<std::string_view> descr = std::nullopt);
    // False (and an empty order) for an empty list of ids.
    bool SetColumnOrder(std::span<const int> ids);
    // Index of the first definition with the id, -1 when none.
    int FindColumn(int id) const;
    bool IsShown(int id) const;

    // Puts the shown columns into the list, in order; ids without a
    // definition are skipped. False when the list has no header.
    bool ApplyToList(CGfxListCtrl& list) const;
    // Takes the order and widths the user gave the list's header.
    bool ReadFromList(const CGfxListCtrl& list);

    // Stored layouts: section "cfg\<name>" of the application profile, or a
    // section of an INI file. A layout without a positive "NumDef" is ignored.
    void LoadFromProfile(std::string_view name);
    void LoadFromIni(std::string_view section, const std::filesystem::path& iniFile);
    void LoadLayout(const LayoutReader& reader);

    const std::vector<CGfxColumnDef>& definitions() const { return m_defs; }
    std::vector<CGfxColumnDef>& definitions() { return m_defs; }
    const std::vector<int>& order() const { return m_order; }
    const CGfxColumnDef* definition(int id) const;
    CGfxColumnDef* definition(int id);
    // Hands the definitions over between a working copy and the real one.
    void SwapDefinitions(CGfxColumnManager& other) { m_defs.swap(other.m_defs); }

private:
    std::vector<CGfxColumnDef> m_defs;
    std::vector<int> m_order;
};
