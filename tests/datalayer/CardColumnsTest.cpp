// The texts of the picker list columns.
#include "data/CardColumns.h"

#include <gtest/gtest.h>

namespace {

// One row of a test table: the field set on a fresh card, the text stored in it, the list column
// read back, and the text that column must show. Column numbers differ from field ids, so the
// modified date, for example, is read through column 24.
struct Case {
    int field;
    const char* stored;
    int column;
    const char* shown;
};

TEST(CardColumnsTest, PersonalCellsConvertTheirFields) {
    // Dates of exactly eight digits gain hyphens, and any other date shows as stored. Sex codes 1
    // and 2 become words and every other code is blank. Importance shows one lower, so 5 gives 4,
    // while 9 or empty gives blank. Known source codes become names and 9 is blank. A birthday of
    // "-1" is blank, and a line break becomes one blank.
    const Case cases[] = {
        {PF_MODIFIED_DATE, "20110325", 24, "2011-03-25"},
        {PF_MODIFIED_DATE, "2011-3-25", 24, "2011-3-25"},
        {PF_ENTRY_DATE, "2011032", 28, "2011032"},
        // Eight bytes that are no eight digits show as stored, never cut
        // inside a character.
        {PF_MODIFIED_DATE, "11年3月1", 24, "11年3月1"},
        {PF_MODIFIED_DATE,
         "2011\x96\x7C"
         "00",
         24,
         "2011\x96\x7C"
         "00"},
        {PF_SEX, "2", 12, "女"},
        {PF_SEX, "1", 12, "男"},
        {PF_SEX, "0", 12, ""},
        {PF_SEX, "x", 12, ""},
        {PF_IMPORTANCE, "5", 31, "4"},
        {PF_IMPORTANCE, "1", 31, "0"},
        {PF_IMPORTANCE, "9", 31, ""},
        {PF_IMPORTANCE, "", 31, ""},
        {PF_SOURCE, "2", 29, "VMX导入"},
        {PF_SOURCE, "12", 29, "手工录入"},
        {PF_SOURCE, "8", 29, "MS通讯簿导入"},
        {PF_SOURCE, "9", 29, ""},
        {PF_BIRTHDAY, "-1", 33, ""},
        {PF_BIRTHDAY, "1980-1-2", 33, "1980-1-2"},
        {PF_STATE, "DE", 27, "DE"},
        {PF_CONTACT_RECORDS, "第一行\r\n第二行", 49, "第一行 第二行"},
        {PF_NAME, "张三", 0, "张三"},
        {PF_NAME, "张三", 1, "张三"},
        // Lists show as stored, the list join's own " ;" and "%|" forms as
        // the plain join's one blank.
        {PF_FAX, "+86 10 6123 4568 ;", 8, "+86 10 6123 4568"},
        {PF_MOBILE, "139 1234 5678 ;13800138000", 9, "139 1234 5678 13800138000"},
        {PF_MOBILE, "13800138000 13900139000", 9, "13800138000 13900139000"},
        {PF_PHONE, "010 6123 4567", 7, "010 6123 4567"},
        {PF_PHONE, "010-12345658\r\n转8001", 7, "010-12345658 转8001"},
        {PF_HOME_PHONE, "010 8888 9999 ;", 39, "010 8888 9999"},
        {PF_EMAIL, "a@b.c ;d@e.f", 10, "a@b.c d@e.f"},
        {PF_IM, "MSN =li@y.com QQ =12345", 16, "MSN =li@y.com QQ =12345"},
        {PF_IM, "%|MSN =a;b", 16, "MSN =a;b"},
        {PF_OTHER_TITLES, "a ;b", 15, "a ;b"}, // typed, not a list
    };
    // Each row uses a fresh card, so a field set by one row never shows in another. The column and
    // field are streamed so a failure names its row.
    for (const Case& c : cases) {
        CPersCard card;
        card.SetField(c.field, c.stored);
        EXPECT_EQ(getPersCardColumnText(&card, c.column), c.shown)
            << "column " << c.column << " field " << c.field;
    }
}

// Company columns are numbered apart from the personal ones. Column 1 shows nothing for a card
// holding only notes, so that column does not read the notes field.
TEST(CardColumnsTest, CompanyCellsConvertTheirFields) {
    const Case cases[] = {
        {UF_MODIFIED_DATE, "20110325", 24, "2011-03-25"},
        {UF_IMPORTANCE, "3", 31, "2"},
        {UF_SOURCE, "7", 29, "Outlook导入"},
        {UF_STATE, "E", 27, "E"},
        {UF_PERS_ID, "AB12CD34", 32, "AB12CD34"},
        {UF_NOTES, "x", 1, ""},
        {UF_FAX, "+86 21 5555 6666 ;", 7, "+86 21 5555 6666"},
        {UF_SERVICE_PHONE, "400 800 8000 ;", 15, "400 800 8000"},
    };
    for (const Case& c : cases) {
        CUnitCard card;
        card.SetField(c.field, c.stored);
        EXPECT_EQ(getUnitCardColumnText(&card, c.column), c.shown) << "column " << c.column;
    }
}

TEST(CardColumnsTest, UnknownColumnsAndAbsentCards) {
    CPersCard pers;
    CUnitCard unit;
    EXPECT_EQ(getPersCardColumnText(&pers, 51), "?~???");
    EXPECT_EQ(getPersCardColumnText(&pers, -1), "?~???");
    EXPECT_EQ(getUnitCardColumnText(&unit, 33), "?~???");
    EXPECT_EQ(getUnitCardColumnText(nullptr, 1), "");
    EXPECT_EQ(getPersCardColumnText(nullptr, 99), "");
}

TEST(CardColumnsTest, TablesRunInIdOrderWithTheirFlags) {
    // The sizes match the first unknown ids tested above.
    ASSERT_EQ(persCardColumns().size(), 51u);
    ASSERT_EQ(unitCardColumns().size(), 33u);
    // Because each entry's id equals its index, a column number can index a table directly.
    for (auto columns : {persCardColumns(), unitCardColumns()}) {
        for (size_t i = 0; i < columns.size(); ++i)
            EXPECT_EQ(columns[i].id, static_cast<int>(i));
        EXPECT_EQ(columns[0].flags, 0x180u);
        EXPECT_EQ(columns[0].width, 0);
        EXPECT_EQ(columns[31].flags, 0x1E0u);     // the stars are an image
        EXPECT_EQ(columns[27].flags & 0x40u, 0u); // the state letters are text
    }
}

} // namespace
