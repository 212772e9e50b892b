/*
 * Shows the cards of one kind, personal or company, in a list for import, export, selection, merge
 * or browsing, with a keyword search, a folder tree and initials tabs that filter the list. The
 * texts, control IDs, search scopes and columns come from a constant PageKind, and the cards are
 * reached through the Cards interface, which CardsOf implements over a card list that SetCardList
 * supplies. The constructor only builds the controls; the first show fills the tree, columns, rows
 * and tabs, and folder changes are ignored before then. The list keeps each card's UID as its row
 * data and asks Cards for cell text and for bold and red marks as it paints. RefreshList applies
 * the tab filter, and in some modes the folder filter; OnSearch replaces the rows with the
 * keyword's matches.
 */
#include "edit/CardImportPage.h"

#include "Pallix/src/GbkText.h"
#include "data/CardColumns.h"
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"
#include "lists/AutoCompleteCombo.h"
#include "lists/CardListModel.h"
#include "lists/CollationKey.h"
#include "lists/GfxColumnManager.h"
#include "lists/GfxListCtrl.h"
#include "lists/TreeBranches.h"
#include "lists/TreeWidgetFolderTree.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// These two texts are both the tree's root items and the paths passesFolder compares with the
// selected folder.
const char kAllFolders[] = "(所有@)";
const char kUnknownFolder[] = "(未知?)";
// Tab captions pair these letters. The "?" tab takes keys that do not begin with one of them.
const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

void addColumns(CGfxColumnManager& columns, std::span<const CardColumnInfo> table) {
    for (const CardColumnInfo& c : table)
        columns.AddColumn(c.id, c.title, std::nullopt, 0, c.width, c.flags);
}

// The initials tabs change by a click or a key, not by the wheel passing over.
class NoWheel : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns true only for wheel events, which swallows them; every other event goes through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};

// Enter in the keyword box searches, as in the main window's search box:
// passed on, it would run the sheet's default button and import or choose
// every card shown. Enter in the open list of keywords searches the one the
// arrows chose.
class EnterSearches : public QObject {
public:
    // Parented to the box, so it is deleted with it. It watches both the box and its popup list.
    EnterSearches(QComboBox* box, std::function<void()> search)
        : QObject(box), m_box(box), m_search(std::move(search)) {
        box->installEventFilter(this);
        box->view()->installEventFilter(this);
    }

protected:
    // Only Return and Enter are handled. In the popup, an enabled current row becomes the box's
    // item and edit text, and the popup closes. Returning true consumes the key, so the dialog's
    // default button never sees it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (watched == m_box->view()) {
            const QModelIndex chosen = m_box->view()->currentIndex();
            if (chosen.isValid() && chosen.flags().testFlag(Qt::ItemIsEnabled)) {
                m_box->setCurrentIndex(chosen.row());
                m_box->setEditText(m_box->itemText(chosen.row()));
            }
            m_box->hidePopup();
        } else if (watched != m_box) {
            return false;
        }
        m_search();
        return true;
    }

private:
    QComboBox* m_box;
    std::function<void()> m_search;
};

void tell(const std::string& text, QWidget* parent) {
    showMessageBox(text, "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0, parent);
}

} // namespace

// Reached through PageKind::setupColumns, like the company version below.
void setupPersCardColumns(CGfxColumnManager& columns) {
    addColumns(columns, persCardColumns());
}

void setupUnitCardColumns(CGfxColumnManager& columns) {
    addColumns(columns, unitCardColumns());
}

// ---------------------------------------------------------------------------
// The data of a card kind.

struct CCardImportPage::PageKind {
    // Indexes m_sources.folders and m_sources.navigationTrees.
    int kind; // 0 personal, 1 company
    int dialogId;
    const char* caption;
    int listId, treeId, statusId, viewOwnId, includeOwnId, deleteId, viewId, refreshId;
    std::vector<std::pair<const char*, int>> scopes; // the first is the default
    // Column IDs in their first order; a saved order loaded afterwards replaces it.
    std::vector<int> defaultOrder;
    // The ini section is used when m_sources.columnsFromIni is set, the profile name otherwise.
    const char* iniSection;
    const char* profileName;
    // Column IDs whose text is painted red.
    std::vector<int> redColumns;
    bool countAllInStatus; // "当前 ... 所有" rather than "记录"
    void (*setupColumns)(CGfxColumnManager&);
    const char* keywordTip;
    const char* emptyKeyword;
    const char* nothingFound;
    const char* viewCaption;
    const char* viewNone;
    const char* viewMissing;
    const char* deleteNone;
    const char* deleteMany;
    // One "%s", filled with the text in list column 1.
    const char* deleteOne;
};

