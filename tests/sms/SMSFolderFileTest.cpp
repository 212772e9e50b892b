// The SMS folder files: append, append a list, replace, delete and read.
#include "sms/core/SMSFolderFile.h"
#include "data/DataHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

CSMSRecord message(const char* mobiles, const char* content) {
    CSMSRecord r;
    r.SetField(CSMSRecord::Mobiles, mobiles);
    r.SetField(CSMSRecord::Content, content);
    r.SetField(CSMSRecord::Direction, "发送");
    r.SetField(CSMSRecord::Time, "20110321093000");
    return r;
}

struct SmsFolderFileTest : ::testing::Test {
    TempDir dir;
    SmsFolderRef outbox{dir.path(), "[发件箱]", smsSystemFileName(SmsOutbox)};
};

TEST_F(SmsFolderFileTest, SystemFolderFileNamesAreFixedAndDistinct) {
    EXPECT_EQ(smsSystemFileName(SmsDrafts), makeSMSFileName("(草稿箱)"));
    EXPECT_EQ(smsFolderFileName("[回收站]"), makeSMSFileName("(垃圾箱)"));
    EXPECT_EQ(smsFolderFileName("工作"), makeSMSFileName("工作"));
    EXPECT_EQ(outbox.file(), dir.path() / (smsSystemFileName(SmsOutbox) + ".sys"));
}

TEST_F(SmsFolderFileTest, AppendCreatesTheFileAndKeepsLineBreaksOnOneLine) {
    ASSERT_TRUE(appendSMS2FolderFile(message("13800000000", "a\r\nb"), outbox).ok());
    EXPECT_EQ("13800000000,,\"a\\0d0ab\",发送,,20110321093000,,\r\n", readWholeFile(outbox.file()));
    ASSERT_TRUE(appendSMS2FolderFile(message("13900000000", "c"), outbox).ok());

    CSMSList back;
    EXPECT_EQ(2, loadSMSFolderFile(back, outbox));
    EXPECT_EQ("a\r\nb", back.GetAt(0)->GetField(CSMSRecord::Content));
    EXPECT_EQ("c", back.GetAt(1)->GetField(CSMSRecord::Content));
}

TEST_F(SmsFolderFileTest, AppendListKeepsOrderAfterWhatWasThere) {
    ASSERT_TRUE(appendSMS2FolderFile(message("1", "old"), outbox).ok());
    CSMSList list;
    list.Add(message("2", "x"));
    list.Add(message("3", "y"));
    ASSERT_TRUE(appendSMSList2FolderFile(list, outbox).ok());
    CSMSList back;
    ASSERT_EQ(3, loadSMSFolderFile(back, outbox));
    EXPECT_EQ("old", back.GetAt(0)->GetField(CSMSRecord::Content));
    EXPECT_EQ("y", back.GetAt(2)->GetField(CSMSRecord::Content));
}

TEST_F(SmsFolderFileTest, SaveReplacesAndAnEmptyListDeletes) {
    CSMSList list;
    list.Add(message("1", "a"));
    list.Add(message("2", "b"));
    ASSERT_TRUE(appendSMSList2FolderFile(list, outbox).ok());
    list.RemoveByUID(1);
    ASSERT_TRUE(saveSMSFolderFile(list, outbox).ok());
    CSMSList back;
    ASSERT_EQ(1, loadSMSFolderFile(back, outbox));
    EXPECT_EQ("b", back.GetAt(0)->GetField(CSMSRecord::Content));

    CSMSList empty;
    ASSERT_TRUE(saveSMSFolderFile(empty, outbox).ok());
    EXPECT_FALSE(std::filesystem::exists(outbox.file()));
    // The file of an empty folder is gone already: no error either.
    EXPECT_TRUE(saveSMSFolderFile(empty, outbox).ok());
    EXPECT_EQ(0, loadSMSFolderFile(back, outbox));
}

