#include "exchange/VCard.h"

#include "platform/FileNames.h"
#include "platform/GbkPath.h"
#include "platform/RegularFile.h"

#include "Pallix/src/GbkText.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "exchange/TextEncoding.h"
#include "exchange/TextExport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// ---- writing ----

// The PRODID the writer puts out, and what any version of it starts with.
constexpr std::string_view kOwnProductId = "Velmoran v6.0-b20110325";
constexpr std::string_view kOwnProductName = "Velmoran ";

void line(std::string& out, std::string_view head, std::string_view value) {
    out += head;
    out += value;
    out += "\r\n";
}

// A GBK text value as the reader takes it back: each line break (CR LF, CR
// or LF) as backslash-n, a backslash doubled, and in a component of a
// structured value ";" escaped. Walked by character: a trail byte 0x5C is no
// backslash.
void appendEscaped(std::string& out, std::string_view value, bool component) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (const size_t step = gbk::stepAt(value, i); step > 1) {
            out += value.substr(i, step);
            i += step - 1;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == ';' && component) {
            out += "\\;";
        } else {
            out += c;
        }
    }
}

// The leading decimal digits of text as a number; -1 when there are none.
// Every leading digit counts ("0002011" is 2011); a value past any valid
// date part stays at 100000, so a long run of digits cannot overflow.
int leadingNumber(std::string_view text) {
    int value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 100000);
    return i == 0 ? -1 : value;
}

void appendTwoDigits(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

std::string dateDigits(int year, int month, int day) {
    std::string out;
    appendTwoDigits(out, year / 100);
    appendTwoDigits(out, year % 100);
    appendTwoDigits(out, month);
    appendTwoDigits(out, day);
    return out;
}

// ---- reading: character sets ----

bool isAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool isValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        uint32_t code;
        const int n = gbk::decodeUtf8(p + i, text.size() - i, code);
        if (n == 0)
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

// No stray byte: every byte from 0x80 on is the euro byte, a lead byte with a
// trail byte after it, or part of a GB18030 four-byte form.
bool isValidGbk(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const gbk::Unit unit = gbk::unitAt(text, i);
        if (!unit.character && unit.length == 1)
            return false;
        i += unit.length;
    }
    return true;
}

// Latin-1 bytes as UTF-8, for the one converter to GBK.
std::string latin1ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

enum class Charset { Detect, Utf8, Gbk, Latin1 };

// What the values of one record tell of their character set. A value that is
// neither UTF-8 nor GBK (a stray Latin-1 byte) tells nothing: it is read as
// Latin-1 on its own.
struct CharsetEvidence {
    bool namedUtf8 = false;
    bool namedGbk = false;
    bool ownExport = false;     // the program's own PRODID: its export writes GBK
    bool validBothWays = false; // a value beyond ASCII that is UTF-8 and GBK
    size_t utf8Bytes = 0;       // in values that can only be UTF-8
    size_t gbkBytes = 0;        // in values that can only be GBK

    // The record's CHARSET, else its own bytes; Detect when they do not tell.
    // Chinese GBK text is seldom valid UTF-8 (its common lead bytes are UTF-8
    // continuation bytes), while UTF-8 text often is valid GBK: so a value
    // valid both ways leans the record to UTF-8, unless the record holds
    // bytes only GBK can hold or is the program's own export.
    Charset verdict() const {
        if (namedUtf8 != namedGbk)
            return namedUtf8 ? Charset::Utf8 : Charset::Gbk;
        if (utf8Bytes != gbkBytes)
            return utf8Bytes > gbkBytes ? Charset::Utf8 : Charset::Gbk;
        if (ownExport)
            return Charset::Gbk;
        if (validBothWays && gbkBytes == 0)
            return Charset::Utf8;
        return Charset::Detect;
    }
};

// The character set a CHARSET parameter names; Detect for none or another.
Charset namedCharset(std::string_view upperParams) {
    const size_t at = gbk::find(upperParams, "CHARSET=");
    if (at == std::string_view::npos)
        return Charset::Detect;
    std::string_view name = upperParams.substr(at + 8);
    name = name.substr(0, name.find_first_of(";,: "));
    if (!name.empty() && name.front() == '"')
        name.remove_prefix(1);
    if (name.starts_with("UTF-8") || name.starts_with("UTF8"))
        return Charset::Utf8;
    if (name.starts_with("GB") || name == "CP936" || name == "WINDOWS-936")
        return Charset::Gbk;
    if (name.starts_with("ISO-8859-1") || name.starts_with("ISO8859-1") || name == "LATIN1" ||
        name == "WINDOWS-1252" || name == "CP1252")
        return Charset::Latin1;
    return Charset::Detect;
}

// ---- reading: values ----

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string decodeQuotedPrintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string decodeBase64(std::string_view text) {
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0)
            continue; // blanks, padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    } else if (count == 2) {
        out += static_cast<char>((bits >> 4) & 0xFF);
    }
    return out;
}

// The bytes after i that belong to the character at i: a lead byte before a
// byte that is no second byte stands alone.
size_t restOfCharacter(std::string_view text, size_t i) {
    return gbk::stepAt(text, i) - 1;
}