namespace {

// Scope numbers are passed to MatchKeyword as they are; the combo shows the texts in this order.
const CCardImportPage::PageKind kPersKind = {
    0,
    CPersImportPage::kDialogId,
    "个人名片",
    importpage::kPersList,
    importpage::kPersTree,
    importpage::kPersStatus,
    importpage::kPersViewOwn,
    importpage::kPersIncludeOwn,
    importpage::kPersDelete,
    importpage::kPersView,
    importpage::kPersRefresh,
    {{"所有信息", 0},
     {"姓名/别名/缩写", 10},
     {"单位/其它头衔", 11},
     {"名片信息", 1},
     {"我的人脉", 2},
     {"他的人脉", 3},
     {"生活隐私", 4},
     {"网络沟通", 5},
     {"附件备注", 6}},
    {0, 1, 27, 31, 12, 7, 9, 10, 2, 4, 24, 3, 13, 11, 8, 28, 29},
    "PersListView",
    "PersImportPage",
    {1, 2, 24},
    true,
    setupPersCardColumns,
    "输入关键字,可直接输入姓名全拼或拼音首字母",
    "要查找的关键字不能为空(个人名片)!",
    "没有找到满足条件的个人名片!",
    "查看个人名片",
    "请选中需要查看的个人名片.",
    "在个人名片库中没有找到当前名片.",
    "请选中需要删除的个人名片.",
    "你选择多条个人名片需要删除,需要在删除每条记录前提示并确认吗?(Y/N)",
    "你确信要删除个人名片[%s]吗?(Y/N)",
};

const CCardImportPage::PageKind kUnitKind = {
    1,
    CUnitImportPage::kDialogId,
    "单位名片",
    importpage::kUnitList,
    importpage::kUnitTree,
    importpage::kUnitStatus,
    importpage::kUnitViewOwn,
    importpage::kUnitIncludeOwn,
    importpage::kUnitDelete,
    importpage::kUnitView,
    importpage::kUnitRefresh,
    {{"所有信息", 0},
     {"名称/别名/简称/缩写", 10},
     {"上级单位", 12},
     {"名片信息", 1},
     {"人脉隐私", 2},
     {"网络沟通", 3},
     {"附件备注", 4}},
    {0, 1, 27, 31, 6, 15, 10, 9, 7, 24, 8, 2, 3, 11, 28, 29},
    "UnitListView",
    "UnitImportPage",
    {1, 3, 9},
    false,
    setupUnitCardColumns,
    "输入关键字,可直接输入名称拼音首字母",
    "要查找的关键字不能为空(单位名片)!",
    "没有找到满足条件的单位名片!",
    "查看单位名片",
    "请选中需要查看的单位名片.",
    "在单位名片库中没有找到当前名片.",
    "请选中需要删除的单位名片记录.",
    "你选择多条单位名片记录需要删除,需要在删除每条记录前提示并确认吗?(Y/N)",
    "你确信要删除单位名片[%s]吗?(Y/N)",
};

} // namespace

// ---------------------------------------------------------------------------
// The collection of one kind.

class CCardImportPage::Cards {
public:
    // Positions run from 0 to count()-1 over the collection; a UID names one card independently of
    // its position.
    virtual ~Cards() = default;
    virtual int count() const = 0;
    virtual int uidAt(int position) const = 0;
    // Folder, search key and state letters of the card at a position.
    virtual std::string_view folderAt(int position) const = 0;
    virtual std::string_view searchKeyAt(int position) const = 0;
    virtual bool matchesAt(int position, const std::string& keyword, int scope) const = 0;
    virtual bool exists(int uid) const = 0;
    // beginning: only what the list paints of a long field.
    virtual std::string cellText(int uid, int columnId, bool beginning) const = 0;
    virtual bool importantMark(int uid) const = 0;
    virtual void remove(int uid) = 0;
    virtual bool hasCollection() const = 0;
    virtual std::string ownName() const = 0;
    // Opens the view-only edit sheet on a card; uid 0 is the own card.
    virtual bool view(const EditContext& context, int uid, const char* caption,
                      QWidget* parent) const = 0;
};

