#include "data/CardRecord.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace cardrecord {
namespace {

bool chosen(const CardFieldInfo& field, const CardSchema& schema, int index,
            const CardTagSelection& selection, bool keepOwnMark) {
    if (keepOwnMark && index == schema.ownMarkField)
        return true;
    if (!selection)
        return true;
    return std::find(selection->begin(), selection->end(), field.tag) != selection->end();
}

// The keyword, trimmed and upper-cased, with the positions where a field's
// byte is to be folded before comparing: the ASCII letters that start a
// character, never a trail byte.
struct Keyword {
    explicit Keyword(std::string_view raw) : text(gbk::toUpper(gbk::trim(raw))) {
        fold.assign(text.size(), 0);
        for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
            fold[i] = text[i] >= 'A' && text[i] <= 'Z';
    }
    std::string text;
    std::string fold;
    bool folds() const { return fold.find('\1') != std::string::npos; }
    bool allDigits() const {
        return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    }
};

inline char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Runs over every card of a collection at each search, so it neither
// allocates nor copies the field.
bool containsKeyword(std::string_view field, const Keyword& kw) {
    const size_t m = kw.text.size();
    if (field.size() < m)
        return false;
    for (size_t i = 0; i + m <= field.size(); i += gbk::stepAt(field, i)) {
        size_t k = 0;
        while (k < m && (kw.fold[k] ? upper(field[i + k]) : field[i + k]) == kw.text[k])
            ++k;
        if (k == m && gbk::wholeCharacters(field, i, m))
            return true;
    }
    return false;
}

// Where the keyword's bytes first occur in text at or after from, letters
// folded as containsKeyword folds them; no character-boundary check.
size_t findBytes(std::string_view text, const Keyword& kw, bool folds, size_t from) {
    const size_t m = kw.text.size();
    if (from > text.size() || text.size() - from < m)
        return std::string_view::npos;
    if (!folds) {
        const void* at = memmem(text.data() + from, text.size() - from, kw.text.data(), m);
        return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data())
                  : std::string_view::npos;
    }
    // Candidates are the places of the first byte (either case of a letter),
    // found with memchr; the rest is compared folding the letters.
    const char first = kw.text[0];
    const char other = kw.fold[0] ? static_cast<char>(first + 32) : first;
    const char* base = text.data();
    const size_t last = text.size() - m; // the last start that fits
    auto next = [&](char c, size_t at) -> size_t {
        if (at > last)
            return std::string_view::npos;
        const void* p = std::memchr(base + at, c, last - at + 1);
        return p ? static_cast<size_t>(static_cast<const char*>(p) - base) : std::string_view::npos;
    };
    size_t a = next(first, from), b = other == first ? std::string_view::npos : next(other, from);
    while (a != std::string_view::npos || b != std::string_view::npos) {
        const size_t i = std::min(a, b);
        if (i == a)
            a = next(first, i + 1);
        if (i == b)
            b = next(other, i + 1);
        size_t k = 1;
        while (k < m && (kw.fold[k] ? upper(text[i + k]) : text[i + k]) == kw.text[k])
            ++k;
        if (k == m)
            return i;
    }
    return std::string_view::npos;
}

// Contains over the fields first..last (but except): the fields lie back to
// back in one buffer, so one byte search runs over all of them and each hit is
// then checked to lie inside one field and to start a character.
bool rangeContains(const CardFieldStore& fields, int first, int last, int except,
                   const Keyword& kw) {
    const std::string_view head = fields.GetField(first), tail = fields.GetField(last);
    const char* begin = head.data();
    const std::string_view span(begin, static_cast<size_t>(tail.data() + tail.size() - begin));
    const bool folds = kw.folds();
    const size_t m = kw.text.size();
    for (size_t at = findBytes(span, kw, folds, 0); at != std::string_view::npos;
         at = findBytes(span, kw, folds, at + 1)) {
        int f = first;
        std::string_view field = head;
        while (static_cast<size_t>(field.data() + field.size() - begin) <= at && f < last)
            field = fields.GetField(++f);
        const size_t start = static_cast<size_t>(field.data() - begin);
        if (f == except || at + m > start + field.size())
            continue;
        const std::string_view inField = span.substr(start, field.size());
        size_t j = 0;
        while (j < at - start)
            j += gbk::stepAt(inField, j);
        if (j == at - start && gbk::wholeCharacters(inField, j, m))
            return true;
    }
    return false;
}

