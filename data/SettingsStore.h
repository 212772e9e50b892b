#pragma once
// Everything the settings files hold besides the card store: the settings
// record, the twenty-three value lists, the region tree, the folder lists and
// the SMS keyword data. LoadSettings and SaveSettings move them between memory
// and Velmoran.INI, with defaults from Velmoran.SYS and built-in tables.
#include "data/AppSettings.h"
#include "data/FolderPathList.h"
#include "data/ServerMessage.h"
#include "data/Status.h"
#include "data/ThreeLevelArray.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The value lists, in the order their sections are known by.
enum class VL : int {
    Relation2Own,
    Relation2Other,
    Relation2Unit,
    PersCatalog,
    UnitCatalog,
    UnitKind,
    UnitCustomType,
    FindTextList,
    SMSKeyword,
    MsgType,
    PersMyClass,
    PersInterest,
    PersMyClassEx1,
    PersMyClassEx2,
    PersMyClassEx3,
    UnitBuy,
    UnitSale,
    UnitMyClass,
    UnitMyClassEx1,
    UnitMyClassEx2,
    UnitMyClassEx3,
    PersIM,
    EducationInstitute,
};
inline constexpr int valueListCount = 23;

// The section name of a list in the settings and defaults files.
const char* valueListSection(VL list);
// The built-in entries of a list (empty for the lists that have none).
std::vector<std::string> builtInValues(VL list);

// A list of choices; the option lists dialog sets modified when it changes one.
struct CChoiceList {
    std::vector<std::string> items;
    bool modified = false;
};

// Search history entries kept from one run to the next.
inline constexpr int maxFindTextEntries = 50;

struct CSettingsStore {
    CAppSettings settings;
    std::array<CChoiceList, valueListCount> lists;
    C3LArray regions;
    bool regionsModified = false;
    CFolderPathList persFolders, unitFolders, smsFolders;
    // Card folders the store on disk may still file cards under: those a
    // folder rename or move replaced before its cards were written. Each
    // settings write keeps them beside the folder lists, so that every card
    // stays in a folder of the tree, until the store is written.
    CFolderPathList persFoldersInStore, unitFoldersInStore;
    bool persFoldersModified = false, unitFoldersModified = false, smsFoldersModified = false;
    std::string smsKeywordUptTime; // "%Y%m%d%H" of the last keyword refresh
    std::string smsKeywordVer;
    std::string phoneLocationUrl; // "[%1]" stands for the number
    // The maker's host ("name" or "name:port") for the server messages and
    // web pages; no file changes it.
    std::string messageHost = servermsg::kMakerHost;

    CChoiceList& list(VL id) { return lists[static_cast<int>(id)]; }
    const CChoiceList& list(VL id) const { return lists[static_cast<int>(id)]; }
};

// Loads from the settings file, the defaults file and the built-in tables;
// missing files, sections and keys give defaults.
void LoadSettingsFiles(CSettingsStore& store, const std::filesystem::path& settingsPath,
                       const std::filesystem::path& defaultsPath);
// The number is the one the message shows.
enum class SettingsCode : int {
    Ok = 0,
    WriteFailed = -1410,
};
struct SettingsSaveResult : Status<SettingsCode> {
    int error = 0; // errno of the failed write
};
// Writes the settings file; the defaults file is never written. WriteFailed
// when the file could not be replaced: the file is then as it was, and the
// lists that were to be written stay marked modified.
SettingsSaveResult SaveSettingsFile(CSettingsStore& store,
                                    const std::filesystem::path& settingsPath);

// The folder list sections, one bit each.
enum FolderSection : unsigned {
    PersFolderSection = 1,
    UnitFolderSection = 2,
    SmsFolderSection = 4,
    CardFolderSections = PersFolderSection | UnitFolderSection,
};
// Writes the chosen folder sections only (the card pages' with the folders
// the store may still name); every other section of the file stays as it is
// on disk. WriteFailed as for SaveSettingsFile.
SettingsSaveResult SaveFolderSections(CSettingsStore& store,
                                      const std::filesystem::path& settingsPath, unsigned sections);

// The built-in region tree: seven countries, the provinces of 中国 with
// their cities. Added to what the tree holds.
void addDefaultRegionTree(C3LArray& regions);

// Puts the run's switches and the modified flags into their start form.
void ResetSettingsState(CSettingsStore& store);
