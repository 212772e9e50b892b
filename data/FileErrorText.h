#pragma once
// Why a file could not be read or written, in the words of the program's
// messages. The system's own texts are English and have no place inside a
// Chinese message: an error without a text of ours gives none.
#include <filesystem>
#include <string>

// The reason for errno error (GBK), or "" when there is none to give.
std::string fileErrorText(int error);
// "\n原因: <reason>" to end a message with, or "" when there is no reason.
std::string fileErrorLine(int error);

// What the file operation was doing when it failed.
enum class FileAction { Read, Write, Remove, Rename };
// The framework's own text for a file error (its error box, shown before the
// program's message): what was done to which file, and why: the cause in
// the program's words, or its number when it has none.
std::string frameworkFileErrorText(FileAction action, const std::filesystem::path& file, int error);
// The framework's text for a lack of memory.
std::string outOfMemoryText();