// Undoes \, \; \\ \n \N (a line break is CR LF); other backslashes stay.
// The text is GBK: a trail byte 0x5C is part of its character, no backslash.
std::string unescape(std::string_view text) {
    if (text.find('\\') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const size_t rest = restOfCharacter(text, i); rest > 0) {
            out += text.substr(i, rest + 1);
            i += rest;
            continue;
        }
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n' || next == 'N') {
                out += "\r\n";
                ++i;
                continue;
            }
            if (next == ',' || next == ';' || next == '\\') {
                out += next;
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The components of a GBK structured value split at unescaped ";" (at most
// max pieces, the last taking the rest with its separators), unescaped.
std::vector<std::string> components(std::string_view text, size_t max) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            ++i; // the escaped character, whole
            i += restOfCharacter(text, i);
            continue;
        }
        if (const size_t rest = restOfCharacter(text, i); rest > 0) {
            i += rest;
            continue;
        }
        if (text[i] == ';' && parts.size() + 1 < max) {
            parts.push_back(gbk::trim(unescape(text.substr(start, i - start))));
            start = i + 1;
        }
    }
    parts.push_back(gbk::trim(unescape(text.substr(start))));
    return parts;
}

// "20110325", "2011-03-25", "2011-03-25T10:00:00Z": the date, else false.
// A day its month lacks ("19700229") is kept as written.
bool parseVCardDate(std::string_view value, int& year, int& month, int& day) {
    std::string digits;
    for (char c : value) {
        if (c == 'T' || c == 't')
            break;
        if (c == '-')
            continue;
        digits += c;
    }
    if (digits.size() != 8 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    year = std::stoi(digits.substr(0, 4));
    month = std::stoi(digits.substr(4, 2));
    day = std::stoi(digits.substr(6, 2));
    return year > 0 && year < 10000 && month > 0 && month < 13 && day > 0 && day < 32;
}

// A TEL value as written, but for the parameters of a "tel:" URI: every
// reader parts numbers at ";", so "tel:+44-555;ext=55" would be two numbers,
// the second "55". The extension stays with its number ("tel:+44-555 ext.
// 55"); the other parameters say nothing the card keeps.
std::string telNumber(std::string_view value) {
    const size_t semi = value.find(';');
    if (value.size() < 4 || !gbk::equalsNoCase(value.substr(0, 4), "tel:") ||
        semi == std::string_view::npos)
        return std::string(value);
    std::string number = gbk::trim(value.substr(0, semi));
    for (size_t at = semi; at != std::string_view::npos;) {
        const size_t next = value.find(';', at + 1);
        const std::string_view param = value.substr(at + 1, next - (at + 1));
        if (param.size() > 4 && gbk::equalsNoCase(param.substr(0, 4), "ext=")) {
            const std::string ext = gbk::trim(param.substr(4));
            if (!ext.empty())
                number += " ext. " + ext;
        }
        at = next;
    }
    return number;
}

// The numbers of a phone text as the number reader parts them, each in the
// form it is written in: full-width digits stay full-width, which every
// reader reads as the digits they are. A number the reader gives in a form
// of its own (a line break read as a blank) comes as the reader gives it.
std::vector<std::string> writtenPhoneNumbers(std::string_view text) {
    std::vector<std::string> numbers = phoneFieldNumbers(text);
    if (!mayFoldPhoneText(text))
        return numbers;
    // Where each byte of the folded text stands in the written one: a
    // folded character is one ASCII byte for several, any other is copied.
    const std::string folded = foldPhoneText(text);
    std::vector<size_t> at(folded.size() + 1, text.size());
    for (size_t i = 0, j = 0; j < folded.size() && i < text.size(); ++j) {
        at[j] = i;
        const bool foldedHere = static_cast<unsigned char>(text[i]) >= 0x80 &&
                                static_cast<unsigned char>(folded[j]) < 0x80;
        size_t n = 1;
        while (foldedHere && n < 4 && i + n < text.size() &&
               foldPhoneText(text.substr(i, n)) != std::string_view(&folded[j], 1))
            ++n;
        i += n;
    }
    size_t from = 0;
    for (std::string& number : numbers) {
        const size_t pos = gbk::find(folded, number, from);
        if (pos == std::string::npos)
            continue;
        from = pos + number.size();
        number = text.substr(at[pos], at[from] - at[pos]);
    }
    return numbers;
}

// The letters that start a character: the trail byte "c" of 乧 (81 63) is
// no letter of a parameter word.
std::string upperAscii(std::string_view text) {
    return gbk::toUpper(text);
}

// Whether a parameter word stands at a character start of params.
bool paramsHold(std::string_view params, std::string_view word) {
    return gbk::contains(params, word);
}

bool nameIs(std::string_view name, const char* wanted) {
    return gbk::equalsNoCase(name, wanted);
}

// ---- reading: lines ----

std::string_view stripCr(std::string_view s) {
    if (!s.empty() && s.back() == '\r')
        s.remove_suffix(1);
    return s;
}

bool isQuotedPrintable(std::string_view lineText) {
    const size_t colon = lineText.find(':');
    if (colon == std::string_view::npos)
        return false;
    return paramsHold(upperAscii(lineText.substr(0, colon)), "QUOTED-PRINTABLE");
}

// The logical line that starts at byte "at" into "logical": folded
// continuations (a line starting with a blank or TAB) joined, and
// quoted-printable soft breaks. Returns where the next one starts. The
// reader and the cutting of a file into pieces both go by it, so a piece
// starts only where the reader starts a line.
size_t nextLogicalLine(std::string_view text, size_t at, std::string& logical) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
        end = text.size();
    logical.assign(stripCr(text.substr(at, end - at)));
    at = end + 1;
    const bool qp = isQuotedPrintable(logical);
    while (at < text.size()) {
        const char first = text[at];
        if (qp && !logical.empty() && logical.back() == '=') {
            logical.pop_back();
        } else if (first == ' ' || first == '\t') {
            ++at; // the fold's one white-space character
        } else {
            break;
        }
        size_t next = text.find('\n', at);
        if (next == std::string_view::npos)
            next = text.size();
        logical += stripCr(text.substr(at, next - at));
        at = next + 1;
    }
    return at;
}

