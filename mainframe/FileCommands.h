#pragma once
// The File, Settings and Help commands that concern the whole store and the
// program: manual backup, restore, print preview, the option lists, the
// system options, the folder settings notice, the help file, the maker's web
// pages and the four separate tool programs. The frame registers them in its
// dispatch table by id.
#include "mainframe/CommandHost.h"
#include "mainframe/RestoreBackupDlg.h"
#include "platform/ShellIntegration.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QPrinter;
struct CSettingsStore;

// What the commands work on, handed to the frame with its host.
struct FileCommandData {
    CSettingsStore* settings = nullptr;
    std::filesystem::path dataFolder;
    std::filesystem::path backupFolder;
    std::filesystem::path defaultsPath;
    // What the autostart entry starts.
    shell::Target shellTarget;
    // The restore dialog's store and services (the frame adds the lists and
    // the card pickers' sources).
    RestoreContext restore;
    // Writes the given folder sections of the settings file (FolderSection
    // bits) and nothing else of it, reporting a failure itself: after a folder
    // command, whose folders the cards already name. Unsaved options stay
    // unsaved until the save command or the exit.
    std::function<void(unsigned sections)> saveFolders;
    // The printer and page chosen under File > Print set-up, which every
    // print uses; without it the commands keep a printer of their own.
    QPrinter* printer = nullptr;
    // Starts a tool program: above 32 when started, else the failure's number.
    std::function<int(const std::filesystem::path&)> startProgram;
};

class CFileCommands {
public:
    CFileCommands(CommandHost& host, FileCommandData data);
    ~CFileCommands();

    std::vector<Command> commands();

    void OnBackupAll();
    void OnRestoreAll();
    void OnFilePrint();
    void OnOptionLists();
    void OnFolderSettings();
    void OnSystemOptions();
    void OnHelpTopics();
    void OnWebPage(int id);
    void OnTool(int id);

    // The maker's pages on the configured host (empty without one) and the
    // tools' file names, by command.
    static std::string webPageOf(const std::string& host, int id);
    static std::string toolFileOf(int id);
    // The message of a failed start of a tool, or empty for a started one.
    static std::string toolFailureText(int result, const std::string& path);

private:
    QPrinter& printer();

    CommandHost& m_host;
    FileCommandData m_data;
    std::unique_ptr<QPrinter> m_ownPrinter;
};
