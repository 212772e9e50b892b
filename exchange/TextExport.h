#pragma once
// The CSV and TXT card writers: one line per card, holding the chosen fields
// in field order, GBK bytes as stored, every line ended by CR LF. A CSV cell
// is quoted when its text needs it; a TXT cell is never quoted, so the
// separator and line breaks inside a value are written as escapes.
//
//   TextExportOptions options;            // CSV, header row, sequence column
//   options.tags = std::span<const int>(tags);
//   TextExportResult r = exportCardsText(path, persList, true, options);
#include "data/CardList.h"
#include "platform/AtomicFile.h"
#include "platform/InPlaceFile.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

// The tags of the fields to write; none writes every field.
using ExportTags = std::optional<std::span<const int>>;

// Why a record writer wrote nothing; the writers return the number.
enum class RecordWriteError : int {
    Failed = -101,
};

namespace textexport {
// Appends one CSV line (with its CR LF) to out; sequence < 0 writes no
// sequence cell.
void appendCSV(std::string& out, const CardFieldStore& card, const CardSchema& schema, int sequence,
               ExportTags tags);
// Appends one CSV cell: the text as it is, or, when it holds one of the
// characters of quoteWhen, in double quotes with each inner quote doubled.
// The card lines quote on a blank or TAB too, so a spreadsheet keeps them.
inline constexpr std::string_view kCardCellQuoteWhen = ", \t\r\n\"";
void appendCsvCell(std::string& out, std::string_view text,
                   std::string_view quoteWhen = kCardCellQuoteWhen);
// The same for TXT with the given separator.
void appendTXT(std::string& out, const CardFieldStore& card, const CardSchema& schema, int sequence,
               char separator, ExportTags tags);
// The cell text of one TXT value: trimmed, the separator and the backslash
// each written as "\%X" of its code ("\5C" for a backslash), line breaks as
// the two characters "\n". Every backslash of the cell starts one of these
// escapes, so the import reads each back whatever the text was.
std::string escapeTXT(std::string_view value, char separator);
// The form escapeTXT writes the separator in: a backslash and its code as
// "\%X" gives it for a signed byte ("\2C" for a comma, "\9" for a TAB).
// The TXT import reads it back.
std::string separatorEscape(char separator);
// Whether a separator is a character of the escapes ("\", "n", "C" and the
// digits): a file cut at it would cut its own escapes apart. The export and
// import sheets refuse it with kEscapeSeparatorRefusal.
bool separatorClashesWithEscapes(char separator);
inline constexpr const char* kEscapeSeparatorRefusal =
    "分隔符不能为反斜杠\\、字母n、大写字母C或数字0-9: 它们是TXT文件中转义符"
    "(如\\n、\\5C、\\2C)的一部分, 请重新输入!";
// The header line with its CR LF: "序号" first with the sequence column, then
// the labels of the chosen fields, unquoted.
std::string headerLine(const CardSchema& schema, char separator, bool sequenceColumn,
                       ExportTags tags);
} // namespace textexport

// The record writers: one line to an open file. 1, or RecordWriteError::Failed.
int writePersCardCSV(const CPersCard& card, std::FILE* file, int sequence,
                     ExportTags tags = std::nullopt);
int writeUnitCardCSV(const CUnitCard& card, std::FILE* file, int sequence,
                     ExportTags tags = std::nullopt);
int writePersCardTXT(const CPersCard& card, std::FILE* file, int sequence, char separator,
                     ExportTags tags = std::nullopt);
int writeUnitCardTXT(const CUnitCard& card, std::FILE* file, int sequence, char separator,
                     ExportTags tags = std::nullopt);

struct TextExportOptions {
    bool txt = false;     // false: CSV with ","
    char separator = ','; // TXT only
    bool headerRow = true;
    bool sequenceColumn = true;
    ExportTags tags;
};

enum TextExportCode : int {
    kTextExportOk = 0,
    kTextExportCannotOpen = -1,
    kTextExportWriteFailed = -2, // some lines or the close failed; see errorText
};

struct TextExportResult {
    int code = kTextExportOk;
    int written = 0; // card lines that reached the file
    int failed = 0;  // card lines that did not
    std::string errorText;
    int error = 0; // the errno behind errorText, for the program's own words
};

// Writes a whole file: the header row, the own card (when includeOwnCard and
// it has a name), then every card of the collection in its order. The
// sequence numbers run over the card lines, the own card first.
TextExportResult exportCardsText(const std::filesystem::path& path, const CPersCardList& cards,
                                 bool includeOwnCard, const TextExportOptions& options);
TextExportResult exportCardsText(const std::filesystem::path& path, const CUnitCardList& cards,
                                 bool includeOwnCard, const TextExportOptions& options);

// An output file of the exporters of every format. It replaces the old file
// only when complete (a full disk or a failed write leaves the previous
// export as it was), and a new file is the owner's alone (0600): it holds
// the address book. Reports the first failure as system text.
// An existing file in a folder where no file can be made (the user may
// write the file, not the folder) is rewritten in place instead, its new
// content gathered first and written whole at close (InPlaceFile).
class ExportFile {
public:
    struct Options {
        // False for many small files of one export (a vCard per card): the
        // replacement stays whole, without waiting for the disk each time.
        bool syncToDisk = true;
    };
    explicit ExportFile(const std::filesystem::path& path) : ExportFile(path, Options{}) {}
    ExportFile(const std::filesystem::path& path, Options options);
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    bool isOpen() const { return m_inPlace ? m_inPlace->isOpen() : m_file->isOpen(); }
    // False once any write failed.
    bool write(std::string_view bytes);
    // Puts the file in place; false when that or an earlier write failed,
    // and then the old file is untouched.
    bool close();
    const std::string& errorText() const { return m_error; }
    int error() const { return m_errno; }

private:
    std::optional<AtomicFile> m_file;
    std::optional<InPlaceFile> m_inPlace;
    std::string m_content; // in place: what close writes
    bool m_sync = true;
    bool m_failed = false;
    std::string m_error;
    int m_errno = 0;
};
