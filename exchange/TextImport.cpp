#include "exchange/TextImport.h"

#include "Pallix/src/GbkText.h"
#include "exchange/TextExport.h"
#include "exchange/VCard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>
#include <thread>
#include <utility>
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

// One row of the file page's preview, read as a line reader with a buffer of
// 1,024 bytes reads text: a line ends at LF (a CR before it goes with it),
// and a line of 1,023 bytes or more comes in pieces of 1,023.
constexpr size_t kPreviewPiece = 1023;
LineEnd previewPieceFrom(std::string_view text, size_t from) {
    const size_t left = text.size() - from;
    const void* found = std::memchr(text.data() + from, '\n', std::min(left, kPreviewPiece + 1));
    if (!found)
        return left > kPreviewPiece ? LineEnd{from + kPreviewPiece, from + kPreviewPiece}
                                    : LineEnd{text.size(), text.size()};
    const size_t lf = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    const size_t end = lf > from && text[lf - 1] == '\r' ? lf - 1 : lf;
    if (end - from >= kPreviewPiece)
        return {from + kPreviewPiece, from + kPreviewPiece};
    return {end, lf + 1};
}

// Tells progress about once per kProgressStep bytes, also inside one long
// line: at() is a comparison on the way, so the byte loops may call it.
class ProgressGate {
public:
    ProgressGate(const ImportProgress& progress, size_t total)
        : m_progress(progress), m_total(total),
          m_next(progress ? kProgressStep : std::numeric_limits<size_t>::max()) {}

    // false once the reading is to stop.
    bool at(size_t offset) { return offset < m_next || report(offset); }

private:
    bool report(size_t offset) {
        if (m_stopped)
            return false;
        m_next = offset + kProgressStep;
        if (!m_progress(offset, m_total)) {
            m_stopped = true;
            m_next = 0;
        }
        return !m_stopped;
    }

    const ImportProgress& m_progress;
    size_t m_total;
    size_t m_next;
    bool m_stopped = false;
};

constexpr size_t kMaxColumns = static_cast<size_t>(kMaxImportColumns);

// What a line did to the record being read.
enum class Fed {
    Open,    // a quoted cell goes on in the next line
    Record,  // the record is complete
    Full,    // the record has all the cells that are kept
    Stopped, // progress said stop
};

// The CSV cell rules, fed one line at a time. A quoted cell that is still
// open at the end of a line goes on in the next one. The first kMaxColumns
// cells of a record go to the sink, a plain slice of the text (the usual
// case) as its place in it; only a cell with a doubled quote, text after its
// closing quote or a line break is copied. Later cells are only counted.
template <class Sink>
class CsvRecordReader {
public:
    CsvRecordReader(std::string_view text, Sink& sink, bool stopWhenFull, ProgressGate* gate)
        : m_text(text), m_sink(sink), m_stopWhenFull(stopWhenFull), m_gate(gate) {}

    // Scans the line [begin, end).
    Fed feedLine(size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (m_gate && !m_gate->at(i))
                return Fed::Stopped;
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
                if (m_stopWhenFull && m_cells >= kMaxColumns)
                    return Fed::Full;
            } else {
                m_begun = true;
                append(i);
            }
        }
        if (m_inQuotes) {
            // The line break belongs to the cell; the card model writes CR LF.
            breakSlice();
            if (kept())
                m_cell += "\r\n";
            return Fed::Open;
        }
        endCell();
        return Fed::Record;
    }

    // At the end of the file: a quoted cell left open still makes a record.
    bool finish() {
        if (!m_inQuotes)
            return false;
        endCell();
        return true;
    }

    // The cells of the record just completed, all counted; the next record
    // starts from none.
    size_t takeCellCount() { return std::exchange(m_cells, 0); }

