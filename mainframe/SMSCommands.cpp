/*
 * Runs the SMS commands of the main window: composing to the selected cards or from a stored
 * message, deleting and moving messages between folder files, finding cards by the numbers in
 * selected messages and messages by the numbers on selected cards, and opening pages on the
 * message host. The constructor completes the compose context with the workspace's tree and list,
 * and fills in default callbacks for those the caller left empty. commands() then maps each
 * command id to its handler and an enabling rule. PersSide and UnitSide give one template the
 * page, fields, texts and views of each card kind. Moves and deletes change the message files
 * first, and only then the collection and the rows, so a refused file write leaves the view as it
 * was.
 */
#include "mainframe/SMSCommands.h"

#include "Pallix/src/GbkText.h"
#include "data/AppSettings.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "data/DataHelpers.h"
#include "data/FolderPathList.h"
#include "data/PhoneNumbers.h"
#include "data/ServerMessage.h"
#include "data/ValueList.h"
#include "edit/CardImportPage.h"
#include "lists/CardListView.h"
#include "lists/SMSFolderTree.h"
#include "lists/SMSListView.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/CardSelection.h"
#include "mainframe/MainWorkspaceWnd.h"
#include "mainframe/MoveToDlg.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ShellOpen.h"
#include "res/CommandIds.h"
#include "res/ErrorBox.h"
#include "res/ResStrings.h"
#include "res/resource.h"
#include "sms/SMSNoticeDlg.h"
#include "sms/SMSRegisterDlg.h"
#include "sms/SMSSignature.h"
#include "sms/SMSSignatureDlg.h"
#include "sms/core/SMSFolderFile.h"

#include <QAction>

#include <unordered_set>

namespace {

// The limit on a find's selection; the texts that report it name 100 themselves, so a new value
// needs them changed too.
constexpr int kMaxFindSelection = 100;

// An information box with only OK, captioned as a hint.
void tell(const std::string& text, QWidget* parent, msgbox::Icon icon = msgbox::Icon::None) {
    showMessageBox(text, "提示", icon, msgbox::Buttons::Ok, 0, parent);
}

// True only when the user answers Yes; Yes is the default button.
bool confirm(const std::string& text, QWidget* parent) {
    return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          msgbox::IdYes, parent) == msgbox::IdYes;
}

// The traits of the personal cards: workspace page 0, the field ids, the texts told to the user,
// and accessors for the card list and its view. UnitSide gives the same for page 1.
struct PersSide {
    using List = CPersCardList;
    static constexpr int page = 0;
    static constexpr int fName = PF_NAME, fMobile = PF_MOBILE, fState = PF_STATE;
    static constexpr const char* none = "请选择个人名片(支持多选).";
    static constexpr const char* tooMany = "同时选中的个人名片个数(=%d)不能超过100!";
    static constexpr const char* noMobile = "所选个人名片中没有[移动电话],无法进行查找!";
    static constexpr const char* noneFound = "没有满足条件的个人名片!";
    static List* list(const SmsComposeContext& c) { return c.pers; }
    static CCardListView* view(CMainWorkspaceWnd& ws) { return ws.persListView(); }
};

struct UnitSide {
    using List = CUnitCardList;
    static constexpr int page = 1;
    static constexpr int fName = UF_NAME, fMobile = UF_MOBILE, fState = UF_STATE;
    static constexpr const char* none = "请选择单位名片(支持多选).";
    static constexpr const char* tooMany = "同时选中的单位名片个数(=%d)不能超过100!";
    static constexpr const char* noMobile = "所选单位名片中没有[移动电话],无法进行查找!";
    static constexpr const char* noneFound = "没有满足条件的单位名片!";
    static List* list(const SmsComposeContext& c) { return c.unit; }
    static CCardListView* view(CMainWorkspaceWnd& ws) { return ws.unitListView(); }
};

} // namespace

