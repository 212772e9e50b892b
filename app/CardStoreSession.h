#pragma once
// The pieces of opening a new card store that do not need the login: the
// own-card placeholders, the two sample cards, and keeping an unreadable
// store aside before a new one replaces it.
#include <filesystem>
#include <optional>
#include <string>

class CPersCardList;
class CUnitCardList;
struct CCardFileHeader;

// The maker's contact details on the placeholders and sample cards: one
// item each (the instant-messaging item is "type=account").
extern const char kMakerEmail[];
extern const char kMakerWeb[];
extern const char kMakerIM[];

// Names and e-mail addresses of the own cards of a new store.
void setOwnCardPlaceholders(CPersCardList& persList, CUnitCardList& unitList);
// The personal and the company sample card, added with the next numbers.
void addSampleCards(CPersCardList& persList, CUnitCardList& unitList);

// The first line of the message about an unreadable store header.
std::string headerErrorLine(int code, const CCardFileHeader& header);

// Copies the store to "Velmoran_bad_<date>_<time>.VD2" beside it, so that
// a save over the store loses nothing of it. The copy's path, or none when
// no copy could be made.
std::optional<std::filesystem::path> keepStoreAside(const std::filesystem::path& store);
