#include "exchange/VCard.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "platform/GbkPath.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// UTF-8 bytes of a u8 literal (the narrow literals are GBK).
std::string u8(const char8_t* text) {
    return std::string(reinterpret_cast<const char*>(text));
}

CPersCard card(std::initializer_list<std::pair<int, std::string>> fields) {
    CPersCard c;
    for (const auto& [f, v] : fields)
        c.SetField(f, v);
    return c;
}

std::string record(const CPersCard& c) {
    std::string out;
    appendPersCardVCF(out, c);
    return out;
}

// The lines of a record without the four fixed head lines and END.
std::vector<std::string> body(const CPersCard& c) {
    std::vector<std::string> lines;
    std::string text = record(c);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return std::vector<std::string>(lines.begin() + 4, lines.end() - 1);
}

using Cards = std::unique_ptr<CPersCardList>;

Cards read(const std::string& text, VCardReadStats* stats = nullptr, int threads = 1) {
    auto cards = std::make_unique<CPersCardList>();
    readVCardData(text, *cards, stats, threads);
    return cards;
}

std::string field(const Cards& cards, int i, int f) {
    return std::string(cards->GetAt(i)->GetField(f));
}

TEST(VCardExportTest, RecordLinesFollowTheFieldRules) {
    EXPECT_EQ("BEGIN:vCard\r\nVERSION:3.0\r\nPRODID:Velmoran v6.0-b20110325\r\nCLASS:PUBLIC\r\n"
              "FN:王五\r\nN:王五;\r\nTEL;TYPE=work,cell,voice,pref:13800000001\r\n"
              "TEL;TYPE=work,cell,voice:13800000002\r\nEND:vCard\r\n",
              record(card({{PF_NAME, "王五"}, {PF_MOBILE, "13800000001 13800000002"}})));

    struct Case {
        int field;
        const char* value;
        const char* line; // "" for none
    } cases[] = {
        {PF_BIRTHDAY, "1980-3-5 @1980-1-19", "BDAY:19800305"},
        {PF_BIRTHDAY, "1980-3", ""},
        {PF_BIRTHDAY, "-3-5", ""},
        {PF_BIRTHDAY, "0-3-5", ""},
        {PF_BIRTHDAY, "1980--5", ""},
        {PF_BIRTHDAY, "1970-2-29", "BDAY:19700229"}, // any day 1-31 is written
        {PF_BIRTHDAY, "1985-2-30 @1985-1-11", "BDAY:19850230"},
        {PF_BIRTHDAY, "1985-2-32", ""},
        {PF_BIRTHDAY, "1972-2-29", "BDAY:19720229"},
        // The number at the start, with every digit it has.
        {PF_BIRTHDAY, "0002011-3-5", "BDAY:20110305"},
        {PF_BIRTHDAY, "2011-0000003-0000005", "BDAY:20110305"},
        {PF_BIRTHDAY, "2011000-3-5", ""},
        {PF_BIRTHDAY, "99999999999999999999-3-5", ""},
        {PF_MODIFIED_DATE, "20110325", "REV:20110325"},
        {PF_MODIFIED_DATE, "2011-03-25", "REV:20110325"},
        {PF_MODIFIED_DATE, "2011032", ""},
        {PF_NOTES, "a\r\nb\rc", "NOTE:a\\nb\\nc"},
        {PF_SEX, "2", "X-SEX:女"},
        {PF_SEX, "0", ""},
        {PF_DEPARTMENT, "销售部", "ORG:;销售部"},
        {PF_PHONE, "010-1 010-2", "TEL;TYPE=work,voice:010-1 010-2"}, // the whole text
        {PF_HOME_PHONE, "020-9", "TEL;TYPE=home,voice:020-9"},
        {PF_EMAIL, "a@x.cn b@x.cn", "EMAIL;TYPE=internet,pref:a@x.cn"},
        {PF_HONORIFIC, "王总", "NICKNAME:王总"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> lines = body(card({{c.field, c.value}}));
        if (*c.line) {
            ASSERT_FALSE(lines.empty()) << c.value;
        }
        EXPECT_EQ(c.line, lines.empty() ? std::string() : lines.front()) << c.value;
    }
    // The work address: two empty leading components, the province left empty.
    EXPECT_EQ(
        (std::vector<std::string>{"ADR;TYPE=dom,postal,parcel,work:;;路1号;广州;;510000;中国"}),
        body(card({{PF_CARD_ADDRESS, "路1号"},
                   {PF_CITY, "广州"},
                   {PF_CARD_POSTCODE, "510000"},
                   {PF_COUNTRY, "中国"}})));
}

// The office, fax and home numbers are texts as typed: a blank inside one
// number stays with it, and each number is one TEL line that comes back as
// the same number.
TEST(VCardExportTest, OfficeFaxAndHomeNumbersKeepTheirBlanks) {
    struct Kind {
        int field;
        const char* head;
    } kinds[] = {{PF_PHONE, "TEL;TYPE=work,voice:"},
                 {PF_FAX, "TEL;TYPE=work,fax,voice:"},
                 {PF_HOME_PHONE, "TEL;TYPE=home,voice:"}};
    struct Case {
        const char* stored;
        std::vector<std::string> numbers;
    } cases[] = {
        {"010 6123 4567", {"010 6123 4567"}},
        {"+86 10 6123 4567 ;", {"+86 10 6123 4567"}},
        {"010 1111 2222 ;010 3333 4444", {"010 1111 2222", "010 3333 4444"}},
        {"010 6123 4567\r\n021 8765 4321", {"010 6123 4567", "021 8765 4321"}},
        {"8888 ;9999", {"8888", "9999"}},
        {"8888\r\n9999", {"8888", "9999"}},
        {"010-12345678 021-87654321", {"010-12345678", "021-87654321"}},
        {"010 61234567 021 87654321", {"010 61234567", "021 87654321"}},
    };
    for (const Kind& kind : kinds)
        for (const Case& c : cases) {
            std::vector<std::string> expected;
            for (const std::string& number : c.numbers)
                expected.push_back(kind.head + number);
            const CPersCard out = card({{PF_NAME, "王五"}, {kind.field, c.stored}});
            std::vector<std::string> lines = body(out);
            lines.erase(lines.begin(), lines.begin() + 2); // FN and N
            EXPECT_EQ(expected, lines) << kind.head << c.stored;
            const Cards in = read(record(out));
            ASSERT_EQ(1, in->GetCount());
            EXPECT_EQ(c.numbers, phoneFieldNumbers(field(in, 0, kind.field)))
                << kind.head << c.stored;
        }
    // Mobiles stay a list of items, one line each.
    EXPECT_EQ((std::vector<std::string>{"TEL;TYPE=work,cell,voice,pref:139 1234 5678",
                                        "TEL;TYPE=work,cell,voice:13800138000"}),
              body(card({{PF_MOBILE, "139 1234 5678 ;13800138000"}})));
}

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The raw name goes into the file name; only a separator ("/" or "\\" of its
// own) and control bytes become "_", and such a "_" never pairs with a stray
// lead byte before it. A name too long for a file name is cut at a whole
// character, so that stem, name, number and extension make 255 bytes at most.
TEST(VCardExportTest, OneFilePerCardUsesSafeNamesAndCardNumbers) {
    // 😀 as a typed name holds it: its four-byte form.
    const std::string smile = gbk::fromUtf8("\xF0\x9F\x98\x80", gbk::Fallback::FourByteForm).text;
    ASSERT_EQ(smile.size(), 4u);
    const std::string stem245(245, 's');
    const struct {
        std::string stem;
        std::string name;
        int number;
        std::string file; // GBK
    } cases[] = {
        {"friends", "张三", 2, "friends_张三(2).VCF"},
        {"f", "../etc/x", 1, "f_.._etc_x(1).VCF"},
        {"f", "a\\b:c*?\"<>|", 0, "f_a_b:c*?\"<>|(0).VCF"},
        {"f", "a\tb\x7F", 4, "f_a_b_(4).VCF"},
        // A trail byte 0x5C is part of its character, not a separator.
        {"f", "\xB1\x5C", 3, "f_\xB1\x5C(3).VCF"},
        {"f", "\x81\\x", 3, "f_\x81\\x(3).VCF"},
        // A stray lead byte stays stray: "." is no trail byte.
        {"cards", "\x81\x2E\x2E\x81\x2E\x2E", 3, "cards_\x81..\x81..(3).VCF"},
        // A separator after a stray lead byte: the "_" is read as "_".
        {"f", "\x81/x", 1, "f___x(1).VCF"},
        {"f", "\x81\x7F", 1, "f___(1).VCF"},
        {"f", "a\x81", 1, "f_a_(1).VCF"},
        // Cut at a whole character to 255 bytes as the disk holds them.
        {"friends", std::string(300, 'x'), 3, "friends_" + std::string(240, 'x') + "(3).VCF"},
        {"cards", repeated("张", 90), 12, "cards_" + repeated("张", 80) + "(12).VCF"},
        {"f", "a" + repeated(smile, 80), 1, "f_a" + repeated(smile, 61) + "(1).VCF"},
        {stem245, "张三", 1, stem245 + "_(1).VCF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stem.substr(0, 10) + " " + c.name.substr(0, 20));
        const fs::path file = vcardCardFile("/d" / pathFromGbk(c.stem), c.name, c.number);
        EXPECT_EQ(file, "/d" / pathFromGbk(c.file));
        EXPECT_LE(file.filename().native().size(), 255u);
    }
    // A folder whose name GBK cannot hold keeps its own bytes.
    const fs::path top = fs::temp_directory_path() / ("vm_vcf_" + std::to_string(::getpid()));
    const fs::path dir = top / u8"\u00C6r\u00F8";
    fs::create_directories(dir);
    CPersCardList cards;
    cards.SetOwnCard(card({{PF_NAME, "我"}}));
    cards.Add(card({{PF_NAME, "甲"}}));
    cards.Add(card({{PF_NAME, "乙"}}));
    cards.Add(card({{PF_NAME, std::string(300, 'x')}})); // longer than a file name may be
    cards.Add(card({{PF_NAME, "a:b*?\"<>|c"}}));
    cards.Add(card({{PF_NAME, repeated("张", 90)}}));
    const VCardExportResult r = exportCardsVCF(dir / "friends.VCF", cards, true, true);
    EXPECT_EQ(6, r.written);
    EXPECT_TRUE(r.cannotOpen.empty());
    for (const std::string& name :
         {std::string("_我(0).VCF"), std::string("_甲(1).VCF"), std::string("_乙(2).VCF"),
          "_" + std::string(240, 'x') + "(3).VCF", std::string("_a:b*?\"<>|c(4).VCF"),
          "_" + repeated("张", 80) + "(5).VCF"})
        EXPECT_TRUE(fs::exists(dir / ("friends" + gbk::toUtf8(name)))) << gbk::toUtf8(name);
    const VCardExportResult missing = exportCardsVCF(dir / "no" / "x.VCF", cards, false, false);
    EXPECT_EQ(0, missing.written);
    EXPECT_EQ(1u, missing.cannotOpen.size());
    fs::remove_all(top);
}

// A name's bytes, from a GBK CSV row or FN;CHARSET=GBK:, never lead its file
// out of the chosen folder nor put a control character into its name,
// whatever the conversion makes of a stray byte: a lead byte before "/",
// before a control byte, or before digits (read as one four-byte character).
TEST(VCardExportTest, OneFilePerCardKeepsEveryNameInTheChosenFolder) {
    // Controls and separators as the file system reads the name's UTF-8.
    const auto odd = [](const std::string& name) {
        for (size_t i = 0; i < name.size(); ++i) {
            const auto c = static_cast<unsigned char>(name[i]);
            const bool c1 =
                c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
            if (c < 0x20 || c == 0x7F || c == '/' || c1)
                return true;
        }
        return false;
    };
    CPersCardList cards;
    cards.Add(card({{PF_NAME, "甲"}}));
    cards.Add(card({{PF_NAME, "\x81\x2F\x65\x76\x69\x6C"}}));
    cards.Add(card({{PF_NAME, "\x69\x04\xF0\x07"}}));
    cards.Add(card({{PF_NAME, "\x81\x30\x81\x30\x78"}}));
    for (const bool trapThere : {true, false}) {
        SCOPED_TRACE(trapThere ? "with the folder the name led into" : "without it");
        TempDir dir;
        // Where "cards_" and the name's stray byte and "/" led before.
        const fs::path trap = dir / pathFromGbk("cards_\x81").native();
        if (trapThere)
            fs::create_directories(trap);
        const VCardExportResult r = exportCardsVCF(dir / "cards.VCF", cards, false, true);
        EXPECT_EQ(r.written, 4);
        EXPECT_TRUE(r.cannotOpen.empty());
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path() == trap) {
                EXPECT_TRUE(fs::is_empty(trap));
                continue;
            }
            ++files;
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            EXPECT_FALSE(odd(entry.path().filename().native())) << entry.path();
            EXPECT_TRUE(entry.path().filename().native().starts_with("cards_"));
        }
        EXPECT_EQ(files, 4);
    }
}

TEST(VCardImportTest, ExportedCardsComeBack) {
    CPersCard out = card({{PF_NAME, "王五"},
                          {PF_HONORIFIC, "王总"},
                          {PF_BIRTHDAY, "1980-3-5 @1980-1-19"},
                          {PF_CARD_ADDRESS, "路1号"},
                          {PF_HOME_ADDRESS, "家"},
                          {PF_CITY, "广州"},
                          {PF_PROVINCE, "广东"},
                          {PF_CARD_POSTCODE, "510000"},
                          {PF_HOME_POSTCODE, "510001"},
                          {PF_COUNTRY, "中国"},
                          {PF_PHONE, "020-1"},
                          {PF_FAX, "020-2"},
                          {PF_HOME_PHONE, "020-3"},
                          {PF_MOBILE, "13800000001 13800000002"},
                          {PF_EMAIL, "a@x.cn b@x.cn"},
                          {PF_POSITION, "经理"},
                          {PF_TITLE, "工程师"},
                          {PF_ASSISTANT, "小李"},
                          {PF_COMPANY, "某公司"},
                          {PF_DEPARTMENT, "销售部"},
                          {PF_CATEGORIES, "客户"},
                          {PF_NOTES, "一\r\n二"},
                          {PF_WEBSITE, "http://x.cn"},
                          {PF_SEX, "1"},
                          {PF_IM, "QQ:1"}});
    const Cards in = read(record(out));
    ASSERT_EQ(1, in->GetCount());
    const std::pair<int, const char*> expected[] = {
        {PF_NAME, "王五"},
        {PF_NET_NAME, "王总"},
        {PF_HONORIFIC, ""},
        {PF_BIRTHDAY, "1980-03-05"},
        {PF_CARD_ADDRESS, "路1号"},
        {PF_HOME_ADDRESS, "家"},
        {PF_CITY, "广州"},
        {PF_PROVINCE, "广东"},
        {PF_CARD_POSTCODE, "510000"},
        {PF_HOME_POSTCODE, "510001"},
        {PF_COUNTRY, "中国"},
        {PF_PHONE, "020-1"},
        {PF_FAX, "020-2"},
        {PF_HOME_PHONE, "020-3"},
        // Two or more come back in the list's " ;" form.
        {PF_MOBILE, "13800000001 ;13800000002"},
        {PF_EMAIL, "a@x.cn ;b@x.cn"},
        {PF_POSITION, "经理"},
        {PF_TITLE, "工程师"},
        {PF_ASSISTANT, "小李"},
        {PF_COMPANY, "某公司"},
        {PF_DEPARTMENT, "销售部"},
        {PF_CATEGORIES, "客户"},
        {PF_NOTES, "一\r\n二"},
        {PF_WEBSITE, "http://x.cn"},
        {PF_SEX, "1"},
        {PF_IM, "QQ:1"},
    };
    for (const auto& [f, v] : expected)
        EXPECT_EQ(v, field(in, 0, f)) << f;
}

TEST(VCardImportTest, PropertyRulesOfTheProgramsOwnFiles) {
    const Cards cards = read("NOTE:before any card\r\n"
                             "END:VCARD\r\n" // no card open: nothing
                             "BEGIN:VCARD\r\nN:王;小明;;先生;\r\n"
                             "item1.TEL;type=CELL:139\r\nTEL;TYPE=HOME,FAX:020-8\r\n"
                             "TEL;TYPE=work:1\r\nTEL;TYPE=work:2\r\n"
                             "BDAY:19801305\r\nADR;TYPE=work:;;街;;;;\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:全名\r\nN:王;小明;;先生;\r\nBDAY:1980-03-05\r\n"
                             "ADR;TYPE=WORK:a;b;街;市;省;100;国\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nNOTE:no name\r\nEND:VCARD\r\n"
                             "BEGIN:VCARD\r\nFN:never closed\r\n");
    ASSERT_EQ(2, cards->GetCount());
    EXPECT_EQ("王小明", field(cards, 0, PF_NAME));
    EXPECT_EQ("先生", field(cards, 0, PF_HONORIFIC));
    EXPECT_EQ("139", field(cards, 0, PF_MOBILE));
    EXPECT_EQ("020-8", field(cards, 0, PF_HOME_PHONE)); // HOME before FAX
    EXPECT_EQ("", field(cards, 0, PF_FAX));
    EXPECT_EQ("1 ;2", field(cards, 0, PF_PHONE)); // two numbers, each whole
    EXPECT_EQ("", field(cards, 0, PF_BIRTHDAY));  // month 13
    EXPECT_EQ("街", field(cards, 0, PF_CARD_ADDRESS));
    EXPECT_EQ("", field(cards, 0, PF_CITY));
    EXPECT_EQ("全名", field(cards, 1, PF_NAME));
    EXPECT_EQ("先生", field(cards, 1, PF_HONORIFIC));
    EXPECT_EQ("1980-03-05", field(cards, 1, PF_BIRTHDAY)); // dashes accepted
    EXPECT_EQ("市", field(cards, 1, PF_CITY));
    EXPECT_EQ("省", field(cards, 1, PF_PROVINCE));
    EXPECT_EQ("100", field(cards, 1, PF_CARD_POSTCODE));
    EXPECT_EQ("国", field(cards, 1, PF_COUNTRY));
}

// A number is stored as the line writes it; a tel: URI keeps its extension
// as part of its one number, and every reader reads each as one number.
TEST(VCardImportTest, NumbersAreStoredAsWrittenAndReadAsOne) {
    const Cards cards = read("BEGIN:VCARD\r\nFN:a\r\n"
                             "TEL;TYPE=CELL:１３８００１３８０００\r\n"
                             "TEL;TYPE=CELL:tel:+8613900139000\r\n"
                             "TEL;VALUE=uri:tel:+86-10-1234-5678;ext=8001;phone-context=x\r\n"
                             "END:VCARD\r\n");
    ASSERT_EQ(1, cards->GetCount());
    const std::string mobile = field(cards, 0, PF_MOBILE);
    EXPECT_EQ("１３８００１３８０００ ;tel:+8613900139000", mobile);
    EXPECT_EQ(smsMobileNumbers(mobile), (std::vector<std::string>{"13800138000", "13900139000"}));
    const std::string phone = field(cards, 0, PF_PHONE);
    EXPECT_EQ("tel:+86-10-1234-5678 ext. 8001", phone);
    ASSERT_EQ(1u, phoneFieldNumbers(phone).size());
    EXPECT_EQ("+861012345678,8001", dialNumber(phone));
}

// Whole files as phones and other address books write them are under
// tests/data/vcard (VCardFixturesTest).
TEST(VCardImportTest, EncodingIsTakenFromTheBytes) {
    // A GBK file stays GBK.
    EXPECT_FALSE(vcard::looksLikeUtf8("FN:王五\r\n"));
    // Text whose GBK bytes pair up as UTF-8 more often than not.
    EXPECT_FALSE(vcard::looksLikeUtf8("NOTE:很长的备注很长的备注\r\n"));
    EXPECT_TRUE(vcard::looksLikeUtf8(u8(u8"FN:王五\r\n")));
    EXPECT_EQ("王五", gbk::fromUtf8(u8(u8"王五"), gbk::Fallback::ReplaceEachCharacter).text);
}

TEST(VCardImportTest, ChunksReadSideBySideKeepTheFileOrder) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "BEGIN:VCARD\r\nFN:c" + std::to_string(i) + "\r\nNOTE:" + std::string(300, 'x') +
                "\r\nEND:VCARD\r\n";
    const Cards one = read(text, nullptr, 1);
    const Cards many = read(text, nullptr, 5);
    ASSERT_EQ(3000, one->GetCount());
    ASSERT_EQ(3000, many->GetCount());
    for (int i = 0; i < 3000; i += 97)
        EXPECT_EQ("c" + std::to_string(i), field(many, i, PF_NAME));
    EXPECT_EQ(-1, readVCardFile("/nonexistent/x.vcf", *one));
}

