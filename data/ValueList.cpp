#include "data/ValueList.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kFieldSep = " $#";
constexpr std::string_view kFieldMark = "$#";

// Whether mark stands at byte at of text.
bool markAt(std::string_view text, size_t at, std::string_view mark) {
    return text.substr(at).starts_with(mark);
}

// The first mark at a character start from `from` (itself a character
// start), stepping over whole characters: a trail byte "^", "|" or "}" (區,
// 東) is part of its character. With escapes, a mark right after a "^" that
// starts a character is escaped and passed over. npos when none is found.
size_t findMark(std::string_view text, std::string_view mark, size_t from, bool escapes) {
    for (size_t i = from; i + mark.size() <= text.size();) {
        if (escapes && text[i] == '^' && markAt(text, i + 1, mark)) {
            i += 1 + mark.size();
            continue;
        }
        if (markAt(text, i, mark))
            return i;
        i += gbk::stepAt(text, i);
    }
    return std::string_view::npos;
}

// Every mark at a character start written as with.
std::string replaceMarks(std::string_view text, std::string_view mark, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (markAt(text, i, mark)) {
            out += with;
            i += mark.size();
            continue;
        }
        const size_t n = gbk::stepAt(text, i);
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

// Each mark gets its "^". A stray lead byte right before the mark would
// read as one character with that "^" and hide the escape; it is written as
// "?", as the conversions write a kept byte that would join the bytes after
// it.
std::string escaped(std::string_view text, std::string_view mark) {
    std::string out;
    out.reserve(text.size());
    bool afterStray = false;
    for (size_t i = 0; i < text.size();) {
        if (markAt(text, i, mark)) {
            if (afterStray)
                out.back() = '?';
            out += '^';
            out += mark;
            i += mark.size();
            afterStray = false;
            continue;
        }
        const size_t n = gbk::stepAt(text, i);
        afterStray = n == 1 && gbk::isLeadByte(static_cast<unsigned char>(text[i]));
        out.append(text.substr(i, n));
        i += n;
    }
    return out;
}

std::string unescaped(std::string_view text, std::string_view mark) {
    std::string esc = "^";
    esc += mark;
    return replaceMarks(text, esc, mark);
}

struct JoinForm {
    std::string_view separator;
    std::string_view marker;
};

JoinForm joinForm(int code) {
    switch (code) {
    case kListTabbed: return {" \t", ""};
    case kListBlank: return {" ", ""};
    case kListPipe: return {" |", "%|"};
    case kListRecords: return {" $}", "~$}"};
    default: return {" ;", ""};
    }
}

std::string fieldGroup(std::initializer_list<std::string_view> fields) {
    std::vector<std::string> parts;
    bool any = false;
    for (std::string_view f : fields) {
        if (parts.size() == kMaxValueFields)
            break;
        parts.push_back(escaped(gbk::trim(f), kFieldMark));
        any = any || !parts.back().empty();
    }
    std::string out;
    if (!any)
        return out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += kFieldSep;
        out += parts[i];
    }
    return out;
}

std::string keyValue(std::string_view key, std::string_view value) {
    const std::string v = gbk::trim(value);
    if (v.empty())
        return {};
    return escaped(gbk::trim(key), "=") + " =" + escaped(v, "=");
}

} // namespace

bool takesListGuard(std::string_view item) {
    return item.starts_with("^") || item.starts_with("%|") || item.starts_with("~$}");
}

void formatValueFields(std::string& out, std::initializer_list<std::string_view> fields) {
    std::string text = fieldGroup(fields);
    if (!text.empty())
        out = std::move(text);
}

void formatKeyValue(std::string& out, std::string_view key, std::string_view value) {
    std::string text = keyValue(key, value);
    if (!text.empty())
        out = std::move(text);
}

std::string joinBareFields(std::initializer_list<std::string_view> fields) {
    std::string record;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            record += kFieldMark;
        first = false;
        const std::string text = escaped(field, kFieldMark);
        record += text;
        // The "^" must stand before a blank, not before the "$#" it would escape.
        if (!text.empty() && text.back() == '^' && gbk::wholeCharacters(text, 0, text.size() - 1))
            record += ' ';
    }
    return record;
}

