#pragma once
// What the edit dialogs take from the application shell: the photo folder,
// the value lists, the application title and the shell's "open". They read the
// process-wide paths and settings, which tests set directly.
#include "data/SettingsStore.h"

#include <filesystem>
#include <string>
#include <vector>

// The mypic folder of the data folder; empty before the paths are built.
std::filesystem::path photoFolder();
// The entries of a value list, in order.
const std::vector<std::string>& valueListItems(VL list);
std::string appTitle();
// Opens a file with the desktop's handler for it.
void openWithShell(const std::filesystem::path& file);
