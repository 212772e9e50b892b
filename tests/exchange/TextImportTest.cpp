// Reading CSV and TXT files into titled columns, the proposals of columns for
// card fields, and the cards built from the chosen columns.
#include "exchange/TextImport.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"
#include "exchange/ImportMapping.h"
#include "exchange/VCard.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/TempDir.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>

namespace {

using Rows = std::vector<std::vector<std::string>>;

ImportTable parse(std::string_view bytes, int code, bool header = false, char custom = ',') {
    return parseImportText(bytes, ImportReadOptions{code, custom, header});
}

struct ParseCase {
    const char* what;
    std::string bytes;
    Rows rows;
};

TEST(TextImportTest, CsvCellsFollowTheQuoteRules) {
    const ParseCase cases[] = {
        {"a quoted comma", "a,\"b,c\",d", {{"a", "b,c", "d"}}},
        {"doubled quotes and an empty quoted cell", "\"x\"\"y\",\"\"", {{"x\"y", ""}}},
        {"blanks around bare text go", "  a  ,\tb ", {{"a", "b"}}},
        {"blanks inside quotes stay", "\" a \",b", {{" a ", "b"}}},
        {"a quote inside bare text, text after a closing quote", "ab\"c,\"d\"e", {{"ab\"c", "de"}}},
        {"a quoted line break joins two lines with CR LF",
         "\"l1\r\nl2\",z\r\nnext\r\n",
         {{"l1\r\nl2", "z"}, {"next"}}},
        {"a file ending inside quotes keeps its last record",
         "a\n\"open\nend",
         {{"a"}, {"open\r\nend\r\n"}}},
        {"an empty line is a row of one empty cell, a lone comma of two",
         "a\n\n,\r\n\r\nb\n",
         {{"a"}, {""}, {"", ""}, {""}, {"b"}}},
        {"empty cells of two bytes or more are a row",
         "a\n\"\"\n , \n,,\r\nb\n",
         {{"a"}, {""}, {"", ""}, {"", "", ""}, {"b"}}},
        {"empty lines inside quotes stay in the cell",
         "\"a\r\n\r\nb\"\r\n\r\n\r\nc",
         {{"a\r\n\r\nb"}, {""}, {""}, {"c"}}},
        {"a lone CR ends a line; no CR stays in a cell",
         "a,b\rc,d\r\ne",
         {{"a", "b"}, {"c", "d"}, {"e"}}},
        {"GBK text", "张三,\"北京,海淀\"", {{"张三", "北京,海淀"}}},
        {"no lines, no records", "", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parse(c.bytes, kImportCsv).rows(), c.rows) << c.what;
}

TEST(TextImportTest, TxtLinesAreCutAtTheSeparator) {
    struct Case {
        int code;
        char custom;
        std::string line;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {kImportTxtComma, ',', "a,,b", {"a", "", "b"}},
        {kImportTxtComma, ',', "a,b,", {"a", "b"}},
        {kImportTxtComma, ',', ",a", {"", "a"}},
        {kImportTxtComma, ',', " a , b ", {"a", "b"}},
        // A TAB-separated file keeps its empty fields, at the start too;
        // blanks around a cell still go.
        {kImportTxtTab, ',', "a\t\tb", {"a", "", "b"}},
        {kImportTxtTab, ',', "\t\tb \t c\t", {"", "", "b", "c"}},
        // Runs of blanks (and TABs) still separate once with the blank.
        {kImportTxtBlank, ',', "a   b", {"a", "b"}},
        {kImportTxtBlank, ',', "a \t b", {"a", "b"}},
        // The export's escapes come back as the separator and CR LF.
        {kImportTxtComma, ',', "a\\2Cb,c\\n", {"a,b", "c\r\n"}},
        {kImportTxtTab, ',', "a\\9b\tc", {"a\tb", "c"}},
        // "東" ends in the byte of "|": only whole characters separate.
        {kImportTxtCustom, '|', "東|西", {"東", "西"}},
    };
    for (const Case& c : cases) {
        const ImportTable t = parse(c.line, c.code, false, c.custom);
        ASSERT_EQ(t.rowCount(), 1) << c.line;
        EXPECT_EQ(t.rows()[0], c.cells) << c.line;
    }
    // Empty lines are no records and never the title row.
    const ImportTable t = parse("\r\n  \r\n名字,电话\r\n\r\n张三,1\r\n", kImportTxtComma, true);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"名字", "电话"}));
    EXPECT_EQ(t.rows(), (Rows{{"张三", "1"}}));
    EXPECT_EQ(parse("\r \r\t\n\n  x, y", kImportTxtComma).rows(), (Rows{{"x", "y"}}));
}

TEST(TextImportTest, SeparatorsAreSingleAsciiCharacters) {
    EXPECT_EQ(importSeparator(kImportTxtCustom, ";"), ';');
    EXPECT_EQ(importSeparator(kImportTxtCustom, ""), std::nullopt);
    EXPECT_EQ(importSeparator(kImportTxtCustom, "東"), std::nullopt);
    EXPECT_EQ(importSeparator(kImportTxtCustom, ";;"), std::nullopt);
    EXPECT_EQ(importSeparator(kImportTxtTab, ""), '\t');
    EXPECT_EQ(importSeparator(kImportTxtBlank, ""), ' ');
    EXPECT_EQ(importSeparator(kImportTxtComma, "x"), ',');
}

TEST(TextImportTest, TitlesComeFromTheFirstRecordAndWiderRecordsAddColumns) {
    const ImportTable t =
        parse("\" 姓 名 \",,电话,\"手\r\n机\"\r\n张三,x,1,2,extra\r\n李四\r\n", kImportCsv, true);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"姓名", "第2列", "电话", "手机", "第5列"}));
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.cell(0, 4), "extra");
    EXPECT_EQ(t.cell(1, 0), "李四");
    EXPECT_EQ(t.cell(1, 3), "");
    EXPECT_EQ(t.cell(5, 0), "");

    // Without the option every column is numbered and the first record is data.
    const ImportTable plain = parse("姓名,电话\n张三,1\n", kImportCsv, false);
    EXPECT_EQ(plain.titles, (std::vector<std::string>{"第1列", "第2列"}));
    EXPECT_EQ(plain.rowCount(), 2);

    // An empty first line of a CSV file is the title record.
    const ImportTable empty = parse("\n张三\n", kImportCsv, true);
    EXPECT_EQ(empty.titles, (std::vector<std::string>{"第1列"}));
    EXPECT_EQ(empty.rows(), (Rows{{"张三"}}));
}

