#include "app/MainApp.h"

#include "edit/CardImportPage.h"

#include "Pallix/src/GbkText.h"
#include "app/AboutDlg.h"
#include "app/C3LArrayDlg.h"
#include "app/ExitDlg.h"
#include "app/SplashWnd.h"
#include "app/StartupProgressDlg.h"
#include "data/AppPaths.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "lists/CardCollectionSource.h"
#include "panes/PhotoView.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "platform/PrivateFiles.h"
#include "platform/RegularFile.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/AppProfile.h"
#include "platform/qt/ContextMenuOnRelease.h"
#include "platform/qt/DataFolder.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MenuOptions.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/OwnerModal.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/SingleInstance.h"
#include "res/ResImages.h"
#include "res/ResStrings.h"
#include "res/resource.h"
#include "sms/SMSRegisterDlg.h"
#include "sms/SMSSignatureDlg.h"
#include "sms/core/SMSFolderFile.h"
#include "sms/core/SMSKeywords.h"

#include <QAction>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QTranslator>

#include "app/StoreFrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/ShutdownSignal.h"
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

CMainApp* g_app = nullptr;

constexpr int kVersionMajor = 6;
constexpr int kVersionMinor = 0;
constexpr long kVersionBuild = 20110325;

// The framework's own boxes carry the application title.
void frameworkBox(const std::string& text) {
    showMessageBox(text, LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning);
}

using gbk::format;

// What keeps the data folder from taking a file, and where, for the user.
std::string dataFolderProblemText(int error, const fs::path& folder) {
    const std::string cause = writeFailureCause(error);
    return "数据文件夹无法写入(" + cause + "):\r\n" + gbkFromPath(folder) + "\r\n\r\n";
}

// What the user reads of a file the start refused to open, and what becomes
// of it.
std::string refusedFileText(RegularFileStatus status, const fs::path& file,
                            std::uint64_t maxBytes) {
    return regularFileRefusal(status, gbkFromPath(file), maxBytes) + "\r\n";
}

} // namespace

CMainApp* theApp() {
    return g_app;
}

std::string appVersionText() {
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d-b%ld", kVersionMajor, kVersionMinor, kVersionBuild);
    return text;
}

CMainApp::CMainApp(int& argc, char** argv) {
    if (!QApplication::instance()) {
        useChineseLocale();
        m_ownApp = std::make_unique<QApplication>(argc, argv);
    }
}

CMainApp::~CMainApp() {
    if (g_app == this)
        g_app = nullptr;
    delete m_mainWindow.data();
    m_progress.reset();
    m_collator.reset();
}

fs::path CMainApp::ProgramFolder() const {
    return fs::path(QCoreApplication::applicationDirPath().toStdString());
}

namespace {

// qtbase_zh_CN lacks the texts of the file list's type column.
class QtChineseTranslation : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        if (!text.isEmpty() || qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return text;
        if (qstrcmp(source, "Folder") == 0 || qstrcmp(source, "File Folder") == 0)
            return QStringLiteral("文件夹");
        if (qstrcmp(source, "Drive") == 0)
            return QStringLiteral("驱动器");
        return text;
    }
};

} // namespace

std::unique_ptr<QTranslator> installQtTranslation(const QString& folder) {
    std::unique_ptr<QTranslator> translator = std::make_unique<QtChineseTranslation>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder) ||
        !QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}