// The context gets the shared message collection, the workspace's folder tree and message list,
// and the run state. Each callback is filled in only when empty, so one the caller set is kept.
CSmsCommands::CSmsCommands(CommandHost& host, SmsCommandData data)
    : m_host(host), m_data(std::move(data)) {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    m_data.compose.sms = m_data.sms;
    m_data.compose.tree = ws.smsFolderTree();
    m_data.compose.view = ws.smsListView();
    SmsComposeContext& c = m_data.compose;
    c.run = &m_run;
    if (!c.sendCommand)
        c.sendCommand = [this](int command, QWidget* dialog) { runCommandFor(command, dialog); };
    if (!c.pickerSources)
        c.pickerSources = [this] { return m_host.pickerSources(); };
    // The registered mobile number from the header's fixed array, up to the first NUL or the whole
    // array when there is none; empty text without a header.
    auto regMobile = [header = c.header] {
        if (!header)
            return std::string();
        const auto& m = header->smsMobile;
        return std::string(m.begin(), std::find(m.begin(), m.end(), '\0'));
    };
    // Registration counts as done only when its dialog returns IDOK.
    if (!c.registerAccount && c.header)
        c.registerAccount = [header = c.header](QWidget* parent) {
            return runSMSRegistration(*header, parent) == IDOK;
        };
    if (!c.signature && c.settings && c.pers)
        c.signature = [settings = c.settings, pers = c.pers, regMobile] {
            return makeSMSSignature(settings->MySMSSignatureType, settings->MySMSSignatureDefined,
                                    *pers->GetOwnCard(), regMobile());
        };
    if (!c.configureSignature && c.settings && c.pers)
        c.configureSignature = [settings = c.settings, pers = c.pers, regMobile](QWidget* parent) {
            CSMSSignatureDlg dialog(*settings, *pers->GetOwnCard(), regMobile(), parent);
            return dialog.DoModal() == IDOK;
        };
    if (!c.notice)
        c.notice = [this](QWidget* parent, bool fromButton, bool& dontShowAgain) {
            auto noticePage = [this](QWidget* dialog) { runCommandFor(ID_SMS_NOTICE, dialog); };
            // The switch is the run's; the dialog's own functions keep it.
            int enabled = dontShowAgain ? 0 : 1;
            // From the button, the settings dialog always answers OK. Before sending, OK means go
            // on and Cancel means stop.
            if (fromButton) {
                runSMSNoticeSettings(enabled, noticePage, parent);
                dontShowAgain = enabled == 0;
                return static_cast<int>(msgbox::IdOk);
            }
            const bool go = runSMSNoticeBeforeSending(enabled, noticePage, parent);
            dontShowAgain = enabled == 0;
            return go ? static_cast<int>(msgbox::IdOk) : static_cast<int>(msgbox::IdCancel);
        };
    // Shows the compose dialog modally; the member can be replaced so that compose runs the dialog
    // some other way.
    runCompose = [](CSMSSendDlg& dialog) { dialog.DoModal(); };
    // Asks for an SMS folder and returns the first level name chosen, or nothing when the dialog
    // is cancelled or returns no name.
    chooseMoveTarget = [this]() -> std::optional<std::string> {
        MoveToSources sources;
        sources.folders = {nullptr, nullptr, m_data.smsFolders};
        sources.navigationTrees = {nullptr, nullptr, m_host.workspace()->smsFolderTree()};
        CMoveToDlg dialog(m_host.dialogParent(), sources);
        dialog.SetMode(CMoveToDlg::SMSFolders, CMoveToDlg::MoveToFolder);
        if (dialog.DoModal() != QDialog::Accepted || dialog.m_levelNames.empty())
            return std::nullopt;
        return dialog.m_levelNames.front();
    };
    openPage = [](const std::string& address) { return shellopen::openWebAddress(address); };
}

CSmsCommands::~CSmsCommands() = default;

// Each entry holds a command id, its handler and an enabling rule. onPage enables a command only
// while the workspace shows one of the listed pages: most message commands need page 2, and
// finding messages by cards needs page 0 or 1.
std::vector<Command> CSmsCommands::commands() {
    auto onPage = [this](std::initializer_list<int> pages) {
        return enabledOnPages(m_host, pages);
    };
    return {
        {ID_SEND_NEW_SMS, [this] { OnSendNewSMS(); }, {}},
        {ID_RESEND_SMS, [this] { OnResendSMS(); }, onPage({2})},
        {ID_VIEW_SMS, [this] { OnViewSMS(); }, onPage({2})},
        {ID_DELETE_SMS, [this] { OnDeleteSMS(); }, onPage({2})},
        {ID_SMS_NOTICE, [this] { OnSMSNotice(); }, {}},
        {ID_BUY_SMS, [this] { OnBuySMS(); }, {}},
        {ID_QUERY_SMS_BALANCE, [this] { OnQuerySMSBalance(); }, {}},
        {ID_FIND_PERS_CARDS_OF_SMS, [this] { OnFindPersCardsOfSMS(); }, onPage({2})},
        {ID_FIND_UNIT_CARDS_OF_SMS, [this] { OnFindUnitCardsOfSMS(); }, onPage({2})},
        {ID_FIND_SMS_OF_CARDS, [this] { OnFindSMSOfCards(); }, onPage({0, 1})},
        {ID_MOVE_SMS, [this] { OnMoveSMS(); }, onPage({2})},
    };
}

