#include "data/SMSRecord.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Fields = std::array<std::string, g_smsFieldCount>;

CSMSRecord makeRecord(const Fields& fields) {
    CSMSRecord record;
    for (int i = 0; i < g_smsFieldCount; ++i) {
        record.SetField(i, fields[i]);
    }
    return record;
}

Fields fieldsOf(const CSMSRecord& record) {
    Fields fields;
    for (int i = 0; i < g_smsFieldCount; ++i) {
        fields[i] = record.GetField(i);
    }
    return fields;
}

TEST(SmsRecordTest, StateAndSourceSlots) {
    EXPECT_EQ(6, CSMSRecord::State);
    EXPECT_EQ(7, CSMSRecord::Source);
    EXPECT_STREQ("状态", g_smsFieldCaptions[CSMSRecord::State]);
    EXPECT_STREQ("来源", g_smsFieldCaptions[CSMSRecord::Source]);
}

TEST(SmsRecordTest, FormatLine) {
    struct Case {
        Fields fields;
        std::string line;
    };
    const Case cases[] = {
        {{"13800000000", "张三", "Hi", "发送", "dub2", "20110325093000", "", "手工"},
         "13800000000,张三,Hi,发送,dub2,20110325093000,,手工"},
        // Only the field that needs it is quoted; empty fields stay bare.
        {{"1", "n", "Hi, there", "发送", "", "", "", ""}, "1,n,\"Hi, there\",发送,,,,"},
        {{"", "", "a\r\nb", "", "", "", "", ""}, ",,\"a\\0d0ab\",,,,,"},
        {{"", "", "\"yes\"", "", "", "", "", ""}, ",,\"\"\"yes\"\"\",,,,,"},
        // Lone CR and LF take the same escape as CR LF: the line never breaks.
        {{"", "", "a\rb\nc\r\r\nd", "", "", "", "", ""}, ",,\"a\\0d0ab\\0d0ac\\0d0a\\0d0ad\",,,,,"},
        // Fields are trimmed before the quoting decision.
        {{" 1 ", "\tx\r\n", "", "", "", "", "", ""}, "1,x,,,,,,"},
    };
    for (const Case& c : cases) {
        std::string line = "old";
        EXPECT_EQ(static_cast<int>(c.line.size()), makeRecord(c.fields).FormatLine(line));
        EXPECT_EQ(c.line, line);
    }
}

TEST(SmsRecordTest, ParseLine) {
    const Fields old = {"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7"};
    struct Case {
        std::string line;
        int result;
        Fields fields;
    };
    const Case cases[] = {
        {"", 0, old},
        {"13800000000,张三,Hi,发送,dub2,20110325093000,,手工",
         9,
         {"13800000000", "张三", "Hi", "发送", "dub2", "20110325093000", "", "手工"}},
        {"a,,\"x\"\"y\"", 4, {"a", "", "x\"y", "o3", "o4", "o5", "o6", "o7"}},
        {"  a b  ,c", 3, {"a b", "c", "o2", "o3", "o4", "o5", "o6", "o7"}},
        {"1,2,3,4,5,6,7,8,9,10", 9, {"1", "2", "3", "4", "5", "6", "7", "8"}},
        {"\"a\\0d0ab\",x\\0d0ay", 3, {"a\r\nb", "x\r\ny", "o2", "o3", "o4", "o5", "o6", "o7"}},
        // Unclosed quotes run to the end; text after a closing quote stays in the piece.
        {"\"a,b", 2, {"a,b", "o1", "o2", "o3", "o4", "o5", "o6", "o7"}},
        {"\"a\"b\"c,d", 3, {"ab\"c", "d", "o2", "o3", "o4", "o5", "o6", "o7"}},
        {"a\"b,", 3, {"a\"b", "", "o2", "o3", "o4", "o5", "o6", "o7"}},
    };
    for (const Case& c : cases) {
        CSMSRecord record = makeRecord(old);
        EXPECT_EQ(c.result, record.ParseLine(c.line)) << c.line;
        EXPECT_EQ(c.fields, fieldsOf(record)) << c.line;
    }
}

