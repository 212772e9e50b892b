#pragma once
// The commands of the SMS menu: compose, send again, view, delete, move, the
// cards of messages and the messages of cards, and the maker's SMS pages.
// Every command works on the SMS collection of the folder shown and keeps
// the folder files in step with it at once.
#include "mainframe/CardCommands.h"
#include "mainframe/CardSelection.h"
#include "sms/SMSSendDlg.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CFolderPathList;
class CSMSList;
class CSMSRecord;
class QTreeWidgetItem;
struct SmsFolderRef;

struct SmsCommandData {
    CSMSList* sms = nullptr;               // the messages of the folder shown
    CFolderPathList* smsFolders = nullptr; // the user's SMS folders
    std::filesystem::path smsFolder;       // mysms
    // The maker's host: the SMS pages are opened there.
    std::string messageHost;
    // What the compose dialog works with; the frame adds its tree and list.
    SmsComposeContext compose;
};

class CSmsCommands {
public:
    CSmsCommands(CommandHost& host, SmsCommandData data);
    ~CSmsCommands();

    std::vector<Command> commands();
    const SmsCommandData& data() const { return m_data; }

    // Runs a compose dialog set up by a command; tests replace it.
    std::function<void(CSMSSendDlg& dialog)> runCompose;
    // The folder chosen in the move dialog (the chosen node's text); none on
    // Cancel. Tests replace it.
    std::function<std::optional<std::string>()> chooseMoveTarget;
    // Opens one of the maker's pages; false when no browser could.
    std::function<bool(const std::string& address)> openPage;

    void OnSendNewSMS();
    void OnResendSMS();
    void OnViewSMS();
    void OnDeleteSMS();
    void OnMoveSMS();
    void OnFindPersCardsOfSMS();
    void OnFindUnitCardsOfSMS();
    void OnFindSMSOfCards();
    void OnSMSNotice();
    void OnBuySMS();
    void OnQuerySMSBalance();
    // Gathers the messages of every top-level folder but "[上次搜索]" that
    // match into "[上次搜索]" and shows it; tells when none was found.
    void searchFolders(const std::function<bool(const CSMSRecord&)>& match);

    // The compose dialog to numbers and names paired by position (the
    // detail panes' SMS action).
    void composeTo(const std::vector<std::string>& numbers, const std::vector<std::string>& names);

private:
    void compose(int mode, const std::vector<std::string>& numbers,
                 const std::vector<std::string>& names, const CSMSRecord* record);
    void openStored(int mode);
    CardSelection movableSelection();
    void takeSelection(const CardSelection& selection, QTreeWidgetItem* source,
                       const SmsFolderRef* target);
    template <class Kind>
    void findCardsOfSMS();
    // Opens the maker's page at path on its host; tells when it could not.
    void openMakerPage(std::string_view path);
    // Runs a command of the menu for a dialog (the compose dialog's
    // 【购买短信】, the notice's page): the boxes it shows belong to that
    // dialog, so that they stay above it.
    void runCommandFor(int command, QWidget* dialog);
    QWidget* boxParent() { return m_commandDialog ? m_commandDialog : m_host.dialogParent(); }

    CommandHost& m_host;
    QWidget* m_commandDialog = nullptr; // while runCommandFor runs
    SmsRunState m_run; // the balance shown, the notice's switch, the hosts: for this run
    SmsCommandData m_data;
};
