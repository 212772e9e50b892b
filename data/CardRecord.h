#pragma once
// What the personal and the company card have in common: a fixed number of
// tagged GBK text fields, the packed record they are stored as, and the
// keyword test. The two cards differ only in the tables of their schema.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CardFieldInfo {
    int tag;             // packed-record tag, the field's identity on disk
    const char* caption; // also the column heading of the text exports
    int listCode;        // value-list code of the field's values, -1 for none
    bool offered;        // offered in the export field selection
};

struct CardGroupInfo {
    const char* caption;
    int first; // field indices, inclusive
    int last;
};

// One test of a keyword scope over the fields first..last (except one).
struct KeywordTest {
    enum Kind : unsigned char {
        Contains, // the upper-cased field contains the keyword
        Digits,   // the field's digits contain the keyword
        Mobiles,  // some mobile number's digits contain the keyword
        SexWords, // "男" for sex "1", "女" for sex "2"
        TwoWay,   // Contains, or the keyword contains the non-empty field
        Equals    // equal ignoring case
    };
    Kind kind;
    int first = 0;
    int last = first;
    int except = -1;
};

struct KeywordScope {
    int scope;
    std::span<const KeywordTest> tests;
};

struct CardSchema {
    std::span<const CardFieldInfo> fields;
    std::span<const CardGroupInfo> groups;
    std::span<const int> nameFields; // tested in this order by the name look-ups
    int searchKeyField;
    int ownMarkField; // holds kOwnCardMarker on the user's own card
    int mobileField;
    int sexField; // -1 when the card has none
    std::span<const KeywordScope> scopes;
    std::span<const KeywordTest> otherScopes;
    // The phone and fax fields the user types as text, read for their
    // numbers by phoneFieldNumbers: a blank there may be a digit group of a
    // number ("010 6123 4567").
    std::span<const int> numberTextFields;
    // The IM accounts, read by imFieldAccounts.
    int imField = -1;
};

inline constexpr std::string_view kOwnCardMarker = "$#OWN%$";

// Why Encode packed nothing; it returns the number in place of a length.
enum class CardEncodeError : int {
    TooManyEntries = -100,
    TooLong = -101, // over the 65,535 bytes the two-byte length can tell
};
// Why Decode read nothing; it returns the number in place of a field count.
enum class CardDecodeError : int {
    TooShort = -100,
    SizeMismatch = -101,
    NoEntries = -102,
};
// The number Encode or Decode returns for a failure.
inline constexpr int codecReturn(CardEncodeError error) {
    return static_cast<int>(error);
}
inline constexpr int codecReturn(CardDecodeError error) {
    return static_cast<int>(error);
}

// The store pads a record's body to whole cipher blocks behind its 4-byte head
// and keeps the padded length in 16 bits; this is the largest packed record
// whose padded length still fits.
inline constexpr int kMaxStorablePackedSize = 65531;
inline constexpr int paddedRecordLength(int packedSize) {
    return packedSize + 8 - ((packedSize - 4) % 8);
}

// A field selection: the tags to pack; std::nullopt packs every field.
using CardTagSelection = std::optional<std::span<const int>>;

// The texts of a card's fields, kept back to back in one buffer: a card of
// eighty-odd mostly empty fields then costs one allocation and a few hundred
// bytes, and a search runs over one piece of memory.
class CardFieldStore {
public:
    explicit CardFieldStore(int count) : m_shortEnds(static_cast<size_t>(count), 0) {}

    int FieldCount() const {
        return static_cast<int>(m_longEnds.empty() ? m_shortEnds.size() : m_longEnds.size());
    }
    // Valid until the next change of the card's fields.
    std::string_view GetField(int index) const {
        const auto i = static_cast<size_t>(index);
        if (m_longEnds.empty()) {
            const uint32_t end = m_shortEnds.at(i);
            const uint32_t begin = i > 0 ? m_shortEnds[i - 1] : 0;
            return std::string_view(m_text).substr(begin, end - begin);
        }
        const uint32_t end = m_longEnds.at(i);
        const uint32_t begin = i > 0 ? m_longEnds[i - 1] : 0;
        return std::string_view(m_text).substr(begin, end - begin);
    }
    void SetField(int index, std::string_view text);
    void ClearFields() {
        m_text.clear();
        if (!m_longEnds.empty()) {
            m_shortEnds.assign(m_longEnds.size(), 0);
            m_longEnds = {};
        }
        std::fill(m_shortEnds.begin(), m_shortEnds.end(), 0);
    }
    // All field bytes back to back, in field order.
    std::string_view AllText() const { return m_text; }
    // Room for this many field bytes, so a reader filling a card field by
    // field allocates once.
    void ReserveText(size_t bytes) { m_text.reserve(bytes); }

private:
    static constexpr size_t kShortEndsLimit = 0xFFFF;

