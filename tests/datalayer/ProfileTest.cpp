#include "platform/PrivateProfile.h"
#include "tests/support/Deadline.h"
#include "tests/support/SealedFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

const fs::path kWindowsIni = fs::path(VELMORAN_TEST_DATA) / "ini" / "windows.ini";

class ProfileFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    // A test may take the write permission away; give it back for the clean-up.
    void TearDown() override {
        fs::permissions(m_dir.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    fs::path copyFixture(const std::string& name = "Velmoran.INI") {
        const fs::path p = m_dir / name;
        fs::copy_file(kWindowsIni, p);
        return p;
    }
    std::vector<std::string> dirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir.path()))
            names.push_back(e.path().filename().string());
        return names;
    }
    TempDir m_dir;
};

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

// The fixture holds CR LF lines, mixed-case names, quoted values, GBK text,
// comments, a key before any section, a line without '=', a duplicate key
// and a later duplicate of a section.
const ReadCase kReads[] = {
    {"GENERAL", "username", "张三"},
    {"general", "IFAUTOSTART", "1"},         // blanks around '=' and after the value
    {"General", "Quoted", "  带空格的值  "}, // quotes keep the inner blanks
    {"General", "Single", "single"},
    {"General", "Half", "\"open"}, // an unmatched quote stays
    {"General", "Empty", ""},      // present but empty: not the default
    {"General", "NoEquals line", "def"},
    {"General", "Dup", "first"},
    {"General", "Hidden", "def"}, // only in the second [general]
    {"General", "Orphan", "def"},
    {"", "Orphan", "def"},
    {"Personal Catalogue", "VALUE2", "朋友"},
    {" personal catalogue ", " Value1 ", "客户"},
    {"Missing", "UserName", "def"},
};

TEST(ProfileDocument, ReadsLikeTheSystemOnCrLfLfAndCrFiles) {
    const std::string crlf = readBytes(kWindowsIni);
    ASSERT_FALSE(crlf.empty());
    for (const std::string& bytes :
         {crlf, replaceAll(crlf, "\r\n", "\n"), replaceAll(crlf, "\r\n", "\r")}) {
        const profile::Document doc = profile::Document::parse(bytes);
        for (const ReadCase& c : kReads)
            EXPECT_EQ(c.expected, doc.getString(c.section, c.key, "def"))
                << c.section << "/" << c.key;
        EXPECT_EQ(bytes, doc.serialize());
    }
}

TEST(ProfileDocument, DefaultsAndBufferLimits) {
    const profile::Document doc = profile::Document::parse("[S]\r\nshort=abc\r\n");
    EXPECT_EQ("dflt", doc.getString("S", "none", "dflt  ")); // trailing blanks go
    EXPECT_EQ("ab", doc.getString("S", "short", "", 3));
    EXPECT_EQ("", doc.getString("S", "short", "", 1));
    EXPECT_EQ("", doc.getString("S", "short", "", 0));

    // 511 bytes at most through a 512-byte buffer, never half a character.
    const std::string chars = [] {
        std::string s;
        for (int i = 0; i < 300; ++i)
            s += "中";
        return s;
    }();
    for (const std::string& prefix : {std::string("a"), std::string("ab")}) {
        const std::string value = prefix + chars;
        profile::Document d = profile::Document::parse("");
        ASSERT_TRUE(d.setString("Long", "Value1", value));
        const std::string got = d.getString("Long", "Value1", "", 512);
        EXPECT_EQ(prefix.size() == 1 ? 511u : 510u, got.size());
        EXPECT_EQ(value.substr(0, got.size()), got);
        EXPECT_EQ(value, d.getString("Long", "Value1", "", 4096));
    }
}

TEST(ProfileDocument, IntegersReadTheLeadingNumber) {
    const profile::Document doc = profile::Document::parse(
        "[N]\nplain=42\nneg=-7\nplus=+5\nmixed=12abc\nword=abc\nempty=\nquoted=\"15\"\n"
        "spaced=  9  \nhuge=4294967297\n");
    const struct {
        const char* key;
        int expected;
    } cases[] = {{"plain", 42},   {"neg", -7},    {"plus", 5},   {"mixed", 12}, {"word", 0},
                 {"empty", -444}, {"quoted", 15}, {"spaced", 9}, {"huge", 1},   {"missing", -444}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, doc.getInt("N", c.key, -444)) << c.key;
}

