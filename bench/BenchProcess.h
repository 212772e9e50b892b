// What the benchmark programs share about their own process: how they start,
// where they put their files, and their memory as the kernel reports it.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace benchprocess {

// For a bench that shows windows: offscreen unless a platform is chosen, and
// figures printed as they come. Call before the QApplication is made.
inline void startWindowBench() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

// A new folder of this process for the files a bench generates.
inline std::filesystem::path makeFolder(const char* bench) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("vm_" + std::string(bench) + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when missing.
inline long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string name;
    long value = 0;
    while (in >> name) {
        if (name == key) {
            in >> value;
            return value;
        }
        std::getline(in, name);
    }
    return -1;
}

// The high-water mark starts again from what the process holds now.
inline void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace benchprocess
