#pragma once
// The table of numbers as people write them in a phone field, and what the
// number reader makes of each: every path that takes numbers is tested on
// these rows, so that a change for one row cannot break another unseen.
// tests/data/numbers/written_numbers.tsv is UTF-8: a row is a cell and four
// columns parted by tabs, the items of a column by " ¦ " ("" for an empty
// item); "\r" and "\n" in a cell stand for its line breaks.
#include "Pallix/src/GbkText.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

struct NumberRow {
    std::string cell;                 // GBK, as stored in a field
    std::vector<std::string> numbers; // phoneFieldNumbers
    std::vector<std::string> dialled; // dialNumber of each
    std::vector<std::string> sms;     // smsMobileNumbers of the cell
    std::vector<std::string> same;    // sameNumberKey of each
    int line = 0;                     // in the file, for messages
};

inline std::vector<NumberRow> loadNumberTable() {
    const std::filesystem::path file =
        std::filesystem::path(VELMORAN_TEST_DATA) / "numbers" / "written_numbers.tsv";
    std::ifstream in(file, std::ios::binary);
    std::vector<NumberRow> rows;
    auto unescaped = [](std::string_view text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() &&
                (text[i + 1] == 'r' || text[i + 1] == 'n')) {
                out += text[++i] == 'r' ? '\r' : '\n';
            } else {
                out += text[i];
            }
        }
        return gbk::fromUtf8(out);
    };
    auto items = [&](std::string_view column) {
        std::vector<std::string> out;
        if (column.empty())
            return out;
        constexpr std::string_view kItemSep = " \xc2\xa6 ";
        for (size_t at = 0;;) {
            const size_t end = std::min(column.find(kItemSep, at), column.size());
            const std::string_view item = column.substr(at, end - at);
            out.push_back(item == "\"\"" ? std::string() : unescaped(item));
            if (end == column.size())
                return out;
            at = end + kItemSep.size();
        }
    };
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.starts_with('#'))
            continue;
        std::vector<std::string_view> columns;
        for (size_t at = 0;;) {
            const size_t end = std::min(line.find('\t', at), line.size());
            columns.push_back(std::string_view(line).substr(at, end - at));
            if (end == line.size())
                break;
            at = end + 1;
        }
        columns.resize(5);
        rows.push_back({unescaped(columns[0]), items(columns[1]), items(columns[2]),
                        items(columns[3]), items(columns[4]), number});
    }
    return rows;
}