// The record pointer is handed to the dialog, so it must outlive runCompose; openStored passes a
// local copy that lives through the call.
void CSmsCommands::compose(int mode, const std::vector<std::string>& numbers,
                           const std::vector<std::string>& names, const CSMSRecord* record) {
    // The window's own: a window manager keeps it above the window.
    CSMSSendDlg dialog(m_data.compose, m_host.dialogParent());
    dialog.m_nMode = mode;
    dialog.m_lstMobiles = numbers;
    dialog.m_lstNames = names;
    dialog.m_pRecord = record;
    runCompose(dialog);
}

void CSmsCommands::composeTo(const std::vector<std::string>& numbers,
                             const std::vector<std::string>& names) {
    compose(1, numbers, names, nullptr);
}

// On the card pages, composes to every mobile number of the selected cards; on any other page,
// opens an empty composer in mode 0. Cards whose uid is no longer found are skipped, and if no
// number is collected the composer still opens in mode 1 with empty lists.
void CSmsCommands::OnSendNewSMS() {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    const int page = m_host.currentPage();
    if (page != 0 && page != 1) {
        compose(0, {}, {}, nullptr);
        return;
    }
    CCardListView* view = page == 0 ? PersSide::view(ws) : UnitSide::view(ws);
    const CardSelection selection = CardSelection::of(*view);
    if (selection.empty()) {
        tell(page == 0 ? PersSide::none : UnitSide::none, m_host.dialogParent());
        return;
    }
    std::vector<std::string> numbers, names;
    // A field may give several numbers, and the card's name is repeated for each so numbers and
    // names stay parallel: a card A with two numbers adds [n1, n2] and [A, A].
    auto collect = [&](std::string_view mobile, std::string_view name) {
        for (std::string& number : smsMobileNumbers(mobile)) {
            numbers.push_back(std::move(number));
            names.emplace_back(name);
        }
    };
    for (int number : selection.numbers) {
        if (page == 0) {
            if (const CPersCard* c =
                    m_data.compose.pers ? m_data.compose.pers->FindByUID(number) : nullptr)
                collect(c->GetField(PF_MOBILE), c->GetField(PF_NAME));
        } else if (const CUnitCard* c =
                       m_data.compose.unit ? m_data.compose.unit->FindByUID(number) : nullptr) {
            collect(c->GetField(UF_MOBILE), c->GetField(UF_NAME));
        }
    }
    compose(1, numbers, names, nullptr);
}

// Opens the first selected stored message in the given mode, warning first when more than one is
// selected. A message whose uid cannot be found is reported and nothing opens.
void CSmsCommands::openStored(int mode) {
    CSMSListView* view = m_host.workspace()->smsListView();
    const CardSelection selection = CardSelection::of(*view);
    if (selection.empty()) {
        tell("请选择短信(不支持多选).", m_host.dialogParent());
        return;
    }
    if (selection.size() > 1)
        tell(mode == 2 ? "你选择了多条短信,但只能操作第1条选中的短信!"
                       : "你选择了多条短信,但只能查看第1条选中的短信!",
             m_host.dialogParent(), msgbox::Icon::Warning);
    const CSMSRecord* found =
        m_data.sms ? m_data.sms->FindByUID(selection.numbers.front()) : nullptr;
    if (!found) {
        tell(selection.size() > 1 ? "当前选中的第1条短信有问题,请重新选择."
                                  : "当前选中的短信有问题,请重新选择.",
             m_host.dialogParent());
        return;
    }
    // The dialog may add to the collection: it works on a copy.
    const CSMSRecord record(*found);
    compose(mode, {}, {}, &record);
}

void CSmsCommands::OnResendSMS() {
    openStored(2);
}

void CSmsCommands::OnViewSMS() {
    openStored(9);
}

// The selection of the SMS page as delete and move take it; empty after
// telling the user why nothing may go.
CardSelection CSmsCommands::movableSelection() {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    CardSelection selection = CardSelection::of(*ws.smsListView());
    if (selection.empty()) {
        tell("请选择短信(支持多选).", m_host.dialogParent());
        return {};
    }
    if (ws.smsFolderTree()->shows(SmsLastSearch)) {
        tell("文件夹[上次搜索]中短信不能删除和移动,只允许查看!!!", m_host.dialogParent());
        return {};
    }
    return selection;
}

