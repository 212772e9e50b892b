/*
 * Tells whether opening a file would run a program and, if so, returns a label for the user naming
 * its kind, or an empty string when it runs nothing. The extension table is tried first, then each
 * MIME type the Qt type database guesses from the file name, then, when byContent is set, the type
 * it reads from the file's bytes. The first of these steps that yields a kind decides the answer.
 * Both tables map onto one shared Kind, which textOf turns into the label.
 */
#include "panes/RunnableFile.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include <array>
#include <string_view>

namespace panepaths {
namespace {

// None means that no rule matched, and it is the only value textOf turns into an empty string.
enum class Kind { None, Windows, Java, Script, Installer, DesktopEntry, Program };

// The text returned here is what runnableKind hands back to its caller. None falls through to the
// empty string, which callers read as "opening it runs nothing".
std::string textOf(Kind kind) {
    switch (kind) {
    case Kind::Windows: return "Windows程序或安装包";
    case Kind::Java: return "Java程序";
    case Kind::Script: return "脚本程序";
    case Kind::Installer: return "软件安装包";
    case Kind::DesktopEntry: return "桌面快捷方式";
    case Kind::Program: return "可执行程序";
    case Kind::None: break;
    }
    return {};
}

// One MIME type name and the kind it stands for. kindOfType matches by inheritance, so a single
// rule also covers every subtype of that name.
struct TypeRule {
    const char* mime;
    Kind kind;
};

// Types and their sub-types (scripts, AppImages derive from
// application/x-executable). Names the installed type database may not know
// are matched by the extension table below as well.
constexpr std::array kTypes{
    TypeRule{"application/x-ms-dos-executable", Kind::Windows},
    TypeRule{"application/x-msdownload", Kind::Windows},
    TypeRule{"application/vnd.microsoft.portable-executable", Kind::Windows},
    TypeRule{"application/x-msi", Kind::Windows},
    TypeRule{"application/x-ms-shortcut", Kind::Windows},
    TypeRule{"application/x-bat", Kind::Windows},
    TypeRule{"text/vbscript", Kind::Windows},
    TypeRule{"application/x-java-archive", Kind::Java},
    TypeRule{"application/x-java", Kind::Java},
    TypeRule{"application/x-java-jnlp-file", Kind::Java},
    TypeRule{"application/x-shellscript", Kind::Script},
    TypeRule{"text/x-python", Kind::Script},
    TypeRule{"application/x-perl", Kind::Script},
    TypeRule{"application/x-ruby", Kind::Script},
    TypeRule{"application/x-desktop", Kind::DesktopEntry},
    TypeRule{"application/vnd.debian.binary-package", Kind::Installer},
    TypeRule{"application/x-rpm", Kind::Installer},
    TypeRule{"application/vnd.flatpak", Kind::Installer},
    TypeRule{"application/vnd.flatpak.ref", Kind::Installer},
    TypeRule{"application/vnd.snap", Kind::Installer},
    TypeRule{"application/vnd.appimage", Kind::Program},
    TypeRule{"application/x-iso9660-appimage", Kind::Program},
    TypeRule{"application/x-executable", Kind::Program},
    TypeRule{"application/x-pie-executable", Kind::Program},
    TypeRule{"application/x-sharedlib", Kind::Program},
};

struct NameRule {
    std::string_view extension; // lower case, with the dot
    Kind kind;
};

constexpr std::array kNames{
    NameRule{".exe", Kind::Windows},
    NameRule{".com", Kind::Windows},
    NameRule{".scr", Kind::Windows},
    NameRule{".pif", Kind::Windows},
    NameRule{".cpl", Kind::Windows},
    NameRule{".msi", Kind::Windows},
    NameRule{".msp", Kind::Windows},
    NameRule{".mst", Kind::Windows},
    NameRule{".bat", Kind::Windows},
    NameRule{".cmd", Kind::Windows},
    NameRule{".vbs", Kind::Windows},
    NameRule{".vbe", Kind::Windows},
    NameRule{".jse", Kind::Windows},
    NameRule{".wsf", Kind::Windows},
    NameRule{".wsh", Kind::Windows},
    NameRule{".hta", Kind::Windows},
    NameRule{".ps1", Kind::Windows},
    NameRule{".psm1", Kind::Windows},
    NameRule{".lnk", Kind::Windows},
    NameRule{".reg", Kind::Windows},
    NameRule{".jar", Kind::Java},
    NameRule{".jnlp", Kind::Java},
    NameRule{".class", Kind::Java},
    NameRule{".sh", Kind::Script},
    NameRule{".bash", Kind::Script},
    NameRule{".zsh", Kind::Script},
    NameRule{".csh", Kind::Script},
    NameRule{".ksh", Kind::Script},
    NameRule{".run", Kind::Script},
    NameRule{".py", Kind::Script},
    NameRule{".pyw", Kind::Script},
    NameRule{".pl", Kind::Script},
    NameRule{".rb", Kind::Script},
    NameRule{".desktop", Kind::DesktopEntry},
    NameRule{".kdelnk", Kind::DesktopEntry},
    NameRule{".deb", Kind::Installer},
    NameRule{".rpm", Kind::Installer},
    NameRule{".flatpak", Kind::Installer},
    NameRule{".flatpakref", Kind::Installer},
    NameRule{".snap", Kind::Installer},
    NameRule{".appimage", Kind::Program},
    NameRule{".so", Kind::Program},
};

// The table is scanned in order and the first rule the type inherits from wins. Script types must
// therefore come before application/x-executable, which they derive from, or a shell script would
// be reported as a plain program. An invalid type yields None.
Kind kindOfType(const QMimeType& type) {
    if (!type.isValid())
        return Kind::None;
    for (const TypeRule& rule : kTypes)
        if (type.inherits(QString::fromLatin1(rule.mime)))
            return rule.kind;
    return Kind::None;
}

Kind kindOfName(const std::filesystem::path& file) {
    // std::filesystem takes the text after the last dot of the file name, dot included. So
    // "a.tar.gz" gives ".gz", and a name such as ".bashrc", whose only dot is its first character,
    // has no extension and matches nothing.
    std::string ext = file.extension().string();
    // Only ASCII letters are folded, which is enough because every table entry is ASCII lower
    // case. For example, "Setup.EXE" becomes ".exe" and matches Windows.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const NameRule& rule : kNames)
        if (ext == rule.extension)
            return rule.kind;
    return Kind::None;
}

} // namespace

std::string runnableKind(const std::filesystem::path& file, bool byContent) {
    // The name table runs first: it needs no type database and catches extensions the installed
    // database may not know.
    if (const Kind k = kindOfName(file); k != Kind::None)
        return textOf(k);
    const QMimeDatabase db;
    // The conversion goes through UTF-16 so that non-ASCII file names reach Qt intact.
    const QString path = QString::fromStdU16String(file.u16string());
    // Every type the name may stand for, and what the bytes say it is: a
    // program named "photo.jpg" is still a program.
    for (const QMimeType& type : db.mimeTypesForFileName(QFileInfo(path).fileName()))
        if (const Kind k = kindOfType(type); k != Kind::None)
            return textOf(k);
    // Only in this step is the file itself read. A content type that inherits none of the rules,
    // such as generic binary data, still yields None.
    if (byContent)
        if (const Kind k = kindOfType(db.mimeTypeForFile(path, QMimeDatabase::MatchContent));
            k != Kind::None)
            return textOf(k);
    // Empty means that neither the name nor, when asked for, the content showed a runnable kind.
    return {};
}

} // namespace panepaths