std::string_view trimLine(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A logical line the reader takes for the start of a record: BEGIN, with
// or without a group or parameters, and the plain value VCARD. (An encoded
// value would read so too; such a line is never cut at, which costs only
// an uneven piece.)
bool isRecordStart(std::string_view lineText) {
    lineText = trimLine(lineText);
    const size_t colon = lineText.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    const std::string_view head = trimLine(lineText.substr(0, colon));
    const size_t semi = head.find(';');
    if (semi != std::string_view::npos) {
        const std::string params = upperAscii(head.substr(semi));
        for (const char* encoded : {"ENCODING", "QUOTED-PRINTABLE", "BASE64"})
            if (paramsHold(params, encoded))
                return false;
    }
    std::string_view name = trimLine(head.substr(0, semi));
    if (const size_t dot = name.find('.'); dot != std::string_view::npos)
        name = trimLine(name.substr(dot + 1));
    return nameIs(name, "BEGIN") && nameIs(trimLine(lineText.substr(colon + 1)), "VCARD");
}

// ---- reading: one chunk of records ----

// The progress of the readers of all chunks together, told to the caller by
// one thread at a time.
class SharedProgress {
public:
    SharedProgress(const VCardProgress& tell, std::uint64_t total) : m_tell(tell), m_total(total) {}

    // Counts bytes read; false once the caller has stopped the reading.
    bool advance(size_t bytes) {
        if (!m_tell)
            return true;
        std::lock_guard lock(m_mutex);
        m_done += bytes;
        if (!m_stopped && !m_tell(m_done, m_total))
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    const VCardProgress& m_tell;
    const std::uint64_t m_total;
    std::mutex m_mutex;
    std::uint64_t m_done = 0;
    bool m_stopped = false;
};

// Progress is told about once per this many bytes of a chunk.
constexpr size_t kChunkProgressStep = size_t{1} << 20;

// Each chunk is read twice: first to learn what each record's values tell of
// their character set, then, with the whole file's word for the records whose
// values tell nothing, to build the cards.
class Reader {
public:
    std::vector<std::unique_ptr<CPersCard>> cards;
    int replaced = 0;
    int skipped = 0;

    explicit Reader(SharedProgress& progress) : m_progress(progress) {}

    // The first reading: the evidence of every record, in file order.
    void survey(std::string_view text) {
        m_surveying = true;
        m_records.clear();
        run(text);
    }
    const std::vector<CharsetEvidence>& records() const { return m_records; }

    // The second reading. fileCharset settles the values that are valid both
    // ways in records whose values tell nothing.
    void read(std::string_view text, Charset fileCharset) {
        m_surveying = false;
        m_fileCharset = fileCharset;
        m_nextRecord = 0;
        run(text);
    }

private:
    void run(std::string_view text) {
        size_t at = 0;
        size_t told = 0;
        std::string logical;
        while (at < text.size()) {
            if (at - told >= kChunkProgressStep) {
                if (!m_progress.advance(at - told))
                    return;
                told = at;
            }
            at = nextLogicalLine(text, at, logical);
            // A NUL inside a value would stay in the card and show as a box.
            dropNulBytes(logical);
            handle(logical);
        }
        m_progress.advance(std::min(at, text.size()) - told);
    }

    // The CHARSET parameter of a value, when it can hold the value.
    static Charset declaredCharset(std::string_view value, const std::string& params) {
        const Charset charset = params.empty() ? Charset::Detect : namedCharset(params);
        if (charset == Charset::Utf8 && !isValidUtf8(value))
            return Charset::Detect; // mislabelled
        return charset;
    }

    void tally(std::string_view value, const std::string& params) {
        if (isAscii(value))
            return;
        CharsetEvidence& record = m_records.back();
        switch (declaredCharset(value, params)) {
        case Charset::Utf8:
            record.namedUtf8 = true;
            record.utf8Bytes += value.size();
            return;
        case Charset::Gbk:
            record.namedGbk = true;
            record.gbkBytes += value.size();
            return;
        case Charset::Latin1: return;
        case Charset::Detect: break;
        }
        const bool utf8 = isValidUtf8(value);
        const bool gbk = isValidGbk(value);
        if (utf8 && !gbk)
            record.utf8Bytes += value.size();
        else if (gbk && !utf8)
            record.gbkBytes += value.size();
        else if (utf8 && gbk)
            record.validBothWays = true;
    }

    // The value as GBK: a view of the line when it needs no conversion.
    // Each value is judged on its own, after unfolding and decoding, so a
    // character split by a fold or one odd value spoils nothing else: the
    // CHARSET parameter, else what only UTF-8 or only GBK can hold, else
    // Latin-1. A value that is valid both ways goes by its record, and by
    // the whole file when its record does not tell.
    std::string_view toGbk(std::string_view value, const std::string& params, std::string& buffer) {
        if (isAscii(value))
            return value;
        Charset charset = declaredCharset(value, params);
        if (charset == Charset::Detect) {
            const bool utf8 = isValidUtf8(value);
            const bool gbk = isValidGbk(value);
            if (utf8 && gbk)
                charset = m_recordCharset;
            else
                charset = utf8 ? Charset::Utf8 : gbk ? Charset::Gbk : Charset::Latin1;
        }
        switch (charset) {
        case Charset::Utf8: return fromUtf8(value, buffer);
        case Charset::Latin1: return fromUtf8(latin1ToUtf8(value), buffer);
        default: return value;
        }
    }

    // UTF-8 to GBK, each character GBK cannot hold a counted "?".
    std::string_view fromUtf8(std::string_view value, std::string& buffer) {
        gbk::Converted<std::string> gbkValue =
            gbk::fromUtf8(value, gbk::Fallback::ReplaceEachCharacter);
        replaced += static_cast<int>(gbkValue.replaced);
        buffer = std::move(gbkValue.text);
        return buffer;
    }

    // The parameters in the character set of the record's values, so that
    // a word right after a UTF-8 character (中 is E4 B8 AD) starts a
    // character as it does after a GBK one.
    std::string paramsText(std::string_view raw) const {
        if (!isAscii(raw) && isValidUtf8(raw) &&
            (!isValidGbk(raw) || m_recordCharset == Charset::Utf8))
            return gbk::fromUtf8(raw, gbk::Fallback::ReplaceEachCharacter).text;
        return std::string(raw);
    }

    void handle(std::string_view raw) {
        const std::string_view lineText = trimLine(raw);
        if (lineText.size() <= 2)
            return;
        const size_t colon = lineText.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return;
        const std::string_view head = trimLine(lineText.substr(0, colon));
        const std::string_view rawValue = lineText.substr(colon + 1);
        // The property name and its group prefix end at the first ";".
        m_params.clear();
        const size_t semi = head.find(';');
        std::string_view name = trimLine(head.substr(0, semi));
        if (semi != std::string_view::npos)
            m_params = upperAscii(paramsText(trimLine(head.substr(semi + 1))));
        const size_t dot = name.find('.');
        if (dot != std::string_view::npos)
            name = trimLine(name.substr(dot + 1));
        if (name.empty())
            return;

        // The value's transfer encoding, then its character set.
        std::string_view decoded = rawValue;
        if (!m_params.empty()) {
            if (paramsHold(m_params, "QUOTED-PRINTABLE")) {
                m_decoded = decodeQuotedPrintable(rawValue);
                dropNulBytes(m_decoded);
                decoded = m_decoded;
            } else if (paramsHold(m_params, "ENCODING=B") || paramsHold(m_params, "BASE64")) {
                m_decoded = nameIs(name, "PHOTO") ? std::string() : decodeBase64(rawValue);
                dropNulBytes(m_decoded);
                decoded = m_decoded;
            }
        }
        if (m_surveying) {
            const std::string_view word = trimLine(decoded);
            if (nameIs(name, "BEGIN") && nameIs(word, "VCARD")) {
                m_records.emplace_back();
                m_inRecord = true;
            } else if (nameIs(name, "END") && nameIs(word, "VCARD")) {
                m_inRecord = false;
            } else if (m_inRecord) {
                if (nameIs(name, "PRODID") && word.size() >= kOwnProductName.size() &&
                    gbk::equalsNoCase(word.substr(0, kOwnProductName.size()), kOwnProductName))
                    m_records.back().ownExport = true;
                tally(decoded, m_params);
            }
            return;
        }
        const std::string_view value = trimLine(toGbk(decoded, m_params, m_converted));
        if (value.empty())
            return;

        if (nameIs(name, "BEGIN")) {
            if (nameIs(value, "VCARD")) {
                const Charset own = m_nextRecord < m_records.size()
                                        ? m_records[m_nextRecord++].verdict()
                                        : Charset::Detect;
                m_recordCharset = own == Charset::Detect ? m_fileCharset : own;
                m_card = std::make_unique<CPersCard>();
                m_card->ReserveText(m_lastSize + 64);
                m_mobiles.RemoveAll();
                m_emails.RemoveAll();
                for (auto& numbers : m_phones)
                    numbers.clear();
                m_firstPhone.clear();
            }
            return;
        }
        if (!m_card)
            return;
        if (nameIs(name, "END")) {
            if (nameIs(value, "VCARD"))
                close();
            return;
        }
        property(name, m_params, value);
    }

    void close() {
        // The e-mails and mobiles in the codec's " ;" form, which every
        // reader splits at the ";". A lone item written with blanks keeps the
        // list's guard, else the blanks would part it into several numbers.
        const auto join = [](const CValueList& items) {
            std::string text;
            items.Join(items.GetCount() == 1 ? kListBlank : kListCategories, text);
            return text;
        };
        if (m_emails.GetCount() > 0)
            m_card->SetField(PF_EMAIL, join(m_emails));
        if (m_mobiles.GetCount() > 0)
            m_card->SetField(PF_MOBILE, join(m_mobiles));
        // The office, home and fax numbers are texts as the user types
        // them: one number stays as written, blanks and all.
        static constexpr int kPhoneFields[3] = {PF_PHONE, PF_HOME_PHONE, PF_FAX};
        for (int i = 0; i < 3; ++i) {
            if (!m_phones[i].empty())
                m_card->SetField(kPhoneFields[i], joinPhoneNumbers(m_phones[i]));
        }
        m_lastSize = m_card->AllText().size();
        // A company entry has no person's name: it goes under its company,
        // else its first e-mail address, else its first number.
        if (gbk::trim(m_card->GetField(PF_NAME)).empty()) {
            std::string name = gbk::trim(m_card->GetField(PF_COMPANY));
            if (name.empty())
                m_emails.GetAt(0, name);
            if (name.empty())
                name = gbk::trim(m_firstPhone);
            m_card->SetField(PF_NAME, name);
        }
        if (!m_card->GetField(PF_NAME).empty()) {
            CPersCardList::PrepareForAdd(*m_card);
            cards.push_back(std::move(m_card));
        } else {
            ++skipped;
        }
        m_card.reset();
    }

    // A line may hold two numbers ("139 1111 2222 13700000000"): each is an
    // item, read as the lists read the mobile field; a preferred line's
    // numbers go first, in their order.
    void addMobiles(const std::string& text, bool preferred) {
        std::vector<std::string> numbers = writtenPhoneNumbers(text);
        if (preferred)
            std::reverse(numbers.begin(), numbers.end());
        for (const std::string& number : numbers)
            m_mobiles.Add(number, preferred ? 1 : 0);
    }

    void property(std::string_view name, const std::string& params, std::string_view value) {
        CPersCard& card = *m_card;
        auto set = [&](int field) {
            if (value.find('\\') == std::string_view::npos)
                card.SetField(field, value);
            else
                card.SetField(field, unescape(value));
        };
        const auto has = [&params](const char* word) { return paramsHold(params, word); };
        if (nameIs(name, "FN")) {
            set(PF_NAME);
        } else if (nameIs(name, "N")) {
            const std::vector<std::string> parts = components(value, 5);
            auto part = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
            if (card.GetField(PF_NAME).empty())
                card.SetField(PF_NAME, part(0) + part(1));
            card.SetField(PF_HONORIFIC, part(3) + part(4));
        } else if (nameIs(name, "NICKNAME")) {
            set(PF_NET_NAME);
        } else if (nameIs(name, "BDAY")) {
            int y, m, d;
            if (parseVCardDate(value, y, m, d))
                card.SetField(PF_BIRTHDAY, gbk::format("%04d-%02d-%02d", y, m, d));
        } else if (nameIs(name, "ADR")) {
            const bool work = has("WORK");
            if (!work && !has("HOME"))
                return;
            const std::vector<std::string> parts = components(value, 7);
            const int fields[5] = {work ? PF_CARD_ADDRESS : PF_HOME_ADDRESS, PF_CITY, PF_PROVINCE,
                                   work ? PF_CARD_POSTCODE : PF_HOME_POSTCODE, PF_COUNTRY};
            for (size_t i = 2; i < parts.size() && i < 7; ++i)
                if (!parts[i].empty())
                    card.SetField(fields[i - 2], parts[i]);
        } else if (nameIs(name, "TEL")) {
            const std::string number = telNumber(unescape(value));
            if (m_firstPhone.empty())
                m_firstPhone = number;
            if (has("CELL") || has("PAGER"))
                addMobiles(number, has("PREF"));
            else if (has("HOME"))
                m_phones[1].push_back(number);
            else if (has("FAX"))
                m_phones[2].push_back(number);
            else
                m_phones[0].push_back(number);
        } else if (nameIs(name, "EMAIL")) {
            m_emails.Add(unescape(value), has("PREF") ? 1 : 0);
        } else if (nameIs(name, "TITLE")) {
            set(PF_POSITION);
        } else if (nameIs(name, "ROLE")) {
            set(PF_TITLE);
        } else if (nameIs(name, "AGENT")) {
            set(PF_ASSISTANT);
        } else if (nameIs(name, "ORG")) {
            const std::vector<std::string> parts = components(value, 2);
            card.SetField(PF_COMPANY, parts[0]);
            if (parts.size() > 1)
                card.SetField(PF_DEPARTMENT, parts[1]);
        } else if (nameIs(name, "CATEGORIES")) {
            set(PF_CATEGORIES);
        } else if (nameIs(name, "NOTE")) {
            set(PF_NOTES);
        } else if (nameIs(name, "REV")) {
            int y, m, d;
            if (parseVCardDate(value, y, m, d))
                card.SetField(PF_MODIFIED_DATE, dateDigits(y, m, d));
        } else if (nameIs(name, "UID")) {
            set(PF_CARD_ID);
        } else if (nameIs(name, "URL")) {
            set(PF_WEBSITE);
        } else if (nameIs(name, "X-SEX")) {
            if (value == "男")
                card.SetField(PF_SEX, "1");
            else if (value == "女")
                card.SetField(PF_SEX, "2");
        } else if (nameIs(name, "X-IM")) {
            set(PF_IM);
        }
    }

    SharedProgress& m_progress;
    bool m_surveying = false;
    bool m_inRecord = false;
    std::vector<CharsetEvidence> m_records;
    size_t m_nextRecord = 0;
    Charset m_fileCharset = Charset::Utf8;
    Charset m_recordCharset = Charset::Utf8;
    std::string m_params, m_decoded, m_converted;
    size_t m_lastSize = 256; // the text of the last card, a guess for the next
    std::unique_ptr<CPersCard> m_card;
    CValueList m_mobiles, m_emails;
    std::vector<std::string> m_phones[3]; // office, home, fax
    std::string m_firstPhone;             // of the record, in file order
};

// Where the pieces read side by side are cut: at the first line from byte
// "from" on that the reader itself takes for the start of a record, going
// line by line from "begin", a start of a line. A text that merely begins
// so ("BEGIN:VCARDX-...", or the continuation of a quoted-printable value
// that quotes another card) is inside a record and never cut at. Returns
// the end of the text when no such line follows.
size_t nextRecordStart(std::string_view text, size_t begin, size_t from) {
    std::string logical;
    for (size_t at = begin; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view lineText = stripCr(text.substr(at, end - at));
        size_t next = end + 1;
        // Most lines are whole lines as they stand; only one that may go on
        // (a soft break, a fold after it) is joined as the reader joins it.
        const bool mayGoOn = next < text.size() && ((!lineText.empty() && lineText.back() == '=') ||
                                                    text[next] == ' ' || text[next] == '\t');
        if (mayGoOn) {
            next = nextLogicalLine(text, at, logical);
            lineText = logical;
        }
        if (at >= from) {
            if (lineText.find('\0') != std::string_view::npos) {
                if (lineText.data() != logical.data())
                    logical.assign(lineText);
                dropNulBytes(logical);
                lineText = logical;
            }
            if (isRecordStart(lineText))
                return at;
        }
        at = next;
    }
    return text.size();
}

} // namespace

namespace vcard {

bool looksLikeUtf8(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return true;
    // Count rather than stop at the first invalid byte: a fold inside a
    // character or one Latin-1 value leaves a few odd bytes in a UTF-8 file.
    // GBK text reads as UTF-8 here and there, and in common text ("很长的备注")
    // those pairs can hold more bytes than the odd ones: UTF-8 must clearly
    // dominate.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t valid = 0, invalid = 0;
    for (size_t i = 0; i < bytes.size();) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        uint32_t code;
        const int n = gbk::decodeUtf8(p + i, bytes.size() - i, code);
        if (n == 0) {
            ++invalid;
            ++i;
        } else {
            valid += static_cast<size_t>(n);
            i += static_cast<size_t>(n);
        }
    }
    return valid > invalid * 8;
}

} // namespace vcard

