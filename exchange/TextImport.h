#pragma once
// Reading a CSV or TXT file of cards into a table of titled columns: the
// first step of the text import wizard. The reader never shows anything; it
// returns the table or tells that the file could not be opened.
//
//   ImportReadOptions opts{kImportCsv, ',', true};
//   ImportReadResult r = readImportFile(path, opts);
//   if (r.opened) ... r.table.titles, r.table.rows ...
#include <filesystem>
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
// title list; its missing cells read as empty.
struct ImportTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;

    int columnCount() const { return static_cast<int>(titles.size()); }
    int rowCount() const { return static_cast<int>(rows.size()); }
    std::string_view cell(int row, int column) const;
};

struct ImportReadResult {
    bool opened = false;
    ImportTable table;
};

// The separator byte of a TXT format code; custom is the user's text, of
// which only a single ASCII character is a separator (std::nullopt else).
std::optional<char> importSeparator(int formatCode, std::string_view custom);
// Whether text is usable as the custom separator: one printable ASCII
// character. A GBK lead byte would split double-byte characters.
bool isValidImportSeparator(std::string_view text);

// The lines of a file for the file page's preview: LF, CR LF and a lone CR
// end a line, and a line of any length stays whole. std::nullopt when the
// file cannot be opened.
std::optional<std::vector<std::string>> readImportPreviewLines(const std::filesystem::path& path);

// The whole reading of the field page: cuts the file into records and cells
// by the format, takes the titles from the first record when asked, and
// titles every other column "第N列".
ImportReadResult readImportFile(const std::filesystem::path& path, const ImportReadOptions& options);
// The same over bytes already read.
ImportTable parseImportText(std::string_view bytes, const ImportReadOptions& options);

// The lines of bytes as readImportPreviewLines cuts them.
std::vector<std::string_view> splitImportLines(std::string_view bytes);
// The cells of one TXT line: cut at each separator (at character boundaries
// of the GBK text), each cell trimmed; a separator at the end gives no empty
// cell, and runs of blanks or TABs around a cell count as one separator.
std::vector<std::string> splitTxtLine(std::string_view line, char separator);