TEST(ProfileDocument, EditsTouchOnlyTheirLine) {
    const std::string original = readBytes(kWindowsIni);
    profile::Document doc = profile::Document::parse(original);

    // The same value again, also given without its quotes: nothing changes.
    EXPECT_TRUE(doc.setString("general", "USERNAME", "张三"));
    EXPECT_TRUE(doc.setString("General", "Quoted", "  带空格的值  "));
    EXPECT_TRUE(doc.setString("General", "IfAutoStart", "1"));
    EXPECT_EQ(original, doc.serialize());
    EXPECT_EQ(0u, doc.revision());

    // A new value keeps the line's own spelling of the key and its '=' style.
    EXPECT_TRUE(doc.setString("GENERAL", "ifautostart", "0"));
    std::string expected = replaceAll(original, "IfAutoStart = 1 \r\n", "IfAutoStart = 0\r\n");
    EXPECT_EQ(expected, doc.serialize());

    // A new key goes after the section's last key, before the blank line.
    EXPECT_TRUE(doc.setString("personal catalogue", "Value3", "同事"));
    expected = replaceAll(expected, "Value2=朋友\r\n", "Value2=朋友\r\nValue3=同事\r\n");
    EXPECT_EQ(expected, doc.serialize());

    // A new section goes at the end.
    EXPECT_TRUE(doc.setString("SMSKeyword", "Count", "0"));
    expected += "[SMSKeyword]\r\nCount=0\r\n";
    EXPECT_EQ(expected, doc.serialize());
    EXPECT_EQ("同事", doc.getString("Personal Catalogue", "Value3", ""));
}

TEST(ProfileDocument, NewKeysKeepEveryLaterSectionFindable) {
    // New keys shift every line below them; the index follows without a
    // fresh parse, and must read as the bytes do.
    profile::Document doc = profile::Document::parse(
        "[A]\r\nk=1\r\n; note\r\n\r\n[B]\r\nx=2\r\nX=shadowed\r\n[a]\r\nlate=3\r\n");
    for (int i = 1; i <= 300; ++i)
        ASSERT_TRUE(doc.setString("A", "Value" + std::to_string(i), std::to_string(i)));
    ASSERT_TRUE(doc.setString("B", "y", "4"));
    const profile::Document parsed = profile::Document::parse(doc.serialize());
    const profile::Document* both[] = {&doc, &parsed};
    for (const profile::Document* d : both) {
        EXPECT_EQ("300", d->getString("a", "value300", ""));
        EXPECT_EQ("2", d->getString("B", "x", ""));
        EXPECT_EQ("4", d->getString("B", "Y", ""));
        EXPECT_EQ("", d->getString("A", "late", "")) << "only the first [A] is read";
        EXPECT_EQ((std::vector<std::string>{"x", "X", "y"}), d->keyNames("B"));
    }
    EXPECT_EQ(0u, doc.serialize().find("[A]\r\nk=1\r\nValue1=1\r\n"));
    EXPECT_EQ(parsed.keyNames("A"), doc.keyNames("A"));
    ASSERT_TRUE(doc.removeKey("A", "Value1"));
    EXPECT_EQ("2", doc.getString("A", "Value2", ""));
    EXPECT_EQ("4", doc.getString("B", "y", ""));
}

TEST(ProfileDocument, NewLinesEndInCrLfEvenInLfAndCrFiles) {
    profile::Document doc = profile::Document::parse("[A]\nx=1\n[B]\ny=2");
    EXPECT_TRUE(doc.setString("A", "z", "3"));
    EXPECT_TRUE(doc.setString("B", "w", "4"));
    EXPECT_TRUE(doc.setString("C", "v", "5"));
    EXPECT_EQ("[A]\nx=1\nz=3\r\n[B]\ny=2\r\nw=4\r\n[C]\r\nv=5\r\n", doc.serialize());

    // Lines that end in a lone CR are lines too: a key goes into its own
    // section, and no section is added a second time.
    profile::Document cr = profile::Document::parse("[A]\rx=1\r\r[B]\ry=2\r");
    EXPECT_TRUE(cr.setString("A", "z", "3"));
    EXPECT_TRUE(cr.setString("B", "y", "4"));
    EXPECT_EQ("[A]\rx=1\rz=3\r\n\r[B]\ry=4\r", cr.serialize());

    profile::Document empty = profile::Document::parse("; only a comment");
    EXPECT_TRUE(empty.setString("General", "Key", "v"));
    EXPECT_EQ("; only a comment\r\n[General]\r\nKey=v\r\n", empty.serialize());

    // A section without keys takes its first key right after its header.
    profile::Document bare = profile::Document::parse("[A]\r\n\r\n[B]\r\n");
    EXPECT_TRUE(bare.setString("a", "k", "1"));
    EXPECT_EQ("[A]\r\nk=1\r\n\r\n[B]\r\n", bare.serialize());
}

