#pragma once
// A scratch folder for targets that read files: made once per process, the
// input written to a file in it for each run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

inline const std::filesystem::path& fuzzScratchFolder() {
    static const std::filesystem::path path = [] {
        // In memory where there is such a folder: the writers sync every file,
        // which on a disk costs more than the code under test.
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "vm_fuzz_XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        return std::filesystem::path(tmpl);
    }();
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    return path;
}

inline std::filesystem::path writeFuzzFile(std::string_view name, std::string_view bytes) {
    const std::filesystem::path file = fuzzScratchFolder() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

inline void fuzzCheck(bool ok) {
    if (!ok)
        std::abort();
}
