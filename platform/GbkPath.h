#pragma once
// The one crossing between the program's GBK texts and file-system paths,
// whose names are UTF-8 here. A character one side cannot hold becomes "?".
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path pathFromGbk(std::string_view gbkText);
std::string gbkFromPath(const std::filesystem::path& path);
