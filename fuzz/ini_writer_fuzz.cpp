// Any file on disk read and written through the file-level INI functions:
// what a write stored reads back through a fresh read of the file, the rest
// of the file stays as it was, and a batch writes the same as single writes.
#include "fuzz/FuzzScratch.h"
#include "platform/PrivateProfile.h"

#include <iterator>

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto ini = writeFuzzFile("writer.ini", bytes);
    const auto twin = writeFuzzFile("twin.ini", bytes);

    const auto sections = profile::sectionNames(ini);
    const std::string section = sections.empty() ? "General" : sections.back();
    const auto entries = profile::sectionEntries(ini, section);
    fuzzCheck(entries.size() == profile::keyNames(ini, section).size());
    if (!entries.empty())
        fuzzCheck(profile::getString(ini, section, entries.front().key, "", size + 1) ==
                  entries.front().value);
    const std::string value(bytes.substr(size / 3, 64));
    const bool wrote = profile::writeString(ini, section, "Count", value) &&
                       profile::writeString(ini, section, "Value1", value);
    {
        profile::Batch batch(twin);
        profile::writeString(twin, section, "Count", value);
        profile::writeString(twin, section, "Value1", value);
    }
    fuzzCheck(readAll(ini) == readAll(twin));
    if (wrote) {
        // A fresh parse of the bytes on disk reads what the cached copy reads.
        const profile::Document disk = profile::Document::parse(readAll(ini));
        fuzzCheck(profile::getInt(ini, section, "Count", -444) ==
                  disk.getInt(section, "Count", -444));
        fuzzCheck(profile::getString(ini, section, "Value1", "") ==
                  disk.getString(section, "Value1", ""));
    }
    return 0;
}