int splitValueFields(std::string_view item, ValueFields& fields) {
    const std::string text = gbk::trim(item);
    int count = 0;
    size_t start = 0;
    size_t search = 0;
    bool dropped = false;
    while (count < kMaxValueFields) {
        const size_t pos = findMark(text, kFieldMark, search, true);
        if (pos == std::string::npos)
            break;
        fields[count++] = text.substr(start, pos - start);
        start = search = pos + kFieldMark.size();
        if (count == kMaxValueFields)
            dropped = true;
    }
    if (!dropped)
        fields[count++] = text.substr(start);
    for (int i = 0; i < kMaxValueFields; ++i)
        fields[i] = i < count ? unescaped(gbk::trim(fields[i]), kFieldMark) : std::string();
    return count;
}

int splitKeyValue(std::string_view item, std::string& value, std::string& key) {
    const size_t pos = findMark(item, "=", 0, true);
    if (pos == std::string_view::npos) {
        value = gbk::trim(item);
        key.clear();
        return 1;
    }
    key = unescaped(gbk::trim(item.substr(0, pos)), "=");
    value = unescaped(gbk::trim(item.substr(pos + 1)), "=");
    return 2;
}

namespace {

// Hands each piece of t under a list code to take, unescaped but not
// trimmed, empty ones included; the number of pieces.
int readListPieces(int code, std::string_view t,
                   const std::function<void(std::string_view)>& take) {
    if (code == kListDigitRuns) {
        // The digits of a four-byte form are no digits of a number.
        int runs = 0;
        size_t start = std::string_view::npos;
        for (size_t i = 0; i <= t.size();) {
            const size_t n = i < t.size() ? gbk::stepAt(t, i) : 1;
            const bool digit = i < t.size() && n == 1 && t[i] >= '0' && t[i] <= '9';
            if (digit && start == std::string_view::npos)
                start = i;
            if (!digit && start != std::string_view::npos) {
                take(t.substr(start, i - start));
                ++runs;
                start = std::string_view::npos;
            }
            i += n;
        }
        return runs;
    }

    std::string_view sep;
    bool escapes = false;
    bool lineEnds = false; // blank and TAB modes also split at CRLF
    size_t pos = 0;
    if (t.starts_with("%|")) {
        sep = "|", escapes = true, pos = 2;
    } else if (t.starts_with("~$}")) {
        sep = "$}", escapes = true, pos = 3;
    } else {
        if (code == kListCategories)
            sep = ";", escapes = true;
        else if (t.find(';') != std::string_view::npos)
            sep = ";";
        else if (t.find('\t') != std::string_view::npos)
            sep = "\t", lineEnds = true;
        else
            sep = " ", lineEnds = true;
        // The first-item guard of the join.
        if (t.starts_with("^^") || t.starts_with("^%|") || t.starts_with("^~$}"))
            pos = 1;
    }

    int pieces = 0;
    size_t start = pos;
    auto addPiece = [&](std::string_view piece) {
        if (escapes)
            take(unescaped(piece, sep));
        else
            take(piece);
        ++pieces;
    };
    size_t search = pos;
    bool sepLeft = true; // once no separator is left, only line ends are looked for
    for (;;) {
        size_t found = sepLeft ? findMark(t, sep, search, escapes) : std::string_view::npos;
        sepLeft = found != std::string_view::npos;
        size_t sepLength = sep.size();
        if (found == std::string_view::npos && lineEnds) {
            found = findMark(t, "\r\n", search, false);
            sepLength = 2;
        }
        if (found == std::string_view::npos) {
            addPiece(t.substr(start));
            break;
        }
        addPiece(t.substr(start, found - start));
        start = search = found + sepLength;
    }
    return pieces;
}

} // namespace

bool CValueList::Add(std::string_view text, int atHead) {
    std::string item = gbk::trim(text);
    if (item.empty())
        return false;
    if (atHead == 1)
        m_items.insert(m_items.begin(), std::move(item));
    else
        m_items.push_back(std::move(item));
    return true;
}

bool CValueList::AddKeyValue(std::string_view key, std::string_view value, int atHead) {
    std::string item = keyValue(key, value);
    if (item.empty())
        return false;
    // Stored as formatted: an empty key keeps its leading blank.
    if (atHead == 1)
        m_items.insert(m_items.begin(), std::move(item));
    else
        m_items.push_back(std::move(item));
    return true;
}

bool CValueList::AddFields(int atHead, std::initializer_list<std::string_view> fields) {
    return Add(fieldGroup(fields), atHead);
}

bool CValueList::GetAt(int index, std::string& out) const {
    if (index < 0 || index >= GetCount())
        return false;
    out = gbk::trim(m_items[index]);
    return true;
}

