#pragma once
// Starts a separate program of the program's own folder, with no arguments,
// without waiting for it. The result keeps the numbers the callers' messages
// are chosen by: above 32 on success, else 2 (no such file), 3 (no such
// folder), 5 (access denied), 11 (not a program) or another small number.
#include <filesystem>

namespace launcher {

inline constexpr int kStarted = 33;
int startProgram(const std::filesystem::path& program);

} // namespace launcher