namespace {

// list stays null until SetCardList. count, exists, cellText, importantMark, remove,
// hasCollection, ownName and view check for null. The by-position members do not, and are only
// reached with a position below count(), which is 0 without a list.
template <class List, class Sheet, int FolderField, int KeyField, int StateField, int NameField>
class CardsOf final : public CCardImportPage::Cards {
public:
    List* list = nullptr;

    int count() const override { return list ? list->GetCount() : 0; }
    int uidAt(int position) const override { return list->GetAt(position)->GetUID(); }
    std::string_view folderAt(int position) const override {
        return list->GetAt(position)->GetField(FolderField);
    }
    std::string_view searchKeyAt(int position) const override {
        return list->GetAt(position)->GetField(KeyField);
    }
    bool matchesAt(int position, const std::string& keyword, int scope) const override {
        // Only a result of exactly 1 counts as a match.
        return list->GetAt(position)->MatchKeyword(keyword, scope) == 1;
    }
    bool exists(int uid) const override { return list && list->FindByUID(uid); }
    std::string cellText(int uid, int columnId, bool beginning) const override {
        const auto* card = list ? list->FindByUID(uid) : nullptr;
        // The column text function is chosen at compile time from the list type.
        if constexpr (std::is_same_v<List, CPersCardList>)
            return getPersCardColumnText(card, columnId, beginning);
        else
            return getUnitCardColumnText(card, columnId, beginning);
    }
    bool importantMark(int uid) const override {
        const auto* card = list ? list->FindByUID(uid) : nullptr;
        // The list paints a card bold when its state field holds an 'E'.
        return card && card->GetField(StateField).find('E') != std::string_view::npos;
    }
    void remove(int uid) override {
        if (list)
            list->RemoveByUID(uid);
    }
    bool hasCollection() const override { return list != nullptr; }
    std::string ownName() const override {
        return list ? std::string(list->GetOwnCard()->GetField(NameField)) : std::string();
    }
    bool view(const EditContext& context, int uid, const char* caption,
              QWidget* parent) const override {
        if (!list)
            return false;
        // UID 0 means the own card, as OnViewOwnCard passes it.
        const auto* card = uid == 0 ? list->GetOwnCard() : list->FindByUID(uid);
        if (!card)
            return false;
        // A card read from a file may hold more than the store keeps (a cell
        // of a million numbers): show it as importing it would store it, which
        // also spares the sheet a list of every number.
        auto shown = *card;
        shown.ShortenToFitStore();
        Sheet sheet(context, caption, parent);
        // Mode 0 lies outside 1 to lastEditMode, so the sheet's OK stays disabled and nothing can
        // be saved.
        sheet.SetMode(0);
        sheet.LoadFromCard(shown);
        sheet.DoModal();
        // True whatever the dialog returned; false only when there is no list or no card.
        return true;
    }
};

using PersCards =
    CardsOf<CPersCardList, CPersEditSheet, PF_FOLDER, PF_SEARCH_KEY, PF_STATE, PF_NAME>;
using UnitCards =
    CardsOf<CUnitCardList, CUnitEditSheet, UF_FOLDER, UF_SEARCH_KEY, UF_STATE, UF_NAME>;

} // namespace

// ---------------------------------------------------------------------------