bool digitsContain(std::string_view field, const Keyword& kw) {
    // The field is reduced to digits, the keyword is not: a keyword with
    // anything but digits is never found.
    if (field.empty() || !kw.allDigits())
        return false;
    thread_local std::string digits;
    digits.clear();
    bool wide = false;
    for (size_t i = 0; i < field.size(); i += gbk::stepAt(field, i)) {
        const char c = field[i];
        if (c >= '0' && c <= '9')
            digits += c;
        wide = wide || static_cast<unsigned char>(c) >= 0x80;
    }
    // Full-width digits count as the digits they are.
    if (wide)
        digits = phoneDigits(field);
    return digits.find(kw.text) != std::string::npos;
}

// Contains as digits: the field's ASCII digits (what filterChars class 1
// keeps) hold the keyword; the keyword is not reduced.
bool asciiDigitsContain(std::string_view field, const Keyword& kw) {
    if (field.empty() || !kw.allDigits())
        return false;
    return filterChars(field, 1).find(kw.text) != std::string::npos;
}

// The numbers are those the lists show (phoneFieldNumbers): "139 1111 2222"
// is one number, found by its eleven digits.
bool mobilesContain(std::string_view field, const Keyword& kw) {
    // A number's digits are a run of the field's digits: without a hit in the
    // whole field no number can have one.
    if (!digitsContain(field, kw))
        return false;
    // Nothing that parts numbers: the field is one number, and the hit is in it.
    if (field.find_first_of(" \t;\r\n,/|\\-~([oO?") == std::string_view::npos &&
        !mayFoldPhoneText(field))
        return true;
    for (const std::string& number : phoneFieldNumbers(field))
        if (filterChars(number, 1).find(kw.text) != std::string::npos)
            return true;
    return false;
}

bool runTest(const KeywordTest& test, const CardFieldStore& fields, const CardSchema& schema,
             const Keyword& kw) {
    switch (test.kind) {
    case KeywordTest::Mobiles: return mobilesContain(fields.GetField(schema.mobileField), kw);
    case KeywordTest::SexWords: {
        if (schema.sexField < 0)
            return false;
        const std::string_view sex = fields.GetField(schema.sexField);
        return (sex == "1" && kw.text == "男") || (sex == "2" && kw.text == "女");
    }
    default: break;
    }
    if (test.kind == KeywordTest::Contains)
        return rangeContains(fields, test.first, test.last, test.except, kw);
    for (int i = test.first; i <= test.last; ++i) {
        if (i == test.except)
            continue;
        const std::string_view field = fields.GetField(i);
        bool hit = false;
        switch (test.kind) {
        case KeywordTest::Contains: hit = containsKeyword(field, kw); break;
        case KeywordTest::Digits: hit = asciiDigitsContain(field, kw); break;
        case KeywordTest::TwoWay:
            hit = containsKeyword(field, kw) ||
                  (!field.empty() && gbk::contains(kw.text, gbk::toUpper(field)));
            break;
        case KeywordTest::Equals: hit = gbk::equalsNoCase(field, kw.text); break;
        default: break;
        }
        if (hit)
            return true;
    }
    return false;
}

} // namespace

int fieldIndexOfTag(const CardSchema& schema, int tag) {
    for (size_t i = 0; i < schema.fields.size(); ++i)
        if (schema.fields[i].tag == tag)
            return static_cast<int>(i);
    return -1;
}

std::vector<int> offeredFields(const CardSchema& schema, int group) {
    std::vector<int> indices;
    if (group < 0 || static_cast<size_t>(group) >= schema.groups.size())
        return indices;
    for (int i = schema.groups[group].first; i <= schema.groups[group].last; ++i)
        if (schema.fields[i].offered)
            indices.push_back(i);
    return indices;
}