// A large UTF-8 text is converted in pieces side by side: the result must be
// the conversion of the whole, wherever a piece ends (inside a character, in
// a run of stray bytes, at a character the program cannot hold).
TEST(TextImportTest, ALargeUtf8TextConvertsAsAWhole) {
    const std::string samples[] = {gbk::toUtf8("张三,销售部,錦運\r\n"),
                                   "ab\x80\xBF\xBF,",
                                   "\xF0\x9F\x98\x80",
                                   "\xE4\xB8",
                                   "\xEF\xBB\xBF",
                                   gbk::toUtf8("很长的备注") + "\xC3\xA9\n"};
    std::string utf8 = "\xEF\xBB\xBF";
    for (uint32_t i = 1; utf8.size() < (size_t{18} << 20); i = i * 1103515245u + 12345u)
        utf8 += samples[(i >> 16) % std::size(samples)];
    const std::string expected =
        gbk::fromUtf8(std::string_view(utf8).substr(3), gbk::Fallback::ReplaceEachCharacter).text;
    const ImportText text = decodeImportText(utf8);
    EXPECT_TRUE(text.wasUtf8);
    EXPECT_TRUE(*text.text == expected);
    // Without a byte order mark the same.
    EXPECT_TRUE(*decodeImportText(utf8.substr(3)).text == expected);
}

TEST(TextImportTest, FilesAreReadReadOnlyAndLongLinesStayWhole) {
    TempDir dir;
    const auto path = dir.path() / "cards.csv";
    const std::string longCell(100000, 'x');
    {
        std::ofstream out(path, std::ios::binary);
        out << "姓名,备注\r\n张三," << longCell << "\r\n";
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const ImportReadResult r = readImportFile(path, {kImportCsv, ',', true});
    ASSERT_TRUE(r.opened);
    ASSERT_EQ(r.table.rowCount(), 1);
    EXPECT_EQ(r.table.cell(0, 1), longCell);
    // The file page's preview shows it in pieces of 1,023 bytes.
    const auto lines = readImportPreviewLines(path);
    ASSERT_TRUE(lines);
    const std::string line = "张三," + longCell;
    ASSERT_EQ(lines->rowCount(), 1 + static_cast<int>(line.size() / 1023) + 1);
    EXPECT_EQ(lines->cell(1, 0), line.substr(0, 1023));
    EXPECT_EQ(lines->cell(lines->rowCount() - 1, 0), line.substr(line.size() / 1023 * 1023));

    EXPECT_FALSE(readImportFile(dir.path() / "none.csv", {}).opened);
    EXPECT_FALSE(readImportPreviewLines(dir.path() / "none.csv"));
}

// The file page's preview reads lines as a line reader with a buffer of 1,024
// bytes reads text: LF ends a line (CR LF too, a lone CR does not), and a line
// of 1,023 bytes or more comes as pieces of 1,023, the rest on the next row.
TEST(TextImportTest, ThePreviewEndsLinesAtLfInPiecesOf1023Bytes) {
    const std::string x1022(1022, 'x'), x1023(1023, 'x');
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> rows;
    } cases[] = {
        {"CR LF, LF, a lone CR", "a\r\nb\rc\nd", {"a", "b\rc", "d"}},
        {"empty lines", "\n\r\n", {"", ""}},
        {"1,022 bytes and CR LF", x1022 + "\r\ny", {x1022, "y"}},
        {"1,023 bytes and CR LF", x1023 + "\r\ny", {x1023, "", "y"}},
        {"1,023 bytes and LF", x1023 + "\n", {x1023, ""}},
        {"1,023 bytes at the end", x1023, {x1023}},
        {"2,500 bytes", std::string(2500, 'x') + "\r\n", {x1023, x1023, std::string(454, 'x')}},
    };
    for (const auto& c : cases) {
        const ImportTable lines = importPreviewLines(std::make_shared<const std::string>(c.text));
        std::vector<std::string> shown;
        for (int row = 0; row < lines.rowCount(); ++row)
            shown.emplace_back(lines.cell(row, 0));
        EXPECT_EQ(shown, c.rows) << c.what;
    }
}

