/*
 * Creates and removes freedesktop launcher entries on the desktop, in the applications menu and in
 * autostart, and registers the .vmx file type with its default handler. Folders come from XDG
 * variables, with defaults under HOME. Each entry is built by desktopEntry, with Exec from
 * execLine and other values escaped by stringValue, and is written whole through AtomicFile. After
 * a write, refresh hands a database tool to a replaceable ToolRunner, which setToolRunner swaps
 * out. Registering writes the MIME package, then the handler entry, then the mimeapps.list
 * default, and stops at the first failure with an outcome naming that step.
 */
#include "platform/ShellIntegration.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawnp, so each tool inherits this process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace shell {
namespace {

// An unset variable reads as an empty string, and an empty path is not absolute, so callers fall
// back to their defaults.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// With HOME unset this is an empty path, so home() / "Desktop" is the relative "Desktop", which
// makeFolder then refuses.
fs::path home() {
    return fs::path(env("HOME"));
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default under HOME.
fs::path xdgBase(const char* variable, const char* underHome) {
    // A relative value is ignored: XDG_CONFIG_HOME="cfg" still gives HOME/.config.
    const fs::path set(env(variable));
    if (set.is_absolute())
        return set;
    return home() / underHome;
}

// Lead bytes C2–DF, E0–EF and F0–F4 announce one, two or three continuation bytes; any other byte
// of 0x80 or above fails the check.
bool isUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t more = 0;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            more = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            more = 3;
        else if (c >= 0x80)
            return false;
        // A sequence must fit in the string: for "E4 B8" at i=0, more=2 and 2 >= 2, so the
        // truncated character fails.
        if (i + more >= s.size() + (more == 0 ? 1 : 0) && more > 0)
            return false;
        // Each continuation byte must have the form 10xxxxxx.
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += more + 1;
    }
    return true;
}

// Catches the tab, newline and other bytes that would break a one-line Exec value; execLine
// refuses such arguments.
bool hasControl(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            return true;
    return false;
}

// Writes the file whole, or leaves what was there.
bool writeFile(const fs::path& path, const std::string& text, unsigned mode) {
    AtomicFile file(path, AtomicFile::Options{.newFileMode = mode, .keepExistingMode = false});
    return file.isOpen() && file.write(text) && file.commit();
}

// Refuses empty or relative folders, such as those built when HOME is unset. The
// create_directories error is ignored and success is judged by a directory existing afterwards, so
// a folder that is already there passes.
bool makeFolder(const fs::path& folder) {
    if (folder.empty() || !folder.is_absolute())
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}

