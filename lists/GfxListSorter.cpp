/*
 * Orders a list's rows by one column. The constructor copies that column's text from every row.
 * Sort turns those texts into keys (collation keys or 64-bit numbers), stable-sorts the row
 * indices by them and hands the resulting order to the list's ReorderRows. Sort reads only the
 * copied texts, so it can run again in either direction without reading the list.
 */
#include "lists/GfxListSorter.h"

#include "lists/CollationKey.h"
#include "lists/GfxListCtrl.h"

#include <algorithm>
#include <limits>
#include <numeric>

int64_t gfxLeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    // A magnitude of 2^63 is allowed only for a negative number, because that is the size of the
    // int64 minimum.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // value*10+digit stays within limit exactly when value <= (limit-digit)/10. Past that,
        // value sticks at limit, which again fails the test, so later digits keep it there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    if (negative)
        return value == limit ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
}

int64_t gfxCurrencyNumber(std::string_view text) {
    std::string digits(text);
    // Every '.' is removed, not only the last one: "1.234.56" reads as 123456.
    std::erase(digits, '.');
    return gfxLeadingNumber(digits);
}

std::vector<int> gfxSortOrder(std::span<const std::string> texts, GfxSortKind kind,
                              bool ascending) {
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    if (kind == GfxSortKind::Text) {
        CSortKeys keys;
        keys.reserve(texts.size());
        for (const std::string& text : texts)
            keys.add(text);
        // Descending order swaps the operands instead of negating the test, so equal keys still
        // compare equal and keep their old order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ascending ? keys[size_t(a)] < keys[size_t(b)]
                             : keys[size_t(b)] < keys[size_t(a)];
        });
    } else {
        std::vector<int64_t> numbers;
        numbers.reserve(texts.size());
        for (const std::string& text : texts)
            numbers.push_back(kind == GfxSortKind::Currency ? gfxCurrencyNumber(text)
                                                            : gfxLeadingNumber(text));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return ascending ? numbers[size_t(a)] < numbers[size_t(b)]
                             : numbers[size_t(b)] < numbers[size_t(a)];
        });
    }
    return order;
}

CGfxListSorter::CGfxListSorter(CGfxListCtrl& list, int column, bool numeric, bool currency)
    : m_list(list), m_kind(currency  ? GfxSortKind::Currency
                           : numeric ? GfxSortKind::Numeric
                                     : GfxSortKind::Text) {
    const int rows = list.GetRowCount();
    m_texts.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        m_texts.push_back(list.GetCellText(row, column));
}

void CGfxListSorter::Sort(bool ascending) {
    m_list.ReorderRows(gfxSortOrder(m_texts, m_kind, ascending));
}