// Spreadsheets save the empty rows below their data as lines of separators.
// Each such record is a preview row (of empty cells) and builds no card, as
// is an empty CSV line or a lone separator.
TEST(TextImportTest, EmptyRowsOfASpreadsheetExportAreRowsWithoutCards) {
    struct Case {
        const char* what;
        int code;
        std::string bytes;
        Rows rows;
    };
    const Case cases[] = {
        {"CSV with trailing empty rows",
         kImportCsv,
         "姓名,手机,单位\r\n张三,13800000000,甲公司\r\n,,\r\n,,\r\n",
         {{"张三", "13800000000", "甲公司"}, {"", "", ""}, {"", "", ""}}},
        {"UTF-8 CSV, empty rows between and at the end without a line break",
         kImportCsv,
         "\xEF\xBB\xBF"
         "\xE5\xA7\x93\xE5\x90\x8D,Mobile,,\r\n,,,\r\nLi,139,,\r\n,,,",
         {{"", "", "", ""}, {"Li", "139", "", ""}, {"", "", "", ""}}},
        {"comma text with empty rows",
         kImportTxtComma,
         "姓名,手机\r\n王五,1\r\n,,\r\n,\r\n",
         {{"王五", "1"}, {"", ""}, {""}}},
        {"a lone comma and an empty line",
         kImportCsv,
         "姓名\r\n,\r\n\r\n赵六\r\n",
         {{"", ""}, {""}, {"赵六"}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir.path() / "export.csv";
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        const ImportReadResult r = readImportFile(path, {c.code, ',', true});
        ASSERT_TRUE(r.opened) << c.what;
        EXPECT_EQ(r.table.rows(), c.rows) << c.what;
        const auto values = proposeImportColumns(0, r.table.titles);
        ASSERT_EQ(checkImportMapping(0, values), "") << c.what;
        CPersCardList cards;
        EXPECT_EQ(buildImportedCards(r.table, resolveImportColumns(values, r.table.titles), cards),
                  1)
            << c.what;
    }
}

// An endless device or a FIFO without a writer is refused at once, before
// any read could block or grow without end.
TEST(TextImportTest, OnlyRegularFilesAreRead) {
    TempDir dir;
    const auto fifo = dir.path() / "cards.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::filesystem::path& path :
         {fifo, std::filesystem::path("/dev/zero"), dir.path()}) {
        const ImportText text = loadImportFile(path);
        EXPECT_EQ(text.status, RegularFileStatus::NotRegular) << path;
        EXPECT_TRUE(text.text && text.text->empty());
        EXPECT_FALSE(readImportFile(path, {kImportCsv, ',', true}).opened);
    }
    EXPECT_EQ(loadImportFile(dir.path() / "none.csv").status, RegularFileStatus::CannotOpen);
    EXPECT_NE(regularFileRefusal(RegularFileStatus::NotRegular, "x.csv").find("x.csv"),
              std::string::npos);
}

// A large file comes in by pieces, each of which asks whether to go on, so
// the wizard's 取消 stops the read itself rather than waiting for its end.
TEST(TextImportTest, AFileReadStopsWhenItsProgressSaysSo) {
    TempDir dir;
    const auto large = dir.path() / "large.csv";
    {
        std::ofstream out(large, std::ios::binary);
        const std::string row = "张三,13900000000\r\n";
        for (size_t written = 0; written < (size_t{3} << 20); written += row.size())
            out << row;
    }
    std::vector<std::uint64_t> told;
    const ImportText stopped = loadImportFile(large, [&](std::uint64_t done, std::uint64_t total) {
        told.push_back(done);
        EXPECT_GE(total, size_t{3} << 20);
        return told.size() < 2;
    });
    EXPECT_EQ(stopped.status, RegularFileStatus::Cancelled);
    EXPECT_TRUE(stopped.text && stopped.text->empty());
    EXPECT_EQ(told.size(), 2u);
    EXPECT_EQ(loadImportFile(large, [](std::uint64_t, std::uint64_t) { return true; }).status,
              RegularFileStatus::Ok);
}

// One line of 100,000 cells: each cell is read once (the reading used to
// copy the rest of the line for every cell); the first kMaxImportColumns
// are kept and the width of the line is told.
TEST(TextImportTest, ALongLineIsCutInOnePass) {
    std::string line;
    for (int i = 0; i < 100000; ++i)
        line += "ab\t";
    const ImportTable t = parse(line + "\r\n", kImportTxtTab);
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.cellCount(0), kMaxImportColumns);
    EXPECT_EQ(t.cell(0, kMaxImportColumns - 1), "ab");
    EXPECT_EQ(t.widestRecord(), 100000u);
}

// A record wider than the field page offers keeps its first columns, in
// order, in every format; one exactly as wide as the page is not cut.
TEST(TextImportTest, AWideRecordKeepsItsFirstColumns) {
    const std::pair<int, char> formats[] = {
        {kImportCsv, ','}, {kImportTxtComma, ','}, {kImportTxtTab, '\t'}, {kImportTxtBlank, ' '}};
    for (const auto& [code, separator] : formats) {
        for (const int width : {kMaxImportColumns, kMaxImportColumns + 44}) {
            std::string titles, values;
            for (int i = 0; i < width; ++i) {
                titles += (i ? std::string(1, separator) : "") + "t" + std::to_string(i);
                values += (i ? std::string(1, separator) : "") + "v" + std::to_string(i);
            }
            const ImportTable t = parse(titles + "\r\n" + values + "\r\n", code, true);
            const std::string what = std::to_string(code) + " " + std::to_string(width);
            ASSERT_EQ(t.columnCount(), kMaxImportColumns) << what;
            EXPECT_EQ(t.titles.back(), "t" + std::to_string(kMaxImportColumns - 1)) << what;
            ASSERT_EQ(t.rowCount(), 1) << what;
            EXPECT_EQ(t.cellCount(0), kMaxImportColumns) << what;
            EXPECT_EQ(t.cell(0, kMaxImportColumns - 1), "v" + std::to_string(kMaxImportColumns - 1))
                << what;
            EXPECT_EQ(t.widestRecord(), static_cast<size_t>(width)) << what;
            EXPECT_EQ(t.columnsCut(), width > kMaxImportColumns) << what;
        }
    }
    EXPECT_NE(importColumnsCutNote(3000000).find("3000000"), std::string::npos);
}

