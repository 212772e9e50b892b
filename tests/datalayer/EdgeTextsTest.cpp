// Every reader and writer of the data layer on texts whose bytes look like
// its separators: a trail byte equal to an ASCII mark (東 区 乗), a four-byte
// form (a lead byte and a digit, twice) and a stray lead byte, each next to
// every separator. Written back and read again, the fields are the same; a
// search finds only whole characters.
#include "Pallix/src/GbkText.h"
#include "data/CardMerge.h"
#include "data/CardSearch.h"
#include "data/DataHelpers.h"
#include "data/PersCard.h"
#include "data/PhoneNumbers.h"
#include "data/SMSRecord.h"
#include "data/UnitCard.h"
#include "data/ValueList.h"
#include "tests/support/GbkEdgeTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gbkedge::kDong;
using gbkedge::kQu;
using gbkedge::kSmile;
using gbkedge::kStray;
using Items = std::vector<std::string>;

const std::string kFriend = "\xC5\xF3\xD3\xD1";            // 朋友
const std::string kEastArea = "\xB6\xAB\xC7\xF8";          // 东区
const std::string kCompany = "\xB5\xA5\xCE\xBB";           // 单位
const std::string kFormerJob = "\xD4\xF8\xC8\xCE\xD6\xB0"; // 曾任职
const std::string kTech = "\xBF\xC6\xBC\xBC";              // 科技
const std::string kGot = "\xCA\xD5\xB5\xBD";               // 收到

std::string hex(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes)
        out += gbk::format("%02X ", c);
    return out;
}

// Whether a written item that holds a stray lead byte right before a mark
// the code escapes reads back with that byte as "?" (the escape's "^" would
// join it into one character otherwise).
std::string readBackOf(const std::string& item, std::string_view escapedMark) {
    std::string out = item;
    for (size_t i = 0; i < out.size(); i += gbk::stepAt(out, i))
        if (gbk::stepAt(out, i) == 1 && gbk::isLeadByte(static_cast<unsigned char>(out[i])) &&
            std::string_view(out).substr(i + 1).starts_with(escapedMark))
            out[i] = '?';
    return out;
}

TEST(EdgeTextsTest, EveryListCodeReadsBackItemsBesideEverySeparator) {
    for (const int code :
         {kListCategories, kListSemicolon, kListTabbed, kListBlank, kListPipe, kListRecords}) {
        for (const gbkedge::EdgeText& edge : gbkedge::texts()) {
            for (const std::string& mark : gbkedge::separators()) {
                const Items written = {edge.bytes + mark + edge.bytes, "x" + edge.bytes,
                                       edge.bytes};
                CValueList list;
                for (const std::string& item : written)
                    list.Add(item);
                std::string joined;
                list.Join(code, joined);
                Items expected;
                for (const std::string& item : written)
                    expected.push_back(code == kListCategories ? readBackOf(item, ";") : item);
                EXPECT_EQ(expected, valueListItems(code, joined))
                    << "code " << code << " " << edge.name << " [" << mark << "] " << hex(joined);
            }
        }
    }
}

TEST(EdgeTextsTest, KeyValuesAndFieldGroupsReadBackBesideEverySeparator) {
    for (const gbkedge::EdgeText& edge : gbkedge::texts()) {
        for (const std::string& mark : gbkedge::separators()) {
            const std::string text = edge.bytes + mark + edge.bytes;
            std::string pair, value, key;
            formatKeyValue(pair, text, text);
            ASSERT_EQ(2, splitKeyValue(pair, value, key)) << edge.name << " " << mark;
            EXPECT_EQ(readBackOf(text, "="), key) << edge.name << " " << mark << " " << hex(pair);
            EXPECT_EQ(readBackOf(text, "="), value) << edge.name << " " << mark;

            std::string group;
            formatValueFields(group, {text, edge.bytes, text});
            ValueFields fields;
            ASSERT_EQ(3, splitValueFields(group, fields)) << edge.name << " " << mark << hex(group);
            const std::string back = readBackOf(text, "$#");
            EXPECT_EQ((ValueFields{back, edge.bytes, back}), fields) << edge.name << " " << mark;
        }
    }
}

