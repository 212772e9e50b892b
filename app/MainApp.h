#pragma once
// The application object: owns the QApplication and the run's store session,
// runs start-up and exit in order, and carries what other windows reach
// through it (the progress dialog, the text collator, the logged-in flag).
#include "app/CardStoreSession.h"
#include "mainframe/CommandHost.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/TextCollator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <string>

class CMenuOptions;
class COwnerModalDialogs;
class CContextMenuOnRelease;
class CSingleInstance;
class CSplashWnd;
class CStartupProgressDlg;
class QApplication;
class QPrinter;
class QTranslator;
class QWidget;

// Qt's own texts (file dialogs, print preview, a text field's menu) in
// Chinese: qtbase_zh_CN from folder, with the few file-dialog texts it lacks,
// installed on the application. Null when the file is missing; the program
// then goes on with Qt's English texts.
std::unique_ptr<QTranslator> installQtTranslation(const QString& folder);

// The program speaks Chinese whatever the desktop's language: every date and
// number Qt formats, by default or as the desktop's (file dialogs), is
// Chinese. Before the QApplication is made: Qt reads the desktop's locale
// once, at its first use.
void useChineseLocale();

class CMainApp : public QObject {
    Q_OBJECT
public:
    // Uses the QApplication that exists, or makes one from the arguments.
    CMainApp(int& argc, char** argv);
    ~CMainApp() override;

    // 1 when the main window is up and the event loop is to run; 0 when
    // start-up ended the program (its message has been shown).
    virtual int InitInstance();
    virtual int ExitInstance();
    // Start-up, the event loop, exit: the whole run of the program.
    int Run();

    // Locale-aware order of two GBK texts: 0 for the same object, -1 when a
    // goes first or the texts are equal, else 1.
    int CompareText(const std::string& a, const std::string& b) const;
    // Puts the session's run state into its start-of-run form; always 1.
    int ResetState();
    void OnAppAbout();
    // The application's own commands (about, print set-up); false for others.
    bool OnCommand(int id);

    // Settings in Velmoran.INI and Velmoran.SYS; both always give 1. A failed
    // save asks whether to retry.
    virtual int LoadSettings();
    virtual int SaveSettings();
    // Opens the store through the login, or sets up a new one; 1 when a user
    // is logged in, 0 when the user chose to quit.
    virtual int OpenCardStore();
    // Writes the whole store, asking whether to retry a failed save; 1 in
    // every case, a save the user gave up included.
    virtual int SaveCardStore(StoreSaveMoment moment);
    // The File command that changes the local user name and password; 1 when
    // changed (and written to the store).
    int ChangeLocalUser();
    // Shortcuts, autostart and the file type; each failure reports itself.
    virtual int SetupShellIntegration();
    // What the desktop entries start: this program, in the data folder.
    shell::Target ShellTarget() const;

    // The open store, its paths and settings.
    CCardStoreSession& session() { return m_session; }
    const CCardStoreSession& session() const { return m_session; }

    CStartupProgressDlg* ProgressDlg() const { return m_progress.get(); }
    // The printer and page the user chose in the print set-up, for printing.
    QPrinter* Printer();
    QWidget* MainWindow() const { return m_mainWindow; }
    // The window a second start brings forward (the login, then the main window).
    void SetFrontWindow(QWidget* window);

    int m_loggedIn = 0;

protected:
    // Sockets need no start-up here; the step keeps its place in the order.
    virtual bool StartSockets() { return true; }
    virtual std::filesystem::path ProgramFolder() const;
    // Builds and shows the main window; false when it cannot be made.
    virtual bool CreateMainFrame();
    // The pause after each text of the start-up splash, which keeps painting.
    virtual void PauseSplash(CSplashWnd& splash, int ms);

private:
    void bringFrontWindowForward();

    std::unique_ptr<QApplication> m_ownApp;
    CCardStoreSession m_session;
    // The frame works on its own copy of the window and close settings and
    // hands them back before it closes.
    FrameSettings m_frameSettings;
    std::unique_ptr<CStartupProgressDlg> m_progress;
    std::unique_ptr<CTextCollator> m_collator;
    std::unique_ptr<CSingleInstance> m_instance;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTranslator> m_qtTranslation;
    std::unique_ptr<CMenuOptions> m_menuOptions;
    std::unique_ptr<COwnerModalDialogs> m_ownerModal;
    std::unique_ptr<CContextMenuOnRelease> m_menuOnRelease;
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_frontWindow;
};

// The application object of this process (set when start-up begins).
CMainApp* theApp();

// "6.0-b20110325": the version the profile and the about box show.
std::string appVersionText();
