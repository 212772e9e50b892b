#pragma once
// Sorting of a general list control by one column: as text in the program's
// collation, as a whole number, or as a currency amount. Keys are built once
// per row; the rows move with their item data and texts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CGfxListCtrl;

enum class GfxSortKind { Text, Numeric, Currency };

// The whole number at the start of a text, read as the C library reads a
// decimal number (blanks, a sign, digits); 0 when there are no digits. 64
// bits, so that mobile numbers sort as numbers; beyond that it saturates.
int64_t gfxLeadingNumber(std::string_view text);
// The same after every '.' is removed: "12.5" is 125.
int64_t gfxCurrencyNumber(std::string_view text);

// The old row of each new row. Equal keys compare equal and keep their order.
std::vector<int> gfxSortOrder(std::span<const std::string> texts, GfxSortKind kind, bool ascending);

class CGfxListSorter {
public:
    // Reads the column's text of every row once. Currency wins over numeric.
    CGfxListSorter(CGfxListCtrl& list, int column, bool numeric, bool currency);
    void Sort(bool ascending);

private:
    CGfxListCtrl& m_list;
    GfxSortKind m_kind;
    std::vector<std::string> m_texts;
};
