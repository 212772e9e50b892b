#pragma once
// A writer that saves over a file in place at its size and then sets its
// modification time back, as `cp --preserve=timestamps` or `touch -r` do:
// only the change time tells of it.
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace testsupport {

// The system sets change times from a clock that moves in ticks of a few
// milliseconds: waits until it has passed the file's change time, so that
// the next write gives a change time of its own.
inline void waitPastChangeTime(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    for (;;) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > info.st_ctim.tv_sec ||
            (now.tv_sec == info.st_ctim.tv_sec && now.tv_nsec > info.st_ctim.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Writes bytes over the start of the file without cutting it, then gives
// it back the modification time it had. Its change time moves past the one
// it had before.
inline void rewriteKeepingTime(const std::filesystem::path& path, const std::string& bytes) {
    waitPastChangeTime(path);
    struct stat before {};
    ::stat(path.c_str(), &before);
    std::ofstream(path, std::ios::in | std::ios::out | std::ios::binary) << bytes;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace testsupport
