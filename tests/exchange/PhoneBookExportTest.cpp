#include "exchange/PhoneBookExport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

CPersCard pers(std::initializer_list<std::pair<int, std::string>> fields) {
    CPersCard c;
    for (const auto& [f, v] : fields)
        c.SetField(f, v);
    return c;
}

TEST(PhoneBookExportTest, XimWritesOneLinePerNumberOfficeFirst) {
    std::string out;
    const CPersCard card = pers({{PF_NAME, "张三"},
                                 {PF_PHONE, "020-1111 (020)2222"},
                                 {PF_MOBILE, "138-0000-0001"},
                                 {PF_HOME_PHONE, "no digits"}});
    EXPECT_EQ(3, appendPersCardXIM(out, card, 5, 12));
    EXPECT_EQ("5,张三,0201111\r\n6,张三,0202222\r\n7,张三,13800000001\r\n", out);
    out.clear();
    EXPECT_EQ(1, appendPersCardXIM(out, pers({{PF_NAME, "a,b"}, {PF_MOBILE, "1"}}), -1, 0));
    EXPECT_EQ("\"a,b\",1\r\n", out); // quoted: the comma adds no column
    EXPECT_EQ(0, appendPersCardXIM(out, pers({{PF_MOBILE, "1"}}), 1, 12));
    // The name cut to 12 bytes never splits a character.
    out.clear();
    appendPersCardXIM(out, pers({{PF_NAME, "一二三四五六七"}, {PF_MOBILE, "1"}}), -1, 12);
    EXPECT_EQ("一二三四五六,1\r\n", out);
    EXPECT_EQ(std::string("序号,姓名/名称,电话号码\r\n"), ximHeaderLine(true));
}

TEST(PhoneBookExportTest, XmpKeepsItsColumns) {
    std::string out;
    const CPersCard card = pers({{PF_NAME, "张三"},
                                 {PF_MY_RELATION, "同事"},
                                 {PF_MOBILE, "13800000001 13800000002 13800000003 13800000004"},
                                 {PF_EMAIL, "a@x.cn"},
                                 {PF_BIRTHDAY, "1980-3-5"},
                                 {PF_NOTES, std::string(60, 'n') + "\r\nabcdefgh"}});
    EXPECT_EQ(1, appendPersCardXMP(out, card, 3, 12));
    EXPECT_EQ("3,张三,同事,13800000001,13800000002,13800000003,,,,a@x.cn,,,,1980-3-5," +
                  std::string(60, 'n') + "\\nab\r\n",
              out);
    out.clear();
    CUnitCard unit;
    unit.SetField(UF_NAME, "acme");
    unit.SetField(UF_SERVICE_PHONE, "800-1");
    EXPECT_EQ(1, appendUnitCardXMP(out, unit, -1, 12));
    EXPECT_EQ("acme,,,,,8001,,,,,,,,\r\n", out);
    EXPECT_EQ(0, appendPersCardXMP(out, pers({{PF_MOBILE, "1"}}), 1, 12));
}

TEST(PhoneBookExportTest, XmpKeepsEachCardOnOneLine) {
    // Notes as the edit page, a phone's import or a merge leave them.
    const struct {
        std::string note;
        std::string column;
    } cases[] = {
        {"a\nb", "a\\nb"},
        {"a\rb", "a\\nb"},
        {"a\r\n\nb", "a\\n\\nb"},
        {std::string(63, 'n') + "\r\nb", std::string(63, 'n') + "\\n"}, // the cut halves CR LF
    };
    for (const auto& c : cases) {
        std::string out;
        appendPersCardXMP(out, pers({{PF_NAME, "x"}, {PF_NOTES, c.note}}), -1, 12);
        EXPECT_EQ("x,,,,,,,,,,,,," + c.column + "\r\n", out) << c.column;
    }
}

TEST(PhoneBookExportTest, ANumberWrittenWithBlanksStaysOneNumber) {
    const CPersCard card = pers(
        {{PF_NAME, "x"}, {PF_MOBILE, "+86 138 0013 8000 ;"}, {PF_PHONE, "010 6552 9988 ;020 1"}});
    std::string out;
    EXPECT_EQ(3, appendPersCardXIM(out, card, -1, 12));
    EXPECT_EQ("x,01065529988\r\nx,0201\r\nx,+8613800138000\r\n", out);
    out.clear();
    appendPersCardXMP(out, card, -1, 12);
    EXPECT_EQ("x,,+8613800138000,,,,01065529988,,,,,,,\r\n", out);

    // Office, fax and home numbers as typed: a blank belongs to the number.
    const CPersCard typed = pers({{PF_NAME, "y"},
                                  {PF_PHONE, "010 6123 4567"},
                                  {PF_FAX, "010 6123 4568"},
                                  {PF_HOME_PHONE, "010 8888 9999"}});
    out.clear();
    EXPECT_EQ(2, appendPersCardXIM(out, typed, -1, 12));
    EXPECT_EQ("y,01061234567\r\ny,01088889999\r\n", out);
    out.clear();
    appendPersCardXMP(out, typed, -1, 12);
    EXPECT_EQ("y,,,,,01088889999,01061234567,01061234568,,,,,,\r\n", out);
}