// Lines inside a record that begin as a record does: a property of another
// program, and the continuation of a quoted-printable note that quotes
// another card. Read in pieces side by side, the file gives the cards it
// gives read whole, whatever the number of pieces.
TEST(VCardImportTest, PiecesStartOnlyWhereTheReaderStartsARecord) {
    struct Case {
        const char* what;
        std::string inside;
    };
    const Case cases[] = {
        {"another program's property", "BEGIN:VCARDX-SOURCE:phone\r\n"},
        {"a quoted-printable note quoting a card",
         "NOTE;ENCODING=QUOTED-PRINTABLE:forwarded=0D=0A=\r\n"
         "BEGIN:VCARD=0D=0AFN:quoted=0D=0AEND:VCARD\r\n"},
        {"a quoted-printable soft break before a plain BEGIN:VCARD",
         "NOTE;ENCODING=QUOTED-PRINTABLE:=\r\nBEGIN:VCARD\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        for (int i = 0; i < 600; ++i)
            text += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:c" + std::to_string(i) + "\r\n" + c.inside +
                    "TEL;CELL:1380000" + std::to_string(1000 + i) +
                    "\r\nX-PAD:" + std::string(200, 'x') + "\r\nEND:VCARD\r\n";
        const Cards whole = read(text, nullptr, 1);
        ASSERT_EQ(600, whole->GetCount());
        for (int threads : {2, 3, 4, 7, 8}) {
            SCOPED_TRACE(threads);
            VCardReadStats stats;
            const Cards pieces = read(text, &stats, threads);
            EXPECT_EQ(600, pieces->GetCount());
            if (pieces->GetCount() != 600)
                continue;
            EXPECT_EQ(600, stats.cards);
            EXPECT_EQ(0, stats.skipped);
            for (int i = 0; i < 600; ++i) {
                ASSERT_EQ(field(whole, i, PF_NAME), field(pieces, i, PF_NAME));
                ASSERT_EQ(field(whole, i, PF_NOTES), field(pieces, i, PF_NOTES));
                ASSERT_EQ(field(whole, i, PF_MOBILE), field(pieces, i, PF_MOBILE));
            }
        }
    }
}

// Another program shortens the file (a sync client, an editor saving) while
// it is read, or the user cancels. The file is larger than one piece of the
// read, so the hook runs while most of it is still to come. A mapped file
// used to die here of a bus error.
TEST(VCardImportTest, AFileChangedOrCancelledWhileReadNeverCrashes) {
    std::string text;
    for (int i = 0; text.size() < (size_t{3} << 20); ++i)
        text += "BEGIN:VCARD\r\nFN:c" + std::to_string(i) + "\r\nNOTE:" + std::string(300, 'x') +
                "\r\nEND:VCARD\r\n";
    const int all = read(text)->GetCount();
    // What one piece of the read holds.
    const int firstPiece = read(text.substr(0, size_t{1} << 20))->GetCount();
    ASSERT_LT(firstPiece, all);

    TempDir dir;
    const fs::path path = dir / "cards.vcf";
    struct Case {
        const char* what;
        // Runs at each progress report with its share done; false cancels.
        std::function<bool(double)> hook;
        int result;
        int changedFiles;
    };
    const Case cases[] = {
        {"cut to nothing", [&](double) { return ::truncate(path.c_str(), 0) == 0; }, firstPiece, 1},
        {"rewritten shorter",
         [&](double) {
             writeWholeFile(path, text.substr(0, 5000));
             return true;
         },
         firstPiece, 1},
        {"saved over in place at the same size",
         [&](double) {
             std::string other = text;
             std::replace(other.begin(), other.end(), 'x', 'y');
             std::ofstream(path, std::ios::in | std::ios::out | std::ios::binary) << other;
             return true;
         },
         all, 1},
        {"cancelled while copied", [](double) { return false; }, kVCardCancelled, 0},
        {"cancelled while read", [](double share) { return share < 0.5; }, kVCardCancelled, 0},
        {"left alone", [](double) { return true; }, all, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(path, text);
        // Saved a while ago, as a file is that the user picks.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
        bool once = false;
        std::uint64_t last = 0;
        CPersCardList cards;
        VCardReadStats stats;
        const int n =
            readVCardFile(path, cards, &stats, [&](std::uint64_t done, std::uint64_t total) {
                EXPECT_GE(done, last);
                EXPECT_LE(done, total);
                last = done;
                if (once && c.result != kVCardCancelled)
                    return true;
                once = true;
                return c.hook(static_cast<double>(done) / static_cast<double>(total));
            });
        EXPECT_EQ(c.result, n);
        EXPECT_EQ(c.result == kVCardCancelled ? 0 : c.result, cards.GetCount());
        EXPECT_EQ(c.changedFiles, stats.changedFiles);
    }
}

} // namespace