// A "^" that is the second byte of 区 (85 5E) is no escape of the separator
// after it, and a "|" that is the second byte of 東 (96 7C) is no separator.
TEST(EdgeTextsTest, TheEscapeIsACharacterOfItsOwn) {
    EXPECT_EQ((Items{kDong + kQu, kFriend}),
              valueListItems(kListCategories, kDong + kQu + ";" + kFriend));
    std::string value, key;
    EXPECT_EQ(2, splitKeyValue("QQ" + kQu + "=12345", value, key));
    EXPECT_EQ("QQ" + kQu, key);
    EXPECT_EQ("12345", value);
    ValueFields fields;
    EXPECT_EQ(2, splitValueFields(kQu + "$#" + kCompany, fields));
    EXPECT_EQ(kQu, fields[0]);

    // 東 stays as it is in the "%|" form; only a real "|" is escaped.
    CValueList list;
    list.Add(kDong + ";x|y");
    list.Add("z");
    std::string joined;
    list.Join(kListBlank, joined);
    EXPECT_EQ("%|" + kDong + ";x^|y |z", joined);
    EXPECT_EQ((Items{kDong + ";x|y", "z"}), valueListItems(kListBlank, joined));

    // Two cards' relations merged: 朋友 once.
    std::string target = kDong + kQu + ";" + kFriend;
    mergeValueList(target, kEastArea + ";" + kFriend, kListCategories, 0, 1);
    EXPECT_EQ((Items{kDong + kQu, kFriend, kEastArea}), valueListItems(kListCategories, target));
}

TEST(EdgeTextsTest, TheFormerEmployerRecordReadsBackAsFiveFields) {
    const std::string park = gbkedge::texts().back().bytes; // 中關村科技園區
    const std::string record = joinBareFields({kFormerJob, park, kCompany, "dept", ""});
    // The record's own form: fields joined by a bare "$#".
    EXPECT_EQ(kFormerJob + "$#" + park + "$#" + kCompany + "$#dept$#", record);
    CValueList relations;
    relations.Add(record);
    std::string stored;
    relations.Join(kListRecords, stored);
    relations.Parse(kListRecords, stored);
    ValueFields fields;
    ASSERT_EQ(5, relations.GetFields(0, fields));
    EXPECT_EQ((ValueFields{kFormerJob, park, kCompany, "dept", ""}), fields);

    // Whatever a field's last character, a "^" and a "$#" of its own too.
    std::vector<std::string> companies = {"a^", "a$#b", "a^$#", "^"};
    for (const gbkedge::EdgeText& edge : gbkedge::texts())
        companies.push_back(edge.bytes);
    for (const std::string& company : companies) {
        const std::string text = joinBareFields({kFormerJob, company, kCompany, company, ""});
        ASSERT_EQ(5, splitValueFields(text, fields)) << hex(text);
        EXPECT_EQ((ValueFields{kFormerJob, company, kCompany, company, ""}), fields) << hex(text);
    }
}

TEST(EdgeTextsTest, SmsLinesReadBackByteForByte) {
    for (const gbkedge::EdgeText& edge : gbkedge::texts()) {
        for (const std::string& mark : gbkedge::separators()) {
            // The line form keeps a line break as CR LF, a lone CR or LF too.
            const bool lone = mark == "\r" || mark == "\n";
            const std::string text = edge.bytes + mark + edge.bytes;
            CSMSRecord record;
            for (int i = 0; i < g_smsFieldCount; ++i)
                record.SetField(i, text);
            std::string line;
            record.FormatLine(line);
            CSMSRecord back;
            back.ParseLine(line);
            for (int i = 0; i < g_smsFieldCount; ++i)
                EXPECT_EQ(lone ? edge.bytes + "\r\n" + edge.bytes : text, back.GetField(i))
                    << edge.name << " [" << mark << "] " << hex(line);
        }
    }
    // The issue's own text: a stray lead byte before a line break.
    CSMSRecord record;
    record.SetField(2, "abc" + kStray + "\r\ndef");
    std::string line;
    record.FormatLine(line);
    CSMSRecord back;
    back.ParseLine(line);
    EXPECT_EQ("abc" + kStray + "\r\ndef", back.GetField(2));
}

// What the card search, the SMS search, a merge and the colleague search
// find in a four-byte form and after a stray lead byte.
TEST(EdgeTextsTest, SearchesFindWholeCharactersOnly) {
    CPersCard card;
    card.SetField(PF_NAME, "x");
    card.SetField(PF_NOTES, kGot + kSmile);
    for (const char* part : {"9", "6"})
        EXPECT_FALSE(card.MatchKeyword(part, 0)) << part;
    EXPECT_TRUE(card.MatchKeyword(kSmile, 0));
    card.SetField(PF_NOTES, kStray + "123");
    EXPECT_TRUE(card.MatchKeyword("123", 0));

    CSMSRecord message;
    message.SetField(CSMSRecord::Content, kGot + kSmile);
    for (const char* part : {"9", "6"})
        EXPECT_FALSE(message.MatchKeyword(part, 0)) << part;
    EXPECT_TRUE(message.MatchKeyword(kSmile, 3));
    message.SetField(CSMSRecord::Content, kStray + "123");
    EXPECT_TRUE(message.MatchKeyword("123", 3));

    // The digits of a four-byte form or the "T" of 員 are no digits or letters.
    EXPECT_EQ("", filterChars(kGot + kSmile, 1));
    EXPECT_EQ("1", filterChars(gbkedge::kYuanT + "1", 0));
    EXPECT_EQ("13800138000", phoneDigits(kStray + "13800138000"));
}

