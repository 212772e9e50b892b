/*
 * Builds and runs the move-to tree dialog. On its first application-caused show it fills a tree
 * with a folder root, taken from the folder path list of the chosen kind. Outside insert mode and
 * the SMS kind, it also adds a region root of countries, provinces and cities. OK stays disabled
 * until a node below a root is selected. onOk then walks from that node up to its root, recording
 * the names bottom-up and which root it lies under, and accepts. Because the tree is built only
 * once, SetMode has to come before the dialog is shown; folderPath reads the recorded names back
 * from the top.
 */
#include "mainframe/MoveToDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/FolderPathList.h"
#include "data/ThreeLevelArray.h"
#include "lists/TreeBranches.h"
#include "lists/TreeWidgetFolderTree.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// onOk matches these root and placeholder texts back case-insensitively against the node texts, so
// the texts put in the tree and the ones compared must stay identical.
const char kFolderRoot[] = "文件夹";
const char kRegionRoot[] = "地区分类";
const char kUnknownFolder[] = "(未知?)";

// Every node shows image 1 of the strip, and image 2 while selected.
QIcon nodeIcon() {
    // The strip is cut into 16-pixel images. A failed load, or a strip of fewer than three images,
    // gives an empty icon instead of reading past the end.
    CImageList images;
    if (!CreateImageListFromBitmap(images, IDB_FOLDER_IMAGES, kStripMaskColour, 16) ||
        images.count() < 3)
        return {};
    QIcon icon(QPixmap::fromImage(images.images[1]));
    icon.addPixmap(QPixmap::fromImage(images.images[2]), QIcon::Selected);
    return icon;
}

// Recurses into every descendant, so one call per top-level item reaches the whole tree; items
// added later get no icon.
void setIcons(QTreeWidgetItem* item, const QIcon& icon) {
    item->setIcon(0, icon);
    for (int i = 0; i < item->childCount(); ++i)
        setIcons(item->child(i), icon);
}

// A tree of one selected node: a click or Space with Ctrl held selects the
// node as without it, and a click beside the nodes changes nothing; once a
// node is selected, one stays selected. Buttons, no lines.
class SingleNodeTree : public CBranchTreeWidget {
public:
    explicit SingleNodeTree(QWidget* parent) : CBranchTreeWidget(false, parent) {}

protected:
    // A press beside the nodes gives an invalid index, and the existing selection is kept as it
    // is.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        if (!index.isValid())
            return QItemSelectionModel::NoUpdate;
        QItemSelectionModel::SelectionFlags flags = QTreeWidget::selectionCommand(index, event);
        // A flag set that would deselect the clicked node is turned into a replace-selection of
        // its row, so the selection can never become empty once set.
        if (flags.testFlag(QItemSelectionModel::Deselect) && index.isValid())
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        return flags;
    }
};

// The item is created under parent, which takes it over; the GBK text is converted for display.
QTreeWidgetItem* addChild(QTreeWidgetItem* parent, const std::string& text) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, toQString(text));
    return item;
}
} // namespace

// Only lays out the widgets and wires the buttons. The tree stays empty until the first show, so a
// mode and kind set after construction still take effect.
CMoveToDlg::CMoveToDlg(QWidget* parent, MoveToSources sources)
    : QDialog(parent), m_sources(sources), m_tree(new SingleNodeTree(this)),
      m_ok(new QPushButton(toQString("移  动"), this)) {
    setResourceId(this, kDialogId);
    setWindowTitle(toQString("移动或复制到以下位置："));
    setResourceId(m_tree, kTreeId);
    m_tree->setHeaderHidden(true);
    setResourceId(m_ok, IDOK);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(toQString("取  消"), this);
    setResourceId(cancel, IDCANCEL);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(420, 360);
    connect(m_ok, &QPushButton::clicked, this, &CMoveToDlg::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK follows the selection, not the current item: at first the tree
    // has a current item and no selection.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        QTreeWidgetItem* item = selectedNode();
        // A root has no parent, so selecting a root, or losing the selection, disables OK.
        m_ok->setEnabled(item && item->parent());
    });
}

// Returns the first selected item, or null when nothing is selected; the current item does not
// count.
QTreeWidgetItem* CMoveToDlg::selectedNode() const {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.front();
}

CMoveToDlg::~CMoveToDlg() = default;

void CMoveToDlg::SetMode(int treeKind, int mode) {
    m_nTreeKind = treeKind;
    m_nMode = mode;
}

// Fills only on the first show that the program itself causes. A spontaneous show from the window
// system, and any later show, leave the tree and the user's selection alone.
void CMoveToDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_filled && !event->spontaneous()) {
        m_filled = true;
        fill();
    }
}