TEST(SmsRecordTest, FormatThenParseGivesFieldsBack) {
    const Fields cases[] = {
        {"13800000000;13912345678", "张三;李四", "Hi, \"there\"\r\nbye", "发送", "dub2-77",
         "20110325093000", "成功", "手工"},
        {"", "", "", "", "", "", "", ""},
        {"a", "b\tc", ",", "\"", "x  y", "", "", "z"},
    };
    for (const Fields& fields : cases) {
        std::string line;
        makeRecord(fields).FormatLine(line);
        CSMSRecord back;
        EXPECT_EQ(9, back.ParseLine(line));
        EXPECT_EQ(fields, fieldsOf(back)) << line;
    }
}

TEST(SmsRecordTest, MatchKeyword) {
    const CSMSRecord message =
        makeRecord({"138-0000-0000;13912345678", "张三;Li Si", "Meeting at 9", "发送", "dub2-77",
                    "20110325093000", "成功", "手工"});
    struct Case {
        const char* keyword;
        int scope;
        int expected;
    };
    const Case cases[] = {
        {"8000", 1, 1},       // digits of one number, dashes ignored
        {" 138-0000 ", 1, 1}, // the keyword is reduced to its digits
        {"0013912", 1, 0},    // digits spanning two numbers
        {"abc", 1, 0},        // no digit: no number can match
        {"li si", 2, 1},      // names, case ignored
        {"meeting", 2, 0},    // not in the names
        {"MEETING AT", 3, 1}, // content
        {"发送", 4, 1},         {"DUB2", 5, 1}, {"201103", 6, 1},
        {"成功", 7, 1},                                      // state is field 6
        {"手工", 8, 1},                                      // source is field 7
        {"手工", 7, 0},         {"成功", 8, 0}, {"9", 0, 1}, // any field
        {"13800000000", 0, 1},  // any scope also reads the numbers' digits
        {"1380000-0000", 0, 0}, // ... but with the keyword as typed
        {"nothing", 0, 0},      {"  ", 0, 0},   {"", 3, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, message.MatchKeyword(c.keyword, c.scope))
            << c.keyword << " scope " << c.scope;
    }
    const CSMSRecord empty;
    EXPECT_EQ(0, empty.MatchKeyword("1", 1));
    EXPECT_EQ(0, empty.MatchKeyword("x", 0));
}

TEST(SmsRecordTest, CopyTakesTextsButNotNumber) {
    CSMSRecord record = makeRecord({"1", "2", "3", "4", "5", "6", "7", "8"});
    record.SetUID(42);
    const CSMSRecord copy(record);
    EXPECT_EQ(0, copy.GetUID());
    EXPECT_EQ(fieldsOf(record), fieldsOf(copy));
    record.Clear();
    EXPECT_EQ(42, record.GetUID());
    EXPECT_EQ(Fields{}, fieldsOf(record));
}

TEST(SmsListTest, NumbersAndLookups) {
    CSMSList list;
    const CSMSRecord record = makeRecord({" 138 ", "\t张三", "", "", "", "", "", "手工\r\n"});
    EXPECT_EQ(1, list.Add(record, -1));
    EXPECT_EQ(7, list.Add(record, 7));
    EXPECT_EQ(7, list.Add(record, 3));
    EXPECT_EQ(8, list.Add(record, -1));
    ASSERT_EQ(4, list.GetCount());
    EXPECT_EQ("138", list.GetAt(0)->GetField(CSMSRecord::Mobiles));
    EXPECT_EQ("张三", list.GetAt(0)->GetField(CSMSRecord::Names));
    EXPECT_EQ("手工", list.GetAt(0)->GetField(CSMSRecord::Source));
    EXPECT_EQ(nullptr, list.GetAt(4));
    EXPECT_EQ(nullptr, list.GetAt(-1));
    EXPECT_EQ(list.GetAt(2), list.FindByUID(3));
    EXPECT_EQ(1, list.RemoveByUID(3));
    EXPECT_EQ(0, list.RemoveByUID(3));
    EXPECT_EQ(nullptr, list.FindByUID(3));
    EXPECT_EQ(3, list.GetCount());

    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(1, list.Add(record, -1));

    // Many at once, as a select-all takes them: found in the order asked,
    // removed in one pass with the others in their order.
    for (int i = 0; i < 4; ++i)
        list.Add(record, -1);
    EXPECT_EQ((std::vector<const CSMSRecord*>{list.GetAt(3), nullptr, list.GetAt(1)}),
              list.FindByUIDs({4, 9, 2}));
    EXPECT_EQ(2, list.RemoveByUIDs({2, 4, 9}));
    std::vector<int> left;
    for (int i = 0; i < list.GetCount(); ++i)
        left.push_back(list.GetAt(i)->GetUID());
    EXPECT_EQ((std::vector<int>{1, 3, 5}), left);
}

