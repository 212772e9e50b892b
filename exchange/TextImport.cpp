#include "exchange/TextImport.h"

#include "Pallix/src/GbkText.h"
#include "exchange/VCard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <numeric>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Progress is told about once per this many bytes.
constexpr size_t kProgressStep = size_t{1} << 20;

// Where the line that starts at "from" ends, and where the next one starts:
// LF, CR LF and a lone CR end a line.
struct LineEnd {
    size_t end;
    size_t next;
};
LineEnd lineEndFrom(std::string_view text, size_t from) {
    const char* p = text.data() + from;
    const size_t left = text.size() - from;
    const void* lf = std::memchr(p, '\n', left);
    const void* cr =
        std::memchr(p, '\r', lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) : left);
    if (cr) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(cr) - text.data());
        return {at, at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1};
    }
    if (lf) {
        const size_t at = static_cast<size_t>(static_cast<const char*>(lf) - text.data());
        return {at, at + 1};
    }
    return {text.size(), text.size()};
}

// The CSV cell rules, fed one line at a time. A quoted cell that is still
// open at the end of a line goes on in the next one. A cell that is a plain
// slice of the text (the usual case) is kept as a reference into it; only a
// cell with a doubled quote, text after its closing quote or a line break is
// copied.
class CsvRecordReader {
public:
    CsvRecordReader(std::string_view text, ImportTable& table) : m_text(text), m_table(table) {}

    // Scans the line [begin, end); true when it completed a record, whose
    // cells are then pending in the table.
    bool feedLine(size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const char c = m_text[i];
            if (isBlankOrTab(c)) {
                if (m_begun)
                    append(i);
            } else if (c == '"') {
                if (!m_begun) {
                    m_begun = m_inQuotes = m_quoted = true;
                } else if (m_inQuotes) {
                    if (i + 1 < end && m_text[i + 1] == '"') {
                        append(i); // the first of the pair stands for both
                        ++i;
                        breakSlice();
                    } else {
                        m_inQuotes = false;
                        m_closed = true;
                    }
                } else {
                    append(i);
                }
            } else if (c == ',' && !m_inQuotes) {
                endCell();
            } else {
                m_begun = true;
                append(i);
            }
        }
        if (m_inQuotes) {
            // The line break belongs to the cell; the card model writes CR LF.
            breakSlice();
            m_cell += "\r\n";
            return false;
        }
        endCell();
        return true;
    }

    // At the end of the file: a quoted cell left open still makes a record.
    bool finish() {
        if (!m_inQuotes)
            return false;
        endCell();
        return true;
    }

private:
    // Byte i of the text joins the cell.
    void append(size_t i) {
        if (m_slice) {
            if (m_sliceSize == 0 && !m_closed) {
                m_sliceBegin = i;
                m_sliceSize = 1;
                return;
            }
            if (!m_closed && i == m_sliceBegin + m_sliceSize) {
                ++m_sliceSize;
                return;
            }
            breakSlice();
        }
        m_cell += m_text[i];
    }

    // From now on the cell is text of its own.
    void breakSlice() {
        if (!m_slice)
            return;
        m_cell.assign(m_text.substr(m_sliceBegin, m_sliceSize));
        m_slice = false;
    }

    void endCell() {
        if (m_slice) {
            size_t size = m_sliceSize;
            if (!m_quoted)
                while (size > 0 && isWhite(m_text[m_sliceBegin + size - 1]))
                    --size;
            m_table.addSourceCell(m_sliceBegin, size);
        } else {
            if (!m_quoted)
                while (!m_cell.empty() && isWhite(m_cell.back()))
                    m_cell.pop_back();
            m_table.addOwnCell(m_cell);
        }
        m_cell.clear();
        m_slice = true;
        m_sliceBegin = m_sliceSize = 0;
        m_begun = m_inQuotes = m_quoted = m_closed = false;
    }

    std::string_view m_text;
    ImportTable& m_table;
    std::string m_cell;
    bool m_slice = true;
    size_t m_sliceBegin = 0;
    size_t m_sliceSize = 0;
    bool m_begun = false;
    bool m_inQuotes = false;
    bool m_quoted = false;
    bool m_closed = false; // a quoted cell whose quotes have closed
};