// Takes the selected messages out of the folder shown. With a target they go
// there first; when either file cannot take the change, nothing changes.
void CSmsCommands::takeSelection(const CardSelection& selection, QTreeWidgetItem* source,
                                 const SmsFolderRef* target) {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    CSMSListView* view = ws.smsListView();
    // The busy state lasts until the function returns, refusal included.
    auto guard = m_host.busy();
    // One pass over the folder for the whole selection: a select-all of a
    // large folder must not scan it once per message.
    std::vector<const CSMSRecord*> taken = m_data.sms->FindByUIDs(selection.numbers);
    std::vector<int> rows;
    std::unordered_set<int> numbers;
    for (size_t i = 0; i < selection.size(); ++i) {
        if (!taken[i])
            continue;
        rows.push_back(selection.rows[i]);
        numbers.insert(selection.numbers[i]);
    }
    // The files first, all or nothing; the list and its rows follow only
    // when both files agree, so a refusal leaves every row where it was.
    CErrorBox errorBox(m_host.dialogParent());
    // The source folder is the one the tree shows. A null target is a purge, a real one a move;
    // the error box reports file errors as they happen.
    const SmsFileResult moved = moveSMSRecords(
        *m_data.sms, numbers, taken, ws.smsFolderTree()->folderRef(source), target, &errorBox);
    if (!moved.ok()) {
        if (!moved.message.empty())
            tell(moved.message, m_host.dialogParent(), msgbox::Icon::Warning);
        return;
    }
    // The collection loses the uids first, then the view its rows, and the row count is shown
    // afresh.
    m_data.sms->RemoveByUIDs(numbers);
    view->RemoveRows(rows);
    view->ShowRowCount();
}

// In the recycle bin a delete purges the messages; anywhere else it moves them into the bin, after
// a confirmation giving the count. movableSelection may already have told the user why nothing is
// selected, so the later early return adds no box.
void CSmsCommands::OnDeleteSMS() {
    const CardSelection selection = movableSelection();
    CSMSFolderTree* tree = m_host.workspace()->smsFolderTree();
    // The folder whose messages the list holds, whatever the tree points at.
    QTreeWidgetItem* current = tree->shownItem();
    if (selection.empty() || !current || !m_data.sms)
        return;
    const int count = static_cast<int>(selection.size());
    const bool purge = tree->shows(SmsRecycleBin);
    if (!confirm(purge ? gbk::format("文件夹[回收站]中短信删除后将无法恢复,请慎重!!!\r\n"
                                     "现需要彻底删除[%d]条短信,请确认(Y/N)?",
                                     count)
                       : gbk::format("删除后的短信将放入[回收站],需要时可以恢复!\r\n"
                                     "现需要删除[%d]条短信,请确认(Y/N)?",
                                     count),
                 m_host.dialogParent()))
        return;
    if (purge) {
        takeSelection(selection, current, nullptr);
        return;
    }
    const SmsFolderRef bin = tree->systemFolderRef(SmsRecycleBin);
    takeSelection(selection, current, &bin);
}

// Moves the selection to a folder the user picks. Picking the shown folder is refused by exact
// text comparison, and picking the last-search folder is refused without regard to case. The
// target's file name is derived from the folder name under the SMS folder root.
void CSmsCommands::OnMoveSMS() {
    const CardSelection selection = movableSelection();
    QTreeWidgetItem* current = m_host.workspace()->smsFolderTree()->shownItem();
    if (selection.empty() || !current || !m_data.sms)
        return;
    const std::optional<std::string> target = chooseMoveTarget();
    if (!target)
        return;
    const std::string currentText = fromQString(current->text(0));
    if (*target == currentText) {
        tell(gbk::format("不能移动短信到相同文件夹[%s].", currentText.c_str()),
             m_host.dialogParent(), msgbox::Icon::Warning);
        return;
    }
    if (gbk::equalsNoCase(*target, kSmsSystemFolders[SmsLastSearch].item)) {
        tell(gbk::format("不能移动短信到系统文件夹[%s].", target->c_str()), m_host.dialogParent(),
             msgbox::Icon::Warning);
        return;
    }
    const SmsFolderRef targetRef{m_data.smsFolder, *target, smsFolderFileName(*target)};
    takeSelection(selection, current, &targetRef);
}

