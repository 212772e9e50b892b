#include "data/AppPaths.h"

#include "platform/PrivateFiles.h"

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