private:
    bool kept() const { return m_cells < kMaxColumns; }

    // Byte i of the text joins the cell.
    void append(size_t i) {
        if (!kept())
            return;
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
        if (!m_slice || !kept())
            return;
        m_cell.assign(m_text.substr(m_sliceBegin, m_sliceSize));
        m_slice = false;
    }

    void endCell() {
        if (!kept()) {
            // Past the kept cells nothing was built.
        } else if (m_slice) {
            size_t size = m_sliceSize;
            if (!m_quoted)
                while (size > 0 && isWhite(m_text[m_sliceBegin + size - 1]))
                    --size;
            m_sink.slice(m_sliceBegin, size);
        } else {
            if (!m_quoted)
                while (!m_cell.empty() && isWhite(m_cell.back()))
                    m_cell.pop_back();
            m_sink.own(m_cell);
        }
        ++m_cells;
        m_cell.clear();
        m_slice = true;
        m_sliceBegin = m_sliceSize = 0;
        m_begun = m_inQuotes = m_quoted = m_closed = false;
    }

    std::string_view m_text;
    Sink& m_sink;
    bool m_stopWhenFull;
    ProgressGate* m_gate;
    size_t m_cells = 0; // of the record being read
    std::string m_cell;
    bool m_slice = true;
    size_t m_sliceBegin = 0;
    size_t m_sliceSize = 0;
    bool m_begun = false;
    bool m_inQuotes = false;
    bool m_quoted = false;
    bool m_closed = false; // a quoted cell whose quotes have closed
};

// While the file is first read only the cells are counted: a row is cut
// into cells again when it is shown.
struct CountOnlySink {
    void slice(size_t, size_t) {}
    void own(std::string_view) {}
};

// The white space trimmed around TXT cells: a TAB is a cell boundary of its
// own in a TAB-separated file, so there it is not white space.
struct TxtTrim {
    char separator;
    bool white(char c) const {
        return c == ' ' || c == '\r' || c == '\n' || (c == '\t' && separator != '\t');
    }
};

// The cells of the line [begin, end) of text, as (offset, size) pairs, left
// to right; linear in the line. cell returns false to stop, as does the gate;
// false then.
template <typename Cell>
bool cutTxtLine(std::string_view text, size_t begin, size_t end, char separator, Cell&& cell,
                ProgressGate* gate = nullptr) {
    const TxtTrim trim{separator};
    const std::string_view line = text.substr(0, end);
    const auto skipWhite = [&] {
        while (begin < end && trim.white(text[begin])) {
            ++begin;
            if (gate && !gate->at(begin))
                return false;
        }
        return true;
    };
    if (!skipWhite())
        return false;
    // White space after the last separator gives no empty last cell.
    while (begin < end) {
        if (gate && !gate->at(begin))
            return false;
        // The next separator at a character boundary: a lead byte before the
        // separator is a byte of its own, never a pair with it.
        size_t i = begin;
        while (i < end && text[i] != separator) {
            i += gbk::stepAt(line, i);
            if (gate && !gate->at(i))
                return false;
        }
        size_t cellEnd = std::min(i, end);
        while (cellEnd > begin && trim.white(text[cellEnd - 1]))
            --cellEnd;
        if (!cell(begin, cellEnd - begin))
            return false;
        if (i >= end)
            return true;
        begin = i + 1;
        if (!skipWhite())
            return false;
    }
    return true;
}

std::string columnTitle(int column) {
    return gbk::format("第%d列", column + 1);
}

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

std::string_view ImportRecord::cell(int column) const {
    if (column < 0 || column >= cellCount())
        return {};
    const Ref& ref = m_cells[static_cast<size_t>(column)];
    return std::string_view(ref.own ? m_own : *m_source).substr(ref.offset, ref.size);
}

// Collects the cells of one record when a row is read.
class ImportRecordSink {
public:
    explicit ImportRecordSink(ImportRecord& record) : m_record(record) {}
    void slice(size_t offset, size_t size) { m_record.m_cells.push_back({false, offset, size}); }
    void own(std::string_view text) {
        m_record.m_cells.push_back({true, m_record.m_own.size(), text.size()});
        m_record.m_own += text;
    }
    // A TXT cell; false once the record holds every kept cell.
    bool operator()(size_t offset, size_t size) {
        slice(offset, size);
        return room();
    }
    bool room() const { return m_record.m_cells.size() < kMaxColumns; }

private:
    ImportRecord& m_record;
};

// The TXT cells of a record as the export wrote them: a cell that holds an
// escape of the export is kept turned back, any other stays a slice.
class TxtEscapesSink {
public:
    TxtEscapesSink(std::string_view text, char separator, ImportRecordSink& sink)
        : m_text(text), m_separator(separator), m_sink(sink) {}
    bool operator()(size_t offset, size_t size) {
        if (!unescapeTXT(m_text.substr(offset, size), m_separator, m_decoded))
            return m_sink(offset, size);
        m_sink.own(m_decoded);
        return m_sink.room();
    }

private:
    std::string_view m_text;
    char m_separator;
    ImportRecordSink& m_sink;
    std::string m_decoded;
};

