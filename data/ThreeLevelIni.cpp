#include "data/ThreeLevelIni.h"

#include "Pallix/src/GbkText.h"
#include "platform/PrivateProfile.h"

#include <algorithm>

namespace threelevel {

namespace {

constexpr size_t kListValueBuffer = 512;

std::string join(std::string_view a, std::string_view b) {
    std::string out(a);
    out += b;
    return out;
}

std::string withNames(std::string key, std::string_view level1, std::string_view level2 = {},
                      bool withLevel2 = false) {
    key += '.';
    key += level1;
    if (withLevel2) {
        key += '.';
        key += level2;
    }
    return key;
}

std::vector<std::string> readNames(const std::filesystem::path& file, std::string_view section,
                                   const std::string& count, int keysInSection, auto&& keyOf) {
    std::vector<std::string> names;
    const int n = std::min(profile::getInt(file, section, count, 0), keysInSection);
    for (int i = 1; i <= n; ++i) {
        std::string name = readListValue(file, section, keyOf(i));
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

} // namespace

int keysInSection(const std::filesystem::path& file, std::string_view section) {
    return static_cast<int>(profile::keyNames(file, section).size());
}

std::string countKey(std::string_view prefix) {
    return join(prefix, "Count");
}
std::string countKey(std::string_view prefix, std::string_view level1) {
    return withNames(countKey(prefix), level1);
}
std::string countKey(std::string_view prefix, std::string_view level1, std::string_view level2) {
    return withNames(countKey(prefix), level1, level2, true);
}
std::string valueKey(std::string_view prefix, int index) {
    return join(prefix, "Value") + std::to_string(index);
}
std::string valueKey(std::string_view prefix, int index, std::string_view level1) {
    return withNames(valueKey(prefix, index), level1);
}
std::string valueKey(std::string_view prefix, int index, std::string_view level1,
                     std::string_view level2) {
    return withNames(valueKey(prefix, index), level1, level2, true);
}

std::string readListValue(const std::filesystem::path& file, std::string_view section,
                          std::string_view key) {
    return gbk::trim(profile::getString(file, section, key, "", kListValueBuffer));
}

int readTree(const std::filesystem::path& file, std::string_view section, Prefixes prefixes,
             std::vector<Branch>& tree) {
    const int count = profile::getInt(file, section, countKey(prefixes.level1), kMissingCount);
    if (count == kMissingCount) {
        return kMissingCount;
    }
    const int keys = keysInSection(file, section);
    for (int i = 1; i <= std::min(count, keys); ++i) {
        Branch top{readListValue(file, section, valueKey(prefixes.level1, i)), {}};
        if (top.name.empty()) {
            continue;
        }
        const auto level2 =
            readNames(file, section, countKey(prefixes.level2, top.name), keys,
                      [&](int k) { return valueKey(prefixes.level2, k, top.name); });
        for (const std::string& name2 : level2) {
            Branch middle{name2, {}};
            const auto level3 =
                readNames(file, section, countKey(prefixes.level3, top.name, name2), keys,
                          [&](int m) { return valueKey(prefixes.level3, m, top.name, name2); });
            for (const std::string& name3 : level3) {
                middle.children.push_back({name3, {}});
            }
            top.children.push_back(std::move(middle));
        }
        tree.push_back(std::move(top));
    }
    return 1;
}

} // namespace threelevel
