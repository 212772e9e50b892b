#include "data/PhoneNumbers.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

// The same of a phone field: the numbers the reader gives, joined, read
// back as the same numbers and joined the same at every save.
TEST(PhoneNumbersTest, RandomNumbersReadBackAtEverySave) {
    const char* const fragments[] = {"138", "0000", "1234", "8001", " ", "-", ",",
                                     "/",   "^",    "%|",   "~$}",  ";", "(", ")",
                                     "转",  "或",   "\r\n", "+86",  "a", "|", "#"};
    std::mt19937 rng(70);
    for (int round = 0; round < 3000; ++round) {
        std::string typed;
        for (int n = 1 + static_cast<int>(rng() % 10); n > 0; --n)
            typed += fragments[rng() % std::size(fragments)];
        const Items numbers = phoneFieldNumbers(typed);
        const std::string text = joinPhoneNumbers(numbers);
        SCOPED_TRACE("typed [" + typed + "] joined [" + text + "]");
        ASSERT_EQ(numbers, phoneFieldNumbers(text));
        ASSERT_EQ(text, joinPhoneNumbers(phoneFieldNumbers(text)));
    }
    // A first number that begins like the codec's marks.
    for (const Items& numbers : {Items{"^138 0000 0000", "139 0000 0000"}, Items{"^138 0000 0000"},
                                 Items{"%|13800000000", "13900000000"}, Items{"^^13800000000"}}) {
        const std::string text = joinPhoneNumbers(numbers);
        EXPECT_EQ(numbers, phoneFieldNumbers(text)) << text;
        EXPECT_EQ(text, joinPhoneNumbers(phoneFieldNumbers(text))) << text;
    }
}

} // namespace

// Where one number of a typed phone text ends. A line break and ";" always
// part numbers; a blank parts two only when each side is a number by itself.
TEST(PhoneNumbersTest, PhoneTextIsReadIntoWholeNumbers) {
    using Numbers = std::vector<std::string>;
    const struct Case {
        const char* typed;
        Numbers numbers;
    } cases[] = {
        // One number written in digit groups.
        {"010 6123 4567", {"010 6123 4567"}},
        {"+86 10 6123 4567", {"+86 10 6123 4567"}},
        {"0755 8888 9999", {"0755 8888 9999"}},
        {"400 669 5588", {"400 669 5588"}},
        {"6123 4567", {"6123 4567"}},
        {"(0755) 8888-9999", {"(0755) 8888-9999"}},
        {"+86 138 0013 8000", {"+86 138 0013 8000"}},
        {"0086 10 6123 4567", {"0086 10 6123 4567"}},
        // Numbers parted by a blank: each side is a number by itself.
        {"010-12345678 021-87654321", {"010-12345678", "021-87654321"}},
        {"95588 4006695588", {"95588", "4006695588"}},
        {"13800138000 95588", {"13800138000", "95588"}},
        {"010 61234567 021 87654321", {"010 61234567", "021 87654321"}},
        {"139 1111 2222 13700000000", {"139 1111 2222", "13700000000"}},
        {"+86 10 6123 4567 13700000000", {"+86 10 6123 4567", "13700000000"}},
        // ";" always parts numbers; a line break is read as a blank.
        {"8888 ;9999", {"8888", "9999"}},
        {"8888\r\n9999", {"8888 9999"}},
        {"8888\n9999", {"8888 9999"}},
        {"010 6123 4567\r\n021 8765 4321", {"010 6123 4567", "021 8765 4321"}},
        {"010-12345678 ;021-87654321 ;", {"010-12345678", "021-87654321"}},
        {"010-1234 5678; 021-87654321 0755-12345678",
         {"010-1234 5678", "021-87654321", "0755-12345678"}},
        // Words and an extension stay with their number.
        {"Tel: 010-12345678 Fax: 010-87654321", {"Tel: 010-12345678", "Fax: 010-87654321"}},
        {"010-12345678 转 123", {"010-12345678 转 123"}},
        {"13800138000 (手机)", {"13800138000 (手机)"}},
        // No shape fits: the stretch stays one number, as typed.
        {"(212) 555-1234", {"(212) 555-1234"}},
        {"0101 0102", {"0101 0102"}},
        {"无", {"无"}},
        {"-", {"-"}},
        {"—", {"—"}},
        {"  \r\n ; ", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.numbers, phoneFieldNumbers(c.typed)) << c.typed;
        // Each number reads back alone, and the stored form of them all
        // reads back as the same numbers.
        for (const std::string& number : c.numbers)
            EXPECT_EQ(Numbers{number}, phoneFieldNumbers(number)) << number;
        EXPECT_EQ(c.numbers, phoneFieldNumbers(joinPhoneNumbers(c.numbers))) << c.typed;
    }

    // Several numbers keep the blank form only when it reads back the same.
    EXPECT_EQ("95588 4006695588", joinPhoneNumbers({"95588", "4006695588"}));
    EXPECT_EQ("8888 ;9999", joinPhoneNumbers({"8888", "9999"}));
    EXPECT_EQ("010 6123 4567 ;021 8765 4321", joinPhoneNumbers({"010 6123 4567", "021 8765 4321"}));

    // The reading stays linear in the text, however many pieces it has.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "95588 1 ";
    EXPECT_EQ(20000u, phoneFieldNumbers(many).size());
}