// ---- writing ----

std::string vcardBirthday(std::string_view birthday) {
    const size_t first = birthday.find('-');
    if (first == std::string_view::npos || first == 0)
        return {};
    const size_t second = birthday.find('-', first + 1);
    if (second == std::string_view::npos || second == first + 1)
        return {};
    const int year = leadingNumber(birthday);
    const int month = leadingNumber(birthday.substr(first + 1));
    const int day = leadingNumber(birthday.substr(second + 1));
    if (year <= 0 || year >= 10000 || month <= 0 || month >= 13 || day <= 0 || day >= 32)
        return {};
    return dateDigits(year, month, day);
}

void appendPersCardVCF(std::string& out, const CPersCard& card) {
    out += "BEGIN:vCard\r\nVERSION:3.0\r\nPRODID:";
    out += kOwnProductId;
    out += "\r\nCLASS:PUBLIC\r\n";
    auto text = [&](std::string_view value, bool component = false) {
        appendEscaped(out, value, component);
    };
    auto one = [&](const char* head, int field) {
        if (card.GetField(field).empty())
            return;
        out += head;
        text(card.GetField(field));
        out += "\r\n";
    };
    const std::string_view name = card.GetField(PF_NAME);
    if (!name.empty()) {
        one("FN:", PF_NAME);
        out += "N:";
        text(name, true);
        out += ";\r\n";
    }
    one("NICKNAME:", PF_HONORIFIC);
    const std::string bday = vcardBirthday(card.GetField(PF_BIRTHDAY));
    if (!bday.empty())
        line(out, "BDAY:", bday);
    auto address = [&](const char* head, int street, int postcode) {
        if (card.GetField(street).empty())
            return;
        out += head;
        out += ";;";
        const int parts[5] = {street, PF_CITY, PF_PROVINCE, postcode, PF_COUNTRY};
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                out += ';';
            text(card.GetField(parts[i]), true);
        }
        out += "\r\n";
    };
    address("ADR;TYPE=dom,postal,parcel,work:", PF_CARD_ADDRESS, PF_CARD_POSTCODE);
    address("ADR;TYPE=dom,postal,parcel,home:", PF_HOME_ADDRESS, PF_HOME_POSTCODE);
    auto lines = [&](const std::vector<std::string>& values, const char* firstHead,
                     const char* head) {
        bool first = true;
        for (const std::string& value : values) {
            if (value.empty())
                continue;
            out += first ? firstHead : head;
            first = false;
            text(value);
            out += "\r\n";
        }
    };
    // Every phone field goes out one number a line, read as the lists show
    // it: a blank belongs to the number ("010 6123 4567") unless it parts
    // two numbers ("139 1111 2222 13700000000"). The e-mail list goes out
    // one item a line.
    auto numbers = [&](int field, const char* firstHead, const char* head) {
        lines(writtenPhoneNumbers(card.GetField(field)), firstHead, head);
    };
    auto items = [&](int field, const char* firstHead, const char* head) {
        lines(valueListItems(kListBlank, card.GetField(field)), firstHead, head);
    };
    numbers(PF_PHONE, "TEL;TYPE=work,voice:", "TEL;TYPE=work,voice:");
    numbers(PF_FAX, "TEL;TYPE=work,fax,voice:", "TEL;TYPE=work,fax,voice:");
    numbers(PF_MOBILE, "TEL;TYPE=work,cell,voice,pref:", "TEL;TYPE=work,cell,voice:");
    numbers(PF_HOME_PHONE, "TEL;TYPE=home,voice:", "TEL;TYPE=home,voice:");
    items(PF_EMAIL, "EMAIL;TYPE=internet,pref:", "EMAIL;TYPE=internet:");
    one("TITLE:", PF_POSITION);
    one("ROLE:", PF_TITLE);
    one("AGENT:", PF_ASSISTANT);
    if (!card.GetField(PF_COMPANY).empty() || !card.GetField(PF_DEPARTMENT).empty()) {
        out += "ORG:";
        text(card.GetField(PF_COMPANY), true);
        out += ';';
        text(card.GetField(PF_DEPARTMENT));
        out += "\r\n";
    }
    one("CATEGORIES:", PF_CATEGORIES);
    one("NOTE:", PF_NOTES);
    const std::string_view rev = card.GetField(PF_MODIFIED_DATE);
    if (rev.size() == 10) {
        out += "REV:";
        out += rev.substr(0, 4);
        out += rev.substr(5, 2);
        out += rev.substr(8, 2);
        out += "\r\n";
    } else if (rev.size() == 8) {
        line(out, "REV:", rev);
    }
    one("URL:", PF_WEBSITE);
    const std::string_view sex = card.GetField(PF_SEX);
    if (!sex.empty() && sex[0] == '1')
        out += "X-SEX:男\r\n";
    else if (!sex.empty() && sex[0] == '2')
        out += "X-SEX:女\r\n";
    one("X-IM:", PF_IM);
    out += "END:vCard\r\n";
}