int encode(const CardFieldStore& fields, const CardSchema& schema, unsigned char* buffer,
           int capacity, CardTagSelection selection, bool keepOwnMark) {
    long long sum = 0;
    int entries = 0;
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const std::string_view text = fields.GetField(i);
        if (!text.empty() && chosen(schema.fields[i], schema, i, selection, keepOwnMark)) {
            ++entries;
            sum += static_cast<long long>(text.size());
        }
    }
    if (entries >= 256)
        return codecReturn(CardEncodeError::TooManyEntries);
    const long long total = sum + 3LL * entries + 4;
    if (total > 0x7FFFFFFF)
        return codecReturn(CardEncodeError::TooLong);
    if (buffer == nullptr || capacity < total)
        return static_cast<int>(total);
    // Asked to write a record the two-byte length cannot describe.
    if (total > 0xFFFF)
        return codecReturn(CardEncodeError::TooLong);

    unsigned char* p = buffer;
    *p++ = 0;
    *p++ = static_cast<unsigned char>(total >> 8);
    *p++ = static_cast<unsigned char>(total & 0xFF);
    *p++ = static_cast<unsigned char>(entries);
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const std::string_view text = fields.GetField(i);
        if (text.empty() || !chosen(schema.fields[i], schema, i, selection, keepOwnMark))
            continue;
        *p++ = static_cast<unsigned char>(schema.fields[i].tag);
        *p++ = static_cast<unsigned char>(text.size() >> 8);
        *p++ = static_cast<unsigned char>(text.size() & 0xFF);
        std::memcpy(p, text.data(), text.size());
        p += text.size();
    }
    return static_cast<int>(total);
}

namespace {

bool isNumberField(const CardSchema& schema, int index) {
    return index == schema.mobileField ||
           std::find(schema.numberTextFields.begin(), schema.numberTextFields.end(), index) !=
               schema.numberTextFields.end();
}

// A field of several values as its one reader gives them: numbers, accounts
// or the codec's items. A cut keeps its first values whole, never more
// bytes of them than the whole card may take: the values past that are
// counted, not kept.
struct ItemField {
    int index = -1;
    size_t count = 0; // values in the field
    // The first values, up to the first that takes their bytes past the
    // card's limit (a cut never keeps that one).
    std::vector<std::string> items;
    // cost[k]: about the bytes the first k items take in the field
    // (separators, escapes and a marker may add a few more, which the kept
    // text is checked for).
    std::vector<size_t> cost;
    size_t kept = 0;    // items kept by the cut
    std::string joined; // the beginning of the field that holds them
};

void readItems(const CardSchema& schema, int index, std::string_view text,
               const std::function<void(std::string_view)>& take) {
    if (isNumberField(schema, index))
        readPhoneFieldNumbers(text, take);
    else if (index == schema.imField)
        readImFieldAccounts(text, take);
    else
        readValueListItems(schema.fields[static_cast<size_t>(index)].listCode, text, take);
}

// The number of values a text reads as when they are the field's first ones,
// each whole; -1 when they are not.
long readsAsFirstItems(const CardSchema& schema, const ItemField& field, std::string_view text) {
    size_t read = 0;
    bool same = true;
    readItems(schema, field.index, text, [&](std::string_view item) {
        same = same && read < field.items.size() && field.items[read] == item;
        ++read;
    });
    return same ? static_cast<long>(read) : -1;
}

// What a field of values keeps under a cut to at most cap bytes: the
// longest beginning of its text, as it is stored, that ends where a value
// ends and reads as the field's first values, whole. Its values are never
// rewritten, so the field keeps its form and never grows.
std::string_view keptItems(const CardSchema& schema, const ItemField& field, std::string_view text,
                           size_t cap, size_t& kept) {
    // Values end before these bytes; none of them is ever the second byte
    // of a double-byte character.
    auto endsValue = [](char c) {
        return c == ' ' || c == '\t' || c == ';' || c == ',' || c == '/' || c == '\r' || c == '\n';
    };
    constexpr int kMostTries = 256;
    int tries = 0;
    for (size_t at = std::min(cap, text.size()); tries < kMostTries; --at) {
        if (at == text.size() || endsValue(text[at])) {
            ++tries;
            // The separator after a lone value may be what keeps it whole
            // ("MSN =a ;").
            for (const size_t end : {at + 1, at}) {
                if (end > cap || end > text.size())
                    continue;
                std::string_view part = text.substr(0, end);
                while (!part.empty() && (part.back() == ' ' || part.back() == '\t' ||
                                         part.back() == '\r' || part.back() == '\n'))
                    part.remove_suffix(1);
                if (part.empty())
                    break;
                if (const long read = readsAsFirstItems(schema, field, part); read > 0) {
                    kept = static_cast<size_t>(read);
                    return part;
                }
            }
        }
        if (at == 0)
            break;
    }
    kept = 0;
    return {};
}

const char* itemWord(const CardSchema& schema, int index) {
    if (isNumberField(schema, index))
        return "个号码";
    return index == schema.imField ? "个账号" : "项";
}

} // namespace