TEST_F(SmsFolderFileTest, FailuresNameTheFolderAndFile) {
    // A folder where the file should be: nothing can be opened or written.
    std::filesystem::create_directory(outbox.file());
    SmsFileResult r = appendSMS2FolderFile(message("1", "a"), outbox);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ("打开文件夹{[发件箱]}对应的文件{" + outbox.fileName + "}时出错!", r.message);
    CSMSList list;
    list.Add(message("1", "a"));
    // A rewrite that cannot create its file is a failed save, and says why.
    EXPECT_EQ("保存文件夹{[发件箱]}中短信到文件{" + outbox.fileName +
                  "}时出错!\n原因: 无法创建文件(同名的文件夹已存在)",
              saveSMSFolderFile(list, outbox).message);
    std::string error;
    EXPECT_EQ(CSMSList::kOpenError, loadSMSFolderFile(list, outbox, &error));
    EXPECT_EQ("无法打开文件(同名的文件夹已存在)", error);
}

// A folder file made read-only in a folder that can be written: every write
// is refused with the folder's message, and the file keeps its bytes and its
// mode (a new file renamed over it would take both), also for the superuser.
TEST_F(SmsFolderFileTest, AReadOnlyFolderFileIsRefusedNeverReplaced) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(appendSMS2FolderFile(message("1", "old"), outbox).ok());
    const std::string before = readWholeFile(outbox.file());
    fs::permissions(outbox.file(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    CSMSList list;
    list.Add(message("2", "new"));
    const std::string openFailed = "打开文件夹{[发件箱]}对应的文件{" + outbox.fileName + "}时出错!";
    EXPECT_EQ(openFailed, appendSMS2FolderFile(message("2", "new"), outbox).message);
    EXPECT_EQ(openFailed, appendSMSList2FolderFile(list, outbox).message);
    const SmsFileResult saved = saveSMSFolderFile(list, outbox);
    EXPECT_FALSE(saved.ok());
    EXPECT_EQ("保存文件夹{[发件箱]}中短信到文件{" + outbox.fileName +
                  "}时出错!\n原因: 无法写入文件(没有访问权限)",
              saved.message);
    EXPECT_EQ(before, readWholeFile(outbox.file()));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
              fs::status(outbox.file()).permissions());
}

TEST_F(SmsFolderFileTest, ALineCutByAnOlderWriterIsNeverGluedToTheNextMessage) {
    writeWholeFile(outbox.file(), "13800000000,,whole,发送,,20110321093000,,\r\n13900000000,,cu");
    ASSERT_TRUE(appendSMS2FolderFile(message("13700000000", "next"), outbox).ok());
    CSMSList back;
    ASSERT_EQ(3, loadSMSFolderFile(back, outbox));
    EXPECT_EQ("cu", back.GetAt(1)->GetField(CSMSRecord::Content));
    EXPECT_EQ("13700000000", back.GetAt(2)->GetField(CSMSRecord::Mobiles));
    EXPECT_EQ("next", back.GetAt(2)->GetField(CSMSRecord::Content));
}

TEST_F(SmsFolderFileTest, AFailedAppendOrSaveLeavesTheFileAsItWas) {
    ASSERT_TRUE(appendSMS2FolderFile(message("1", "old"), outbox).ok());
    const std::string before = readWholeFile(outbox.file());
    CSMSList list;
    for (int i = 0; i < 100; ++i)
        list.Add(message("2", "new"));
    {
        AtomicFileFailAfter full(before.size() + 10);
        // A write that broke off is the framework's box alone for an
        // append; a save's own message follows that box.
        const std::string fileError =
            "写入文件[" + gbkFromPath(outbox.file()) + "]时出错: 磁盘空间不足.";
        RecordedErrors box;
        const SmsFileResult appended = appendSMSList2FolderFile(list, outbox, &box);
        EXPECT_FALSE(appended.ok());
        EXPECT_EQ("", appended.message);
        EXPECT_EQ(std::vector<std::string>{fileError}, box.texts);
        box.texts.clear();
        const SmsFileResult saved = saveSMSFolderFile(list, outbox, &box);
        EXPECT_FALSE(saved.ok());
        EXPECT_EQ("保存文件夹{[发件箱]}中短信到文件{" + outbox.fileName +
                      "}时出错!\n原因: 写入文件时出错(磁盘空间不足)",
                  saved.message);
        EXPECT_EQ(std::vector<std::string>{fileError}, box.texts);
    }
    EXPECT_EQ(before, readWholeFile(outbox.file()));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator()));
}

