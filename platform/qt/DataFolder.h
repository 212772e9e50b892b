#pragma once
// Where the program keeps its files: VELMORAN_DATA_DIR when set, else the
// program's own folder when it is writable, else the user's data folder.
#include <filesystem>

std::filesystem::path findDataFolder(const std::filesystem::path& programFolder);
// The folder the program finds without VELMORAN_DATA_DIR.
std::filesystem::path defaultDataFolder(const std::filesystem::path& programFolder);
