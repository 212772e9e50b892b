// SMS folder files written by a process that is killed at any moment: each
// file holds its old content or its new one, never a cut line, and after the
// next start a move leaves its messages in exactly one folder.
#include "platform/AtomicFile.h"
#include "sms/core/SMSFolderFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

CSMSRecord message(int i) {
    CSMSRecord r;
    r.SetField(CSMSRecord::Mobiles, "13800000000");
    r.SetField(CSMSRecord::Content, "短信" + std::to_string(i));
    r.SetField(CSMSRecord::Direction, "发送");
    r.SetField(CSMSRecord::Time, "20110321093000");
    return r;
}

void fillList(CSMSList& list, int count) {
    for (int i = 0; i < count; ++i)
        list.Add(message(i), -1);
}

// How many whole copies of the count messages, in order, the file holds;
// -1 when it holds anything else (a cut line, a part of a copy).
int wholeCopies(const fs::path& file, int count) {
    std::error_code ec;
    if (!fs::exists(file, ec))
        return 0;
    const std::string data = readWholeFile(file);
    if (!data.empty() && data.back() != '\n')
        return -1;
    CSMSList back;
    if (back.LoadFromFile(file) < 0 || back.GetCount() % count != 0)
        return -1;
    for (int i = 0; i < back.GetCount(); ++i)
        if (back.GetAt(i)->GetField(CSMSRecord::Content) != "短信" + std::to_string(i % count))
            return -1;
    return back.GetCount() / count;
}

// Runs body in a child process and kills it after a random time within
// window; repeats until fifteen kills, checking after each one. A slow
// machine (a sanitizer build on two cores) gets four minutes for them.
template <class Body, class Check>
int killRepeatedly(std::chrono::microseconds window, Body body, Check check) {
    std::mt19937 rng(std::random_device{}());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    int kills = 0;
    for (int round = 0; round < 30 && kills < 15 && std::chrono::steady_clock::now() < deadline;
         ++round) {
        const pid_t child = ::fork();
        if (child < 0)
            return kills;
        if (child == 0) {
            body();
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % window.count()));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFSIGNALED(status))
            ++kills;
        check(round);
        if (::testing::Test::HasFatalFailure())
            break;
    }
    return kills;
}

template <class F>
std::chrono::microseconds timeOf(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::max(std::chrono::microseconds(1000),
                    std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start));
}

