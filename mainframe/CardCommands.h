#pragma once
// The commands of the personal and company card menus and the marks of the
// View menu. The twins run one implementation over a traits type of each
// card kind; the frame registers them in its dispatch table by id.
#include "data/RecordFields.h"
#include "edit/EditContext.h"
#include "mainframe/CommandHost.h"
#include "mainframe/WorkProgress.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMainWorkspaceWnd;
class CPersCard;
class CUnitCard;
class CPersCardList;
class CUnitCardList;
class C3LArray;
class CFolderPathList;
struct CardImportSources;
struct CardPickSource;
class QAction;
class QWidget;

// The collections and lists of the open store that the commands work on;
// handed to the frame with its host.
struct CardCommandData {
    CPersCardList* pers = nullptr;
    CUnitCardList* unit = nullptr;
    const C3LArray* regions = nullptr;
    // Folder path lists of personal cards, company cards and SMS.
    std::array<CFolderPathList*, 3> folders{};
    // The three custom category names of a page (0 personal, 1 company).
    std::function<std::array<std::string, 3>(int page)> customClassNames;
    // What the card sheets and the record dialog are opened with.
    EditContext sheets;
    // The card pickers' settings: whether a folder lists its sub-folders'
    // cards, and where stored column layouts are read from.
    std::function<void(CardImportSources&)> pickerSettings;
    // The application's two-bar progress dialog of the duplicate search.
    WorkProgress progress;
};

// The e-mail built from a card selection: recipients, subject and body, and
// the counts the user is told.
struct CardMail {
    std::vector<std::string> to, cc;
    std::string subject, body;
    int cards = 0;
    int addresses = 0;
};

class CCardCommands {
public:
    CCardCommands(CommandHost& host, CardCommandData data);
    ~CCardCommands();

    std::vector<Command> commands();

    const CardCommandData& data() const { return m_data; }

    // Where the record dialog and the browse of several matches are asked;
    // tests and the later dialogs replace them.
    std::function<std::optional<CommRecord>(const std::string& caption, QWidget* parent)>
        askCommRecord;

    // Personal card menu.
    void OnAddPersCard();
    void OnAddPersCardCopy();
    void OnCopyMyPersCard();
    void OnEditPersCard();
    void OnViewPersCard();
    void OnViewMyPersCard();
    void OnEditMyPersCard();
    void OnDeletePersCard();
    void OnRestorePersCard();
    void OnBatchSetPersCards();
    void OnMovePersCards();
    void OnFindPersCardUnits();
    void OnViewPersCardUnit();
    void OnMailPersCards();
    void OnOpenPersCardWebsite();
    void OnAddPersCommRecord();

    // Company card menu.
    void OnAddUnitCard();
    void OnAddUnitCardCopy();
    void OnCopyMyUnitCard();
    void OnEditUnitCard();
    void OnViewUnitCard();
    void OnViewMyUnitCard();
    void OnEditMyUnitCard();
    void OnDeleteUnitCard();
    void OnRestoreUnitCard();
    void OnBatchSetUnitCards();
    void OnMoveUnitCards();
    void OnFindUnitCardContacts();
    void OnViewUnitCardContact();
    void OnMailUnitCards();
    void OnOpenUnitCardWebsite();
    void OnAddUnitCommRecord();

    // The detail panes' related cards: one in its view-only sheet, several in
    // a list to browse.
    void ViewCardSheet(const CPersCard& card, const std::string& caption);
    void ViewCardSheet(const CUnitCard& card, const std::string& caption);
    void BrowseCards(const CPersCardList& cards, const std::string& caption);
    void BrowseCards(const CUnitCardList& cards, const std::string& caption);

    // View menu: the important mark and the stars of the selected cards.
    void OnMarkImportant();
    void OnImportance(const char* value);

    // The work of the commands after their questions and dialogs, on the
    // selection of the page's list; for the benchmark and tests.
    void deleteSelected(int page, bool forGood);
    void restoreSelected(int page);
    void batchSetSelected(const CPersCard& scratch);
    void batchSetSelected(const CUnitCard& scratch);
    // kind 1 a folder, 2 a region; names from the chosen node upwards.
    void moveSelected(int page, int kind, const std::vector<std::string>& names);

    // The mail to the selected cards of a page, as the command builds it.
    CardMail buildMail(int page) const;

private:
    template <class T>
    friend struct CardCommandImpl;

    CommandHost& m_host;
    CardCommandData m_data;
};

// What the card sheets' pick buttons choose from: the open store's cards; a
// card made from a relation circle goes into a folder the user picks.
CardPickSource cardPickSource(CommandHost& host, const CardCommandData& data);

// The signature of the user's own card as the mail body ends with it.
std::string mailSignature(const CPersCard& own, const std::string& today);
// Whether a record field (list code 333) already holds the record.
bool hasCommRecord(const std::string& recordsField, const CommRecord& record);