// Builds tables: the reading of the field page, the lines of the file page,
// and a record read again from where it starts.
class ImportTableBuilder {
public:
    static ImportTable parse(std::shared_ptr<const std::string> source,
                             const ImportReadOptions& options, const ImportProgress& progress);
    static ImportTable lines(std::shared_ptr<const std::string> source,
                             const ImportProgress& progress);
    static void readAt(const ImportTable& table, uint32_t start, ImportRecord& record);

private:
    ImportTableBuilder(ImportTable& table, bool firstRowIsHeader)
        : m_table(table), m_titlesPending(firstRowIsHeader) {}

    // The record that starts at start has ended with count cells. The first
    // one becomes the titles when asked; any other may widen the table and
    // is a row.
    void endRecord(size_t start, size_t count) {
        m_table.m_widest = std::max(m_table.m_widest, count);
        if (m_titlesPending) {
            m_titlesPending = false;
            ImportRecord record;
            readAt(m_table, static_cast<uint32_t>(start), record);
            for (int i = 0; i < record.cellCount(); ++i) {
                std::string title;
                for (char c : record.cell(i))
                    if (!isBlankOrTab(c) && c != '\r' && c != '\n')
                        title += c;
                // A cell of blanks alone is named like an empty one, so no
                // column is ever titled "".
                m_table.titles.push_back(title.empty() ? columnTitle(i) : std::move(title));
            }
            return;
        }
        for (size_t i = m_table.titles.size(); i < std::min(count, kMaxColumns); ++i)
            m_table.titles.push_back(columnTitle(static_cast<int>(i)));
        m_table.m_starts.push(static_cast<uint32_t>(start));
    }

    ImportTable& m_table;
    bool m_titlesPending;
};

void ImportTableBuilder::readAt(const ImportTable& table, uint32_t start, ImportRecord& record) {
    record.m_source = table.m_source.get();
    record.m_own.clear();
    record.m_cells.clear();
    const std::string_view text(*table.m_source);
    ImportRecordSink sink(record);
    if (table.m_formatCode == kImportCsv) {
        CsvRecordReader<ImportRecordSink> reader(text, sink, true, nullptr);
        for (size_t at = start; at < text.size();) {
            const LineEnd line = lineEndFrom(text, at);
            if (reader.feedLine(at, line.end) != Fed::Open)
                return;
            at = line.next;
        }
        reader.finish();
        return;
    }
    TxtEscapesSink unescaped(text, table.m_separator, sink);
    cutTxtLine(text, start, lineEndFrom(text, start).end, table.m_separator, unescaped);
}