TEST(SmsListTest, AwkwardMessagesSurviveTheFile) {
    TempDir dir;
    const fs::path file = dir.path() / "box.sms";
    std::string longText(10000, 'x');
    const std::string awkward = "a\rb\nc,d\"";
    longText.replace(100, awkward.size(), awkward);
    for (size_t i = 200; i + 2 < longText.size(); i += 997) {
        longText.replace(i, 2, "张");
    }
    CSMSList list;
    list.Add(makeRecord(
        {"13800000000", "张三", longText, "发送", "dub2", "20110325093000", "", "手工"}));
    list.Add(makeRecord({"139", "李四", "second", "草稿", "", "", "", ""}));
    const int written = list.SaveToFile(file);
    const std::string data = readWholeFile(file);
    EXPECT_EQ(static_cast<int>(data.size()), written);
    EXPECT_EQ(2, std::count(data.begin(), data.end(), '\n'));

    CSMSList back;
    ASSERT_EQ(2, back.LoadFromFile(file));
    std::string expected = longText;
    expected.replace(100, awkward.size(), "a\r\nb\r\nc,d\""); // line breaks come back as CR LF
    const std::string& content = back.GetAt(0)->GetField(CSMSRecord::Content);
    EXPECT_EQ(expected.size(), content.size());
    EXPECT_TRUE(expected == content)
        << "first difference at "
        << std::mismatch(expected.begin(), expected.end(), content.begin(), content.end()).first -
               expected.begin();
    EXPECT_EQ("手工", back.GetAt(0)->GetField(CSMSRecord::Source));
    EXPECT_EQ("", back.GetAt(0)->GetField(CSMSRecord::State));
    EXPECT_EQ("second", back.GetAt(1)->GetField(CSMSRecord::Content));

    // Loading again appends and numbers on.
    EXPECT_EQ(2, back.LoadFromFile(file));
    EXPECT_EQ(4, back.GetCount());
    EXPECT_EQ(4, back.GetAt(3)->GetUID());
}

TEST(SmsListTest, LoadSkipsBlankLinesAndTakesBareLineEnds) {
    TempDir dir;
    const fs::path file = dir.path() / "old.sms";
    writeWholeFile(file, "1,a,x\r\n\r\n   \r\n2,b,y\n3,c,z");
    CSMSList list;
    ASSERT_EQ(3, list.LoadFromFile(file));
    EXPECT_EQ("z", list.GetAt(2)->GetField(CSMSRecord::Content));
    EXPECT_EQ(3, list.GetAt(2)->GetUID());
}

// A read that keeps only some messages (a search over a folder) hands the
// test each message as the list holds it, and keeps exactly those, in order:
// a line with fewer fields after a longer one carries nothing over.
TEST(SmsListTest, AFilteredReadKeepsTheMessagesItTakesAsAFullReadHoldsThem) {
    TempDir dir;
    const fs::path file = dir.path() / "box.sms";
    writeWholeFile(file, "138,张三,\"  one\\0d0atwo \",发送,x,20110321093000,,手工\r\n"
                         "139,李四,skip me\r\n"
                         "137,,\"three \"\r\n");
    CSMSList all;
    ASSERT_EQ(3, all.LoadFromFile(file));
    std::vector<std::string> seen;
    CSMSList kept;
    ASSERT_EQ(2, kept.LoadFromFile(file, nullptr, {}, [&](const CSMSRecord& r) {
        seen.push_back(r.GetField(CSMSRecord::Content));
        return r.GetField(CSMSRecord::Content) != "skip me";
    }));
    EXPECT_EQ((std::vector<std::string>{"one\r\ntwo", "skip me", "three"}), seen);
    ASSERT_EQ(2, kept.GetCount());
    for (int k = 0, a = 0; k < 2; ++k, a += 2) {
        EXPECT_EQ(k + 1, kept.GetAt(k)->GetUID());
        for (int f = 0; f < g_smsFieldCount; ++f)
            EXPECT_EQ(all.GetAt(a)->GetField(f), kept.GetAt(k)->GetField(f)) << k << " " << f;
    }
}

