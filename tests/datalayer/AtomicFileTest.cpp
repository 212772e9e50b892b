// The one way files are replaced, and every writer that uses it: the store,
// the SMS folder files and the INI files (downloads: HttpDownloadTest).
#include "platform/AtomicFile.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/SMSRecord.h"
#include "data/StoreKeys.h"
#include "platform/PrivateProfile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Returns the names of the entries directly in dir, sorted, so that a test can compare a folder's
// whole contents in a fixed order and so notices any temporary file left behind.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the permission bits together with the setuid, setgid and sticky bits (07777) of p,
// following links. A failed stat gives 0, which no test expects as a mode.
unsigned modeOf(const fs::path& p) {
    struct stat info {};
    return ::stat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sets the time of the file (of a link itself, not its target) this far back.
void age(const fs::path& p, std::chrono::seconds by) {
    // Both the access time and the modification time are set to the same whole second.
    // AT_SYMLINK_NOFOLLOW ages a link itself, which lets a test make a link look stale while its
    // target keeps its own time.
    const auto then = std::chrono::system_clock::now() - by;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(then.time_since_epoch());
    const timespec times[2] = {{secs.count(), 0}, {secs.count(), 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW));
}

// The new files of a test are made under the usual umask.
class Umask {
public:
    // The umask belongs to the whole process, so it is swapped here and put back when the object
    // goes out of scope. Under the 022 mask a plain create would give 0644, so a result of 0600
    // shows that the writer chose the mode itself.
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// The temporary file lies in the target's own folder. The second block destroys an AtomicFile
// without calling commit: its temporary file goes away and the target keeps its last committed
// text.
TEST(AtomicFileTest, ReplacesWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path target = dir / "file.txt";
    writeWholeFile(target, "old");
    {
        AtomicFile file(target);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(target.parent_path(), file.temporaryPath().parent_path());
        EXPECT_TRUE(
            AtomicFile::isTemporaryName(file.temporaryPath().filename().string(), "file.txt"));
        ASSERT_TRUE(file.write(std::string_view("new ")));
        // Until the commit the old file stands.
        EXPECT_EQ("old", readWholeFile(target));
        ASSERT_TRUE(file.write(std::string_view("text")));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_EQ("new text", readWholeFile(target));
    EXPECT_EQ(std::vector<std::string>{"file.txt"}, namesIn(dir.path()));

    {
        AtomicFile dropped(target);
        ASSERT_TRUE(dropped.write(std::string_view("never")));
    }
    EXPECT_EQ("new text", readWholeFile(target));
    EXPECT_EQ(std::vector<std::string>{"file.txt"}, namesIn(dir.path()));
}

// There are three cases. A new file gets 0600 despite umask 022. An existing file made 0640 keeps
// that mode. With keepExistingMode false and newFileMode 0644 the file gets exactly 0644.
TEST(AtomicFileTest, NewFilesArePrivateAndExistingOnesKeepTheirMode) {
    const Umask usual(022);
    TempDir dir;
    const fs::path fresh = dir / "fresh";
    AtomicFile a(fresh);
    ASSERT_TRUE(a.write(std::string_view("x")) && a.commit());
    EXPECT_EQ(0600u, modeOf(fresh));

    const fs::path shared = dir / "shared";
    writeWholeFile(shared, "x");
    ::chmod(shared.c_str(), 0640);
    AtomicFile b(shared);
    ASSERT_TRUE(b.write(std::string_view("y")) && b.commit());
    EXPECT_EQ(0640u, modeOf(shared));

    const fs::path pub = dir / "public";
    AtomicFile c(pub, {.newFileMode = 0644, .keepExistingMode = false});
    ASSERT_TRUE(c.write(std::string_view("z")) && c.commit());
    EXPECT_EQ(0644u, modeOf(pub));
}

TEST(AtomicFileTest, FailureSeamStopsAfterTheGivenBytes) {
    TempDir dir;
    const fs::path target = dir / "file.txt";
    writeWholeFile(target, "old");
    {
        // Writes past 5 bytes in total fail with ENOSPC at Step::Write. The exact 5 bytes of
        // "12345" still pass, and "6" is the first to fail. After that failure commit fails too,
        // so "old" stands and no temporary is left.
        const AtomicFileFailAfter full(5);
        AtomicFile file(target);
        EXPECT_TRUE(file.write(std::string_view("12345")));
        EXPECT_FALSE(file.write(std::string_view("6")));
        EXPECT_EQ(ENOSPC, file.error());
        EXPECT_EQ(AtomicFile::Step::Write, file.failedStep());
        EXPECT_FALSE(file.errorText().empty());
        EXPECT_FALSE(file.commit());
    }
    EXPECT_EQ("old", readWholeFile(target));
    EXPECT_EQ(std::vector<std::string>{"file.txt"}, namesIn(dir.path()));
    // The seam ends with its scope.
    AtomicFile file(target);
    EXPECT_TRUE(file.write(std::string_view("123456")) && file.commit());
}

TEST(AtomicFileTest, ResolvesLinksAndRefusesLoops) {
    TempDir dir;
    fs::create_directories(dir / "real");
    fs::create_directories(dir / "links");
    writeWholeFile(dir / "real" / "data", "old");
    // This builds a chain of links: links/data points to hop, which points to ../real/data. The
    // temporary file must be made beside the final target in real, so that the rename replaces the
    // real file and both links survive unchanged.
    fs::create_symlink("../real/data", dir / "links" / "hop");
    fs::create_symlink("hop", dir / "links" / "data");
    AtomicFile file(dir / "links" / "data");
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(dir.path() / "real", fs::canonical(file.temporaryPath().parent_path()));
    ASSERT_TRUE(file.write(std::string_view("new")) && file.commit());
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "data"));
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "hop"));
    EXPECT_EQ("new", readWholeFile(dir / "real" / "data"));
    EXPECT_EQ((std::vector<std::string>{"data", "hop"}), namesIn(dir / "links"));
    EXPECT_EQ(std::vector<std::string>{"data"}, namesIn(dir / "real"));

    fs::create_symlink("loop2", dir / "loop1");
    fs::create_symlink("loop1", dir / "loop2");
    // Two links that point at each other never resolve, so opening fails with ELOOP and nothing is
    // created.
    AtomicFile loop(dir / "loop1");
    EXPECT_FALSE(loop.isOpen());
    EXPECT_EQ(ELOOP, loop.error());
}

