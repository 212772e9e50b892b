#pragma once
// The card store file: a header (CardFileHeader.h) followed by one record per
// card, each a 4-byte head (kind and flags, length, entry count) and the
// packed card enciphered with two-key triple DES in CBC mode under the
// file's data key mixed with the head. One writer and one reader serve the
// store Velmoran.VD2, its backups and the VMX exchange files.
#include "data/CardFileHeader.h"
#include "data/CardRecord.h"
#include "data/Status.h"
#include "platform/ErrorReport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CPersCardList;
class CUnitCardList;

// Stepped once per record, on the calling thread.
using CardStoreProgress = std::function<void()>;
using CardStoreReadProgress = CardStoreProgress;

// The numbers are the ones the messages show.
enum class SaveCode : int {
    Ok = 0,
    CannotCreate = -1401,
    NoBuffer = -1402,
    RecordTooLarge = -1403, // a card too large for a record; nothing written
    WriteFailed = -1409,
};

enum class ReadCode : int {
    Ok = 0,
    CannotOpen = -1301,
    FileTooShort = -1302,
    ShortHeader = -1303,
    NoBuffer = -1304,
    ShortHead = -1305,
    ShortBody = -1306,
    // Another program wrote the file while it was read (its size or one of
    // its times moved): what was read may mix two versions of it, whether
    // the read stopped or not. Reading it again may well succeed.
    ChangedWhileRead = -1307,
};

// Record head byte 0: kind * 16 + flags; flag bit 0 marks the user's own card.
constexpr unsigned char kRecordPers = 0x10;
constexpr unsigned char kRecordPersOwn = 0x11;
constexpr unsigned char kRecordUnit = 0x20;
constexpr unsigned char kRecordUnitOwn = 0x21;

// value: the length of the file written. detail: for CannotCreate and
// WriteFailed, what the system said.
struct CardStoreSaveResult : Result<int, SaveCode> {
    using Result::Result;
    // For RecordTooLarge: the card refused, 0 personal or 1 company.
    std::string refusedCardName;
    int refusedCardKind = -1;
    // The errno of a failed write of the file (ENOSPC for a full disk); 0
    // when the file system did not fail.
    int systemError = 0;
};

struct CardStoreReadReport {
    // Records whose body did not decipher: with a wrong password every record
    // of the store lands here, so callers can tell it from an empty store.
    int undecipherable = 0;
    // Records passed over for any other reason (no entries, unknown kind,
    // refused by the card decoder, no name).
    int skipped = 0;
    // Of the skipped, the bodies that deciphered but that the card decoder
    // refused: damage, like the undecipherable ones.
    int refused = 0;

    // Records (a piece too short for one counts as one) behind the last
    // record the header announces: a header that says fewer than the file
    // holds. They are not read.
    int beyondCount = 0;

    // Records with a body that could not be made into a card.
    int unreadable() const { return undecipherable + refused; }
    // A wrong key fails nearly every record and lets a few through by chance;
    // a damaged store fails a record here and there. More failed records
    // than cards loaded (none loaded included) is taken for a wrong key.
    bool looksLikeWrongKey(int loaded) const { return unreadable() > 0 && unreadable() > loaded; }
};

// value: the cards loaded. The counts are kept on a failure too, for the
// records read before it.
struct CardStoreReadResult : Result<int, ReadCode> {
    using Result::Result;
    CardStoreReadReport report;
};

// What to write and how; every member may be left out:
//   save2File(header, pers, units, path, {.ownPers = false})
struct CardStoreSaveOptions {
    CardStoreProgress progress{};
    // Whether the collection's own card is written.
    bool ownPers = true;
    bool ownUnit = true;
    // The field tags to write; none writes every field.
    std::optional<std::span<const int>> persFields{};
    std::optional<std::span<const int>> unitFields{};
    // Replaces the header's password tag and session key.
    std::optional<std::string_view> password{};
    // Shows the framework's box for a failure while writing (WriteFailed)
    // before the code goes back to the caller; none shows nothing.
    IErrorReport* errorReport = nullptr;
    // An exchange file: an existing file the user may write in a folder that
    // takes no new file is written over in place (InPlaceFile). Never the
    // store itself, which is only ever replaced whole.
    bool inPlaceWhenNoTemporary = false;
};

// Writes the whole store and returns its length, or why not: CannotCreate,
// NoBuffer when the record buffers cannot be had, WriteFailed after the
// framework's box (options.errorReport) for a file error or another
// failure. The file is replaced only when everything was written: on any failure the old file
// stays as it was, and temporary files that earlier, interrupted saves of
// the same file left beside it are removed.
CardStoreSaveResult save2File(CCardFileHeader header, const CPersCardList& persList,
                              const CUnitCardList& unitList, const std::filesystem::path& path,
                              const CardStoreSaveOptions& options = {});

// Cuts the longest texts of every card (the own cards included) that no
// record could hold, as an import cuts them, so that one such card never
// refuses the saving of the others; such a card without a card ID gets its
// ID first, so that the next read need not cut it again. The names of the
// cards cut and what went from each.
std::vector<ShortenedCard> shortenCardsToFitStore(CPersCardList& persList, CUnitCardList& unitList);
// The line a message gets for cut cards ("" for none): the first names in
// brackets, each with what went from which field, and what was done with the
// cards once cut ("导入", "保存").
std::string shortenedCardsNote(const std::vector<ShortenedCard>& names, const char* done);

// Removes from the data folder the temporary files of saves that never
// ended (the program was killed or crashed while saving): those of the
// program's own files (isOwnWriteTemporary), older than the running instance
// (or than startedAt). Returns how many went.
int removeStaleSaveFiles(const std::filesystem::path& folder);
int removeStaleSaveFiles(const std::filesystem::path& folder,
                         std::chrono::system_clock::time_point startedAt);

// Appends the cards of the file to the collections and returns how many were
// loaded, or why the read stopped (cards loaded before a failure stay).
// header is the one readFileHeader decoded from the same file, with its
// sessionKey set. progress is stepped once per announced record, the
// skipped ones included. A file that another program wrote meanwhile (its
// size or a time moved) ends ChangedWhileRead, also when the read stopped on
// a record it cut.
CardStoreReadResult readFileData(CPersCardList& persList, CUnitCardList& unitList,
                                 const std::filesystem::path& path, CCardFileHeader header,
                                 const CardStoreReadProgress& progress = {});
// The same on the bytes of a whole file held in memory.
CardStoreReadResult readFileData(CPersCardList& persList, CUnitCardList& unitList,
                                 std::span<const unsigned char> file, CCardFileHeader header,
                                 const CardStoreReadProgress& progress = {});
