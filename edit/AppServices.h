#pragma once
// What the edit dialogs take from the application shell: the photo folder,
// the instant-messaging types, the application title and the shell's "open".
#include <filesystem>
#include <string>
#include <vector>

std::filesystem::path photoFolder();
std::vector<std::string> imTypeList();
std::string appTitle();
// Opens a file with the desktop's handler for it.
void openWithShell(const std::filesystem::path& file);