template <class Kind>
void CSmsCommands::findCardsOfSMS() {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    const CardSelection selection = CardSelection::of(*ws.smsListView());
    if (selection.empty()) {
        tell("请选择短信(支持多选).", m_host.dialogParent());
        return;
    }
    if (selection.size() > kMaxFindSelection) {
        tell(gbk::format("同时选中的短信个数(=%d)不能超过100!", static_cast<int>(selection.size())),
             m_host.dialogParent(), msgbox::Icon::Warning);
        return;
    }
    std::vector<std::string> numbers;
    for (int number : selection.numbers)
        if (const CSMSRecord* r = m_data.sms ? m_data.sms->FindByUID(number) : nullptr)
            for (std::string& run :
                 valueListItems(kListDigitRuns, r->GetField(CSMSRecord::Mobiles)))
                numbers.push_back(std::move(run));
    if (numbers.empty()) {
        tell("所选短信中没有[移动电话],无法进行查找!", m_host.dialogParent(),
             msgbox::Icon::Warning);
        return;
    }
    typename Kind::List* list = Kind::list(m_data.compose);
    if (!list)
        return;
    auto guard = m_host.busy();
    using Card = std::remove_pointer_t<decltype(list->GetAt(0))>;
    // Every card is tested against every collected run, so the work grows with cards times runs;
    // the first match ends that card's test.
    cardsearch::markLastSearch<Card>(*list, [&numbers](const Card& card) {
        for (const std::string& number : numbers)
            if (card.MatchKeyword(number, 15) == 1)
                return true;
        return false;
    });
    cardnav::showLastSearchResult(ws, Kind::page);
    CCardListView* view = Kind::view(ws);
    m_host.UpdateStatusBar();
    // The empty case is judged from the view's rows after the result is shown, so the box appears
    // over the already switched page.
    if (view->model()->rowCount() == 0)
        tell(Kind::noneFound, m_host.dialogParent());
}

void CSmsCommands::OnFindPersCardsOfSMS() {
    findCardsOfSMS<PersSide>();
}

void CSmsCommands::OnFindUnitCardsOfSMS() {
    findCardsOfSMS<UnitSide>();
}

// The mirror of findCardsOfSMS: from the selected cards' phone fields to the stored messages that
// match any of their numbers, searched across all folders.
void CSmsCommands::OnFindSMSOfCards() {
    CMainWorkspaceWnd& ws = *m_host.workspace();
    const int page = m_host.currentPage();
    if ((page != 0 && page != 1) || !m_data.sms)
        return;
    const bool pers = page == 0;
    const CardSelection selection =
        CardSelection::of(pers ? *PersSide::view(ws) : *UnitSide::view(ws));
    if (selection.empty()) {
        tell(pers ? PersSide::none : UnitSide::none, m_host.dialogParent());
        return;
    }
    if (selection.size() > kMaxFindSelection) {
        tell(gbk::format(pers ? PersSide::tooMany : UnitSide::tooMany,
                         static_cast<int>(selection.size())),
             m_host.dialogParent(), msgbox::Icon::Warning);
        return;
    }
    std::vector<std::string> numbers;
    for (int number : selection.numbers) {
        std::string_view mobile;
        if (pers) {
            if (const CPersCard* c =
                    m_data.compose.pers ? m_data.compose.pers->FindByUID(number) : nullptr)
                mobile = c->GetField(PF_MOBILE);
        } else if (const CUnitCard* c =
                       m_data.compose.unit ? m_data.compose.unit->FindByUID(number) : nullptr) {
            mobile = c->GetField(UF_MOBILE);
        }
        // Every number the field shows is looked for, fixed lines too: each
        // as a message to it went to (without +86 and the extension), one
        // after another country's code as it was typed.
        for (const std::string& shown : phoneFieldNumbers(mobile)) {
            std::string digits = smsNumberDigits(shown);
            numbers.push_back(digits.empty() ? shown : std::move(digits));
        }
    }
    if (numbers.empty()) {
        tell(pers ? PersSide::noMobile : UnitSide::noMobile, m_host.dialogParent(),
             msgbox::Icon::Warning);
        return;
    }
    // A message matches when any collected number matches its keywords; the first hit ends the
    // test.
    searchFolders([&numbers](const CSMSRecord& r) {
        for (const std::string& number : numbers)
            if (r.MatchKeyword(number, 1))
                return true;
        return false;
    });
}

