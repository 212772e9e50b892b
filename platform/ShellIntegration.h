#pragma once
// The program's place on the desktop: a launcher on the desktop, one among
// the applications, one that starts it with the session, and the VMX exchange
// file type with the program as its handler. All of them are desktop entry
// files and a shared-mime-info package under the user's XDG folders, found
// from HOME and the XDG_* variables at each call.
//
// Every function returns an Outcome; none shows anything.
#include "platform/RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace shell {

// What became of a call. The numbers are the codes these calls have always
// given; names that share a number belong to different calls.
enum class Outcome : int {
    Ok = 1,
    CannotMake = -101, // the folder, or an entry the program path cannot stand in
    NotWritten = -102, // writing the entry or the MIME package failed
    NotDeleted = -101, // a launcher that cannot be deleted (missing included)
    NoAutostartFolder = -101,
    EntryStays = -102, // an autostart entry that cannot be deleted
    NoHandlerFolder = -201,
    HandlerNotWritten = -202,
    DefaultsNotRead = -302, // the default application list
    DefaultsNotWritten = -303,
};

// What the entries start and where.
struct Target {
    std::filesystem::path program;    // the executable
    std::filesystem::path dataFolder; // the working folder
    // The program would not find dataFolder by itself (it was given by
    // VELMORAN_DATA_DIR): the entries start it through
    // "env VELMORAN_DATA_DIR=<folder>", so that they open the same store.
    bool dataFolderInExec = false;
};

// The desktop's own files these calls read: the user folders and the default
// applications. One that is there but is no regular file (a FIFO, a device)
// or larger than kMaxDesktopFileBytes is refused: the calls that need it
// fail, and it is never written.
std::filesystem::path userDirsFile(); // $XDG_CONFIG_HOME/user-dirs.dirs
inline constexpr std::uint64_t kMaxDesktopFileBytes = 1u << 20;
// Ok for a file that is read or missing, else why it is refused.
RegularFileStatus desktopFileStatus(const std::filesystem::path& file);

// The folders the entries go to.
std::filesystem::path desktopFolder();      // as xdg-user-dir DESKTOP says; empty
                                            // while user-dirs.dirs is refused
std::filesystem::path applicationsFolder(); // $XDG_DATA_HOME/applications
std::filesystem::path autostartFolder();    // $XDG_CONFIG_HOME/autostart
std::filesystem::path mimePackagesFolder(); // $XDG_DATA_HOME/mime/packages
std::filesystem::path mimeAppsList();       // $XDG_CONFIG_HOME/mimeapps.list

// The MIME type of exchange files and the entry that opens them.
inline constexpr const char* kVmxMimeType = "application/x-velmoran-vmx";
inline constexpr const char* kVmxHandlerEntry = "velmoran-vmx.desktop";

// An Exec value: each argument quoted where the Desktop Entry rules ask it,
// then escaped as a string value. Empty when an argument cannot stand in an
// Exec line (a control character, or text that is not UTF-8).
std::string execLine(const std::vector<std::string>& arguments);
// The value of a string key (Name, Path, Comment): backslash, newline, tab
// and carriage return escaped. Empty for text that is not UTF-8.
std::string stringValue(const std::string& text);

// Launchers named linkName + ".desktop": CannotMake or NotWritten.
Outcome CreateDesktopShortcut(const Target& target, const std::string& linkName);
Outcome CreateQuickLaunchShortcut(const Target& target, const std::string& linkName);
// NotDeleted when the file cannot be deleted (missing included).
Outcome RemoveDesktopShortcut(const std::string& linkName);
Outcome RemoveQuickLaunchShortcut(const std::string& linkName);
// No browser here keeps toolbar buttons of programs, so the button's key is
// never there to delete: NotDeleted, as for a button already removed.
Outcome RemoveBrowserButton();

// The session's autostart entry named valueName + ".desktop":
// NoAutostartFolder, or NotWritten / EntryStays for the entry. Removing an
// entry that is not there succeeds: autostart is off either way.
Outcome AddAutoStart(const Target& target, const std::string& valueName);
Outcome RemoveAutoStart(const std::string& valueName);

// The exchange file type: the MIME package (*.vmx), the handler entry that
// runs the program with "-va" and the file, and the handler as the type's
// default. CannotMake/NotWritten for the package, NoHandlerFolder/
// HandlerNotWritten, DefaultsNotRead/DefaultsNotWritten.
Outcome RegisterVMXFileType(const Target& target, const std::string& productName);

// The desktop's caches (the MIME database, the desktop file index) are
// refreshed after a registration by running their tools, when installed.
// Tests replace the runner; it gets the tool's name and its arguments.
using ToolRunner = std::function<void(const std::string&, const std::vector<std::string>&)>;
ToolRunner setToolRunner(ToolRunner runner);

} // namespace shell
