#include "data/ValueList.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kFieldSep = " $#";
constexpr std::string_view kFieldMark = "$#";

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

std::string escaped(std::string_view text, std::string_view mark) {
    std::string out(text);
    std::string esc = "^";
    esc += mark;
    replaceAll(out, mark, esc);
    return out;
}

std::string unescaped(std::string_view text, std::string_view mark) {
    std::string out(text);
    std::string esc = "^";
    esc += mark;
    replaceAll(out, esc, mark);
    return out;
}

// Whether a first item takes the join's guard "^", which the parse drops.
bool takesGuard(std::string_view item) {
    return item.starts_with("^") || item.starts_with("%|") || item.starts_with("~$}");
}

bool hasBlankOrTab(std::string_view text) {
    return text.find_first_of(" \t") != std::string_view::npos;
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

int splitValueFields(std::string_view item, ValueFields& fields) {
    const std::string text = gbk::trim(item);
    int count = 0;
    size_t start = 0;
    size_t search = 0;
    bool dropped = false;
    while (count < kMaxValueFields) {
        const size_t pos = text.find(kFieldMark, search);
        if (pos == std::string::npos)
            break;
        if (pos > 0 && text[pos - 1] == '^') {
            search = pos + kFieldMark.size();
            continue;
        }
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
    size_t pos = 0;
    while ((pos = item.find('=', pos)) != std::string_view::npos) {
        if (pos == 0 || item[pos - 1] != '^')
            break;
        ++pos;
    }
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
        int runs = 0;
        size_t start = std::string_view::npos;
        for (size_t i = 0; i <= t.size(); ++i) {
            const bool digit = i < t.size() && t[i] >= '0' && t[i] <= '9';
            if (digit && start == std::string_view::npos)
                start = i;
            if (!digit && start != std::string_view::npos) {
                take(t.substr(start, i - start));
                ++runs;
                start = std::string_view::npos;
            }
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
    for (;;) {
        size_t found = t.find(sep, search);
        size_t sepLength = sep.size();
        if (found != std::string_view::npos && escapes && found > 0 && t[found - 1] == '^') {
            search = found + sepLength;
            continue;
        }
        if (found == std::string_view::npos && lineEnds) {
            found = t.find("\r\n", search);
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

namespace {

// Where one number ends inside a phone text: a line break and ";" (the
// codec's " ;" form, and the Windows edition's) always part two numbers. A
// blank parts them only when each side is a number by itself; any other
// blank is a digit group of one number ("010 6123 4567"). So the blank-
// separated pieces of a stretch are grouped into numbers of a recognised
// shape, choosing the grouping that leaves the fewest pieces outside a
// number, then makes the fewest numbers. A piece left over ("转 123", an
// area code of an unknown shape) stays with the number before it, or with
// the first; pieces without digits ("Tel:") go with the piece after them.
struct PhonePiece {
    size_t begin = 0;
    size_t end = 0;
    // Its digits: [digitsBegin, digitsEnd) of the digits of the stretch, so
    // that the digits of pieces side by side are side by side too.
    size_t digitsBegin = 0;
    size_t digitsEnd = 0;
    bool plus = false; // "+86": a country code joins what follows
    bool hasDigits() const { return digitsEnd > digitsBegin; }
};

// Whether the digits of a group make a whole number by themselves.
bool isPhoneNumberShape(std::string_view d, bool plus, bool onePiece) {
    const size_t n = d.size();
    if (n == 0)
        return false;
    if (plus)
        return n >= 8 && n <= 15; // country code and national number
    if (d.starts_with("00"))
        return n >= 10 && n <= 17; // the same after the international prefix
    // A piece of seven digits or more typed without blanks stands alone
    // ("020-1111"); with a group after it that completes a longer shape
    // ("0755-8888 9999") the longer one is taken, as it leaves nothing out.
    if (onePiece && n >= 7)
        return true;
    switch (d[0]) {
    case '0': return n >= 10 && n <= 12;         // area code and local number
    case '1': return n == 11 || n == 5;          // a mobile, a short service number
    case '9': return n == 5 || n == 7 || n == 8; // 95588, or a local number
    default:
        if ((d.starts_with("400") || d.starts_with("800")) && n == 10)
            return true;
        return n == 7 || n == 8; // a local number, "6123 4567"
    }
}

// A number's digits never pass this many, so a group is looked for only
// that far back; the work stays linear in the text.
constexpr size_t kLongestNumberDigits = 17;

// best[i]: the grouping of the first i pieces that leaves the fewest
// pieces outside a number, then makes the fewest numbers.
struct PhoneGrouping {
    size_t loose = 0;  // pieces in no number
    size_t groups = 0; // numbers
    size_t from = 0;   // where the last number starts, or i - 1 for a loose piece
    bool number = false;
    bool before(const PhoneGrouping& o) const {
        return loose != o.loose ? loose < o.loose : groups < o.groups;
    }
};

// What one reading of a phone text keeps from stretch to stretch, so that a
// field of a million numbers is read without allocations for each.
struct PhoneReading {
    std::vector<PhonePiece> pieces;
    std::vector<PhoneGrouping> best;
    std::vector<size_t> starts;
    std::string digits; // of the stretch, in order
    const std::function<void(std::string_view)>& take;

    explicit PhoneReading(const std::function<void(std::string_view)>& taker) : take(taker) {}
};

void readStretchNumbers(std::string_view text, PhoneReading& reading) {
    std::vector<PhonePiece>& pieces = reading.pieces;
    pieces.clear();
    // Room for every piece at once: a stretch of a million numbers is not
    // copied over as the list grows.
    size_t words = 0;
    for (size_t i = 0; i < text.size(); ++i)
        words += text[i] != ' ' && text[i] != '\t' &&
                 (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t');
    pieces.reserve(words);
    std::string& digits = reading.digits;
    digits.clear();
    bool carried = false; // the last piece has no digits yet
    bool note = false;    // inside a note in brackets after a number
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // A note in brackets after a number ("13800000000 (home)") stays
        // with it, not with the number after it.
        const std::string_view word = text.substr(i, end - i);
        // A dash between blanks after a number is read as the blanks around
        // it: it joins digit groups ("010 - 6123 4567") or stands between two
        // numbers. A dash alone ("-" for no number) stays the text it is.
        if (!carried && !pieces.empty() && phoneDashAt(word, 0) == word.size()) {
            i = end;
            continue;
        }
        if (!carried && !pieces.empty() && (note || word.starts_with('(')) &&
            word.find_first_of("0123456789") == std::string_view::npos) {
            pieces.back().end = end;
            note = word.find(')') == std::string_view::npos;
            i = end;
            continue;
        }
        note = false;
        if (!carried)
            pieces.push_back({i, end, digits.size(), digits.size(), false});
        PhonePiece& piece = pieces.back();
        piece.end = end;
        for (size_t k = i; k < end; ++k) {
            const char c = text[k];
            if (c >= '0' && c <= '9')
                digits += c;
            else if (c == '+' && digits.size() == piece.digitsBegin)
                piece.plus = true;
        }
        piece.digitsEnd = digits.size();
        carried = !piece.hasDigits();
        i = end;
    }
    if (pieces.empty())
        return;
    if (carried && pieces.size() > 1) {
        pieces[pieces.size() - 2].end = pieces.back().end;
        pieces.pop_back();
    }

    const size_t n = pieces.size();
    std::vector<PhoneGrouping>& best = reading.best;
    best.assign(n + 1, PhoneGrouping{});
    for (size_t i = 1; i <= n; ++i) {
        PhoneGrouping b{best[i - 1].loose + 1, best[i - 1].groups, i - 1, false};
        for (size_t j = i; j-- > 0;) {
            // The digits of pieces j to i - 1.
            const std::string_view group = std::string_view(digits).substr(
                pieces[j].digitsBegin, pieces[i - 1].digitsEnd - pieces[j].digitsBegin);
            if (group.size() > kLongestNumberDigits && j + 1 < i)
                break;
            const PhoneGrouping whole{best[j].loose, best[j].groups + 1, j, true};
            if (isPhoneNumberShape(group, pieces[j].plus, j + 1 == i) && !b.before(whole))
                b = whole;
            if (group.size() > kLongestNumberDigits)
                break;
        }
        best[i] = b;
    }
    // The starts of the numbers, last first; a loose piece goes with the
    // number before it, or with the first one.
    std::vector<size_t>& starts = reading.starts;
    starts.clear();
    for (size_t i = n; i > 0; i = best[i].from)
        if (best[i].number)
            starts.push_back(best[i].from);
    if (starts.empty())
        starts.push_back(0);
    starts.back() = 0;
    // Handed on first to last: each number ends where the next one starts.
    for (size_t k = starts.size(); k-- > 0;) {
        const size_t begin = pieces[starts[k]].begin;
        const size_t end = k > 0 ? starts[k - 1] : n;
        reading.take(text.substr(begin, pieces[end - 1].end - begin));
    }
}

// A number is seven digits or more: a mark between two such parts two
// numbers, and one before a shorter part is a pause before an extension
// ("010-12345678,8001").
constexpr size_t kShortestNumberDigits = 7;

// The digits in the bracket that opens at text[at], up to its close or the
// next opening, so that every byte is looked at here once at most.
size_t bracketDigits(std::string_view text, size_t at) {
    size_t digits = 0;
    for (size_t i = at + 1; i < text.size();) {
        const char c = text[i];
        if (c == ')' || c == ']' || c == '(' || c == '[')
            break;
        digits += c >= '0' && c <= '9';
        i += gbk::isLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size() ? 2 : 1;
    }
    return digits;
}

// Parts a stretch at each dash (phoneDashAt) that stands between two whole
// numbers: the digits from the mark or blank before it and those up to the
// mark or blank after it both make one ("13800138023–13900139023"; but
// "138-0013-8000" and "010–12345678" are one number each). Each part is
// then read for the numbers its blanks part. digits: those of the text.
void readDashedNumbers(std::string_view text, size_t digits, PhoneReading& reading) {
    // Too few digits for two whole numbers: no dash parts anything.
    if (digits < 2 * kShortestNumberDigits) {
        readStretchNumbers(text, reading);
        return;
    }
    size_t start = 0;                     // of the part being read
    size_t dash = std::string_view::npos; // the last mark, when a dash
    size_t dashLength = 0;
    size_t before = 0;      // digits between the mark before the dash and it
    size_t after = 0;       // digits since the last mark
    bool afterDash = false; // the character before is a dash
    for (size_t i = 0;;) {
        if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++after;
            ++i;
            afterDash = false;
            continue;
        }
        // Blanks bound the digits of a dash's sides as a mark does, unless
        // they stand around the dash ("138-0000-0000 - 139-0000-0000").
        if (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
            size_t end = text.find_first_not_of(" \t", i);
            end = end == std::string_view::npos ? text.size() : end;
            if (afterDash || (end < text.size() && phoneDashAt(text, end) > 0)) {
                i = end;
                continue;
            }
        }
        const size_t n = i == text.size() ? 0
                         : text[i] == ' ' || text[i] == '\t'
                             ? 1
                             : std::max(phoneDashAt(text, i), phoneNumberMarkAt(text, i));
        if (i == text.size() || n > 0) {
            if (dash != std::string_view::npos && before >= kShortestNumberDigits &&
                after >= kShortestNumberDigits) {
                readStretchNumbers(text.substr(start, dash - start), reading);
                start = dash + dashLength;
            }
            if (i == text.size())
                break;
            before = after;
            after = 0;
            const bool isDash = phoneDashAt(text, i) > 0;
            dash = isDash ? i : std::string_view::npos;
            dashLength = isDash ? n : 0;
            afterDash = isDash;
            i += n;
            continue;
        }
        afterDash = false;
        i += gbk::isLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
    readStretchNumbers(text.substr(start), reading);
}

// Parts a stretch at each mark with a whole number on either side: the
// digits since the last part and those up to the next mark both make one.
// A bracket holding a whole number ("13800138028(备用13900139028)") is such
// a mark too, and stays with the number in it. Each part is then read for
// the numbers its dashes and blanks part.
void readMarkedNumbers(std::string_view text, PhoneReading& reading) {
    size_t start = 0;                     // of the part being read
    size_t mark = std::string_view::npos; // the last mark since start
    size_t markLength = 0;
    size_t before = 0; // digits from start to that mark
    size_t after = 0;  // digits since it (or since start)
    auto decide = [&] {
        if (mark == std::string_view::npos) {
            before = after;
        } else if (before >= kShortestNumberDigits && after >= kShortestNumberDigits) {
            readDashedNumbers(text.substr(start, mark - start), before, reading);
            start = mark + markLength;
            before = after;
        } else {
            before += after;
        }
        after = 0;
    };
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= '0' && c <= '9') {
            ++after;
            ++i;
        } else if (const size_t n = phoneNumberMarkAt(text, i)) {
            decide();
            mark = i;
            markLength = n;
            i += n;
        } else if ((c == '(' || c == '[') && bracketDigits(text, i) >= kShortestNumberDigits) {
            decide();
            mark = i;
            markLength = 0;
            ++i;
        } else {
            i += gbk::isLeadByte(c) && i + 1 < text.size() ? 2 : 1;
        }
    }
    decide();
    readDashedNumbers(text.substr(start), before, reading);
}

} // namespace

void readPhoneFieldNumbers(std::string_view field,
                           const std::function<void(std::string_view)>& take) {
    // Full-width digits, "＋" and the like are read as ASCII ones.
    std::string folded;
    std::string_view text = field;
    if (mayFoldPhoneText(field)) {
        folded = foldPhoneText(field);
        text = folded;
    }
    // A line break in a cell is read as the blank it stands for: it parts
    // two numbers only when each side is one ("010-12345678" and "转8001" on
    // two lines are one number).
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        std::string blanks;
        blanks.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                blanks += ' ';
            } else {
                blanks += text[i];
            }
        }
        folded = std::move(blanks);
        text = folded;
    }
    // The guard the codec writes before a first number that begins like one.
    if (text.starts_with("^^") || text.starts_with("^%|") || text.starts_with("^~$}"))
        text.remove_prefix(1);
    PhoneReading reading(take);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ';')
            continue;
        readMarkedNumbers(text.substr(start, i - start), reading);
        start = i + 1;
    }
}

