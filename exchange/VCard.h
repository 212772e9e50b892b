#pragma once
// vCard files of personal cards. The writer puts out the program's own
// vCard 3.0 records in GBK; the reader takes those back and the vCard 2.1
// and 3.0 files other programs write: UTF-8 or GBK text, folded lines,
// quoted-printable and base64 values, escapes, groups and repeated phones.
#include "data/CardList.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Appends one record (every line ended by CR LF).
void appendPersCardVCF(std::string& out, const CPersCard& card);
// Why the record writer wrote nothing; it returns the number.
enum class VCardWriteError : int {
    Failed = -101,
};
// Writes one record to an open file: 1, or VCardWriteError::Failed.
int writePersCardVCF(const CPersCard& card, std::FILE* file);

// The BDAY value of a birthday field ("2011-3-5 @..." gives "20110305"), or
// "" when it holds no valid solar date.
std::string vcardBirthday(std::string_view birthday);

// The file of one card in the one-file-per-card mode: "%s_%s(%d).VCF" of
// the stem, the card's name and its number. The name is made a part of one
// file name as every file name made from card text is
// (filenames::fittedNameFromGbk): no separator and no control character,
// whatever the bytes, and cut at a whole character when the whole name would
// not fit; the stem keeps its own bytes.
std::filesystem::path vcardCardFile(const std::filesystem::path& stem, std::string_view name,
                                    int number);

struct VCardExportResult {
    int written = 0;
    // The paths (exactPathText) of the files that could not be opened (one
    // file per card: the other cards still go out), and of a failed write.
    std::vector<std::string> cannotOpen;
    std::vector<std::string> writeFailed;
    std::string errorText;
    int error = 0; // the errno behind errorText
};

// One card's file of the one-file-per-card mode that failed: its path
// (exactPathText), whether it could not be opened (else a write or the close
// failed) and the system's text.
struct VCardFileFailure {
    std::string path;
    bool cannotOpen = false;
    std::string errorText;
    int error = 0;
};
using VCardFailureHandler = std::function<void(const VCardFileFailure&)>;

// Writes the own card (when includeOwnCard and it has a name) and every card
// of the collection, into the file or, with oneFilePerCard, each into its
// own file beside it (the file's name without its last four characters is
// the stem). In that mode a card whose file fails is handed to onFailure at
// once, before the next card is written, so the user hears of it in turn.
VCardExportResult exportCardsVCF(const std::filesystem::path& path, const CPersCardList& cards,
                                 bool includeOwnCard, bool oneFilePerCard,
                                 const VCardFailureHandler& onFailure = {});

struct VCardReadStats {
    int cards = 0;    // records added
    int replaced = 0; // characters that GBK cannot hold, written as "?"
    int skipped = 0;  // records with no name, company, e-mail or number
    // Files that another program shortened, rewrote or extended while they
    // were read: what was read of them is kept. Of them, the ones that ended
    // before their size when opened, of which only the first part was read.
    int changedFiles = 0;
    int shortenedFiles = 0;
    // The system's error number when the last file could not be opened or
    // read, for the refusal to give its reason.
    int fileError = 0;
};

// Told now and then, from one reading thread at a time: how far the reading
// is, of how much. False stops it; nothing is then added.
using VCardProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;
inline constexpr int kVCardCancelled = -4;

// A file in UTF-16 or UTF-32, refused: nothing is read.
inline constexpr int kVCardUtf16 = -5;
inline constexpr int kVCardUtf32 = -6;

// Reads every record of a file's bytes into cards (appended in file order).
// A record without a name is named by its company, else its first e-mail
// address, else its first number; one with none of them is skipped. NUL
// bytes are dropped from the values.
// threads 0 chooses by the size of the text. kVCardCancelled when progress
// stopped it, kVCardUtf16 or kVCardUtf32 for a file in those encodings.
int readVCardData(std::string_view bytes, CPersCardList& cards, VCardReadStats* stats = nullptr,
                  int threads = 0, const VCardProgress& progress = {});
// Reads the file read-only into memory; -1 when it cannot be opened or read,
// kVCardNotRegular for a FIFO, device or folder, kVCardTooLarge past the cap,
// kVCardCancelled when progress stopped it, and as readVCardData.
inline constexpr int kVCardNotRegular = -2;
inline constexpr int kVCardTooLarge = -3;
int readVCardFile(const std::filesystem::path& path, CPersCardList& cards,
                  VCardReadStats* stats = nullptr, const VCardProgress& progress = {});

namespace vcard {
// Whether a text file leans to UTF-8: a BOM, or bytes beyond ASCII that are
// nearly all in valid UTF-8 sequences (over eight for each odd byte). The
// vCard reader goes by record instead: what a record's values can only be.
bool looksLikeUtf8(std::string_view bytes);
} // namespace vcard
