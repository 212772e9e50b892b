// The readers and writers of the exchange formats on texts whose bytes look
// like their separators: each text next to each separator, written and read
// back, must keep its characters whole and its cells where they were.
#include "tests/support/GbkEdgeTexts.h"
#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/PersCard.h"
#include "exchange/PhoneBookExport.h"
#include "exchange/TextExport.h"
#include "exchange/TextImport.h"
#include "exchange/VCard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gbkedge::EdgeText;

// Every line break as CR LF: the form a quoted CSV cell and a vCard value
// bring a break back in.
std::string breaksAsCrLf(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text as it stands before the mark in a TXT cell: a lead byte standing
// alone at its end, the mark not its second byte, is written as "?", since
// it would join the escape's backslash into a character.
std::string writtenBefore(std::string text, const std::string& mark) {
    size_t last = 0;
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
        last = i;
    if (!text.empty() && gbk::stepAt(text + mark, last) == 1 &&
        gbk::isLeadByte(static_cast<unsigned char>(text[last])))
        text[last] = '?';
    return text;
}

bool isLineBreak(const std::string& mark) {
    return mark.find_first_of("\r\n") != std::string::npos;
}

// A TXT line of two cells, each text beside each one-byte separator the
// format may use, cut by the reader into the two cells the writer wrote. A
// line break in a value is written as "\n" and never breaks the line.
TEST(GbkEdgeTextsTest, TxtCellsKeepTheirBoundsBesideEverySeparator) {
    for (const EdgeText& t : gbkedge::texts()) {
        for (const std::string& mark : gbkedge::separators()) {
            SCOPED_TRACE(std::string(t.name) + " before " + gbk::toUtf8(mark));
            if (isLineBreak(mark)) {
                const std::string cell = textexport::escapeTXT(t.bytes + mark + "z", ',');
                EXPECT_EQ(cell, writtenBefore(textexport::escapeTXT(t.bytes, ','), mark) + "\\nz");
                EXPECT_EQ(cell.find_first_of("\r\n"), std::string::npos);
                continue;
            }
            // A separator's escape starts with a backslash: a backslash as the
            // separator cannot be escaped, whatever the text.
            if (mark.size() != 1 || mark == "\\")
                continue;
            const char separator = mark[0];
            const int code = separator == '\t' ? kImportTxtTab : kImportTxtCustom;
            const std::string first = textexport::escapeTXT(t.bytes + mark + "z", separator);
            const std::string second = textexport::escapeTXT(t.bytes, separator);
            const ImportTable table = parseImportText(first + separator + second + "\r\n",
                                                      ImportReadOptions{code, separator, false});
            ASSERT_EQ(table.rowCount(), 1);
            // The import turns the export's escapes back: the cells are the
            // texts as they were.
            EXPECT_EQ(table.rows()[0], (std::vector<std::string>{
                                           writtenBefore(t.bytes, mark) + mark + "z", t.bytes}));
        }
    }
}

// The cases as a file brings them: a lead byte of its own before the
// separator or a line break.
TEST(GbkEdgeTextsTest, AStrayLeadByteLeavesTheNextByteToItself) {
    // Escaped, the lone byte written as "?": kept, it would join the
    // escape's backslash into 乗 (81 5C) and the escape would be lost.
    EXPECT_EQ(textexport::escapeTXT("\x81,z", ','), "?\\2Cz");
    EXPECT_EQ(textexport::escapeTXT("\x81\r\nz", ','), "?\\nz");
    EXPECT_EQ(textexport::escapeTXT("a\x81\tz", '\t'), "a?\\9z");
    EXPECT_EQ(textexport::escapeTXT("a\x81z", ','), "a\x81z");
    // At the end of a cell it stands before the separator, which it would
    // join when the separator can be a second byte (81 7C): "?" then too.
    // The line's last cell ends before CR LF and keeps it.
    const std::vector<int> nameAndNotes{1, 105};
    for (const char separator : {'|', '@', 'A', '~', '\x80', ',', '?'}) {
        SCOPED_TRACE(std::string("separator ") + separator);
        const bool joins = static_cast<unsigned char>(separator) >= 0x40;
        CPersCard card;
        card.SetField(PF_NAME, "a\x81");
        card.SetField(PF_NOTES, "b\x81");
        std::string line;
        textexport::appendTXT(line, card, CPersCard::Schema(), -1, separator, nameAndNotes);
        const ImportTable cells = parseImportText(line, {kImportTxtCustom, separator, false});
        ASSERT_EQ(cells.rowCount(), 1);
        EXPECT_EQ(cells.rows()[0], (std::vector<std::string>{joins ? "a?" : "a\x81", "b\x81"}));
    }
    const ImportTable table =
        parseImportText(std::string("\x41\x81\x2C\x42\x2C\x43"), {kImportTxtComma, ',', false});
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.rows()[0], (std::vector<std::string>{"\x41\x81", "B", "C"}));
    // A UTF-8 file of the same form is GBK once read: every column stays.
    const std::string utf8 = "\xE5\xBC\xA0,13800138000,x\r\n";
    const ImportTable read = parseImportText(utf8, {kImportTxtComma, ',', false});
    ASSERT_EQ(read.rowCount(), 1);
    ASSERT_EQ(read.rows()[0].size(), 3u);
    EXPECT_EQ(read.rows()[0][1], "13800138000");
    EXPECT_EQ(read.rows()[0][2], "x");
}

