// Reading CSV and TXT files into titled columns, the proposals of columns for
// card fields, and the cards built from the chosen columns.
#include "exchange/TextImport.h"
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"
#include "exchange/ImportMapping.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
        {"a quote inside bare text, text after a closing quote",
         "ab\"c,\"d\"e",
         {{"ab\"c", "de"}}},
        {"a quoted line break joins two lines with CR LF",
         "\"l1\r\nl2\",z\r\nnext\r\n",
         {{"l1\r\nl2", "z"}, {"next"}}},
        {"a file ending inside quotes keeps its last record", "a\n\"open\nend",
         {{"a"}, {"open\r\nend\r\n"}}},
        {"an empty line is a record of one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"a lone CR ends a line; no CR stays in a cell", "a,b\rc,d\r\ne", {{"a", "b"}, {"c", "d"}, {"e"}}},
        {"GBK text", "张三,\"北京,海淀\"", {{"张三", "北京,海淀"}}},
        {"no lines, no records", "", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(parse(c.bytes, kImportCsv).rows, c.rows) << c.what;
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
        {kImportTxtTab, ',', "a\t\tb", {"a", "b"}},
        {kImportTxtBlank, ',', "a   b", {"a", "b"}},
        // The export's escapes are taken as they stand.
        {kImportTxtComma, ',', "a\\2Cb,c\\n", {"a\\2Cb", "c\\n"}},
        // "東" ends in the byte of "|": only whole characters separate.
        {kImportTxtCustom, '|', "東|西", {"東", "西"}},
    };
    for (const Case& c : cases) {
        const ImportTable t = parse(c.line, c.code, false, c.custom);
        ASSERT_EQ(t.rowCount(), 1) << c.line;
        EXPECT_EQ(t.rows[0], c.cells) << c.line;
    }
    // Empty lines are no records and never the title row.
    const ImportTable t = parse("\r\n  \r\n名字,电话\r\n\r\n张三,1\r\n", kImportTxtComma, true);
    EXPECT_EQ(t.titles, (std::vector<std::string>{"名字", "电话"}));
    EXPECT_EQ(t.rows, (Rows{{"张三", "1"}}));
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
    EXPECT_EQ(empty.rows, (Rows{{"张三"}}));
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
    const auto lines = readImportPreviewLines(path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->size(), 2u);
    EXPECT_EQ(lines->at(1), "张三," + longCell);

    EXPECT_FALSE(readImportFile(dir.path() / "none.csv", {}).opened);
    EXPECT_FALSE(readImportPreviewLines(dir.path() / "none.csv"));
}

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
    const std::vector<std::string> pers = {"姓名", "固定电话", "移动电话", "身份证", "生日",
                                           "姓名缩写", "个人UID", "家庭地址", "名片地址"};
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
        {"男性", "1"}, {"女士", "2"},   {"male", ""}, {"Male", "1"},  {"Female", "2"},
        {"female", "2"}, {" 1 ", "1"}, {"2", "2"},    {"未知", ""},   {"12", ""},
    };
    for (const auto& [cell, sex] : cases)
        EXPECT_EQ(importSexOf(cell), sex) << cell;
}

class CardBuildingTest : public ::testing::Test {
protected:
    // Columns for the rows named, in a table of as many rows as the kind has.
    static std::vector<int> columns(int kind, std::initializer_list<std::pair<const char*, int>> set) {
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
    t.rows = {{"甲", "010-1", "", "010-3"}, {"乙", "", "139", ""}, {"", "x", "y", "z"}};
    const auto cols = columns(0, {{"个人姓名", 0},
                                  {"固定电话", 1},
                                  {"固定电话2", 2},
                                  {"固定电话3", 3},
                                  {"移动电话2", 2},
                                  {"传真", 2},
                                  {"传真2", 2}});
    EXPECT_EQ(buildImportedCards(t, cols, pers), 2); // the nameless row gives none
    const CPersCard* a = pers.GetAt(0);
    EXPECT_EQ(a->GetField(PF_PHONE), "010-1  010-3");
    const CPersCard* b = pers.GetAt(1);
    EXPECT_EQ(b->GetField(PF_PHONE), "139");
    EXPECT_EQ(b->GetField(PF_MOBILE), "139");
    EXPECT_EQ(b->GetField(PF_FAX), "139 139");
    EXPECT_EQ(b->GetUID(), a->GetUID() + 1);
}

TEST_F(CardBuildingTest, ANumberWrittenWithBlanksStaysOneItem) {
    ImportTable t;
    t.titles = {"名", "手机", "手机2", "电话"};
    t.rows = {{"甲", "+86 138 0013 8000", "139 1234 5678", " 010 6552 9988 "}};
    const auto cols =
        columns(0, {{"个人姓名", 0}, {"移动电话", 1}, {"移动电话2", 2}, {"固定电话", 3}});
    ASSERT_EQ(buildImportedCards(t, cols, pers), 1);
    CValueList mobiles;
    mobiles.Parse(kListBlank, pers.GetAt(0)->GetField(PF_MOBILE));
    ASSERT_EQ(mobiles.GetCount(), 2);
    std::string item;
    mobiles.GetAt(1, item);
    EXPECT_EQ(item, "139 1234 5678");
    EXPECT_EQ(pers.GetAt(0)->GetField(PF_PHONE), "010 6552 9988 ;");
}

TEST_F(CardBuildingTest, CopiesTakeCellsAsTheyStand) {
    ImportTable t;
    t.titles = {"1", "2", "3", "4", "5"};
    t.rows = {{"  甲 ", "1985年3月", "ABCDEFGHIJKLMNOPQRST", "女", "行一\r\n行二\r\n"},
              {"\"  \"", "", "", "", ""},
              {"甲", "", "", "", ""}};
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
    u.rows = {{"远华", "男"}};
    EXPECT_EQ(buildImportedCards(u, columns(1, {{"单位名称", 0}, {"联系人", 1}}), unit), 1);
    EXPECT_EQ(unit.GetAt(0)->GetField(UF_CONTACT), "男");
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
