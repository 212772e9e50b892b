/*
 * Runs the File menu's card imports from CSV and TXT files, exports selected personal cards to
 * Outlook, and imports Outlook and MSN contacts. commands() binds each command to a handler. The
 * file imports ask for a path through askOpenFile and fill a temporary list with the import
 * wizard. Every import then goes through confirmAndAdd, which shows the confirmation sheet and,
 * under the host's busy guard, adds the confirmed cards to the open collections. Each import ends
 * with a message box that gives the counts added.
 */
#include "mainframe/ImportCommands.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "edit/CardImportSheet.h"
#include "exchange/ContactExchange.h"
#include "exchange/ImportMapping.h"
#include "exchange/ImportPersSheet.h"
#include "lists/CardListView.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/CardSelection.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "platform/GbkPath.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "res/CommandIds.h"
#include "res/ResStrings.h"
#include "res/resource.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>

// What the CSV and the TXT import differ in.
struct CImportCommands::TextFormat {
    // filter goes to the open dialog, the two captions are picked by the current page, family is
    // copied into the wizard's m_formatFamily, source is passed to addImportedCards, and done is a
    // printf format taking the file name and the personal and unit counts added.
    const char* filter;
    const char* persCaption;
    const char* unitCaption;
    const char* confirmCaption;
    int family;
    const char* source;
    const char* done;
};

namespace {

const CImportCommands::TextFormat kCsvImport{
    "CSV名片文件(*.CSV)",
    "导入CSV格式名片: 个人名片",
    "导入CSV格式名片: 单位名片",
    "请确认导入的名片记录: CSV格式",
    kImportCsv,
    kSourceCsvImport,
    "CSV格式名片导入: 文件名=[%s],个人名片=[%d],单位名片=[%d]!"};

// Unlike the CSV format, the TXT format hands the wizard 0 as its format family.
const CImportCommands::TextFormat kTxtImport{
    "TXT名片文件(*.TXT)",
    "导入TXT格式名片: 个人名片",
    "导入TXT格式名片: 单位名片",
    "请确认导入的名片记录: TXT格式",
    0,
    kSourceTxtImport,
    "TXT格式名片导入: 文件名=[%s],个人名片=[%d],单位名片=[%d]!"};

// The boxes without a caption of their own carry the program's title.
void tellUntitled(const std::string& text, QWidget* parent,
                  msgbox::Icon icon = msgbox::Icon::None) {
    showMessageBox(text, LoadResString(AFX_IDS_APP_TITLE), icon, msgbox::Buttons::Ok, 0, parent);
}

// Completion messages share the fixed caption and the information icon, unlike tellUntitled's
// program title.
void tellDone(const std::string& text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::Information, msgbox::Buttons::Ok, 0, parent);
}

// The code is cast to uint32_t before widening, so %08lx prints its 32-bit pattern in eight hex
// digits rather than a sign-extended value.
std::string outlookCreateFailed(automation::HResult code) {
    return gbk::format("创建对象Outlook.Application失败! (0x%08lx)",
                       static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
}

} // namespace

