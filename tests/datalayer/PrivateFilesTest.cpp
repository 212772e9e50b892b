// Copies into the program's folders: a new 0600 regular file whatever the
// source's mode, never through something already at the target, never from
// a pipe or a device.
#include "platform/PrivateFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

TEST(PrivateFilesTest, CopiesArePrivateRegularFilesWhateverTheSource) {
    TempDir dir;
    writeWholeFile(dir / "usb.jpg", std::string(200000, 'j'));
    fs::permissions(dir / "usb.jpg", fs::perms::all);
    std::string error;
    ASSERT_TRUE(privatefiles::copyFile(dir / "usb.jpg", dir / "copy.jpg", &error)) << error;
    EXPECT_EQ(readWholeFile(dir / "copy.jpg"), readWholeFile(dir / "usb.jpg"));
    EXPECT_EQ(fs::status(dir / "copy.jpg").permissions(), kOwnerOnly);

    // Nothing at the target is written over or through.
    writeWholeFile(dir / "taken.jpg", "mine");
    fs::create_symlink(dir / "victim", dir / "link.jpg");
    for (const char* target : {"taken.jpg", "link.jpg"}) {
        EXPECT_FALSE(privatefiles::copyFile(dir / "usb.jpg", dir / target, &error)) << target;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(readWholeFile(dir / "taken.jpg"), "mine");
    EXPECT_FALSE(fs::exists(dir / "victim"));

    // A pipe or a folder is refused at once and leaves no target.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    for (const char* source : {"pipe", "folder", "missing"}) {
        EXPECT_FALSE(privatefiles::copyFile(dir / source, dir / "out", &error)) << source;
        EXPECT_FALSE(fs::exists(dir / "out")) << source;
    }
}

TEST(PrivateFilesTest, FoldersAreMadeForTheOwnerAlone) {
    TempDir dir;
    std::error_code ec;
    ASSERT_TRUE(privatefiles::makeFolder(dir / "a" / "b", ec)) << ec.message();
    EXPECT_EQ(fs::status(dir / "a" / "b").permissions(), fs::perms::owner_all);
    EXPECT_TRUE(privatefiles::makeFolder(dir / "a" / "b", ec)) << "already there";
    writeWholeFile(dir / "file", "x");
    EXPECT_FALSE(privatefiles::makeFolder(dir / "file", ec));
}

} // namespace