// A file as a move's note names it: the path in hex, then present, device,
// inode and size, of the name itself or (follow) of the file a link ends at.
std::string hexOf(const fs::path& file) {
    std::string hex;
    for (unsigned char c : file.native()) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string notedLine(const fs::path& file, bool follow = true) {
    struct stat st {};
    EXPECT_EQ(0, follow ? ::stat(file.c_str(), &st) : ::lstat(file.c_str(), &st));
    return hexOf(file) + " 1 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + "\n";
}

constexpr int kMessages = 5000;
constexpr int kBatch = 2000;

TEST(SmsFolderCrashTest, KilledAppendsLeaveWholeCopiesOnly) {
    TempDir dir;
    const SmsFolderRef folder{dir.path(), "客户", "kehu0001"};
    CSMSList batch;
    fillList(batch, kBatch);
    const auto once = timeOf([&] { ASSERT_TRUE(appendSMSList2FolderFile(batch, folder).ok()); });
    fs::remove(folder.file());

    const int kills = killRepeatedly(
        once * 5,
        [&] {
            for (;;)
                appendSMSList2FolderFile(batch, folder);
        },
        [&](int round) {
            ASSERT_GE(wholeCopies(folder.file(), kBatch), 0) << "round " << round;
            // The next message filed there is a line of its own.
            const int before = wholeCopies(folder.file(), kBatch);
            ASSERT_TRUE(appendSMSList2FolderFile(batch, folder).ok());
            ASSERT_EQ(before + 1, wholeCopies(folder.file(), kBatch)) << "round " << round;
            fs::remove(folder.file());
        });
    EXPECT_GE(kills, 10);
}

TEST(SmsFolderCrashTest, KilledMovesNeverLoseMessages) {
    TempDir dir;
    const SmsFolderRef a{dir.path(), "[发件箱]", smsSystemFileName(SmsOutbox)};
    const SmsFolderRef b{dir.path(), "客户", "kehu0001"};
    auto move = [](const SmsFolderRef& from, const SmsFolderRef& to) {
        CSMSList taken;
        if (loadSMSFolderFile(taken, from) < 0)
            return;
        // As the move command does: into the target first, then out of the source.
        std::unordered_set<int> numbers;
        std::vector<const CSMSRecord*> records;
        for (int i = 0; i < taken.GetCount(); ++i) {
            numbers.insert(taken.GetAt(i)->GetUID());
            records.push_back(taken.GetAt(i));
        }
        moveSMSRecords(taken, numbers, records, from, &to);
    };
    CSMSList all;
    fillList(all, kMessages);
    ASSERT_TRUE(saveSMSFolderFile(all, a).ok());
    const auto once = timeOf([&] { move(a, b); });
    move(b, a);

    const int kills = killRepeatedly(
        once * 4,
        [&] {
            for (;;) {
                move(a, b);
                move(b, a);
            }
        },
        [&](int round) {
            // The next start puts a cut move right, then clears what the
            // killed writes left.
            finishCutSMSMove(dir.path());
            const int inA = wholeCopies(a.file(), kMessages);
            const int inB = wholeCopies(b.file(), kMessages);
            ASSERT_TRUE(inA == 0 || inA == 1) << "round " << round << ": " << inA;
            ASSERT_TRUE(inB == 0 || inB == 1) << "round " << round << ": " << inB;
            ASSERT_EQ(inA + inB, 1) << "round " << round << ": the messages are in "
                                    << (inA + inB == 0 ? "neither folder" : "both folders");
            removeStaleTemporaryFiles(dir.path(), std::chrono::system_clock::now());
            for (const auto& e : fs::directory_iterator(dir.path()))
                ASSERT_TRUE(e.path() == a.file() || e.path() == b.file()) << e.path();
            // Back to the start: every message in a.
            if (inA == 0)
                move(b, a);
            else
                fs::remove(b.file());
        });
    EXPECT_GE(kills, 10);
}

// A move or delete killed right before each of its writes in turn (the note,
// the target, the source, the note's removal), then a start on what it left:
// every message is in exactly one of the two folders. Once the target has
// taken the messages the start finishes the move; when the source's new
// content is gone by then, it takes the move back and the target is as it was.
TEST(SmsFolderCrashTest, AStartAfterAKilledMoveShowsEveryMessageInOneFolder) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool takesAll; // the source is left empty: its file goes
        bool binThere;
        bool newSourceSwept; // the source's new content gone before the start
    } cases[] = {
        {"one of three into a bin with messages", false, true, false},
        {"every message into no bin yet", true, false, false},
        {"one of three, the source's new content gone", false, true, true},
        {"one of three into no bin yet, the new content gone", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool finished = false;
        for (int n = 1; !finished && n < 10; ++n) {
            SCOPED_TRACE("killed before write " + std::to_string(n));
            TempDir dir;
            const SmsFolderRef outbox{dir.path(), "[发件箱]", smsSystemFileName(SmsOutbox)};
            const SmsFolderRef bin{dir.path(), "[回收站]", smsSystemFileName(SmsRecycleBin)};
            CSMSList shown;
            fillList(shown, c.takesAll ? 1 : 3);
            ASSERT_TRUE(saveSMSFolderFile(shown, outbox).ok());
            if (c.binThere) {
                ASSERT_TRUE(appendSMS2FolderFile(message(100), bin).ok());
            }
            const std::string outboxBefore = readWholeFile(outbox.file());
            const std::string binBefore = readWholeFile(bin.file());

            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                AtomicFileExitAt exitAt(n, 77);
                const bool ok = moveSMSRecords(shown, {1}, {shown.GetAt(0)}, outbox, &bin).ok();
                ::_exit(ok ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 77) << code;
            finished = code == 0;

            // The next start: the cut move first, then the sweep of what
            // killed writes left.
            const bool targetTook = readWholeFile(bin.file()) != binBefore;
            const bool sourceGaveUp =
                !fs::exists(outbox.file()) || readWholeFile(outbox.file()) != outboxBefore;
            if (c.newSourceSwept && !finished)
                removeStaleTemporaryFiles(dir.path(), std::chrono::system_clock::now(),
                                          outbox.fileName + ".sys");
            finishCutSMSMove(dir.path());
            removeStaleTemporaryFiles(dir.path(), std::chrono::system_clock::now());

            CSMSList inOutbox, inBin;
            ASSERT_GE(loadSMSFolderFile(inOutbox, outbox), 0);
            ASSERT_GE(loadSMSFolderFile(inBin, bin), 0);
            std::map<std::string, int> seen;
            for (const CSMSList* list : {&inOutbox, &inBin})
                for (int i = 0; i < list->GetCount(); ++i)
                    ++seen[list->GetAt(i)->GetField(CSMSRecord::Content)];
            EXPECT_EQ(shown.GetCount() + (c.binThere ? 1 : 0), static_cast<int>(seen.size()));
            for (const auto& [content, times] : seen)
                EXPECT_EQ(1, times) << content;
            const bool moved =
                inBin.GetCount() > 0 &&
                inBin.GetAt(inBin.GetCount() - 1)->GetField(CSMSRecord::Content) == "短信0";
            if (finished || sourceGaveUp || (targetTook && !c.newSourceSwept)) {
                EXPECT_TRUE(moved);
                EXPECT_EQ(c.takesAll, !fs::exists(outbox.file()));
            } else {
                EXPECT_FALSE(moved);
                EXPECT_EQ(outboxBefore, readWholeFile(outbox.file()));
                EXPECT_EQ(c.binThere, fs::exists(bin.file()));
                EXPECT_EQ(binBefore, readWholeFile(bin.file()));
            }
            // Nothing else is left: no note, no temporary file.
            for (const auto& e : fs::directory_iterator(dir.path()))
                EXPECT_TRUE(e.path() == outbox.file() || e.path() == bin.file()) << e.path();
        }
        EXPECT_TRUE(finished);
    }
}

