// Our own CSV and TXT exports read back by the text import: every field the
// import can fill comes back as it was written, for 1,000 cards of each kind
// whose values hold commas, quotes, blanks, line breaks and double-byte text
// (with second bytes that look like a separator or a backslash). The own
// card goes out with its marker and comes back an ordinary card.
#include "data/CardStore.h"
#include "data/PhoneNumbers.h"
#include "data/StoreKeys.h"
#include "data/ValueList.h"
#include "exchange/ImportMapping.h"
#include "exchange/TextExport.h"
#include "exchange/TextImport.h"
#include "tests/support/ExpectedFiles.h"
#include "tests/support/GbkEdgeTexts.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// Values of every awkward kind the CSV rules deal with.
std::string randomValue(std::mt19937& rng, int field, int sexField) {
    if (field == sexField) {
        const char* sexes[] = {"", "1", "2"};
        return sexes[rng() % 3];
    }
    // 東 ends in "|", 乗 in a backslash: with "n" after it, it is no "\n".
    // The user's own backslashes may stand before what reads as an escape.
    const char* pieces[] = {
        "张三", "北京,海淀", "say \"hi\"", "行一\r\n行二", "a b",    "東|西",  "x\ty",
        "",     "139 0000",  "\"",         "名片",         ",",      " 空 ",   "95588 400 669 5588",
        "乗n",  "a;b",       "C:\\x",      "C:\\new\\x",   "a\\2Cb", "13\\n9", "\\5C",
        "x\\",  "\\3F?"};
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

// CSV by default; TXT with a separator of its own when given.
template <class List>
void roundTrip(const List& written, int kind, const std::filesystem::path& path,
               std::optional<char> txtSeparator = std::nullopt) {
    TextExportOptions options; // the header row and the sequence column
    if (txtSeparator) {
        options.txt = true;
        options.separator = *txtSeparator;
    }
    const TextExportResult out = exportCardsText(path, written, false, options);
    ASSERT_EQ(out.code, kTextExportOk) << out.errorText;
    ASSERT_EQ(out.written, 1000);

    ImportReadOptions format{kImportCsv, ',', true};
    if (txtSeparator)
        format.formatCode = *txtSeparator == ','    ? kImportTxtComma
                            : *txtSeparator == '\t' ? kImportTxtTab
                                                    : kImportTxtCustom;
    format.customSeparator = txtSeparator.value_or(',');
    const ImportReadResult in = readImportFile(path, format);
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

// The TXT export writes the separator inside a value as its escape and line
// breaks as "\n"; the import turns them back, and nothing else: a backslash
// that is the second byte of a character, or one before other text, stays.
TEST(TxtRoundTripTest, CardsComeBackFieldForFieldWhateverTheSeparator) {
    // A run of blanks counts as one separator, so an empty cell cannot come
    // back through it. (A backslash, "n", "C" or a digit as the separator is
    // part of the export's own escapes, which the cutting at separators then
    // splits: the sheets refuse them.) The euro sign (0x80) is no lead byte.
    for (const char separator : {',', '\t', ';', '|', '#', '?', 'A', '\x80'}) {
        SCOPED_TRACE(std::string(1, separator));
        std::mt19937 rng(26);
        CPersCardList pers;
        fill<CPersCardList, CPersCard>(pers, 0, PF_NAME, PF_SEX, rng);
        CUnitCardList units;
        fill<CUnitCardList, CUnitCard>(units, 1, UF_NAME, -1, rng);
        TempDir dir;
        roundTrip(pers, 0, dir / "pers.txt", separator);
        roundTrip(units, 1, dir / "unit.txt", separator);
    }
}

TEST(TxtRoundTripTest, OnlyTheExportsOwnFormsAreTurnedBack) {
    const struct Case {
        const char* cell;
        char separator;
        const char* read; // nullptr: the cell stays as it is
    } cases[] = {
        {"Acme\\2C Inc.", ',', "Acme, Inc."},
        {"a\\nb", ',', "a\r\nb"},
        {"a\\9b\\nc", '\t', "a\tb\r\nc"},
        {"a\\20b", ' ', "a b"},
        {"a\\5Cb", '\\', "a\\b"},
        // The user's own backslashes, whatever follows them.
        {"C:\\5Cnew\\5Cx", ',', "C:\\new\\x"},
        {"a\\5C2Cb", ',', "a\\2Cb"},
        {"13\\5Cn9", ',', "13\\n9"},
        {"\\5C\\5C\\2C", ',', "\\\\,"},
        {"a\\3B", ';', "a;"},
        // Another separator's escape, lower-case hex, a lone backslash.
        {"a\\3Bb", ',', nullptr},
        {"a\\2cb", ',', nullptr},
        {"C:\\x\\", ',', nullptr},
        // 乗 is 81 5C: its second byte and the "n" after it are no escape;
        // the backslash after it is one.
        {"\x81\x5Cn", ',', nullptr},
        {"\x81\x5C\\n", ',', "\x81\x5C\r\n"},
        // A byte that starts no character pair leaves the backslash its own.
        {"\xFF\\n", ',', "\xFF\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        std::string out = "untouched";
        EXPECT_EQ(c.read != nullptr, unescapeTXT(c.cell, c.separator, out));
        EXPECT_EQ(c.read ? c.read : "untouched", out);
    }
}

// Each separator the sheets take carries every text back cell for cell and
// byte for byte; each one they refuse would cut the file's own escapes
// apart, and the refusal names exactly those.
TEST(TxtRoundTripTest, TheSheetsTakeExactlyTheSeparatorsThatCarryEveryText) {
    std::string ascii;
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    using namespace gbkedge;
    const std::vector<std::string> texts = {
        "x" + ascii + "\r\n" + ascii + "x",
        "C:\\new\\x",
        "a\\2Cb",
        "13\\n9",
        "\\",
        "\\5C\\",
        "a\tb",
        kDong + kQu + kSheng + "n" + kKao + kYuanT + kSmile + kSheng,
        // The euro sign, and 亐 (81 80), whose second byte is the euro's.
        "\x80\x81\x80\x80",
    };
    const std::string_view named = "\\nC0123456789"; // as kEscapeSeparatorRefusal names them
    std::string separators = "\t";
    separators += ascii;
    separators += '\x80'; // the euro sign, which the export sheet takes
    for (const char separator : separators) {
        SCOPED_TRACE(std::string("separator ") + separator);
        // The import sheet takes what the export sheet writes.
        EXPECT_TRUE(separator == '\t' || isValidImportSeparator(std::string(1, separator)));
        const bool refused = textexport::separatorClashesWithEscapes(separator);
        EXPECT_EQ(refused, named.find(separator) != std::string_view::npos);
        std::string line;
        for (const std::string& text : texts) {
            if (!line.empty())
                line += separator;
            line += textexport::escapeTXT(text, separator);
        }
        const int code = separator == '\t'  ? kImportTxtTab
                         : separator == ' ' ? kImportTxtBlank
                                            : kImportTxtCustom;
        const ImportTable table = parseImportText(line + "\r\n", {code, separator, false});
        const bool back = table.rowCount() == 1 && table.rows()[0] == texts;
        EXPECT_EQ(!refused, back);
    }
}

// The own card goes out with its marker in 我的关系; read into another store,
// it is an ordinary card without it, and that store keeps its own card
// through a save and the next start.
TEST(OwnCardExportTest, AnImportNeverMakesASecondOwnCard) {
    for (const bool txt : {true, false}) {
        SCOPED_TRACE(txt ? "TXT" : "CSV");
        TempDir dir;
        CPersCardList exported;
        CPersCard me;
        me.SetField(PF_NAME, "甲本人");
        me.SetField(PF_COMPANY, "Acme, Inc.");
        exported.SetOwnCard(me);
        TextExportOptions options;
        options.txt = txt;
        ASSERT_EQ(exportCardsText(dir / "own.txt", exported, true, options).written, 1);
        ASSERT_NE(expected_files::slurp(dir / "own.txt").find(kOwnCardMarker), std::string::npos);

        const ImportReadResult in =
            readImportFile(dir / "own.txt", {txt ? kImportTxtComma : kImportCsv, ',', true});
        ASSERT_TRUE(in.opened);
        CPersCardList read;
        const std::vector<std::string> values = proposeImportColumns(0, in.table.titles);
        ASSERT_EQ(buildImportedCards(in.table, resolveImportColumns(values, in.table.titles), read),
                  1);

        // Another user's store, with an own card of its own.
        CPersCardList store;
        CUnitCardList units;
        CPersCard mine;
        mine.SetField(PF_NAME, "乙本人");
        store.SetOwnCard(mine);
        ASSERT_EQ(addImportedCards(read, false, "", kSourceTxtImport, store), 1);
        ASSERT_EQ(store.GetCount(), 1);
        EXPECT_EQ(store.GetAt(0)->GetField(PF_NAME), "甲本人");
        EXPECT_EQ(store.GetAt(0)->GetField(PF_COMPANY), "Acme, Inc.");
        EXPECT_EQ(store.GetAt(0)->GetField(PF_MY_RELATION), "");

        // Saved and opened again, as the next start does.
        CCardFileHeader header;
        initFileHeader(header);
        makeUserTag(header.userTag.data(), "yi", 2);
        makeSessionKey(header.sessionKey.data(), "pw", 2, header.userTag.data(), 4);
        ASSERT_GT(outcomeOf(save2File(header, store, units, dir / "Velmoran.VD2")), 0);
        CCardFileHeader again;
        ASSERT_TRUE(readFileHeader(again, dir / "Velmoran.VD2").ok());
        again.sessionKey = header.sessionKey;
        CPersCardList next;
        CUnitCardList nextUnits;
        ASSERT_GE(outcomeOf(readFileData(next, nextUnits, dir / "Velmoran.VD2", again)), 0);
        EXPECT_EQ(next.GetOwnCard()->GetField(PF_NAME), "乙本人");
        EXPECT_EQ(next.GetOwnCard()->GetField(PF_MY_RELATION), kOwnCardMarker);
        ASSERT_EQ(next.GetCount(), 1);
        EXPECT_EQ(next.GetAt(0)->GetField(PF_NAME), "甲本人");
        EXPECT_EQ(next.GetAt(0)->GetField(PF_MY_RELATION), "");
    }
}

} // namespace
