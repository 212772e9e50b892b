#pragma once
// The card fields a text import can fill, which file column is proposed for
// each, and the cards built from the mapped columns. Plain data work: the
// field page of the wizard shows the rows and calls these.
#include "data/CardRecord.h"
#include "exchange/TextImport.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CPersCard;
class CUnitCard;
class CPersCardList;
class CUnitCardList;

// One row of the mapping: a card field (or the second or third item of a
// blank-separated field) and the title keywords that propose a column for it.
struct ImportTarget {
    enum Rule { Copy, Group, Sex };
    const char* title; // GBK, shown on the left of the mapping list
    int field;
    int item; // 1, 2 or 3 within a group of three
    Rule rule;
    std::array<const char*, 5> keywords; // upper case; the unused ones null
};

// 44 rows for personal cards (kind 0), 36 for company cards (any other kind).
std::span<const ImportTarget> importTargets(int cardKind);

// The value of every row for these column titles: a column whose title is
// the row's title, or for a row of a whole field the field's own label (the
// heading our own export writes), wins; else the rightmost title holding one
// of the row's keywords, upper-cased; else empty.
std::vector<std::string> proposeImportColumns(int cardKind, const std::vector<std::string>& titles);

// The column of every row: the leftmost column whose title equals the row's
// value ignoring ASCII case, -1 for none. An empty value has no column.
std::vector<int> resolveImportColumns(const std::vector<std::string>& values,
                                      const std::vector<std::string>& titles);

// The refusal when the name row has no column, or "" when it has one.
std::string checkImportMapping(int cardKind, const std::vector<std::string>& values);

// The sex field of a cell: "1" for a man, "2" for a woman, "" when unknown.
// Takes "男" and "女" anywhere in the cell, the words M, Male, Man, F, Female
// and Woman in any letter case, and the stored "1" and "2".
std::string importSexOf(std::string_view cell);

// One card per table row that has a name, appended to cards in row order;
// columns holds the column of each row of importTargets. Returns the number
// added. progress, when given, may stop the building early.
int buildImportedCards(const ImportTable& table, const std::vector<int>& columns,
                       CPersCardList& cards, const ImportProgress& progress = {});
int buildImportedCards(const ImportTable& table, const std::vector<int>& columns,
                       CUnitCardList& cards, const ImportProgress& progress = {});

// What came of adding imported cards beyond their number.
struct ImportAddReport {
    // The cards whose longest texts were cut so that the store can hold them.
    std::vector<ShortenedCard> shortened;
};

// The one way imported cards join the live collection: each named card (and
// the own card when included, without its own-card mark) gets the folder
// (none for "(未知?)"), today as entry and modified date and the source,
// gets a card ID of its own that no card in target has (prepareImportedCard),
// its photo and attachments as read, is cut to
// what the store can hold with that ID, and a copy goes into target.
// Returns the number added; report takes the cut cards.
int addImportedCards(CPersCardList& from, bool includeOwnCard, const std::string& folder,
                     const char* source, CPersCardList& target, ImportAddReport* report = nullptr);
int addImportedCards(CUnitCardList& from, bool includeOwnCard, const std::string& folder,
                     const char* source, CUnitCardList& target, ImportAddReport* report = nullptr);

// The line the closing message of an import gets for the cut cards ("" for
// none), names in brackets.
std::string shortenedCardsNote(const std::vector<ShortenedCard>& names);
// The line the closing message of an import gets for the characters of the
// file that GBK cannot hold and that now stand as "?" ("" for none).
std::string replacedCharactersNote(size_t count);
// The line the closing message of an import gets for a file that another
// program changed while it was read, as the change showed; gbkName as the
// message names the file.
std::string changedFileNote(const std::string& gbkName, ReadChange change);
// The word on a file that another program changed while it was read, said
// before anything is confirmed; gbkPath as the user chose it.
std::string changedFileWarning(const std::string& gbkPath, ReadChange change);
// Why an import file cannot be read (any status but Ok and Cancelled), with
// the system's reason when it refused to open or read it; gbkPath as the
// user chose it.
std::string importFileRefusal(RegularFileStatus status, int error, const std::string& gbkPath);

// Source codes of imported cards.
inline constexpr const char* kSourceExchangeImport = "2";
inline constexpr const char* kSourceVCardImport = "3";
inline constexpr const char* kSourceCsvImport = "4";
inline constexpr const char* kSourceTxtImport = "5";
inline constexpr const char* kSourceMessengerImport = "6";
inline constexpr const char* kSourceOutlookImport = "7";