void readValueListItems(int code, std::string_view text,
                        const std::function<void(std::string_view)>& take) {
    if (text.empty())
        return;
    readListPieces(code, text, [&take](std::string_view piece) {
        if (const std::string item = gbk::trim(piece); !item.empty())
            take(item);
    });
}

std::vector<std::string> valueListItems(int code, std::string_view text) {
    std::vector<std::string> items;
    readValueListItems(code, text, [&items](std::string_view item) { items.emplace_back(item); });
    return items;
}

void readImFieldAccounts(std::string_view text, const std::function<void(std::string_view)>& take) {
    // An account is whole once the piece after it is not its "=account".
    std::string account;
    readValueListItems(kListBlank, text, [&](std::string_view piece) {
        if (piece.starts_with('=') && !account.empty() && account.find('=') == std::string::npos) {
            account += ' ';
            account += piece;
            return;
        }
        if (!account.empty())
            take(account);
        account = piece;
    });
    if (!account.empty())
        take(account);
}

std::vector<std::string> imFieldAccounts(std::string_view text) {
    std::vector<std::string> accounts;
    readImFieldAccounts(text,
                        [&accounts](std::string_view account) { accounts.emplace_back(account); });
    return accounts;
}

std::string imAccountKey(std::string_view account) {
    std::string address, kind;
    // "MSN=a" as the edit sheet writes it is the same account as "MSN =a".
    const bool typed = splitKeyValue(account, address, kind) == 2;
    if (address.empty())
        return {};
    return gbk::toUpper(typed ? kind + "=" + address : address);
}

void mergeImAccounts(std::string& target, std::string_view source) {
    if (source.empty())
        return;
    if (target.empty()) {
        target = std::string(source);
        return;
    }
    // An account without an address is still kept apart by its whole text.
    auto keyOf = [](std::string_view account) {
        std::string key = imAccountKey(account);
        return key.empty() ? gbk::toUpper(gbk::trim(account)) : key;
    };
    CValueList accounts;
    std::vector<std::string> keys;
    for (const std::string& account : imFieldAccounts(target)) {
        accounts.Add(account);
        keys.push_back(keyOf(account));
    }
    const int before = accounts.GetCount();
    for (const std::string& account : imFieldAccounts(source)) {
        std::string key = keyOf(account);
        if (std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        accounts.Add(account);
        keys.push_back(std::move(key));
    }
    if (accounts.GetCount() != before)
        accounts.Join(kListBlank, target);
}

std::string shownListText(std::string_view text) {
    if (text.find(';') == std::string_view::npos)
        return std::string(text);
    // Only the codec's own form is rewritten; a ";" the user typed stays.
    const std::vector<std::string> items = valueListItems(kListBlank, text);
    std::string stored, shown;
    for (const std::string& item : items) {
        if (!shown.empty()) {
            stored += " ;";
            shown += "; ";
        }
        stored += item;
        shown += item;
    }
    if (items.size() == 1)
        stored += " ;";
    return !items.empty() && stored == gbk::trim(text) ? shown : std::string(text);
}

std::string_view shownFieldPart(std::string_view field) {
    if (field.size() <= kShownFieldBytes)
        return field;
    const std::string_view part = gbk::safePrefix(field, kShownFieldBytes);
    // These bytes are never the second byte of a double-byte character.
    for (const std::string_view parts : {"\r\n;", ",/", " "}) {
        size_t at = part.find_last_of(parts);
        if (at == std::string_view::npos || at < part.size() / 2)
            continue;
        if (at > 0 && part[at] == '\n' && part[at - 1] == '\r')
            --at;
        return part.substr(0, at);
    }
    return part;
}

std::string shownAccountsText(std::string_view field) {
    std::string shown;
    for (const std::string& account : imFieldAccounts(field)) {
        if (!shown.empty())
            shown += "; ";
        shown += account;
    }
    return shown;
}

int CValueList::GetFields(int index, ValueFields& fields) const {
    if (index < 0 || index >= GetCount())
        return 0;
    return splitValueFields(m_items[index], fields);
}

int CValueList::GetKeyValue(int index, std::string& value, std::string& key) const {
    std::string item;
    if (!GetAt(index, item))
        return 0;
    return splitKeyValue(item, value, key);
}

int CValueList::ParseText(int code, const char* text, int length) {
    if (text == nullptr || length <= 0)
        return 0;
    RemoveAll();
    return readListPieces(code, std::string_view(text, static_cast<size_t>(length)),
                          [this](std::string_view piece) { Add(piece); });
}

// The form the codes that parse by detecting their separator must take so
// that their items read back: they read an item holding ";", a blank or a
// TAB as several, and a line break after the last separator as two. Such
// items take the " ;" form, which the parse detects first (a lone item with
// a trailing " ;", "MSN =a ;"), or, when one holds ";" itself, the "%|"
// form, which every code reads back.
int CValueList::detectedJoinCode(int code, bool& trailing) const {
    trailing = false;
    if (code != kListSemicolon && code != kListTabbed && code != kListBlank)
        return code;
    const bool lone = m_items.size() == 1;
    // What the code's own separator splits at besides itself.
    const std::string_view splits = code == kListBlank ? " \t" : code == kListTabbed ? "\t" : "";
    bool breaks = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const std::string_view item = m_items[i];
        if (item.find(';') != std::string_view::npos)
            return kListPipe;
        const bool last = i + 1 == m_items.size();
        breaks = breaks || item.find_first_of(splits) != std::string_view::npos ||
                 (lone && item.find_first_of(" \t") != std::string_view::npos) ||
                 (last && (lone || code != kListSemicolon) &&
                  item.find("\r\n") != std::string_view::npos);
    }
    if (!breaks)
        return code;
    trailing = lone;
    return kListSemicolon;
}

