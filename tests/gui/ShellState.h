#pragma once
// The part of the program's state an edit sheet sees, held by one test: the
// value lists, the two collections and the photo folder, and the edit context
// over them.
#include "data/CardList.h"
#include "data/SettingsStore.h"
#include "edit/EditContext.h"

#include <filesystem>

struct TestEditShell {
    CSettingsStore settings;
    CPersCardList pers;
    CUnitCardList unit;
    std::filesystem::path photoFolder;

    EditContext context() const {
        EditContext context;
        context.photoFolder = photoFolder;
        context.settings = &settings;
        context.pers = &pers;
        context.unit = &unit;
        return context;
    }
};
