#include "data/FolderPathList.h"

#include "data/ListSection.h"
#include "data/ThreeLevelIni.h"
#include "platform/PrivateProfile.h"

namespace {

std::string pathOf(const std::string& parent, const std::string& name) {
    return parent + '.' + name;
}

} // namespace

int CFolderPathList::LoadFromIni(std::string_view section, const std::filesystem::path& iniFile) {
    const inilist::ListSection keys(iniFile, section);
    int read = 0;
    for (const std::string& value : keys.values(keys.getInt("Count", threelevel::kMissingCount))) {
        ++read;
        Add(value);
    }
    return read;
}

int CFolderPathList::LoadLegacyIni(std::string_view section, std::string_view prefix1,
                                   std::string_view prefix2, std::string_view prefix3,
                                   const std::filesystem::path& iniFile) {
    std::vector<threelevel::Branch> tree;
    if (!threelevel::readTree(iniFile, section, {prefix1, prefix2, prefix3}, tree)) {
        return kMissingCount;
    }
    int offered = 0;
    auto offer = [&](const std::string& path) {
        ++offered;
        Add(path);
    };
    for (const threelevel::Branch& top : tree) {
        if (top.repeated) {
            continue; // its paths were offered with the first
        }
        if (top.children.empty()) {
            offer(top.name);
        }
        for (const threelevel::Branch& middle : top.children) {
            if (middle.repeated || middle.leavesAt) {
                continue; // its paths join to those of the pair read first
            }
            const std::string path = pathOf(top.name, middle.name);
            if (middle.children.empty()) {
                offer(path);
            }
            for (const threelevel::Branch& leaf : middle.children) {
                offer(pathOf(path, leaf.name));
            }
        }
    }
    return offered;
}

bool CFolderPathList::SaveToIni(std::string_view section,
                                const std::filesystem::path& iniFile) const {
    profile::Batch batch(iniFile);
    bool ok = profile::writeString(iniFile, section, "Count", std::to_string(m_paths.size()));
    for (size_t i = 0; i < m_paths.size(); ++i) {
        ok = profile::writeString(iniFile, section, "Value" + std::to_string(i + 1), m_paths[i]) &&
             ok;
    }
    return batch.commit() && ok;
}
