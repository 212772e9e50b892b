// Any settings file, and any defaults file, loads into lists of clean values
// in time that follows the files' size, and saves again.
#include "data/SettingsStore.h"
#include "fuzz/FuzzScratch.h"

#include <string_view>

namespace {

void checkItems(const std::vector<std::string>& items) {
    for (const std::string& item : items) {
        fuzzCheck(!item.empty() && item.size() <= 511);
        fuzzCheck(item.front() != ' ' && item.back() != ' ');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input is the settings file; a line "[[SYS]]" starts the defaults file.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find("[[SYS]]");
    const auto ini = writeFuzzFile("Velmoran.INI", bytes.substr(0, cut));
    const auto sys =
        writeFuzzFile("Velmoran.SYS", cut == std::string_view::npos ? "" : bytes.substr(cut + 7));
    CSettingsStore store;
    LoadSettingsFiles(store, ini, sys);
    for (const CChoiceList& list : store.lists)
        checkItems(list.items);
    fuzzCheck(store.list(VL::FindTextList).items.size() <= maxFindTextEntries);
    for (const CFolderPathList* folders :
         {&store.persFolders, &store.unitFolders, &store.smsFolders})
        checkItems(folders->GetPaths());
    // The lists never outgrow the files they came from (plus the built-in tables).
    fuzzCheck(store.persFolders.GetCount() <= static_cast<int>(size) + 16);
    fuzzCheck(store.regions.GetLevel1List().size() <= size + 16);

    // What exit does: every list marked changed and written back.
    for (CChoiceList& list : store.lists)
        list.modified = true;
    store.regionsModified = true;
    SaveSettingsFile(store, ini);
    return 0;
}