// Each number of a typed phone text is one entry of its own: a line break
// and ";" part numbers, and a blank does when each side is a number.
TEST(PhoneBookExportTest, EachTypedNumberIsOneEntry) {
    const struct Case {
        const char* typed;
        const char* xim;
    } cases[] = {
        {"8888 ;9999", "x,8888\r\nx,9999\r\n"},
        {"8888\r\n9999", "x,8888\r\nx,9999\r\n"},
        {"010 6123 4567\r\n021 8765 4321", "x,01061234567\r\nx,02187654321\r\n"},
        {"010-1234 5678 ;021-87654321 0755-12345678",
         "x,01012345678\r\nx,02187654321\r\nx,075512345678\r\n"},
        {"010-12345678 ;021-87654321 ;", "x,01012345678\r\nx,02187654321\r\n"},
        {"400 669 5588", "x,4006695588\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendPersCardXIM(out, pers({{PF_NAME, "x"}, {PF_PHONE, c.typed}}), -1, 12);
        EXPECT_EQ(c.xim, out) << c.typed;
    }

    // A company's service and mobile texts, typed as the boxes show them.
    CUnitCard unit;
    unit.SetField(UF_NAME, "acme");
    unit.SetField(UF_SERVICE_PHONE, "95588 4006695588");
    unit.SetField(UF_MOBILE, "139 1111 2222 13700000000");
    std::string out;
    EXPECT_EQ(4, appendUnitCardXIM(out, unit, -1, 12));
    EXPECT_EQ("acme,13911112222\r\nacme,13700000000\r\nacme,95588\r\nacme,4006695588\r\n", out);
    out.clear();
    appendUnitCardXMP(out, unit, -1, 12);
    EXPECT_EQ("acme,,13911112222,13700000000,,95588,,,,,,,,\r\n", out);
}

// A personal mobile cell holding two numbers, as a spreadsheet import leaves
// it, gives two numbers as the company's does; each number is written so it
// dials the same phone, a country code with its "+".
TEST(PhoneBookExportTest, MobileNumbersAreReadAsTheListsReadThem) {
    const struct Case {
        const char* mobile;
        std::vector<std::string> dialled;
    } cases[] = {
        {"139 1111 2222 13700000000", {"13911112222", "13700000000"}},
        {"139 1111 2222 13700000000 ;13800000000", {"13911112222", "13700000000", "13800000000"}},
        {"+86 137 0000 1111", {"+8613700001111"}},
        {"+86-137-0000-1111 +86 139 1111 2222", {"+8613700001111", "+8613911112222"}},
        {"(+86) 139 1111 2222", {"+8613911112222"}},
        {"0086 139 1111 2222", {"+8613911112222"}},
        {"+1 415 555 1234", {"+14155551234"}},
        {"+", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mobile);
        std::string xim;
        std::string want;
        for (const std::string& number : c.dialled)
            want += "x," + number + "\r\n";
        EXPECT_EQ(static_cast<int>(c.dialled.size()),
                  appendPersCardXIM(xim, pers({{PF_NAME, "x"}, {PF_MOBILE, c.mobile}}), -1, 12));
        EXPECT_EQ(want, xim);
        CUnitCard unit;
        unit.SetField(UF_NAME, "x");
        unit.SetField(UF_MOBILE, c.mobile);
        xim.clear();
        appendUnitCardXIM(xim, unit, -1, 12);
        EXPECT_EQ(want, xim);

        std::string xmp;
        appendPersCardXMP(xmp, pers({{PF_NAME, "x"}, {PF_MOBILE, c.mobile}}), -1, 12);
        std::string columns;
        for (size_t i = 0; i < 3; ++i)
            columns += "," + (i < c.dialled.size() ? c.dialled[i] : std::string());
        EXPECT_EQ("x," + columns + ",,,,,,,,,\r\n", xmp);
    }
    // Office, home and fax numbers keep their country code too.
    std::string xmp;
    appendPersCardXMP(xmp,
                      pers({{PF_NAME, "x"},
                            {PF_PHONE, "+86 10 6500 0025"},
                            {PF_HOME_PHONE, "+86-21-8765-4321"},
                            {PF_FAX, "+852 2123 4567"}}),
                      -1, 12);
    EXPECT_EQ("x,,,,,+862187654321,+861065000025,+85221234567,,,,,,\r\n", xmp);
}

// A number of a field that dials nothing gives no SIM/UIM line, and an
// empty smartphone column in its place: the numbers after it keep theirs.
TEST(PhoneBookExportTest, ANumberWithoutDigitsKeepsItsSmartphoneColumnEmpty) {
    const struct Case {
        const char* field;
        const char* mobileColumns; // 移动电话1 to 3
        const char* firstColumn;   // 家庭电话, 固定电话 and 传真
        const char* xim;
    } cases[] = {
        {"未知;13800000001", ",13800000001,", "", "x,13800000001\r\n"},
        {"无;13800000001;13800000002", ",13800000001,13800000002", "",
         "x,13800000001\r\nx,13800000002\r\n"},
        {"13800000001;未知;13800000002", "13800000001,,13800000002", "13800000001",
         "x,13800000001\r\nx,13800000002\r\n"},
        {"未知", ",,", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const CPersCard card = pers({{PF_NAME, "x"},
                                     {PF_MOBILE, c.field},
                                     {PF_HOME_PHONE, c.field},
                                     {PF_PHONE, c.field},
                                     {PF_FAX, c.field}});
        std::string xmp;
        appendPersCardXMP(xmp, card, -1, 12);
        const std::string first = c.firstColumn;
        EXPECT_EQ("x,," + std::string(c.mobileColumns) + "," + first + "," + first + "," + first +
                      ",,,,,,\r\n",
                  xmp);
        std::string xim;
        appendPersCardXIM(xim, pers({{PF_NAME, "x"}, {PF_MOBILE, c.field}}), -1, 12);
        EXPECT_EQ(c.xim, xim);
        CUnitCard unit;
        unit.SetField(UF_NAME, "x");
        for (int field : {UF_MOBILE, UF_SERVICE_PHONE, UF_PHONE, UF_FAX})
            unit.SetField(field, c.field);
        xmp.clear();
        appendUnitCardXMP(xmp, unit, -1, 12);
        EXPECT_EQ("x,," + std::string(c.mobileColumns) + "," + first + "," + first + "," + first +
                      ",,,,,,\r\n",
                  xmp);
    }
}

// Phones read both files as CSV: a value holding a comma, a quote or a line
// break is quoted with inner quotes doubled, after the name cut; any other
// value, blanks included, is written as before.
TEST(PhoneBookExportTest, ValuesThatWouldSplitACsvLineAreQuoted) {
    const struct Case {
        const char* name;
        const char* cell;
    } cases[] = {
        {"逗号,测试有限公司", "\"逗号,测试有\""}, {"\"引号\"贸易公司", "\"\"\"引号\"\"贸易公\""},
        {"一二三四五,六", "\"一二三四五,\""},     {"甲\r\n乙", "\"甲\r\n乙\""},
        {"A B 有限公司", "A B 有限公司"},         {"张三", "张三"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUnitCard unit;
        unit.SetField(UF_NAME, c.name);
        unit.SetField(UF_PHONE, "01065000025");
        std::string xim;
        EXPECT_EQ(1, appendUnitCardXIM(xim, unit, 77, 12));
        EXPECT_EQ(std::string("77,") + c.cell + ",01065000025\r\n", xim);
    }
    // In the smartphone line a line break is "\n" first, so nothing else of
    // the card's line changes; the other text columns are quoted alike.
    std::string xmp;
    EXPECT_EQ(1, appendPersCardXMP(xmp,
                                   pers({{PF_NAME, "甲\r\n乙"},
                                         {PF_MY_RELATION, "客户,朋友"},
                                         {PF_EMAIL, "\"li\"@x.cn b@y.cn"},
                                         {PF_WEBSITE, "http://x.cn/?a=1,2"},
                                         {PF_BIRTHDAY, "1980,3,5"},
                                         {PF_NOTES, "说\"好\",\r\n再见"}}),
                                   1, 12));
    EXPECT_EQ("1,甲\\n乙,\"客户,朋友\",,,,,,,\"\"\"li\"\"@x.cn\",b@y.cn,,"
              "\"http://x.cn/?a=1,2\",\"1980,3,5\",\"说\"\"好\"\",\\n再见\"\r\n",
              xmp);
}

TEST(PhoneBookExportTest, FileNumbersRunOverBothKinds) {
    const auto path =
        std::filesystem::temp_directory_path() / ("vm_xim_" + std::to_string(::getpid()) + ".XIM");
    CPersCardList persList;
    persList.SetOwnCard(pers({{PF_NAME, "我"}, {PF_MOBILE, "10"}}));
    persList.Add(pers({{PF_NAME, "甲"}, {PF_PHONE, "1 ;2"}}));
    persList.Add(pers({{PF_NAME, "无号"}}));
    CUnitCardList units;
    CUnitCard unit;
    unit.SetField(UF_NAME, "乙");
    unit.SetField(UF_MOBILE, "3");
    units.Add(unit);
    PhoneBookOptions options;
    options.ownPers = true;
    const TextExportResult r = exportPhoneBook(path, persList, units, options);
    EXPECT_EQ(4, r.written);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(std::string("序号,姓名/名称,电话号码\r\n") +
                  "1,我,10\r\n2,甲,1\r\n3,甲,2\r\n4,乙,3\r\n",
              text.str());
    std::filesystem::remove(path);
}

} // namespace