// The white space trimmed around TXT cells: a TAB is a cell boundary of its
// own in a TAB-separated file, so there it is not white space.
struct TxtTrim {
    char separator;
    bool white(char c) const {
        return c == ' ' || c == '\r' || c == '\n' || (c == '\t' && separator != '\t');
    }
};

// The cells of the line [begin, end) of text, as (offset, size) pairs; linear
// in the line.
template <typename Cell>
void cutTxtLine(std::string_view text, size_t begin, size_t end, char separator, Cell&& cell) {
    const TxtTrim trim{separator};
    while (begin < end && trim.white(text[begin]))
        ++begin;
    while (end > begin && trim.white(text[end - 1]))
        --end;
    size_t i = begin;
    while (begin < end) {
        // The next separator at a character boundary.
        while (i < end && text[i] != separator)
            i += gbk::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < end ? 2 : 1;
        if (i >= end) {
            cell(begin, end - begin);
            return;
        }
        size_t cellEnd = i;
        while (cellEnd > begin && trim.white(text[cellEnd - 1]))
            --cellEnd;
        cell(begin, cellEnd - begin);
        begin = ++i;
        while (begin < end && trim.white(text[begin]))
            ++begin;
        i = begin;
    }
}

std::string columnTitle(int column) {
    return gbk::format("第%d列", column + 1);
}

// Takes completed records: the first one as titles when asked, every other
// one as a data row that may widen the table.
class TableBuilder {
public:
    TableBuilder(ImportTable& table, bool firstRowIsHeader)
        : m_table(table), m_titlesPending(firstRowIsHeader) {}

    // The record whose cells are pending in the table is complete.
    void endRecord() {
        const size_t count = m_table.pendingCells();
        if (m_titlesPending) {
            m_titlesPending = false;
            for (size_t i = 0; i < count; ++i) {
                std::string title;
                for (char c : m_table.pendingCell(i))
                    if (!isBlankOrTab(c) && c != '\r' && c != '\n')
                        title += c;
                // A cell of blanks alone is named like an empty one, so no
                // column is ever titled "".
                m_table.titles.push_back(title.empty() ? columnTitle(static_cast<int>(i))
                                                       : std::move(title));
            }
            m_table.dropPendingCells();
            return;
        }
        for (size_t i = m_table.titles.size(); i < count; ++i)
            m_table.titles.push_back(columnTitle(static_cast<int>(i)));
        m_table.endRow();
    }

private:
    ImportTable& m_table;
    bool m_titlesPending;
};

// A UTF-8 text is converted in its own buffer, so that a large file is never
// held twice: no character grows in GBK (one byte stays one, two to four
// become at most two), so each piece is written back at or before where it
// was read. Regions of the text are converted side by side, then closed up.
constexpr size_t kConvertPiece = size_t{1} << 20;