int writePersCardVCF(const CPersCard& card, std::FILE* file) {
    std::string record;
    appendPersCardVCF(record, card);
    if (!file || std::fwrite(record.data(), 1, record.size(), file) != record.size())
        return static_cast<int>(VCardWriteError::Failed);
    return 1;
}

std::filesystem::path vcardCardFile(const std::filesystem::path& stem, std::string_view name,
                                    int number) {
    // The stem takes its own share of the name's bytes; a long card name is
    // cut to what is left.
    const size_t stemBytes = stem.filename().native().size();
    const std::string part = filenames::fittedNameFromGbk(
        "_", name, "(" + std::to_string(number) + ").VCF",
        stemBytes < filenames::kMaxNameBytes ? filenames::kMaxNameBytes - stemBytes : 0);
    return stem.native() + pathFromGbk(part).native();
}

VCardExportResult exportCardsVCF(const std::filesystem::path& path, const CPersCardList& cards,
                                 bool includeOwnCard, bool oneFilePerCard,
                                 const VCardFailureHandler& onFailure) {
    VCardExportResult result;
    const std::string gbkPath = exactPathText(path);
    const CPersCard* own = cards.GetOwnCard();
    const bool withOwn = includeOwnCard && !own->GetField(PF_NAME).empty();
    if (!oneFilePerCard) {
        ExportFile file(path);
        if (!file.isOpen()) {
            result.cannotOpen.push_back(gbkPath);
            result.errorText = file.errorText();
            result.error = file.error();
            return result;
        }
        std::string chunk;
        int pending = 0;
        auto flush = [&] {
            if (file.write(chunk))
                result.written += pending;
            chunk.clear();
            pending = 0;
        };
        auto add = [&](const CPersCard& card) {
            appendPersCardVCF(chunk, card);
            ++pending;
            if (chunk.size() > (1u << 20))
                flush();
        };
        if (withOwn)
            add(*own);
        for (int i = 0; i < cards.GetCount(); ++i)
            add(*cards.GetAt(i));
        flush();
        if (!file.close()) {
            result.writeFailed.push_back(gbkPath);
            result.errorText = file.errorText();
            result.error = file.error();
        }
        return result;
    }
    // The stem keeps the folder's and the name's own bytes; the card's part
    // of each name is GBK.
    const std::string stemName = path.filename().string();
    const std::filesystem::path stem =
        path.parent_path() / (stemName.size() > 4 ? stemName.substr(0, stemName.size() - 4) : "");
    auto one = [&](const CPersCard& card, int number) {
        const std::filesystem::path cardFile = vcardCardFile(stem, card.GetField(PF_NAME), number);
        const std::string name = exactPathText(cardFile);
        ExportFile file(cardFile, ExportFile::Options{.syncToDisk = false});
        if (!file.isOpen()) {
            result.cannotOpen.push_back(name);
            result.errorText = file.errorText();
            result.error = file.error();
            if (onFailure)
                onFailure({name, true, result.errorText, result.error});
            return;
        }
        std::string record;
        appendPersCardVCF(record, card);
        if (file.write(record) && file.close()) {
            ++result.written;
        } else {
            result.writeFailed.push_back(name);
            result.errorText = file.errorText();
            result.error = file.error();
            if (onFailure)
                onFailure({name, false, result.errorText, result.error});
        }
    };
    if (withOwn)
        one(*own, 0);
    for (int i = 0; i < cards.GetCount(); ++i)
        one(*cards.GetAt(i), cards.GetAt(i)->GetUID());
    return result;
}

