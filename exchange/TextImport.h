#pragma once
// Reading a CSV or TXT file of cards into a table of titled columns: the
// first step of the text import wizard. The reader never shows anything; it
// returns the table or tells that the file could not be opened.
//
//   ImportReadOptions opts{kImportCsv, ',', true};
//   ImportReadResult r = readImportFile(path, opts);
//   if (r.opened) ... r.table.titles, r.table.rows ...
#include "exchange/TextEncoding.h"
#include "platform/RegularFile.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The formats of the file page, by the numbers the wizard passes around.
enum ImportFormatCode : int {
    kImportCsv = 11,       // "," with double quotes; a quoted cell may span lines
    kImportTxtCustom = 20, // TXT with a separator the user types
    kImportTxtComma = 21,
    kImportTxtTab = 22,
    kImportTxtBlank = 23,
};

struct ImportReadOptions {
    int formatCode = kImportTxtComma;
    // The separator of kImportTxtCustom; the other codes bring their own.
    char customSeparator = ',';
    bool firstRowIsHeader = false;
    // The text is what was read of a file another program changed meanwhile:
    // a CSV record still open in quotes at its end was cut, and is left out.
    bool cutShort = false;
};

// The most columns a file offers the field page. A contact file has tens of
// columns; the cells of a record past this many are counted, not kept, so a
// line of nothing but separators cannot grow the table without end.
inline constexpr int kMaxImportColumns = 256;

// The cells of one record of an ImportTable, read from the table's text when
// asked for. Cells that are a plain slice of the text stay slices.
class ImportRecord {
public:
    int cellCount() const { return static_cast<int>(m_cells.size()); }
    // Empty past the last cell.
    std::string_view cell(int column) const;

private:
    friend class ImportTable;
    friend class ImportTableBuilder;
    friend class ImportRecordSink;
    struct Ref {
        bool own;
        size_t offset;
        size_t size;
    };
    const std::string* m_source = nullptr;
    std::string m_own;
    std::vector<Ref> m_cells;
};

// The columns and data records of a file. A record may be shorter than the
// title list; its missing cells read as empty. The table keeps where each
// record starts in the text it was read from (two bytes a record) and cuts a
// record into cells again when it is read, so neither a large file nor one of
// millions of empty cells is held twice. A record whose cells are all empty,
// an empty CSV line too, is a row like any other.
class ImportTable {
public:
    ImportTable() = default;

    std::vector<std::string> titles;

    int columnCount() const { return static_cast<int>(titles.size()); }
    int rowCount() const;
    // The cells of the widest record of the file, those past
    // kMaxImportColumns included.
    size_t widestRecord() const { return m_widest; }
    bool columnsCut() const { return m_widest > static_cast<size_t>(kMaxImportColumns); }

    // The cells of a row; record is reused, so reading row after row into
    // one record allocates little.
    void readRecord(int row, ImportRecord& record) const;
    ImportRecord record(int row) const;
    int cellCount(int row) const { return record(row).cellCount(); }
    std::string cell(int row, int column) const { return std::string(record(row).cell(column)); }

    // Appends a record of cells of any text.
    void addRow(const std::vector<std::string>& cells);
    // Every row as copies, for comparisons.
    std::vector<std::vector<std::string>> rows() const;

private:
    friend class ImportTableBuilder;
    enum class Shape { Records, Lines };
    // Every kLineSample-th line start is kept for a table of lines.
    static constexpr uint32_t kLineSample = 64;

    // Offsets into the text, each larger than the one before: the low two
    // bytes of each, and for every 64 KiB block of the text the number of
    // offsets before it. A file of bare line breaks, a record a byte, keeps
    // its index at twice its size.
    class Starts {
    public:
        void push(uint32_t offset) {
            while (m_blockFirst.size() <= offset >> kBlockBits)
                m_blockFirst.push_back(static_cast<uint32_t>(m_low.size()));
            m_low.push_back(static_cast<uint16_t>(offset));
        }
        size_t size() const { return m_low.size(); }
        uint32_t operator[](size_t i) const;

    private:
        static constexpr int kBlockBits = 16;
        // Deques grow in blocks: no doubling and copying of a large index.
        std::deque<uint16_t> m_low;
        std::vector<uint32_t> m_blockFirst;
    };

    std::shared_ptr<const std::string> m_source;
    Shape m_shape = Shape::Records;
    int m_formatCode = kImportTxtComma;
    char m_separator = ',';
    Starts m_starts;
    size_t m_lineCount = 0;
    size_t m_widest = 0;
    // Rows added by addRow, after those of the text.
    std::vector<std::vector<std::string>> m_ownRows;
};