TEST(ProfileDocument, ValuesCannotAddLinesAndBadNamesAreRefused) {
    profile::Document doc = profile::Document::parse("[A]\r\n");
    EXPECT_TRUE(doc.setString("A", "k", "one\r\n[Evil]\r\nx=1"));
    EXPECT_EQ("one  [Evil]  x=1", doc.getString("A", "k", ""));
    EXPECT_EQ(std::vector<std::string>{"A"}, doc.sectionNames());

    for (const char* key : {"", "a=b", "a\nb", ";c", "[d"})
        EXPECT_FALSE(doc.setString("A", key, "v")) << key;
    EXPECT_FALSE(doc.setString("", "k", "v"));
    EXPECT_FALSE(doc.setString("x\ny", "k", "v"));
}

// A NUL byte ends a value for every reader, and the writer ends it there
// too: what the folder tree shows is what a save keeps, and a value the
// user did not change keeps its line as it was.
TEST(ProfileDocument, AValueEndsAtANulForTheReaderAndTheWriter) {
    using namespace std::string_literals;
    const std::string bytes = "[PersFolder]\r\nCount=2\r\nValue1=x\0y\r\nValue2=\"a\0b\"\r\n"s;
    profile::Document doc = profile::Document::parse(bytes);
    EXPECT_EQ("x", doc.getString("PersFolder", "Value1", "-"));
    EXPECT_EQ("a", doc.getString("PersFolder", "Value2", "-"));
    const std::vector<profile::Entry> entries = doc.entries("PersFolder");
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("x", entries[1].value);
    EXPECT_EQ("a", entries[2].value);
    EXPECT_TRUE(doc.setString("PersFolder", "Value1", "x"));
    EXPECT_TRUE(doc.setString("PersFolder", "Value2", "a"));
    EXPECT_EQ(bytes, doc.serialize());
    EXPECT_TRUE(doc.setString("PersFolder", "Value1", "w\0v"s));
    EXPECT_EQ("w", profile::Document::parse(doc.serialize()).getString("PersFolder", "Value1", ""));
}

TEST(ProfileDocument, RemovesAndLists) {
    profile::Document doc = profile::Document::parse(readBytes(kWindowsIni));
    EXPECT_EQ((std::vector<std::string>{"General", "Personal Catalogue", "general"}),
              doc.sectionNames());
    EXPECT_EQ((std::vector<std::string>{"Count", "Value1", "Value2"}),
              doc.keyNames("PERSONAL CATALOGUE"));

    EXPECT_TRUE(doc.removeKey("general", "dup"));
    EXPECT_EQ("second", doc.getString("General", "Dup", ""));
    EXPECT_TRUE(doc.removeSection("GENERAL"));
    // The later duplicate now answers.
    EXPECT_EQ("never read", doc.getString("General", "Hidden", ""));
    EXPECT_EQ("客户", doc.getString("Personal Catalogue", "Value1", ""));
    EXPECT_TRUE(doc.removeKey("Nowhere", "x"));
}

TEST_F(ProfileFiles, RoundTripsWindowsFileByteForByte) {
    const fs::path ini = copyFixture();
    const std::string original = readBytes(ini);

    EXPECT_EQ("张三", profile::getString(ini, "General", "UserName", ""));
    EXPECT_TRUE(profile::writeString(ini, "General", "UserName", "张三"));
    EXPECT_EQ(original, readBytes(ini));

    EXPECT_TRUE(profile::writeString(ini, "Personal Catalogue", "Value3", "同事"));
    EXPECT_EQ(replaceAll(original, "Value2=朋友\r\n", "Value2=朋友\r\nValue3=同事\r\n"),
              readBytes(ini));
    EXPECT_EQ(std::vector<std::string>{"Velmoran.INI"}, dirEntries());
    EXPECT_EQ(30, profile::getInt(ini, "general", "interval4autosave", 5));
}

