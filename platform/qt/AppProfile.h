#pragma once
// The application profile of the current user (vendor key and profile name),
// kept with QSettings. Values are GBK texts on our side.
//
// Qt opens the profile and its lock file by itself, with blocking calls: a
// FIFO or a device in their place would hang the start for good. Both are
// looked at first, and a profile that is not a regular file (or absent) is
// not used at all: reads give their defaults, writes are dropped, and the
// file stays as it is.
#include "platform/RegularFile.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QSettings;

class CAppProfile {
public:
    static constexpr const char* vendorKey = "Halvex";
    static constexpr const char* profileName = "velmoran";
    // Far beyond what the program keeps there.
    static constexpr std::uint64_t maxFileBytes = 4u << 20;

    // The profile file, in the user's configuration folder.
    static std::filesystem::path fileName();
    // A refused profile file or lock: which and why. status is Ok while the
    // profile can be used.
    struct Refusal {
        std::filesystem::path file;
        RegularFileStatus status = RegularFileStatus::Ok;
    };
    static Refusal check();
    // The profile for values that are not texts (window placement), or
    // nothing while it is refused.
    static std::unique_ptr<QSettings> open();
    // Qt saves the profile through a temporary file beside it
    // ("velmoran.conf.XXXXXX"); a kill during the save leaves it there.
    // Removes those last written before olderThan; returns how many.
    static int removeStaleWriteFiles(std::chrono::system_clock::time_point olderThan);

    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    // Every key of a section with its value, read in one pass.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;
    // For values that are file-system paths rather than GBK texts.
    void writePath(std::string_view section, std::string_view key, const QString& path);
    QString getPath(std::string_view section, std::string_view key) const;
};