std::string CValueList::joined(int code) const {
    if (m_items.empty())
        return {};
    bool trailing = false;
    code = detectedJoinCode(code, trailing);
    const JoinForm form = joinForm(code);
    // Each item as joined is made twice, once to measure and once to append,
    // rather than kept: a list of a million numbers is not held twice over.
    auto joinedItem = [&](size_t i) {
        std::string item = gbk::trim(m_items[i]);
        if (code == kListPipe) {
            item = escaped(item, "|");
        } else if (code == kListRecords) {
            item = escaped(item, "$}");
        } else {
            if (i == 0 && takesListGuard(item))
                item.insert(0, 1, '^');
            if (code != kListSemicolon && code != kListTabbed && code != kListBlank)
                item = escaped(item, ";");
        }
        return item;
    };
    size_t total = 0;
    for (size_t i = 0; i < m_items.size(); ++i)
        total += joinedItem(i).size();
    if (total == 0)
        return {};
    std::string out;
    out.reserve(total + form.marker.size() + m_items.size() * form.separator.size());
    out += form.marker;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (i > 0)
            out += form.separator;
        out += joinedItem(i);
    }
    if (trailing)
        out += form.separator;
    return out;
}

int CValueList::JoinToBuffer(int code, char* buffer, int capacity) const {
    const std::string text = joined(code);
    const int length = static_cast<int>(text.size());
    if (length == 0 || buffer == nullptr || capacity <= 0 || capacity <= length)
        return length;
    std::memcpy(buffer, text.data(), text.size());
    buffer[length] = '\0';
    return length;
}

int CValueList::Join(int code, std::string& out) const {
    std::string text = joined(code);
    if (text.empty())
        return 0;
    out = std::move(text);
    return static_cast<int>(out.size());
}

bool CValueList::Contains(std::string_view text, int compareMode) const {
    if (text.empty())
        return false;
    for (const std::string& item : m_items) {
        if (item.empty())
            continue;
        if (compareMode == 1 ? gbk::equalsNoCase(item, text) : item == text)
            return true;
    }
    return false;
}

bool CValueList::ContainsNormalized(std::string_view text) const {
    const std::string digits = filterChars(text, 1);
    if (digits.empty())
        return false;
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const std::string& item) { return filterChars(item, 1) == digits; });
}

void normalizeValueList(std::string& text, int sourceCode, int targetCode) {
    if (text.empty())
        return;
    CValueList list;
    list.Parse(sourceCode, text);
    if (list.GetCount() > 0)
        list.Join(targetCode, text);
}

void mergeValueList(std::string& target, std::string_view source, int code, int mode,
                    int compareMode) {
    if (source.empty())
        return;
    if (target.empty()) {
        target = std::string(source);
        return;
    }
    CValueList from;
    CValueList into;
    from.Parse(code, source);
    into.Parse(code, target);
    std::string item;
    for (int i = 0; i < from.GetCount(); ++i) {
        from.GetAt(i, item);
        const bool present =
            mode == 1 ? into.ContainsNormalized(item) : into.Contains(item, compareMode);
        if (!present)
            into.Add(item);
    }
    if (from.GetCount() > 0)
        into.Join(code, target);
}
