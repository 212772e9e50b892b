#pragma once
// What the frame needs of the rest of the program: the open store's
// collections and files, the settings, and the application's dialogs. The
// application fills it (see frameHostOf) and hands it to the frame.
#include "lists/NavigationTree.h"
#include "mainframe/CardCommands.h"
#include "mainframe/ExchangeCommands.h"
#include "mainframe/FileCommands.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/SMSCommands.h"
#include "mainframe/ServerMessagePull.h"
#include "panes/PaneHost.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

class IRecordSource;

// What the frame needs of the rest of the program.
struct FrameHost {
    const IRecordSource* pers = nullptr;
    const IRecordSource* unit = nullptr;
    // Writes the whole open store to a path; the code is negative on failure.
    std::function<StoreWrite(const std::filesystem::path&)> writeStore;
    std::filesystem::path storePath;
    std::filesystem::path backupFolder;
    std::function<std::string()> ownNetName;
    std::function<std::time_t()> clock;
    // The exit confirmation; true goes on with the exit.
    std::function<bool()> confirmExit;
    // Before the frame closes, once the search history is in the settings:
    // folder trees into the folder lists, state back into the settings record.
    std::function<void()> beforeClose;
    // The desktop session ends: save what the exit would save.
    std::function<void()> saveAtSessionEnd;
    // A termination request closed the frame: the program ends, also when
    // the frame was hidden (its close then ends no event loop).
    std::function<void()> endProgram;
    std::function<void()> about;
    // File > Print set-up: the application's page set-up.
    std::function<void()> printSetup;
    // File > Save: the store, then the settings. A failed save has asked
    // its own question; the command goes on as after a success.
    std::function<void()> saveAll;
    // The store alone, for a folder command that refiled cards.
    std::function<void()> saveStore;
    std::function<void()> changeLocalUser;
    // The splash over the building of the workspace.
    WorkspaceSplash buildSplash;
    // The collections the card commands change; without them the card
    // menus stay disabled.
    CardCommandData cards;
    // The open store's header and the exchange settings of the import and
    // export commands.
    ExchangeHost exchange;
    // The folders the detail panes open attachments and photos from; the
    // frame adds the collections and the sheets.
    PaneHost panes;
    // The File, Settings and Help commands; without settings they stay disabled.
    FileCommandData files;
    // Where the server messages come from; without a host there are no pulls.
    ServerMessageSource messages;
    // What the navigation trees read of the settings (sub-folder display,
    // option lists); the frame adds the collections, folder lists, regions,
    // the name dialog and its own commands.
    NavigationHost navigation;
    // Settings > regions: the region tree editor.
    std::function<void()> regionSettings;
    // The SMS collection, folders and compose set-up; without the collection
    // the SMS page stays empty and its commands disabled.
    SmsCommandData sms;
};