// The bytes malloc has handed out and not taken back, large blocks included.
size_t heapInUse() {
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Files of separators alone or of empty lines, as a broken export leaves
// them: a record keeps at most kMaxImportColumns cells, an empty CSV line or
// a lone separator is a row like any other, and the reading holds, also on its
// way, little beside the text and an index of two bytes a row (it used to
// take many times the file).
TEST(TextImportTest, SeparatorsAloneKeepTheReadingSmall) {
    constexpr size_t kBytes = size_t{4} << 20;
    std::string commaLines, oneCommaLines, crlfLines;
    while (commaLines.size() < kBytes)
        commaLines += ",,,\n";
    while (oneCommaLines.size() < kBytes)
        oneCommaLines += ",\r\n";
    while (crlfLines.size() < kBytes)
        crlfLines += "\r\n";
    struct Case {
        const char* what;
        int code;
        std::string text;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {"commas on one CSV line", kImportCsv, std::string(kBytes, ','), kMaxImportColumns, 1},
        {"commas on one TXT line", kImportTxtComma, std::string(kBytes, ','), kMaxImportColumns, 1},
        {"TABs between two cells", kImportTxtTab, "a" + std::string(kBytes, '\t') + "b",
         kMaxImportColumns, 1},
        {"empty CSV lines", kImportCsv, std::string(kBytes, '\n'), 1, static_cast<int>(kBytes)},
        {"empty TXT lines", kImportTxtComma, std::string(kBytes, '\n'), 0, 0},
        {"CR LF CSV lines", kImportCsv, crlfLines, 1, static_cast<int>(kBytes / 2)},
        {"CSV lines of commas", kImportCsv, commaLines, 4, static_cast<int>(kBytes / 4)},
        {"CSV lines of one comma", kImportCsv, oneCommaLines, 2,
         static_cast<int>(oneCommaLines.size() / 3)},
        {"TXT lines of one comma", kImportTxtComma, oneCommaLines, 1,
         static_cast<int>(oneCommaLines.size() / 3)},
    };
    for (const Case& c : cases) {
        const auto text = std::make_shared<const std::string>(c.text);
        const size_t before = heapInUse();
        size_t peak = before;
        const auto sample = [&](size_t, size_t) {
            peak = std::max(peak, heapInUse());
            return true;
        };
        {
            const ImportTable t = parseImportText(text, {c.code, ',', false}, sample);
            peak = std::max(peak, heapInUse());
            EXPECT_EQ(t.columnCount(), c.columns) << c.what;
            EXPECT_EQ(t.rowCount(), c.rows) << c.what;
        }
        // A row's index is two bytes, whatever the file gives it.
        EXPECT_LT(peak - before, kBytes / 8 + 3 * static_cast<size_t>(c.rows)) << c.what;
        // The lines of the file page, every one a row.
        peak = before;
        const ImportTable lines = importPreviewLines(text, sample);
        peak = std::max(peak, heapInUse());
        EXPECT_EQ(static_cast<size_t>(lines.rowCount()), splitImportLines(c.text).size()) << c.what;
        EXPECT_LT(peak - before, kBytes / 8) << c.what;
    }
}

// Progress is told inside one long line, and a refusal (the user's cancel)
// stops the reading there, whatever cuts the line.
TEST(TextImportTest, CancelReachesInsideOneLongLine) {
    constexpr size_t kBytes = size_t{8} << 20;
    struct Case {
        const char* what;
        int code;
        std::string text;
    };
    const Case cases[] = {
        {"CSV commas", kImportCsv, std::string(kBytes, ',')},
        {"CSV open quote", kImportCsv, "\"" + std::string(kBytes, 'x')},
        {"TXT commas", kImportTxtComma, std::string(kBytes, ',')},
        {"TXT one long cell", kImportTxtComma, std::string(kBytes, 'x')},
        {"TXT blanks", kImportTxtBlank, "x" + std::string(kBytes, ' ') + "y"},
    };
    for (const Case& c : cases) {
        std::vector<size_t> told;
        const ImportTable t = parseImportText(std::make_shared<const std::string>(c.text),
                                              {c.code, ',', false}, [&](size_t done, size_t) {
                                                  told.push_back(done);
                                                  return false;
                                              });
        ASSERT_EQ(told.size(), 1u) << c.what;
        EXPECT_LT(told[0], c.text.size() / 2) << c.what;
        EXPECT_EQ(t.rowCount(), 0) << c.what;
    }
}

// Files as spreadsheets, phones and our own export write them, each beside
// the table it must give: "<file>.expected" holds the reading options on its
// first line, then, when the file holds characters GBK cannot hold, their
// count ("replaced=N"), one "title: " line per column and, per record, "[n]"
// and one "title: cell" line per cell that is not empty; or, for a file in an
// encoding the import refuses, "refused: UTF-16". A new case is one more pair
// of files.
const std::filesystem::path kFixtures = std::filesystem::path(VELMORAN_TEST_DATA) / "textimport";

std::string render(const ImportTable& table) {
    std::string out;
    for (const std::string& title : table.titles)
        out += "title: " + expected_files::oneLine(gbk::toUtf8(title)) + "\n";
    for (int row = 0; row < table.rowCount(); ++row) {
        out += "[" + std::to_string(row + 1) + "]\n";
        for (int c = 0; c < table.columnCount(); ++c)
            if (!table.cell(row, c).empty())
                out += gbk::toUtf8(table.titles[c]) + ": " +
                       expected_files::oneLine(gbk::toUtf8(table.cell(row, c))) + "\n";
    }
    return out;
}

class TextImportFixtureTest : public testing::TestWithParam<std::string> {};

TEST_P(TextImportFixtureTest, GivesItsExpectedTable) {
    const std::filesystem::path input = kFixtures / GetParam();
    const std::filesystem::path expected = kFixtures / (GetParam() + ".expected");
    int code = kImportCsv, header = 1;
    const std::string options = expected_files::slurp(expected);
    if (!options.empty()) {
        ASSERT_EQ(std::sscanf(options.c_str(), "format=%d header=%d", &code, &header), 2);
    }
    const std::string optionsLine =
        "format=" + std::to_string(code) + " header=" + std::to_string(header) + "\n";
    const ImportReadResult r = readImportFile(input, {code, ',', header != 0});
    if (const ImportText text = loadImportFile(input);
        text.unreadable != UnreadableEncoding::None) {
        EXPECT_TRUE(text.text->empty());
        EXPECT_FALSE(r.opened);
        EXPECT_FALSE(readImportPreviewLines(input));
        expected_files::expectFile(
            expected, optionsLine + "refused: " + encodingName(text.unreadable) + "\n");
        return;
    }
    ASSERT_TRUE(r.opened);
    const std::string replaced =
        r.replaced > 0 ? "replaced=" + std::to_string(r.replaced) + "\n" : std::string();
    expected_files::expectFile(expected, optionsLine + replaced + render(r.table));
    ASSERT_GT(r.table.rowCount(), 0);
    // A NUL byte of the file is in no cell.
    for (const auto& row : r.table.rows())
        for (const std::string& cell : row)
            EXPECT_EQ(cell.find('\0'), std::string::npos) << expected_files::oneLine(cell);

    // The name column is found, so Finish goes on to build the cards.
    const auto values = proposeImportColumns(0, r.table.titles);
    EXPECT_EQ(checkImportMapping(0, values), "");
    CPersCardList cards;
    EXPECT_EQ(buildImportedCards(r.table, resolveImportColumns(values, r.table.titles), cards),
              r.table.rowCount());
    // The preview of the first page reads the same text.
    const auto lines = readImportPreviewLines(input);
    ASSERT_TRUE(lines);
    const std::string first(r.table.cell(0, 0));
    EXPECT_EQ(lines->cell(header != 0 ? 1 : 0, 0).substr(0, first.size()), first);
}

INSTANTIATE_TEST_SUITE_P(Files, TextImportFixtureTest,
                         testing::ValuesIn(expected_files::inputs(kFixtures)),
                         [](const auto& info) { return expected_files::testName(info.param); });

// The row index of a title in the target table.
int rowOf(int kind, const char* title) {
    const auto targets = importTargets(kind);
    for (size_t r = 0; r < targets.size(); ++r)
        if (std::string_view(targets[r].title) == title)
            return static_cast<int>(r);
    ADD_FAILURE() << "no row " << title;
    return -1;
}

TEST(TextImportTest, TargetTablesHoldTheFieldsOfEachKind) {
    EXPECT_EQ(importTargets(0).size(), 44u);
    EXPECT_EQ(importTargets(1).size(), 36u);
    EXPECT_EQ(std::string_view(importTargets(0)[0].title), "个人姓名");
    EXPECT_EQ(std::string_view(importTargets(1)[0].title), "单位名称");
}

TEST(TextImportTest, KeywordsProposeColumnsUpperCased) {
    using V = std::vector<std::string>;
    // 手机 and 号码 both match.
    V v = proposeImportColumns(0, {"手机号码"});
    EXPECT_EQ(v[rowOf(0, "移动电话")], "手机号码");
    EXPECT_EQ(v[rowOf(0, "身份证号")], "手机号码");
    // ASCII titles are proposed upper-cased and still find their column.
    v = proposeImportColumns(0, {"名字", "Email"});
    EXPECT_EQ(v[rowOf(0, "电子邮件")], "EMAIL");
    EXPECT_EQ(resolveImportColumns(v, {"名字", "Email"})[rowOf(0, "电子邮件")], 1);
    v = proposeImportColumns(0, {"电子邮件地址", "家庭邮编"});
    EXPECT_EQ(v[rowOf(0, "电子邮件")], "电子邮件地址");
    EXPECT_EQ(v[rowOf(0, "名片地址")], "电子邮件地址");
    EXPECT_EQ(v[rowOf(0, "名片邮编")], "家庭邮编");
    v = proposeImportColumns(0, {"家庭地址", "单位名称"});
    EXPECT_EQ(v[rowOf(0, "家庭地址")], "家庭地址");
    EXPECT_EQ(v[rowOf(0, "名片地址")], "家庭地址");
    EXPECT_EQ(v[rowOf(0, "单位")], "单位名称");
    EXPECT_EQ(v[rowOf(0, "个人姓名")], "");
    // The rightmost matching title stays.
    v = proposeImportColumns(0, {"手机A", "手机B"});
    EXPECT_EQ(v[rowOf(0, "移动电话")], "手机B");
    v = proposeImportColumns(1, {"800电话"});
    EXPECT_EQ(v[rowOf(1, "客服")], "800电话");
    EXPECT_EQ(v[rowOf(1, "固定电话")], "800电话");
    EXPECT_EQ(v[rowOf(1, "即时通信")], "");
    // Numbered titles match nothing.
    for (const std::string& value : proposeImportColumns(0, {"第1列", "第2列"}))
        EXPECT_EQ(value, "");
}

TEST(TextImportTest, AnExactTitleWinsOverKeywords) {
    // The headings of our own export: 姓名缩写 and 名称缩写 also hold the name
    // keywords, 移动电话 the company phone keyword.
    const std::vector<std::string> pers = {"姓名",     "固定电话", "移动电话", "身份证",  "生日",
                                           "姓名缩写", "个人UID",  "家庭地址", "名片地址"};
    std::vector<std::string> v = proposeImportColumns(0, pers);
    EXPECT_EQ(v[rowOf(0, "个人姓名")], "姓名");
    EXPECT_EQ(v[rowOf(0, "固定电话")], "固定电话");
    EXPECT_EQ(v[rowOf(0, "移动电话")], "移动电话");
    EXPECT_EQ(v[rowOf(0, "身份证号")], "身份证");
    EXPECT_EQ(v[rowOf(0, "生日")], "生日");
    EXPECT_EQ(v[rowOf(0, "UID")], "个人UID");
    EXPECT_EQ(v[rowOf(0, "名片地址")], "名片地址");
    EXPECT_EQ(v[rowOf(0, "移动电话2")], "");

    const std::vector<std::string> unit = {"名称", "固定电话", "移动电话", "名称缩写", "网址"};
    v = proposeImportColumns(1, unit);
    EXPECT_EQ(v[rowOf(1, "单位名称")], "名称");
    EXPECT_EQ(v[rowOf(1, "固定电话")], "固定电话");
    EXPECT_EQ(v[rowOf(1, "网站")], "网址");
    // Numbered rows take their own title only.
    v = proposeImportColumns(1, {"移动电话", "移动电话2"});
    EXPECT_EQ(v[rowOf(1, "移动电话")], "移动电话");
    EXPECT_EQ(v[rowOf(1, "移动电话2")], "移动电话2");
}

TEST(TextImportTest, ResolutionTakesTheLeftmostEqualTitle) {
    const std::vector<std::string> titles = {"A", "姓名", "b", "姓名"};
    EXPECT_EQ(resolveImportColumns({"姓名", "B", "", "none"}, titles),
              (std::vector<int>{1, 2, -1, -1}));
    EXPECT_EQ(checkImportMapping(0, {"", "x"}), "字段[姓名]不能为空!");
    EXPECT_EQ(checkImportMapping(1, {""}), "字段[名称]不能为空!");
    EXPECT_EQ(checkImportMapping(0, {"姓名"}), "");
}

TEST(TextImportTest, SexRuleTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"男性", "1"},
        {"女士", "2"},
        {"male", "1"},
        {"Male", "1"},
        {"Female", "2"},
        {"female", "2"},
        {" 1 ", "1"},
        {"2", "2"},
        {"未知", ""},
        {"12", ""},
        {"M", ""},
        {"f", ""},
        {"MAN", ""},
        {"Woman", ""},
        {"Femail", "2"},
        {" F ", ""},
        {"Mr", ""},
        {"Mx", ""},
        {"Males", ""},
        {"", ""},
        {"男/女", "1"},
        {"F(女)", "2"},
        {"性别:Male", "1"},
        {"男的M", "1"},
        {"FEMAIL", "2"},
        // male is sought before 女, female after it.
        {"女 Male", "1"},
        {"女士/male", "1"},
        {"Female 女", "2"},
        {"男 female", "1"},
    };
    for (const auto& [cell, sex] : cases)
        EXPECT_EQ(importSexOf(cell), sex) << cell;
}