ImportTable ImportTableBuilder::parse(std::shared_ptr<const std::string> source,
                                      const ImportReadOptions& options,
                                      const ImportProgress& progress) {
    static_assert(kMaxImportFileBytes <= std::numeric_limits<uint32_t>::max());
    ImportTable table;
    table.m_source = std::move(source);
    table.m_formatCode = options.formatCode;
    const std::string_view text(*table.m_source);
    ImportTableBuilder builder(table, options.firstRowIsHeader);
    ProgressGate gate(progress, text.size());
    if (options.formatCode == kImportCsv) {
        CountOnlySink counted;
        CsvRecordReader<CountOnlySink> reader(text, counted, false, &gate);
        size_t recordStart = 0;
        for (size_t at = 0; at < text.size();) {
            const LineEnd line = lineEndFrom(text, at);
            const Fed fed = reader.feedLine(at, line.end);
            if (fed == Fed::Stopped)
                return table;
            at = line.next;
            if (fed == Fed::Record) {
                builder.endRecord(recordStart, reader.takeCellCount());
                recordStart = at;
            }
            if (!gate.at(at))
                return table;
        }
        if (reader.finish() && !options.cutShort)
            builder.endRecord(recordStart, reader.takeCellCount());
        return table;
    }
    table.m_separator =
        importSeparator(options.formatCode, std::string_view(&options.customSeparator, 1))
            .value_or(',');
    for (size_t at = 0; at < text.size();) {
        // Empty lines are no records, and never the title row: skip to the
        // line of the next text.
        size_t b = at;
        while (b < text.size() && isWhite(text[b])) {
            ++b;
            if (!gate.at(b))
                return table;
        }
        if (b == text.size())
            break;
        for (at = b; at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r';)
            --at;
        const LineEnd line = lineEndFrom(text, at);
        size_t count = 0;
        const auto cell = [&](size_t, size_t) {
            ++count;
            return true;
        };
        if (!cutTxtLine(text, at, line.end, table.m_separator, cell, &gate))
            return table;
        builder.endRecord(at, count);
        at = line.next;
        if (!gate.at(at))
            return table;
    }
    return table;
}

ImportTable ImportTableBuilder::lines(std::shared_ptr<const std::string> source,
                                      const ImportProgress& progress) {
    ImportTable table;
    table.m_source = std::move(source);
    table.m_shape = ImportTable::Shape::Lines;
    table.titles = {"文件每行内容"};
    const std::string_view text(*table.m_source);
    ProgressGate gate(progress, text.size());
    for (size_t at = 0; at < text.size();) {
        if (table.m_lineCount % ImportTable::kLineSample == 0)
            table.m_starts.push(static_cast<uint32_t>(at));
        ++table.m_lineCount;
        at = previewPieceFrom(text, at).next;
        if (!gate.at(at))
            break;
    }
    table.m_widest = table.m_lineCount > 0 ? 1 : 0;
    return table;
}

uint32_t ImportTable::Starts::operator[](size_t i) const {
    // The last block whose first offset is at or before the i-th: blocks
    // without offsets share the first of the block after them.
    const auto after = std::upper_bound(m_blockFirst.begin(), m_blockFirst.end(), i);
    const auto block = static_cast<uint32_t>(after - m_blockFirst.begin() - 1);
    return block << kBlockBits | m_low[i];
}

int ImportTable::rowCount() const {
    return static_cast<int>(m_shape == Shape::Lines ? m_lineCount
                                                    : m_starts.size() + m_ownRows.size());
}

void ImportTable::readRecord(int row, ImportRecord& record) const {
    record.m_source = m_source.get();
    record.m_own.clear();
    record.m_cells.clear();
    if (row < 0 || row >= rowCount())
        return;
    const auto r = static_cast<size_t>(row);
    if (m_shape == Shape::Records && r >= m_starts.size()) {
        ImportRecordSink sink(record);
        for (const std::string& cell : m_ownRows[r - m_starts.size()])
            sink.own(cell);
        return;
    }
    if (m_shape == Shape::Records) {
        ImportTableBuilder::readAt(*this, m_starts[r], record);
        return;
    }
    // The line from the nearest kept start, at most kLineSample - 1 lines on.
    const std::string_view text(*m_source);
    size_t at = m_starts[r / kLineSample];
    for (size_t skip = r % kLineSample; skip > 0; --skip)
        at = previewPieceFrom(text, at).next;
    record.m_cells.push_back({false, at, previewPieceFrom(text, at).end - at});
}

ImportRecord ImportTable::record(int row) const {
    ImportRecord record;
    readRecord(row, record);
    return record;
}

void ImportTable::addRow(const std::vector<std::string>& cells) {
    m_ownRows.push_back(cells);
    m_widest = std::max(m_widest, cells.size());
}

std::vector<std::vector<std::string>> ImportTable::rows() const {
    std::vector<std::vector<std::string>> out(static_cast<size_t>(rowCount()));
    ImportRecord record;
    for (int r = 0; r < rowCount(); ++r) {
        readRecord(r, record);
        for (int c = 0; c < record.cellCount(); ++c)
            out[static_cast<size_t>(r)].emplace_back(record.cell(c));
    }
    return out;
}

ImportText decodeImportText(std::string bytes) {
    ImportText result;
    result.status = RegularFileStatus::Ok;
    result.unreadable = unreadableEncoding(bytes);
    if (result.unreadable != UnreadableEncoding::None) {
        result.text = std::make_shared<const std::string>();
        return result;
    }
    // A NUL inside a value would stay in the card and show as a box.
    dropNulBytes(bytes);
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

ImportText loadImportFile(const std::filesystem::path& path, const ReadProgress& progress) {
    // Read-only: importing must work on a file the user may not write, and
    // must never change the file. Only a regular file, and never past the
    // cap: a device or FIFO would block or never end.
    RegularFileRead read = readRegularFile(path, kMaxImportFileBytes, progress);
    if (!read.ok()) {
        ImportText result;
        result.status = read.status;
        result.error = read.error;
        result.text = std::make_shared<const std::string>();
        return result;
    }
    // A file of the same size still ends where it ended: its last line is
    // whole.
    if (read.endMoved)
        read.bytes.erase(read.bytes.find_last_of("\r\n") + 1);
    ImportText text = decodeImportText(std::move(read.bytes));
    text.change = read.change;
    text.endMoved = read.endMoved;
    return text;
}

void shareUnchangedText(ImportText& again, const std::shared_ptr<const std::string>& before) {
    if (again.text && before && again.text != before && *again.text == *before)
        again.text = before;
}

bool unescapeTXT(std::string_view cell, char separator, std::string& out) {
    if (cell.find('\\') == std::string_view::npos)
        return false;
    // No form is the start of another, so the first that matches is the one
    // the export wrote.
    const std::string escapedSeparator = textexport::separatorEscape(separator);
    const std::string escapedBackslash = textexport::separatorEscape('\\');
    const std::pair<std::string_view, std::string_view> forms[] = {
        {escapedSeparator, std::string_view(&separator, 1)},
        {escapedBackslash, "\\"},
        {"\\n", "\r\n"},
    };
    std::string decoded;
    bool changed = false;
    for (size_t i = 0; i < cell.size();) {
        const size_t step = gbk::stepAt(cell, i);
        const auto* form = std::end(forms);
        if (step == 1 && cell[i] == '\\')
            form = std::ranges::find_if(
                forms, [&](const auto& f) { return cell.substr(i).starts_with(f.first); });
        if (form != std::end(forms)) {
            decoded += form->second;
            i += form->first.size();
            changed = true;
            continue;
        }
        decoded.append(cell.substr(i, step));
        i += step;
    }
    if (changed)
        out = std::move(decoded);
    return changed;
}

bool isValidImportSeparator(std::string_view text) {
    // The euro sign (0x80) is no lead byte: the export sheet writes it.
    return text.size() == 1 && ((text[0] >= 0x20 && text[0] < 0x7F) || text[0] == '\x80');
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
    for (size_t at = 0; at < bytes.size();) {
        const LineEnd piece = previewPieceFrom(bytes, at);
        lines.push_back(bytes.substr(at, piece.end - at));
        at = piece.next;
    }
    return lines;
}

std::vector<std::string> splitTxtLine(std::string_view line, char separator) {
    std::vector<std::string> cells;
    cutTxtLine(line, 0, line.size(), separator, [&](size_t offset, size_t size) {
        cells.emplace_back(line.substr(offset, size));
        return true;
    });
    return cells;
}

std::string importColumnsCutNote(size_t widestRecord) {
    return gbk::format("文件中的记录最多有%zu列, 这里只列出和导入前%d列, 其后的列已略去.",
                       widestRecord, kMaxImportColumns);
}

ImportTable parseImportText(std::shared_ptr<const std::string> source,
                            const ImportReadOptions& options, const ImportProgress& progress) {
    return ImportTableBuilder::parse(std::move(source), options, progress);
}

ImportTable parseImportText(std::string_view bytes, const ImportReadOptions& options) {
    return parseImportText(std::make_shared<const std::string>(bytes), options);
}

ImportReadResult readImportFile(const std::filesystem::path& path,
                                const ImportReadOptions& options) {
    ImportReadResult result;
    ImportText text = loadImportFile(path);
    if (!text.ok() || text.unreadable != UnreadableEncoding::None)
        return result;
    result.opened = true;
    result.replaced = text.replaced;
    ImportReadOptions read = options;
    read.cutShort = text.endMoved;
    result.table = parseImportText(std::move(text.text), read);
    return result;
}

ImportTable importPreviewLines(std::shared_ptr<const std::string> source,
                               const ImportProgress& progress) {
    return ImportTableBuilder::lines(std::move(source), progress);
}

std::optional<ImportTable> readImportPreviewLines(const std::filesystem::path& path) {
    ImportText text = loadImportFile(path);
    if (!text.ok() || text.unreadable != UnreadableEncoding::None)
        return std::nullopt;
    return importPreviewLines(std::move(text.text));
}
