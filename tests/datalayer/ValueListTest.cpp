#include "data/ValueList.h"
#include "data/DataHelpers.h"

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

// The same of a phone field: the numbers the reader gives, joined, read
// back as the same numbers and joined the same at every save.
TEST(ValueListJoinTest, RandomNumbersReadBackAtEverySave) {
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

// Where one number of a typed phone text ends. A line break and ";" always
// part numbers; a blank parts two only when each side is a number by itself.
TEST(ValueListHelpersTest, PhoneTextIsReadIntoWholeNumbers) {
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
TEST(ValueListHelpersTest, NumbersWrittenTheWaysPeopleWriteThem) {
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

// A box shows the numbers one a line (or parted by "; " on one line), and
// what the user types back is read the same way.
TEST(ValueListHelpersTest, PhoneBoxShowsAndStoresNumbers) {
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
