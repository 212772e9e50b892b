/*
 * Tests the card record layer beneath the merge. It covers the field tables with their tags,
 * groups and list codes; packing a card into a record and reading it back; the store's size limit
 * and shortening a card to fit it; field storage; keyword matching by scope; and parsing a
 * birthday text. Records are checked against bytes built by hand: a four-byte head whose bytes 1
 * and 2 hold the record length high byte first and whose byte 3 holds the entry count. Each entry
 * is a one-byte tag, a two-byte length and the text. A typed suite runs several tests on both card
 * types.
 */
#include "Pallix/src/GbkText.h"
#include "data/PersCard.h"
#include "data/PhoneNumbers.h"
#include "data/UnitCard.h"
#include "data/ValueList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Sizes the buffer with PackedSize and expects Encode to fill exactly that many bytes, so any
// disagreement between the two fails here. No selection means every field, and keepOwnMark is
// passed to both calls.
template <class Card>
Bytes encode(const Card& card, CardTagSelection selection = std::nullopt,
             bool keepOwnMark = false) {
    const int size = card.PackedSize(selection, keepOwnMark);
    Bytes out(static_cast<size_t>(size));
    EXPECT_EQ(size, card.Encode(out.data(), size, selection, keepOwnMark));
    return out;
}

// One entry: the tag, the text length high byte first, then the text with no terminator. entry(7,
// "010") gives 7, 0, 3 and the three characters.
Bytes entry(int tag, std::string_view value) {
    Bytes out(3 + value.size());
    out[0] = static_cast<unsigned char>(tag);
    out[1] = static_cast<unsigned char>(value.size() >> 8);
    out[2] = static_cast<unsigned char>(value.size() & 0xFF);
    std::copy(value.begin(), value.end(), out.begin() + 3);
    return out;
}

// Wraps entries in a record head. Byte 0 stays 0, and byte 3 is the entry count unless count is
// given to forge a wrong one. Bytes 1 and 2 get the length of the whole record including its head,
// set after the entries are appended. One entry(1, "ab") makes nine bytes: 0, 0, 9, 1, then 1, 0,
// 2, a, b.
Bytes record(const std::vector<Bytes>& entries, int count = -1) {
    Bytes out{0, 0, 0, static_cast<unsigned char>(count < 0 ? entries.size() : count)};
    for (const Bytes& e : entries)
        out.insert(out.end(), e.begin(), e.end());
    out[1] = static_cast<unsigned char>(out.size() >> 8);
    out[2] = static_cast<unsigned char>(out.size() & 0xFF);
    return out;
}

// Walks the entries from offset 4, stepping by each one's length and collecting tags, and stops
// once fewer than three bytes are left.
std::vector<int> tagsOf(const Bytes& packed) {
    std::vector<int> tags;
    for (size_t pos = 4; pos + 3 <= packed.size();
         pos += 3 + (packed[pos + 1] << 8 | packed[pos + 2]))
        tags.push_back(packed[pos]);
    return tags;
}

// Field indexes run without a gap across the groups, each group starting one past the previous
// group's last, and tags rise by one inside a group from the listed first tag. The personal groups
// hold 20, 19, 23, 5, 5 and 10 fields, 82 in all; the company groups hold 17, 17, 1, 5 and 10, 50
// in all. The size of the tag set shows no tag repeats.
TEST(CardFieldTableTest, TagsRiseWithinEachGroup) {
    auto check = [](const CardSchema& schema, std::vector<std::pair<int, int>> groupTags,
                    size_t count) {
        ASSERT_EQ(count, schema.fields.size());
        ASSERT_EQ(groupTags.size(), schema.groups.size());
        std::set<int> tags;
        int expectedFirst = 0;
        for (size_t g = 0; g < schema.groups.size(); ++g) {
            const CardGroupInfo& group = schema.groups[g];
            EXPECT_EQ(expectedFirst, group.first);
            EXPECT_EQ(groupTags[g].second - groupTags[g].first, group.last - group.first);
            for (int i = group.first; i <= group.last; ++i) {
                EXPECT_EQ(groupTags[g].first + (i - group.first), schema.fields[i].tag) << i;
                EXPECT_NE(std::string(), schema.fields[i].caption);
                tags.insert(schema.fields[i].tag);
            }
            expectedFirst = group.last + 1;
        }
        EXPECT_EQ(count, tags.size());
        EXPECT_EQ(static_cast<int>(count), expectedFirst);
    };
    check(CPersCard::Schema(), {{1, 20}, {161, 179}, {51, 73}, {201, 205}, {101, 105}, {121, 130}},
          82);
    check(CUnitCard::Schema(), {{1, 17}, {51, 67}, {201, 201}, {101, 105}, {121, 130}}, 50);
    // Spot checks of the global caption and tag tables: the card id captions and the my-relation
    // tags 166 and 55.
    EXPECT_STREQ("个人UID", g_persFieldCaptions[PF_CARD_ID]);
    EXPECT_STREQ("单位UID", g_unitFieldCaptions[UF_CARD_ID]);
    EXPECT_EQ(166, g_persFieldTags[PF_MY_RELATION]);
    EXPECT_EQ(55, g_unitFieldTags[UF_MY_RELATION]);
}

