// Numbers as people write them in a spreadsheet cell, imported from a UTF-8
// CSV as a user imports it, and the rows of the number reader's table, read
// the same way by every path that takes numbers: the lists, the SIM/UIM and
// smartphone phone books, vCard, the SMS recipients, the duplicate search and
// the merge.
#include "data/CardList.h"
#include "data/CardMerge.h"
#include "data/CardSearch.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "exchange/ImportMapping.h"
#include "exchange/PhoneBookExport.h"
#include "exchange/TextImport.h"
#include "exchange/VCard.h"
#include "tests/support/NumberTable.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(VELMORAN_TEST_DATA) / "numbers";

// The cards of a CSV through the columns the import proposes, with the
// column "电话" picked for 固定电话 as the user picks it on the field list.
void importCsv(const std::filesystem::path& file, CPersCardList& cards) {
    const ImportReadResult r = readImportFile(kFixtures / file, {kImportCsv, ',', true});
    ASSERT_TRUE(r.opened) << file;
    auto values = proposeImportColumns(0, r.table.titles);
    const auto targets = importTargets(0);
    for (size_t row = 0; row < targets.size(); ++row)
        if (std::string_view(targets[row].title) == "固定电话")
            values[row] = "电话";
    ASSERT_GT(buildImportedCards(r.table, resolveImportColumns(values, r.table.titles), cards), 0);
}

// The numbers of the lines of a text that begin with head, after it.
std::vector<std::string> linesAfter(std::string_view text, std::string_view head) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find("\r\n", at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.starts_with(head))
            out.emplace_back(line.substr(head.size()));
        at = end + 2;
    }
    return out;
}

using Numbers = std::vector<std::string>;

struct CellPaths {
    const char* name;
    Numbers xim; // the phone book's rows, office numbers first
    Numbers xmpMobiles;
    std::string xmpPhone;
    Numbers vcardMobiles;
    Numbers vcardPhones;
    Numbers sms;
};