TEST(AtomicFileTest, TemporaryNames) {
    struct Case {
        const char* name;
        const char* target;
        bool ours;
    };
    // A temporary name is the target name, then ".tmp-", then exactly six letters or digits. An
    // empty target accepts any front part. Five or seven characters, a dot among the six, or no
    // front part at all are rejected.
    const Case cases[] = {
        {"Velmoran.VD2.tmp-a1B2c3", "", true},
        {"Velmoran.VD2.tmp-a1B2c3", "Velmoran.VD2", true},
        {"Velmoran.VD2.tmp-a1B2c3", "Velmoran.INI", false},
        {"Velmoran.VD2.tmp-a1B2c", "", false},
        {"Velmoran.VD2.tmp-a1B2c3d", "", false},
        {"Velmoran.VD2.tmp-a1B.c3", "", false},
        {".tmp-a1B2c3", "", false},
        {"Velmoran.VD2", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ours, AtomicFile::isTemporaryName(c.name, c.target)) << c.name;
}

// A name as long as a folder takes is written as any other: its temporary
// name holds only the front of it.
TEST(AtomicFileTest, ATargetOfTheLongestNameIsWritten) {
    TempDir dir;
    // The suffix ".tmp-" plus six characters is 11 bytes. A name of 244 bytes plus the suffix is
    // exactly 255, the usual longest name, while 245 and 255 would overflow and must be shortened
    // to their front.
    for (const size_t length : {size_t{244}, size_t{245}, size_t{255}}) {
        const std::string name(length, 'n');
        AtomicFile file(dir / name);
        ASSERT_TRUE(file.isOpen()) << length << ": " << file.errorText();
        EXPECT_TRUE(AtomicFile::isTemporaryName(file.temporaryPath().filename().string(), name));
        // A different name of the same length does not match, so the shortened front still tells
        // targets apart.
        EXPECT_FALSE(AtomicFile::isTemporaryName(file.temporaryPath().filename().string(),
                                                 std::string(length, 'm')));
        ASSERT_TRUE(file.write(std::string_view("x")));
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(readWholeFile(dir / name), "x");
    }
    // Three targets and no leftover temporary files.
    EXPECT_EQ(namesIn(dir.path()).size(), 3u);
}

TEST(AtomicFileTest, StaleTemporaryFilesGoOthersStay) {
    TempDir dir;
    const auto hour = std::chrono::hours(1);
    for (const char* name : {"Velmoran.VD2.tmp-aaaaaa", "Velmoran.INI.tmp-bbbbbb",
                             "Velmoran.VD2.tmp-cccccc", "notes.txt", "Velmoran.VD2.tmp-dd"})
        writeWholeFile(dir / name, "x");
    // The cccccc file is never aged, so it is newer than startedAt, one minute ago. It counts as a
    // write of the running process and stays.
    for (const char* name :
         {"Velmoran.VD2.tmp-aaaaaa", "Velmoran.INI.tmp-bbbbbb", "notes.txt", "Velmoran.VD2.tmp-dd"})
        age(dir / name, hour);
    // A link with our name is not ours to follow or remove.
    TempDir elsewhere;
    writeWholeFile(elsewhere / "keep", "x");
    age(elsewhere / "keep", hour);
    fs::create_symlink(elsewhere / "keep", dir / "Velmoran.VD2.tmp-eeeeee");
    age(dir / "Velmoran.VD2.tmp-eeeeee", hour);

    const auto startedAt = std::chrono::system_clock::now() - std::chrono::minutes(1);
    // Given the target "Velmoran.INI", only bbbbbb matches and is removed.
    EXPECT_EQ(1, removeStaleTemporaryFiles(dir.path(), startedAt, "Velmoran.INI"));
    // With any target accepted, only aaaaaa goes. The dd file has too few characters, notes.txt is
    // no temporary name, and eeeeee is a link, so it stays and so does its target.
    EXPECT_EQ(1, removeStaleTemporaryFiles(dir.path(), startedAt));
    EXPECT_EQ((std::vector<std::string>{"Velmoran.VD2.tmp-cccccc", "Velmoran.VD2.tmp-dd",
                                        "Velmoran.VD2.tmp-eeeeee", "notes.txt"}),
              namesIn(dir.path()));
    EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

TEST(AtomicFileTest, ProcessStartTimeIsInThePast) {
    // The start time must not lie in the future and must fall within the past year.
    const auto started = processStartTime();
    EXPECT_LE(started, std::chrono::system_clock::now());
    EXPECT_GT(started, std::chrono::system_clock::now() - std::chrono::hours(24 * 365));
}

// ---------------------------------------------------------------- the writers

CCardFileHeader storeHeader() {
    // A store header with a user tag and a session key made from fixed test texts, enough for
    // save2File to write a store.
    CCardFileHeader h;
    initFileHeader(h);
    makeUserTag(h.userTag.data(), "tester", 6);
    makeSessionKey(h.sessionKey.data(), "secret", 6, h.userTag.data(), 4);
    return h;
}

// A writer as its callers see it: an empty text on success, else what it
// reported (writers that give no text report "failed").
struct Writer {
    const char* name;
    const char* fileName;
    // Gets a target path and a count of items to write. It returns an empty text on success, or
    // the failure text.
    std::function<std::string(const fs::path&, int size)> write;
};

std::string writeStore(const fs::path& path, int cards) {
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < cards; ++i) {
        CPersCard c;
        c.SetField(PF_NAME, "卡片" + std::to_string(i));
        c.SetField(PF_CARD_ID, "LD-" + std::to_string(10000 + i));
        pers.Add(c, -1);
    }
    // A failed save must come back as SaveCode::WriteFailed, and its detail is what the test
    // checks is not empty.
    const CardStoreSaveResult result = save2File(storeHeader(), pers, units, path);
    if (result.ok())
        return {};
    EXPECT_EQ(SaveCode::WriteFailed, result.code);
    return result.detail;
}

std::string writeSms(const fs::path& path, int messages) {
    CSMSList list;
    for (int i = 0; i < messages; ++i) {
        CSMSRecord r;
        r.SetField(CSMSRecord::Mobiles, "1380000" + std::to_string(1000 + i));
        r.SetField(CSMSRecord::Content, "短信内容" + std::to_string(i));
        list.Add(r, -1);
    }
    std::string error;
    // A negative result must be kWriteError, with the reason filled in through error.
    const int result = list.SaveToFile(path, &error);
    if (result >= 0)
        return {};
    EXPECT_EQ(CSMSList::kWriteError, result);
    return error;
}

std::string writeIni(const fs::path& path, int keys) {
    // The writeString calls are made while batch is alive. The outcome of the whole group is what
    // batch.commit() reports.
    profile::Batch batch(path);
    for (int i = 0; i < keys; ++i)
        profile::writeString(path, "Settings", "Key" + std::to_string(i), "值" + std::to_string(i));
    return batch.commit() ? std::string() : std::string("failed");
}

const Writer kWriters[] = {
    {"store", "Velmoran.VD2", writeStore},
    {"sms", "vmsystem.sms", writeSms},
    {"ini", "Velmoran.INI", writeIni},
};

TEST(AtomicFileWritersTest, AFailedWriteLeavesTheOldFileAndReportsIt) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const fs::path path = dir / w.fileName;
        ASSERT_EQ("", w.write(path, 2));
        const std::string old = readWholeFile(path);
        {
            // The limit allows the old file's size plus 10 bytes, which 200 items cannot fit into.
            // So the second write must fail partway through, while the first 2-item write made
            // before the limit succeeded.
            const AtomicFileFailAfter full(old.size() + 10);
            EXPECT_NE("", w.write(path, 200));
        }
        // A failed replace leaves the old bytes in place and no temporary beside them.
        EXPECT_EQ(old, readWholeFile(path));
        EXPECT_EQ(std::vector<std::string>{w.fileName}, namesIn(dir.path()));
    }
    // The INI cache forgets the edits that never reached the file.
    TempDir dir;
    const fs::path ini = dir / "Velmoran.INI";
    ASSERT_TRUE(profile::writeString(ini, "Settings", "Key", "old"));
    {
        // Three bytes cannot hold the section line, so the edit fails. The following read still
        // gives "old", which shows the cached value did not take the lost edit.
        const AtomicFileFailAfter full(3);
        EXPECT_FALSE(profile::writeString(ini, "Settings", "Key", "new"));
    }
    EXPECT_EQ("old", profile::getString(ini, "Settings", "Key", ""));
}