// The value-list code of every field that has one; every other field has
// none (-1): the fax numbers among them.
TEST(CardFieldTableTest, ListCodesOfTheFields) {
    // Any field not listed in codes must have list code -1; the codes 13, 0 and 333 are compared
    // as they stand.
    auto check = [](const CardSchema& schema, const std::map<int, int>& codes) {
        for (size_t i = 0; i < schema.fields.size(); ++i) {
            const auto code = codes.find(static_cast<int>(i));
            EXPECT_EQ(code == codes.end() ? -1 : code->second, schema.fields[i].listCode) << i;
        }
    };
    check(CPersCard::Schema(), {{PF_PHONE, 13},
                                {PF_MOBILE, 13},
                                {PF_EMAIL, 13},
                                {PF_WEBSITE, 13},
                                {PF_IM, 13},
                                {PF_MY_RELATION, 0},
                                {PF_HIS_RELATIONS, 333},
                                {PF_MY_CLASS, 0},
                                {PF_INTERESTS, 0},
                                {PF_CUSTOM_CLASS1, 0},
                                {PF_CUSTOM_CLASS2, 0},
                                {PF_CUSTOM_CLASS3, 0},
                                {PF_ANNIVERSARIES, 333},
                                {PF_CONTACT_RECORDS, 333},
                                {PF_ATTACHMENTS, 333}});
    check(CUnitCard::Schema(), {{UF_PHONE, 13},
                                {UF_EMAIL, 13},
                                {UF_WEBSITE, 13},
                                {UF_MOBILE, 13},
                                {UF_IM, 13},
                                {UF_MY_RELATION, 0},
                                {UF_PURCHASES, 0},
                                {UF_SALES, 0},
                                {UF_MY_CLASS, 0},
                                {UF_CUSTOM_CLASS1, 0},
                                {UF_CUSTOM_CLASS2, 0},
                                {UF_CUSTOM_CLASS3, 0},
                                {UF_CONTACT_RECORDS, 333},
                                {UF_ATTACHMENTS, 333}});
}

// The argument after the schema is a group index. Personal group 3 offers only two of its five
// fields, and group 0 offers 17 of its 20, leaving out PF_OLD_MSN. Company group index 5 is one
// past the last group and gives an empty list.
TEST(CardFieldTableTest, OfferedFieldsLeaveOutLegacyAndReserved) {
    using cardrecord::offeredFields;
    EXPECT_EQ((std::vector<int>{PF_NET_NAME, PF_CONTACT_RECORDS}),
              offeredFields(CPersCard::Schema(), 3));
    EXPECT_EQ((std::vector<int>{PF_ATTACHMENTS, PF_NOTES}), offeredFields(CPersCard::Schema(), 4));
    const std::vector<int> card = offeredFields(CPersCard::Schema(), 0);
    EXPECT_EQ(17u, card.size());
    EXPECT_EQ(card.end(), std::find(card.begin(), card.end(), PF_OLD_MSN));
    EXPECT_EQ((std::vector<int>{UF_ATTACHMENTS, UF_NOTES}), offeredFields(CUnitCard::Schema(), 3));
    EXPECT_EQ(8u, offeredFields(CUnitCard::Schema(), 4).size());
    EXPECT_TRUE(offeredFields(CUnitCard::Schema(), 5).empty());
}

// An empty card still packs to the four-byte head with count 0, and decoding that head alone is
// refused as TooShort. With a name, the record is a 4-byte head, a 3-byte entry head and the four
// GBK bytes of 张三, count 1, tag 1.
TEST(CardEncodeTest, NameOnlyAndEmptyCards) {
    CPersCard card;
    EXPECT_EQ((Bytes{0, 0, 4, 0}), encode(card));
    const std::string name = "张三";
    card.SetField(PF_NAME, name);
    Bytes expected{0, 0, static_cast<unsigned char>(7 + name.size()), 1,
                   1, 0, static_cast<unsigned char>(name.size())};
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(expected, encode(card));
    EXPECT_EQ(11u, expected.size()); // GBK: two bytes a character

    CPersCard back;
    EXPECT_EQ(codecReturn(CardDecodeError::TooShort), back.Decode(Bytes{0, 0, 4, 0}.data(), 4));
    // Decode returns the number of entries it read.
    EXPECT_EQ(1, back.Decode(expected.data(), static_cast<int>(expected.size())));
    EXPECT_EQ(name, back.GetField(PF_NAME));
}