// The sex column of a spreadsheet saved as CSV, through the proposed
// mapping: 男/女, male/female in any case and the stored "1"/"2" give the
// stored form; single letters and other words stay empty.
TEST(TextImportTest, SexColumnOfASpreadsheetGivesTheStoredForm) {
    const ImportReadResult r =
        readImportFile(kFixtures / "spreadsheet_sex_utf8_bom.csv", {kImportCsv, ',', true});
    ASSERT_TRUE(r.opened);
    const auto values = proposeImportColumns(0, r.table.titles);
    ASSERT_EQ(values[rowOf(0, "性别")], "性别");
    CPersCardList cards;
    ASSERT_EQ(buildImportedCards(r.table, resolveImportColumns(values, r.table.titles), cards), 15);
    const std::pair<const char*, const char*> expected[] = {
        {"王一", "1"}, {"王二", "2"}, {"王三", ""}, {"王四", ""},  {"王五", "1"},
        {"王六", "2"}, {"王七", ""},  {"王八", ""}, {"王九", "1"}, {"王十", "2"},
        {"李一", "1"}, {"李二", "2"}, {"李三", ""}, {"李四", ""},  {"李五", ""},
    };
    for (int i = 0; i < cards.GetCount(); ++i) {
        const CPersCard& card = *cards.GetAt(i);
        EXPECT_EQ(card.GetField(PF_NAME), expected[i].first);
        EXPECT_EQ(card.GetField(PF_SEX), expected[i].second) << expected[i].first;
    }
}