TEST_F(SmsFolderFileTest, AFolderFileOfAnySizeTakesTheNextMessageAndOpensWithEveryOne) {
    // An outbox kept for years (beyond the 32 MB once read at most): a sent
    // message is still filed after every byte it held, and the folder opens
    // with every message, lines across the pieces of the read included.
    std::string old;
    const std::string line = "13800000000,,old,发送,,20110321093000,,\r\n";
    while (old.size() <= (size_t{33} << 20))
        old += line;
    const int lines = static_cast<int>(old.size() / line.size());
    writeWholeFile(outbox.file(), old);
    ASSERT_TRUE(appendSMS2FolderFile(message("13700000000", "next"), outbox).ok());
    const std::string after = readWholeFile(outbox.file());
    ASSERT_EQ(old.size() + line.size() + 1, after.size());
    EXPECT_EQ(0, after.compare(0, old.size(), old));
    EXPECT_EQ("13700000000,,next,发送,,20110321093000,,\r\n", after.substr(old.size()));

    CSMSList back;
    std::string error;
    ASSERT_EQ(lines + 1, loadSMSFolderFile(back, outbox, &error)) << error;
    for (int i = 0; i < lines; i += 9973) {
        ASSERT_EQ("13800000000", back.GetAt(i)->GetField(CSMSRecord::Mobiles)) << i;
        ASSERT_EQ("old", back.GetAt(i)->GetField(CSMSRecord::Content)) << i;
        ASSERT_EQ("", back.GetAt(i)->GetField(CSMSRecord::Source)) << i;
    }
    EXPECT_EQ("next", back.GetAt(lines)->GetField(CSMSRecord::Content));
    EXPECT_EQ(lines + 1, back.GetMaxNumber());
}

// A line no message can make (a file of zeros, an endless line) is refused
// before it fills memory, the file as it stands: the list keeps what it held.
TEST_F(SmsFolderFileTest, ALineLongerThanAnyMessageRefusesTheFile) {
    for (const size_t size : {kMaxSmsLineBytes + 1, size_t{3} << 20}) {
        SCOPED_TRACE(size);
        writeWholeFile(outbox.file(), "13800000000,,first,发送,,20110321093000,,\r\n" +
                                          std::string(size, 'x') +
                                          "\r\n13900000000,,last,发送,,20110321093000,,\r\n");
        CSMSList list;
        list.Add(message("1", "kept"));
        std::string error;
        EXPECT_EQ(CSMSList::kOpenError, loadSMSFolderFile(list, outbox, &error));
        EXPECT_EQ("文件中有一行超过1024 KB,不是短信文件,无法读取", error);
        ASSERT_EQ(1, list.GetCount());
        EXPECT_EQ("kept", list.GetAt(0)->GetField(CSMSRecord::Content));
        EXPECT_EQ(1, list.GetMaxNumber());
    }
    // The longest line taken.
    writeWholeFile(outbox.file(), "1,," + std::string(kMaxSmsLineBytes - 4, 'x') + "\r\n");
    CSMSList list;
    ASSERT_EQ(1, loadSMSFolderFile(list, outbox));
    EXPECT_EQ(kMaxSmsLineBytes - 4, list.GetAt(0)->GetField(CSMSRecord::Content).size());
}

TEST_F(SmsFolderFileTest, AppendingAnEmptyListCreatesTheFileAndKeepsAnOldOne) {
    CSMSList empty;
    ASSERT_TRUE(appendSMSList2FolderFile(empty, outbox).ok());
    ASSERT_TRUE(std::filesystem::is_regular_file(outbox.file()));
    EXPECT_EQ("", readWholeFile(outbox.file()));
    ASSERT_TRUE(appendSMS2FolderFile(message("1", "a"), outbox).ok());
    const std::string before = readWholeFile(outbox.file());
    ASSERT_TRUE(appendSMSList2FolderFile(empty, outbox).ok());
    EXPECT_EQ(before, readWholeFile(outbox.file()));
}

