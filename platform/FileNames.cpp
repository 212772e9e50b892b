#include "platform/FileNames.h"

#include "Pallix/src/GbkText.h"
#include "platform/GbkPath.h"

#include <vector>

namespace fs = std::filesystem;

namespace filenames {
namespace {

bool isControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

bool isControlCode(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

bool isSpecial(std::string_view name) {
    return name == "." || name == "..";
}

bool replaced(unsigned char c, std::string_view replace) {
    return isControlByte(c) || replace.find(static_cast<char>(c)) != std::string_view::npos;
}

// The GBK text with each single-byte character that is a control byte or
// one of replace written as "_"; pairs stay, and so do stray lead bytes
// unless strayToo. A stray lead byte before a "_" written, or at the end
// where the caller joins more text, goes too: what follows it would read
// as its trail byte.
std::string replaceSingles(std::string_view text, std::string_view replace, bool strayToo) {
    std::string out;
    out.reserve(text.size());
    bool afterStray = false;
    for (size_t i = 0; i < text.size();) {
        const size_t n = gbk::stepAt(text, i);
        const auto c = static_cast<unsigned char>(text[i]);
        const bool stray = n == 1 && gbk::isLeadByte(c);
        if (n > 1) {
            out += text.substr(i, n);
        } else if (replaced(c, replace) || (strayToo && stray)) {
            if (afterStray)
                out.back() = '_';
            out += '_';
        } else {
            out += static_cast<char>(c);
        }
        afterStray = stray && out.back() != '_';
        i += n;
    }
    if (afterStray)
        out.back() = '_';
    return out;
}

std::string underscoredIfSpecial(std::string name) {
    if (isSpecial(name))
        name.assign(name.size(), '_');
    return name;
}

} // namespace

size_t lastSeparator(std::string_view text) {
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i)) {
        if (text[i] == '\\' || text[i] == '/')
            last = i;
    }
    return last;
}

bool isPlainPathName(const fs::path& name) {
    const std::string& bytes = name.native();
    if (bytes.empty() || isSpecial(bytes))
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        uint32_t code = 0;
        const int n = gbk::decodeUtf8(p + i, bytes.size() - i, code);
        if (n == 0 || code == '/' || isControlCode(code))
            return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

bool isPlainName(std::string_view name) {
    if (name.empty() || isSpecial(name))
        return false;
    for (size_t i = 0; i < name.size(); i += gbk::stepAt(name, i)) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (gbk::stepAt(name, i) == 1 && (isControlByte(c) || c == '/' || c == '\\'))
            return false;
    }
    return isPlainPathName(pathFromGbk(name));
}

NameInFolder nameInFolder(std::string_view name) {
    NameInFolder out;
    if (name.empty())
        return out;
    std::vector<std::string_view> parts;
    bool outside = name.front() == '/';
    size_t start = 0;
    size_t last = std::string_view::npos; // where the character before i starts
    for (size_t i = 0; i <= name.size();) {
        const bool end = i == name.size();
        if (!end && !(gbk::stepAt(name, i) == 1 && name[i] == '/')) {
            last = i;
            i += gbk::stepAt(name, i);
            continue;
        }
        const std::string_view part = name.substr(start, i - start);
        // A stray lead byte before the "/" may read as one character with it.
        if (!end && !part.empty() && gbk::stepAt(name, last) == 1 &&
            static_cast<unsigned char>(name[last]) >= 0x80)
            return out;
        if (part == "..") {
            if (parts.empty())
                outside = true;
            else
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            if (!isPlainName(part))
                return out;
            parts.push_back(part);
        }
        start = ++i;
    }
    if (outside) {
        out.place = NamePlace::Outside;
        return out;
    }
    if (parts.empty())
        return out;
    for (std::string_view part : parts)
        out.relative /= pathFromGbk(part);
    out.place = NamePlace::Below;
    return out;
}

std::string plainNameFromGbk(std::string_view text, std::string_view alsoReplace) {
    std::string replace(alsoReplace);
    replace += "/\\";
    std::string name = underscoredIfSpecial(replaceSingles(text, replace, false));
    if (name.empty() || isPlainName(name))
        return name;
    name = underscoredIfSpecial(replaceSingles(text, replace, true));
    if (isPlainName(name))
        return name;
    for (char& c : name) {
        if (static_cast<unsigned char>(c) >= 0x80)
            c = '_';
    }
    return isPlainName(name) ? name : std::string("_");
}

std::string fittedNameFromGbk(std::string_view head, std::string_view text, std::string_view tail,
                              size_t room) {
    const auto made = [&](std::string_view part) {
        std::string name(head);
        // A stray lead byte at the end of the part goes: the tail's first
        // byte would read as its trail byte.
        name += replaceSingles(part, "/\\", false);
        name += tail;
        return plainNameFromGbk(name);
    };
    const auto fits = [&](const std::string& name) {
        return pathFromGbk(name).native().size() <= room;
    };
    std::string name = made(text);
    if (fits(name))
        return name;
    // Each GBK byte is at least one byte of the name: what passes room bytes
    // never fits. The cuts fall between the characters the conversion reads.
    std::vector<size_t> ends;
    for (size_t i = 0; i < text.size();) {
        i += gbk::stepAt(text, i);
        if (i > room)
            break;
        ends.push_back(i);
    }
    // The longest prefix that fits, found by halving: a name grows with its text.
    size_t low = 0, high = ends.size();
    std::string best = made({});
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (std::string candidate = made(text.substr(0, ends[mid])); fits(candidate)) {
            best = std::move(candidate);
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return best;
}

} // namespace filenames
