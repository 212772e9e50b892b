#include "data/AppPaths.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFiles.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

CAppPaths buildAppPaths(const fs::path& dataFolder) {
    CAppPaths paths;
    paths.dataFolder = dataFolder;
    paths.storePath = dataFolder / "Velmoran.VD2";
    paths.defaultsPath = dataFolder / "Velmoran.SYS";
    paths.settingsPath = dataFolder / "Velmoran.INI";
    const struct {
        fs::path CAppPaths::*member;
        const char* name;
    } folders[] = {{&CAppPaths::backupFolder, "backup"},
                   {&CAppPaths::attachFolder, "mydata"},
                   {&CAppPaths::photoFolder, "mypic"},
                   {&CAppPaths::smsFolder, "mysms"}};
    for (const auto& folder : folders) {
        const fs::path path = dataFolder / folder.name;
        std::error_code ec;
        if (fs::exists(path, ec) || privatefiles::makeFolder(path, ec))
            paths.*folder.member = path;
        else
            paths.*folder.member = dataFolder;
    }
    return paths;
}

namespace {

bool isDataFolderTarget(std::string_view name) {
    // The store kept aside after a failed read lies beside the store.
    return name == "Velmoran.VD2" || name == "Velmoran.INI" || name == "defphoto.jpg" ||
           (name.starts_with("Velmoran_bad_") && name.ends_with(".VD2"));
}

// The backups, the manual ones and those of the timers.
bool isBackupTarget(std::string_view name) {
    return name.starts_with("Velmoran_") && name.ends_with(".VD2");
}

// SMS folder files: "vmsystem.sms" or eight letters and digits, as
// makeSMSFileName gives them, with ".sys"; and the note a move of messages
// leaves while its two files change.
bool isSmsFolderTarget(std::string_view name) {
    if (name == kSmsMoveNoteName)
        return true;
    if (!name.ends_with(".sys"))
        return false;
    const std::string_view stem = name.substr(0, name.size() - 4);
    if (stem == "vmsystem.sms")
        return true;
    return stem.size() == 8 && std::all_of(stem.begin(), stem.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

} // namespace

bool isOwnWriteTarget(std::string_view name) {
    return isDataFolderTarget(name) || isBackupTarget(name) || isSmsFolderTarget(name);
}

bool isOwnWriteTargetIn(const CAppPaths& paths, const fs::path& folder, std::string_view name) {
    return (folder == paths.dataFolder && isDataFolderTarget(name)) ||
           (folder == paths.backupFolder && isBackupTarget(name)) ||
           (folder == paths.smsFolder && isSmsFolderTarget(name));
}

bool isOwnWriteTemporary(std::string_view fileName) {
    const std::optional<std::string_view> target = AtomicFile::targetOfTemporary(fileName);
    return target && isOwnWriteTarget(*target);
}

int removeStaleWriteFiles(const CAppPaths& paths, std::chrono::system_clock::time_point startedAt,
                          const fs::path& only) {
    // A sub-folder that could not be made is the data folder itself. The
    // attachment and photo folders hold the user's files alone.
    std::vector<fs::path> folders;
    for (const fs::path* folder : {&paths.dataFolder, &paths.backupFolder, &paths.smsFolder})
        if (!folder->empty() && (only.empty() || *folder == only) &&
            std::find(folders.begin(), folders.end(), *folder) == folders.end())
            folders.push_back(*folder);
    int removed = 0;
    for (const fs::path& folder : folders)
        removed += removeStaleTemporaryFiles(folder, startedAt, [&](std::string_view name) {
            return isOwnWriteTargetIn(paths, folder, name);
        });
    return removed;
}
