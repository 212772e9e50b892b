#include "DataHelpers.h"

#include "PrivateProfile.h"

int getIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
              int def) {
    return profile::getInt(file, section, key, def);
}

std::string getIniString(const std::filesystem::path& file, std::string_view section,
                         std::string_view key, std::string_view def) {
    return profile::getString(file, section, key, def, 1024);
}

bool writeIniInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 int value) {
    return profile::writeString(file, section, key, std::to_string(value));
}

bool writeIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view text) {
    return profile::writeString(file, section, key, text);
}