void useChineseLocale() {
    // Only Qt reads the locale from these here: the C library has taken the
    // desktop's own before, and children started later get it back.
    const char* const names[] = {"LC_ALL", "LANGUAGE"};
    std::optional<QByteArray> desktop[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i)
        if (qEnvironmentVariableIsSet(names[i]))
            desktop[i] = qgetenv(names[i]);
    qputenv("LC_ALL", "zh_CN.UTF-8");
    qputenv("LANGUAGE", "zh_CN");
    (void)QLocale::system();
    for (size_t i = 0; i < std::size(names); ++i) {
        if (desktop[i])
            qputenv(names[i], *desktop[i]);
        else
            qunsetenv(names[i]);
    }
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

int CMainApp::InitInstance() {
    if (!StartSockets()) {
        frameworkBox(LoadResString(IDS_SOCKETS_INIT_FAILED));
        return 0;
    }
    g_app = this;
    QCoreApplication::setOrganizationName(QString::fromLatin1(CAppProfile::vendorKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(CAppProfile::profileName));

    m_qtTranslation = installQtTranslation(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Dialogs and message boxes share one light lavender background and
    // every window one font.
    installDialogLook();
    // Every window, the tray icon among them, starts from the program's icon.
    QApplication::setWindowIcon(LoadResIcon(IDI_APPTRAY));
    m_menuOptions = std::make_unique<CMenuOptions>();
    m_ownerModal = std::make_unique<COwnerModalDialogs>();
    m_menuOnRelease = std::make_unique<CContextMenuOnRelease>();

    m_collator = std::make_unique<CTextCollator>();
    m_progress = std::make_unique<CStartupProgressDlg>();
    m_progress->SetStep(CStartupProgressDlg::Upper, 1);
    m_progress->SetStep(CStartupProgressDlg::Lower, 1);
    ResetState();

    const fs::path dataFolder = findDataFolder(ProgramFolder());
    std::error_code ec;
    privatefiles::makeFolder(dataFolder, ec);
    if (dataFolder.empty() || !fs::is_directory(dataFolder, ec)) {
        showMessageBox("获取当前文件夹名称时出错!", "提示");
        return 0;
    }
    m_session.paths() = buildAppPaths(dataFolder);
    // A card without a photo shows this picture; a read-only folder only
    // leaves the photo pane empty.
    installDefaultPhoto(dataFolder);

    // The command line is not read: a start from an exchange file's "-va
    // FILE" is a plain start, and the file is not opened.
    m_instance = std::make_unique<CSingleInstance>();
    const CSingleInstance::Result held = m_instance->tryAcquire(dataFolder);
    if (held == CSingleInstance::Result::HeldByOther) {
        // Above the other instance's window, whose login dialog stays on top.
        showTopmostMessageBox(m_instance->otherStage() == CSingleInstance::Stage::Login
                                  ? "Velmoran已处于登录状态,不允许重复运行!!!"
                                  : "Velmoran已处于运行状态,不允许重复运行!!!",
                              LoadResString(AFX_IDS_APP_TITLE), msgbox::Icon::Warning);
        // The box first, then the other window.
        m_instance->askOtherForward();
        m_instance.reset();
        return 0;
    }
    // A full or read-only data folder is no second instance, and the start
    // goes on without a word: each save that fails says so itself. A lock
    // file that is no file is named; without any lock the start ends.
    const int error = m_instance->folderError();
    const bool stop = held == CSingleInstance::Result::Failed;
    if (stop || !m_instance->refusedLocks().empty()) {
        std::string text = stop && error ? dataFolderProblemText(error, dataFolder) : std::string();
        for (const CSingleInstance::RefusedLock& lock : m_instance->refusedLocks())
            text += refusedFileText(lock.status, lock.file, CSingleInstance::kMaxLockBytes);
        frameworkBox(text + (stop ? "Velmoran无法运行." : "Velmoran可以运行,该文件保持不变."));
        if (stop) {
            m_instance.reset();
            return 0;
        }
    }
    // Writes that a kill or a crash cut short leave their temporary files;
    // this instance is the only one now, so those of earlier runs can go.
    // Their files were last written before the lock was taken, and every
    // write of this run after it.
    const auto started = m_instance->lockedAt();
    // A move of SMS messages cut between its two files is put right first:
    // finishing it takes the source's new content, one of those files.
    finishCutSMSMove(m_session.paths().smsFolder);
    removeStaleWriteFiles(m_session.paths(), started);
    removeStaleTemporaryFiles(smsKeywordFilePath().parent_path(), started,
                              smsKeywordFilePath().filename().string());
    CAppProfile::removeStaleWriteFiles(started);
    connect(m_instance.get(), &CSingleInstance::raiseRequested, this,
            &CMainApp::bringFrontWindowForward);

    if (const CAppProfile::Refusal refused = CAppProfile::check();
        refused.status != RegularFileStatus::Ok)
        frameworkBox(refusedFileText(refused.status, refused.file, CAppProfile::maxFileBytes) +
                     "本次运行使用默认的窗口位置和列表布局,其修改不会保存,该文件保持不变.");
    CAppProfile profile;
    profile.writeString("SYS", "Version", appVersionText());
    profile.writePath("SYS", "Path", QString::fromStdString(dataFolder.string()));

    LoadSettings();

    m_instance->setStage(CSingleInstance::Stage::Login);
    if (!OpenCardStore())
        return 0;

    SetupShellIntegration();

    if (!CreateMainFrame())
        return 0;
    m_instance->setStage(CSingleInstance::Stage::Main);
    SetFrontWindow(m_mainWindow);
    return 1;
}

shell::Target CMainApp::ShellTarget() const {
    const fs::path& data = m_session.paths().dataFolder;
    const fs::path usual = defaultDataFolder(ProgramFolder());
    std::error_code ec;
    const bool same =
        data.lexically_normal() == usual.lexically_normal() || fs::equivalent(data, usual, ec);
    return {fs::path(QCoreApplication::applicationFilePath().toStdString()), data, !same};
}

int CMainApp::ExitInstance() {
    if (m_loggedIn == 1) {
        SaveCardStore(StoreSaveMoment::AtExit);
        SaveSettings();
    }
    if (m_progress)
        m_progress->hide();
    m_progress.reset();
    m_instance.reset();
    return 0;
}

int CMainApp::Run() {
    int code = 0;
    if (InitInstance())
        code = QApplication::exec();
    const int exitCode = ExitInstance();
    return code != 0 ? code : exitCode;
}

// Equal texts give -1, as the first of two equal items: a sort needing a
// strict order cannot take this unchanged.
int CMainApp::CompareText(const std::string& a, const std::string& b) const {
    if (&a == &b)
        return 0;
    const int order = m_collator ? m_collator->compare(a, b) : a.compare(b);
    return order <= 0 ? -1 : 1;
}

int CMainApp::ResetState() {
    m_session.ResetState();
    return 1;
}

void CMainApp::OnAppAbout() {
    CAboutDlg about(format("关于[%s]", "Velmoran"), m_mainWindow);
    about.SetNotes(std::string("  本软件特点: 绿色软件,自由软件.\r\n") +
                   "  免费使用,长期升级. 无须安装,可随意移动文件夹.\r\n");
    about.SetTitle(std::string("Velmoran") + " " + "Velmoran");
    about.SetVersion(std::string("版本: ") + appVersionText());
    about.exec();
}

bool CMainApp::OnCommand(int id) {
    switch (id) {
    case ID_APP_ABOUT: OnAppAbout(); return true;
    case ID_FILE_PRINT_SETUP: {
        // The printer is chosen here, its paper and margins under Properties;
        // OK keeps them for the next print and prints nothing.
        QPrintDialog dialog(Printer(), m_mainWindow);
        dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                ok->setText(toQString("确定"));
        dialog.exec();
        return true;
    }
    default: return false;
    }
}

int CMainApp::LoadSettings() {
    return m_session.LoadSettings();
}

int CMainApp::SaveSettings() {
    // A failed write has asked whether to retry; given up, the caller goes
    // on as after a success.
    m_session.SaveSettings();
    return 1;
}

int CMainApp::OpenCardStore() {
    if (!m_session.Open([this](QWidget* window) { SetFrontWindow(window); }))
        return 0;
    m_loggedIn = 1;
    return 1;
}

int CMainApp::SaveCardStore(StoreSaveMoment moment) {
    // A failed save has asked whether to retry; given up, its callers go on
    // as after a success (the exit ends, the save command saves the
    // settings), and the cards stay in memory for the next save.
    m_session.Save(moment);
    return 1;
}

int CMainApp::ChangeLocalUser() {
    return m_session.ChangeUser(MainWindow());
}

int CMainApp::SetupShellIntegration() {
    const CAppSettings& s = m_session.settings();
    const shell::Target target = ShellTarget();
    // The desktop's own files are read before anything here is checked: one
    // that is no file is named, and what needs it is left as it is.
    const auto refused = [](const fs::path& file) {
        const RegularFileStatus status = shell::desktopFileStatus(file);
        return status == RegularFileStatus::Ok
                   ? std::string()
                   : refusedFileText(status, file, shell::kMaxDesktopFileBytes);
    };
    // Named only with the desktop shortcut's failure: a step switched off
    // reports nothing.
    const std::string dirs = refused(shell::userDirsFile());
    shell::RemoveDesktopShortcut("VelmoranII");
    shell::RemoveQuickLaunchShortcut("VelmoranII");
    // The browser toolbar button has no counterpart here: its switch is kept
    // and does nothing.
    struct Step {
        int on;
        std::function<shell::Outcome()> run;
        const char* failed;
        std::string why = {};
    } steps[] = {
        {s.IfCreateShortcutLink2Desktop,
         [&] { return shell::CreateDesktopShortcut(target, "Velmoran"); },
         "在桌面创建快捷方式失败,可在菜单[设置]-[选项]中取消创建.\n对本软件所有功能没有任何影响,"
         "请放心使用!",
         dirs},
        {s.IfCreateShortcutLink2Taskbar,
         [&] { return shell::CreateQuickLaunchShortcut(target, "Velmoran"); },
         "在任务条创建快捷方式失败,可在菜单[设置]-[选项]中取消创建.\n对本软件所有功能没有任何影响,"
         "请放心使用!"},
        {s.IfAutoStart, [&] { return shell::AddAutoStart(target, "Velmoran"); },
         "创建自动启动方式失败,可在菜单[设置]-[选项]中取消创建.\n对本软件所有功能没有任何影响,"
         "请放心使用!"},
        {s.IfRegisterVMXFileType, [&] { return shell::RegisterVMXFileType(target, "Velmoran"); },
         "注册VMX文件类型失败,可在菜单[设置]-[选项]中取消注册.\n对本软件所有功能没有任何影响,"
         "请放心使用!",
         refused(shell::mimeAppsList())},
    };
    for (const Step& step : steps)
        if (step.on && step.run() != shell::Outcome::Ok)
            frameworkBox(step.why + step.failed);
    return 1;
}

bool CMainApp::CreateMainFrame() {
    CAppSettings& s = m_session.settings();
    m_frameSettings.operateOnClose = s.OperateOnClose;
    m_frameSettings.ifPromptOnExit = s.IfPromptOnExit;
    m_frameSettings.interval4AutoSave = s.Interval4AutoSave;
    m_frameSettings.windowState = 2;
    m_frameSettings.navPane[0] = s.persNavPane;
    m_frameSettings.navPane[1] = s.unitNavPane;
    m_frameSettings.navPane[2] = s.smsNavPane;
    m_frameSettings.detailPane[0] = s.persDetailPane;
    m_frameSettings.detailPane[1] = s.unitDetailPane;
    m_frameSettings.findTextList = m_session.settingsStore().list(VL::FindTextList).items;
    FrameHost host = storeFrameHost(m_session);
    host.about = [this] { OnCommand(ID_APP_ABOUT); };
    host.printSetup = [this] { OnCommand(ID_FILE_PRINT_SETUP); };
    host.beforeClose = [this] {
        CAppSettings& settings = m_session.settings();
        settings.OperateOnClose = m_frameSettings.operateOnClose;
        settings.windowState = m_frameSettings.windowState;
        settings.persNavPane = m_frameSettings.navPane[0];
        settings.unitNavPane = m_frameSettings.navPane[1];
        settings.smsNavPane = m_frameSettings.navPane[2];
        settings.persDetailPane = m_frameSettings.detailPane[0];
        settings.unitDetailPane = m_frameSettings.detailPane[1];
        m_session.settingsStore().list(VL::FindTextList).items = m_frameSettings.findTextList;
    };
    host.confirmExit = [this] {
        CExitDlg dlg(format("谢谢使用[%s]:", "Velmoran"), m_mainWindow);
        dlg.SetQuestion(format("您确认要退出[%s]吗?", "Velmoran"));
        return dlg.exec() == QDialog::Accepted;
    };
    host.saveAtSessionEnd = [this] { SaveCardStore(StoreSaveMoment::AtExit); };
    // Every event loop ends, a dialog's too; Run then saves as at any exit.
    host.endProgram = [] { QCoreApplication::exit(0); };
    host.saveAll = [this] {
        SaveCardStore(StoreSaveMoment::WhileRunning);
        SaveSettings();
    };
    host.saveStore = [this] { SaveCardStore(StoreSaveMoment::WhileRunning); };
    host.changeLocalUser = [this] { ChangeLocalUser(); };
    host.regionSettings = [this] {
        CSettingsStore& store = m_session.settingsStore();
        C3LArrayDlg dlg("修改地区分类:", 3, store.regions, store.regionsModified,
                        m_session.paths().defaultsPath, nullptr);
        dlg.DoModal();
    };
    {
        SmsComposeContext& c = host.sms.compose;
        c.pers = &m_session.persCards();
        c.unit = &m_session.unitCards();
        c.settings = &m_session.settings();
        c.header = &m_session.header();
        c.gateway = defaultSmsGatewaySettings(m_session.paths().defaultsPath);
        c.keywordSource = defaultSmsKeywordSource(m_session.settingsStore().messageHost);
        c.loadKeywords = [this] {
            CSettingsStore& st = m_session.settingsStore();
            return SmsKeywordState{st.smsKeywordUptTime, st.smsKeywordVer,
                                   st.list(VL::SMSKeyword).items};
        };
        c.storeKeywords = [this](const SmsKeywordState& k) {
            CSettingsStore& st = m_session.settingsStore();
            st.smsKeywordUptTime = k.uptTime;
            st.smsKeywordVer = k.ver;
            st.list(VL::SMSKeyword).items = k.words;
        };
        // The registration lives in the store's header and is written with
        // the store's next save; the signature is a setting, written with the
        // next save of the settings. Both are written at exit.
        c.registerAccount = [this](QWidget* parent) {
            return runSMSRegistration(m_session.header(), parent) == IDOK;
        };
        c.configureSignature = [this](QWidget* parent) {
            const auto& mobile = m_session.header().smsMobile;
            CSMSSignatureDlg dialog(
                m_session.settings(), *m_session.persCards().GetOwnCard(),
                std::string(mobile.begin(), std::find(mobile.begin(), mobile.end(), '\0')), parent);
            return dialog.DoModal() == IDOK;
        };
    }
    host.files.saveFolders = [this](unsigned sections) { m_session.SaveFolderSettings(sections); };
    host.files.shellTarget = ShellTarget();
    host.files.printer = Printer();
    RestoreContext& restore = host.files.restore;
    restore.beginProgress = [this](const std::string& caption, int count) {
        m_progress->setWindowTitle(toQString(caption));
        m_progress->SetRange(CStartupProgressDlg::Upper, 0, count);
        m_progress->SetPos(CStartupProgressDlg::Upper, 0);
        m_progress->show();
    };
    restore.stepProgress = [this] { m_progress->StepIt(CStartupProgressDlg::Upper); };
    restore.endProgress = [this] { m_progress->hide(); };
    host.cards.progress = m_progress->AsWorkProgress();
    host.writeStore = [this](const fs::path& path) {
        // Only a store that was opened is written: never an empty one over it.
        if (m_loggedIn != 1)
            return StoreWrite(static_cast<int>(SaveCode::CannotCreate));
        const int code = m_session.WriteTo(path);
        StoreWrite written(code, code < 0 ? m_session.LastWriteFailure() : std::string());
        written.note = m_session.LastWriteNote();
        return written;
    };
    // Until the navigation trees choose, a start lists every card.
    showAllCards(m_session.persCards(), m_session.unitCards());
    // The splash follows the building of the workspace, which owns it, page
    // by page, each text shown for a while before the next page is built.
    auto splash = std::make_shared<QPointer<CSplashWnd>>();
    host.buildSplash.open = [splash](QWidget* workspace) {
        *splash = new CSplashWnd(workspace, IDB_SPLASH);
    };
    host.buildSplash.step = [this, splash](const std::string& text, int ms) {
        if (!*splash)
            return;
        (*splash)->SetText(text);
        PauseSplash(**splash, ms);
    };
    host.buildSplash.close = [splash] { delete splash->data(); };
    auto* frame = new CMainFrame(m_frameSettings, std::move(host));
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    frame->setWindowIcon(LoadResIcon(IDI_MAINFRAME));
    frame->setFont(dialogFont());
    installTerminationHandler([frame = QPointer<CMainFrame>(frame)] {
        if (frame)
            frame->closeForShutdown();
    });
    m_mainWindow = frame;

    // Maximised the first time; afterwards as the user left it.
    if (frame->hasSavedPlacement())
        frame->show();
    else
        frame->showMaximized();
    return true;
}

void CMainApp::PauseSplash(CSplashWnd& splash, int ms) {
    splash.Pause(ms);
}

QPrinter* CMainApp::Printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>();
    return m_printer.get();
}

void CMainApp::SetFrontWindow(QWidget* window) {
    m_frontWindow = window;
}

void CMainApp::bringFrontWindowForward() {
    QWidget* window = m_frontWindow ? m_frontWindow.data() : m_mainWindow.data();
    if (!window)
        return;
    // In its normal state: a minimised or maximised window is restored.
    window->showNormal();
    window->raise();
    window->activateWindow();
}
