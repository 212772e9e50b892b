// Reading arbitrary bytes as a CSV or TXT card file, GBK or UTF-8: every record fits the
// titled columns, no cell keeps a line end of its own or a NUL byte, a file
// refused as UTF-16 or UTF-32 gives no text, and mapping and card building
// over whatever came out stay within the table.
#include "data/CardList.h"
#include "exchange/ImportMapping.h"
#include "exchange/TextImport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kCodes[] = {kImportCsv, kImportTxtCustom, kImportTxtComma, kImportTxtTab,
                          kImportTxtBlank};

void check(const ImportTable& table) {
    for (const std::string& title : table.titles)
        if (title.empty())
            std::abort();
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.cellCount(row) > table.columnCount())
            std::abort();
        // A line end inside a cell is only the CR LF of a quoted line break.
        for (int column = 0; column < table.cellCount(row); ++column) {
            const std::string cell = table.cell(row, column);
            if (cell.find('\0') != std::string::npos)
                std::abort();
            for (size_t i = 0; i < cell.size(); ++i)
                if ((cell[i] == '\r' && (i + 1 == cell.size() || cell[i + 1] != '\n')) ||
                    (cell[i] == '\n' && (i == 0 || cell[i - 1] != '\r')))
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    ImportReadOptions options;
    options.formatCode = kCodes[data[0] % std::size(kCodes)];
    options.firstRowIsHeader = (data[0] & 0x80) != 0;
    options.customSeparator = static_cast<char>(0x20 + data[1] % 0x5F);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    // As the wizard reads a file: UTF-8 (with or without a BOM) to GBK first.
    const ImportText text = decodeImportText(std::string(bytes));
    if (text.unreadable != UnreadableEncoding::None && !text.text->empty())
        std::abort();
    const ImportTable table = parseImportText(text.text, options);
    check(table);

    const int kind = data[1] & 1;
    const std::vector<std::string> values = proposeImportColumns(kind, table.titles);
    const std::vector<int> columns = resolveImportColumns(values, table.titles);
    for (int c : columns)
        if (c >= table.columnCount())
            std::abort();
    if (kind == 0) {
        CPersCardList cards;
        buildImportedCards(table, columns, cards);
    } else {
        CUnitCardList cards;
        buildImportedCards(table, columns, cards);
    }
    return 0;
}
