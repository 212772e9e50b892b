#pragma once
// What the card edit sheets and their pages take from the rest of the
// program: the photo folder, the value lists, the card collections to look
// names up in, the application title and the desktop's "open". The shell fills
// one from its store session and hands it to each sheet it opens.
#include "data/SettingsStore.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CPersCardList;
class CUnitCardList;

// The desktop's handler for a file.
void openWithDesktop(const std::filesystem::path& file);
// The application title the sheets' own boxes carry.
std::string editBoxTitle();

struct EditContext {
    std::filesystem::path photoFolder;      // mypic; empty before the paths are built
    std::filesystem::path attachmentFolder; // mydata; likewise
    // The value lists; none: every list is empty.
    const CSettingsStore* settings = nullptr;
    // The collections the pages look names up in; none: no cards.
    const CPersCardList* pers = nullptr;
    const CUnitCardList* unit = nullptr;
    std::string appTitle = editBoxTitle();
    std::function<void(const std::filesystem::path&)> openWithShell = openWithDesktop;

    const std::vector<std::string>& valueList(VL list) const;
    // Card look-ups by kind: 0 personal, 1 company.
    int cardCount(int cardKind) const;
    std::string cardField(int cardKind, int position, int field) const;
    // The first card with that name (exact, ignoring case), or -1.
    int findCardByName(int cardKind, const std::string& name) const;
};
