#pragma once
// The program's eight paths: the data folder, the store, defaults and
// settings files in it, and its four sub-folders. Built once at start-up.
#include <chrono>
#include <filesystem>
#include <string_view>

// The note an SMS move keeps in mysms while it changes two folder files.
inline constexpr std::string_view kSmsMoveNoteName = "smsmove.jnl";

struct CAppPaths {
    std::filesystem::path dataFolder;
    std::filesystem::path storePath;    // Velmoran.VD2
    std::filesystem::path defaultsPath; // Velmoran.SYS
    std::filesystem::path settingsPath; // Velmoran.INI
    std::filesystem::path backupFolder; // backup
    std::filesystem::path attachFolder; // mydata
    std::filesystem::path photoFolder;  // mypic
    std::filesystem::path smsFolder;    // mysms
};

// Builds the paths in dataFolder and creates the sub-folders that are
// missing, for the owner alone; one that cannot be created is the data
// folder itself.
CAppPaths buildAppPaths(const std::filesystem::path& dataFolder);

// Whether name is one of the files the program replaces through a temporary
// file in its folders: the store, the settings, the default photo, a backup
// or a store set aside ("Velmoran_*.VD2"), an SMS folder file, the note of an
// SMS move.
bool isOwnWriteTarget(std::string_view name);
// The same for the files written in folder, one of paths' folders: in the
// data folder the store, the settings, the default photo and a store set
// aside ("Velmoran_bad_*.VD2"); in the backup folder the backups
// ("Velmoran_*.VD2"); in the SMS folder its folder files. The attachment and
// photo folders take none. A sub-folder that could not be made is the data
// folder, which then takes its files too.
bool isOwnWriteTargetIn(const CAppPaths& paths, const std::filesystem::path& folder,
                        std::string_view name);
// Whether fileName is the temporary file of a write of such a file. The
// shape alone ("<x>.tmp-XXXXXX") is no proof: the user's own files take any
// name, and attachments are copied under theirs. A copy never takes one of
// these names.
bool isOwnWriteTemporary(std::string_view fileName);

// Removes the temporary files that writes cut short (a kill, a crash) left in
// the folders the program writes: the data folder, the backup folder and the
// SMS folder. Only temporary files of the files the program writes in that very folder
// (isOwnWriteTargetIn), last written before startedAt (the start of this
// run); with only, only those in that one folder. Returns how many went.
int removeStaleWriteFiles(const CAppPaths& paths, std::chrono::system_clock::time_point startedAt,
                          const std::filesystem::path& only = {});