// Numbers written in one cell the ways people write them: each is read as a
// whole number, and dials as its digits (a leading "+" kept, an extension
// after the pause ",").
TEST(PhoneNumbersTest, NumbersWrittenTheWaysPeopleWriteThem) {
    using Numbers = std::vector<std::string>;
    const Numbers two{"13911112222", "13700000000"};
    const struct Case {
        const char* written;
        Numbers dialed;
    } cases[] = {
        {"13911112222,13700000000", two},
        {"13911112222/13700000000", two},
        {"13911112222、13700000000", two},
        {"13911112222，13700000000", two},
        {"13911112222；13700000000", two},
        {"139 1111 2222, 137-0000-0000", two},
        {"Tel: 13911112222, Fax: 13700000000", two},
        {"１３９　１１１１　２２２２，１３７００００００００", two},
        {"１３７００００２２２２", {"13700002222"}},
        {"＋86 13800138000", {"+8613800138000"}},
        {"（０１０）６１２３－４５６７", {"01061234567"}},
        // An extension follows its number after the pause.
        {"010-12345678 转 8001", {"01012345678,8001"}},
        {"010-12345678 ext. 8001", {"01012345678,8001"}},
        {"010-12345678 x8001", {"01012345678,8001"}},
        {"+86-10-1234-5678 ext. 8001", {"+861012345678,8001"}},
        {"010-12345678,8001", {"01012345678,8001"}},
        {"010-12345678，8001/13700000000", {"01012345678,8001", "13700000000"}},
        // A mark without a whole number on both sides parts nothing, and
        // the tail after "/" is no part of the number.
        {"010-1234567/8", {"0101234567"}},
        {"13800138000 fax", {"13800138000"}},
        // Marks and digits are read at whole characters only: the bytes of
        // "埃啊ⅰ" hold "０" and "、" across two characters. The words part
        // nothing; the number is the whole one before them.
        {"13911112222埃啊ⅰ13700000000", {"13911112222"}},
    };
    for (const Case& c : cases) {
        Numbers dialed;
        for (const std::string& number : phoneFieldNumbers(c.written))
            dialed.push_back(dialNumber(number));
        EXPECT_EQ(c.dialed, dialed) << c.written;
    }
    // The lists show a full-width number as the number it is.
    EXPECT_EQ((Numbers{"+86 13800138000", "13700002222"}),
              phoneFieldNumbers("＋86 13800138000；１３７００００２２２２"));

    // A cell of many numbers parted by commas reads one at a time.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "13800138000,";
    EXPECT_EQ(20000u, phoneFieldNumbers(many).size());
}

