#pragma once
// Sets a piece of the application shell's process-wide state for one test and
// puts the old value back afterwards.
#include "data/AppPaths.h"
#include "data/SettingsStore.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class ScopedValueList {
public:
    ScopedValueList(VL list, std::vector<std::string> items)
        : list_(list),
          saved_(std::exchange(theSettingsStore().list(list).items, std::move(items))) {}
    ~ScopedValueList() { theSettingsStore().list(list_).items = std::move(saved_); }
    ScopedValueList(const ScopedValueList&) = delete;
    ScopedValueList& operator=(const ScopedValueList&) = delete;

private:
    VL list_;
    std::vector<std::string> saved_;
};

class ScopedPhotoFolder {
public:
    explicit ScopedPhotoFolder(std::filesystem::path folder)
        : saved_(std::exchange(theAppPaths().photoFolder, std::move(folder))) {}
    ~ScopedPhotoFolder() { theAppPaths().photoFolder = std::move(saved_); }
    ScopedPhotoFolder(const ScopedPhotoFolder&) = delete;
    ScopedPhotoFolder& operator=(const ScopedPhotoFolder&) = delete;

private:
    std::filesystem::path saved_;
};