CCardImportPage::CCardImportPage(const PageKind& kind, std::unique_ptr<Cards> cards,
                                 CardImportSources sources, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_cards(std::move(cards)), m_sources(std::move(sources)) {
    // Only the controls are made here; filling them waits for the first show.
    setResourceId(this, kind.dialogId);
    buildControls();
}

CCardImportPage::~CCardImportPage() = default;

// A search row on top, then the tree (stretch 1) beside the list and its tabs (stretch 3), then
// the own-card group, the status and the buttons.
void CCardImportPage::buildControls() {
    using namespace importpage;
    auto* layout = new QVBoxLayout(this);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(toQString("根据"), this));
    m_scope = new QComboBox(this);
    setResourceId(m_scope, kScope);
    // Only the texts go into the combo; OnSearch maps the chosen text back to its number.
    for (const auto& [text, scope] : m_kind.scopes)
        m_scope->addItem(toQString(text));
    takeDesktopComboKeys(m_scope);
    search->addWidget(m_scope);
    m_keyword = new QComboBox(this);
    setResourceId(m_keyword, kKeyword);
    m_keyword->setEditable(true);
    // A keyword joins the list when it is searched, not at Return.
    m_keyword->setInsertPolicy(QComboBox::NoInsert);
    // Its list is the keywords searched: a term typed is searched as typed,
    // never completed to a longer one of them.
    m_keyword->setCompleter(nullptr);
    takeDesktopComboKeys(m_keyword);
    // Owned by the keyword box, which deletes it.
    new EnterSearches(m_keyword, [this] { OnSearch(); });
    search->addWidget(m_keyword, 1);
    auto* searchButton = new QPushButton(toQString("搜索"), this);
    setResourceId(searchButton, kSearch);
    search->addWidget(searchButton);
    layout->addLayout(search);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_folderLabel = new QLabel(toQString("选择文件夹："), this);
    setResourceId(m_folderLabel, kFolderLabel);
    left->addWidget(m_folderLabel);
    m_tree = new CBranchTreeWidget(false, this);
    setResourceId(m_tree, m_kind.treeId);
    m_tree->setHeaderHidden(true);
    left->addWidget(m_tree, 1);
    middle->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_list = new CGfxListCtrl(this);
    setResourceId(m_list, m_kind.listId);
    m_list->SetControlId(m_kind.listId);
    right->addWidget(m_list, 1);
    m_tabs = new QTabBar(this);
    setResourceId(m_tabs, kTabs);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setDrawBase(false);
    m_tabs->installEventFilter(new NoWheel(m_tabs));
    right->addWidget(m_tabs);
    middle->addLayout(right, 3);
    layout->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    auto* own = new QGroupBox(toQString("发送人自己名片"), this);
    auto* ownRow = new QHBoxLayout(own);
    m_viewOwn = new QPushButton(toQString("查  看"), own);
    setResourceId(m_viewOwn, m_kind.viewOwnId);
    // Disabled until ensureInitialized knows whether there is an own card.
    m_viewOwn->setEnabled(false);
    m_includeOwn = new QCheckBox(toQString("选择"), own);
    setResourceId(m_includeOwn, m_kind.includeOwnId);
    m_includeOwn->setEnabled(false);
    ownRow->addWidget(m_viewOwn);
    ownRow->addWidget(m_includeOwn);
    bottom->addWidget(own);
    m_status = new QLineEdit(this);
    setResourceId(m_status, m_kind.statusId);
    m_status->setEnabled(false);
    bottom->addWidget(m_status, 1);
    m_delete = new QPushButton(toQString("删  除"), this);
    setResourceId(m_delete, m_kind.deleteId);
    auto* view = new QPushButton(toQString("查  看"), this);
    setResourceId(view, m_kind.viewId);
    auto* refresh = new QPushButton(toQString("刷  新"), this);
    setResourceId(refresh, m_kind.refreshId);
    for (QPushButton* b : {m_delete, view, refresh})
        bottom->addWidget(b);
    layout->addLayout(bottom);

    connect(searchButton, &QPushButton::clicked, this, &CCardImportPage::OnSearch);
    connect(m_delete, &QPushButton::clicked, this, &CCardImportPage::OnDelete);
    connect(view, &QPushButton::clicked, this, &CCardImportPage::OnView);
    connect(refresh, &QPushButton::clicked, this, &CCardImportPage::RefreshList);
    connect(m_viewOwn, &QPushButton::clicked, this, &CCardImportPage::OnViewOwnCard);
    // The flag follows the box; ensureInitialized sets the box with signals blocked.
    connect(m_includeOwn, &QCheckBox::toggled, this,
            [this](bool on) { m_bIncludeOwnCard = on ? 1 : 0; });
    // The folder is the highlighted item, however it got there: a mouse press
    // makes an item current before it selects it, and the focus coming in by
    // Tab makes one current without selecting it.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CCardImportPage::onFolderSelected);
    connect(m_tabs, &QTabBar::currentChanged, this, &CCardImportPage::onTabChanged);
    // A double-click views only when there is a selected row.
    connect(m_list, &CGfxListCtrl::itemDoubleClicked, this, [this](int) {
        if (m_list->FirstSelectedRow() >= 0)
            OnView();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateStatus(false); });
}

// Runs on every show, but ensureInitialized does its work only once.
void CCardImportPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    ensureInitialized();
}

