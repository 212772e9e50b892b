#pragma once
// What the detail panes need of the rest of the program, handed in by the
// frame: the collections they read (the own card for the mail signature, the
// related cards), the folders of attachments and photos, the custom category
// names and the windows they open. The panes keep no process-wide state.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CPersCard;
class CUnitCard;
class CPersCardList;
class CUnitCardList;

struct PaneHost {
    const CPersCardList* pers = nullptr;
    const CUnitCardList* unit = nullptr;
    // mydata, mypic and the data folder (which holds the default photo).
    std::filesystem::path attachmentFolder;
    std::filesystem::path photoFolder;
    std::filesystem::path dataFolder;
    // The three custom category names of a page (0 personal, 1 company).
    std::function<std::array<std::string, 3>(int page)> customClassNames;
    // The SMS compose dialog with its recipients (numbers and names paired by
    // position); empty while the program cannot send SMS.
    std::function<void(const std::vector<std::string>& numbers,
                       const std::vector<std::string>& names)>
        composeSms;
    // One card in its sheet, view only.
    std::function<void(const CPersCard& card, const std::string& caption)> viewPersCard;
    std::function<void(const CUnitCard& card, const std::string& caption)> viewUnitCard;
    // Several cards to browse, each viewable, nothing editable.
    std::function<void(const CPersCardList& cards, const std::string& caption)> browsePersCards;
    std::function<void(const CUnitCardList& cards, const std::string& caption)> browseUnitCards;
};