TEST(EdgeTextsTest, AMergeKeepsANoteBesideAFourByteForm) {
    CPersCard target;
    target.SetField(PF_NAME, "\xD5\xC5\xC8\xFD"); // 张三
    target.SetField(PF_NOTES, kGot + kSmile);
    CPersCardList sources;
    CPersCard source = target;
    source.SetField(PF_NOTES, "6");
    sources.Add(source, -1);
    mergePersCards(target, sources);
    EXPECT_EQ(kGot + kSmile + "\r\n6", target.GetField(PF_NOTES));
}

TEST(EdgeTextsTest, AColleagueCompanyIsFoundAsWholeCharacters) {
    CPersCard selected;
    selected.SetField(PF_NAME, "a");
    selected.SetField(PF_COMPANY, kSmile + kTech);
    const std::vector<CPersCard> chosen = {selected};
    const cardsearch::ColleagueSearch search(chosen);
    CPersCard other;
    other.SetField(PF_NAME, "b");
    other.SetField(PF_COMPANY, "6" + kTech);
    EXPECT_FALSE(search.found(other));
    other.SetField(PF_COMPANY, kTech);
    EXPECT_TRUE(search.found(other));

    // After a stray lead byte the digit is a character of its own.
    selected.SetField(PF_COMPANY, kStray + "6" + kTech);
    const std::vector<CPersCard> strayChosen = {selected};
    const cardsearch::ColleagueSearch straySearch(strayChosen);
    other.SetField(PF_COMPANY, "6" + kTech);
    EXPECT_TRUE(straySearch.found(other));
}

TEST(EdgeTextsTest, AStoreCutKeepsFourByteFormsWhole) {
    std::string note;
    for (int i = 0; i < 17000; ++i)
        note += kSmile;
    // Names of one to four bytes move the byte bound of the cut across a form.
    for (const char* name : {"x", "xy", "xyz", "wxyz"}) {
        CUnitCard card;
        card.SetField(UF_NAME, name);
        card.SetField(UF_NOTES, note);
        ASSERT_FALSE(card.ShortenToFitStore().empty());
        const std::string_view kept = card.GetField(UF_NOTES);
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(0u, kept.size() % kSmile.size()) << name << " " << kept.size();
        EXPECT_TRUE(kept.ends_with(kSmile)) << name;
    }
}

// No reader of digits, digit runs or numbers takes the digit bytes of a
// four-byte form.
TEST(EdgeTextsTest, TheDigitBytesOfAFourByteFormAreNoDigits) {
    for (const gbkedge::DigitText& t : gbkedge::digitTexts()) {
        SCOPED_TRACE(std::string(t.name) + " " + hex(t.bytes));
        EXPECT_EQ(t.runs, valueListItems(kListDigitRuns, t.bytes));
        std::string digits;
        for (const std::string& run : t.runs)
            digits += run;
        EXPECT_EQ(digits, filterChars(t.bytes, 1));
        EXPECT_EQ(digits, phoneDigits(t.bytes));
        Items dialed;
        for (const std::string& number : phoneFieldNumbers(t.bytes))
            dialed.push_back(dialNumber(number));
        EXPECT_EQ(t.dialed, dialed);

        // Merged into a card holding its numbers, it adds nothing.
        if (t.dialed.front().empty())
            continue;
        CPersCard target;
        target.SetField(PF_NAME, "x");
        target.SetField(PF_PHONE, t.dialed.front());
        CPersCard source = target;
        source.SetField(PF_PHONE, t.bytes);
        CPersCardList sources;
        sources.Add(source, -1);
        mergePersCards(target, sources);
        EXPECT_EQ(t.dialed.front(), target.GetField(PF_PHONE));
    }
}

// The name key pairs only what the text pairs: a stray lead byte joins
// neither a blank nor the key's "#", a four-byte form stays whole.
TEST(EdgeTextsTest, TheNameKeyTakesWholeCharacters) {
    const std::string zhang = "\xD5\xC5"; // 张
    EXPECT_EQ("Z#ZHANG", makeSearchKey(kStray + "#" + zhang));
    EXPECT_EQ("AB", makeSearchKey("A" + kStray + " B"));
    EXPECT_EQ(kSmile + "Z#" + kSmile + "ZHANG", makeSearchKey(kSmile + zhang));
}

} // namespace
