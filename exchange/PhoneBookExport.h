#pragma once
// Phone-book files for mobile phones: SIM/UIM lists (.XIM, one line per
// phone number) and smartphone tables (.XMP, one line of fixed columns per
// card). Personal and company cards go into one file, GBK, CR LF; a value
// is quoted as CSV quotes it only when it holds a comma, a quote or a line
// break, so phones and their managers read the files as CSV.
#include "data/CardList.h"
#include "exchange/TextExport.h"

#include <cstdio>
#include <filesystem>
#include <string>

// The header lines (with CR LF), with or without the sequence column.
std::string ximHeaderLine(bool sequenceColumn);
std::string xmpHeaderLine(bool sequenceColumn);

// Appends the card's number lines; firstNumber < 0 writes no sequence
// column; nameLimit <= 0 means 12 bytes. Returns the lines (0 without a name).
int appendPersCardXIM(std::string& out, const CPersCard& card, int firstNumber, int nameLimit);
int appendUnitCardXIM(std::string& out, const CUnitCard& card, int firstNumber, int nameLimit);
// Appends the card's line: 1, or 0 without a name (nothing appended).
int appendPersCardXMP(std::string& out, const CPersCard& card, int sequence, int nameLimit);
int appendUnitCardXMP(std::string& out, const CUnitCard& card, int sequence, int nameLimit);

// The record writers on an open file: XIM the lines written, XMP 1, 0
// without a name, or RecordWriteError::Failed.
int writePersCardXIM(const CPersCard& card, std::FILE* file, int firstNumber, int nameLimit);
int writeUnitCardXIM(const CUnitCard& card, std::FILE* file, int firstNumber, int nameLimit);
int writePersCardXMP(const CPersCard& card, std::FILE* file, int sequence, int nameLimit);
int writeUnitCardXMP(const CUnitCard& card, std::FILE* file, int sequence, int nameLimit);

struct PhoneBookOptions {
    bool smartphone = false; // false: SIM/UIM
    bool headerRow = true;
    bool sequenceColumn = true;
    bool ownPers = false;
    bool ownUnit = false;
};

// Writes the personal own card, the personal cards, the company own card and
// the company cards, in that order. written counts number lines (XIM) or
// card lines (XMP) that reached the file.
TextExportResult exportPhoneBook(const std::filesystem::path& path, const CPersCardList& pers,
                                 const CUnitCardList& units, const PhoneBookOptions& options);