// The tree and the columns come before the rows. m_bInitialized is set only after the tabs and
// checkbox are set, so folder changes made during setup do nothing.
void CCardImportPage::ensureInitialized() {
    using namespace importpage;
    if (m_bInitialized)
        return;

    fillTree();

    // The own card takes part by default where the mode offers it.
    const bool ownCard = m_cards->hasCollection() && !m_cards->ownName().empty();
    m_viewOwn->setEnabled(ownCard);
    m_includeOwn->setEnabled(ownCard);
    m_bIncludeOwnCard = ownCard ? 1 : 0;

    m_folderLabel->setText(toQString(m_nMode == Import ? "选择导入文件夹:" : "按文件夹分类显示:"));
    switch (m_nMode) {
    case Import: m_includeOwn->setText(toQString("导入")); break;
    case Export: m_includeOwn->setText(toQString("导出")); break;
    // Other modes never include the own card; Select and Merge cannot view it either.
    default:
        m_bIncludeOwnCard = 0;
        m_includeOwn->setEnabled(false);
        m_includeOwn->setText(toQString("无效"));
        if (m_nMode == Select || m_nMode == Merge)
            m_viewOwn->setEnabled(false);
        break;
    }
    // Deleting is possible only in Import, Export and Merge; the tree is disabled in Browse.
    m_delete->setEnabled(m_nMode == Import || m_nMode == Export || m_nMode == Merge);
    m_tree->setEnabled(m_nMode != Browse);

    setupColumns();

    // The first rows are every card, from the last position to the first, with no tab or folder
    // filter.
    std::vector<int64_t> rows;
    const int n = m_cards->count();
    rows.reserve(static_cast<size_t>(n));
    for (int i = n - 1; i >= 0; --i)
        rows.push_back(m_cards->uidAt(i));
    showRows(std::move(rows));

    // Signals are blocked so that rebuilding the tabs does not call RefreshList. The tabs are "@",
    // "?", 13 letter pairs from "AB" to "YZ" and 5 digit pairs: 20 in all.
    m_tabs->blockSignals(true);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    m_tabs->addTab(QStringLiteral("@"));
    m_tabs->addTab(QStringLiteral("?"));
    for (int i = 0; i < 26; i += 2)
        m_tabs->addTab(QString(QChar(kLetters[i])) + QChar(kLetters[i + 1]));
    for (const char* digits : {"12", "34", "56", "78", "90"})
        m_tabs->addTab(QString::fromLatin1(digits));
    // m_strTabFilter stays empty, which passesTab treats like "@".
    m_tabs->setCurrentIndex(0);
    m_tabs->blockSignals(false);

    m_scope->setCurrentIndex(0);
    m_includeOwn->blockSignals(true);
    // The box shows m_bIncludeOwnCard without its handler running.
    m_includeOwn->setChecked(m_bIncludeOwnCard != 0);
    m_includeOwn->blockSignals(false);
    updateStatus(false);
    m_bInitialized = true;

    m_scope->setToolTip(toQString("选择名片字段作为搜索范围"));
    findByResourceId<QWidget>(this, kSearch)
        ->setToolTip(toQString("根据右边关键字,在所有名片中进行搜索,只显示满足条件的名片"));
    m_keyword->setToolTip(toQString(m_kind.keywordTip));
}

// The tree gets its roots, then this kind's folders, if a folder list was given. Signals are
// blocked so the selection changes made while filling reach no handler.
void CCardImportPage::fillTree() {
    m_treeImages = std::make_unique<CImageList>();
    CreateImageListFromBitmap(*m_treeImages, IDB_FOLDER_IMAGES, kStripMaskColour, 16);
    // Image 1 for a folder, image 2 for the selected one.
    QIcon icon;
    // With 2 images or fewer the icon stays empty.
    if (m_treeImages->count() > 2) {
        icon.addPixmap(QPixmap::fromImage(m_treeImages->images[1]), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(m_treeImages->images[2]), QIcon::Selected);
    }

    m_tree->blockSignals(true);
    m_tree->clear();
    for (const char* root : {kAllFolders, kUnknownFolder}) {
        // Import mode has no all-folders root.
        if (m_nMode == Import && root == kAllFolders)
            continue;
        auto* item = new QTreeWidgetItem(m_tree);
        item->setText(0, toQString(root));
    }
    // The folder list is first rebuilt from the navigation tree, when there is one, then drawn
    // into this page's tree.
    if (CFolderPathList* folders = m_sources.folders[size_t(m_kind.kind)]) {
        // The folders as the navigation pane shows them now.
        if (QTreeWidget* nav = m_sources.navigationTrees[size_t(m_kind.kind)])
            folders->RebuildFromTree(CTreeWidgetFolderTree(*nav));
        CTreeWidgetFolderTree view(*m_tree);
        folders->FillTree(view, nullptr, 1, 2);
    }
    // Every item, the roots included, gets the same icon.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        (*it)->setIcon(0, icon);
    m_tree->blockSignals(false);
}

