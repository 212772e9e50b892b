// Any bytes parse as an INI file that writes back unchanged; reads stay
// within their buffers and edits keep the file readable the same way.
#include "platform/PrivateProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    profile::Document doc = profile::Document::parse(bytes);
    check(doc.serialize() == bytes);

    const auto sections = doc.sectionNames();
    const std::string section = sections.empty() ? "General" : sections.front();
    const auto keys = doc.keyNames(section);
    const std::string key = keys.empty() ? "Count" : keys.back();
    const size_t buffer = size % 600;
    check(doc.getString(section, key, "", buffer).size() + 1 <= (buffer ? buffer : 1));
    doc.getInt(section, key, -444);

    // The tail of the input becomes a value written into a known and a new key.
    const std::string value(bytes.substr(size / 2));
    doc.setString(section, key, value);
    doc.setString("Fuzz", "Value1", value);
    const profile::Document again = profile::Document::parse(doc.serialize());
    check(again.sectionNames() == doc.sectionNames());
    check(again.find(section, key) == doc.find(section, key));
    check(again.find("Fuzz", "Value1") == doc.find("Fuzz", "Value1"));
    check(doc.find("Fuzz", "Value1").has_value());

    // New keys in a known section keep the index in step with the bytes, for
    // every section after it too.
    doc.setString(section, "New1", value);
    doc.setString(section, "New2", "x");
    const profile::Document parsed = profile::Document::parse(doc.serialize());
    for (const std::string& name : parsed.sectionNames()) {
        check(parsed.keyNames(name) == doc.keyNames(name));
        for (const std::string& k : parsed.keyNames(name))
            check(parsed.find(name, k) == doc.find(name, k));
    }

    doc.removeKey(section, key);
    doc.removeSection("Fuzz");
    check(profile::Document::parse(doc.serialize()).sectionNames() == doc.sectionNames());
    return 0;
}
