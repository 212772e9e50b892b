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
    const struct {
        fs::path CAppPaths::*folder;
        const char* name;
        bool removed;
    } cases[] = {
        {&CAppPaths::attachFolder, "notes.tmp-abc123", false},
        {&CAppPaths::photoFolder, "face.tmp-Zq9x01", false},
        {&CAppPaths::backupFolder, "mine.tmp-aaaaaa", false},
        {&CAppPaths::smsFolder, "a.txt.tmp-bbbbbb", false},
        {&CAppPaths::dataFolder, "out.csv.tmp-cccccc", false},
        {&CAppPaths::backupFolder, "Velmoran_hh07.VD2.tmp-Ab12Cd", true},
        {&CAppPaths::smsFolder, "kehu0001.sys.tmp-zz99ZZ", true},
        {&CAppPaths::dataFolder, "Velmoran.VD2.tmp-Ef34Gh", true},
        {&CAppPaths::dataFolder, "Velmoran.INI.tmp-Ef34Gh", true},
        {&CAppPaths::dataFolder, "defphoto.jpg.tmp-Ef34Gh", true},
        {&CAppPaths::dataFolder, "Velmoran_bad_20251216_071000.VD2.tmp-Ef34Gh", true},
        // Names the program writes, but never in that folder: the user's.
        {&CAppPaths::attachFolder, "Velmoran.INI.tmp-Zq9x01", false},
        {&CAppPaths::attachFolder, "Velmoran.VD2.tmp-Zq9x01", false},
        {&CAppPaths::photoFolder, "defphoto.jpg.tmp-abc123", false},
        {&CAppPaths::photoFolder, "kehu0001.sys.tmp-abc123", false},
        {&CAppPaths::backupFolder, "Velmoran.VD2.tmp-abc123", false},
        {&CAppPaths::backupFolder, "vmsystem.sms.sys.tmp-abc123", false},
        {&CAppPaths::smsFolder, "Velmoran.INI.tmp-abc123", false},
        {&CAppPaths::smsFolder, "Velmoran_hh07.VD2.tmp-abc123", false},
        {&CAppPaths::dataFolder, "Velmoran_hh07.VD2.tmp-abc123", false},
        {&CAppPaths::dataFolder, "kehu0001.sys.tmp-abc123", false},
    };
    int removed = 0;
    for (const auto& c : cases) {
        writeWholeFile(paths.*c.folder / c.name, "x");
        fs::last_write_time(paths.*c.folder / c.name, hourAgo);
        removed += c.removed;
    }
    EXPECT_EQ(removed, removeStaleWriteFiles(paths, std::chrono::system_clock::now()));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(paths.*c.folder / c.name), !c.removed) << paths.*c.folder / c.name;

    // A sub-folder that could not be made is the data folder, which then
    // takes that folder's files too.
    CAppPaths fallen = paths;
    fallen.backupFolder = fallen.smsFolder = fallen.dataFolder;
    for (const char* name : {"Velmoran_hh07.VD2.tmp-abc123", "kehu0001.sys.tmp-abc123"})
        ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_EQ(2, removeStaleWriteFiles(fallen, std::chrono::system_clock::now()));
}
