/*
 * Checks the text exporter, from single cells up to whole files read back from disk. appendCSV and
 * escapeTXT fix how one value becomes a cell, and headerLine fixes the column titles.
 * exportCardsText joins these for a card list and returns a result with a code, a count of cards
 * written and an error text. The tests build cards with pers, choose fields with tag lists, and
 * compare the exact bytes, CR LF line ends included.
 */
#include "exchange/TextExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode hands back the CR LF pairs unchanged, so the file tests compare the exact bytes
// written.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test its own directory, named by process id and test name, so parallel runs never
// share files; the destructor deletes it and everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        // current_test_info() is only set while a test runs, so a TempDir must be built inside a
        // test body.
        path = std::filesystem::temp_directory_path() /
               ("vm_textexport_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

CPersCard pers(std::string_view name, std::string_view notes = {}) {
    CPersCard card;
    card.SetField(PF_NAME, name);
    card.SetField(PF_NOTES, notes);
    return card;
}

// Per the header test, these tags are the 姓名 and 备注 columns of a personal card, and 姓名 and 名称
// share tag 1.
const std::vector<int> kNameAndNotes{1, 105};

TEST(TextExportTest, CsvCellsAreQuotedByTheirOwnText) {
    struct Case {
        const char* value;
        const char* cell;
    } cases[] = {
        {"plain", "plain"},
        {"  padded \t", "padded"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two words", "\"two words\""},
        {"tab\there", "\"tab\there\""},
        {"line1\r\nline2", "\"line1\r\nline2\""},
        {"   ", ""},
        {"", ""},
        {"张三", "张三"},
    };
    // Each value becomes the notes cell after the fixed name "x". A sequence of -1 writes no
    // number column, so each line starts at the name.
    for (const Case& c : cases) {
        std::string line;
        textexport::appendCSV(line, pers("x", c.value), CPersCard::Schema(), -1, kNameAndNotes);
        EXPECT_EQ(std::string("x,") + c.cell + "\r\n", line) << c.value;
    }
    // A bare value after a quoted one stays bare; the sequence cell leads.
    CPersCard card = pers("a \"q\"", "bare");
    std::string line;
    textexport::appendCSV(line, card, CPersCard::Schema(), 7, kNameAndNotes);
    EXPECT_EQ("7,\"a \"\"q\"\"\",bare\r\n", line);
}

TEST(TextExportTest, TxtEscapesTheSeparatorTheBackslashAndLineBreaksOnly) {
    struct Case {
        const char* value;
        char separator;
        const char* cell;
    } cases[] = {
        {"a,b", ',', "a\\2Cb"},
        {"a\tb", ',', "a\tb"},
        {"a\tb", '\t', "a\\9b"},
        {"a b", ' ', "a\\20b"},
        {"one\r\ntwo\rthree\nfour", ',', "one\\ntwo\\nthree\\nfour"},
        // The user's own backslashes, so that no escape is read into them.
        {"back\\slash", ',', "back\\5Cslash"},
        {"C:\\new\\x", ',', "C:\\5Cnew\\5Cx"},
        {"a\\2Cb", ',', "a\\5C2Cb"},
        // 乗's second byte is no backslash of its own.
        {"\x81\x5Cn", ',', "\x81\x5Cn"},
        // A lone lead byte before an escape is "?", escaped when "?" separates.
        {"a\x81?b", '?', "a\\3F\\3Fb"},
        {"  trimmed  ", ',', "trimmed"},
        // The trail byte 0x7C of a double-byte character is not the separator.
        {"\xB5\x7C|x", '|', "\xB5\x7C\\7Cx"},
        // A separator byte of 0x80 or more is written sign-extended.
        {"a\x80"
         "b",
         '\x80', "a\\FFFFFF80b"},
    };
    // Escapes are a backslash plus the byte in hex. The separator, the backslash, a lone lead byte
    // and line breaks are escaped, and the ends are trimmed.
    for (const Case& c : cases)
        EXPECT_EQ(c.cell, textexport::escapeTXT(c.value, c.separator)) << c.value;

    std::string line;
    // Only ';' is escaped here, so the comma in "x,y" stays bare.
    textexport::appendTXT(line, pers("x,y", "n"), CPersCard::Schema(), 3, ';', kNameAndNotes);
    EXPECT_EQ("3;x,y;n\r\n", line);
}

TEST(TextExportTest, HeaderRowsFollowFieldOrderNotChoiceOrder) {
    // The tags are passed in reverse, yet the columns still come out in the schema's field order.
    const std::vector<int> reversed{105, 1};
    EXPECT_EQ(std::string("序号,") + "姓名" + "," + "备注" + "\r\n",
              textexport::headerLine(CPersCard::Schema(), ',', true, reversed));
    EXPECT_EQ(std::string("名称") + "\t" + "备注" + "\r\n",
              textexport::headerLine(CUnitCard::Schema(), '\t', false, reversed));
    // No field chosen: "序号" alone, or an empty line.
    const std::vector<int> none;
    EXPECT_EQ(std::string("序号") + "\r\n",
              textexport::headerLine(CPersCard::Schema(), ',', true, none));
    EXPECT_EQ("\r\n", textexport::headerLine(CPersCard::Schema(), ',', false, none));
    // With no tags chosen, a card line holds only its sequence number, 4.
    std::string line;
    textexport::appendCSV(line, pers("x"), CPersCard::Schema(), 4, none);
    EXPECT_EQ("4\r\n", line);
}

TEST(TextExportTest, WholeFileNumbersTheOwnCardFirst) {
    TempDir dir;
    CPersCardList list;
    CPersCard own = pers("me");
    list.SetOwnCard(own);
    list.Add(pers("a"));
    list.Add(pers("b", "x\r\ny"));
    // Tag 166 adds the 我的关系 column. There the own card carries the exporter's marker, while the
    // other cards leave it empty.
    const std::vector<int> tags{1, 166, 105};
    TextExportOptions options;
    options.tags = tags;
    TextExportResult r = exportCardsText(dir.path / "c.CSV", list, true, options);
    EXPECT_EQ(kTextExportOk, r.code);
    // The count includes the own card, which is numbered 1 ahead of the listed cards.
    EXPECT_EQ(3, r.written);
    EXPECT_EQ(std::string("序号,姓名,我的关系,备注\r\n") + "1,me,$#OWN%$,\r\n2,a,,\r\n" +
                  "3,b,,\"x\r\ny\"\r\n",
              readAll(dir.path / "c.CSV"));

    // An own card without a name is not written, even when asked for.
    CPersCardList noOwn;
    noOwn.Add(pers("a"));
    options.txt = true;
    options.separator = '\t';
    options.headerRow = false;
    // No own card was set, so only the one listed card is written and counted. Its empty cells
    // still keep their tab separators.
    r = exportCardsText(dir.path / "t.TXT", noOwn, true, options);
    EXPECT_EQ(1, r.written);
    EXPECT_EQ("1\ta\t\t\r\n", readAll(dir.path / "t.TXT"));

    CUnitCardList units;
    CUnitCard unit;
    unit.SetField(UF_NAME, "acme");
    unit.SetField(UF_NOTES, "n,1");
    units.Add(unit);
    options.txt = false;
    // Without the sequence column or its header, the unit file begins at 名称. The comma in the
    // notes is quoted.
    options.sequenceColumn = false;
    options.headerRow = true;
    const std::vector<int> unitTags{1, 105};
    options.tags = unitTags;
    r = exportCardsText(dir.path / "u.CSV", units, false, options);
    EXPECT_EQ(std::string("名称,备注\r\n") + "acme,\"n,1\"\r\n", readAll(dir.path / "u.CSV"));
}

TEST(TextExportTest, FailuresAreReportedAndNotCounted) {
    TempDir dir;
    CPersCardList list;
    list.Add(pers("a"));
    // The parent directory does not exist, so the open fails. The code and a non-empty error text
    // report it.
    TextExportResult r = exportCardsText(dir.path / "missing" / "x.CSV", list, false, {});
    EXPECT_EQ(kTextExportCannotOpen, r.code);
    EXPECT_FALSE(r.errorText.empty());
    // The check runs only where /dev/full exists. It then confirms the export fails to open and
    // the device is still a character file afterwards.
    if (std::filesystem::exists("/dev/full")) {
        // A device is never replaced by a file.
        r = exportCardsText("/dev/full", list, false, {});
        EXPECT_EQ(kTextExportCannotOpen, r.code);
        EXPECT_FALSE(r.errorText.empty());
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    // A null output target yields the Failed value of RecordWriteError.
    EXPECT_EQ(RecordWriteError::Failed, RecordWriteError{writePersCardCSV(pers("a"), nullptr, -1)});
}

} // namespace