// The note names what a start cuts or removes: one naming files outside the
// SMS folder (a data folder shared with someone who planted it) touches none
// of them, though their identities and sizes match.
TEST(SmsFolderCrashTest, ANoteNamingFilesOutsideTheFolderChangesNothing) {
    TempDir sms, elsewhere;
    const fs::path target = elsewhere.path() / "thesis.txt";
    const fs::path source = elsewhere.path() / "notes.txt";
    writeWholeFile(target, "chapter one");
    writeWholeFile(source, "keep me");
    auto noted = [](const fs::path& file) {
        struct stat st {};
        EXPECT_EQ(0, ::stat(file.c_str(), &st));
        std::string hex;
        for (unsigned char c : file.native()) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex + " 1 " + std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
               std::to_string(st.st_size) + "\n";
    };
    // By its identities: the target took the messages, the source still
    // holds them and goes (no new content), the target had been empty.
    std::string note = "velmoran sms move 1\n";
    note += "target-old " + noted(target).replace(noted(target).rfind(' ') + 1, 100, "0\n");
    note += "target-new " + noted(target);
    note += "source-old " + noted(source);
    note += "source-new - 0 0 0 0\nend\n";
    writeWholeFile(sms.path() / "smsmove.jnl", note);

    finishCutSMSMove(sms.path());

    EXPECT_EQ("chapter one", readWholeFile(target));
    EXPECT_EQ("keep me", readWholeFile(source));
    EXPECT_FALSE(fs::exists(sms.path() / "smsmove.jnl"));
}

// The note is the program's own file: a link left at its name (planted in a
// shared data folder, or made by hand) is replaced, and the file it points
// to keeps its bytes.
TEST(SmsFolderCrashTest, AMoveNeverWritesItsNoteThroughALink) {
    TempDir sms, elsewhere;
    const fs::path notes = elsewhere.path() / "notes.txt";
    writeWholeFile(notes, "IMPORTANT NOTES\n");
    fs::create_symlink(notes, sms.path() / "smsmove.jnl");
    const SmsFolderRef outbox{sms.path(), "[发件箱]", smsSystemFileName(SmsOutbox)};
    const SmsFolderRef bin{sms.path(), "[回收站]", smsSystemFileName(SmsRecycleBin)};
    CSMSList shown;
    fillList(shown, 3);
    ASSERT_TRUE(saveSMSFolderFile(shown, outbox).ok());
    ASSERT_TRUE(appendSMS2FolderFile(message(100), bin).ok());

    EXPECT_TRUE(moveSMSRecords(shown, {1}, {shown.GetAt(0)}, outbox, &bin).ok());

    EXPECT_EQ("IMPORTANT NOTES\n", readWholeFile(notes));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sms.path() / "smsmove.jnl")));
    CSMSList inOutbox, inBin;
    ASSERT_EQ(2, loadSMSFolderFile(inOutbox, outbox));
    ASSERT_EQ(2, loadSMSFolderFile(inBin, bin));
    EXPECT_EQ("短信0", inBin.GetAt(1)->GetField(CSMSRecord::Content));
}

// A note naming a name in the SMS folder that is a link to, or another name
// of, a file elsewhere: the start that takes the move back cuts nothing
// through it, whichever identity the note gives.
TEST(SmsFolderCrashTest, AStartCutsNoFileThroughALinkInTheFolder) {
    struct Case {
        const char* name;
        bool hardLink;
        bool notedAsLink; // the note gives the link's own identity
    } cases[] = {
        {"a link noted as the file it ends at", false, false},
        {"a link noted as itself", false, true},
        {"another name of the file", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir sms, elsewhere;
        const fs::path thesis = elsewhere.path() / "thesis.txt";
        writeWholeFile(thesis, "chapter one");
        const fs::path target = sms.path() / "(垃圾箱).sys";
        if (c.hardLink)
            fs::create_hard_link(thesis, target);
        else
            fs::create_symlink(thesis, target);
        const fs::path source = sms.path() / "(发件箱).sys";
        writeWholeFile(source, "keep me");
        // The target took the messages, the source still holds them, and its
        // new content is gone: the start would cut the target back to empty.
        const std::string targetNew = notedLine(target, !c.notedAsLink);
        std::string note = "velmoran sms move 1\n";
        note += "target-old " + targetNew.substr(0, targetNew.rfind(' ') + 1) + "0\n";
        note += "target-new " + targetNew;
        note += "source-old " + notedLine(source);
        note += "source-new " + hexOf(sms.path() / "(发件箱).sys.tmp-Gone01") + " 1 0 0 0\n";
        note += "end\n";
        writeWholeFile(sms.path() / "smsmove.jnl", note);

        finishCutSMSMove(sms.path());

        EXPECT_EQ("chapter one", readWholeFile(thesis));
        EXPECT_EQ("keep me", readWholeFile(source));
        EXPECT_FALSE(fs::exists(sms.path() / "smsmove.jnl"));
    }
}

} // namespace