// OK starts disabled; only the selection handler enables it again once a node below a root is
// chosen.
void CMoveToDlg::fill() {
    m_ok->setEnabled(false);
    // The mode picks the title and the OK text; any value other than the two move modes is handled
    // as insert.
    switch (m_nMode) {
    case MoveToLocation:
        setWindowTitle(toQString("移动到以下位置:"));
        m_ok->setText(toQString("移  动"));
        break;
    case MoveToFolder:
        setWindowTitle(toQString("移动到以下文件夹:"));
        m_ok->setText(toQString("移  动"));
        break;
    default:
        setWindowTitle(toQString("插入到以下文件夹:"));
        m_ok->setText(toQString("插  入"));
        break;
    }
    m_tree->clear();
    auto* folders = new QTreeWidgetItem(m_tree);
    folders->setText(0, toQString(kFolderRoot));
    // The placeholder comes first under the folder root. Choosing it gives a folder result with no
    // names and a count of 0.
    if (m_nMode == Insert)
        addChild(folders, kUnknownFolder);

    // An out-of-range kind falls back to personal folders, so kind - 1 stays within 0..2. For
    // example, a kind of 0 or 7 reads folders[0].
    const int kind = m_nTreeKind >= 1 && m_nTreeKind <= 3 ? m_nTreeKind : PersFolders;
    // With no list for this kind, the folder root stays without children.
    if (CFolderPathList* list = m_sources.folders[kind - 1]) {
        // The folders as the navigation pane shows them now, so that one
        // made a moment ago is offered. A tree that was never filled has not
        // even its "[未知?]" item and would empty the list.
        if (QTreeWidget* nav = m_sources.navigationTrees[kind - 1];
            nav && nav->topLevelItemCount() > 0)
            list->RebuildFromTree(CTreeWidgetFolderTree(*nav));
        // The list writes its paths into this dialog's tree, beneath the folder root, through a
        // view over the tree.
        CTreeWidgetFolderTree view(*m_tree);
        list->FillTree(view, CTreeWidgetFolderTree::item(folders), 1, 2);
    }
    folders->setExpanded(true);

    // The region branch is left out in insert mode, for SMS folders, and when no region tree is
    // given.
    if (m_nMode != Insert && kind != SMSFolders && m_sources.regions) {
        auto* regions = new QTreeWidgetItem(m_tree);
        regions->setText(0, toQString(kRegionRoot));
        const C3LArray& tree = *m_sources.regions;
        for (const std::string& country : tree.GetLevel1List()) {
            QTreeWidgetItem* c = addChild(regions, country);
            const C3LArray::StringList* provinces = tree.GetLevel2List(country);
            // A country without a province list keeps its node but gets no children.
            if (!provinces)
                continue;
            for (const std::string& province : *provinces) {
                QTreeWidgetItem* p = addChild(c, province);
                if (const C3LArray::StringList* cities = tree.GetLevel3List(country, province))
                    for (const std::string& city : *cities)
                        addChild(p, city);
            }
        }
    }
    // Icons go on after every node exists, because setIcons reaches only children present at the
    // time of the call.
    const QIcon icon = nodeIcon();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        setIcons(m_tree->topLevelItem(i), icon);
}

void CMoveToDlg::onOk() {
    QTreeWidgetItem* item = selectedNode();
    // Guards an OK that arrives with nothing selected or with a root selected.
    if (!item || !item->parent())
        return;
    // Results are reset on each OK, so nothing from an earlier run of the dialog survives.
    m_nResultKind = None;
    m_nLevelCount = 0;
    m_levelNames.clear();
    // Walks up to the root without recording the root's own text. For example, a city under a
    // province under a country gives names [city, province, country] and a count of 3.
    while (item->parent()) {
        m_levelNames.push_back(fromQString(item->text(0)));
        ++m_nLevelCount;
        item = item->parent();
    }
    // The last name is the top-level node under the root. If that is the placeholder, or a folder
    // with the same text, the result gets no names and a count of 0.
    if (!m_levelNames.empty() && gbk::equalsNoCase(m_levelNames.back(), kUnknownFolder)) {
        m_nLevelCount = 0;
        m_levelNames.clear();
    }
    // The root's text decides the kind; any other text leaves the result None and the dialog is
    // still accepted.
    const std::string root = fromQString(item->text(0));
    if (gbk::equalsNoCase(root, kFolderRoot))
        m_nResultKind = Folder;
    else if (gbk::equalsNoCase(root, kRegionRoot))
        m_nResultKind = Region;
    accept();
}

std::string CMoveToDlg::folderPath() const {
    std::string path;
    // Names are stored bottom-up, so they are joined in reverse: [c, b, a] gives "a.b.c", and no
    // names give an empty path.
    for (auto it = m_levelNames.rbegin(); it != m_levelNames.rend(); ++it) {
        if (!path.empty())
            path += '.';
        path += *it;
    }
    return path;
}
