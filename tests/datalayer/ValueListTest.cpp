#include "data/ValueList.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

#include <string>
#include <vector>

namespace {

std::vector<std::string> items(const CValueList& list) {
    std::vector<std::string> out;
    std::string item;
    for (int i = 0; i < list.GetCount(); ++i) {
        list.GetAt(i, item);
        out.push_back(item);
    }
    return out;
}

CValueList listOf(const std::vector<std::string>& values) {
    CValueList list;
    for (const std::string& v : values)
        list.Add(v);
    return list;
}

std::string joinOf(const std::vector<std::string>& values, int code) {
    std::string out;
    listOf(values).Join(code, out);
    return out;
}

std::vector<std::string> parsed(int code, std::string_view text, int* pieces = nullptr) {
    CValueList list;
    const int n = list.Parse(code, text);
    if (pieces)
        *pieces = n;
    return items(list);
}

using Items = std::vector<std::string>;

TEST(ValueListJoinTest, EveryCodeJoinsAndParsesBack) {
    struct Case {
        int code;
        Items values;
        std::string joined;
    };
    const Case cases[] = {
        {0, {"a;b", "c"}, "a^;b ;c"},
        {0, {"^x"}, "^^x"},
        {0, {"^;x", "y"}, "^^^;x ;y"},
        {0, {"%|a", "b"}, "^%|a ;b"},
        {11, {"a", "b"}, "a ;b"},
        {12, {"a", "b"}, "a \tb"},
        {13, {"13800000000", "010-1234"}, "13800000000 010-1234"},
        {13, {"~$}x"}, "^~$}x"},
        {22, {"a|b", "c"}, "%|a^|b |c"},
        {333, {"x $#y", "z"}, "~$}x $#y $}z"},
        {333, {"a$}b", "^c"}, "~$}a^$}b $}^c"},
        {444, {"1;2", "3"}, "1^;2 ;3"},
        {7, {"a;b", "c"}, "a^;b ;c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        CValueList list = listOf(c.values);
        std::string out = "unchanged";
        EXPECT_EQ(static_cast<int>(c.joined.size()), list.Join(c.code, out));
        EXPECT_EQ(c.joined, out);
        if (c.code != 444 && c.code != 7) {
            EXPECT_EQ(c.values, parsed(c.code, out));
        }
    }
}

TEST(ValueListJoinTest, ItemsHoldingBlanksSurviveCode13) {
    // The instant-messaging pairs hold a blank each.
    CValueList im;
    im.AddKeyValue("MSN", "a");
    im.AddKeyValue("QQ", "1");
    std::string text;
    im.Join(13, text);
    EXPECT_EQ("MSN =a ;QQ =1", text);
    CValueList back;
    back.Parse(13, text);
    ASSERT_EQ(2, back.GetCount());
    std::string value, key;
    EXPECT_EQ(2, back.GetKeyValue(1, value, key));
    EXPECT_EQ("QQ", key);
    EXPECT_EQ("1", value);

    // A single pair and a TAB inside an item come back whole too.
    EXPECT_EQ(Items{"QQ =123"}, parsed(13, joinOf({"QQ =123"}, 13)));
    EXPECT_EQ((Items{"a\tb", "c"}), parsed(13, joinOf({"a\tb", "c"}, 13)));
    // Items without blanks keep the one-blank form.
    EXPECT_EQ("a b", joinOf({"a", "b"}, 13));

    // One number written with blanks is one item; the parse also counts the
    // empty piece after the trailing ";", so readers go by GetCount.
    EXPECT_EQ("+86 138 0013 8000 ;", joinOf({"+86 138 0013 8000"}, 13));
    CValueList phone;
    EXPECT_EQ(2, phone.Parse(13, "+86 138 0013 8000 ;"));
    EXPECT_EQ(1, phone.GetCount());
}

// Values made of every code's marks, joined and read back, again and again
// as every save does: each code gives the same values, whatever a value
// begins or ends with. Seeded, so a failure repeats.
TEST(ValueListJoinTest, RandomValuesReadBackAtEverySave) {
    const char* const fragments[] = {"^",  ";",  " ",   "\t", "\r\n", "a", "汉", "=", "$#", "|",
                                     "$}", "%|", "~$}", "$",  "}",    "%", "~",  "1", "^;", "^|"};
    std::mt19937 rng(70);
    auto value = [&] {
        std::string v;
        for (int n = 1 + static_cast<int>(rng() % 5); n > 0; --n)
            v += fragments[rng() % std::size(fragments)];
        return v;
    };
    for (int round = 0; round < 3000; ++round) {
        CValueList list;
        for (int n = 1 + static_cast<int>(rng() % 4); n > 0; --n)
            list.Add(value());
        if (list.GetCount() == 0)
            continue;
        const Items values = items(list);
        for (const int code : {0, 11, 12, 13, 22, 333}) {
            std::string text;
            list.Join(code, text);
            SCOPED_TRACE(::testing::Message() << "code " << code << ": [" << text << "]");
            ASSERT_EQ(values, parsed(code, text));
            std::string again;
            listOf(parsed(code, text)).Join(code, again);
            ASSERT_EQ(text, again);
        }
    }
}

TEST(ValueListJoinTest, BufferJoinAsksForTheSizeFirst) {
    CValueList list = listOf({"x $#y", "z"});
    EXPECT_EQ(12, list.JoinToBuffer(333, nullptr, 0));
    char buffer[32];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_EQ(12, list.JoinToBuffer(333, buffer, 12)); // no room for the NUL
    EXPECT_EQ('#', buffer[0]);
    EXPECT_EQ(12, list.JoinToBuffer(333, buffer, 13));
    EXPECT_STREQ("~$}x $#y $}z", buffer);

    CValueList empty;
    std::string out = "kept";
    EXPECT_EQ(0, empty.JoinToBuffer(0, buffer, 32));
    EXPECT_EQ(0, empty.Join(0, out));
    EXPECT_EQ("kept", out);
}

TEST(ValueListParseTest, SeparatorDetectionAndPieceCount) {
    struct Case {
        int code;
        std::string text;
        Items values;
        int pieces;
    };
    const Case cases[] = {
        {13, "a^;b ;c", {"a^", "b", "c"}, 3},
        {0, ";", {}, 2},
        {0, "a;", {"a"}, 2},
        {13, "a\r\nb", {"a", "b"}, 2},
        {13, "a\r\nb c", {"a\r\nb", "c"}, 2},
        {13, "a\tb c", {"a", "b c"}, 2},
        {13, "  a   b ", {"a", "b"}, 7},
        {11, "x;y", {"x", "y"}, 2},
        {13, "%|a^|b |c", {"a|b", "c"}, 2},
        {0, "~$}p^$}q $}r", {"p$}q", "r"}, 2},
        {444, "Tel 138-0000 x12", {"138", "0000", "12"}, 3},
        {444, "no digits", {}, 0},
        {444, "42", {"42"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int pieces = -1;
        EXPECT_EQ(c.values, parsed(c.code, c.text, &pieces));
        EXPECT_EQ(c.pieces, pieces);
    }
}

TEST(ValueListParseTest, EmptyTextKeepsTheOldItems) {
    CValueList list = listOf({"a", "b"});
    EXPECT_EQ(0, list.Parse(0, ""));
    EXPECT_EQ(0, list.ParseText(0, nullptr, 5));
    EXPECT_EQ(0, list.ParseText(0, "abc", 0));
    EXPECT_EQ(2, list.GetCount());
    // A length shorter than the text reads only that many bytes.
    EXPECT_EQ(2, list.ParseText(13, "ab cd", 4));
    EXPECT_EQ((Items{"ab", "c"}), items(list));
}

TEST(ValueListItemTest, KeyValuePairs) {
    CValueList list;
    EXPECT_EQ(0, list.AddKeyValue("MSN", "  "));
    list.AddKeyValue("a=b", "c");
    list.AddKeyValue("", "v");
    list.Add("=lead");
    list.Add("plain");
    list.AddKeyValue("k", "v", 1);
    EXPECT_EQ((Items{"k =v", "a^=b =c", "=v", "=lead", "plain"}), items(list));

    struct Case {
        int index;
        int result;
        std::string key, value;
    };
    const Case cases[] = {
        {0, 2, "k", "v"},   {1, 2, "a=b", "c"},  {2, 2, "", "v"},
        {3, 2, "", "lead"}, {4, 1, "", "plain"},
    };
    for (const Case& c : cases) {
        std::string value = "x", key = "x";
        EXPECT_EQ(c.result, list.GetKeyValue(c.index, value, key)) << c.index;
        EXPECT_EQ(c.key, key);
        EXPECT_EQ(c.value, value);
    }
    std::string value = "x", key = "y";
    EXPECT_EQ(0, list.GetKeyValue(5, value, key));
    EXPECT_EQ("x", value);
}

TEST(ValueListItemTest, FieldGroups) {
    CValueList list;
    EXPECT_EQ(0, list.AddFields(0, {" ", "", "\t"}));
    list.AddFields(0, {"a", "", "c"});
    list.AddFields(0, {"x$#y", "z"});
    list.Add("1 $#2 $#3 $#4 $#5 $#6 $#7 $#8 $#9 $#10 $#11 $#12");
    list.Add("p ^$#q $#r");
    EXPECT_EQ((Items{"a $# $#c", "x^$#y $#z", "1 $#2 $#3 $#4 $#5 $#6 $#7 $#8 $#9 $#10 $#11 $#12",
                     "p ^$#q $#r"}),
              items(list));

    ValueFields f;
    EXPECT_EQ(3, list.GetFields(0, f));
    EXPECT_EQ((ValueFields{"a", "", "c"}), f);
    EXPECT_EQ(2, list.GetFields(1, f));
    EXPECT_EQ((ValueFields{"x$#y", "z"}), f);
    EXPECT_EQ(10, list.GetFields(2, f));
    EXPECT_EQ("10", f[9]);
    EXPECT_EQ(2, list.GetFields(3, f));
    EXPECT_EQ((ValueFields{"p $#q", "r"}), f);
    EXPECT_EQ(0, list.GetFields(4, f));

    std::string out = "kept";
    formatValueFields(out, {"", " "});
    EXPECT_EQ("kept", out);
    formatValueFields(out, {"2011-03-25", "电话", "", "note"});
    EXPECT_EQ("2011-03-25 $#电话 $# $#note", out);
}

TEST(ValueListItemTest, BadIndexLeavesOutput) {
    CValueList list = listOf({"a"});
    std::string out = "kept";
    EXPECT_EQ(0, list.GetAt(-1, out));
    EXPECT_EQ(0, list.GetAt(1, out));
    EXPECT_EQ("kept", out);
    EXPECT_EQ(1, list.GetAt(0, out));
    EXPECT_EQ("a", out);
}

TEST(ValueListItemTest, AddTrimsAndCanPrepend) {
    CValueList list;
    EXPECT_EQ(0, list.Add(" \t\r\n"));
    list.Add(" b ");
    list.Add("a", 1);
    list.Add("b");
    EXPECT_EQ((Items{"a", "b", "b"}), items(list));
}

TEST(ValueListContainsTest, CaseAndDigits) {
    CValueList list = listOf({"Zhang@Mail.cn", "0101234", "张三"});
    EXPECT_EQ(1, list.Contains("zhang@mail.CN"));
    EXPECT_EQ(0, list.Contains("zhang@mail.CN", 0));
    EXPECT_EQ(1, list.Contains("张三", 0));
    EXPECT_EQ(0, list.Contains(""));
    EXPECT_EQ(1, list.ContainsNormalized("(010) 1234"));
    EXPECT_EQ(0, list.ContainsNormalized("010"));
    EXPECT_EQ(0, listOf({"abc"}).ContainsNormalized("abc"));
}

TEST(ValueListHelpersTest, Merge) {
    struct Case {
        std::string target, source;
        int code, mode, compare;
        std::string result;
    };
    const Case cases[] = {
        {"", "x ;y", 0, 0, 1, "x ;y"}, // copied unchanged
        {"a;b", "", 0, 0, 1, "a;b"},   // nothing to merge
        {"a;b", "A", 0, 0, 1, "a ;b"}, // rewritten in the joined form
        {"a;b", "A", 0, 0, 0, "a ;b ;A"},
        {"138-0000 139", "(138)0000 137", 13, 1, 0, "138-0000 139 137"},
        {"n/a", "n/a", 13, 1, 0, "n/a n/a"}, // no digits, never a duplicate
        {"MSN =a ;", "QQ =1 ;", 13, 0, 1, "MSN =a ;QQ =1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target + " + " + c.source);
        std::string target = c.target;
        mergeValueList(target, c.source, c.code, c.mode, c.compare);
        EXPECT_EQ(c.result, target);
    }
}

TEST(ValueListHelpersTest, Normalize) {
    std::string text = "客户 朋友";
    normalizeValueList(text, 13, 0);
    EXPECT_EQ("客户 ;朋友", text);
    std::string blank = " ";
    normalizeValueList(blank, 13, 0);
    EXPECT_EQ(" ", blank);
}

} // namespace

// What the windows show of a number list and what a box gives back: the
// user never sees the " ;" that only keeps a number with blanks whole.
TEST(ValueListHelpersTest, ShownListTextAndPhoneNumbers) {
    struct Case {
        const char* stored;
        const char* shown;
        std::vector<std::string> numbers; // of an office, fax or home field
    } cases[] = {
        {"+86 10 6123 4567 ;", "+86 10 6123 4567", {"+86 10 6123 4567"}},
        {"010 1111 2222 ;010 3333 4444",
         "010 1111 2222; 010 3333 4444",
         {"010 1111 2222", "010 3333 4444"}},
        {"010 6123 4567", "010 6123 4567", {"010 6123 4567"}},
        {"13800000001 13800000002", "13800000001 13800000002", {"13800000001", "13800000002"}},
        {"+86 10 6123 4567", "+86 10 6123 4567", {"+86 10 6123 4567"}},
        {"0101 0102", "0101 0102", {"0101 0102"}},          // digit groups of one number
        {"010-1;010-2", "010-1;010-2", {"010-1", "010-2"}}, // as the user typed it
        {"", "", {}},
        {";", ";", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shown, shownListText(c.stored)) << c.stored;
        EXPECT_EQ(c.numbers, phoneFieldNumbers(c.stored)) << c.stored;
    }

    // A box left as shown keeps the stored form; an edited one takes the text.
    std::string field = "+86 10 6123 4567 ;";
    storeShownPhoneText(field, "+86 10 6123 4567");
    EXPECT_EQ("+86 10 6123 4567 ;", field);
    storeShownPhoneText(field, "+86 10 6123 4568");
    EXPECT_EQ("+86 10 6123 4568", field);

    // Numbers joined come back one by one.
    for (const std::vector<std::string>& numbers :
         {std::vector<std::string>{"01012345678", "021-87654321"},
          std::vector<std::string>{"010 6123 4567", "021 5555 6666"},
          std::vector<std::string>{"1", "2"}, std::vector<std::string>{"+86 10 6123 4567"}})
        EXPECT_EQ(numbers, phoneFieldNumbers(joinPhoneNumbers(numbers))) << numbers.front();
    EXPECT_EQ("01012345678 021-87654321", joinPhoneNumbers({"01012345678", "021-87654321"}));
    EXPECT_EQ("1 ;2", joinPhoneNumbers({"1", "", "2"}));
}

// A cell paints a long field from its beginning alone: the items and numbers
// read from that beginning are the whole field's first ones, in every form
// a field of many numbers is stored in.
TEST(ValueListHelpersTest, ShownFieldPartGivesTheFirstItemsAndNumbers) {
    auto many = [](const char* number, const char* between) {
        std::string field;
        for (int i = 0; field.size() < 3 * kShownFieldBytes; ++i)
            field += (i ? between : "") + std::string(number) + std::to_string(1000 + i);
        return field;
    };
    const std::string fields[] = {
        many("1380000", " "),       // mobiles parted by blanks, as joinPhoneNumbers does
        many("010 6123 ", " ;"),    // numbers with blanks, in the list form
        many("010 6123 ", "\r\n"),  // one number a line
        many("北京 010-6123", ";"), // as the user typed it
        many("1380000", ","),       // a spreadsheet's cell of mobiles
        std::string(3 * kShownFieldBytes, '8'), // nowhere to part
    };
    for (const std::string& field : fields) {
        SCOPED_TRACE(field.substr(0, 24));
        const std::string_view part = shownFieldPart(field);
        EXPECT_LE(part.size(), kShownFieldBytes);
        EXPECT_GE(part.size(), kShownFieldBytes / 2);
        for (auto shown : {+[](std::string_view f) { return shownPhoneText(f); },
                           +[](std::string_view f) { return shownListText(f); }}) {
            const std::string beginning = shown(part);
            EXPECT_GE(beginning.size(), kShownFieldBytes / 4);
            EXPECT_TRUE(shown(field).starts_with(beginning));
        }
    }
    EXPECT_EQ(shownFieldPart("010 6123 4567"), "010 6123 4567");
}

// The accounts of an IM field, however it was joined; and joined again as
// the edit sheet stores its rows, they read back one by one.
TEST(ValueListHelpersTest, ImTextIsReadIntoWholeAccounts) {
    using Accounts = std::vector<std::string>;
    const struct Case {
        const char* stored;
        Accounts accounts;
    } cases[] = {
        {"MSN =li@y.com", {"MSN =li@y.com"}},
        {"MSN =li@y.com QQ =12345", {"MSN =li@y.com", "QQ =12345"}},  // legacy conversion
        {"MSN =li@y.com ;QQ =12345", {"MSN =li@y.com", "QQ =12345"}}, // the Windows edition
        {"QQ=1 msn=a@b", {"QQ=1", "msn=a@b"}},                        // the edit sheet's
        {"Other =my name ;QQ =1", {"Other =my name", "QQ =1"}},
        {"li@y.com =x", {"li@y.com =x"}},
        {"=x QQ =1", {"=x", "QQ =1"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.accounts, imFieldAccounts(c.stored)) << c.stored;
        CValueList rows;
        for (const std::string& account : c.accounts)
            rows.Add(account);
        std::string joined;
        rows.Join(kListBlank, joined);
        EXPECT_EQ(c.accounts, imFieldAccounts(joined)) << c.stored;
    }
}