// A selection names tags in any order, and entries come out in rising tag order, so {9, 1} packs
// as 1 then 9. With keepOwnMark set, the my-relation entry holding kOwnCardMarker is packed too,
// even when the selection leaves it out or is empty: tag 166 on a personal card, 55 on a company
// card. The unselected e-mail never appears.
TEST(CardEncodeTest, SelectionAndOwnMark) {
    CPersCard pers;
    pers.SetField(PF_NAME, "Li");
    pers.SetField(PF_MOBILE, "13800000000");
    pers.SetField(PF_EMAIL, "li@example.cn");
    pers.SetField(PF_MY_RELATION, kOwnCardMarker);
    const int nameAndMobile[] = {9, 1};
    EXPECT_EQ((std::vector<int>{1, 9}), tagsOf(encode(pers, nameAndMobile)));
    EXPECT_EQ((std::vector<int>{1, 9, 166}), tagsOf(encode(pers, nameAndMobile, 1)));
    EXPECT_EQ((std::vector<int>{166}), tagsOf(encode(pers, std::span<const int>(), 1)));

    CUnitCard unit;
    unit.SetField(UF_NAME, "ABC");
    unit.SetField(UF_EMAIL, "abc@example.cn");
    unit.SetField(UF_MY_RELATION, kOwnCardMarker);
    const int nameOnly[] = {1};
    EXPECT_EQ((std::vector<int>{1, 55}), tagsOf(encode(unit, nameOnly, 1)));
    EXPECT_EQ((std::vector<int>{1}), tagsOf(encode(unit, nameOnly, 0)));
}

TEST(CardEncodeTest, ShortBufferIsOnlyASizeQuery) {
    CUnitCard card;
    card.SetField(UF_NAME, "ABC");
    card.SetField(UF_NOTES, "note");
    const int total = card.PackedSize();
    // The total is the head, two entry heads, ABC and note: 4 + 6 + 3 + 4 = 17.
    EXPECT_EQ(4 + 3 * 2 + 3 + 4, total);
    Bytes buffer(static_cast<size_t>(total), 0xEE);
    // Given one byte too few, Encode returns the full total and leaves every byte of the buffer as
    // it was, so the return value can size the next buffer.
    EXPECT_EQ(total, card.Encode(buffer.data(), total - 1));
    EXPECT_EQ(Bytes(static_cast<size_t>(total), 0xEE), buffer);
}

