#pragma once
// What a command group needs of the window it serves, so that no group holds
// the frame: the parent of its dialogs, the busy hold, the status bar, the
// page shown with its list and selection, the card pickers' sources, the
// other commands by id and the clock. The frame implements it and registers
// each group's commands in its dispatch table.
#include "mainframe/CardSelection.h"
#include "mainframe/FrameTimers.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QWidget;
class CCardListView;
class CMainWorkspaceWnd;
struct CardImportSources;

// The settings the frame reads and writes; the application copies them from
// and back to its settings record.
struct FrameSettings {
    int operateOnClose = 0; // 0 ask, 1 exit, 2 hide in the notification area
    int ifPromptOnExit = 1;
    int interval4AutoSave = 15; // minutes; 0: no auto-save
    int windowState = 2;        // 2 shown, 1 hidden in the notification area
    int exitRequest = 0;        // 0 close box, 1 File > Exit, 2 tray exit
    // The pane switches of the run, 1 shown, 0 hidden: the navigation pane of
    // the personal, company and SMS page, the detail panes of the two card pages.
    int navPane[3] = {1, 1, 1};
    int detailPane[2] = {1, 1};
    std::vector<std::string> findTextList;
};

// What became of a write of the whole store: the store's code, negative on
// failure, and for a failure why (GBK; empty when the cause is unknown).
struct StoreWrite {
    int code = 0;
    std::string reason;
    // What the write tells even when it succeeded (the cards it cut to fit,
    // naming the file written); empty for nothing.
    std::string note;

    StoreWrite(int result = 0, std::string why = {}) : code(result), reason(std::move(why)) {}
};

// One command of a group, as the frame's dispatch table takes it.
struct Command {
    int id;
    std::function<void()> run;
    std::function<void(QAction*)> update; // empty: always enabled
};

class CommandHost {
public:
    // The window the groups' dialogs and message boxes stand over.
    virtual QWidget* dialogParent() = 0;
    // Held by commands that change the collections: the timers wait.
    virtual frametimers::BusyGuard busy() = 0;
    // The list or its selection changed behind the status bar's back.
    virtual void UpdateStatusBar() = 0;
    // After a command changed the cards or a tree: the list of a card page
    // (0 or 1) shows the cards of the node selected in the tree it follows,
    // and the status bar names that node.
    virtual void showSelectedNode(int page) = 0;
    // The page shown: 0 personal cards, 1 company cards, 2 SMS.
    virtual int currentPage() const = 0;
    // The list of a card page (0 or 1) and the rows selected in it.
    virtual CCardListView& cardView(int page) const = 0;
    virtual CardSelection selection(int page) const = 0;
    // The pages with their navigation trees and the SMS list.
    virtual CMainWorkspaceWnd* workspace() const = 0;
    // What the card pickers show: the folders as the navigation panes have
    // them now, the sheets' context and the pickers' settings.
    virtual CardImportSources pickerSources() const = 0;
    // Runs a command by id as its menu item would; false for an unknown id.
    virtual bool runCommand(int id) = 0;
    virtual std::time_t now() const = 0;
    // Writes the whole open store to a path.
    virtual StoreWrite writeStore(const std::filesystem::path& path) const = 0;
    // The close rule, exit prompt and auto-save interval of the run.
    virtual FrameSettings& frameSettings() = 0;
    // Re-arms the auto-save: one timer, none for 0 minutes.
    virtual void SetAutoSaveInterval(int minutes) = 0;
    // The search box of the toolbar with its history; none before it is built.
    virtual QComboBox* searchBox() const = 0;

protected:
    ~CommandHost() = default;
};

// Ends the closing message of every import: the lists stay as they are, and
// the new cards show when the user refreshes them.
inline constexpr char kShownAfterRefresh[] = " 刷新后才显示新导入名片!";

// Update handlers of commands that work on some pages only.
std::function<void(QAction*)> enabledOnPage(const CommandHost& host, int page);
std::function<void(QAction*)> enabledOnPages(const CommandHost& host,
                                             std::initializer_list<int> pages);
// The personal and the company card page.
std::function<void(QAction*)> enabledOnCardPages(const CommandHost& host);