TEST(AtomicFileWritersTest, NewFilesArePrivateAndReplacedOnesKeepTheirMode) {
    const Umask usual(022);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const fs::path path = dir / w.fileName;
        ASSERT_EQ("", w.write(path, 2));
        // The first write makes a new file (0600 under umask 022). After chmod to 0640, the second
        // write replaces that file and must keep the 0640 mode.
        EXPECT_EQ(0600u, modeOf(path));
        ::chmod(path.c_str(), 0640);
        ASSERT_EQ("", w.write(path, 3));
        EXPECT_EQ(0640u, modeOf(path));
    }
}

TEST(AtomicFileWritersTest, ALinkStaysALinkAndItsTargetIsReplaced) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "real");
        const fs::path target = dir / "real" / w.fileName;
        const fs::path link = dir / "data" / w.fileName;
        ASSERT_EQ("", w.write(target, 2));
        const std::string old = readWholeFile(target);
        // The link in data points to ../real/<name>. Writing 5 items through the link must change
        // the real file, leave the link a link, and put no temporary file in either folder.
        fs::create_symlink(fs::path("..") / "real" / w.fileName, link);

        ASSERT_EQ("", w.write(link, 5));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_NE(old, readWholeFile(target));
        EXPECT_EQ(std::vector<std::string>{w.fileName}, namesIn(dir / "data"));
        EXPECT_EQ(std::vector<std::string>{w.fileName}, namesIn(dir / "real"));
    }
}

} // namespace