// The first character start at or after at, or limit: never a UTF-8
// continuation byte. Nothing at or past limit is read (another region).
size_t characterStart(std::string_view text, size_t at, size_t limit) {
    while (at < limit && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return std::min(at, limit);
}

// Converts [begin, end) of text piece by piece to begin on; the size written.
// replaced counts the characters GBK cannot hold, each written as "?".
size_t convertRegion(std::string& text, size_t begin, size_t end, size_t& replaced) {
    size_t write = begin;
    for (size_t at = begin; at < end;) {
        const size_t next = characterStart(text, std::min(end, at + kConvertPiece), end);
        const gbk::Converted<std::string> piece = gbk::fromUtf8(
            std::string_view(text).substr(at, next - at), gbk::Fallback::ReplaceEachCharacter);
        std::memcpy(text.data() + write, piece.text.data(), piece.text.size());
        write += piece.text.size();
        replaced += piece.replaced;
        at = next;
    }
    return write - begin;
}

// The pages past the end of a large text that shrank in place go back to the
// system: nothing reads them again, and copying the text to drop them would
// hold it twice.
void releaseSpareRoom(std::string& text) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (text.capacity() - text.size() < 4 * page)
        return;
    const auto base = reinterpret_cast<uintptr_t>(text.data());
    const uintptr_t begin = (base + text.size() + 1 + page - 1) & ~(page - 1);
    const uintptr_t end = (base + text.capacity()) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

// The number of characters GBK cannot hold, each now a "?".
size_t convertUtf8InPlace(std::string& text, size_t from) {
    const size_t size = text.size();
    const size_t cores = std::min(std::max(1u, std::thread::hardware_concurrency()), 8u);
    const size_t regions =
        std::max<size_t>(1, std::min(cores, (size - from) / (4 * kConvertPiece)));
    std::vector<size_t> starts{from};
    for (size_t r = 1; r < regions; ++r)
        starts.push_back(std::max(starts.back(),
                                  characterStart(text, from + (size - from) * r / regions, size)));
    starts.push_back(size);
    std::vector<size_t> written(regions);
    std::vector<size_t> replaced(regions);
    if (regions == 1) {
        written[0] = convertRegion(text, starts[0], starts[1], replaced[0]);
    } else {
        std::vector<std::thread> workers;
        std::vector<std::exception_ptr> errors(regions);
        for (size_t r = 0; r < regions; ++r)
            workers.emplace_back([&, r] {
                try {
                    written[r] = convertRegion(text, starts[r], starts[r + 1], replaced[r]);
                } catch (...) {
                    errors[r] = std::current_exception();
                }
            });
        for (std::thread& t : workers)
            t.join();
        for (const std::exception_ptr& e : errors)
            if (e)
                std::rethrow_exception(e);
    }
    size_t end = 0;
    for (size_t r = 0; r < regions; ++r) {
        std::memmove(text.data() + end, text.data() + starts[r], written[r]);
        end += written[r];
    }
    text.resize(end);
    releaseSpareRoom(text);
    return std::accumulate(replaced.begin(), replaced.end(), size_t{0});
}

} // namespace

std::string_view ImportTable::text(Ref ref) const {
    if (ref.offset & kOwn)
        return std::string_view(m_own).substr(ref.offset & ~kOwn, ref.size);
    return std::string_view(*m_source).substr(ref.offset, ref.size);
}

int ImportTable::cellCount(int row) const {
    if (row < 0 || row >= rowCount())
        return 0;
    const uint32_t begin = row > 0 ? m_rowEnds[static_cast<size_t>(row) - 1] : 0;
    return static_cast<int>(m_rowEnds[static_cast<size_t>(row)] - begin);
}

std::string_view ImportTable::cell(int row, int column) const {
    if (column < 0 || column >= cellCount(row))
        return {};
    const uint32_t begin = row > 0 ? m_rowEnds[static_cast<size_t>(row) - 1] : 0;
    return text(m_cells[begin + static_cast<uint32_t>(column)]);
}

void ImportTable::addSourceCell(size_t offset, size_t size) {
    m_cells.push_back({static_cast<uint32_t>(offset), static_cast<uint32_t>(size)});
}

void ImportTable::addOwnCell(std::string_view text) {
    m_cells.push_back(
        {static_cast<uint32_t>(m_own.size()) | kOwn, static_cast<uint32_t>(text.size())});
    m_own += text;
}

void ImportTable::addRow(const std::vector<std::string>& cells) {
    for (const std::string& c : cells)
        addOwnCell(c);
    endRow();
}

std::vector<std::vector<std::string>> ImportTable::rows() const {
    std::vector<std::vector<std::string>> out(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < cellCount(r); ++c)
            out[static_cast<size_t>(r)].emplace_back(cell(r, c));
    return out;
}

