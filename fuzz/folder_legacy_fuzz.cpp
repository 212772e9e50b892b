// Any INI file read as a folder section, in the old three-level form or the
// flat one, gives clean paths and never runs away on damaged counts.
#include "data/FolderPathList.h"
#include "data/ThreeLevelArray.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::filesystem::path& scratchFile() {
    static const std::filesystem::path path = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vm_fuzz_XXXXXX").string();
        const int fd = ::mkstemp(tmpl.data());
        if (fd >= 0)
            ::close(fd);
        return std::filesystem::path(tmpl);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& ini = scratchFile();
    {
        std::ofstream out(ini, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CFolderPathList list;
    const int offered = list.LoadLegacyIni("PersFolder", "Root", "Parent", "Son", ini);
    if (offered != CFolderPathList::kMissingCount && (offered < 0 || list.GetCount() > offered))
        __builtin_trap();
    list.LoadFromIni("PersFolder", ini);
    for (const std::string& path : list.GetPaths()) {
        if (path.empty() || path.front() == ' ' || path.back() == ' ')
            __builtin_trap();
    }
    C3LArray tree;
    tree.LoadFromIni("PersFolder", ini, "Root", "Parent", "Son");
    return 0;
}