TEST(CardEncodeTest, CardsTheStoreCannotHoldAreRefused) {
    // One field fills the record up to a given packed size: head 4 + entry head 3.
    auto cardOfSize = [](int packed) {
        CPersCard card;
        card.SetField(PF_NOTES, std::string(static_cast<size_t>(packed - 7), 'x'));
        return card;
    };
    // kMaxStorablePackedSize is the largest packed size whose padded record length stays within
    // 0xFFFF; one byte more goes over.
    const CPersCard largest = cardOfSize(kMaxStorablePackedSize);
    EXPECT_TRUE(largest.FitsInStore());
    EXPECT_LE(paddedRecordLength(largest.PackedSize()), 0xFFFF);
    const CPersCard over = cardOfSize(kMaxStorablePackedSize + 1);
    EXPECT_FALSE(over.FitsInStore());
    EXPECT_GT(paddedRecordLength(over.PackedSize()), 0xFFFF);
    // A selection that leaves the long field out makes it storable again.
    const int notesLeftOut[] = {1};
    EXPECT_TRUE(over.FitsInStore(notesLeftOut));

    // Beyond the two-byte length the encoder writes nothing at all.
    const CPersCard huge = cardOfSize(70000);
    // PackedSize still reports the full 70000; only Encode refuses, even though the 80000-byte
    // buffer has room.
    EXPECT_EQ(70000, huge.PackedSize());
    Bytes buffer(80000, 0xEE);
    EXPECT_EQ(codecReturn(CardEncodeError::TooLong),
              huge.Encode(buffer.data(), static_cast<int>(buffer.size())));
    EXPECT_EQ(0xEE, buffer[0]);
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Whether a cut after length bytes of text falls between two characters.
bool atCharacterBoundary(std::string_view text, size_t length) {
    // Steps a whole character at a time, two bytes after a GBK lead byte and one byte otherwise,
    // so a cut inside a two-byte character overshoots. For x备, a cut at 2 steps from 1 to 3 and
    // fails, while cuts at 1 and 3 pass.
    size_t at = 0;
    while (at < length)
        at += gbk::isLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
    return at == length;
}

// Notes of 80,001 bytes alone are cut and the address stays. With a 48,001-byte address as well,
// both are cut to about one length. A card that fits is left alone with an empty report, and the
// name survives every case.
TEST(CardEncodeTest, ShorteningToFitCutsTheLongestTextsAtCharacterBoundaries) {
    // "x" first, so that a cut at a fixed byte count would split a character.
    const std::string longNote = "x" + repeat("备注", 20000);    // 80,001 bytes
    const std::string longAddress = "y" + repeat("地址", 12000); // 48,001 bytes
    const struct {
        const char* what;
        std::string notes;
        std::string address;
        bool addressCut;
    } cases[] = {
        {"one long text", longNote, "北京", false},
        {"two long texts cut to one length", longNote, longAddress, true},
        {"a card that fits", "短备注", "北京", false},
    };
    for (const auto& c : cases) {
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(PF_NOTES, c.notes);
        card.SetField(PF_CARD_ADDRESS, c.address);
        const CPersCard before = card;
        const std::string cut = card.ShortenToFitStore();
        EXPECT_TRUE(card.FitsInStore()) << c.what;
        // Each field cut is named with the bytes it lost, in field order.
        std::string told;
        for (int f : {PF_CARD_ADDRESS, PF_NOTES}) {
            // Bytes lost per field, measured against the copy taken before the cut; a field that
            // was not cut adds nothing to the report.
            const size_t lost = before.GetField(f).size() - card.GetField(f).size();
            if (lost > 0)
                told += (told.empty() ? "" : ", ") +
                        gbk::format("%s截去末尾%zu字节", g_persFields[f].caption, lost);
        }
        EXPECT_EQ(told, cut) << c.what;
        EXPECT_EQ("张三", card.GetField(PF_NAME)) << c.what;
        // What is left is a prefix of the old text that ends between characters.
        for (int f : {PF_NOTES, PF_CARD_ADDRESS}) {
            const std::string_view now = card.GetField(f);
            EXPECT_TRUE(before.GetField(f).starts_with(now)) << c.what;
            EXPECT_TRUE(atCharacterBoundary(before.GetField(f), now.size())) << c.what;
        }
        if (!before.FitsInStore()) {
            // The shortest cut: one more character of the longest text would not fit.
            EXPECT_GT(card.PackedSize() + 4, kMaxStorablePackedSize) << c.what;
        } else {
            EXPECT_EQ("", cut) << c.what;
        }
        if (c.addressCut) {
            // One common length, a character boundary apart at most.
            EXPECT_LE(std::abs(static_cast<int>(card.GetField(PF_NOTES).size()) -
                               static_cast<int>(card.GetField(PF_CARD_ADDRESS).size())),
                      1)
                << c.what;
        } else {
            EXPECT_EQ(before.GetField(PF_CARD_ADDRESS), card.GetField(PF_CARD_ADDRESS)) << c.what;
        }
    }
}

// A field of several values loses whole values only: the numbers, addresses
// and accounts left are the first ones of the field, as its reader reads
// them, never a piece of one; the words name the field and how many went.
TEST(CardEncodeTest, ShorteningToFitDropsWholeValuesOfListFields) {
    // Eleven-digit numbers 13910000000, 13910000001 and so on, all distinct.
    auto numbers = [](int count) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i)
            list.push_back(gbk::format("139100%05d", i));
        return list;
    };
    auto joined = [](const std::vector<std::string>& items, std::string_view separator) {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : std::string(separator)) + item;
        return text;
    };
    std::vector<std::string> mails;
    for (int i = 0; i < 3000; ++i)
        mails.push_back(gbk::format("user%d@sub%d.example-company.com.cn", i, i));
    std::vector<std::string> accounts;
    for (int i = 0; i < 6000; ++i)
        accounts.push_back(gbk::format("QQ =%d", 100000000 + i));
    const std::vector<std::string> mobiles = numbers(8000);
    // 3000 anniversary records of three fields each, joined in the records form the field stores.
    CValueList days;
    for (int i = 0; i < 3000; ++i)
        days.AddFields(0, {"2020-01-01", "生日", std::to_string(i)});
    std::string daysText;
    days.Join(kListRecords, daysText);
    // Each case fills one field far past the store's limit and supplies the reader that splits the
    // field's text into values, plus the word the report uses for them.
    const struct {
        const char* what;
        int field;
        std::string text;
        std::vector<std::string> (*read)(std::string_view);
        const char* word;
    } cases[] = {
        {"mobiles as the import joins them", PF_MOBILE, joinPhoneNumbers(mobiles),
         phoneFieldNumbers, "个号码"},
        {"office numbers on lines", PF_PHONE, joined(numbers(8000), "\r\n"), phoneFieldNumbers,
         "个号码"},
        {"e-mail addresses", PF_EMAIL, joined(mails, " "),
         [](std::string_view t) { return valueListItems(kListBlank, t); }, "项"},
        {"IM accounts", PF_IM, joined(accounts, " ;"), imFieldAccounts, "个账号"},
        {"IM accounts joined by blanks", PF_IM, joined(accounts, " "), imFieldAccounts, "个账号"},
        {"anniversaries", PF_ANNIVERSARIES, daysText,
         [](std::string_view t) { return valueListItems(kListRecords, t); }, "项"},
    };
    for (const auto& c : cases) {
        CPersCard card;
        card.SetField(PF_NAME, "张三");
        card.SetField(c.field, c.text);
        const std::vector<std::string> before = c.read(c.text);
        const std::string told = card.ShortenToFitStore();
        ASSERT_TRUE(card.FitsInStore()) << c.what;
        const std::vector<std::string> after = c.read(card.GetField(c.field));
        // More than a quarter but not all of the values survive. They are the first ones in order,
        // and the stored text is a prefix of the original, so separators and spellings are kept.
        ASSERT_GT(after.size(), before.size() / 4) << c.what;
        ASSERT_LT(after.size(), before.size()) << c.what;
        EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin())) << c.what;
        // In the form the field was stored in: the values kept as they stood.
        EXPECT_TRUE(c.text.starts_with(card.GetField(c.field))) << c.what;
        // The report gives the field's caption, how many values were dropped, and the case's word.
        EXPECT_EQ(gbk::format("%s去掉末尾%zu%s", g_persFields[c.field].caption,
                              before.size() - after.size(), c.word),
                  told)
            << c.what;
    }
}

