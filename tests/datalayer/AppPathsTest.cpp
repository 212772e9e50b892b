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

// A start sweeps the temporary files of the program's own writes, which
// killed writes leave behind; the shape of the name alone would take the
// user's files too (an attachment "notes.tmp-abc123" is copied under that name).
TEST(AppPathsTest, OnlyTemporaryFilesOfTheProgramsOwnFilesAreItsOwn) {
    const struct {
        const char* name;
        bool own;
    } cases[] = {
        {"Velmoran.VD2.tmp-Ab12Cd", true},
        {"Velmoran.INI.tmp-Ab12Cd", true},
        {"defphoto.jpg.tmp-Ab12Cd", true},
        {"Velmoran_mm01.VD2.tmp-Ab12Cd", true},
        {"Velmoran_251216_0710.VD2.tmp-Ab12Cd", true},
        {"Velmoran_bad_20251216_071000.VD2.tmp-Ab12Cd", true},
        {"kehu0001.sys.tmp-zz99ZZ", true},
        {"vmsystem.sms.sys.tmp-zz99ZZ", true},
        {"notes.tmp-abc123", false},
        {"face.tmp-Zq9x01", false},
        {"Velmoran.VD2", false},
        {"Velmoran.VD2.tmp-Ab12", false},
        {"Velmoran.VD2_2512160710.tmp-abc123", false},
        {"KEHU0001.sys.tmp-abc123", false},
        {"kehu001.sys.tmp-abc123", false},
        {"kehu_001.sys.tmp-abc123", false},
        {"out.vmx.tmp-abc123", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOwnWriteTemporary(c.name), c.own) << c.name;
}

TEST(AppPathsTest, StartSweepsTheStaleTemporaryFilesOfItsOwnFilesOnly) {
    TempDir dir;
    const CAppPaths paths = buildAppPaths(dir.path());
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto leave = [&](const fs::path& file) {
        writeWholeFile(file, "x");
        fs::last_write_time(file, hourAgo);
    };
    leave(paths.attachFolder / "notes.tmp-abc123");
    leave(paths.photoFolder / "face.tmp-Zq9x01");
    leave(paths.backupFolder / "mine.tmp-aaaaaa");
    leave(paths.smsFolder / "a.txt.tmp-bbbbbb");
    leave(paths.dataFolder / "out.csv.tmp-cccccc");
    leave(paths.backupFolder / "Velmoran_hh07.VD2.tmp-Ab12Cd");
    leave(paths.smsFolder / "kehu0001.sys.tmp-zz99ZZ");
    leave(paths.dataFolder / "Velmoran.VD2.tmp-Ef34Gh");
    EXPECT_EQ(3, removeStaleWriteFiles(paths, std::chrono::system_clock::now()));
    for (const fs::path& kept :
         {paths.attachFolder / "notes.tmp-abc123", paths.photoFolder / "face.tmp-Zq9x01",
          paths.backupFolder / "mine.tmp-aaaaaa", paths.smsFolder / "a.txt.tmp-bbbbbb",
          paths.dataFolder / "out.csv.tmp-cccccc"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
}