std::vector<std::string> phoneFieldNumbers(std::string_view field) {
    std::vector<std::string> numbers;
    readPhoneFieldNumbers(field,
                          [&numbers](std::string_view number) { numbers.emplace_back(number); });
    return numbers;
}

std::string joinPhoneNumbers(const CValueList& numbers) {
    const int count = numbers.GetCount();
    std::string text;
    if (count == 1) {
        // A list field's lone number written with blanks keeps the list form.
        numbers.Join(kListBlank, text);
        return text;
    }
    // Blanks between the numbers when they read back as the same numbers
    // ("010-12345678 021-87654321"), else the codec's " ;" form, which the
    // Windows edition reads as the same list too. A long list takes that form
    // without the trial: it always reads back, and is read a number at a time.
    if (count <= kBlankJoinedMost) {
        std::vector<std::string> kept(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            numbers.GetAt(i, kept[static_cast<size_t>(i)]);
        for (const std::string& number : kept) {
            if (!text.empty())
                text += ' ';
            text += number;
        }
        // The codec's first-item guard, which the reader drops.
        if (!kept.empty() && takesGuard(kept.front()))
            text.insert(0, 1, '^');
        const bool blankJoined =
            std::none_of(kept.begin(), kept.end(), hasBlankOrTab) &&
            std::none_of(kept.begin(), kept.end(),
                         [](const std::string& s) { return s.find(';') != std::string::npos; }) &&
            phoneFieldNumbers(text) == kept;
        if (blankJoined)
            return text;
        text.clear();
    }
    numbers.Join(kListSemicolon, text);
    return text;
}

std::string joinPhoneNumbers(const std::vector<std::string>& numbers) {
    CValueList list;
    for (const std::string& number : numbers)
        list.Add(number);
    // A typed text's lone number stays as typed, blanks and all, behind the
    // codec's guard when it begins like one.
    std::string text;
    if (list.GetCount() == 1) {
        list.GetAt(0, text);
        if (takesGuard(text))
            text.insert(0, 1, '^');
    }
    return text.empty() ? joinPhoneNumbers(list) : text;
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

std::string shownPhoneText(std::string_view field, std::string_view separator) {
    std::string shown;
    for (const std::string& number : phoneFieldNumbers(field)) {
        if (!shown.empty())
            shown += separator;
        shown += number;
    }
    return shown;
}

void storeShownPhoneText(std::string& field, std::string_view shown, std::string_view separator) {
    if (shown == shownPhoneText(field, separator))
        return;
    // In a box of one number a line the lines are what part the numbers,
    // while a line break typed in a cell is read as a blank.
    if (separator.find('\n') == std::string_view::npos) {
        field = joinPhoneNumbers(phoneFieldNumbers(shown));
        return;
    }
    std::vector<std::string> numbers;
    for (size_t at = 0; at <= shown.size();) {
        const size_t end = std::min(shown.find('\n', at), shown.size());
        readPhoneFieldNumbers(shown.substr(at, end - at), [&numbers](std::string_view number) {
            numbers.emplace_back(number);
        });
        at = end + 1;
    }
    field = joinPhoneNumbers(numbers);
}

void mergePhoneNumbers(std::string& target, std::string_view source) {
    if (source.empty())
        return;
    if (target.empty()) {
        target = std::string(source);
        return;
    }
    std::vector<std::string> numbers = phoneFieldNumbers(target);
    const size_t before = numbers.size();
    for (std::string& number : phoneFieldNumbers(source)) {
        const std::string digits = filterChars(number, 1);
        const bool present =
            !digits.empty() && std::any_of(numbers.begin(), numbers.end(), [&](const auto& n) {
                return filterChars(n, 1) == digits;
            });
        if (!present)
            numbers.push_back(std::move(number));
    }
    if (numbers.size() != before)
        target = joinPhoneNumbers(numbers);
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
            if (i == 0 && takesGuard(item))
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