// A field of records that is not in the records' form is text the user
// typed: it is cut as text at a character, never rewritten into that form
// nor made longer.
TEST(CardEncodeTest, ShorteningToFitCutsATypedRecordFieldAsText) {
    CPersCard card;
    card.SetField(PF_NAME, "张三");
    // Each repeat is 11 ASCII bytes, the four GBK bytes of 生日 and a blank, 16 bytes in all, so the
    // field is 80,000 bytes of typed text not in the records' form.
    const std::string typed = repeat("2020-01-01 生日 ", 5000);
    card.SetField(PF_ANNIVERSARIES, typed);
    const std::string told = card.ShortenToFitStore();
    ASSERT_TRUE(card.FitsInStore());
    const std::string_view kept = card.GetField(PF_ANNIVERSARIES);
    EXPECT_TRUE(typed.starts_with(kept));
    EXPECT_TRUE(atCharacterBoundary(typed, kept.size()));
    // Reported in bytes, as a text cut, not as a count of dropped values.
    EXPECT_EQ(gbk::format("纪念日截去末尾%zu字节", typed.size() - kept.size()), told);
}

// Typed suite: each TYPED_TEST below runs once for CPersCard and once for CUnitCard.
template <class Card>
class CardCodecTest : public ::testing::Test {};
using CardTypes = ::testing::Types<CPersCard, CUnitCard>;
TYPED_TEST_SUITE(CardCodecTest, CardTypes);

TYPED_TEST(CardCodecTest, EveryFieldRoundTrips) {
    TypeParam card;
    // The texts carry $#, ; and blanks to show the codec stores them unchanged.
    for (int i = 0; i < TypeParam::kFieldCount; ++i)
        card.SetField(i, "值" + std::to_string(i) + " $#x ;y");
    card.SetField(5, ""); // an empty field has no entry
    const Bytes packed = encode(card);
    // Field 5 is empty, so the record holds kFieldCount - 1 entries and byte 3 says so.
    EXPECT_EQ(TypeParam::kFieldCount - 1, packed[3]);
    TypeParam back;
    back.SetField(5, "stale"); // Decode does not clear first
    // Decode returns the entries read, and field 5, absent from the record, keeps stale.
    EXPECT_EQ(TypeParam::kFieldCount - 1,
              back.Decode(packed.data(), static_cast<int>(packed.size())));
    for (int i = 0; i < TypeParam::kFieldCount; ++i)
        EXPECT_EQ(i == 5 ? "stale" : card.GetField(i), back.GetField(i)) << i;
}

TYPED_TEST(CardCodecTest, FieldsKeepTheirOwnTexts) {
    TypeParam card;
    std::vector<std::string> expected(TypeParam::kFieldCount);
    // Fields 7 and 0 are set twice and the later text must win; the empty text leaves field 1
    // empty.
    const int order[] = {7, 0, TypeParam::kFieldCount - 1, 3, 7, 1, 0};
    const char* texts[] = {"seven", "名字", "last", "three", "7", "", "姓名 again"};
    for (size_t k = 0; k < std::size(order); ++k) {
        card.SetField(order[k], texts[k]);
        expected[order[k]] = texts[k];
    }
    // A field set from another field of the same card.
    card.SetField(2, card.GetField(0));
    expected[2] = expected[0];
    // Field 0 is set from a piece of its own text: 姓名 is four GBK bytes, so substr(0, 4) keeps it
    // and drops " again".
    card.SetField(0, card.GetField(0).substr(0, 4));
    expected[0] = expected[0].substr(0, 4);
    for (int i = 0; i < TypeParam::kFieldCount; ++i)
        EXPECT_EQ(expected[i], card.GetField(i)) << i;
    // An index one past the last throws std::out_of_range.
    EXPECT_THROW(card.GetField(TypeParam::kFieldCount), std::out_of_range);
}