// The birthday column of a spreadsheet saved as CSV and as TAB text: every
// cell is stored as written, a day its month lacks and any other text too.
TEST(TextImportTest, BirthdayCellIsStoredAsWritten) {
    const std::pair<const char*, const char*> expected[] = {
        {"甲", "1970-02-29"},
        {"乙", "1972-02-29"},
        {"丙", "2011/4/31"},
        {"丁", "2-29"},
        {"戊", "1970年2月29日"},
        {"己", "1900-02-29"},
        {"庚", "1980-5-3 @1980-3-18"},
        {"辛", "1970-2-29 @1970-1-23"},
        {"壬", "下月初"},
        {"癸", "0/0/00"},
        {"子", "2000/2/29"},
    };
    for (const auto& [file, code] : {std::pair{"spreadsheet_birthday_utf8_bom.csv", kImportCsv},
                                     {"spreadsheet_birthday_gbk_tab.txt", kImportTxtTab}}) {
        SCOPED_TRACE(file);
        const ImportReadResult r = readImportFile(kFixtures / file, {code, ',', true});
        ASSERT_TRUE(r.opened);
        const auto values = proposeImportColumns(0, r.table.titles);
        ASSERT_EQ(values[rowOf(0, "生日")], "生日");
        CPersCardList cards;
        ASSERT_EQ(buildImportedCards(r.table, resolveImportColumns(values, r.table.titles), cards),
                  static_cast<int>(std::size(expected)));
        for (int i = 0; i < cards.GetCount(); ++i) {
            const CPersCard& card = *cards.GetAt(i);
            EXPECT_EQ(card.GetField(PF_NAME), expected[i].first);
            EXPECT_EQ(card.GetField(PF_BIRTHDAY), expected[i].second) << expected[i].first;
        }
    }
}

class CardBuildingTest : public ::testing::Test {
protected:
    // Columns for the rows named, in a table of as many rows as the kind has.
    static std::vector<int> columns(int kind,
                                    std::initializer_list<std::pair<const char*, int>> set) {
        std::vector<int> c(importTargets(kind).size(), -1);
        for (const auto& [title, column] : set)
            c[rowOf(kind, title)] = column;
        return c;
    }
    CPersCardList pers;
    CUnitCardList unit;
};

TEST_F(CardBuildingTest, GroupsOfThreeJoinTheirCellsWithBlanks) {
    ImportTable t;
    t.titles = {"名", "a", "b", "c"};
    for (const auto& row :
         Rows{{"甲", "010-1", "", "010-3"}, {"乙", "", "139", ""}, {"", "x", "y", "z"}})
        t.addRow(row);
    const auto cols = columns(0, {{"个人姓名", 0},
                                  {"固定电话", 1},
                                  {"固定电话2", 2},
                                  {"固定电话3", 3},
                                  {"移动电话2", 2},
                                  {"传真", 2},
                                  {"传真2", 2}});
    EXPECT_EQ(buildImportedCards(t, cols, pers), 2); // the nameless row gives none
    const CPersCard* a = pers.GetAt(0);
    EXPECT_EQ(a->GetField(PF_PHONE), "010-1 ;010-3"); // numbers may hold blanks
    const CPersCard* b = pers.GetAt(1);
    EXPECT_EQ(b->GetField(PF_PHONE), "139");
    EXPECT_EQ(b->GetField(PF_MOBILE), "139");
    EXPECT_EQ(b->GetField(PF_FAX), "139 ;139");
    EXPECT_EQ(b->GetUID(), a->GetUID() + 1);
}