std::string describeCuts(const CardSchema& schema, std::span<const FieldCut> cuts) {
    std::string text;
    for (const FieldCut& cut : cuts) {
        if (!text.empty())
            text += ", ";
        text += schema.fields[static_cast<size_t>(cut.field)].caption;
        text += cut.items > 0 ? gbk::format("去掉末尾%d%s", cut.items, itemWord(schema, cut.field))
                              : gbk::format("截去末尾%d字节", cut.bytes);
    }
    return text;
}

std::vector<FieldCut> shortenToFit(CardFieldStore& fields, const CardSchema& schema, int limit) {
    std::vector<FieldCut> cuts;
    const int size = encode(fields, schema, nullptr, 0, std::nullopt, 0);
    if (size >= 0 && size <= limit)
        return cuts;
    // Fields of several values lose whole values only, never a piece of a
    // number or an address; every other text is cut at a character.
    std::vector<ItemField> itemFields;
    std::vector<int> itemOf(static_cast<size_t>(fields.FieldCount()), -1);
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const std::string_view text = fields.GetField(i);
        // A field of records or of "%|" items that is not in that form is
        // text the user typed, cut as text.
        const int code = schema.fields[static_cast<size_t>(i)].listCode;
        const bool marked = (code != kListRecords || text.starts_with("~$}")) &&
                            (code != kListPipe || text.starts_with("%|"));
        const bool several =
            isNumberField(schema, i) || i == schema.imField || (code >= 0 && marked);
        if (!several)
            continue;
        ItemField field;
        field.index = i;
        field.cost.push_back(0);
        // A field of a million numbers keeps no list of them all.
        const auto most = static_cast<size_t>(std::max(limit, 0));
        size_t bytes = 0; // of the values kept in items
        readItems(schema, i, text, [&field, &bytes, most](std::string_view item) {
            ++field.count;
            if (bytes > most)
                return;
            bytes += item.size();
            field.items.emplace_back(item);
            field.cost.push_back(field.cost.back() + item.size() + 3);
        });
        itemOf[static_cast<size_t>(i)] = static_cast<int>(itemFields.size());
        itemFields.push_back(std::move(field));
    }
    // The bytes a field keeps when every field is cut to at most cap bytes.
    auto keptAt = [&](int i, size_t cap) -> size_t {
        const std::string_view text = fields.GetField(i);
        if (text.size() <= cap)
            return text.size();
        const int item = itemOf[static_cast<size_t>(i)];
        if (item < 0)
            return gbk::safePrefixLength(text, cap);
        const std::vector<size_t>& cost = itemFields[static_cast<size_t>(item)].cost;
        return *(std::upper_bound(cost.begin(), cost.end(), cap) - 1);
    };
    auto sizeAt = [&](size_t cap) {
        long long total = 4;
        for (int i = 0; i < fields.FieldCount(); ++i)
            if (const size_t kept = keptAt(i, cap); kept > 0)
                total += 3 + static_cast<long long>(kept);
        return total;
    };
    size_t longest = 0;
    for (int i = 0; i < fields.FieldCount(); ++i)
        longest = std::max(longest, fields.GetField(i).size());
    // The values kept may take a few bytes more than counted: the
    // search runs again below a limit lowered by what the last cut overshot.
    long long aim = limit;
    size_t cap = 0;
    for (;;) {
        // The largest cap that fits; the size grows with the cap.
        size_t low = 0;
        size_t high = longest;
        while (low < high) {
            const size_t mid = low + (high - low + 1) / 2;
            if (sizeAt(mid) <= aim)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
        long long total = 4;
        for (int i = 0; i < fields.FieldCount(); ++i) {
            const std::string_view text = fields.GetField(i);
            auto kept = static_cast<long long>(keptAt(i, cap));
            if (const int item = itemOf[static_cast<size_t>(i)];
                item >= 0 && static_cast<size_t>(kept) < text.size()) {
                ItemField& field = itemFields[static_cast<size_t>(item)];
                field.joined = std::string(keptItems(schema, field, text, cap, field.kept));
                kept = static_cast<long long>(field.joined.size());
            }
            if (kept > 0)
                total += 3 + kept;
        }
        if (total <= limit || aim <= 4)
            break;
        aim -= total - limit;
    }
    for (int i = 0; i < fields.FieldCount(); ++i) {
        const std::string_view text = fields.GetField(i);
        if (text.size() <= cap)
            continue;
        if (const int item = itemOf[static_cast<size_t>(i)]; item >= 0) {
            ItemField& field = itemFields[static_cast<size_t>(item)];
            cuts.push_back({i, static_cast<int>(field.count - field.kept),
                            static_cast<int>(text.size() - field.joined.size())});
            fields.SetField(i, field.joined);
        } else {
            const size_t kept = gbk::safePrefixLength(text, cap);
            cuts.push_back({i, 0, static_cast<int>(text.size() - kept)});
            fields.SetField(i, std::string(text.substr(0, kept)));
        }
    }
    return cuts;
}

