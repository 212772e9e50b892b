#include "exchange/TextEncoding.h"

#include "Pallix/src/GbkText.h"

#include <algorithm>
#include <cstring>

using namespace std::string_view_literals;

namespace {

// Enough for the first lines of any card file: the header row of a
// spreadsheet, BEGIN:VCARD and the lines after it.
constexpr size_t kProbeBytes = 4096;

unsigned char byteAt(std::string_view bytes, size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// Most of the 4-byte units hold a character of the first plane: two NULs on
// the same side of each.
bool looksLikeUtf32(std::string_view probe) {
    const size_t units = probe.size() / 4;
    size_t little = 0, big = 0;
    for (size_t u = 0; u < units; ++u) {
        const size_t i = 4 * u;
        const bool lowSet = byteAt(probe, i) != 0 || byteAt(probe, i + 1) != 0;
        const bool highSet = byteAt(probe, i + 2) != 0 || byteAt(probe, i + 3) != 0;
        little += lowSet && !highSet;
        big += highSet && !lowSet;
    }
    return units >= 2 && std::max(little, big) * 4 >= units * 3;
}

// The separators and line ends of a CSV or TXT file. GBK and UTF-8 use these
// bytes for nothing else; in UTF-16 each is a unit of its own beside a NUL.
bool isSeparatorByte(unsigned char c) {
    return c == ',' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == '"' || c == ' ';
}

// The high byte of a common Chinese character in UTF-16 (U+4E00 to U+9FFF).
bool isHanHighByte(unsigned char c) {
    return c >= 0x4E && c <= 0x9F;
}

// The punctuation of Chinese text beside its Han characters: general
// punctuation (“ ” — …, U+2010 to U+203F), CJK symbols (the ideographic
// space U+3000, 、。《》「」) and full-width forms (，；：).
bool isWidePunctuation(unsigned char low, unsigned char high) {
    return (high == 0x20 && low >= 0x10 && low <= 0x3F) || high == 0x30 || high == 0xFF;
}

// The pairs of the sample as one byte order reads them.
struct SideCounts {
    size_t ascii = 0;         // a NUL high byte beside a low one: an ASCII character
    size_t separators = 0;    // of those, a separator or line end
    size_t hanNul = 0;        // a NUL low byte under a Han high byte: 一 (U+4E00) and the like
    size_t hanSeparators = 0; // a separator low byte under a Han high byte: 上 (U+4E0A)
    size_t nulLow = 0;        // a NUL low byte under any other
    // The characters of Chinese text: ASCII, Han and wide punctuation.
    size_t wide = 0;
    size_t wideSeparators = 0; // separator bytes inside a Han or punctuation character
    size_t wideNul = 0;        // of nulLow, the ideographic space (U+3000)
    size_t han = 0;            // a Han character
};

void countPair(SideCounts& side, unsigned char low, unsigned char high) {
    if (high == 0 && low != 0) {
        ++side.ascii;
        ++side.wide;
        side.separators += isSeparatorByte(low);
    } else if (low == 0 && high != 0) {
        if (isHanHighByte(high)) {
            ++side.hanNul;
            ++side.wide;
        } else {
            ++side.nulLow;
            side.wideNul += high == 0x30;
            side.wide += high == 0x30;
        }
    } else if (low != 0 && (isHanHighByte(high) || isWidePunctuation(low, high))) {
        ++side.wide;
        side.han += isHanHighByte(high);
        side.wideSeparators += isSeparatorByte(low) + isSeparatorByte(high);
    }
    side.hanSeparators += isSeparatorByte(low) && isHanHighByte(high);
}

bool isTextControl(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0;
}

// Whether the bytes read as GBK or as UTF-8 text: no control byte but TAB
// and the line ends (a stray NUL is a broken export's, and allowed), and
// every byte above ASCII part of a whole character.
bool readsAsText(std::string_view bytes) {
    auto reads = [&](bool utf8) {
        for (size_t i = 0; i < bytes.size();) {
            const unsigned char c = byteAt(bytes, i);
            if (c < 0x80) {
                if (isTextControl(c))
                    return false;
                ++i;
                continue;
            }
            if (utf8) {
                uint32_t code = 0;
                const int n =
                    gbk::decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()) + i,
                                    bytes.size() - i, code);
                if (n == 0)
                    return false;
                i += static_cast<size_t>(n);
                continue;
            }
            if (!gbk::isLeadByte(c) || i + 1 == bytes.size())
                return false;
            const unsigned char trail = byteAt(bytes, i + 1);
            if (trail < 0x40 || trail == 0x7F || trail == 0xFF)
                return false;
            i += 2;
        }
        return true;
    };
    return reads(false) || reads(true);
}

