#pragma once
// The application profile of the current user (vendor key and profile name),
// kept with QSettings. Values are GBK texts on our side.
#include <QString>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CAppProfile {
public:
    static constexpr const char* vendorKey = "Halvex";
    static constexpr const char* profileName = "velmoran";

    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Every key of a section with its value, read in one pass.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;
    // For values that are file-system paths rather than GBK texts.
    void writePath(std::string_view section, std::string_view key, const QString& path);
    QString getPath(std::string_view section, std::string_view key) const;
};