// Searches every top-level folder except the last-search one, in the tree's order. Each
// ReadFolderFiles call advances next, and the matches it hands over are copied into found and then
// appended to the result. A cancel returns before anything is swapped. A read error is told and
// the search goes on with the next folder.
void CSmsCommands::searchFolders(const std::function<bool(const CSMSRecord&)>& match) {
    if (!m_data.sms)
        return;
    CMainWorkspaceWnd& ws = *m_host.workspace();
    CSMSFolderTree* tree = ws.smsFolderTree();
    auto guard = m_host.busy();
    std::vector<SmsFolderRef> folders;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        if (item != tree->systemItem(SmsLastSearch))
            folders.push_back(tree->folderRef(item));
    }
    // Each file's messages are matched as they are read (off the window
    // thread when the files are large), and only the matches are kept: the
    // folder shown keeps its messages and rows until the result takes their
    // place, and no second copy of a large folder is held beside it. They
    // join the result here, in the folders' order.
    CSMSList result;
    std::vector<CSMSRecord> found;
    size_t next = 0;
    while (next < folders.size()) {
        found.clear();
        std::string reason;
        const int read = tree->ReadFolderFiles(
            folders, next,
            [&](CSMSList& matches) {
                // Copies are kept, because the matches collection belongs to the read and only
                // lives for the callback.
                for (int m = 0; m < matches.GetCount(); ++m)
                    if (const CSMSRecord* r = matches.GetAt(m))
                        found.push_back(*r);
            },
            &reason, match);
        for (const CSMSRecord& r : found)
            result.Add(r, -1);
        if (read == CSMSList::kCancelled) {
            // The user stopped the search: the folder shown stays as it was,
            // and so does the last result's file.
            m_host.UpdateStatusBar();
            return;
        }
        if (read < 0) {
            // ReadFolderFiles has already moved next past the folder that failed, so that folder
            // is the one before it.
            const SmsFolderRef& folder = folders[next - 1];
            tell(gbk::format("读取文件下[%s]中短信文件[%s]时出错!", folder.name.c_str(),
                             folder.fileName.c_str()) +
                     (reason.empty() ? std::string() : "\n原因: " + reason),
                 m_host.dialogParent(), msgbox::Icon::Warning);
        }
    }
    // The result and its rows come in together, before any box.
    m_data.sms->Swap(result);
    ws.setCurrentIndex(CMainWorkspaceWnd::SMSPage);
    // The result is in the collection already: no reload of the folder.
    tree->setShownFolder(tree->systemItem(SmsLastSearch));
    CSMSListView* view = ws.smsListView();
    view->navigationMode = 0;
    view->RefreshList(1);
    m_host.UpdateStatusBar();
    // The result is also written to the last-search folder's file. A failed save is told but does
    // not undo the result on screen.
    CErrorBox errorBox(m_host.dialogParent());
    const SmsFileResult saved =
        saveSMSFolderFile(*m_data.sms, tree->systemFolderRef(SmsLastSearch), &errorBox);
    if (!saved.message.empty())
        tell(saved.message, m_host.dialogParent(), msgbox::Icon::Warning);
    if (m_data.sms->GetCount() == 0)
        tell("没有找到满足条件的短信!", m_host.dialogParent());
}

// Records the dialog that asked for the command while the host runs it, then puts the previous one
// back, so a command run from inside another command's dialog restores the outer one.
void CSmsCommands::runCommandFor(int command, QWidget* dialog) {
    QWidget* const outer = m_commandDialog;
    m_commandDialog = dialog;
    m_host.runCommand(command);
    m_commandDialog = outer;
}

// The address is the host's home page with the page name appended, so the home text must end where
// a file name can follow. An empty home page means the command does nothing, and a missing or
// failing opener is reported together with the address.
void CSmsCommands::openMakerPage(std::string_view page) {
    // The maker's host, as for the help menu's pages; with the host turned
    // off in the defaults file the command does nothing.
    const std::string home = servermsg::homePage(m_data.messageHost);
    if (home.empty())
        return;
    const std::string address = home + std::string(page);
    if (!openPage || !openPage(address))
        tell(gbk::format("以下网址无法打开(系统没有可用的浏览器):\n%s", address.c_str()),
             boxParent(), msgbox::Icon::Warning);
}

void CSmsCommands::OnSMSNotice() {
    openMakerPage("aboutsms.htm");
}

void CSmsCommands::OnBuySMS() {
    openMakerPage("aboutsmsbuy.htm");
}

// The balance can only be queried from the send dialog, so this command just points the user
// there.
void CSmsCommands::OnQuerySMSBalance() {
    tell("请进入短信发送对话框，通过[查询短信余额]进行查询!", boxParent(), msgbox::Icon::Warning);
}