// More ways people write numbers in one cell, each read by the number
// reader, dialled and taken as an SMS recipient. A whole number is seven
// digits or more; a short run after it is its extension only after a mark;
// a short run before it, or in brackets, is no part of it.
struct WrittenNumbers {
    const char* cell;
    std::vector<std::string> numbers; // phoneFieldNumbers
    std::vector<std::string> dialled; // dialNumber of each
    std::vector<std::string> sms;     // smsMobileNumbers
};
const std::vector<std::string> kTwoMobiles{"13800000000", "13900000000"};
const WrittenNumbers kWrittenNumbers[] = {
    {"010-12345678-8001", {"010-12345678-8001"}, {"01012345678,8001"}, {}},
    {"010-12345678 内线8001", {"010-12345678 内线8001"}, {"01012345678,8001"}, {}},
    {"010 12345678 #8001", {"010 12345678 #8001"}, {"01012345678,8001"}, {}},
    {"010-12345678转8001、8002", {"010-12345678转8001、8002"}, {"01012345678,8001"}, {}},
    {"13800000000或13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000 或 13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000|13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000 | 13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000 or 13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000OR13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"138-0000-0000•139-0000-0000", {"138-0000-0000", "139-0000-0000"}, kTwoMobiles, kTwoMobiles},
    {"138-0000-0000·139-0000-0000", {"138-0000-0000", "139-0000-0000"}, kTwoMobiles, kTwoMobiles},
    // "•" as a file read as GBK holds it.
    {"138-0000-0000?139-0000-0000", {"138-0000-0000", "139-0000-0000"}, kTwoMobiles, kTwoMobiles},
    {"010-12345678/9", {"010-12345678/9"}, {"01012345678"}, {}},
    {"13912345678/79", {"13912345678/79"}, {"13912345678"}, {"13912345678"}},
    {"021-6123 4567/8", {"021-6123 4567/8"}, {"02161234567"}, {}},
    {"13800000000 (2个号)", {"13800000000 (2个号)"}, {"13800000000"}, {"13800000000"}},
    {"13800000000（共3个）", {"13800000000(共3个)"}, {"13800000000"}, {"13800000000"}},
    {"+86 (0)10 1234 5678", {"+86 (0)10 1234 5678"}, {"+861012345678"}, {}},
    {"+44 (0)20 7946 0958", {"+44 (0)20 7946 0958"}, {"+442079460958"}, {}},
    {"房号1203,13800000000", {"房号1203,13800000000"}, {"13800000000"}, {"13800000000"}},
    {"86 13800000000", {"86 13800000000"}, {"13800000000"}, {"13800000000"}},
    {"8613800000000", {"8613800000000"}, {"8613800000000"}, {"13800000000"}},
    {"13800000000 (home) 13900000000 (work)",
     {"13800000000 (home)", "13900000000 (work)"},
     kTwoMobiles,
     kTwoMobiles},
    // A dash of any width, and a tilde, is one mark: it parts two whole
    // numbers, joins an area code to its number, and marks an extension.
    {"13800000000–13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000—13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000－13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000-13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000 ~ 13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"138-0000-0000 - 139-0000-0000", {"138-0000-0000", "139-0000-0000"}, kTwoMobiles, kTwoMobiles},
    {"010–12345653", {"010–12345653"}, {"01012345653"}, {}},
    {"010—12345653", {"010—12345653"}, {"01012345653"}, {}},
    {"010~12345654", {"010~12345654"}, {"01012345654"}, {}},
    {"010～12345654", {"010～12345654"}, {"01012345654"}, {}},
    {"010-12345678–8001", {"010-12345678–8001"}, {"01012345678,8001"}, {}},
    {"021-87654321 0755-12345678",
     {"021-87654321", "0755-12345678"},
     {"02187654321", "075512345678"},
     {}},
    // "\\" (the key of "、" in English mode), "和" and a note in brackets
    // holding a whole number part two numbers.
    {"13800000000\\13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000和13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    {"13800000000(备用13900000000)",
     {"13800000000", "(备用13900000000)"},
     kTwoMobiles,
     kTwoMobiles},
    {"13800000000 （备用：139 0000 0000）",
     {"13800000000", "(备用：139 0000 0000)"},
     kTwoMobiles,
     kTwoMobiles},
    // China's code before a fixed line dials as "+86", without the trunk 0.
    {"(86)10-12345652", {"(86)10-12345652"}, {"+861012345652"}, {}},
    {"86-10-12345652", {"86-10-12345652"}, {"+861012345652"}, {}},
    {"0086 10 1234 5652", {"0086 10 1234 5652"}, {"+861012345652"}, {}},
    {"0086 010-12345652", {"0086 010-12345652"}, {"+861012345652"}, {}},
    {"+86 010-12345656", {"+86 010-12345656"}, {"+861012345656"}, {}},
    {"+86 0755 8888 9999", {"+86 0755 8888 9999"}, {"+8675588889999"}, {}},
    {"(86)13800000000", {"(86)13800000000"}, {"13800000000"}, {"13800000000"}},
    {"86-1234-5678", {"86-1234-5678"}, {"8612345678"}, {}},
    // A line break in a cell is the blank it stands for.
    {"010-12345658\r\n转8001", {"010-12345658 转8001"}, {"01012345658,8001"}, {}},
    {"13800000000\r\n13900000000", kTwoMobiles, kTwoMobiles, kTwoMobiles},
    // An extension with no number before it dials nothing.
    {"分机：8001", {"分机：8001"}, {""}, {}},
    {"Ext.8001", {"Ext.8001"}, {""}, {}},
    {"转 8001", {"转 8001"}, {""}, {}},
    {"95588", {"95588"}, {"95588"}, {}},
};

TEST(WrittenNumbersTest, ReadIntoTheirNumbers) {
    for (const WrittenNumbers& c : kWrittenNumbers) {
        EXPECT_EQ(c.numbers, phoneFieldNumbers(c.cell)) << c.cell;
        EXPECT_EQ(c.numbers, phoneFieldNumbers(joinPhoneNumbers(c.numbers))) << c.cell;
    }
}

TEST(WrittenNumbersTest, DialledAsTheirNumbers) {
    for (const WrittenNumbers& c : kWrittenNumbers) {
        std::vector<std::string> dialled;
        for (const std::string& number : phoneFieldNumbers(c.cell))
            dialled.push_back(dialNumber(number));
        EXPECT_EQ(c.dialled, dialled) << c.cell;
    }
}

TEST(WrittenNumbersTest, SentToTheirMobiles) {
    for (const WrittenNumbers& c : kWrittenNumbers)
        EXPECT_EQ(c.sms, smsMobileNumbers(c.cell)) << c.cell;
}

// A box shows the numbers one a line (or parted by "; " on one line), and
// what the user types back is read the same way.
TEST(PhoneNumbersTest, PhoneBoxShowsAndStoresNumbers) {
    const struct Case {
        const char* stored;
        const char* lines;   // in a box of several lines
        const char* oneLine; // in a box of one line, a list column, a cell
    } cases[] = {
        {"010-12345678 ;021-87654321 ;", "010-12345678\r\n021-87654321",
         "010-12345678; 021-87654321"},
        {"95588 4006695588", "95588\r\n4006695588", "95588; 4006695588"},
        {"8888 ;9999", "8888\r\n9999", "8888; 9999"},
        // A line break typed in a cell is a blank of one number.
        {"8888\r\n9999", "8888 9999", "8888 9999"},
        {"010 6123 4567", "010 6123 4567", "010 6123 4567"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.lines, shownPhoneText(c.stored, kPhoneLineBreak)) << c.stored;
        EXPECT_EQ(c.oneLine, shownPhoneText(c.stored)) << c.stored;
        // Untouched boxes keep the stored bytes.
        std::string field = c.stored;
        storeShownPhoneText(field, c.lines, kPhoneLineBreak);
        EXPECT_EQ(c.stored, field);
        storeShownPhoneText(field, c.oneLine);
        EXPECT_EQ(c.stored, field);
    }

    // A number added at the end of a box stays a number of its own.
    std::string field = "010-1234 5678 ;021-87654321";
    storeShownPhoneText(field, shownPhoneText(field) + " 0755-12345678");
    EXPECT_EQ("010-1234 5678 ;021-87654321 ;0755-12345678", field);
    field = "8888 ;9999";
    storeShownPhoneText(field, "8888\r\n9999\r\n7777", kPhoneLineBreak);
    EXPECT_EQ("8888 ;9999 ;7777", field);
    storeShownPhoneText(field, "");
    EXPECT_EQ("", field);
}

TEST(MobileNumberTest, CodesInOrder) {
    const struct {
        const char* text;
        MobileCheck code;
    } cases[] = {
        {"13812345678", MobileCheck::Ok},         {"1381234567", MobileCheck::BadLength},
        {" 13812345678", MobileCheck::BadLength}, {"1381234567a", MobileCheck::NotDigits},
        {"138 1234567", MobileCheck::NotDigits},  {"23812345678", MobileCheck::BadFirstDigit},
        {"a3812345678", MobileCheck::NotDigits},  {"", MobileCheck::BadLength},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, checkMobileNumber(c.text)) << c.text;
}

// The number an SMS goes to: China's country code dropped, and nothing for
// a number that is no mainland mobile.
TEST(MobileNumberTest, SmsNumberOfANumberAsWritten) {
    const struct {
        const char* written;
        const char* sms;
    } cases[] = {
        {"138-1234-5678", "13812345678"},
        {"+8613812345678", "13812345678"},
        {"(+86) 138 1234 5678", "13812345678"},
        {"0086-13812345678", "13812345678"},
        {"１３８１２３４５６７８", "13812345678"},
        {"＋86 138 1234 5678", "13812345678"},
        {"13812345678,8001", "13812345678"},
        {"+1 415 555 1234", ""},
        {"+44 1234 567890", ""},
        {"86 138 1234 5678", "13812345678"},
        {"010-12345678", ""},
        {"12345", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sms, smsMobileNumber(c.written)) << c.written;
}