namespace {

// Runs the open dialog of an import; the chosen files, none on Cancel.
std::vector<std::filesystem::path> runImportFileDialog(const std::string& filter, bool many,
                                                       QWidget* parent) {
    // The dialog is modal and local to this call; only the paths it returns outlive it.
    CFileDialog dialog(parent);
    dialog.setWindowTitle(toQString("打开"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ReadOnly, true);
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(toQString(filter));
    // The name box starts with the kind's pattern ("*.CSV"), and a name typed
    // without an extension gets the kind's.
    const std::string kind = filedialogs::kindOfFilter(filter);
    dialog.setDefaultSuffix(toQString(kind));
    dialog.selectFile(toQString("*." + kind));
    filedialogs::addReadOnlyBox(dialog);
    std::vector<std::filesystem::path> files;
    // On rejection the vector stays empty. Each accepted name is converted with QFile::encodeName,
    // so the path holds the name's local 8-bit bytes.
    if (filedialogs::exec(dialog, kind) == QDialog::Accepted)
        for (const QString& file : dialog.selectedFiles())
            files.emplace_back(QFile::encodeName(file).toStdString());
    return files;
}

} // namespace

// The single-file form takes the first selected path, or none when the user cancels.
std::optional<std::filesystem::path> openImportFileDialog(const std::string& filter,
                                                          QWidget* parent) {
    std::vector<std::filesystem::path> files = runImportFileDialog(filter, false, parent);
    if (files.empty())
        return std::nullopt;
    return files.front();
}

std::vector<std::filesystem::path> openImportFilesDialog(const std::string& filter,
                                                         QWidget* parent) {
    return runImportFileDialog(filter, true, parent);
}

// askOpenFile starts as the real dialog; tests can replace it before any import runs.
CImportCommands::CImportCommands(CommandHost& host, CardCommandData data)
    : askOpenFile(openImportFileDialog), m_host(host), m_data(std::move(data)) {
}

CImportCommands::~CImportCommands() = default;

// The CSV and TXT imports are enabled on the card pages, while the Outlook and MSN commands are
// enabled only on page 0. The lambdas capture this, so the returned commands must not outlive the
// object.
std::vector<Command> CImportCommands::commands() {
    const auto cardPages = enabledOnCardPages(m_host);
    const auto persPage = enabledOnPage(m_host, 0);
    return {
        {ID_IMPORT_CSV, [this] { OnImportCSV(); }, cardPages},
        {ID_IMPORT_TXT, [this] { OnImportTXT(); }, cardPages},
        {ID_EXPORT_OUTLOOK, [this] { OnExportOutlook(); }, persPage},
        {ID_IMPORT_OUTLOOK, [this] { OnImportOutlook(); }, persPage},
        {ID_IMPORT_MESSENGER, [this] { OnImportMessenger(); }, persPage},
    };
}

void CImportCommands::OnImportCSV() {
    importText(kCsvImport);
}

void CImportCommands::OnImportTXT() {
    importText(kTxtImport);
}

// Returns without a word if either collection is missing or the current page is neither 0 nor 1.
void CImportCommands::importText(const TextFormat& format) {
    if (!m_data.pers || !m_data.unit)
        return;
    const int page = m_host.currentPage();
    if (page != 0 && page != 1)
        return;
    std::optional<std::filesystem::path> path = askOpenFile(format.filter, m_host.dialogParent());
    if (!path)
        return;

    // Both lists are built, but only the current page's list is given to the wizard. The other
    // stays empty, so confirmAndAdd adds nothing from it.
    CPersCardList pers;
    CUnitCardList unit;
    CImportPersSheet sheet(page == 0 ? format.persCaption : format.unitCaption,
                           m_host.dialogParent());
    sheet.m_formatFamily = format.family;
    sheet.SetCardKind(page);
    sheet.SetFileName(*path);
    sheet.fileReadSeen = importFileReadSeen;
    if (page == 0)
        sheet.m_persCardList = &pers;
    else
        sheet.m_unitCardList = &unit;
    // A file that is no regular file, too large, cut by a read error or not
    // in GBK or UTF-8 ends the import at its message, as a vCard import does:
    // the wizard would show part of the file or garbage and import it. One
    // that cannot be opened goes on with an empty preview, which says so.
    const ImportText& text = sheet.fileText();
    if ((!text.ok() && text.status != RegularFileStatus::CannotOpen) ||
        text.unreadable != UnreadableEncoding::None)
        return;
    // Cancelling the wizard leaves the store untouched.
    if (sheet.DoModal() != QDialog::Accepted)
        return;

    std::string shortened;
    // The confirmation sheet's mode follows the page: 11 for page 0, 21 for page 1.
    std::optional<std::pair<int, int>> added = confirmAndAdd(
        pers, unit, page == 0 ? 11 : 21, format.confirmCaption, format.source, shortened);
    if (!added)
        return;
    // The sheet's last reading is the field page's, which the cards came from.
    const std::string fileName = exactPathText(path->filename());
    // The message is the format's counts, the after-refresh note and the replaced-characters note.
    // The changed-file note is added only when the wizard saw the file change, and the
    // shortened-cards line comes last.
    tellDone(gbk::format(format.done, fileName.c_str(), added->first, added->second) +
                 kShownAfterRefresh + replacedCharactersNote(sheet.replacedCharacters()) +
                 (sheet.fileChange() != ReadChange::None
                      ? changedFileNote(fileName, sheet.fileChange())
                      : std::string()) +
                 shortened,
             m_host.dialogParent());
}

std::optional<std::pair<int, int>> CImportCommands::confirmAndAdd(CPersCardList& pers,
                                                                  CUnitCardList& unit, int mode,
                                                                  const std::string& caption,
                                                                  const char* source,
                                                                  std::string& shortened) {
    // The sheet gets both temporary lists and the mode, so one confirmation covers personal and
    // unit cards alike.
    CCardImportSheet sheet(caption, m_host.dialogParent(), 0, m_host.pickerSources());
    sheet.SetPersCardList(&pers);
    sheet.SetUnitCardList(&unit);
    sheet.SetMode(mode);
    if (sheet.DoModal() != QDialog::Accepted)
        return std::nullopt;

    // The guard lasts until return, so a timer's write cannot save the store between the two adds,
    // and ticks that came meanwhile run after both are done.
    auto guard = m_host.busy();
    ImportAddReport report;
    // The own card is included only when the page's flag is exactly 1.
    const int persAdded = addImportedCards(pers, sheet.persPage().m_bIncludeOwnCard == 1,
                                           sheet.m_strPersFolder, source, *m_data.pers, &report);
    const int unitAdded = addImportedCards(unit, sheet.unitPage().m_bIncludeOwnCard == 1,
                                           sheet.m_strUnitFolder, source, *m_data.unit, &report);
    // Both adds write into one report, so the note names the shortened cards of either list.
    shortened = shortenedCardsNote(report.shortened);
    return std::pair{persAdded, unitAdded};
}

// Exports the personal cards selected on page 0. With nothing selected, it asks for a selection
// and stops.
void CImportCommands::OnExportOutlook() {
    if (!m_data.pers)
        return;
    CardSelection sel = m_host.selection(0);
    if (sel.empty()) {
        showMessageBox("请选择个人名片(支持多选).", "提示", msgbox::Icon::None, msgbox::Buttons::Ok,
                       0, m_host.dialogParent());
        return;
    }
    // A creation failure shows the failing code. A non-empty report is shown as a warning instead
    // of the success message. Only a clean result reports the count.
    const ContactExchangeResult result =
        exportCardsToOutlook(createOutlook, *m_data.pers, sel.numbers);
    if (result.status == ContactExchangeResult::CreateFailed) {
        tellUntitled(outlookCreateFailed(result.createResult), m_host.dialogParent());
        return;
    }
    if (!result.report.empty()) {
        tellUntitled(result.report, m_host.dialogParent(), msgbox::Icon::Warning);
        return;
    }
    tellDone(gbk::format("名片导出成功: 个人名片=[%d]!", result.count), m_host.dialogParent());
}

// A non-empty report is shown as a warning but does not stop the import. If no cards were read,
// the method ends after that warning.
void CImportCommands::OnImportOutlook() {
    if (!m_data.pers)
        return;
    CPersCardList pers;
    const ContactExchangeResult result = readOutlookContacts(createOutlook, pers);
    if (result.status == ContactExchangeResult::CreateFailed) {
        tellUntitled(outlookCreateFailed(result.createResult), m_host.dialogParent());
        return;
    }
    if (result.status == ContactExchangeResult::NoContacts) {
        tellUntitled("Outlook中没有找到联系人!", m_host.dialogParent());
        return;
    }
    if (!result.report.empty())
        tellUntitled(result.report, m_host.dialogParent(), msgbox::Icon::Warning);
    if (pers.GetCount() == 0)
        return;
    CUnitCardList unit;
    std::string shortened;
    std::optional<std::pair<int, int>> added = confirmAndAdd(
        pers, unit, 11, "请确认导入的名片记录: Outlook 2002/2003", kSourceOutlookImport, shortened);
    if (!added)
        return;
    tellDone(gbk::format("Outlook 2002/2003名片导入: 个人名片=[%d]!", added->first) +
                 kShownAfterRefresh + shortened,
             m_host.dialogParent());
}

// Each failing status ends with its own message; only Done goes on.
void CImportCommands::OnImportMessenger() {
    if (!m_data.pers)
        return;
    CPersCardList pers;
    const ContactExchangeResult result = readMessengerContacts(createMessenger, pers);
    switch (result.status) {
    case ContactExchangeResult::CreateFailed:
        tellUntitled("MSN联系人名片导入: 创建MSN实例失败!", m_host.dialogParent());
        return;
    case ContactExchangeResult::NoCollection:
        tellUntitled("MSN联系人名片导入: 返回MSN联系人对象失败!", m_host.dialogParent());
        return;
    case ContactExchangeResult::NoContacts:
        tellUntitled("MSN联系人名片导入: 没有找到MSN联系人,或者MSN没有登录成功!",
                     m_host.dialogParent());
        return;
    case ContactExchangeResult::Done: break;
    }
    // A stopped read shows its report without an icon. The contacts read before the stop still go
    // to the confirmation sheet.
    if (result.stopped)
        tellUntitled(result.report, m_host.dialogParent());
    if (pers.GetCount() == 0)
        return;
    CUnitCardList unit;
    std::string shortened;
    std::optional<std::pair<int, int>> added = confirmAndAdd(
        pers, unit, 11, "请确认导入的名片记录: MSN联系人", kSourceMessengerImport, shortened);
    if (!added)
        return;
    // Only the personal count is reported, since the unit list was empty throughout.
    tellDone(gbk::format("MSN中联系人名片导入: 个人名片=[%d]!", added->first) + kShownAfterRefresh +
                 shortened,
             m_host.dialogParent());
}
