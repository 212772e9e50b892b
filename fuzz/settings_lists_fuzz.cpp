// Any settings and defaults files load into value lists of clean entries
// (never empty, never with blanks around them), a capped search history and
// no endless reading on damaged counts.
// Input: the settings file, then after a NUL byte the defaults file (without
// one, the same bytes serve as both).
#include "data/SettingsStore.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path scratchFile(const char* name) {
    std::string tmpl = (fs::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd >= 0)
        ::close(fd);
    return tmpl;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void check(const CSettingsStore& store) {
    for (const CChoiceList& list : store.lists) {
        for (const std::string& item : list.items) {
            if (item.empty() || item.front() == ' ' || item.back() == ' ')
                __builtin_trap();
        }
    }
    if (store.list(VL::FindTextList).items.size() > static_cast<size_t>(maxFindTextEntries))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path ini = scratchFile("vm_fuzz_ini");
    static const fs::path sys = scratchFile("vm_fuzz_sys");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find('\0');
    writeFile(ini, bytes.substr(0, split));
    writeFile(sys, split == std::string_view::npos ? bytes : bytes.substr(split + 1));

    CSettingsStore store;
    LoadSettingsFiles(store, ini, sys);
    check(store);
    return 0;
}
