#include "data/AppPaths.h"

#include "platform/AtomicFile.h"
#include "platform/PrivateFiles.h"

#include <algorithm>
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

int removeStaleWriteFiles(const CAppPaths& paths, std::chrono::system_clock::time_point startedAt) {
    // A sub-folder that could not be made is the data folder itself.
    std::vector<fs::path> folders;
    for (const fs::path* folder : {&paths.dataFolder, &paths.backupFolder, &paths.attachFolder,
                                   &paths.photoFolder, &paths.smsFolder})
        if (!folder->empty() && std::find(folders.begin(), folders.end(), *folder) == folders.end())
            folders.push_back(*folder);
    int removed = 0;
    for (const fs::path& folder : folders)
        removed += removeStaleTemporaryFiles(folder, startedAt);
    return removed;
}