// Tags 1 and 7 land in fields 0 and 6 of either card type. Both fields start as old, so a rejected
// record shows old in both.
TYPED_TEST(CardCodecTest, DamagedRecords) {
    const std::string name = "名字";
    // Tag 250 is in neither schema and is skipped without being counted, so this record decodes to
    // 2.
    const Bytes good = record({entry(1, name), entry(250, "skip!"), entry(7, "010")});

    struct Case {
        const char* what;
        Bytes bytes;
        int size; // -1: the whole record
        int result;
        std::string nameAfter;
        std::string phoneAfter;
    };
    Bytes countZero = good;
    countZero[3] = 0;
    Bytes truncated = record({entry(1, name), entry(7, "0101234")});
    // Two bytes are cut off the last value, and byte 2 is set to the new size so the length check
    // passes; the size stays under 256, so byte 1 can remain 0.
    truncated.resize(truncated.size() - 2);
    truncated[2] = static_cast<unsigned char>(truncated.size());
    Bytes withZero = record({entry(1, std::string("ab\0cd", 5))});
    Bytes twice = record({entry(1, "first"), entry(1, "second")});
    // Head faults (too short, a size unlike the one given, count 0) return an error and touch no
    // field. A value running past the end is dropped while earlier ones stay, and a zero byte ends
    // a text. A repeated tag keeps the later text and counts both. The count byte is not compared
    // with the entries found.
    const Case cases[] = {
        {"unknown tag skipped", good, -1, 2, name, "010"},
        {"six bytes", Bytes{0, 0, 6, 1, 1, 0}, 6, codecReturn(CardDecodeError::TooShort), "old",
         "old"},
        {"size disagrees", good, static_cast<int>(good.size()) - 1,
         codecReturn(CardDecodeError::SizeMismatch), "old", "old"},
        {"no entries", countZero, -1, codecReturn(CardDecodeError::NoEntries), "old", "old"},
        {"value past the end", truncated, -1, 1, name, "old"},
        {"zero byte ends the text", withZero, -1, 1, "ab", "old"},
        {"later value wins", twice, -1, 2, "second", "old"},
        {"count not checked", record({entry(7, "1")}, 9), -1, 1, "old", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeParam card;
        card.SetField(0, "old");
        card.SetField(6, "old");
        const int size = c.size < 0 ? static_cast<int>(c.bytes.size()) : c.size;
        EXPECT_EQ(c.result, card.Decode(c.bytes.data(), size));
        EXPECT_EQ(c.nameAfter, card.GetField(0));
        EXPECT_EQ(c.phoneAfter, card.GetField(6));
    }
}

// The copy constructor takes the fields but not the mark, which starts at 0. CopyFields replaces
// every field, clearing field 1, which card lacks. Clear empties the fields and keeps the mark.
TYPED_TEST(CardCodecTest, CopiesTakeFieldsOnly) {
    TypeParam card;
    card.SetField(0, "name");
    card.SetMark(1);
    const TypeParam copy(card);
    EXPECT_EQ("name", copy.GetField(0));
    EXPECT_EQ(0, copy.GetMark());

    TypeParam other;
    other.SetField(1, "x");
    other.CopyFields(card);
    EXPECT_EQ("name", other.GetField(0));
    EXPECT_EQ("", other.GetField(1));
    card.Clear();
    EXPECT_EQ("", card.GetField(0));
    EXPECT_EQ(1, card.GetMark());
}

using Fields = std::vector<std::pair<int, std::string>>;

// One keyword search: the fields to set, the keyword, the scope number passed to MatchKeyword, and
// 1 for a match or 0 for none.
struct MatchCase {
    const char* what;
    Fields fields;
    std::string keyword;
    int scope;
    int expected;
};

template <class Card>
void checkMatches(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases) {
        Card card;
        for (const auto& [index, text] : c.fields)
            card.SetField(index, text);
        EXPECT_EQ(c.expected, card.MatchKeyword(c.keyword, c.scope))
            << c.what << ": \"" << c.keyword << "\" scope " << c.scope;
    }
}