// ASCII in UTF-16 is the character beside a NUL, always on the same side.
// Latin text gives many such pairs. Chinese text gives few, but its
// separators and line ends are such pairs: when at least half of the
// separator bytes that are no part of a Han character stand beside a NUL, on
// one side only, the file is UTF-16. A NUL or two inside a GBK or UTF-8 value
// gives few pairs, on no side, and beside few of the file's separators.
bool looksLikeUtf16(std::string_view probe) {
    const size_t pairs = probe.size() / 2;
    SideCounts little, big;
    size_t separatorBytes = 0;
    size_t printable = 0; // pairs of two printable ASCII bytes
    for (size_t p = 0; p < pairs; ++p) {
        const unsigned char first = byteAt(probe, 2 * p);
        const unsigned char second = byteAt(probe, 2 * p + 1);
        separatorBytes += isSeparatorByte(first) + isSeparatorByte(second);
        printable += first >= 0x20 && first < 0x7F && second >= 0x20 && second < 0x7F;
        countPair(little, first, second);
        countPair(big, second, first);
    }
    const bool littleLeads = little.separators > big.separators ||
                             (little.separators == big.separators && little.ascii >= big.ascii);
    const SideCounts& side = littleLeads ? little : big;
    const SideCounts& other = littleLeads ? big : little;
    // The other side's ASCII is this side's NUL low bytes.
    const size_t stray = side.hanNul + side.nulLow;
    // ASCII text with a NUL or two holds more pairs of two ASCII bytes than
    // pairs of one beside a NUL ("hid the\0 fa\0cts"); in a short one, two
    // NULs are a quarter of the pairs, so there nearly every pair must read
    // as a character of text too.
    constexpr size_t kShortPairs = 32;
    const bool latin = side.ascii >= 2 && side.ascii * 4 >= pairs && stray * 8 <= side.ascii &&
                       side.ascii > printable &&
                       (pairs >= kShortPairs || side.wide * 8 >= pairs * 7);
    const bool separated = side.separators >= 2 && other.separators * 8 <= side.separators &&
                           side.nulLow * 2 <= side.ascii &&
                           side.separators * 2 + side.hanSeparators >= separatorBytes;
    // Chinese text whose separators are mostly wide punctuation, or whose
    // names are padded with ideographic spaces (a NUL low byte each): nearly
    // every pair then reads as one of its characters, which GBK and UTF-8
    // bytes, stray NULs and all, never do.
    const bool chinese = side.separators >= 2 && other.separators * 8 <= side.separators &&
                         side.wide * 8 >= pairs * 7 &&
                         (side.nulLow - side.wideNul) * 2 <= side.ascii &&
                         side.separators * 2 + side.wideSeparators >= separatorBytes;
    // A line of Chinese without a separator, or with one ("王伟,李娜"): every
    // pair reads as one of its characters on one side, and the bytes are no
    // GBK or UTF-8 text.
    auto oneLine = [&](const SideCounts& s) {
        return probe.size() % 2 == 0 && pairs >= 2 && s.wide == pairs && s.han > 0 &&
               s.nulLow == s.wideNul && !readsAsText(probe);
    };
    return latin || separated || chinese || oneLine(little) || oneLine(big);
}

} // namespace

UnreadableEncoding unreadableEncoding(std::string_view bytes) {
    // UTF-32 first: its little-endian mark starts with UTF-16's.
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return UnreadableEncoding::Utf32;
    if (bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv))
        return UnreadableEncoding::Utf16;
    const std::string_view probe = bytes.substr(0, kProbeBytes);
    if (looksLikeUtf32(probe))
        return UnreadableEncoding::Utf32;
    if (looksLikeUtf16(probe))
        return UnreadableEncoding::Utf16;
    return UnreadableEncoding::None;
}

const char* encodingName(UnreadableEncoding encoding) {
    switch (encoding) {
    case UnreadableEncoding::Utf16: return "UTF-16";
    case UnreadableEncoding::Utf32: return "UTF-32";
    case UnreadableEncoding::None: break;
    }
    return "";
}

std::string unreadableEncodingRefusal(UnreadableEncoding encoding, std::string_view gbkPath,
                                      std::string_view format) {
    // Spreadsheets call UTF-16 "Unicode", so the user finds it by that name.
    const char* name = encoding == UnreadableEncoding::Utf16 ? "UTF-16(Unicode)" : "UTF-32";
    return gbk::format("文件[%s]是%s编码, 无法读取. 请在原程序中另存为%s(UTF-8或GBK)格式后再导入.",
                       std::string(gbkPath).c_str(), name, std::string(format).c_str());
}

size_t dropNulBytes(std::string& text) {
    const void* first = std::memchr(text.data(), '\0', text.size());
    if (!first)
        return 0;
    const auto from = text.begin() + (static_cast<const char*>(first) - text.data());
    const auto end = std::remove(from, text.end(), '\0');
    const size_t dropped = static_cast<size_t>(text.end() - end);
    text.erase(end, text.end());
    return dropped;
}