void CCardImportPage::setupColumns() {
    m_list->ModifyGfxStyle(0, 0x191F); // the report style without whole-row font answers
    CGfxColumnManager& columns = m_list->CreateColumnManager();
    m_kind.setupColumns(columns);
    columns.SetColumnOrder(m_kind.defaultOrder);
    // A saved layout comes from the ini file when columnsFromIni is set and a file is named; with
    // an empty file name the default order stays. Otherwise it comes from the profile.
    if (m_sources.columnsFromIni) {
        if (!m_sources.iniFile.empty())
            columns.LoadFromIni(m_kind.iniSection, m_sources.iniFile);
    } else {
        columns.LoadFromProfile(m_kind.profileName);
    }
    // The importance column draws one to five stars.
    m_cellImages = std::make_unique<CImageList>();
    m_cellImages->imageSize = QSize(40, 16);
    // Image 0 holds one star and image 4 holds five.
    for (int stars = 1; stars <= 5; ++stars)
        m_cellImages->images.push_back(starPixmap(stars).toImage());
    m_list->SetCellImageList(m_cellImages.get());
    m_list->InitControl();
    m_list->ApplyColumns();
    m_list->ReserveRows(1000);
    m_list->SetRowHeight(CGfxListCtrl::kDefaultRowHeight);
    // The list asks for the full text here and, below, only the beginning that it paints.
    m_list->SetItemTextCallback(
        [this](int, int columnId, int64_t uid) { return GetCellText(uid, columnId); });
    m_list->SetShownTextCallback([this](int, int columnId, int64_t uid) {
        return m_cards->cellText(static_cast<int>(uid), columnId, true);
    });
    // Only NTEX_ITEMINFO requests are answered; others return false. Bold follows importantMark,
    // and red text follows redColumns.
    m_list->SetCellInfoCallback([this](CGfxExInfo& info) {
        if (info.kind != NTEX_ITEMINFO)
            return false;
        if (m_cards->importantMark(static_cast<int>(info.itemData)))
            info.flags |= GFX_BOLD;
        if (std::find(m_kind.redColumns.begin(), m_kind.redColumns.end(), info.columnId) !=
            m_kind.redColumns.end()) {
            info.flags |= GFX_TEXTCOLOUR;
            info.textColour = QColor(255, 0, 0);
        }
        return true;
    });
}

std::string CCardImportPage::GetCellText(int64_t uid, int columnId) const {
    return m_cards->cellText(static_cast<int>(uid), columnId, false);
}

// The rows are UIDs, given top row first.
void CCardImportPage::showRows(std::vector<int64_t> uidsTopFirst) {
    m_list->SetRows(std::move(uidsTopFirst));
}

// Empty when nothing is selected; otherwise the path of the first selected item.
std::string CCardImportPage::GetSelectedFolderPath() const {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return {};
    QTreeWidgetItem* item = selected.front();
    CTreeWidgetFolderTree view(*m_tree);
    return getTreeItemPath(view, CTreeWidgetFolderTree::item(item));
}

// With tab "CD", the key "Dxx" passes but "dxx" does not, because the match is by exact character.
// The "?" tab passes empty keys and keys beginning with a digit or lowercase letter.
bool CCardImportPage::passesTab(const std::string& key) const {
    const char tab = m_strTabFilter.empty() ? '@' : m_strTabFilter[0];
    if (tab == '@')
        return true;
    if (tab == '?')
        return key.empty() || std::string_view(kLetters).find(key[0]) == std::string_view::npos;
    return !key.empty() && m_strTabFilter.find(key[0]) != std::string::npos;
}

