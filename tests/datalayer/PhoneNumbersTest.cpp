#include "data/PhoneNumbers.h"

#include "tests/support/NumberTable.h"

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

// Every row of the table: the numbers the lists show, each read back alone
// and all of them as joined for the store; each as it dials, as the
// duplicate search tells it apart, and the mobiles a message goes to.
TEST(NumberTableTest, TheReaderGivesEachRowItsNumbers) {
    const std::vector<NumberRow> rows = loadNumberTable();
    ASSERT_GT(rows.size(), 100u);
    for (const NumberRow& row : rows) {
        SCOPED_TRACE("table line " + std::to_string(row.line));
        EXPECT_EQ(row.numbers, phoneFieldNumbers(row.cell));
        EXPECT_EQ(row.numbers, phoneFieldNumbers(joinPhoneNumbers(row.numbers)));
        Items dialled, same;
        for (const std::string& number : row.numbers) {
            EXPECT_EQ(Items{number}, phoneFieldNumbers(number));
            dialled.push_back(dialNumber(number));
            same.push_back(sameNumberKey(number));
        }
        EXPECT_EQ(row.dialled, dialled);
        EXPECT_EQ(row.same, same);
        EXPECT_EQ(row.sms, smsMobileNumbers(row.cell));
        if (row.numbers.size() == 1) {
            EXPECT_EQ(row.sms.empty() ? "" : row.sms.front(), smsMobileNumber(row.cell));
        }
    }
}

// Several numbers joined for the store, and cells of many numbers.
TEST(PhoneNumbersTest, JoinedAndLongTextsReadBack) {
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

// A full-width number reads as the number it is, and a cell of numbers
// parted by commas one at a time.
TEST(PhoneNumbersTest, FullWidthAndCommaPartedNumbers) {
    using Numbers = std::vector<std::string>;
    // The lists show a full-width number as the number it is.
    EXPECT_EQ((Numbers{"+86 13800138000", "13700002222"}),
              phoneFieldNumbers("＋86 13800138000；１３７００００２２２２"));

    // A cell of many numbers parted by commas reads one at a time.
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "13800138000,";
    EXPECT_EQ(20000u, phoneFieldNumbers(many).size());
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
        // A line break parts two numbers as ";" does.
        {"8888\r\n9999", "8888\r\n9999", "8888; 9999"},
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