// A move or delete takes messages out of one folder file and into another:
// both files change, or neither does. The message that was to go stays in
// its folder and nowhere else, whatever stops the source's rewrite: a
// read-only file, a write that breaks off, a folder that refuses the
// file's removal once the target already holds the message.
TEST_F(SmsFolderFileTest, AMoveChangesBothFilesOrNeither) {
    namespace fs = std::filesystem;
    enum class Stop { None, ReadOnly, WriteFails, RemovalRefused };
    struct Case {
        const char* name;
        Stop stop;
        bool takesAll; // the source is left empty: its file goes
        bool binThere; // the target file has messages already
    } cases[] = {
        {"a move", Stop::None, false, true},
        {"the last message", Stop::None, true, false},
        {"read-only, one of two", Stop::ReadOnly, false, true},
        {"read-only, the last one", Stop::ReadOnly, true, false},
        {"a write that breaks off", Stop::WriteFails, false, true},
        {"the removal refused, the bin there", Stop::RemovalRefused, true, true},
        {"the removal refused, no bin yet", Stop::RemovalRefused, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source in a folder of its own, so that only it can refuse.
        const fs::path sourceFolder = dir.path() / "source";
        fs::create_directories(sourceFolder);
        const SmsFolderRef drafts{sourceFolder, "[草稿箱]", smsSystemFileName(SmsDrafts)};
        const SmsFolderRef bin{dir.path(), "[回收站]", smsSystemFileName(SmsRecycleBin)};
        fs::remove(bin.file());
        if (c.binThere) {
            ASSERT_TRUE(appendSMS2FolderFile(message("1", "deleted before"), bin).ok());
        }
        CSMSList shown;
        shown.Add(message("13800000000", "draft"));
        if (!c.takesAll)
            shown.Add(message("13900000000", "another"));
        ASSERT_TRUE(saveSMSFolderFile(shown, drafts).ok());
        const std::string draftsBefore = readWholeFile(drafts.file());
        const std::string binBefore = c.binThere ? readWholeFile(bin.file()) : std::string();

        std::optional<AtomicFileFailAfter> breaks;
        if (c.stop == Stop::ReadOnly)
            fs::permissions(drafts.file(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        if (c.stop == Stop::WriteFails)
            breaks.emplace(4);
        if (c.stop == Stop::RemovalRefused && !lockFolder(sourceFolder, true)) {
            ADD_FAILURE() << "the folder cannot be made to refuse a removal here";
            continue;
        }
        RecordedErrors box;
        const SmsFileResult r = moveSMSRecords(shown, {1}, {shown.GetAt(0)}, drafts, &bin, &box);
        breaks.reset();
        if (c.stop == Stop::RemovalRefused) {
            ASSERT_TRUE(lockFolder(sourceFolder, false));
        }
        if (c.stop == Stop::ReadOnly)
            fs::permissions(drafts.file(), fs::perms::owner_write, fs::perm_options::add);

        CSMSList inBin, inDrafts;
        loadSMSFolderFile(inBin, bin);
        loadSMSFolderFile(inDrafts, drafts);
        if (c.stop == Stop::None) {
            EXPECT_TRUE(r.ok());
            ASSERT_EQ(c.binThere ? 2 : 1, inBin.GetCount());
            EXPECT_EQ("draft", inBin.GetAt(inBin.GetCount() - 1)->GetField(CSMSRecord::Content));
            EXPECT_EQ(c.takesAll, !fs::exists(drafts.file()));
            ASSERT_EQ(c.takesAll ? 0 : 1, inDrafts.GetCount());
        } else {
            EXPECT_FALSE(r.ok());
            if (c.stop != Stop::RemovalRefused) {
                EXPECT_EQ("保存文件夹{[草稿箱]}中短信到文件{" + drafts.fileName +
                              "}时出错!\n原因: " +
                              (c.stop == Stop::ReadOnly ? "无法写入文件(没有访问权限)"
                                                        : "写入文件时出错(磁盘空间不足)"),
                          r.message);
            } else {
                EXPECT_EQ(std::vector<std::string>{"删除文件[" + gbkFromPath(drafts.file()) +
                                                   "]时出错: 没有访问权限."},
                          box.texts);
            }
            EXPECT_EQ(draftsBefore, readWholeFile(drafts.file()));
            EXPECT_EQ(c.binThere, fs::exists(bin.file()));
            if (c.binThere) {
                EXPECT_EQ(binBefore, readWholeFile(bin.file()));
            }
        }
        // Nothing left beside the files.
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_TRUE(e.path() == sourceFolder || e.path() == bin.file()) << e.path();
        fs::remove_all(sourceFolder);
    }
}

} // namespace