// With subfolders shown and path "A.B", the folders "A.B" and "A.B.C" pass and "A.BC" fails, and
// an empty path passes everything. Without subfolders the names must match, case ignored. The
// unknown root passes folders the list does not know.
bool CCardImportPage::passesFolder(const std::string& folder, const CFolderPathList& known) const {
    const std::string& path = m_strFolderPath;
    if (path == kAllFolders)
        return true;
    if (path == kUnknownFolder)
        return known.ContainsRelated(folder) == 0;
    if (m_sources.showSubfolders) {
        // The folder itself or one below it; a folder whose name merely
        // begins with the same letters is another folder.
        if (path.empty() || folder == path)
            return true;
        return folder.size() > path.size() && folder.compare(0, path.size(), path) == 0 &&
               folder[path.size()] == '.';
    }
    return gbk::equalsNoCase(folder, path);
}

// Any search result is replaced. The tab filter always applies; the folder filter applies only in
// Select, Export and Merge. Without a shared folder list, a local one is rebuilt from this tree.
void CCardImportPage::RefreshList() {
    m_strFolderPath = GetSelectedFolderPath();
    std::vector<int64_t> rows;
    if (m_cards->hasCollection()) {
        const int n = m_cards->count();
        const bool byFolder = m_nMode == Select || m_nMode == Export || m_nMode == Merge;
        // The program's folder list is taken again from this page's tree.
        CFolderPathList own;
        CFolderPathList* known = m_sources.folders[size_t(m_kind.kind)];
        if (!known)
            known = &own;
        if (byFolder)
            known->RebuildFromTree(CTreeWidgetFolderTree(*m_tree));
        for (int i = n - 1; i >= 0; --i) {
            if (!passesTab(std::string(m_cards->searchKeyAt(i))))
                continue;
            if (byFolder && !passesFolder(std::string(m_cards->folderAt(i)), *known))
                continue;
            rows.push_back(m_cards->uidAt(i));
        }
    }
    showRows(std::move(rows));
    updateStatus(false);
}

// In the filtering modes the list follows the folder; in the others only the path is kept.
void CCardImportPage::onFolderSelected() {
    if (!m_bInitialized)
        return;
    if (m_nMode == Select || m_nMode == Export || m_nMode == Merge)
        RefreshList();
    else
        m_strFolderPath = GetSelectedFolderPath();
}

void CCardImportPage::onTabChanged(int index) {
    if (index < 0)
        return;
    // The filter is the tab's text, cut to at most 128 bytes.
    m_strTabFilter = gbk::safePrefix(fromQString(m_tabs->tabText(index)), 128);
    RefreshList();
}

// The keyword is trimmed, and an empty one only brings a message.
void CCardImportPage::OnSearch() {
    const std::string scopeText = fromQString(m_scope->currentText());
    const std::string keyword = gbk::trim(fromQString(m_keyword->currentText()));
    if (keyword.empty()) {
        tell(m_kind.emptyKeyword, this);
        return;
    }
    bool known = false;
    for (int i = 0; i < m_keyword->count() && !known; ++i)
        known = gbk::equalsNoCase(fromQString(m_keyword->itemText(i)), keyword);
    if (!known) {
        // In the program's text order, as its other sorted lists.
        const QString edit = m_keyword->currentText();
        // The new keyword goes after every item whose key is equal or smaller. The edit text is
        // put back as typed, untrimmed.
        const std::string key = collationKey(keyword);
        int at = 0;
        while (at < m_keyword->count() && collationKey(fromQString(m_keyword->itemText(at))) <= key)
            ++at;
        m_keyword->insertItem(at, toQString(keyword));
        m_keyword->setEditText(edit);
    }
    // Text that matches no scope falls back to the first scope's number; if two texts match, the
    // last one wins.
    int scope = m_kind.scopes.front().second;
    for (const auto& [text, number] : m_kind.scopes) {
        if (gbk::equalsNoCase(scopeText, text))
            scope = number;
    }
    // The matches show in this page only: the cards' marks belong to the
    // main lists and stay as they are.
    std::vector<int64_t> rows;
    // The search covers every card, ignoring the tab and folder filters.
    for (int i = m_cards->count() - 1; i >= 0; --i) {
        if (m_cards->matchesAt(i, keyword, scope))
            rows.push_back(m_cards->uidAt(i));
    }
    const bool none = rows.empty();
    showRows(std::move(rows));
    // The count beside the box is the list's as it now stands.
    updateStatus(false);
    if (none)
        tell(m_kind.nothingFound, this);
}

