#include "mainframe/FileCommands.h"

#include "lists/SMSListView.h"

#include "Pallix/src/GbkText.h"
#include "data/ServerMessage.h"
#include "data/SettingsStore.h"
#include "lists/CardListView.h"
#include "lists/SMSListView.h"
#include "mainframe/ListPrintout.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/OptionListsDlg.h"
#include "mainframe/OptionsSheet.h"
#include "panes/GridWnd.h"
#include "platform/GbkPath.h"
#include "platform/ProgramLauncher.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"
#include "res/CommandIds.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTableView>

#include <algorithm>

namespace fs = std::filesystem;
using gbk::format;

namespace {

constexpr const char* kProduct = "Velmoran";

std::string native(const fs::path& path) {
    return gbkFromPath(path);
}

// The progress of laying out or printing a long list, with Cancel. It shows
// only when the work lasts; the work runs on the window thread, so the
// dialog is updated (and its Cancel button heard) a few times a second.
class PrintProgress {
public:
    PrintProgress(QWidget* parent, const char* label) : m_dialog(parent) {
        m_dialog.setObjectName(QStringLiteral("printProgress"));
        m_dialog.setWindowTitle(toQString("请稍候"));
        m_dialog.setLabelText(toQString(label));
        m_dialog.setCancelButtonText(toQString("取消"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setRange(0, kSteps);
        m_dialog.setMinimumDuration(kShowAfterMs);
        m_dialog.setValue(0);
        // Escape that reaches the dialog while it is not the active window
        // only hides it: a progress put away stops the work as 取消 does.
        QObject::connect(&m_dialog, &QDialog::rejected, &m_dialog, &QProgressDialog::cancel);
        m_sinceUpdate.start();
    }
    CListPrintout::Progress callback() {
        return [this](long long done, long long total) {
            if (m_sinceUpdate.elapsed() >= kUpdateMs) {
                m_sinceUpdate.restart();
                // Within the range, past 0: the value that lets the dialog show.
                m_dialog.setValue(total > 0 ? static_cast<int>(std::clamp<long long>(
                                                  done * kSteps / total, 1, kSteps - 1))
                                            : 1);
            }
            return !m_dialog.wasCanceled();
        };
    }

private:
    static constexpr int kSteps = 1000;
    static constexpr int kShowAfterMs = 200;
    static constexpr int kUpdateMs = 40;
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceUpdate;
};

} // namespace

CFileCommands::CFileCommands(CommandHost& host, FileCommandData data)
    : m_host(host), m_data(std::move(data)) {
    if (!m_data.startProgram)
        m_data.startProgram = launcher::startProgram;
}

CFileCommands::~CFileCommands() = default;

std::vector<Command> CFileCommands::commands() {
    std::vector<Command> list = {
        {ID_BACKUP_ALL, [this] { OnBackupAll(); }, {}},
        {ID_RESTORE_ALL, [this] { OnRestoreAll(); }, {}},
        {ID_FILE_PRINT, [this] { OnFilePrint(); }, {}},
        {ID_OPTION_LISTS, [this] { OnOptionLists(); }, {}},
        {ID_PERS_FOLDER_SETTINGS, [this] { OnFolderSettings(); }, {}},
        {ID_UNIT_FOLDER_SETTINGS, [this] { OnFolderSettings(); }, {}},
        {ID_SYSTEM_OPTIONS, [this] { OnSystemOptions(); }, {}},
        {ID_HELP_TOPICS, [this] { OnHelpTopics(); }, {}},
    };
    for (int id : {ID_HELP_FAQ, ID_VISIT_HOME_PAGE, ID_VISIT_TUTORIAL})
        list.push_back({id, [this, id] { OnWebPage(id); }, {}});
    for (int id : {ID_TOOL_TAX_CALCULATOR, ID_TOOL_MORTGAGE_CALCULATOR,
                   ID_TOOL_PROGRAMMABLE_CALCULATOR, ID_TOOL_PASSWORD_VIEWER})
        list.push_back({id, [this, id] { OnTool(id); }, {}});
    return list;
}

void CFileCommands::OnBackupAll() {
    const std::time_t now = m_host.now();
    std::tm tm{};
    localtime_r(&now, &tm);
    char name[64];
    std::strftime(name, sizeof name, "Velmoran_%y%m%d_%H%M%S.VD2", &tm);
    const fs::path path = m_data.backupFolder / name;
    StoreWrite written;
    {
        auto guard = m_host.busy();
        written = m_host.writeStore(path);
    }
    // Cards cut to fit the store are cut in memory too: the user hears of
    // it whether the file was written or not.
    const std::string note = written.note.empty() ? std::string() : "\n" + written.note;
    if (written.code < 1)
        showMessageBox(format("备份名片失败[%d]!", written.code) + note, "提示",
                       msgbox::Icon::Critical, msgbox::Buttons::Ok, 0, m_host.dialogParent());
    else
        showMessageBox(format("备份所有个人/单位名片成功!\n[%s]", native(path).c_str()) + note,
                       "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, m_host.dialogParent());
}

void CFileCommands::OnRestoreAll() {
    RestoreContext ctx = m_data.restore;
    ctx.sources = m_host.pickerSources();
    ctx.clearLists = [this] {
        // The rows named the cards just replaced.
        m_host.cardView(0).RemoveAllRows();
        m_host.cardView(1).RemoveAllRows();
    };
    {
        // No timer may write the store while its cards are being replaced.
        auto guard = m_host.busy();
        CRestoreBackupDlg dlg(std::move(ctx), m_host.dialogParent());
        if (dlg.DoModal() != QDialog::Accepted)
            return;
    }
    // The restored cards show at once, as the chosen folder or node selects
    // them: an empty list beside the counts of the status bar reads as a
    // restore that lost every card.
    m_host.showSelectedNode(0);
    m_host.showSelectedNode(1);
}

QPrinter& CFileCommands::printer() {
    if (m_data.printer)
        return *m_data.printer;
    if (!m_ownPrinter)
        m_ownPrinter = std::make_unique<QPrinter>();
    return *m_ownPrinter;
}

void CFileCommands::OnFilePrint() {
    CMainWorkspaceWnd* ws = m_host.workspace();
    const int page = ws ? ws->currentIndex() : -1;
    QTableView* view = nullptr;
    if (page == 0)
        view = ws->persListView()->grid();
    else if (page == 1)
        view = ws->unitListView()->grid();
    else if (page == 2 && ws->smsListView())
        view = ws->smsListView()->grid();
    if (!view || !view->model())
        return;
    CListPrintout printout(*view->model(), printedColumns(*view->horizontalHeader()),
                           m_host.dialogParent()->windowTitle());
    // No timer may change the cards while the list is laid out and printed.
    auto guard = m_host.busy();
    // The page set up under File > Print set-up; what is changed in the
    // preview stays for the next print too. A long list is laid out under a
    // progress with Cancel before the preview opens; cancelled, it never opens.
    QPrinter& target = printer();
    {
        PrintProgress progress(m_host.dialogParent(), "正在排版打印的列表...");
        printout.setProgress(progress.callback());
        if (!printout.layout(target, target.pageRect(QPrinter::DevicePixel).size()))
            return;
    }
    QPrintPreviewDialog preview(&target, m_host.dialogParent());
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&printout, &preview](QPrinter* printing) {
                         PrintProgress progress(&preview, "正在打印列表...");
                         printout.setProgress(progress.callback());
                         // Pages cancelled in the preview leave no half preview;
                         // it is asked for them while it opens, so it closes
                         // once it is open.
                         if (printout.print(*printing) < 0)
                             QMetaObject::invokeMethod(&preview, &QDialog::reject,
                                                       Qt::QueuedConnection);
                         printout.setProgress({});
                     });
    preview.exec();
}

void CFileCommands::OnOptionLists() {
    COptionListsDlg dlg(*m_data.settings, m_data.defaultsPath, m_host.dialogParent());
    dlg.DoModal();
}

void CFileCommands::OnFolderSettings() {
    showMessageBox("该功能已升级,请在文件夹窗口中,使用鼠标右键菜单进行设置!", "提示",
                   msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, m_host.dialogParent());
}

void CFileCommands::OnSystemOptions() {
    CAppSettings& s = m_data.settings->settings;
    FrameSettings& live = m_host.frameSettings();
    CSheetOptions sheet("选项", m_host.dialogParent(), 0);
    CPageOptionsGeneral& g = sheet.m_pageGeneral;
    // The frame keeps the close rule, the exit prompt and the auto-save
    // interval of the run; the sheet starts from them.
    g.m_closeAction = live.operateOnClose;
    g.m_desktopShortcut = s.IfCreateShortcutLink2Desktop;
    g.m_browserButton = s.IfCreateShortcutLink2IE;
    g.m_quickLaunch = s.IfCreateShortcutLink2Taskbar;
    g.m_registerVmx = s.IfRegisterVMXFileType;
    g.m_autoStart = s.IfAutoStart;
    g.m_rememberName = s.rememberName;
    g.m_promptOnExit = live.ifPromptOnExit;
    CPageOptionsCardinfo& c = sheet.m_pageCardinfo;
    c.m_backupNotice = s.IfShowWhenAutoSave;
    c.m_minutes = static_cast<unsigned>(live.interval4AutoSave);
    c.m_days = static_cast<unsigned>(s.Interval4CardStatusNew2Old);
    c.m_subfolders = s.IfShowSubfolder4FolderTree;
    c.m_columnsPlace = s.From4CardColumnInfo;
    CPageOptionsClassinfo& k = sheet.m_pageClassinfo;
    for (int i = 0; i < 3; ++i) {
        k.m_persClass[i] = s.PersMyClass[i];
        k.m_unitClass[i] = s.UnitMyClass[i];
    }
    if (sheet.DoModal() != QDialog::Accepted)
        return;

    s.OperateOnClose = live.operateOnClose = g.m_closeAction;
    s.IfCreateShortcutLink2Desktop = g.m_desktopShortcut;
    s.IfCreateShortcutLink2IE = g.m_browserButton;
    s.IfCreateShortcutLink2Taskbar = g.m_quickLaunch;
    s.IfRegisterVMXFileType = g.m_registerVmx;
    s.IfAutoStart = g.m_autoStart;
    s.rememberName = g.m_rememberName;
    s.IfPromptOnExit = live.ifPromptOnExit = g.m_promptOnExit;
    s.IfShowWhenAutoSave = c.m_backupNotice;
    s.Interval4AutoSave = static_cast<int>(c.m_minutes);
    s.Interval4CardStatusNew2Old = static_cast<int>(c.m_days);
    s.IfShowSubfolder4FolderTree = c.m_subfolders;
    s.From4CardColumnInfo = c.m_columnsPlace;
    for (int i = 0; i < 3; ++i) {
        auto named = [i](const std::string& text) {
            const std::string t = gbk::trim(text);
            return t.empty() ? format("自定义分类%d", i + 1) : t;
        };
        s.PersMyClass[i] = named(k.m_persClass[i]);
        s.UnitMyClass[i] = named(k.m_unitClass[i]);
    }
    // Written with the next save or at exit.
    m_host.SetAutoSaveInterval(s.Interval4AutoSave);

    if (s.IfAutoStart != 0) {
        if (shell::AddAutoStart(m_data.shellTarget, kProduct) != shell::Outcome::Ok)
            showMessageBox("创建自动启动方式失败!", kProduct, msgbox::Icon::Warning,
                           msgbox::Buttons::Ok, 0, m_host.dialogParent());
    } else if (shell::RemoveAutoStart(kProduct) != shell::Outcome::Ok) {
        showMessageBox("删除自动启动方式失败!", kProduct, msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, m_host.dialogParent());
    }
}

void CFileCommands::OnHelpTopics() {
    const fs::path help = m_data.dataFolder / "Velmoran.CHM";
    std::error_code ec;
    if (!fs::is_regular_file(help, ec)) {
        showMessageBox(format("帮助文件不存在!\n[%s]", native(help).c_str()), "提示",
                       msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, m_host.dialogParent());
        return;
    }
    shellopen::openUrl(QUrl::fromLocalFile(QString::fromStdString(help.string())));
}

std::string CFileCommands::webPageOf(const std::string& host, int id) {
    const std::string home = servermsg::homePage(host);
    if (home.empty())
        return {};
    switch (id) {
    case ID_HELP_FAQ: return home + "faq.html";
    case ID_VISIT_TUTORIAL: return home + "tutorial.html";
    default: return home;
    }
}

void CFileCommands::OnWebPage(int id) {
    const std::string page = webPageOf(m_data.settings ? m_data.settings->messageHost : "", id);
    // Without a host the command does nothing; the web-page commands report
    // nothing either way.
    if (page.empty())
        return;
    shellopen::openWebAddress(page);
}

std::string CFileCommands::toolFileOf(int id) {
    switch (id) {
    case ID_TOOL_TAX_CALCULATOR: return "TaxCalculator";
    case ID_TOOL_MORTGAGE_CALCULATOR: return "MortgageCalculator";
    case ID_TOOL_PROGRAMMABLE_CALCULATOR: return "ProgCalculator";
    default: return "PasswordViewer";
    }
}

std::string CFileCommands::toolFailureText(int result, const std::string& path) {
    if (result > 32)
        return {};
    switch (result) {
    case 2: return format("文件[%s]不存在!", path.c_str());
    case 3: return format("目录[%s]不存在!", path.c_str());
    case 5: return format("文件[%s]拒绝访问!", path.c_str());
    case 11: return format("文件[%s]格式不对!", path.c_str());
    default: return format("未知错误[%s]!", path.c_str());
    }
}

void CFileCommands::OnTool(int id) {
    const fs::path path = m_data.dataFolder / toolFileOf(id);
    const std::string failure = toolFailureText(m_data.startProgram(path), native(path));
    if (!failure.empty())
        showMessageBox(failure, "错误", msgbox::Icon::Critical, msgbox::Buttons::Ok, 0,
                       m_host.dialogParent());
}
