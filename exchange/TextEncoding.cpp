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

// ASCII in UTF-16 is the character beside a NUL, always on the same side:
// line ends, separators and the Latin letters of the first lines give many
// such pairs. A NUL or two inside a GBK or UTF-8 value gives few, and no
// side.
bool looksLikeUtf16(std::string_view probe) {
    const size_t pairs = probe.size() / 2;
    size_t little = 0, big = 0;
    for (size_t p = 0; p < pairs; ++p) {
        const bool first = byteAt(probe, 2 * p) != 0;
        const bool second = byteAt(probe, 2 * p + 1) != 0;
        little += first && !second;
        big += second && !first;
    }
    const size_t most = std::max(little, big);
    const size_t least = std::min(little, big);
    return most >= 2 && most * 4 >= pairs && least * 8 <= most;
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