// A folder's file opens for writing as well as reading, since its messages
// are written back to it: one that does not is not read, and the list stays
// as it was. A program running from the file keeps everyone from writing it,
// root included; the permission bits bind all but root.
TEST(SmsListTest, FileThatDoesNotOpenForWritingIsNotRead) {
    TempDir dir;
    const fs::path busy = dir.path() / "busy.sys";
    fs::copy_file("/bin/sleep", busy);
    fs::permissions(busy, fs::perms::owner_all, fs::perm_options::add);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl(busy.c_str(), "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const fs::path exe = "/proc/" + std::to_string(child) + "/exe";
    bool running = false;
    for (int i = 0; i < 400 && !running; ++i) {
        std::error_code ec;
        running = fs::read_symlink(exe, ec) == busy;
        if (!running)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!running) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "no program runs from the temporary folder here";
    }
    CSMSList list;
    list.Add(makeRecord({"1", "", "", "", "", "", "", ""}));
    std::string error;
    EXPECT_EQ(CSMSList::kOpenError, list.LoadFromFile(busy, &error));
    EXPECT_EQ("无法打开文件(文件正被使用)", error);
    EXPECT_EQ(1, list.GetCount());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    const fs::path readOnly = dir.path() / "ro.sms";
    writeWholeFile(readOnly, "1,a,x\r\n");
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (::geteuid() != 0) {
        EXPECT_EQ(CSMSList::kOpenError, list.LoadFromFile(readOnly));
    }
}

TEST(SmsListTest, FileErrors) {
    TempDir dir;
    CSMSList list;
    std::string error;
    EXPECT_EQ(CSMSList::kOpenError, list.LoadFromFile(dir.path() / "missing.sms", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(CSMSList::kOpenError, list.LoadFromFile(dir.path()));
    EXPECT_EQ(0, list.GetCount());

    list.Add(makeRecord({"1", "", "", "", "", "", "", ""}));
    error.clear();
    RecordedErrors box;
    EXPECT_EQ(CSMSList::kCreateError,
              list.SaveToFile(dir.path() / "no" / "such.sms", &error, &box));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(box.texts.empty());
    // A write that breaks off shows the framework's box before its code.
    const fs::path file = dir.path() / "full.sms";
    {
        AtomicFileFailAfter full(3);
        EXPECT_EQ(CSMSList::kWriteError, list.SaveToFile(file, nullptr, &box));
    }
    EXPECT_EQ(std::vector<std::string>{"写入文件[" + gbkFromPath(file) + "]时出错: 磁盘空间不足."},
              box.texts);
    EXPECT_FALSE(fs::exists(file));
}

TEST(SmsListTest, SaveReplacesWholeFileAndKeepsEmptyListsAway) {
    TempDir dir;
    const fs::path file = dir.path() / "box.sms";
    writeWholeFile(file, "old content that is longer than the new one\r\n");

    CSMSList empty;
    EXPECT_EQ(0, empty.SaveToFile(file));
    EXPECT_EQ("old content that is longer than the new one\r\n", readWholeFile(file));

    CSMSList list;
    list.Add(makeRecord({"1", "a", "", "", "", "", "", ""}));
    EXPECT_EQ(11, list.SaveToFile(file));
    EXPECT_EQ("1,a,,,,,,\r\n", readWholeFile(file));
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

} // namespace
