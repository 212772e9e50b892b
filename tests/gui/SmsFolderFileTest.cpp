// The SMS folder files: append, append a list, replace, delete and read.
#include "sms/SmsFolderFile.h"
#include "data/DataHelpers.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

CSMSRecord message(const char* mobiles, const char* content) {
    // Direction and time are fixed, so records differ only by mobiles and content.
    CSMSRecord r;
    r.SetField(CSMSRecord::Mobiles, mobiles);
    r.SetField(CSMSRecord::Content, content);
    r.SetField(CSMSRecord::Direction, "发送");
    r.SetField(CSMSRecord::Time, "20110321093000");
    return r;
}

struct SmsFolderFileTest : ::testing::Test {
    TempDir dir;
    // A fresh temporary directory per test. The outbox file is that directory joined with the
    // system file name plus ".sys".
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
    // The content's CR LF is stored as the escape \0d0a inside quotes, so one record stays on one
    // line ending in CR LF. Empty fields leave adjacent commas.
    EXPECT_EQ("13800000000,,\"a\\0d0ab\",发送,,20110321093000,,\r\n", readWholeFile(outbox.file()));
    ASSERT_TRUE(appendSMS2FolderFile(message("13900000000", "c"), outbox).ok());

    CSMSList back;
    // Loading returns the number of records read, here 2.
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
    // Removes the record with uid 1, the first one added, so only b remains to be saved.
    list.RemoveByUID(1);
    ASSERT_TRUE(saveSMSFolderFile(list, outbox).ok());
    CSMSList back;
    ASSERT_EQ(1, loadSMSFolderFile(back, outbox));
    EXPECT_EQ("b", back.GetAt(0)->GetField(CSMSRecord::Content));

    CSMSList empty;
    ASSERT_TRUE(saveSMSFolderFile(empty, outbox).ok());
    // Saving an empty list deletes the folder's file instead of writing an empty one.
    EXPECT_FALSE(std::filesystem::exists(outbox.file()));
    // The file of an empty folder is gone already: no error either.
    EXPECT_TRUE(saveSMSFolderFile(empty, outbox).ok());
    // A missing file loads as 0 records rather than an error.
    EXPECT_EQ(0, loadSMSFolderFile(back, outbox));
}

TEST_F(SmsFolderFileTest, FailuresNameTheFolderAndFile) {
    // A folder where the file should be: nothing can be opened or written.
    std::filesystem::create_directory(outbox.file());
    SmsFileResult r = appendSMS2FolderFile(message("1", "a"), outbox);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(std::string::npos,
              r.message.find("打开文件夹{[发件箱]}对应的文件{" + outbox.fileName + "}时出错!"));
    CSMSList list;
    list.Add(message("1", "a"));
    EXPECT_FALSE(saveSMSFolderFile(list, outbox).ok());
    std::string error;
    // Loading reports failure through the kOpenError count and fills the optional error text.
    EXPECT_EQ(CSMSList::kOpenError, loadSMSFolderFile(list, outbox, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