// Keywords are trimmed and matched without ASCII case, and a keyword of blanks matches nothing.
// Matching moves through whole GBK characters, so a keyword never matches from the second byte of
// a pair. Sex code 1 matches 男 in scopes 0 and 1 but not 2. Scope 0 and an unknown scope search
// every field. Scope 13 wants the whole name; 12 and 14 match either way round, so abc group finds
// ABC, while 11 matches one way only.
TEST(CardMatchTest, PersonalScopes) {
    // Two mobiles in one field are separate items to match against.
    const Fields mobiles{{PF_MOBILE, "13800001111 13900002222"}};
    checkMatches<CPersCard>({
        {"search key, trimmed and upper-cased",
         {{PF_SEARCH_KEY, "ZS#ZHANGSAN"}},
         "  zhang ",
         10,
         1},
        {"empty keyword", {{PF_NAME, "Zhang"}}, " \t ", 0, 0},
        {"folds ASCII", {{PF_EMAIL, "Zhang@Mail.cn"}}, "MAIL", 1, 1},
        {"never a trail byte", {{PF_NOTES, "\xB0\x61"}}, "A", 0, 0},
        {"never starts on a trail byte", {{PF_NOTES, "\xB0\xB0\xA1"}}, "\xB0\xA1", 0, 0},
        {"sex word", {{PF_SEX, "1"}}, "男", 1, 1},
        {"sex word, any scope", {{PF_SEX, "1"}}, "男", 0, 1},
        {"sex word mismatch", {{PF_SEX, "1"}}, "女", 0, 0},
        {"sex word outside its group", {{PF_SEX, "2"}}, "女", 2, 0},
        {"mobile digits", {{PF_MOBILE, "138-1234-5678"}}, "1381234", 15, 1},
        {"home phone digits", {{PF_HOME_PHONE, "(138)1234"}}, "1381234", 0, 1},
        {"home phone not in the card group", {{PF_HOME_PHONE, "(138)1234"}}, "1381234", 1, 0},
        {"home phone digits in private life", {{PF_HOME_PHONE, "(138)1234"}}, "1381234", 4, 1},
        {"fax digits", {{PF_FAX, "010-8888 9999"}}, "88889999", 1, 1},
        {"one mobile per item", mobiles, "13900002222", 15, 1},
        {"no match across two mobiles", mobiles, "11113900", 15, 0},
        {"full-width mobile", {{PF_MOBILE, "１３７００００２２２２"}}, "13700002222", 15, 1},
        // Contains as digits keeps the ASCII digits only.
        {"full-width fax", {{PF_FAX, "０１０－８８８８９９９９"}}, "88889999", 1, 0},
        {"full-width phone", {{PF_PHONE, "０１０１２３"}}, "0101", 1, 0},
        {"full-width phone, any scope", {{PF_PHONE, "０１０１２３"}}, "0101", 0, 0},
        {"full-width home phone", {{PF_HOME_PHONE, "（１３８）１２３４"}}, "1381234", 4, 0},
        {"ASCII digits among full-width ones", {{PF_PHONE, "010-８８８８ 1234"}}, "0101234", 1, 1},
        {"no match across a comma", {{PF_MOBILE, "13800138000,13900139000"}}, "80001390", 15, 0},
        {"relations apart from group 2", {{PF_HIS_RELATIONS, "同学 $#王五"}}, "王五", 2, 0},
        {"relations alone", {{PF_HIS_RELATIONS, "同学 $#王五"}}, "王五", 3, 1},
        {"rest of group 2", {{PF_SUPERIOR, "王五"}}, "王五", 2, 1},
        {"network group", {{PF_NET_NAME, "Neo"}}, "neo", 5, 1},
        {"notes group", {{PF_NOTES, "met in Xi'an"}}, "XI'AN", 6, 1},
        {"notes not in the network group", {{PF_NOTES, "met in Xi'an"}}, "XI'AN", 5, 0},
        {"unknown scope searches all", {{PF_RESERVED_130, "rare"}}, "rare", 99, 1},
        {"name or alias", {{PF_ALIAS, "Lao Zhang"}}, "lao", 10, 1},
        {"company or titles", {{PF_OTHER_TITLES, "ABC Ltd"}}, "abc", 11, 1},
        {"company two-way", {{PF_COMPANY, "ABC"}}, "abc group", 12, 1},
        {"company one-way only in 11", {{PF_COMPANY, "ABC"}}, "abc group", 11, 0},
        {"exact name", {{PF_NAME, "Zhang San"}}, "zhang san", 13, 1},
        {"exact name, not a part", {{PF_NAME, "Zhang San"}}, "zhang", 13, 0},
        {"name two-way", {{PF_NAME, "Li"}}, "li lei", 14, 1},
        {"empty name is no two-way match", {}, "li", 14, 0},
    });
}

