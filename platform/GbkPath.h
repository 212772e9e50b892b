#pragma once
// The one crossing between the program's GBK texts and file-system paths,
// whose names are UTF-8 here. A character one side cannot hold becomes "?".
#include <filesystem>
#include <string>
#include <string_view>

std::filesystem::path pathFromGbk(std::string_view gbkText);
std::string gbkFromPath(const std::filesystem::path& path);
// The text of a path that must lead back to it (an export's file, shown and
// typed): a character code page 936 lacks keeps GB18030's form (two bytes or
// four), which the message boxes show and pathFromGbk turns back, as
// fromQString writes a typed one. Bytes that are no UTF-8 still become "?".
std::string exactPathText(const std::filesystem::path& path);
