#include "platform/ProgramLauncher.h"

#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace launcher {

int startProgram(const std::filesystem::path& program) {
    std::error_code ec;
    if (!std::filesystem::is_directory(program.parent_path(), ec))
        return 3;
    if (!std::filesystem::exists(program, ec))
        return 2;
    if (std::filesystem::is_directory(program, ec))
        return 5;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    // The program is named by its full path: no search, no shell.
    const int error = posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ);
    switch (error) {
    case 0:
        // Reaped when it ends, so no finished tool lingers.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
        return kStarted;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOEXEC: return 11;
    default: return 31;
    }
}

} // namespace launcher