void CCardImportPage::OnView() {
    const int row = m_list->FirstSelectedRow();
    if (row < 0) {
        tell(m_kind.viewNone, this);
        return;
    }
    // Reports the card as missing if its UID is gone from the collection or the sheet cannot open.
    const int uid = static_cast<int>(m_list->GetItemData(row));
    if (!m_cards->exists(uid) ||
        !m_cards->view(m_sources.context, uid, m_kind.viewCaption, window())) {
        tell(m_kind.viewMissing, this);
    }
}

void CCardImportPage::OnViewOwnCard() {
    // The result is ignored; the button is enabled only when an own card with a name exists.
    m_cards->view(m_sources.context, 0, m_kind.viewCaption, window());
}

// The selected rows are taken as ascending. Each deletion moves later rows up, so row = selected -
// removed: {2,5,6} deletes rows 2, 4 and 4. A declined row does not count.
void CCardImportPage::OnDelete() {
    const std::vector<int> rows = m_list->SelectedRows();
    if (rows.empty()) {
        tell(m_kind.deleteNone, this);
        return;
    }
    bool ask = true;
    // A single row is always confirmed. With several, the user chooses, Yes by default, whether to
    // confirm each one.
    if (rows.size() > 1)
        ask = showMessageBox(m_kind.deleteMany, "请选择", msgbox::Icon::Question,
                             msgbox::Buttons::YesNo, msgbox::IdYes, this) == msgbox::IdYes;
    int removed = 0;
    for (const int selected : rows) {
        const int row = selected - removed;
        if (ask) {
            const std::string name = m_list->GetCellText(row, 1);
            if (showMessageBox(gbk::format(m_kind.deleteOne, name.c_str()), "请选择",
                               msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdNo,
                               this) != msgbox::IdYes) {
                updateStatus(true);
                continue;
            }
        }
        // The UID is read before its row goes from the list.
        const int uid = static_cast<int>(m_list->GetItemData(row));
        m_list->DeleteRow(row);
        m_cards->remove(uid);
        ++removed;
        updateStatus(true);
    }
}

// Empty before the first show, as is SelectedCount.
std::vector<int> CCardImportPage::SelectedUIDs() const {
    std::vector<int> uids;
    if (!m_bInitialized)
        return uids;
    for (const int row : m_list->SelectedRows())
        uids.push_back(static_cast<int>(m_list->GetItemData(row)));
    return uids;
}

int CCardImportPage::SelectedCount() const {
    return m_bInitialized ? static_cast<int>(m_list->SelectedRows().size()) : 0;
}

// first is the 1-based index of the first selected row, 0 when none. With 40 rows and rows 4 and 7
// selected, it reads "记录: 5/40(2)". The other form adds the collection's full count.
void CCardImportPage::updateStatus(bool recordForm) {
    const std::vector<int> selected = m_list->SelectedRows();
    const int first = selected.empty() ? 0 : selected.front() + 1;
    const int rows = m_list->GetRowCount();
    const int count = static_cast<int>(selected.size());
    if (recordForm || !m_kind.countAllInStatus)
        m_strStatus = gbk::format("记录: %d/%d(%d)", first, rows, count);
    else
        m_strStatus = gbk::format("当前: %d/%d(%d) 所有: %d", first, rows, count, m_cards->count());
    m_status->setText(toQString(m_strStatus));
}

// ---------------------------------------------------------------------------

CPersImportPage::CPersImportPage(CardImportSources sources, QWidget* parent)
    : CCardImportPage(kPersKind, std::make_unique<PersCards>(), std::move(sources), parent) {
}

void CPersImportPage::SetCardList(CPersCardList* list) {
    m_pCardList = list;
    // The cast holds because the constructor made a PersCards. A list set after the first show
    // leaves the own-card controls as that show set them.
    static_cast<PersCards&>(cards()).list = list;
}

CUnitImportPage::CUnitImportPage(CardImportSources sources, QWidget* parent)
    : CCardImportPage(kUnitKind, std::make_unique<UnitCards>(), std::move(sources), parent) {
}

void CUnitImportPage::SetCardList(CUnitCardList* list) {
    m_pCardList = list;
    // The cast holds because the constructor made a UnitCards.
    static_cast<UnitCards&>(cards()).list = list;
}