struct ImportReadResult {
    bool opened = false;
    size_t replaced = 0; // characters GBK cannot hold, each now a "?"
    ImportTable table;
};

// The text of an import file in the program's GBK: a byte order mark or valid
// UTF-8 beyond ASCII (as spreadsheets and phones write) is converted, GBK
// stays as it is. UTF-16 and UTF-32 are refused (unreadable), and NUL bytes
// are dropped.
struct ImportText {
    RegularFileStatus status = RegularFileStatus::CannotOpen;
    int error = 0; // the system's error number for CannotOpen and ReadError
    // A UTF-16 or UTF-32 file: read (status Ok) but refused, its text empty.
    UnreadableEncoding unreadable = UnreadableEncoding::None;
    std::shared_ptr<const std::string> text; // never null
    bool wasUtf8 = false;
    size_t replaced = 0; // characters GBK cannot hold, each now a "?"
    // Another program shortened, rewrote or extended the file while it was
    // read. When the read ended elsewhere than the file's size at open, the
    // text holds what was read up to its last line end, so the record the
    // change cut is left out (endMoved).
    ReadChange change = ReadChange::None;
    bool endMoved = false;
    bool changed() const { return change != ReadChange::None; }
    bool ok() const { return status == RegularFileStatus::Ok; }
};
ImportText decodeImportText(std::string bytes);
// Reads a regular file of at most kMaxImportFileBytes and decodes it;
// progress hears the read and may stop it (status Cancelled).
ImportText loadImportFile(const std::filesystem::path& path, const ReadProgress& progress = {});
// A file read again that gives the same text as before takes the earlier
// text's storage, so that one copy stays where the earlier reading's
// preview keeps its own.
void shareUnchangedText(ImportText& again, const std::shared_ptr<const std::string>& before);

// Called about once a megabyte of the text, also inside one long line, with
// the bytes done; false stops the reading (the table then holds what was
// read so far).
using ImportProgress = std::function<bool(size_t done, size_t total)>;

// The separator byte of a TXT format code; custom is the user's text, of
// which only a single ASCII character (or the euro sign) is a separator (std::nullopt else).
std::optional<char> importSeparator(int formatCode, std::string_view custom);
// Whether text is usable as the custom separator: one printable ASCII
// character or the euro sign (0x80), as the export sheet takes. A GBK lead
// byte would split double-byte characters.
bool isValidImportSeparator(std::string_view text);

// A TXT cell with the escapes the TXT export writes turned back: the
// separator's escape (textexport::separatorEscape) into the separator, "\5C"
// into a backslash, "\n" into CR LF. Only those three forms, and only a
// backslash that is a character of its own (never the second byte of a
// double-byte character); any other backslash (an older export wrote the
// user's own as they were) stays as it is. False, and out untouched, when
// the cell holds none.
bool unescapeTXT(std::string_view cell, char separator, std::string& out);

// The lines of a file for the file page's preview: LF ends a line (CR LF
// too; a lone CR stays in it), and a line of 1,023 bytes or more comes as
// pieces of 1,023 bytes, the rest on the next row. One column per row;
// std::nullopt when the file cannot be opened.
std::optional<ImportTable> readImportPreviewLines(const std::filesystem::path& path);
// The same over a text already loaded.
ImportTable importPreviewLines(std::shared_ptr<const std::string> text,
                               const ImportProgress& progress = {});

// The whole reading of the field page: cuts the file into records and cells
// by the format, takes the titles from the first record when asked, and
// titles every other column "第N列".
ImportReadResult readImportFile(const std::filesystem::path& path,
                                const ImportReadOptions& options);
// The same over a text already loaded (GBK).
ImportTable parseImportText(std::shared_ptr<const std::string> text,
                            const ImportReadOptions& options, const ImportProgress& progress = {});
ImportTable parseImportText(std::string_view bytes, const ImportReadOptions& options);

// The lines of bytes as readImportPreviewLines cuts them.
std::vector<std::string_view> splitImportLines(std::string_view bytes);
// The cells of one TXT line: cut at each separator (at character boundaries
// of the GBK text), each cell trimmed; a separator at the end gives no empty
// cell. With the blank as separator a run of blanks or TABs separates once;
// with any other separator every one counts, so two in a row leave an empty
// cell between them.
std::vector<std::string> splitTxtLine(std::string_view line, char separator);

// What the field page tells when a record had more cells than it offers.
std::string importColumnsCutNote(size_t widestRecord);
