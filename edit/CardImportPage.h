#pragma once
// The two pages of the card selection sheet: one card collection in a list,
// narrowed by folder, by the initial of the name and by a keyword search, with
// viewing, deleting, the own card's check box and the choice of a folder. The
// personal and the company page are one implementation; the differences are
// the data of PageKind and the collection adapter.
#include "edit/EditContext.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CFolderPathList;
class CGfxColumnManager;
class CGfxListCtrl;
class CPersCardList;
class CUnitCardList;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
struct CImageList;

// What the pages take from the rest of the program besides the collections.
struct CardImportSources {
    // Folder path lists of personal (0) and company (1) cards; the trees are
    // filled from them. None: only the root items.
    std::array<CFolderPathList*, 2> folders{};
    // The navigation trees the lists are rebuilt from first (may be null).
    std::array<QTreeWidget*, 2> navigationTrees{};
    // A folder lists the cards of its sub-folders too.
    bool showSubfolders = true;
    // Stored column layouts: from the settings file rather than the profile.
    bool columnsFromIni = false;
    std::filesystem::path iniFile;
    // What the view-only card sheets are opened with.
    EditContext context;
};

// The cards the pick buttons of the edit sheets choose from.
struct CardPickSource {
    CPersCardList* pers = nullptr;
    CUnitCardList* unit = nullptr;
    CardImportSources sources;
    // Asks for the folder a card made from a page goes into: personal (0) or
    // company (1) folders; the path from the top joined by ".", or none when
    // the user cancels. Not set: the card goes into no folder.
    std::function<std::optional<std::string>(int cardKind, QWidget* parent)> chooseFolder;
};

// The columns of the picker lists, in id order.
void setupPersCardColumns(CGfxColumnManager& columns);
void setupUnitCardColumns(CGfxColumnManager& columns);

class CCardImportPage : public QWidget {
    Q_OBJECT
public:
    enum Mode { Browse = 0, Import = 1, Select = 2, Export = 3, Merge = 4 };
    struct PageKind;
    // The collection of one card kind as the page uses it.
    class Cards;

    ~CCardImportPage() override;

    // Builds the controls from the collection and the mode; the sheet calls
    // it when the page is first shown. Nothing happens the second time.
    void ensureInitialized();
    bool isInitialized() const { return m_bInitialized; }

    // The texts of the selected tree item and its parents, root first, joined
    // by "."; empty when none is selected.
    std::string GetSelectedFolderPath() const;
    // The item data (card numbers) of the selected rows, top first.
    std::vector<int> SelectedUIDs() const;
    int SelectedCount() const;

    void RefreshList();
    void OnSearch();
    void OnDelete();
    void OnView();
    void OnViewOwnCard();

    CGfxListCtrl* list() const { return m_list; }
    QTreeWidget* tree() const { return m_tree; }
    QTabBar* tabs() const { return m_tabs; }
    // A cell's text as the list shows it.
    std::string GetCellText(int64_t uid, int columnId) const;

    int m_nMode = Browse;
    int m_bIncludeOwnCard = 0;
    std::string m_strStatus;
    std::string m_strFolderPath;
    std::string m_strTabFilter = "@";

protected:
    CCardImportPage(const PageKind& kind, std::unique_ptr<Cards> cards, CardImportSources sources,
                    QWidget* parent);
    Cards& cards() const { return *m_cards; }
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void fillTree();
    void setupColumns();
    bool passesTab(const std::string& key) const;
    bool passesFolder(const std::string& folder, const CFolderPathList& known) const;
    // Shows the numbers, the first of them in the top row.
    void showRows(std::vector<int64_t> uidsTopFirst);
    void updateStatus(bool recordForm);
    void onFolderSelected();
    void onTabChanged(int index);

    const PageKind& m_kind;
    std::unique_ptr<Cards> m_cards;
    CardImportSources m_sources;
    std::unique_ptr<CImageList> m_treeImages;
    std::unique_ptr<CImageList> m_cellImages;
    bool m_bInitialized = false;

    QLabel* m_folderLabel = nullptr;
    QTreeWidget* m_tree = nullptr;
    CGfxListCtrl* m_list = nullptr;
    QTabBar* m_tabs = nullptr;
    QLineEdit* m_status = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_keyword = nullptr;
    QPushButton* m_viewOwn = nullptr;
    QCheckBox* m_includeOwn = nullptr;
    QPushButton* m_delete = nullptr;
};

// The personal page (dialog 260, "个人名片").
class CPersImportPage : public CCardImportPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 260;
    explicit CPersImportPage(CardImportSources sources = {}, QWidget* parent = nullptr);
    void SetCardList(CPersCardList* list);
    CPersCardList* m_pCardList = nullptr;
};

// The company page (dialog 261, "单位名片").
class CUnitImportPage : public CCardImportPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 261;
    explicit CUnitImportPage(CardImportSources sources = {}, QWidget* parent = nullptr);
    void SetCardList(CUnitCardList* list);
    CUnitCardList* m_pCardList = nullptr;
};

// Control ids of the pages.
namespace importpage {
// Both pages.
inline constexpr int kTabs = 1310;
inline constexpr int kFolderLabel = 1303;
inline constexpr int kScope = 1308;
inline constexpr int kKeyword = 1309;
inline constexpr int kSearch = 1000;
// The personal page.
inline constexpr int kPersList = 1225;
inline constexpr int kPersTree = 1226;
inline constexpr int kPersStatus = 1234;
inline constexpr int kPersViewOwn = 1227;
inline constexpr int kPersIncludeOwn = 1228;
inline constexpr int kPersDelete = 1229;
inline constexpr int kPersView = 1230;
inline constexpr int kPersRefresh = 1231;
// The company page.
inline constexpr int kUnitList = 1231;
inline constexpr int kUnitTree = 1223;
inline constexpr int kUnitStatus = 1233;
inline constexpr int kUnitViewOwn = 4;
inline constexpr int kUnitIncludeOwn = 1224;
inline constexpr int kUnitDelete = 1232;
inline constexpr int kUnitView = 5;
inline constexpr int kUnitRefresh = 1234;
} // namespace importpage