// ---- reading ----

namespace {

// Older Mac programs end every line with a CR alone. The reader goes by LF:
// such a text is read with each lone CR taken for an LF (a CR LF pair stays
// as it is), as the text import reads one. No GBK or GB18030 byte after the
// first is a CR, so the bytes of a character never change.
size_t firstLoneCr(std::string_view text, size_t from = 0) {
    for (size_t at = text.find('\r', from); at != std::string_view::npos;
         at = text.find('\r', at + 1))
        if (at + 1 == text.size() || text[at + 1] != '\n')
            return at;
    return std::string_view::npos;
}

void lineFeedsInPlace(std::string& text) {
    for (size_t at = firstLoneCr(text); at != std::string::npos; at = firstLoneCr(text, at + 1))
        text[at] = '\n';
}

// The text with lone CRs as LFs: itself when it has none, else a copy.
std::string_view withLineFeeds(std::string_view bytes, std::string& copy) {
    if (firstLoneCr(bytes) == std::string_view::npos)
        return bytes;
    copy.assign(bytes);
    lineFeedsInPlace(copy);
    return copy;
}

} // namespace

int readVCardData(std::string_view bytes, CPersCardList& cards, VCardReadStats* stats, int threads,
                  const VCardProgress& progress) {
    switch (unreadableEncoding(bytes)) {
    case UnreadableEncoding::Utf16: return kVCardUtf16;
    case UnreadableEncoding::Utf32: return kVCardUtf32;
    case UnreadableEncoding::None: break;
    }
    const bool bom = bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom)
        bytes.remove_prefix(3);
    std::string lineFeeds;
    bytes = withLineFeeds(bytes, lineFeeds);
    if (threads <= 0) {
        const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
        threads = static_cast<int>(
            std::min<size_t>(std::min(hw, 8u), std::max<size_t>(1, bytes.size() >> 20)));
    }
    // Chunks that each start at a record, read side by side.
    std::vector<std::string_view> chunks;
    size_t begin = 0;
    for (int i = 1; i <= threads && begin < bytes.size(); ++i) {
        size_t end = i == threads ? bytes.size()
                                  : nextRecordStart(bytes, begin,
                                                    std::max(begin, bytes.size() * i / threads));
        chunks.push_back(bytes.substr(begin, end - begin));
        begin = end;
    }
    // Each byte is read twice: once for the evidence, once for the cards.
    SharedProgress shared(progress, 2 * static_cast<std::uint64_t>(bytes.size()));
    std::vector<std::unique_ptr<Reader>> readers;
    for (size_t i = 0; i < chunks.size(); ++i)
        readers.push_back(std::make_unique<Reader>(shared));
    auto eachChunk = [&](const auto& work) {
        if (chunks.size() == 1) {
            work(0);
            return;
        }
        std::vector<std::thread> workers;
        for (size_t i = 0; i < chunks.size(); ++i)
            workers.emplace_back([&, i] { work(i); });
        for (std::thread& t : workers)
            t.join();
    };
    eachChunk([&](size_t i) { readers[i]->survey(chunks[i]); });
    if (shared.stopped())
        return kVCardCancelled;
    // The file's word, for the values valid both ways whose record does not
    // tell: what the other records can only be. A byte that is neither UTF-8
    // nor GBK is no evidence for either, and with no evidence at all UTF-8,
    // which GBK text seldom happens to be, is the better guess.
    size_t utf8Bytes = 0, gbkBytes = 0;
    for (const auto& reader : readers)
        for (const CharsetEvidence& record : reader->records()) {
            utf8Bytes += record.utf8Bytes;
            gbkBytes += record.gbkBytes;
        }
    const Charset fileCharset = !bom && gbkBytes > utf8Bytes ? Charset::Gbk : Charset::Utf8;
    eachChunk([&](size_t i) { readers[i]->read(chunks[i], fileCharset); });
    if (shared.stopped())
        return kVCardCancelled;
    int added = 0;
    for (auto& reader : readers) {
        for (auto& card : reader->cards) {
            cards.AddPrepared(std::move(card));
            ++added;
        }
        if (stats) {
            stats->replaced += reader->replaced;
            stats->skipped += reader->skipped;
        }
    }
    if (stats)
        stats->cards += added;
    return added;
}