TEST_F(ProfileFiles, MissingFileGivesDefaultsAndIsCreatedOnWrite) {
    const fs::path ini = m_dir / "new.ini";
    EXPECT_EQ("d", profile::getString(ini, "S", "k", "d"));
    EXPECT_EQ(-444, profile::getInt(ini, "S", "Count", -444));
    EXPECT_TRUE(profile::deleteKey(ini, "S", "k"));
    EXPECT_FALSE(fs::exists(ini)); // deleting nothing writes nothing

    EXPECT_TRUE(profile::writeString(ini, "S", "k", "v"));
    EXPECT_EQ("[S]\r\nk=v\r\n", readBytes(ini));
    EXPECT_FALSE(profile::writeString(m_dir / "no" / "such.ini", "S", "k", "v"));
}

TEST_F(ProfileFiles, SeesChangesMadeByOthers) {
    const fs::path ini = m_dir / "shared.ini";
    writeBytes(ini, "[S]\r\nk=1\r\n");
    EXPECT_EQ("1", profile::getString(ini, "S", "k", ""));
    // Same size, and an older time stamp: still noticed.
    writeBytes(ini, "[S]\r\nk=2\r\n");
    const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, ini.c_str(), times, 0));
    EXPECT_EQ("2", profile::getString(ini, "S", "k", ""));
    // Replaced by rename, as another program saving atomically does.
    writeBytes(m_dir / "other.ini", "[S]\r\nk=3\r\n");
    fs::rename(m_dir / "other.ini", ini);
    EXPECT_EQ("3", profile::getString(ini, "S", "k", ""));
    EXPECT_TRUE(profile::writeString(ini, "S", "j", "4"));
    EXPECT_EQ("[S]\r\nk=3\r\nj=4\r\n", readBytes(ini));
}

TEST_F(ProfileFiles, FailedWriteLeavesOldFileAndNoTemporary) {
    const fs::path ini = copyFixture();
    const std::string original = readBytes(ini);

    // Limit file size so the temporary copy cannot be written, which works
    // whoever runs the test (root ignores a read-only folder).
    rlimit old{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const bool written = profile::writeString(ini, "General", "UserName", "李四");
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(original, readBytes(ini));
    EXPECT_EQ(std::vector<std::string>{"Velmoran.INI"}, dirEntries());
    EXPECT_EQ("张三", profile::getString(ini, "General", "UserName", ""));
}

class SealedProfileFolder : public ProfileFiles,
                            public testing::WithParamInterface<SealedFolder::Kind> {};

TEST_P(SealedProfileFolder, RefusesWrite) {
    const std::string original = readBytes(copyFixture());
    const auto kind = GetParam();
    SealedFolder sealed(kind, [&](const fs::path& folder) {
        fs::copy_file(m_dir.path() / "Velmoran.INI", folder / "Velmoran.INI");
    });
    if (!sealed.available())
        GTEST_SKIP() << "no folder of this kind can be made here";
    const fs::path ini = sealed / "Velmoran.INI";
    EXPECT_FALSE(profile::writeString(ini, "General", "UserName", "李四"));
    EXPECT_EQ(original, readBytes(ini));
    EXPECT_EQ("张三", profile::getString(ini, "General", "UserName", ""));
    const auto left = std::distance(fs::directory_iterator(sealed.path()), {});
    EXPECT_EQ(kind == SealedFolder::Kind::Full ? 2 : 1, left) << "no temporary file stays";
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyOrFull, SealedProfileFolder,
                         testing::Values(SealedFolder::Kind::ReadOnly, SealedFolder::Kind::Full),
                         [](const auto& info) {
                             return info.param == SealedFolder::Kind::ReadOnly ? "ReadOnly"
                                                                               : "Full";
                         });

// A FIFO in the file's place used to hold the read in open() for good, a
// link to an endless device to read until memory ran out, and a huge file
// to be read whole. None is read: reads give their defaults, say why, and
// no write or batch ever puts a file in its place.
TEST_F(ProfileFiles, FilesThatAreNoSettingsAreNeitherReadNorReplaced) {
    const fs::path fifo = m_dir / "fifo.ini", device = m_dir / "device.ini",
                   huge = m_dir / "huge.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", device);
    writeBytes(huge, "[S]\r\nK=1\r\n");
    fs::resize_file(huge, profile::kMaxFileBytes + 1);
    const struct {
        fs::path file;
        RegularFileStatus status;
    } cases[] = {{fifo, RegularFileStatus::NotRegular},
                 {device, RegularFileStatus::NotRegular},
                 {huge, RegularFileStatus::TooLarge},
                 {m_dir / "missing.ini", RegularFileStatus::Ok}};
    Deadline deadline(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(profile::fileStatus(c.file), c.status);
        EXPECT_EQ(profile::getString(c.file, "S", "K", "def"), "def");
        EXPECT_EQ(profile::getInt(c.file, "S", "K", 7), 7);
        EXPECT_TRUE(profile::sectionNames(c.file).empty());
        if (c.status == RegularFileStatus::Ok)
            continue;
        EXPECT_FALSE(profile::writeString(c.file, "S", "K", "2"));
        {
            profile::Batch batch(c.file);
            EXPECT_FALSE(profile::writeString(c.file, "S", "K", "2"));
            EXPECT_FALSE(batch.commit());
        }
        EXPECT_FALSE(profile::deleteSection(c.file, "S"));
    }
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(fs::read_symlink(device), "/dev/zero");
    EXPECT_EQ(fs::file_size(huge), profile::kMaxFileBytes + 1);
    std::string head(10, '\0');
    std::ifstream(huge, std::ios::binary).read(head.data(), 10);
    EXPECT_EQ(head, "[S]\r\nK=1\r\n");
}