void runTool(const std::string& tool, const std::vector<std::string>& args) {
    // argv points into the strings of all, so all must outlive the posix_spawnp call; argv[0] is
    // the tool name, found through PATH.
    std::vector<std::string> all{tool};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A missing tool only means the desktop picks the change up later.
    if (posix_spawnp(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return;
    // The detached thread waits for the child so it does not stay a zombie; its exit status is not
    // looked at.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

ToolRunner& toolRunner() {
    // A function-local static, so it exists on first use. An empty runner, set through
    // setToolRunner, makes refresh do nothing.
    static ToolRunner runner = runTool;
    return runner;
}

void refresh(const std::string& tool, const fs::path& folder) {
    if (toolRunner())
        toolRunner()(tool, {folder.string()});
}

// What the entries run: the program, told its data folder when it would not
// find it by itself.
std::vector<std::string> programCommand(const Target& target) {
    // With dataFolderInExec the command goes through env, for example {"env",
    // "VELMORAN_DATA_DIR=/d", "/opt/p"}.
    if (!target.dataFolderInExec)
        return {target.program.string()};
    return {"env", "VELMORAN_DATA_DIR=" + target.dataFolder.string(), target.program.string()};
}

// A launcher entry: Name, Exec, the working folder and what else is given.
std::string desktopEntry(const std::string& name, const std::string& exec, const Target& target,
                         const std::vector<std::string>& extra) {
    // Name and Path go through stringValue, and exec must already be escaped. Extra lines are
    // copied as they are, so callers escape their values themselves.
    std::ostringstream out;
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=" << stringValue(name) << "\n"
        << "Exec=" << exec << "\n"
        << "Path=" << stringValue(target.dataFolder.string()) << "\n"
        << "Icon=x-office-address-book\n"
        << "Terminal=false\n";
    for (const std::string& line : extra)
        out << line << "\n";
    return out.str();
}

Outcome createLauncher(const fs::path& folder, const std::string& linkName, const Target& target,
                       const std::vector<std::string>& extra, unsigned mode) {
    const std::string exec = execLine(programCommand(target));
    const std::string path = stringValue(target.dataFolder.string());
    // stringValue returns empty only for a non-UTF-8 folder, and a name with '/' would put the
    // file into another folder. makeFolder comes last, so bad input creates no folder.
    if (exec.empty() || (path.empty() && !target.dataFolder.empty()) || linkName.empty() ||
        linkName.find('/') != std::string::npos || !makeFolder(folder))
        return Outcome::CannotMake;
    // The link name is both the file name and the Name shown.
    if (!writeFile(folder / (linkName + ".desktop"), desktopEntry(linkName, exec, target, extra),
                   mode))
        return Outcome::NotWritten;
    return Outcome::Ok;
}

bool removeFile(const fs::path& path) {
    std::error_code ec;
    // fs::remove returns false when nothing was there, so a missing file counts as not removed.
    return fs::remove(path, ec) && !ec;
}

// Sets one key of a section in an INI-like list, keeping every other line.
std::string withKey(const std::string& text, const std::string& section, const std::string& key,
                    const std::string& value) {
    // Output ends every line with a newline, even when the input's last line had none.
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const std::string header = "[" + section + "]";
    const std::string entry = key + "=" + value;
    auto trimmed = [](const std::string& s) {
        const size_t a = s.find_first_not_of(" \t\r");
        const size_t b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (trimmed(lines[i]) == header) {
            at = i;
            break;
        }
    // A missing section is appended, after an empty line unless the text already ends with one.
    if (at == lines.size()) {
        if (!lines.empty() && !trimmed(lines.back()).empty())
            lines.emplace_back();
        lines.push_back(header);
        lines.push_back(entry);
    } else {
        size_t end = at + 1;
        bool replaced = false;
        // The section runs until the next line whose trimmed form starts with '['.
        for (; end < lines.size() && trimmed(lines[end]).rfind('[', 0) != 0; ++end) {
            const std::string t = trimmed(lines[end]);
            const size_t eq = t.find('=');
            // Every line of the section that sets this key is replaced, so duplicates all end up
            // as the one entry.
            if (eq != std::string::npos && trimmed(t.substr(0, eq)) == key) {
                lines[end] = entry;
                replaced = true;
            }
        }
        if (!replaced) {
            // A new key goes above the section's trailing empty lines: for ["[A]", "x=1", "",
            // "[B]"] and key y, insertAt moves from 3 to 2, so the empty line stays before "[B]".
            size_t insertAt = end;
            while (insertAt > at + 1 && trimmed(lines[insertAt - 1]).empty())
                --insertAt;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
        }
    }
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

} // namespace

fs::path userDirsFile() {
    return xdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs";
}

RegularFileStatus desktopFileStatus(const fs::path& file) {
    // Missing or unopenable counts as Ok; only a file that is not regular or is too large refuses.
    const RegularFileStatus status = RegularFile(file, kMaxDesktopFileBytes).status();
    return status == RegularFileStatus::CannotOpen ? RegularFileStatus::Ok : status;
}

fs::path desktopFolder() {
    // user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Schreibtisch"
    const RegularFileRead dirs = readRegularFile(userDirsFile(), kMaxDesktopFileBytes);
    // A missing or unreadable file falls through to the variable and default, but a FIFO or
    // oversized file gives an empty path, so creating fails with CannotMake and removing with
    // NotDeleted.
    if (!dirs.ok() && dirs.status != RegularFileStatus::CannotOpen)
        return {};
    std::istringstream in(dirs.bytes);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DESKTOP_DIR=";
        // Only a line starting exactly with the key counts; indented or commented lines are
        // skipped.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Desktop" becomes home() / "Desktop"; a bare "$HOME" becomes home() / "", the home
        // folder itself.
        if (value.rfind("$HOME", 0) == 0)
            return home() / value.substr(value.size() > 5 && value[5] == '/' ? 6 : 5);
        // A relative value is skipped and the search goes on with the next line.
        if (fs::path(value).is_absolute())
            return fs::path(value);
    }
    // As xdg-user-dir: the file's line wins, then the variable, then ~/Desktop.
    if (const std::string variable = env("XDG_DESKTOP_DIR"); fs::path(variable).is_absolute())
        return fs::path(variable);
    return home() / "Desktop";
}

fs::path applicationsFolder() {
    return xdgBase("XDG_DATA_HOME", ".local/share") / "applications";
}

fs::path autostartFolder() {
    return xdgBase("XDG_CONFIG_HOME", ".config") / "autostart";
}

fs::path mimePackagesFolder() {
    return xdgBase("XDG_DATA_HOME", ".local/share") / "mime" / "packages";
}

fs::path mimeAppsList() {
    return xdgBase("XDG_CONFIG_HOME", ".config") / "mimeapps.list";
}

std::string execLine(const std::vector<std::string>& arguments) {
    // Desktop Entry rules: an argument with a reserved character is put in
    // double quotes, inside which " ` $ and \ take a backslash; a literal
    // percent sign is written twice. The whole value is then a string value,
    // so every backslash is doubled once more.
    static const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string line;
    for (const std::string& arg : arguments) {
        // An empty argument could not be written at all, so an empty result tells every caller
        // that no Exec line can be made.
        if (arg.empty() || hasControl(arg) || !isUtf8(arg))
            return {};
        std::string word;
        const bool quote = arg.find_first_of(reserved) != std::string::npos;
        for (char ch : arg) {
            if (quote && (ch == '"' || ch == '`' || ch == '$' || ch == '\\'))
                word += '\\';
            // A percent sign is doubled whether quoted or not: "50%" becomes "50%%". As an example
            // of quoting, a$b c becomes "a\$b c", then "a\\$b c" after the final doubling.
            word += ch;
            if (ch == '%')
                word += '%';
        }
        if (quote)
            word = "\"" + word + "\"";
        if (!line.empty())
            line += ' ';
        line += word;
    }
    std::string escaped;
    for (char ch : line) {
        if (ch == '\\')
            escaped += '\\';
        escaped += ch;
    }
    return escaped;
}

std::string stringValue(const std::string& text) {
    // An empty result for non-empty input means the text was not UTF-8; createLauncher checks for
    // exactly that.
    if (!isUtf8(text))
        return {};
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += ch; break;
        }
    }
    return out;
}

// An empty desktopFolder() fails in makeFolder, giving CannotMake.
Outcome CreateDesktopShortcut(const Target& target, const std::string& linkName) {
    // Desktops start only launchers marked executable there.
    return createLauncher(desktopFolder(), linkName, target, {}, 0755);
}

Outcome CreateQuickLaunchShortcut(const Target& target, const std::string& linkName) {
    const Outcome rc = createLauncher(applicationsFolder(), linkName, target,
                                      {"Comment=" + stringValue(target.dataFolder.string()),
                                       "Categories=Office;ContactManagement;"},
                                      0644);
    if (rc == Outcome::Ok)
        refresh("update-desktop-database", applicationsFolder());
    return rc;
}

Outcome RemoveDesktopShortcut(const std::string& linkName) {
    // An empty folder comes from an unusable user-dirs.dirs; without this check the name would be
    // removed from the current folder.
    const fs::path folder = desktopFolder();
    return !folder.empty() && removeFile(folder / (linkName + ".desktop")) ? Outcome::Ok
                                                                           : Outcome::NotDeleted;
}

Outcome RemoveQuickLaunchShortcut(const std::string& linkName) {
    return removeFile(applicationsFolder() / (linkName + ".desktop")) ? Outcome::Ok
                                                                      : Outcome::NotDeleted;
}

Outcome RemoveBrowserButton() {
    return Outcome::NotDeleted;
}

Outcome AddAutoStart(const Target& target, const std::string& valueName) {
    // The folder is made first so that its failure is told apart; a CannotMake from createLauncher
    // then means a bad name or Exec line, reported as NotWritten.
    if (!makeFolder(autostartFolder()))
        return Outcome::NoAutostartFolder;
    const Outcome rc = createLauncher(autostartFolder(), valueName, target,
                                      {"X-GNOME-Autostart-enabled=true"}, 0644);
    return rc == Outcome::CannotMake ? Outcome::NotWritten : rc;
}

Outcome RemoveAutoStart(const std::string& valueName) {
    // An entry that is not there (no folder, or removed already) is what the
    // caller wants: only an entry that stays is a failure.
    std::error_code ec;
    const fs::path entry = autostartFolder() / (valueName + ".desktop");
    // symlink_status also sees a dangling link, so such an entry is still removed.
    const fs::file_status st = fs::symlink_status(entry, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return Outcome::NoAutostartFolder;
    if (!fs::exists(st))
        return Outcome::Ok;
    return removeFile(entry) ? Outcome::Ok : Outcome::EntryStays;
}

Outcome RegisterVMXFileType(const Target& target, const std::string& productName) {
    const fs::path packages = mimePackagesFolder();
    if (!makeFolder(packages))
        return Outcome::CannotMake;
    const std::string comment = productName + "\xE6\x96\x87\xE4\xBB\xB6"; // "文件" in UTF-8
    const std::string package =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" +
        std::string(kVmxMimeType) +
        "\">\n"
        "    <comment>" +
        comment +
        "</comment>\n"
        "    <generic-icon name=\"x-office-address-book\"/>\n"
        "    <glob pattern=\"*.vmx\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    // Checked only before the write: a name with markup characters or bytes that are not UTF-8
    // would break the XML package.
    if (!isUtf8(productName) || productName.find_first_of("<>&\"") != std::string::npos ||
        !writeFile(packages / "velmoran-vmx.xml", package, 0644))
        return Outcome::NotWritten;
    // update-mime-database is given the mime folder, the parent of packages.
    refresh("update-mime-database", packages.parent_path());

    std::vector<std::string> command = programCommand(target);
    command.push_back("-va");
    const std::string exec = execLine(command);
    if (exec.empty() || !makeFolder(applicationsFolder()))
        return Outcome::NoHandlerFolder;
    const std::string handler =
        desktopEntry(productName, exec + " %f", target,
                     {"NoDisplay=true", "MimeType=" + std::string(kVmxMimeType) + ";"});
    if (!writeFile(applicationsFolder() / kVmxHandlerEntry, handler, 0644))
        return Outcome::HandlerNotWritten;
    refresh("update-desktop-database", applicationsFolder());

    const fs::path list = mimeAppsList();
    std::string text;
    std::error_code ec;
    // An existing list that cannot be read stops the registration rather than overwriting the
    // user's other defaults with a new file.
    if (fs::exists(list, ec)) {
        RegularFileRead read = readRegularFile(list, kMaxDesktopFileBytes);
        if (!read.ok())
            return Outcome::DefaultsNotRead;
        text = std::move(read.bytes);
    }
    if (!makeFolder(list.parent_path()))
        return Outcome::DefaultsNotRead;
    // Sets kVmxMimeType=kVmxHandlerEntry in [Default Applications]; every other line is kept.
    if (!writeFile(list, withKey(text, "Default Applications", kVmxMimeType, kVmxHandlerEntry),
                   0644))
        return Outcome::DefaultsNotWritten;
    return Outcome::Ok;
}

ToolRunner setToolRunner(ToolRunner runner) {
    // Returns the previous runner so a caller can put it back.
    ToolRunner old = std::move(toolRunner());
    toolRunner() = std::move(runner);
    return old;
}

} // namespace shell
