#include "panes/PanePaths.h"

#include "panes/RunnableFile.h"

#include "Pallix/src/GbkText.h"

#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace panepaths {
namespace {

bool hasControlByte(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

// A "\" of its own, not the trail byte of a character.
bool holdsBackslash(std::string_view text) {
    for (size_t i = 0; i < text.size(); i += gbk::stepAt(text, i))
        if (text[i] == '\\')
            return true;
    return false;
}

bool isInside(const fs::path& real, const fs::path& folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    const fs::path base = fs::canonical(folder, ec);
    if (ec)
        return false;
    auto b = base.begin();
    auto r = real.begin();
    for (; b != base.end(); ++b, ++r)
        if (r == real.end() || *r != *b)
            return false;
    return r != real.end();
}

// The verdict on a path that names an existing file or nothing.
// A photo is decoded, never run: it is judged by its name only, so that
// painting it reads nothing but the picture. An attachment may name a
// folder, which the desktop opens as it opens a file.
Target judge(fs::path path, std::string shown, const fs::path& inside1, const fs::path& inside2,
             bool mayAsk, bool byContent, bool folderToo) {
    Target t;
    t.shown = std::move(shown);
    t.path = path;
    std::error_code ec;
    if (!fs::exists(path, ec)) {
        t.verdict = Verdict::Missing;
        return t;
    }
    const fs::path real = fs::canonical(path, ec);
    const fs::file_status status = ec ? fs::file_status() : fs::status(real, ec);
    const bool folder = folderToo && fs::is_directory(status);
    if (ec || (!fs::is_regular_file(status) && !folder)) {
        t.verdict = Verdict::Invalid;
        return t;
    }
    t.path = real;
    if (!folder)
        t.program = runnableKind(real, byContent);
    if (!t.program.empty()) {
        t.verdict = Verdict::Refused;
        return t;
    }
    if (isInside(real, inside1) || isInside(real, inside2)) {
        t.verdict = Verdict::Open;
        return t;
    }
    // A name in the folder that leads elsewhere (a link) shows where it goes.
    t.shown = exactPathText(real);
    t.verdict = mayAsk ? Verdict::AskOutside : Verdict::Refused;
    return t;
}

} // namespace

bool sameFolder(std::string_view gbkFolder, const fs::path& folder) {
    if (folder.empty() || gbkFolder.empty())
        return false;
    return sameFolderPath(pathFromGbk(gbkFolder), folder);
}

bool sameFolderPath(const fs::path& a, const fs::path& b) {
    // Only full paths: a relative one would depend on the working folder.
    if (!a.is_absolute() || !b.is_absolute())
        return false;
    std::error_code ec;
    // The file system's own answer: links, "..", and its own rule of case.
    if (fs::equivalent(a, b, ec) && !ec)
        return true;
    // A folder that is not there (yet) is the same only as written.
    const auto plain = [](const fs::path& p) {
        std::error_code e;
        fs::path n = fs::weakly_canonical(p, e);
        if (e)
            n = p.lexically_normal();
        while (!n.has_filename() && n.has_relative_path())
            n = n.parent_path();
        return n;
    };
    return plain(a) == plain(b);
}

std::string gbkSafeName(const fs::path& name) {
    const std::u8string u8 = name.filename().u8string();
    const std::string_view bytes(reinterpret_cast<const char*>(u8.data()), u8.size());
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // A byte that starts no whole UTF-8 character is one of its own: the
        // characters after it keep their names.
        uint32_t code = 0;
        const int n = gbk::decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data() + i),
                                      bytes.size() - i, code);
        const size_t width = n > 0 ? static_cast<size_t>(n) : 1;
        const std::string_view one = bytes.substr(i, width);
        const std::string converted = gbk::fromUtf8(one, gbk::Fallback::FourByteForm).text;
        // A byte that is no UTF-8 comes back as "?": "_" instead.
        if (lead < 0x20 || lead == 0x7f || (converted.find('?') != std::string::npos && one != "?"))
            out += '_';
        else
            out += converted;
        i += width;
    }
    return out;
}

bool isWindowsPath(std::string_view text) {
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return true;
    return text.starts_with("\\\\");
}

Target resolveAttachment(const fs::path& attachmentFolder, const fs::path& photoFolder,
                         std::string_view file, bool outside) {
    Target t;
    if (!outside) {
        t.shown = gbkFromPath(attachmentFolder) + "/" + std::string(file);
        if (attachmentFolder.empty() || !isPlainName(file))
            return t;
        return judge(attachmentFolder / pathFromGbk(file), t.shown, attachmentFolder, photoFolder,
                     true, true, true);
    }
    t.shown = std::string(file);
    // A path of the system an old store was made on names no file here; so
    // does a relative one with its separator "\". A full path of this
    // system is what it names, "\" or not.
    if (isWindowsPath(file) || (!file.starts_with('/') && holdsBackslash(file))) {
        t.verdict = Verdict::Missing;
        return t;
    }
    // Only a full path; a relative one would depend on the working folder.
    if (file.empty() || file[0] != '/' || hasControlByte(file))
        return t;
    return judge(pathFromGbk(file), t.shown, attachmentFolder, photoFolder, true, true, true);
}

Target resolveAttachmentFile(const fs::path& attachmentFolder, const fs::path& photoFolder,
                             const fs::path& file) {
    Target t;
    t.shown = exactPathText(file);
    t.path = file;
    if (!file.is_absolute())
        return t;
    return judge(file, t.shown, attachmentFolder, photoFolder, true, true, true);
}

Target resolvePhoto(const fs::path& photoFolder, const fs::path& attachmentFolder,
                    std::string_view name) {
    Target t;
    t.shown = name.starts_with('/') ? std::string(name)
                                    : gbkFromPath(photoFolder) + "/" + std::string(name);
    if (photoFolder.empty())
        return t;
    const filenames::NameInFolder place = filenames::nameInFolder(name);
    if (place.place == filenames::NamePlace::Outside) {
        // Refused for its text alone: nothing there is looked at.
        t.verdict = Verdict::Refused;
        t.outsideByName = true;
        return t;
    }
    if (place.place != filenames::NamePlace::Below)
        return t;
    return judge(photoFolder / place.relative, t.shown, photoFolder, attachmentFolder, false, false,
                 false);
}

} // namespace panepaths
