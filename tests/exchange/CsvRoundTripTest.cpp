// Our own CSV export read back by the text import: every field the import can
// fill comes back as it was written, for 1,000 cards of each kind whose values
// hold commas, quotes, blanks, line breaks and double-byte text.
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "exchange/ImportMapping.h"
#include "exchange/TextExport.h"
#include "exchange/TextImport.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Values of every awkward kind the CSV rules deal with.
std::string randomValue(std::mt19937& rng, int field, int sexField) {
    if (field == sexField) {
        const char* sexes[] = {"", "1", "2"};
        return sexes[rng() % 3];
    }
    const char* pieces[] = {"张三",  "北京,海淀", "say \"hi\"", "行一\r\n行二",      "a b",
                            "東|西", "x\ty",      "",           "139 0000",          "\"",
                            "名片",  ",",         " 空 ",       "95588 400 669 5588"};
    std::string value;
    const int n = static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i)
        value += pieces[rng() % std::size(pieces)];
    return value;
}

template <class List, class Card>
void fill(List& cards, int kind, int nameField, int sexField, std::mt19937& rng) {
    for (int i = 0; i < 1000; ++i) {
        Card card;
        for (const ImportTarget& t : importTargets(kind))
            card.SetField(t.field, randomValue(rng, t.field, sexField));
        // Every card keeps a name, so every line comes back as a card.
        card.SetField(nameField, std::string(card.GetField(nameField)) + std::to_string(i));
        cards.Add(card, -1);
    }
}

template <class List>
void roundTrip(const List& written, int kind, const std::filesystem::path& path) {
    TextExportOptions options; // CSV with the header row and the sequence column
    const TextExportResult out = exportCardsText(path, written, false, options);
    ASSERT_EQ(out.code, kTextExportOk) << out.errorText;
    ASSERT_EQ(out.written, 1000);

    const ImportReadResult in = readImportFile(path, {kImportCsv, ',', true});
    ASSERT_TRUE(in.opened);
    ASSERT_EQ(in.table.rowCount(), 1000);
    const std::vector<std::string> values = proposeImportColumns(kind, in.table.titles);
    EXPECT_EQ(checkImportMapping(kind, values), "");
    List read;
    EXPECT_EQ(buildImportedCards(in.table, resolveImportColumns(values, in.table.titles), read),
              1000);
    ASSERT_EQ(read.GetCount(), 1000);
    // A list comes back item for item (several items in the " ;" form).
    auto items = [](std::string_view text) {
        CValueList list;
        list.Parse(kListBlank, text);
        std::vector<std::string> out(static_cast<size_t>(list.GetCount()));
        for (int i = 0; i < list.GetCount(); ++i)
            list.GetAt(i, out[static_cast<size_t>(i)]);
        return out;
    };
    // A typed phone text and the mobile list come back number for number.
    const auto& schema = written.GetAt(0)->Schema();
    for (int i = 0; i < 1000; ++i)
        for (const ImportTarget& t : importTargets(kind)) {
            const std::string_view got = read.GetAt(i)->GetField(t.field);
            const std::string_view want = written.GetAt(i)->GetField(t.field);
            if (std::ranges::count(schema.numberTextFields, t.field) > 0 ||
                t.field == schema.mobileField)
                ASSERT_EQ(phoneFieldNumbers(got), phoneFieldNumbers(want))
                    << "card " << i << " field " << t.title;
            else if (t.rule == ImportTarget::Group)
                ASSERT_EQ(items(got), items(want)) << "card " << i << " field " << t.title;
            else
                ASSERT_EQ(got, want) << "card " << i << " field " << t.title;
        }
}

// E-mail and web lists are written as the card holds them, blank-joined,
// and come back so; only the codec's " ;" form is written as the windows
// show it, "; ".
TEST(CsvRoundTripTest, EmailAndWebListsAreWrittenAsStored) {
    const struct Case {
        const char* stored;
        const char* csvCell;
        const char* txtCell; // with the blank as separator
    } cases[] = {
        {"a@x.cn b@y.cn", "\"a@x.cn b@y.cn\"", "a@x.cn\\20b@y.cn"},
        {"a@x.cn", "a@x.cn", "a@x.cn"},
        {"a@x.cn ;b@y.cn", "\"a@x.cn; b@y.cn\"", "a@x.cn;\\20b@y.cn"},
    };
    const std::vector<int> tags{1, 13, 14}; // 姓名, 电子邮件, 网址
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CPersCard card;
        card.SetField(PF_NAME, "x");
        card.SetField(PF_EMAIL, c.stored);
        card.SetField(PF_WEBSITE, c.stored);
        std::string csv;
        textexport::appendCSV(csv, card, CPersCard::Schema(), -1, tags);
        EXPECT_EQ(std::string("x,") + c.csvCell + "," + c.csvCell + "\r\n", csv);
        std::string txt;
        textexport::appendTXT(txt, card, CPersCard::Schema(), -1, ' ', tags);
        EXPECT_EQ(std::string("x ") + c.txtCell + " " + c.txtCell + "\r\n", txt);

        // Read back, each address is an item again, and a blank-joined list
        // is the same bytes.
        const ImportTable table =
            parseImportText("姓名,电子邮件,网址\r\n" + csv, {kImportCsv, ',', true});
        const std::vector<std::string> values = proposeImportColumns(0, table.titles);
        CPersCardList read;
        ASSERT_EQ(buildImportedCards(table, resolveImportColumns(values, table.titles), read), 1);
        for (int field : {PF_EMAIL, PF_WEBSITE}) {
            const std::string_view got = read.GetAt(0)->GetField(field);
            EXPECT_EQ(valueListItems(kListBlank, got), valueListItems(kListBlank, c.stored));
            if (std::string_view(c.stored).find(';') == std::string_view::npos) {
                EXPECT_EQ(got, c.stored);
            }
        }
    }
}

TEST(CsvRoundTripTest, PersonalCardsComeBackFieldForField) {
    std::mt19937 rng(24);
    CPersCardList cards;
    fill<CPersCardList, CPersCard>(cards, 0, PF_NAME, PF_SEX, rng);
    TempDir dir;
    roundTrip(cards, 0, dir / "pers.csv");
}

TEST(CsvRoundTripTest, CompanyCardsComeBackFieldForField) {
    std::mt19937 rng(25);
    CUnitCardList cards;
    fill<CUnitCardList, CUnitCard>(cards, 1, UF_NAME, -1, rng);
    TempDir dir;
    roundTrip(cards, 1, dir / "unit.csv");
}

} // namespace
