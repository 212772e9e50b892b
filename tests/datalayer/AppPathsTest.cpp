// The program's paths in its data folder and the sub-folders made for them.
#include "data/AppPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

TEST(AppPathsTest, PathsLieInTheDataFolderAndItsSubFoldersAreMade) {
    TempDir dir;
    const CAppPaths paths = buildAppPaths(dir.path());
    EXPECT_EQ(paths.dataFolder, dir.path());
    EXPECT_EQ(paths.storePath, dir / "Velmoran.VD2");
    EXPECT_EQ(paths.defaultsPath, dir / "Velmoran.SYS");
    EXPECT_EQ(paths.settingsPath, dir / "Velmoran.INI");
    EXPECT_EQ(paths.backupFolder, dir / "backup");
    EXPECT_EQ(paths.attachFolder, dir / "mydata");
    EXPECT_EQ(paths.photoFolder, dir / "mypic");
    EXPECT_EQ(paths.smsFolder, dir / "mysms");
    for (const char* sub : {"backup", "mydata", "mypic", "mysms"}) {
        EXPECT_TRUE(fs::is_directory(dir / sub)) << sub;
        // They hold the user's files: no one else may list or read them.
        EXPECT_EQ(fs::status(dir / sub).permissions(), fs::perms::owner_all) << sub;
    }
}

TEST(AppPathsTest, SubFolderThatCannotBeMadeFallsBackToTheDataFolder) {
    TempDir dir;
    // A file where the data folder should be: nothing can be made under it.
    const fs::path blocked = dir / "notafolder";
    writeWholeFile(blocked, "x");
    const CAppPaths paths = buildAppPaths(blocked);
    for (const fs::path* p :
         {&paths.backupFolder, &paths.attachFolder, &paths.photoFolder, &paths.smsFolder})
        EXPECT_EQ(*p, blocked);
    EXPECT_EQ(paths.storePath, blocked / "Velmoran.VD2");
}