ImportText decodeImportText(std::string bytes) {
    ImportText result;
    result.status = RegularFileStatus::Ok;
    const bool bom = bytes.size() >= 3 && std::string_view(bytes).substr(0, 3) == "\xEF\xBB\xBF";
    if (bom || vcard::looksLikeUtf8(bytes)) {
        result.wasUtf8 = true;
        result.replaced = convertUtf8InPlace(bytes, bom ? 3 : 0);
        result.text = std::make_shared<const std::string>(std::move(bytes));
    } else {
        result.text = std::make_shared<const std::string>(std::move(bytes));
    }
    return result;
}

ImportText loadImportFile(const std::filesystem::path& path) {
    // Read-only: importing must work on a file the user may not write, and
    // must never change the file. Only a regular file, and never past the
    // cap: a device or FIFO would block or never end.
    RegularFileRead read = readRegularFile(path, kMaxImportFileBytes);
    if (!read.ok()) {
        ImportText result;
        result.status = read.status;
        result.text = std::make_shared<const std::string>();
        return result;
    }
    return decodeImportText(std::move(read.bytes));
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
    cutTxtLine(line, 0, line.size(), separator,
               [&](size_t offset, size_t size) { cells.emplace_back(line.substr(offset, size)); });
    return cells;
}

ImportTable parseImportText(std::shared_ptr<const std::string> source,
                            const ImportReadOptions& options, const ImportProgress& progress) {
    ImportTable table(source);
    const std::string_view text(*source);
    TableBuilder builder(table, options.firstRowIsHeader);
    size_t nextReport = kProgressStep;
    const auto keepGoing = [&](size_t at) {
        if (!progress || at < nextReport)
            return true;
        nextReport = at + kProgressStep;
        return progress(at, text.size());
    };
    if (options.formatCode == kImportCsv) {
        CsvRecordReader reader(text, table);
        for (size_t at = 0; at < text.size();) {
            const LineEnd line = lineEndFrom(text, at);
            if (reader.feedLine(at, line.end))
                builder.endRecord();
            at = line.next;
            if (!keepGoing(at))
                return table;
        }
        if (reader.finish())
            builder.endRecord();
        return table;
    }
    const char separator =
        importSeparator(options.formatCode, std::string_view(&options.customSeparator, 1))
            .value_or(',');
    for (size_t at = 0; at < text.size();) {
        const LineEnd line = lineEndFrom(text, at);
        size_t b = at, e = line.end;
        while (b < e && isWhite(text[b]))
            ++b;
        // Empty lines are no records, and never the title row.
        if (b < e) {
            cutTxtLine(text, at, line.end, separator,
                       [&](size_t offset, size_t size) { table.addSourceCell(offset, size); });
            builder.endRecord();
        }
        at = line.next;
        if (!keepGoing(at))
            return table;
    }
    return table;
}

ImportTable parseImportText(std::string_view bytes, const ImportReadOptions& options) {
    return parseImportText(std::make_shared<const std::string>(bytes), options);
}

ImportReadResult readImportFile(const std::filesystem::path& path,
                                const ImportReadOptions& options) {
    ImportReadResult result;
    ImportText text = loadImportFile(path);
    if (!text.ok())
        return result;
    result.opened = true;
    result.replaced = text.replaced;
    result.table = parseImportText(std::move(text.text), options);
    return result;
}

ImportTable importPreviewLines(std::shared_ptr<const std::string> source,
                               const ImportProgress& progress) {
    ImportTable table(source);
    table.titles = {"文件每行内容"};
    const std::string_view text(*source);
    size_t nextReport = kProgressStep;
    for (size_t at = 0; at < text.size();) {
        const LineEnd line = lineEndFrom(text, at);
        table.addSourceCell(at, line.end - at);
        table.endRow();
        at = line.next;
        if (progress && at >= nextReport) {
            nextReport = at + kProgressStep;
            if (!progress(at, text.size()))
                break;
        }
    }
    return table;
}

std::optional<ImportTable> readImportPreviewLines(const std::filesystem::path& path) {
    ImportText text = loadImportFile(path);
    if (!text.ok())
        return std::nullopt;
    return importPreviewLines(std::move(text.text));
}