TEST_F(CardBuildingTest, ANumberWrittenWithBlanksStaysOneItem) {
    ImportTable t;
    t.titles = {"名", "手机", "手机2", "电话"};
    t.addRow({"甲", "+86 138 0013 8000", "139 1234 5678", " 010 6552 9988 "});
    const auto cols =
        columns(0, {{"个人姓名", 0}, {"移动电话", 1}, {"移动电话2", 2}, {"固定电话", 3}});
    ASSERT_EQ(buildImportedCards(t, cols, pers), 1);
    // The columns' texts joined by a blank read back as the two numbers, so
    // they are stored so.
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_MOBILE), "+86 138 0013 8000 139 1234 5678");
    EXPECT_EQ(phoneFieldNumbers(pers.GetAt(0)->GetField(PF_MOBILE)),
              (std::vector<std::string>{"+86 138 0013 8000", "139 1234 5678"}));
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_PHONE), "010 6552 9988"); // as typed
}

// A group is its columns' texts, a blank before each later one, trimmed,
// wherever that reads back as the cells' numbers: an empty middle leaves two
// blanks. Where it would not (a fixed-line number may hold blanks), the
// list form keeps the numbers apart.
TEST_F(CardBuildingTest, AGroupKeepsItsColumnsTextWhereItReadsBack) {
    ImportTable t;
    t.titles = {"名", "a", "b", "c"};
    t.addRow({"甲", "13800000001", "", "13900000003"});
    t.addRow({"乙", "010-1", "", "010-3"});
    t.addRow({"丙", "", "13900000003", ""});
    const auto cols = columns(0, {{"个人姓名", 0},
                                  {"移动电话", 1},
                                  {"移动电话2", 2},
                                  {"移动电话3", 3},
                                  {"固定电话", 1},
                                  {"固定电话2", 2},
                                  {"固定电话3", 3}});
    ASSERT_EQ(buildImportedCards(t, cols, pers), 3);
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_MOBILE), "13800000001  13900000003");
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_PHONE), "13800000001  13900000003");
    EXPECT_EQ(pers.GetAt(1)->GetField(PF_PHONE), "010-1 ;010-3");
    EXPECT_EQ(pers.GetAt(2)->GetField(PF_MOBILE), "13900000003");
}

// An e-mail or web group is its columns' texts joined by blanks, as the
// cells stand, wherever that reads back as the cells' items: two addresses
// in one cell parted by a blank are two items, not one with a blank inside.
// Only a text that would read otherwise ("a;b" before a later column's
// "c" reads as "a" and "b c") takes the list form of the items.
TEST_F(CardBuildingTest, AnEmailOrWebGroupKeepsItsCellsWhereTheyReadBack) {
    using Items = std::vector<std::string>;
    struct Case {
        std::vector<std::string> cells; // 电子邮件, 电子邮件2, 电子邮件3
        std::string_view field;
        Items items;
    };
    const Case cases[] = {
        {{"a@x.com b@y.com", "", "c@z.com"},
         "a@x.com b@y.com  c@z.com",
         {"a@x.com", "b@y.com", "c@z.com"}},
        {{"a@x.com", "b@y.com c@z.com", ""},
         "a@x.com b@y.com c@z.com",
         {"a@x.com", "b@y.com", "c@z.com"}},
        {{"a@x.com;b@y.com", "", ""}, "a@x.com;b@y.com", {"a@x.com", "b@y.com"}},
        {{"a@x.com; b@y.com", "", ""}, "a@x.com; b@y.com", {"a@x.com", "b@y.com"}},
        {{"a@x.com;b@y.com", "c@z.com", ""},
         "a@x.com b@y.com c@z.com",
         {"a@x.com", "b@y.com", "c@z.com"}},
    };
    ImportTable t;
    t.titles = {"名", "a", "b", "c"};
    for (const Case& c : cases)
        t.addRow({"甲", c.cells[0], c.cells[1], c.cells[2]});
    ASSERT_EQ(buildImportedCards(t,
                                 columns(0, {{"个人姓名", 0},
                                             {"电子邮件", 1},
                                             {"电子邮件2", 2},
                                             {"电子邮件3", 3},
                                             {"网站", 1},
                                             {"网站2", 2},
                                             {"网站3", 3}}),
                                 pers),
              static_cast<int>(std::size(cases)));
    ASSERT_EQ(
        buildImportedCards(
            t, columns(1, {{"单位名称", 0}, {"电子邮件", 1}, {"电子邮件2", 2}, {"电子邮件3", 3}}),
            unit),
        static_cast<int>(std::size(cases)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        for (std::string_view field :
             {pers.GetAt(i)->GetField(PF_EMAIL), pers.GetAt(i)->GetField(PF_WEBSITE),
              unit.GetAt(i)->GetField(UF_EMAIL)}) {
            EXPECT_EQ(field, c.field) << c.cells[0];
            EXPECT_EQ(valueListItems(kListBlank, field), c.items) << c.cells[0];
        }
    }
}

// An IM cell as a spreadsheet, our earlier export or the current one wrote
// it gives the same accounts, each whole with the blank before its "=".
TEST_F(CardBuildingTest, AnImCellGivesItsAccountsWhole) {
    using Accounts = std::vector<std::string>;
    const std::pair<const char*, Accounts> cells[] = {
        {"MSN =li@y.com QQ =12345", {"MSN =li@y.com", "QQ =12345"}},
        {"MSN =li@y.com; QQ =12345", {"MSN =li@y.com", "QQ =12345"}},
        {"MSN; =li@y.com; QQ; =12345", {"MSN =li@y.com", "QQ =12345"}},
        {"QQ=1 MSN=a@b", {"QQ=1", "MSN=a@b"}},
        {"li@y.com", {"li@y.com"}},
    };
    ImportTable t;
    t.titles = {"名", "即时通信"};
    for (const auto& [cell, accounts] : cells)
        t.addRow({"甲", cell});
    ASSERT_EQ(buildImportedCards(t, columns(0, {{"个人姓名", 0}, {"即时通信", 1}}), pers), 5);
    ASSERT_EQ(buildImportedCards(t, columns(1, {{"单位名称", 0}, {"即时通信", 1}}), unit), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cells[i].second, imFieldAccounts(pers.GetAt(i)->GetField(PF_IM)))
            << cells[i].first;
        EXPECT_EQ(cells[i].second, imFieldAccounts(unit.GetAt(i)->GetField(UF_IM)))
            << cells[i].first;
    }
}

