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

// The maker's contact details on the placeholders and sample cards.
extern const char kMakerEmail[];
extern const char kMakerWeb[];
extern const char kMakerIM[];

// Names and e-mail addresses of the own cards of a new store.
void setOwnCardPlaceholders(CPersCardList& persList, CUnitCardList& unitList);
// The personal and the company sample card, added with the next numbers.
void addSampleCards(CPersCardList& persList, CUnitCardList& unitList);

// The first line of the message about an unreadable store header.
std::string headerErrorLine(int code, const CCardFileHeader& header);

// Renames the store to "Velmoran_bad_<date>_<time>.VD2" beside it, so that
// the new store's first save cannot overwrite it. The new path, or none
// when the file could not be moved.
std::optional<std::filesystem::path> moveStoreAside(const std::filesystem::path& store);
