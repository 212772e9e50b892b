// The SMS folder files: append, append a list, replace, delete and read.
#include "sms/core/SMSFolderFile.h"
#include "data/DataHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
    // A rewrite that cannot create its file is a failed save.
    EXPECT_EQ("保存文件夹{[发件箱]}中短信到文件{" + outbox.fileName + "}时出错!",
              saveSMSFolderFile(list, outbox).message);
    std::string error;
    EXPECT_EQ(CSMSList::kOpenError, loadSMSFolderFile(list, outbox, &error));
    EXPECT_EQ("无法打开文件(同名的文件夹已存在)", error);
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
        EXPECT_EQ("保存文件夹{[发件箱]}中短信到文件{" + outbox.fileName + "}时出错!",
                  saved.message);
        EXPECT_EQ(std::vector<std::string>{fileError}, box.texts);
    }
    EXPECT_EQ(before, readWholeFile(outbox.file()));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(dir.path()),
                               std::filesystem::directory_iterator()));
}

TEST_F(SmsFolderFileTest, AFolderFileOfAnySizeTakesTheNextMessage) {
    // An outbox kept for years outgrows what the folder view reads at once;
    // a sent message must still be filed there, after every byte it held.
    std::string old;
    const std::string line = "13800000000,,old,发送,,20110321093000,,\r\n";
    while (old.size() <= kMaxSmsFileBytes)
        old += line;
    writeWholeFile(outbox.file(), old);
    ASSERT_TRUE(appendSMS2FolderFile(message("13700000000", "next"), outbox).ok());
    const std::string after = readWholeFile(outbox.file());
    ASSERT_EQ(old.size() + line.size() + 1, after.size());
    EXPECT_EQ(0, after.compare(0, old.size(), old));
    EXPECT_EQ("13700000000,,next,发送,,20110321093000,,\r\n", after.substr(old.size()));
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

} // namespace
