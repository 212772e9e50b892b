#include "exchange/TextImport.h"

#include "Pallix/src/GbkText.h"

#include <fstream>
#include <iterator>

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    // Read-only: importing must work on a file the user may not write, and
    // must never change the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

// The CSV cell rules, fed one line at a time. A quoted cell that is still
// open at the end of a line goes on in the next one.
class CsvRecordReader {
public:
    // Scans one line (without its line end); true when it completed a record,
    // whose cells are then in cells.
    bool feedLine(std::string_view line, std::vector<std::string>& cells) {
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (isBlankOrTab(c)) {
                if (m_begun)
                    m_cell += c;
            } else if (c == '"') {
                if (!m_begun) {
                    m_begun = m_inQuotes = m_quoted = true;
                } else if (m_inQuotes) {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        m_cell += '"';
                        ++i;
                    } else {
                        m_inQuotes = false;
                    }
                } else {
                    m_cell += c;
                }
            } else if (c == ',' && !m_inQuotes) {
                endCell();
            } else {
                m_begun = true;
                m_cell += c;
            }
        }
        if (m_inQuotes) {
            // The line break belongs to the cell; the card model writes CR LF.
            m_cell += "\r\n";
            return false;
        }
        endCell();
        cells = std::move(m_cells);
        m_cells.clear();
        return true;
    }

    // At the end of the file: a quoted cell left open still makes a record.
    bool finish(std::vector<std::string>& cells) {
        if (!m_inQuotes)
            return false;
        endCell();
        cells = std::move(m_cells);
        m_cells.clear();
        return true;
    }

private:
    void endCell() {
        if (!m_quoted)
            m_cell = gbk::trimRight(m_cell);
        m_cells.push_back(std::move(m_cell));
        m_cell.clear();
        m_begun = m_inQuotes = m_quoted = false;
    }

    std::string m_cell;
    std::vector<std::string> m_cells;
    bool m_begun = false;
    bool m_inQuotes = false;
    bool m_quoted = false;
};

std::string columnTitle(int column) {
    return gbk::format("第%d列", column + 1);
}

// Takes completed records: the first one as titles when asked, every other
// one as a data row that may widen the table.
class TableBuilder {
public:
    TableBuilder(ImportTable& table, bool firstRowIsHeader)
        : m_table(table), m_titlesPending(firstRowIsHeader) {}

    void add(std::vector<std::string> cells) {
        if (m_titlesPending) {
            m_titlesPending = false;
            for (size_t i = 0; i < cells.size(); ++i) {
                std::string title;
                for (char c : cells[i])
                    if (!isBlankOrTab(c) && c != '\r' && c != '\n')
                        title += c;
                // A cell of blanks alone is named like an empty one, so no
                // column is ever titled "".
                m_table.titles.push_back(title.empty() ? columnTitle(static_cast<int>(i))
                                                       : std::move(title));
            }
            return;
        }
        for (size_t i = m_table.titles.size(); i < cells.size(); ++i)
            m_table.titles.push_back(columnTitle(static_cast<int>(i)));
        m_table.rows.push_back(std::move(cells));
    }

private:
    ImportTable& m_table;
    bool m_titlesPending;
};

} // namespace

std::string_view ImportTable::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const auto& cells = rows[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? std::string_view(cells[column])
                                                      : std::string_view();
}

bool isValidImportSeparator(std::string_view text) {
    return text.size() == 1 && text[0] >= 0x20 && text[0] < 0x7F;
}

std::optional<char> importSeparator(int formatCode, std::string_view custom) {
    switch (formatCode) {
    case kImportTxtCustom:
        if (!isValidImportSeparator(custom))
            return std::nullopt;
        return custom[0];
    case kImportTxtTab: return '\t';
    case kImportTxtBlank: return ' ';
    default: return ',';
    }
}

std::vector<std::string_view> splitImportLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

std::vector<std::string> splitTxtLine(std::string_view line, char separator) {
    std::vector<std::string> cells;
    std::string rest = gbk::trim(line);
    const std::string sep(1, separator);
    while (!rest.empty()) {
        const size_t at = gbk::find(rest, sep);
        if (at == std::string::npos) {
            cells.push_back(std::move(rest));
            break;
        }
        cells.push_back(gbk::trim(std::string_view(rest).substr(0, at)));
        rest = gbk::trim(std::string_view(rest).substr(at + 1));
    }
    return cells;
}

ImportTable parseImportText(std::string_view bytes, const ImportReadOptions& options) {
    ImportTable table;
    TableBuilder builder(table, options.firstRowIsHeader);
    const std::vector<std::string_view> lines = splitImportLines(bytes);
    if (options.formatCode == kImportCsv) {
        CsvRecordReader reader;
        std::vector<std::string> cells;
        for (std::string_view line : lines)
            if (reader.feedLine(line, cells))
                builder.add(std::move(cells));
        if (reader.finish(cells))
            builder.add(std::move(cells));
        return table;
    }
    const char separator =
        importSeparator(options.formatCode, std::string_view(&options.customSeparator, 1))
            .value_or(',');
    for (std::string_view line : lines) {
        // Empty lines are no records, and never the title row.
        if (gbk::trim(line).empty())
            continue;
        builder.add(splitTxtLine(line, separator));
    }
    return table;
}

ImportReadResult readImportFile(const std::filesystem::path& path, const ImportReadOptions& options) {
    ImportReadResult result;
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        return result;
    result.opened = true;
    result.table = parseImportText(*bytes, options);
    return result;
}

std::optional<std::vector<std::string>> readImportPreviewLines(const std::filesystem::path& path) {
    std::optional<std::string> bytes = readWholeFile(path);
    if (!bytes)
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string_view line : splitImportLines(*bytes))
        lines.emplace_back(line);
    return lines;
}