int readVCardFile(const std::filesystem::path& path, CPersCardList& cards, VCardReadStats* stats,
                  const VCardProgress& progress) {
    // Only a regular file, opened without blocking and within the cap. Its
    // bytes are copied, never mapped: another program may shorten the file
    // while it is read (a sync client, an editor saving), and a mapping would
    // then kill the program on the next touch of a vanished page. Progress
    // counts the copy as one third of the work, the two readings as the rest.
    ReadProgress copying;
    if (progress)
        copying = [&progress](std::uint64_t done, std::uint64_t size) {
            return progress(done, 3 * size);
        };
    RegularFileRead file = readRegularFile(path, kMaxImportFileBytes, copying);
    switch (file.status) {
    case RegularFileStatus::Ok: break;
    case RegularFileStatus::NotRegular: return kVCardNotRegular;
    case RegularFileStatus::TooLarge: return kVCardTooLarge;
    case RegularFileStatus::Cancelled: return kVCardCancelled;
    case RegularFileStatus::CannotOpen:
    case RegularFileStatus::ReadError:
        if (stats)
            stats->fileError = file.error;
        return -1;
    }
    if (stats && file.changed()) {
        ++stats->changedFiles;
        if (file.change == ReadChange::Shortened)
            ++stats->shortenedFiles;
    }
    // In place: a file of CR line ends is not held twice. (The bytes of a
    // UTF-16 file are refused as they are.)
    if (unreadableEncoding(file.bytes) == UnreadableEncoding::None)
        lineFeedsInPlace(file.bytes);
    const std::uint64_t size = file.bytes.size();
    VCardProgress reading;
    if (progress)
        reading = [&progress, size](std::uint64_t done, std::uint64_t total) {
            return progress(size + (total > 0 ? done * 2 * size / total : 0), 3 * size);
        };
    return readVCardData(file.bytes, cards, stats, 0, reading);
}
