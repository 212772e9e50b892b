#pragma once
// Where an attachment or a photo named by a card may be opened from. Card
// texts come from outside files too, so a name must stay a plain name, a
// full path is resolved to its real place first, and only what lies inside
// the attachment or photo folder opens without asking. Programs, scripts,
// installers and desktop entries never open from here (RunnableFile.h).
#include "platform/FileNames.h"
#include "platform/GbkPath.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace panepaths {

using filenames::isPlainName;
using filenames::lastSeparator;
// Whether a folder text of a card names that folder, as the file system
// sees it: both resolved (links, "..", a trailing separator), letter case as
// the disk compares it. Only full paths name a folder.
bool sameFolder(std::string_view gbkFolder, const std::filesystem::path& folder);
bool sameFolderPath(const std::filesystem::path& a, const std::filesystem::path& b);
// The file name of path in GBK, a character GBK has no pair for in its
// four-byte form (which leads back to it); each byte that is no UTF-8 (and
// each control byte) as "_".
std::string gbkSafeName(const std::filesystem::path& path);
// A drive letter or a "\\" share: a path of another system. Any other
// path is judged by what it names here ("\" is a character of a name).
bool isWindowsPath(std::string_view gbkText);

using ::exactPathText;
using ::gbkFromPath;
using ::pathFromGbk;

enum class Verdict {
    Open,       // inside the attachment or photo folder
    AskOutside, // an existing file or folder elsewhere: open only when the user agrees
    Missing,    // no such file (a path of another system included)
    Invalid,    // not a plain name or not a full path, or neither a file nor a folder
    Refused,    // a program (Target::program says which), or a photo outside its folder
};

struct Target {
    Verdict verdict = Verdict::Invalid;
    // The real path to open (Open, AskOutside); else the path as the card names it.
    std::filesystem::path path;
    // The path as the user is shown it (GBK).
    std::string shown;
    // Refused as a program: what kind of program (GBK), for the user.
    std::string program;
    // Refused as a photo name that leads out of the photo folder by its own
    // text ("../x.png", a full path): nothing there is read.
    bool outsideByName = false;
};

// An attachment of a grid row: a bare name in the attachment folder (outside
// false) or a full path (outside true).
Target resolveAttachment(const std::filesystem::path& attachmentFolder,
                         const std::filesystem::path& photoFolder, std::string_view gbkFile,
                         bool outside);
// A file by its own path (one the user has just chosen): judged as a full
// path of a card, shown by its exact text.
Target resolveAttachmentFile(const std::filesystem::path& attachmentFolder,
                             const std::filesystem::path& photoFolder,
                             const std::filesystem::path& file);
// A card's photo name in the photo folder or a sub-folder of it. A photo
// never asks: a name that leads elsewhere is refused.
Target resolvePhoto(const std::filesystem::path& photoFolder,
                    const std::filesystem::path& attachmentFolder, std::string_view gbkName);

} // namespace panepaths
