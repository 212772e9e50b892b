#pragma once
// The program's one top-level window: menus, toolbars, status bar, tray icon,
// timers and the workspace. Every menu, toolbar, tray and accelerator command
// reaches the frame by its numeric id through one table.
#include "mainframe/CommandHost.h"
#include "mainframe/FrameTimers.h"
#include "res/CommandIds.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QToolBar;
class CMainWorkspaceWnd;
class CMessagePopupDlg;
class CCardCommands;
class CSearchCommands;
class CSmsCommands;
class CImportCommands;
class CFileCommands;
class CExchangeCommands;
class CServerMessagePull;
class CSMSFolderTree;
class CSMSListView;
struct FrameHost;

class CMainFrame : public QMainWindow, public CommandHost {
    Q_OBJECT
public:
    CMainFrame(FrameSettings& settings, FrameHost host, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Runs a command by id as a menu, toolbar, tray or accelerator would.
    bool OnCmdMsg(int id);
    bool runCommand(int id) override { return OnCmdMsg(id); }
    // A key of the accelerator table: the frame's command, or for the edit and
    // pane keys the control that has the focus.
    void OnAccelerator(int id);
    // Sets every action's enabled and checked state.
    void UpdateCommandUI();
    QAction* action(int id) const;

    void UpdateStatusBar() override;
    void showSelectedNode(int page) override;
    void OnTimer(int id);
    QString statusPaneText(int pane) const;

    CMainWorkspaceWnd* workspace() const override { return m_workspace; }
    QWidget* dialogParent() override { return this; }
    int currentPage() const override;
    CCardListView& cardView(int page) const override;
    CardSelection selection(int page) const override;
    CardImportSources pickerSources() const override;
    CCardCommands* cardCommands() const { return m_cardCommands.get(); }
    CSearchCommands* searchCommands() const { return m_searchCommands.get(); }
    CSmsCommands* smsCommands() const { return m_smsCommands.get(); }
    CImportCommands* importCommands() const { return m_importCommands.get(); }
    CFileCommands* fileCommands() const { return m_fileCommands.get(); }
    CExchangeCommands* exchangeCommands() const { return m_exchangeCommands.get(); }
    CMessagePopupDlg* popupNotice() const { return m_popup.get(); }
    CServerMessagePull* serverMessages() const { return m_pull.get(); }
    // The close rule, exit prompt and auto-save interval of the run.
    FrameSettings& frameSettings() override { return m_settings; }
    std::time_t now() const override;
    // Writes the whole open store to a path; negative on failure.
    StoreWrite writeStore(const std::filesystem::path& path) const override;
    // Re-arms the auto-save: one timer, none for 0 minutes.
    void SetAutoSaveInterval(int minutes) override;
    // Whether one of the frame's timers runs, and its period in ms.
    bool timerActive(int id) const;
    int timerInterval(int id) const;
    QComboBox* searchBox() const override { return m_searchBox; }
    QSystemTrayIcon* trayIcon() const { return m_tray.get(); }
    // Whether the desktop has a notification area now: one may come or go
    // while the program runs.
    bool trayAvailable() const { return m_trayProbe && m_trayProbe(); }
    // A notification area exists and the icon stands in it: only then can the
    // window hide there and come back.
    bool trayShown() const;
    // For tests: the notification area there is, whatever the desktop says.
    void setTrayAvailable(bool available);
    const frametimers::BackupState& backupState() const { return m_backups; }
    int currentTheme() const { return m_theme; }
    // A placement saved by an earlier run, which the first show keeps.
    bool hasSavedPlacement() const { return m_savedPlacement; }
    bool isNavigationShown(int page) const { return m_settings.navPane[page] == 1; }
    bool isDetailShown(int page) const { return m_settings.detailPane[page] == 1; }
    // Balloons shown, newest last (title, text).
    const std::vector<std::pair<std::string, std::string>>& balloons() const { return m_balloons; }

    // Held by commands that change the collections and by every save: a
    // timer's write that comes meanwhile waits and runs when it ends.
    frametimers::BusyGuard busy() override {
        return frametimers::BusyGuard(m_busyDepth, [this] { runWaitingTicks(); });
    }
    bool isBusy() const { return m_busyDepth > 0; }

    // Ends the program as File > Exit would, without questions (SIGTERM),
    // whatever is open: the dialogs over the frame are closed first (as by
    // Esc, their questions unanswered), and a frame hidden in the tray ends
    // too. Until the frame closes, the close rule stays as it was.
    void closeForShutdown();
    // The bars have no menu listing them: the command toolbar is never
    // shown, and the bars are shown or hidden from the View menu only.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void finishShutdown();
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handler {
        std::function<void()> run;
        std::function<void(QAction*)> update; // empty: always enabled
    };

    void buildActions();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void buildTray();
    void buildHandlers();
    void buildPaneHost();
    void buildNavigationHost();
    void buildSmsPage();
    // The SMS folder tree's host and items, as the workspace creates it.
    void fillSmsTree(CSMSFolderTree& tree, CSMSListView& view);
    void armTimers();
    void restoreProfile();
    void saveProfile();
    QMenu* popupOf(QMenu* menu);

    bool closeRule();
    void hideToTray();
    void showFromTray();
    void gotoPage(int page);
    void toggleNavigation();
    void toggleDetails();
    void applyTheme(int id);
    void writeSearchHistory();
    // The folder trees back into the folder lists, which the settings save writes.
    void writeFolderTreesBack();
    // File > Save.
    void saveAll();
    // After a folder tree's command: the given folder sections of the
    // settings on disk now (no other setting), and the cards first when the
    // command rewrote their folders.
    void saveFolders(bool cardsRewritten, unsigned sections);
    bool editFocusedControl(int id);
    void moveFocusToPane(bool forward);
    void backup(const frametimers::BackupJob& job, const std::string& when);
    // A failure of a timer's write: a balloon at the tray, or without one the
    // status bar.
    void balloon(const std::string& text);
    // The writes of the ticks that came while busy, from the event loop.
    void runWaitingTicks();
    int persCount() const;
    int unitCount() const;
    std::string netName() const;

    FrameSettings& m_settings;
    std::unique_ptr<FrameHost> m_host;
    CMainWorkspaceWnd* m_workspace = nullptr;
    std::unique_ptr<CMessagePopupDlg> m_popup;
    std::unique_ptr<CCardCommands> m_cardCommands;
    std::unique_ptr<CSearchCommands> m_searchCommands;
    std::unique_ptr<CSmsCommands> m_smsCommands;
    std::unique_ptr<CImportCommands> m_importCommands;
    std::unique_ptr<CFileCommands> m_fileCommands;
    std::unique_ptr<CServerMessagePull> m_pull;
    std::unique_ptr<CExchangeCommands> m_exchangeCommands;
    std::map<int, Handler> m_handlers;
    std::map<int, QAction*> m_actions;
    QToolBar* m_menuBarDock = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_mainToolBar = nullptr;
    QToolBar* m_commandToolBar = nullptr;
    QComboBox* m_searchBox = nullptr;
    // The accelerator table: each key and its command.
    std::vector<std::pair<QKeySequence, int>> m_accelerators;
    QLabel* m_panes[4] = {};
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_trayMenu;
    std::function<bool()> m_trayProbe;
    std::map<int, QTimer*> m_timers;
    frametimers::BackupState m_backups;
    int m_busyDepth = 0;
    // Timer ids whose write waits for the busy guard, each once: ticks
    // piled up by a long question are one write, not ten rotating backups
    // overwritten with the same cards.
    std::vector<int> m_waitingTicks;
    bool m_waitingPosted = false;
    int m_theme = ID_THEME_STUDIO2010;
    bool m_forceExit = false;
    // A termination request is being carried out (closeForShutdown).
    bool m_shutdownPending = false;
    int m_shutdownTurns = 0;
    bool m_inClose = false;
    bool m_savedPlacement = false;
    std::vector<std::pair<std::string, std::string>> m_balloons;
};

// Theme commands 32771 to 32785 (no 32773): the Qt style and palette of each.
struct ThemeEntry {
    int id;
    const char* menuText; // GBK
    const char* tooltip;  // GBK
    const char* style;
    unsigned window, base, highlight, text;
};
const std::vector<ThemeEntry>& themeTable();
// The application palette of a theme: readable text on every ground, and
// disabled text that looks disabled.
QPalette themePalette(const ThemeEntry& theme);