// Company cards match the parent name exactly in scope 12 and have no sex words. A mobile written
// as 139 1111 2222 is one number, and a keyword never runs from one number into the next.
// Anniversaries belong to scopes 2 and 0, not 1 or 4, and scope 5 finds contact records as 3 does.
// Full-width digits in phone fields are not matched.
TEST(CardMatchTest, CompanyScopes) {
    const Fields mobiles{{UF_MOBILE, "13900001111 13800002222"}};
    checkMatches<CUnitCard>({
        {"parent exact", {{UF_PARENT, "ABC Corp"}}, "abc corp", 12, 1},
        {"parent exact, not a part", {{UF_PARENT, "ABC Corporation"}}, "abc corp", 12, 0},
        {"mobiles", mobiles, "139", 15, 1},
        {"mobiles by default", mobiles, "0001111", 0, 1},
        {"no match across two mobiles", mobiles, "11113800", 15, 0},
        {"a mobile in digit groups",
         {{UF_MOBILE, "139 1111 2222 13700000000"}},
         "13911112222",
         15,
         1},
        {"not across grouped mobiles",
         {{UF_MOBILE, "139 1111 2222 13700000000"}},
         "222213700",
         15,
         0},
        {"records", {{UF_CONTACT_RECORDS, "~$}拜访"}}, "拜访", 3, 1},
        {"scope 5 is the default", {{UF_CONTACT_RECORDS, "~$}拜访"}}, "拜访", 5, 1},
        {"anniversaries in group 2", {{UF_ANNIVERSARIES, "成立日"}}, "成立日", 2, 1},
        {"anniversaries not in group 1", {{UF_ANNIVERSARIES, "成立日"}}, "成立日", 1, 0},
        {"anniversaries not in group 4", {{UF_ANNIVERSARIES, "成立日"}}, "成立日", 4, 0},
        {"anniversaries by default", {{UF_ANNIVERSARIES, "成立日"}}, "成立日", 0, 1},
        {"notes group", {{UF_NOTES, "vip"}}, "VIP", 4, 1},
        {"names and search key", {{UF_SEARCH_KEY, "ABCJT"}}, "abcjt", 10, 1},
        {"short name two-way", {{UF_SHORT_NAME, "ABC"}}, "abc集团", 11, 1},
        {"service digits by default", {{UF_SERVICE_PHONE, "400-800-1234"}}, "4008001234", 0, 1},
        {"full-width service digits", {{UF_SERVICE_PHONE, "４００８００"}}, "400800", 0, 0},
        {"full-width phone digits", {{UF_PHONE, "０１０１２３"}}, "0101", 0, 0},
        {"full-width fax digits", {{UF_FAX, "０１０１２３"}}, "0101", 0, 0},
        {"no sex words", {{UF_POSITION, "1"}}, "男", 0, 0},
    });
}

// The return is how many of the six parts were read; solar parts come first and the part after @
// is lunar.
TEST(BirthdayTextTest, SolarAndLunarParts) {
    struct Case {
        std::string text;
        int result;
        std::array<int, 6> values;
    };
    const Case cases[] = {
        {"1970-5-8 @1970-4-3", 6, {1970, 5, 8, 1970, 4, 3}},
        {"@1970-4-3", 3, {-1, -1, -1, 1970, 4, 3}},
        {"1970-5-8", 3, {1970, 5, 8, -1, -1, -1}},
        {"1970-13-8", 2, {1970, -1, 8, -1, -1, -1}},
        {"", 0, {-1, -1, -1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        std::array<int, 6> v;
        // Parts not read stay as the caller set them, so the outputs start at -1: month 13 is not
        // read, leaving 2 parts, and an empty text reads none.
        v.fill(-1);
        EXPECT_EQ(c.result, parseBirthdayText(c.text, v[0], v[1], v[2], v[3], v[4], v[5]))
            << c.text;
        EXPECT_EQ(c.values, v) << c.text;
    }
}

} // namespace

// A card keeps its field ends in 16 bits while its text is small and in 32
// bits beyond: every field must read back the same across the change, in a
// copy, and after the card is emptied.
TEST(CardFieldStoreTest, FieldsHoldAcrossSixtyFourKilobytesOfText) {
    CPersCard card;
    // model mirrors every field. set writes to both, and same compares them field by field and
    // checks that the field count has not changed.
    std::vector<std::string> model(static_cast<size_t>(card.FieldCount()));
    const auto set = [&](int field, std::string text) {
        card.SetField(field, text);
        model[static_cast<size_t>(field)] = std::move(text);
    };
    const auto same = [&](const CPersCard& c) {
        for (int i = 0; i < c.FieldCount(); ++i)
            if (c.GetField(i) != model[static_cast<size_t>(i)])
                return false;
        return c.FieldCount() == static_cast<int>(model.size());
    };
    // Fields 0, 3, 5 and the last are set so that texts lie before, between and after the long
    // one.
    const int last = card.FieldCount() - 1;
    set(0, "甲");
    set(last, "尾");
    set(5, std::string(0xFFFF - 5, 'a')); // 65535 bytes in all: still short
    EXPECT_TRUE(same(card));
    set(3, "xy"); // past 65535
    EXPECT_TRUE(same(card));
    set(5, std::string(200000, 'b'));
    set(last, "新尾");
    EXPECT_TRUE(same(card));
    // The copy is taken while the long text is in place.
    const CPersCard copy(card);
    EXPECT_TRUE(same(copy));
    set(5, "c"); // small again
    EXPECT_TRUE(same(card));
    // The store's whole text is only the live texts 甲, xy, c and 新尾, so nothing of the
    // 200,000-byte text remains.
    EXPECT_EQ(card.AllText().size(), std::string("甲xyc新尾").size());
    // ClearFields empties every field, and the card must still take a field afterwards.
    card.ClearFields();
    std::fill(model.begin(), model.end(), std::string());
    EXPECT_TRUE(same(card));
    set(7, "d");
    EXPECT_TRUE(same(card));
    // An index past the last still throws after clearing.
    EXPECT_THROW(card.GetField(last + 1), std::out_of_range);
}
