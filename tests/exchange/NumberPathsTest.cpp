// Numbers as people write them in a spreadsheet cell, imported from a UTF-8
// CSV as a user imports it, and read the same way by every path that takes
// numbers: the SIM/UIM and smartphone phone books, vCard, the SMS recipients
// and the duplicate search.
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "exchange/ImportMapping.h"
#include "exchange/PhoneBookExport.h"
#include "exchange/TextImport.h"
#include "exchange/VCard.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(VELMORAN_TEST_DATA) / "numbers";

// The cards of a CSV through the columns the import proposes, with the
// column "电话" picked for 固定电话 as the user picks it on the field list.
void importCsv(const char* file, CPersCardList& cards) {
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

} // namespace