TEST(NumberPathsTest, EveryPathReadsTheCellsAsTheirNumbers) {
    const Numbers two23{"13800138023", "13900139023"};
    const CellPaths cases[] = {
        {"甲", two23, two23, "", {"13800138023", "13900139023"}, {}, two23},
        {"乙",
         {"13800138026", "13900139026"},
         {"13800138026", "13900139026"},
         "",
         {"13800138026", "13900139026"},
         {},
         {"13800138026", "13900139026"}},
        {"丙",
         {"13800138027", "13900139027"},
         {"13800138027", "13900139027"},
         "",
         {"13800138027", "13900139027"},
         {},
         {"13800138027", "13900139027"}},
        {"丁",
         {"13800138028", "13900139028"},
         {"13800138028", "13900139028"},
         "",
         {"13800138028", "(备用13900139028)"},
         {},
         {"13800138028", "13900139028"}},
        {"戊", {"01012345653"}, {}, "01012345653", {}, {"010–12345653"}, {}},
        {"己", {"01012345654"}, {}, "01012345654", {}, {"010~12345654"}, {}},
        {"庚", {"+861012345652"}, {}, "+861012345652", {}, {"(86)10-12345652"}, {}},
        {"辛", {"+861012345656"}, {}, "+861012345656", {}, {"+86 010-12345656"}, {}},
        {"壬",
         {"\"01012345658,8001\""},
         {},
         "\"01012345658,8001\"",
         {},
         {"010-12345658 转8001"},
         {}},
        {"癸", {}, {}, "", {}, {"分机：8001"}, {}},
        {"子", {}, {}, "", {}, {"Ext.8001"}, {}},
    };
    CPersCardList cards;
    importCsv("cells_utf8.csv", cards);
    ASSERT_EQ(cards.GetCount(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < cards.GetCount(); ++i) {
        const CellPaths& c = cases[i];
        const CPersCard& card = *cards.GetAt(i);
        ASSERT_EQ(card.GetField(PF_NAME), c.name);
        SCOPED_TRACE(c.name);

        std::string xim;
        appendPersCardXIM(xim, card, -1, 12);
        EXPECT_EQ(c.xim, linesAfter(xim, std::string(c.name) + ","));

        // Name, relation, three mobiles, home, office.
        std::string xmp;
        appendPersCardXMP(xmp, card, -1, 12);
        std::string expected = std::string(c.name) + ",";
        for (size_t m = 0; m < 3; ++m)
            expected += "," + (m < c.xmpMobiles.size() ? c.xmpMobiles[m] : std::string());
        expected += ",," + c.xmpPhone + ",";
        EXPECT_TRUE(xmp.starts_with(expected)) << xmp << "\nwanted " << expected;

        std::string vcf;
        appendPersCardVCF(vcf, card);
        Numbers mobiles = linesAfter(vcf, "TEL;TYPE=work,cell,voice,pref:");
        for (std::string& more : linesAfter(vcf, "TEL;TYPE=work,cell,voice:"))
            mobiles.push_back(std::move(more));
        EXPECT_EQ(c.vcardMobiles, mobiles);
        EXPECT_EQ(c.vcardPhones, linesAfter(vcf, "TEL;TYPE=work,voice:"));

        EXPECT_EQ(c.sms, smsMobileNumbers(card.GetField(PF_MOBILE)));
    }
}

// The duplicate search groups cards by the number they dial: China's country
// code and the trunk 0 are one number, an extension alone makes no pair.
TEST(NumberPathsTest, DuplicatesShareTheNumberTheyDial) {
    CPersCardList cards;
    importCsv("duplicates_utf8.csv", cards);
    ASSERT_EQ(cards.GetCount(), 10);
    auto marked = [&cards] {
        std::string names;
        for (int i = 0; i < cards.GetCount(); ++i)
            if (cards.GetAt(i)->GetField(PF_STATE).find('S') != std::string_view::npos)
                names += cards.GetAt(i)->GetField(PF_NAME);
        return names;
    };
    cardsearch::SameCardCriteria mobile;
    mobile.mobile = true;
    const cardsearch::SameCardResult byMobile = cardsearch::findSameCards(cards, mobile);
    EXPECT_EQ(byMobile.groups, 2);
    EXPECT_EQ(byMobile.total, 4);
    EXPECT_EQ(marked(), "甲乙丙丁");

    cardsearch::SameCardCriteria home;
    home.homePhone = true;
    const cardsearch::SameCardResult byHome = cardsearch::findSameCards(cards, home);
    EXPECT_EQ(byHome.groups, 2);
    EXPECT_EQ(byHome.total, 4);
    // 庚 and 辛 share only the extension 8001.
    EXPECT_EQ(marked(), "戊己壬癸");
}

// A vCard value with its escapes ("\,", "\;", "\\") undone.
std::string unescapedText(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (gbk::isLeadByte(static_cast<unsigned char>(value[i])) && i + 1 < value.size())
            out += value[i++];
        else if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return out;
}

std::string joined(const Numbers& numbers, std::string_view separator) {
    std::string out;
    for (const std::string& number : numbers) {
        if (!out.empty())
            out += separator;
        out += number;
    }
    return out;
}

// Each row of the reader's table, in a personal card's mobile field and in
// its office field, goes out on every path as the numbers the reader gives:
// the list and the pane show them, the SIM/UIM phone book writes each as it
// dials, the smartphone one the first of them in its columns, vCard each as
// written, and the SMS recipients are the row's mobiles.
TEST(NumberPathsTest, EveryPathTakesTheTableNumbers) {
    const std::vector<NumberRow> rows = loadNumberTable();
    ASSERT_FALSE(rows.empty());
    for (const NumberRow& row : rows) {
        SCOPED_TRACE("table line " + std::to_string(row.line));
        EXPECT_EQ(joined(row.numbers, "; "), shownPhoneText(row.cell));
        EXPECT_EQ(joined(row.numbers, "\r\n"), shownPhoneText(row.cell, kPhoneLineBreak));
        std::string ximLines;
        for (const std::string& dialled : row.dialled)
            if (!dialled.empty())
                ximLines += (dialled.find(',') != std::string::npos ? "x,\"" + dialled + "\""
                                                                    : "x," + dialled) +
                            "\r\n";
        auto quoted = [](const std::string& dialled) {
            return dialled.find(',') != std::string::npos ? "\"" + dialled + "\"" : dialled;
        };
        auto place = [&](size_t i) { return i < row.dialled.size() ? quoted(row.dialled[i]) : ""; };
        for (const int field : {PF_MOBILE, PF_PHONE}) {
            SCOPED_TRACE(field == PF_MOBILE ? "mobile" : "office");
            CPersCard card;
            card.SetField(PF_NAME, "x");
            card.SetField(field, row.cell);

            std::string xim;
            appendPersCardXIM(xim, card, -1, 12);
            EXPECT_EQ(ximLines, xim);

            // Name, relation, three mobiles, home, office.
            std::string xmp;
            appendPersCardXMP(xmp, card, -1, 12);
            const std::string columns = field == PF_MOBILE
                                            ? place(0) + "," + place(1) + "," + place(2) + ",,"
                                            : ",,,," + place(0);
            EXPECT_TRUE(xmp.starts_with("x,," + columns + ",")) << xmp;

            // vCard writes each number as written (full-width digits stay
            // full-width), its commas escaped: folded as the reader folds,
            // each line is the row's number.
            std::string vcf;
            appendPersCardVCF(vcf, card);
            Numbers tel;
            for (const char* head : {"TEL;TYPE=work,cell,voice,pref:", "TEL;TYPE=work,cell,voice:",
                                     "TEL;TYPE=work,voice:"})
                for (std::string& value : linesAfter(vcf, head))
                    tel.push_back(foldPhoneText(unescapedText(value)));
            EXPECT_EQ(row.numbers, tel) << vcf;

            if (field == PF_MOBILE) {
                EXPECT_EQ(row.sms, smsMobileNumbers(card.GetField(PF_MOBILE)));
            }
        }
    }
}

// The duplicate search pairs a row's cell with a card holding its numbers
// as the search tells them apart (China's code read as the trunk 0 or as
// nothing), in the mobile and the home field; the merge of the cell into
// that card's mobile or office field adds only the numbers it lacks.
TEST(NumberPathsTest, DuplicatesAndMergeTellTheTableNumbersApart) {
    for (const NumberRow& row : loadNumberTable()) {
        SCOPED_TRACE("table line " + std::to_string(row.line));
        Numbers keys, keyless;
        for (size_t i = 0; i < row.numbers.size(); ++i)
            (row.same[i].empty() ? keyless : keys)
                .push_back(row.same[i].empty() ? row.numbers[i] : row.same[i]);
        if (keys.empty())
            continue;
        const std::string plain = joinPhoneNumbers(keys);
        for (const int field : {PF_MOBILE, PF_HOME_PHONE, PF_PHONE}) {
            CPersCardList cards;
            for (const std::string& text : {plain, row.cell}) {
                CPersCard card;
                card.SetField(PF_NAME, "x");
                card.SetField(field, text);
                cards.Add(card, -1);
            }
            if (field != PF_PHONE) {
                cardsearch::SameCardCriteria criteria;
                (field == PF_MOBILE ? criteria.mobile : criteria.homePhone) = true;
                EXPECT_EQ(2, cardsearch::findSameCards(cards, criteria).total) << plain;
            }
            // A home number is appended after a semicolon as typed.
            if (field == PF_HOME_PHONE)
                continue;

            CPersCard target = *cards.GetAt(0);
            CPersCardList sources;
            sources.Add(*cards.GetAt(1), -1);
            mergePersCards(target, sources);
            Numbers merged = keys;
            merged.insert(merged.end(), keyless.begin(), keyless.end());
            EXPECT_EQ(merged, phoneFieldNumbers(target.GetField(field))) << plain;
        }
    }
}

// The table's cells in a UTF-8 CSV, each in the 手机 and the 电话 column,
// import as the cells they are: the imported card reads as the row's numbers.
TEST(NumberPathsTest, ACsvOfTheTableImportsAsItsNumbers) {
    const std::vector<NumberRow> rows = loadNumberTable();
    TempDir dir;
    const std::filesystem::path file = dir.path() / "table.csv";
    {
        std::ofstream out(file, std::ios::binary);
        out << "\xe5\xa7\x93\xe5\x90\x8d,\xe6\x89\x8b\xe6\x9c\xba,\xe7\x94\xb5\xe8\xaf\x9d\r\n";
        for (const NumberRow& row : rows) {
            std::string cell;
            for (const char c : gbk::toUtf8(row.cell))
                cell += c == '"' ? std::string(2, c) : std::string(1, c);
            out << "r" << row.line << ",\"" << cell << "\",\"" << cell << "\"\r\n";
        }
    }
    CPersCardList cards;
    importCsv(file, cards);
    ASSERT_EQ(cards.GetCount(), static_cast<int>(rows.size()));
    for (int i = 0; i < cards.GetCount(); ++i) {
        const NumberRow& row = rows[static_cast<size_t>(i)];
        SCOPED_TRACE("table line " + std::to_string(row.line));
        const CPersCard& card = *cards.GetAt(i);
        EXPECT_EQ(row.numbers, phoneFieldNumbers(card.GetField(PF_MOBILE)));
        EXPECT_EQ(row.numbers, phoneFieldNumbers(card.GetField(PF_PHONE)));
    }
}

} // namespace
