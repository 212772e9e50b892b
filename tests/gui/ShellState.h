/*
 * Two guards each swap a new value into shared global state in their constructor with
 * std::exchange, keep the previous value and move it back in their destructor. Nested guards
 * therefore restore values in reverse order of creation. Copying is deleted so that a saved value
 * is written back only once.
 */
#pragma once
// Sets a piece of the application shell's process-wide state for one test and
// puts the old value back afterwards.
#include "app/AppPaths.h"
#include "app/SettingsStore.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class ScopedValueList {
public:
    ScopedValueList(VL list, std::vector<std::string> items)
        : m_list(list),
          m_saved(std::exchange(theSettingsStore().list(list).items, std::move(items))) {}
    ~ScopedValueList() { theSettingsStore().list(m_list).items = std::move(m_saved); }
    ScopedValueList(const ScopedValueList&) = delete;
    ScopedValueList& operator=(const ScopedValueList&) = delete;

private:
    // Names the settings list that the destructor writes m_saved back into.
    VL m_list;
    std::vector<std::string> m_saved;
};

class ScopedPhotoFolder {
public:
    explicit ScopedPhotoFolder(std::filesystem::path folder)
        : m_saved(std::exchange(theAppPaths().photoFolder, std::move(folder))) {}
    ~ScopedPhotoFolder() { theAppPaths().photoFolder = std::move(m_saved); }
    ScopedPhotoFolder(const ScopedPhotoFolder&) = delete;
    ScopedPhotoFolder& operator=(const ScopedPhotoFolder&) = delete;

private:
    std::filesystem::path m_saved;
};