TEST_F(ProfileFiles, BatchWritesTheFileOnce) {
    const fs::path ini = copyFixture();
    const std::string original = readBytes(ini);
    {
        profile::Batch batch(ini);
        for (int i = 1; i <= 200; ++i)
            EXPECT_TRUE(profile::writeString(ini, "Big", "Value" + std::to_string(i),
                                             std::to_string(i * 3)));
        EXPECT_EQ("300", profile::getString(ini, "big", "value100", ""));
        EXPECT_EQ(original, readBytes(ini));
    }
    const std::string saved = readBytes(ini);
    EXPECT_EQ(0u, saved.find(original));
    EXPECT_NE(std::string::npos, saved.find("[Big]\r\nValue1=3\r\n"));
    EXPECT_EQ(600, profile::getInt(ini, "Big", "Value200", 0));
    EXPECT_EQ(std::vector<std::string>{"Velmoran.INI"}, dirEntries());
}

TEST_F(ProfileFiles, KeepsTheFilePermissions) {
    const fs::path ini = copyFixture();
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(profile::writeString(ini, "General", "UserName", "李四"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(ini).permissions());
}

} // namespace

// A value wrapped in matching quotes is written inside one more pair: every
// reader of the format (this one and the system's) takes one pair off, so it
// reads back as given. Other values are written as they are.
TEST(ProfileDocument, AQuotedValueIsWrittenSoThatItReadsBackWhole) {
    struct Case {
        const char* value;
        const char* line; // as written
    };
    const Case cases[] = {
        {"\"VIP\"", "k=\"\"VIP\"\""}, {"'a.b'", "k=\"'a.b'\""},
        {"\"\"", "k=\"\"\"\""},       {"\"a\".\"b\"", "k=\"\"a\".\"b\"\""},
        {" \"x\" ", "k=\" \"x\" \""}, {"\"open", "k=\"open"},
        {"'a\"", "k='a\""},           {"\"", "k=\""},
        {"plain", "k=plain"},         {"\"东\"", "k=\"\"东\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        profile::Document doc = profile::Document::parse("[S]\r\n");
        ASSERT_TRUE(doc.setString("S", "k", c.value));
        EXPECT_EQ(doc.serialize(), std::string("[S]\r\n") + c.line + "\r\n");
        const profile::Document again = profile::Document::parse(doc.serialize());
        EXPECT_EQ(again.getString("S", "k", "-"), c.value);
        EXPECT_EQ(doc.getString("S", "k", "-"), c.value);
    }
    // A line an earlier save wrote with one pair reads without it: the same
    // value set again is written anew.
    profile::Document old = profile::Document::parse("[S]\r\nk=\"VIP\"\r\n");
    ASSERT_EQ(old.getString("S", "k", ""), "VIP");
    ASSERT_TRUE(old.setString("S", "k", "\"VIP\""));
    EXPECT_EQ(old.serialize(), "[S]\r\nk=\"\"VIP\"\"\r\n");
    EXPECT_EQ(old.getString("S", "k", ""), "\"VIP\"");
}