TEST_F(CardBuildingTest, CopiesTakeCellsAsTheyStand) {
    ImportTable t;
    t.titles = {"1", "2", "3", "4", "5"};
    for (const auto& row :
         Rows{{"  甲 ", "1985年3月", "ABCDEFGHIJKLMNOPQRST", "女", "行一\r\n行二\r\n"},
              {"\"  \"", "", "", "", ""},
              {"甲", "", "", "", ""}})
        t.addRow(row);
    const auto cols =
        columns(0, {{"个人姓名", 0}, {"生日", 1}, {"UID", 2}, {"性别", 3}, {"备注", 4}});
    EXPECT_EQ(buildImportedCards(t, cols, pers), 3);
    const CPersCard* a = pers.GetAt(0);
    EXPECT_EQ(a->GetField(PF_NAME), "甲");
    EXPECT_EQ(a->GetField(PF_BIRTHDAY), "1985年3月");
    EXPECT_EQ(a->GetField(PF_CARD_ID), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(a->GetField(PF_SEX), "2");
    EXPECT_EQ(a->GetField(PF_NOTES), "行一\r\n行二");
    EXPECT_EQ(a->GetField(PF_SOURCE), "");
    EXPECT_EQ(a->GetField(PF_FOLDER), "");
    // Two rows of one name give two cards.
    EXPECT_EQ(pers.GetAt(2)->GetField(PF_NAME), "甲");

    // A company import fills only company fields.
    ImportTable u;
    u.titles = {"名称", "x"};
    for (const auto& row : Rows{{"远华", "男"}})
        u.addRow(row);
    EXPECT_EQ(buildImportedCards(u, columns(1, {{"单位名称", 0}, {"联系人", 1}}), unit), 1);
    EXPECT_EQ(unit.GetAt(0)->GetField(UF_CONTACT), "男");
}

// A table of several thousand rows is built on several threads: the cards
// must come out as row by row, in row order, and a stop must leave a prefix.
TEST_F(CardBuildingTest, ALargeTableGivesTheCardsOfItsRowsInOrder) {
    ImportTable big;
    big.titles = {"名", "手机", "手机2", "电话", "性别", "备注"};
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 3 * 4096 + 777; ++i) {
        const std::string n = std::to_string(i);
        rows.push_back({i % 7 == 3 ? std::string() : " 姓名" + n, i % 2 ? "138 0013 " + n : n,
                        i % 3 ? std::string() : "139;" + n, i % 5 ? "010-" + n : std::string(),
                        i % 2 ? "男" : "Female", "行一\r\n" + n});
        big.addRow(rows.back());
    }
    const auto cols = columns(0, {{"个人姓名", 0},
                                  {"移动电话", 1},
                                  {"移动电话2", 2},
                                  {"固定电话", 3},
                                  {"固定电话3", 2},
                                  {"性别", 4},
                                  {"备注", 5}});
    // Each row alone, as a small import builds it.
    CPersCardList one;
    for (const auto& row : rows) {
        ImportTable t;
        t.titles = big.titles;
        t.addRow(row);
        buildImportedCards(t, cols, one);
    }
    ASSERT_GT(one.GetCount(), 2 * 4096); // several chunks of work

    const std::thread::id caller = std::this_thread::get_id();
    bool otherThread = false;
    const auto sameCards = [&](const CPersCardList& cards) {
        for (int i = 0; i < cards.GetCount(); ++i)
            if (cards.GetAt(i)->AllText() != one.GetAt(i)->AllText() ||
                cards.GetAt(i)->GetUID() != i + 1)
                return false;
        return true;
    };
    EXPECT_EQ(buildImportedCards(big, cols, pers,
                                 [&](size_t, size_t total) {
                                     otherThread |= std::this_thread::get_id() != caller;
                                     return total == rows.size();
                                 }),
              one.GetCount());
    EXPECT_EQ(pers.GetCount(), one.GetCount());
    EXPECT_TRUE(sameCards(pers));
    EXPECT_FALSE(otherThread);

    // Stopped at once, or at any later report: the rows before the stop.
    for (int calls : {1, 2}) {
        CPersCardList stopped;
        int seen = 0;
        const int added =
            buildImportedCards(big, cols, stopped, [&](size_t, size_t) { return ++seen < calls; });
        EXPECT_EQ(added, stopped.GetCount());
        EXPECT_LE(added, one.GetCount());
        EXPECT_TRUE(calls > 1 || added == 0);
        EXPECT_TRUE(sameCards(stopped));
    }
}

TEST_F(CardBuildingTest, ConfirmedCardsGetFolderDatesAndSource) {
    CPersCard card;
    card.SetField(PF_NAME, "甲");
    pers.Add(card, -1);
    pers.Add(CPersCard(), -1); // nameless: passed over
    CPersCard own;
    own.SetField(PF_NAME, "我");
    pers.SetOwnCard(own);

    CPersCardList live;
    EXPECT_EQ(addImportedCards(pers, true, "客户.北京", kSourceCsvImport, live), 2);
    ASSERT_EQ(live.GetCount(), 2);
    const CPersCard* mine = live.GetAt(0);
    EXPECT_EQ(mine->GetField(PF_NAME), "我");
    EXPECT_EQ(mine->GetField(PF_MY_RELATION), "");
    for (int i = 0; i < 2; ++i) {
        const CPersCard* c = live.GetAt(i);
        EXPECT_EQ(c->GetField(PF_FOLDER), "客户.北京");
        EXPECT_EQ(c->GetField(PF_ENTRY_DATE), getDateText(0));
        EXPECT_EQ(c->GetField(PF_MODIFIED_DATE), getDateText(0));
        EXPECT_EQ(c->GetField(PF_SOURCE), "4");
    }
    CUnitCardList from, to;
    CUnitCard u;
    u.SetField(UF_NAME, "远华");
    from.Add(u, -1);
    EXPECT_EQ(addImportedCards(from, false, "", kSourceTxtImport, to), 1);
    EXPECT_EQ(to.GetAt(0)->GetField(UF_SOURCE), "5");
}

} // namespace
