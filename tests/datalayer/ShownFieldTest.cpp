// What the windows show of a field where they show it as stored.
#include "data/ShownField.h"
#include "data/ValueList.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The list join's own forms show their items parted by one blank; every
// other text, a ";" someone typed included, shows as stored.
TEST(ShownFieldTest, TheJoinsOwnFormsShowTheirItemsJoinedPlainly) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"0086 138 0013 8002 ;", "0086 138 0013 8002"},
        {"010 6123 4567 ;021-87654321", "010 6123 4567 021-87654321"},
        {"1 ;2", "1 2"},
        {"MSN =li@y.com ;", "MSN =li@y.com"},
        {"%|MSN =a;b", "MSN =a;b"},
        {"%|a;b |c d", "a;b c d"},
        {"^^x y ;z", "^^x y z"},
        {"a\r\nb c ;", "a\r\nb c"},
        // Not the join's forms.
        {"010-1;010-2", "010-1;010-2"},
        {"a; b", "a; b"},
        {"a ;", "a ;"},
        {"a ;b ;", "a ;b ;"},
        {"010-12345678 ;021-87654321 ;", "010-12345678 ;021-87654321 ;"},
        {"13800138000 13900139000", "13800138000 13900139000"},
        {"MSN =a QQ =1", "MSN =a QQ =1"},
        {"%|", "%|"},
        {";", ";"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.shown, shownFieldText(c.stored)) << c.stored;
}

// Whatever items a list field holds, the text the join stores for them shows
// them one blank apart, as the plain join writes them; the beginning of a
// long field a cell paints shows the beginning of that.
TEST(ShownFieldTest, AnyJoinedListShowsItsItemsOneBlankApart) {
    std::mt19937 random(77);
    const std::vector<std::string> pieces = {"138", "0013", "8002", "a;b",  "MSN",  "=x",
                                             "^",   "%|",   "\r\n", "北京", "010-1"};
    for (int round = 0; round < 2000; ++round) {
        CValueList list;
        std::vector<std::string> kept;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i) {
            std::string item;
            const int parts = 1 + static_cast<int>(random() % 3);
            for (int p = 0; p < parts; ++p)
                item += (p ? " " : "") + pieces[random() % pieces.size()];
            if (list.Add(item))
                list.GetAt(list.GetCount() - 1, kept.emplace_back());
        }
        std::string stored;
        list.Join(kListBlank, stored);
        std::string plain;
        for (const std::string& item : kept)
            plain += (plain.empty() ? "" : " ") + item;
        if (!kept.empty() && (kept[0].starts_with('^') || kept[0].starts_with("%|")))
            plain.insert(0, 1, '^');
        EXPECT_EQ(plain, shownFieldText(stored)) << stored;
    }

    std::string many;
    for (int i = 0; many.size() < 3 * kShownFieldBytes; ++i)
        many += (i ? " ;" : "") + std::string("010 6123 ") + std::to_string(1000 + i);
    const std::string whole = shownFieldText(many);
    const std::string beginning = shownFieldText(shownFieldPart(many));
    EXPECT_EQ(std::string::npos, whole.find(';'));
    EXPECT_GE(beginning.size(), kShownFieldBytes / 2);
    EXPECT_TRUE(whole.starts_with(beginning));
}

// Every text, in the join's forms or near them, shows as the codec itself
// tells: a text the join gives back for its own items shows them plainly.
TEST(ShownFieldTest, AgreesWithTheCodecOnAnyText) {
    auto byTheCodec = [](const std::string& field) {
        if (!field.starts_with("%|") && field.find(';') == std::string::npos)
            return field;
        std::string text = field;
        while (!text.empty() && std::string_view(" \t\r\n").find(text.back()) != std::string::npos)
            text.pop_back();
        while (!text.empty() && std::string_view(" \t\r\n").find(text.front()) != std::string::npos)
            text.erase(0, 1);
        CValueList items;
        items.Parse(kListBlank, text);
        std::string semicolon, blank;
        items.Join(kListSemicolon, semicolon);
        items.Join(kListBlank, blank);
        if (items.GetCount() == 0 || (semicolon != text && blank != text))
            return field;
        std::string shown, item;
        for (int i = 0; i < items.GetCount(); ++i) {
            items.GetAt(i, item);
            if (i == 0 &&
                (item.starts_with('^') || item.starts_with("%|") || item.starts_with("~$}")))
                shown += '^';
            else if (i > 0)
                shown += ' ';
            shown += item;
        }
        return shown;
    };
    std::mt19937 random(79);
    const std::vector<std::string> fragments = {"a",   "13",   " ",  " ;", ";",  "^", "%|",
                                                "~$}", "\r\n", "\t", "|",  "^|", "北"};
    for (int round = 0; round < 20000; ++round) {
        std::string field;
        const int count = static_cast<int>(random() % 7);
        for (int i = 0; i < count; ++i)
            field += fragments[random() % fragments.size()];
        EXPECT_EQ(byTheCodec(field), shownFieldText(field)) << field;
    }
}

TEST(ShownFieldTest, EachLineBreakShowsAsOneBlankOnOneLine) {
    EXPECT_EQ("a b c ", oneLineText("a\r\nb\r\nc\r\n"));
    EXPECT_EQ("a\nb\rc", oneLineText("a\nb\rc"));
    EXPECT_EQ("", oneLineText(""));
}

} // namespace