int decode(CardFieldStore& fields, const CardSchema& schema, const unsigned char* buffer,
           int size) {
    if (buffer == nullptr || size <= 6)
        return codecReturn(CardDecodeError::TooShort);
    if (size != (buffer[1] << 8 | buffer[2]))
        return codecReturn(CardDecodeError::SizeMismatch);
    if (buffer[3] == 0)
        return codecReturn(CardDecodeError::NoEntries);

    // Tag to field index; tags are single bytes.
    std::array<short, 256> indexOfTag;
    indexOfTag.fill(-1);
    for (size_t i = 0; i < schema.fields.size(); ++i)
        indexOfTag[static_cast<unsigned char>(schema.fields[i].tag)] = static_cast<short>(i);

    const size_t end = static_cast<size_t>(size);
    size_t pos = 4;
    int set = 0;
    while (end - pos > 3) {
        const int tag = buffer[pos];
        const size_t length = static_cast<size_t>(buffer[pos + 1] << 8 | buffer[pos + 2]);
        pos += 3;
        if (end - pos < length)
            break;
        if (const int index = indexOfTag[tag]; index >= 0) {
            const char* value = reinterpret_cast<const char*>(buffer + pos);
            const void* zero = std::memchr(value, 0, length);
            fields.SetField(
                index,
                std::string_view(value, zero ? static_cast<const char*>(zero) - value : length));
            ++set;
        }
        pos += length;
    }
    return set;
}

bool matchKeyword(const CardFieldStore& fields, const CardSchema& schema, std::string_view keyword,
                  int scope) {
    const Keyword kw(keyword);
    if (kw.text.empty())
        return false;
    std::span<const KeywordTest> tests = schema.otherScopes;
    for (const KeywordScope& s : schema.scopes) {
        if (s.scope == scope) {
            tests = s.tests;
            break;
        }
    }
    for (const KeywordTest& test : tests)
        if (runTest(test, fields, schema, kw))
            return true;
    return false;
}

} // namespace cardrecord

void CardFieldStore::SetField(int index, std::string_view text) {
    const std::string_view old = GetField(index);
    const size_t begin = static_cast<size_t>(old.data() - m_text.data());
    // The text may be a view of this very card.
    const std::less_equal<const char*> notAfter;
    if (!text.empty() && notAfter(m_text.data(), text.data()) &&
        notAfter(text.data(), m_text.data() + m_text.size())) {
        const std::string copy(text);
        SetField(index, copy);
        return;
    }
    m_text.replace(begin, old.size(), text);
    const long long delta =
        static_cast<long long>(text.size()) - static_cast<long long>(old.size());
    if (m_longEnds.empty() && m_text.size() > kShortEndsLimit) {
        m_longEnds.assign(m_shortEnds.begin(), m_shortEnds.end());
        m_shortEnds = {};
    }
    if (m_longEnds.empty()) {
        for (size_t i = static_cast<size_t>(index); i < m_shortEnds.size(); ++i)
            m_shortEnds[i] = static_cast<uint16_t>(m_shortEnds[i] + delta);
    } else {
        for (size_t i = static_cast<size_t>(index); i < m_longEnds.size(); ++i)
            m_longEnds[i] = static_cast<uint32_t>(m_longEnds[i] + delta);
    }
}

int parseBirthdayText(std::string_view text, int& solarYear, int& solarMonth, int& solarDay,
                      int& lunarYear, int& lunarMonth, int& lunarDay) {
    if (text.empty())
        return 0;
    // The lunar marker, never the second byte of 園 (88 40) or 丂 (81 40).
    const size_t at = gbk::find(text, "@");
    const std::string solar = gbk::trim(text.substr(0, at));
    const std::string lunar =
        at == std::string_view::npos ? std::string() : gbk::trim(text.substr(at + 1));
    int values[6] = {};
    if (!solar.empty())
        parseDateText(solar, values[0], values[1], values[2]);
    if (!lunar.empty())
        parseDateText(lunar, values[3], values[4], values[5]);
    int* outputs[6] = {&solarYear, &solarMonth, &solarDay, &lunarYear, &lunarMonth, &lunarDay};
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        if (values[i] > 0) {
            *outputs[i] = values[i];
            ++count;
        }
    }
    return count;
}