    std::string m_text;
    // Where each field ends in m_text: 16 bits while the text fits them (a
    // card of a few hundred bytes, which a list holds by the hundred
    // thousand), else 32 bits. Only one of the two is in use.
    std::vector<uint16_t> m_shortEnds;
    std::vector<uint32_t> m_longEnds;
};

namespace cardrecord {
int encode(const CardFieldStore& fields, const CardSchema& schema, unsigned char* buffer,
           int capacity, CardTagSelection selection, bool keepOwnMark);
int decode(CardFieldStore& fields, const CardSchema& schema, const unsigned char* buffer, int size);
bool matchKeyword(const CardFieldStore& fields, const CardSchema& schema, std::string_view keyword,
                  int scope);
int fieldIndexOfTag(const CardSchema& schema, int tag);
// What a cut took from one field: the last items of a field of several values
// (numbers, addresses, accounts, list lines), each whole, else the last bytes
// of a text.
struct FieldCut {
    int field;
    int items; // 0 for a text cut at a character
    int bytes;
};
// Cuts the longest fields to one common length, the longest that lets the
// card pack into at most limit bytes: a field of several values (as its one
// reader gives them) keeps its first values whole, another text is cut at a
// character boundary. What went from each field; none for a card that fitted.
std::vector<FieldCut> shortenToFit(CardFieldStore& fields, const CardSchema& schema, int limit);
// The cuts as the user is told them: "移动电话去掉末尾7990个号码, 备注截去末尾10字节".
std::string describeCuts(const CardSchema& schema, std::span<const FieldCut> cuts);
// The fields of a group that the export field selection offers.
std::vector<int> offeredFields(const CardSchema& schema, int group);
} // namespace cardrecord

template <class Card>
class CCardList;

// A card a cut made storable: its name and what went (describeCuts).
struct ShortenedCard {
    std::string name;
    std::string cuts;
    bool operator==(const ShortenedCard&) const = default;
};

// Traits: kFieldCount and schema().
template <class Traits>
class CCardRecord : public CardFieldStore {
public:
    static constexpr int kFieldCount = Traits::kFieldCount;
    static const CardSchema& Schema() { return Traits::schema(); }

    CCardRecord() : CardFieldStore(kFieldCount) {}
    // The card number and the display mark belong to the copy a collection
    // keeps: copies take the fields only.
    CCardRecord(const CCardRecord& other) : CardFieldStore(other) {}
    CCardRecord& operator=(const CCardRecord& other) {
        CopyFields(other);
        return *this;
    }
    virtual ~CCardRecord() = default;

    int GetUID() const { return m_uid; }
    int GetMark() const { return m_mark; }
    void SetMark(int mark) { m_mark = mark; }

    void Clear() { ClearFields(); }
    void CopyFields(const CCardRecord& other) {
        if (this != &other)
            static_cast<CardFieldStore&>(*this) = other;
    }

    // Packs into buffer and returns the total length; when capacity is too
    // small only the total is returned, so (nullptr, 0) asks for the size.
    int Encode(unsigned char* buffer, int capacity, CardTagSelection selection = std::nullopt,
               bool keepOwnMark = false) const {
        return cardrecord::encode(*this, Schema(), buffer, capacity, selection, keepOwnMark);
    }
    int PackedSize(CardTagSelection selection = std::nullopt, bool keepOwnMark = false) const {
        return Encode(nullptr, 0, selection, keepOwnMark);
    }
    // False for a card the card store cannot hold (its record would overflow
    // the 16-bit record length).
    bool FitsInStore(CardTagSelection selection = std::nullopt, bool keepOwnMark = false) const {
        const int size = PackedSize(selection, keepOwnMark);
        return size >= 0 && size <= kMaxStorablePackedSize;
    }
    // Makes a card that does not fit storable: its longest fields are cut
    // (values whole, texts at a character) to one common length, the
    // shortest cut that fits. What went, as the user is told it ("" for a
    // card that fitted).
    std::string ShortenToFitStore() {
        return cardrecord::describeCuts(
            Schema(), cardrecord::shortenToFit(*this, Schema(), kMaxStorablePackedSize));
    }
    // Number of fields set; does not clear the card first.
    int Decode(const unsigned char* buffer, int size) {
        return cardrecord::decode(*this, Schema(), buffer, size);
    }
    bool MatchKeyword(std::string_view keyword, int scope) const {
        return cardrecord::matchKeyword(*this, Schema(), keyword, scope);
    }

private:
    template <class>
    friend class CCardList;

    int m_uid = 0;
    int m_mark = 0;
};

// Reads a birthday field: a solar date, optionally "@" and a lunar date.
// Returns how many of the six outputs it set (only values above 0 are set).
int parseBirthdayText(std::string_view text, int& solarYear, int& solarMonth, int& solarDay,
                      int& lunarYear, int& lunarMonth, int& lunarDay);