// Our CSV cells read back byte for byte, each text beside each separator
// (a line break as CR LF, the form the reader gives a quoted one).
TEST(GbkEdgeTextsTest, CsvCellsComeBackByteForByte) {
    for (const EdgeText& t : gbkedge::texts()) {
        for (const std::string& mark : gbkedge::separators()) {
            SCOPED_TRACE(std::string(t.name) + " before " + gbk::toUtf8(mark));
            const std::vector<std::string> values = {t.bytes + mark + "z", mark + t.bytes, t.bytes};
            std::string line;
            for (const std::string& v : values) {
                if (!line.empty())
                    line += ',';
                textexport::appendCsvCell(line, v);
            }
            const ImportTable table = parseImportText(line + "\r\n", {kImportCsv, ',', false});
            ASSERT_EQ(table.rowCount(), 1);
            std::vector<std::string> want;
            for (const std::string& v : values)
                want.push_back(breaksAsCrLf(v));
            EXPECT_EQ(table.rows()[0], want);
        }
    }
}

// A vCard value keeps its line: no line break and no unescaped ";" of a
// component gets through after a lead byte that starts no pair.
TEST(GbkEdgeTextsTest, VCardLinesHoldTheirValueAfterAStrayLeadByte) {
    CPersCard card;
    card.SetField(PF_NAME, "x");
    card.SetField(PF_NOTES, "abc\x81\r\nz");
    card.SetField(PF_CARD_ADDRESS, "abc\x81;z");
    std::string out;
    appendPersCardVCF(out, card);
    EXPECT_NE(out.find("NOTE:abc\x81\\nz\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("abc\x81\r"), std::string::npos) << out;
    EXPECT_NE(out.find("abc\x81\\;z"), std::string::npos) << out;
}

// Each text beside each separator in a plain value, a structured one and a
// component, written and read back byte for byte (line breaks as CR LF).
TEST(GbkEdgeTextsTest, VCardValuesComeBackByteForByte) {
    for (const EdgeText& t : gbkedge::texts()) {
        // A stray lead byte makes the record no GBK text: the reader takes
        // its character set from the bytes, so those texts are tried above.
        if (std::string(t.name) == "stray")
            continue;
        for (const std::string& mark : gbkedge::separators()) {
            SCOPED_TRACE(std::string(t.name) + " before " + gbk::toUtf8(mark));
            const std::string value = t.bytes + mark + "z" + t.bytes;
            CPersCard card;
            card.SetField(PF_NAME, "x" + t.bytes);
            card.SetField(PF_NOTES, value);
            card.SetField(PF_CARD_ADDRESS, value);
            card.SetField(PF_CITY, t.bytes + mark);
            card.SetField(PF_COMPANY, value);
            std::string out;
            appendPersCardVCF(out, card);
            CPersCardList cards;
            readVCardData(out, cards);
            ASSERT_EQ(cards.GetCount(), 1) << out;
            const CPersCard& in = *cards.GetAt(0);
            EXPECT_EQ(in.GetField(PF_NAME), "x" + t.bytes);
            EXPECT_EQ(in.GetField(PF_NOTES), breaksAsCrLf(value));
            EXPECT_EQ(in.GetField(PF_CARD_ADDRESS), breaksAsCrLf(value));
            EXPECT_EQ(in.GetField(PF_COMPANY), breaksAsCrLf(value));
            EXPECT_EQ(in.GetField(PF_CITY), gbk::trim(breaksAsCrLf(t.bytes + mark)));
        }
    }
}

// A phone field beside four-byte forms is written as the numbers it reads:
// one TEL line each, none for the forms before a number.
TEST(GbkEdgeTextsTest, VCardTelLinesAreTheNumbersAFieldDials) {
    for (const gbkedge::DigitText& t : gbkedge::digitTexts()) {
        SCOPED_TRACE(t.name);
        CPersCard card;
        card.SetField(PF_NAME, "x");
        card.SetField(PF_PHONE, t.bytes);
        std::string out;
        appendPersCardVCF(out, card);
        size_t lines = 0;
        for (size_t at = out.find("\r\nTEL;"); at != std::string::npos;
             at = out.find("\r\nTEL;", at + 1))
            ++lines;
        EXPECT_EQ(lines, t.dialed.size());

        // The phone book's lines: one for each number that dials.
        std::string book;
        std::vector<std::string> dialing;
        for (const std::string& number : t.dialed)
            if (!number.empty())
                dialing.push_back("x," + number + "\r\n");
        EXPECT_EQ(appendPersCardXIM(book, card, -1, 12), static_cast<int>(dialing.size()));
        std::string wanted;
        for (const std::string& line : dialing)
            wanted += line;
        EXPECT_EQ(book, wanted);
    }
}

// A parameter word is read at character starts: the "c" of 乧 (81 63) and
// the letters after it are no CELL, whatever their case. In a UTF-8 record
// the parameters are read as its values are: CELL after 中 (E4 B8 AD) is a
// word of its own.
TEST(GbkEdgeTextsTest, VCardLabelsAreReadAsWholeCharacters) {
    const struct {
        const char* name;
        std::string vcard;
        std::string mobile;
    } cases[] = {
        {"GBK",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:x\r\n"
         "TEL;X-LABEL=\x81\x63"
         "ell:13800138000\r\n"
         "TEL;X-LABEL=\x81\x43"
         "ELL:13900139000\r\n"
         "TEL;X-LABEL=a,cell:13700137000\r\nEND:VCARD\r\n",
         "13700137000"},
        {"UTF-8",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN;CHARSET=UTF-8:x\xC3\xA9\r\n"
         "TEL;X-LABEL=\xE4\xB8\xAD"
         "cell:13800138000\r\nEND:VCARD\r\n",
         "13800138000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPersCardList cards;
        readVCardData(c.vcard, cards);
        ASSERT_EQ(cards.GetCount(), 1);
        EXPECT_EQ(cards.GetAt(0)->GetField(PF_MOBILE), c.mobile);
    }
}

} // namespace
