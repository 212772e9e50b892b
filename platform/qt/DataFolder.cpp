/*
 * Picks the folder for the program's files. A non-empty VELMORAN_DATA_DIR is returned as given,
 * unchecked; otherwise the program folder is tried, then "velmoran" under the user's generic data
 * location.
 */
#include "platform/qt/DataFolder.h"

#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <unistd.h>

namespace fs = std::filesystem;

std::filesystem::path findDataFolder(const std::filesystem::path& programFolder) {
    if (const char* forced = std::getenv("VELMORAN_DATA_DIR"); forced && *forced)
        return fs::path(forced);
    return defaultDataFolder(programFolder);
}

std::filesystem::path defaultDataFolder(const std::filesystem::path& programFolder) {
    std::error_code ec;
    // The program folder counts only when it is a directory that this process may write to.
    if (!programFolder.empty() && fs::is_directory(programFolder, ec) &&
        ::access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return fs::path(base.toStdString()) / "velmoran";
}
