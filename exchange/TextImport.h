#pragma once
// Reading a CSV or TXT file of cards into a table of titled columns: the
// first step of the text import wizard. The reader never shows anything; it
// returns the table or tells that the file could not be opened.
//
//   ImportReadOptions opts{kImportCsv, ',', true};
//   ImportReadResult r = readImportFile(path, opts);
//   if (r.opened) ... r.table.titles, r.table.rows ...
#include "platform/RegularFile.h"

#include <cstdint>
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
};

// The columns and data records of a file. A record may be shorter than the
// title list; its missing cells read as empty. Cells point into the text the
// table was read from wherever they are a plain slice of it, so a large file
// is not held twice.
class ImportTable {
public:
    ImportTable() = default;
    // A table whose cells may point into text.
    explicit ImportTable(std::shared_ptr<const std::string> text) : m_source(std::move(text)) {}

    std::vector<std::string> titles;

    int columnCount() const { return static_cast<int>(titles.size()); }
    int rowCount() const { return static_cast<int>(m_rowEnds.size()); }
    int cellCount(int row) const;
    std::string_view cell(int row, int column) const;

    // Appends a record of cells of any text.
    void addRow(const std::vector<std::string>& cells);
    // Every row as copies, for comparisons.
    std::vector<std::vector<std::string>> rows() const;

    // For the readers: a cell that is a slice of the source text, or one of
    // its own text; then the end of the record.
    void addSourceCell(size_t offset, size_t size);
    void addOwnCell(std::string_view text);
    void endRow() { m_rowEnds.push_back(static_cast<uint32_t>(m_cells.size())); }
    size_t pendingCells() const {
        return m_cells.size() - (m_rowEnds.empty() ? 0 : m_rowEnds.back());
    }
    std::string_view pendingCell(size_t i) const {
        return text(m_cells[(m_rowEnds.empty() ? 0 : m_rowEnds.back()) + i]);
    }
    void dropPendingCells() { m_cells.resize(m_rowEnds.empty() ? 0 : m_rowEnds.back()); }

private:
    // offset has its top bit set for a cell of m_own.
    struct Ref {
        uint32_t offset;
        uint32_t size;
    };
    static constexpr uint32_t kOwn = 0x80000000u;
    std::string_view text(Ref ref) const;

    std::shared_ptr<const std::string> m_source;
    std::string m_own;
    std::vector<Ref> m_cells;
    std::vector<uint32_t> m_rowEnds;
};

struct ImportReadResult {
    bool opened = false;
    size_t replaced = 0; // characters GBK cannot hold, each now a "?"
    ImportTable table;
};

// The text of an import file in the program's GBK: a byte order mark or valid
// UTF-8 beyond ASCII (as spreadsheets and phones write) is converted, GBK
// stays as it is.
struct ImportText {
    RegularFileStatus status = RegularFileStatus::CannotOpen;
    std::shared_ptr<const std::string> text; // never null
    bool wasUtf8 = false;
    size_t replaced = 0; // characters GBK cannot hold, each now a "?"
    bool ok() const { return status == RegularFileStatus::Ok; }
};
ImportText decodeImportText(std::string bytes);
// Reads a regular file of at most kMaxImportFileBytes and decodes it.
ImportText loadImportFile(const std::filesystem::path& path);

// Called now and then with the bytes done of the text; false stops the
// reading (the table then holds what was read so far).
using ImportProgress = std::function<bool(size_t done, size_t total)>;

// The separator byte of a TXT format code; custom is the user's text, of
// which only a single ASCII character is a separator (std::nullopt else).
std::optional<char> importSeparator(int formatCode, std::string_view custom);
// Whether text is usable as the custom separator: one printable ASCII
// character. A GBK lead byte would split double-byte characters.
bool isValidImportSeparator(std::string_view text);

// The lines of a file for the file page's preview: LF, CR LF and a lone CR
// end a line, and a line of any length stays whole. One column per line;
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
