/*
 * Edits a three-level country, province and city list in a tree view. The constructor copies the
 * caller's C3LArray into the tree, and the add, rename, delete and move buttons change only tree
 * items. OnSave rebuilds the array from the tree, in tree order, and sets the caller's modified
 * flag, while Cancel leaves both untouched. onSelectionChanged keeps m_selected, m_parent, m_top
 * and m_level in step with the selection, and the buttons and handlers act on those fields.
 */
#include "app/C3LArrayDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/SettingsStore.h"
#include "edit/InputInfoDlg.h"
#include "lists/TreeBranches.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ResImages.h"
#include "res/resource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kLevelNames[] = {"国家/地区", "省份/州市", "城市/区县"};
// Images of the items as loaded, by level; added and moved items show 1 and 2.
constexpr int kLoadedImages[] = {5, 4, 2};
// These are indices into m_images, and addItem skips an icon whose index is out of range.
constexpr int kLoadedSelected = 11;
constexpr int kNewImage = 1;
constexpr int kNewSelected = 2;

// Top-level items have no parent item, so their position and sibling count come from the tree
// itself.
int indexIn(QTreeWidget* tree, QTreeWidgetItem* item) {
    return item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}
int siblingCount(QTreeWidget* tree, QTreeWidgetItem* item) {
    return item->parent() ? item->parent()->childCount() : tree->topLevelItemCount();
}

} // namespace

// m_array and m_modified refer to the caller's objects and are written only by OnSave, so both
// must outlive the dialog.
C3LArrayDlg::C3LArrayDlg(std::string caption, int mode, C3LArray& tree, bool& modified,
                         std::filesystem::path defaultsFile, QWidget* parent)
    : QDialog(parent), m_strCaption(std::move(caption)), m_nMode(mode), m_array(tree),
      m_modified(modified), m_defaultsFile(std::move(defaultsFile)) {
    setResourceId(this, IDD);
    setFont(dialogFont());
    setWindowTitle(toQString(m_strCaption));

    // Buttons, lines and lines at the root.
    m_tree = new CBranchTreeWidget(true, this);
    setResourceId(m_tree, IDC_TREE);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setDragEnabled(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setMinimumSize(240, 360);

    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(toQString(text), this);
        setResourceId(b, id);
        return b;
    };
    m_save = button(IDOK, "保  存");
    m_save->setDefault(true);
    QPushButton* cancel = button(IDCANCEL, "取  消");
    m_buttons = {button(IDC_ADD_COUNTRY, "新增国家/地区"),
                 button(IDC_ADD_PROVINCE, "新增省份/州市"),
                 button(IDC_ADD_CITY, "新增城市/区县"),
                 button(IDC_DELETE, "删  除"),
                 button(IDC_RENAME, "修  改"),
                 button(IDC_MOVE_DOWN, "下  移"),
                 button(IDC_MOVE_UP, "上  移")};
    QPushButton* defaults = button(IDC_DEFAULTS, "缺省值");

    auto* side = new QVBoxLayout;
    for (QPushButton* b : m_buttons)
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(defaults);
    side->addStretch(1);
    side->addWidget(m_save);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(side);

    connect(m_save, &QPushButton::clicked, this, &C3LArrayDlg::OnSave);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_buttons[0], &QPushButton::clicked, this, &C3LArrayDlg::OnAddCountry);
    connect(m_buttons[1], &QPushButton::clicked, this, &C3LArrayDlg::OnAddProvince);
    connect(m_buttons[2], &QPushButton::clicked, this, &C3LArrayDlg::OnAddCity);
    connect(m_buttons[3], &QPushButton::clicked, this, &C3LArrayDlg::OnDelete);
    connect(m_buttons[4], &QPushButton::clicked, this, &C3LArrayDlg::OnRename);
    connect(m_buttons[5], &QPushButton::clicked, this, &C3LArrayDlg::OnMoveDown);
    connect(m_buttons[6], &QPushButton::clicked, this, &C3LArrayDlg::OnMoveUp);
    connect(defaults, &QPushButton::clicked, this, &C3LArrayDlg::OnDefaults);
    // The selection, not the current item: the tree makes its first item
    // current (unselected) when it takes the focus, and nothing is selected
    // until the user selects it.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &C3LArrayDlg::onSelectionChanged);

    CreateImageListFromBitmap(m_images, IDB_TREE_IMAGES, kStripMaskColour, 16);
    m_tree->setIconSize(QSize(16, 16));
    fillFrom(m_array, true);
    // Save starts disabled when there is nothing to save.
    if (m_tree->topLevelItemCount() == 0)
        m_save->setEnabled(false);
    updateButtons();
}

QTreeWidgetItem* C3LArrayDlg::addItem(QTreeWidgetItem* parent, const std::string& text, int image,
                                      int selectedImage, QTreeWidgetItem* after) {
    QTreeWidgetItem* item;
    // With after, the item goes right after that sibling; without it, the item goes at the end of
    // the parent's children or of the top level.
    if (after)
        item = parent ? new QTreeWidgetItem(parent, after) : new QTreeWidgetItem(m_tree, after);
    else if (parent)
        item = new QTreeWidgetItem(parent);
    else
        item = new QTreeWidgetItem(m_tree);
    item->setText(0, toQString(text));
    // The selected image is added for the Selected mode, so a selected item shows a different
    // picture.
    if (image >= 0 && image < m_images.count()) {
        QIcon icon = m_images.icon(image);
        if (selectedImage >= 0 && selectedImage < m_images.count())
            icon.addPixmap(QPixmap::fromImage(m_images.images[selectedImage]), QIcon::Selected);
        item->setIcon(0, icon);
    }
    return item;
}

void C3LArrayDlg::fillFrom(const C3LArray& source, bool asLoaded) {
    m_tree->clear();
    // Loaded items show images by level, while items from the defaults use the new-item images.
    auto image = [asLoaded](int level) { return asLoaded ? kLoadedImages[level] : kNewImage; };
    const int selected = asLoaded ? kLoadedSelected : kNewSelected;
    for (const std::string& name : source.GetLevel1List()) {
        const std::string country = gbk::trim(name);
        // Names are trimmed. When loading, the "(所有@)" entry is skipped, ignoring case, and its
        // children are never read.
        if (asLoaded && gbk::equalsNoCase(country, "(所有@)"))
            continue;
        QTreeWidgetItem* c = addItem(nullptr, country, image(0), selected);
        // The province and city lists are looked up with the trimmed names, and a null list means
        // no children.
        const C3LArray::StringList* provinces = source.GetLevel2List(country);
        if (!provinces)
            continue;
        for (const std::string& provinceName : *provinces) {
            const std::string province = gbk::trim(provinceName);
            QTreeWidgetItem* p = addItem(c, province, image(1), selected);
            const C3LArray::StringList* cities = source.GetLevel3List(country, province);
            if (!cities)
                continue;
            for (const std::string& city : *cities)
                addItem(p, gbk::trim(city), image(2), selected);
        }
    }
}

void C3LArrayDlg::onSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    m_selected = selected.isEmpty() ? nullptr : selected.front();
    m_parent = m_selected ? m_selected->parent() : nullptr;
    m_top = m_selected;
    while (m_top && m_top->parent())
        m_top = m_top->parent();
    // Depth gives the level: no parent is 0, a parent without a parent is 1, otherwise 2.
    // Selecting a city sets m_parent to its province, m_top to its country and m_level to 2.
    m_level = !m_selected ? -1 : !m_parent ? 0 : m_parent->parent() ? 2 : 1;
    m_levelName = m_level >= 0 ? kLevelNames[m_level] : "";
    updateButtons();
}

void C3LArrayDlg::updateButtons() {
    const bool any = m_selected != nullptr;
    // Delete, rename and both moves need a selection. A country can be added from a country, a
    // province from a country or province, and a city from a province or city.
    for (int i = 3; i < 7; ++i)
        m_buttons[i]->setEnabled(any);
    m_buttons[0]->setEnabled(m_level == 0);
    m_buttons[1]->setEnabled(m_level == 0 || m_level == 1);
    m_buttons[2]->setEnabled(m_level == 1 || m_level == 2);
}

std::optional<std::string> C3LArrayDlg::ask(const std::string& caption, const std::string& label,
                                            int rule, const std::string& initial) {
    std::optional<std::string> value;
    // A set askName replaces the input dialog. The answer is trimmed, and a blank one counts as a
    // cancel.
    if (askName) {
        value = askName(caption, label, initial);
    } else {
        CInputInfoDlg dlg(caption, this);
        dlg.m_strLabel = label;
        dlg.m_strValue = initial;
        dlg.m_nMode = rule;
        if (dlg.DoModal() == QDialog::Accepted)
            value = dlg.m_strValue;
    }
    if (value)
        *value = gbk::trim(*value);
    if (value && value->empty())
        return std::nullopt;
    return value;
}

void C3LArrayDlg::tell(const std::string& text, bool error) {
    showMessageBox(text, "提示", error ? msgbox::Icon::Critical : msgbox::Icon::Information,
                   msgbox::Buttons::Ok, 0, this);
}

QTreeWidgetItem* C3LArrayDlg::childNamed(QTreeWidgetItem* parent, const std::string& name,
                                         QTreeWidgetItem* except) const {
    const int n = parent ? parent->childCount() : m_tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* child = parent ? parent->child(i) : m_tree->topLevelItem(i);
        // Names compare without case, and except lets a rename pass over the item being renamed. A
        // null parent searches the top level.
        if (child != except && gbk::equalsNoCase(fromQString(child->text(0)), name))
            return child;
    }
    return nullptr;
}

void C3LArrayDlg::OnAddCountry() {
    std::optional<std::string> name = ask("增加国家/地区", "国家/地区名称", 5);
    if (!name)
        return;
    if (childNamed(nullptr, *name)) {
        tell(gbk::format("国家/地区[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    // The new country goes after the selected item's country, or after the last country when
    // nothing is selected.
    QTreeWidgetItem* after = m_top;
    if (!after && m_tree->topLevelItemCount() > 0)
        after = m_tree->topLevelItem(m_tree->topLevelItemCount() - 1);
    addItem(nullptr, *name, kNewImage, kNewSelected, after);
}

void C3LArrayDlg::OnAddProvince() {
    if (!m_top)
        return;
    std::optional<std::string> name = ask("增加省份/州市", "省份/州市名称", 5);
    if (!name)
        return;
    // Duplicates are checked only among the provinces of the selected item's country.
    if (childNamed(m_top, *name)) {
        tell(gbk::format("省份/州市[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    // The new province goes after the selected province, after the province of a selected city, or
    // at the end when a country is selected.
    QTreeWidgetItem* after = m_level == 1 ? m_selected : m_level == 2 ? m_parent : nullptr;
    addItem(m_top, *name, kNewImage, kNewSelected, after);
}

void C3LArrayDlg::OnAddCity() {
    if (m_level != 1 && m_level != 2)
        return;
    // The city goes into the selected province, or into the province of the selected city, placed
    // after that city when one is selected.
    QTreeWidgetItem* province = m_level == 1 ? m_selected : m_parent;
    std::optional<std::string> name = ask("增加城市/区县", "城市/区县名称", 1);
    if (!name)
        return;
    if (childNamed(province, *name)) {
        tell(gbk::format("城市/区县[%s]已经存在,不能重复增加.", name->c_str()));
        return;
    }
    addItem(province, *name, kNewImage, kNewSelected, m_level == 2 ? m_selected : nullptr);
}

void C3LArrayDlg::OnRename() {
    if (!m_selected)
        return;
    const std::string old = fromQString(m_selected->text(0));
    std::optional<std::string> name =
        ask(gbk::format("修改%s:", m_levelName.c_str()), gbk::format("%s名称", m_levelName.c_str()),
            m_level < 2 ? 5 : 1, old);
    if (!name)
        return;
    // A name that differs from the old one only in case counts as unchanged and is not applied.
    if (gbk::equalsNoCase(*name, old)) {
        tell("名称没有进行任何修改.");
        return;
    }
    // m_parent is null for a country, so countries are checked against the top level.
    if (childNamed(m_parent, *name, m_selected)) {
        tell(gbk::format("%s[%s]已经存在,不能重复增加.", m_levelName.c_str(), name->c_str()));
        return;
    }
    m_selected->setText(0, toQString(*name));
}

void C3LArrayDlg::OnDelete() {
    if (!m_selected)
        return;
    const std::string text = fromQString(m_selected->text(0));
    if (showMessageBox(
            gbk::format("你确认需要删除%s[%s]吗,请确认(Y/N)", m_levelName.c_str(), text.c_str()),
            "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes,
            this) != msgbox::IdYes)
        return;
    // Deleting the item also removes its children from the tree.
    delete m_selected;
    // As a tree control does, the item that takes the place is selected.
    if (QTreeWidgetItem* now = m_tree->currentItem())
        m_tree->setCurrentItem(now);
    // Refreshes the selection fields, which still pointed at the deleted item.
    onSelectionChanged();
}

void C3LArrayDlg::moveTo(QTreeWidgetItem* item, int index) {
    QTreeWidgetItem* parent = item->parent();
    // Taking the item out first shifts its later siblings down. With A, B, C, moving A down takes
    // it out (B, C) and inserts it at 1, giving B, A, C.
    if (parent)
        parent->takeChild(parent->indexOfChild(item));
    else
        m_tree->takeTopLevelItem(m_tree->indexOfTopLevelItem(item));
    if (parent)
        parent->insertChild(index, item);
    else
        m_tree->insertTopLevelItem(index, item);
    // A moved item is a new one, with its sub-items.
    QIcon icon = m_images.icon(kNewImage);
    icon.addPixmap(QPixmap::fromImage(m_images.images[kNewSelected]), QIcon::Selected);
    std::function<void(QTreeWidgetItem*)> repaint = [&](QTreeWidgetItem* at) {
        at->setIcon(0, icon);
        for (int i = 0; i < at->childCount(); ++i)
            repaint(at->child(i));
    };
    // The icons are replaced only when the image list holds the new-item images.
    if (m_images.count() > kNewSelected)
        repaint(item);
    // Makes the moved item current and selected again, so the selection fields and buttons follow
    // it.
    m_tree->setCurrentItem(item);
}

void C3LArrayDlg::OnMoveDown() {
    if (!m_selected)
        return;
    const int index = indexIn(m_tree, m_selected);
    // The last child cannot move down; the message names the item and its level.
    if (index + 1 >= siblingCount(m_tree, m_selected)) {
        tell(gbk::format("%s[%s]已在最下端,无法下移.", m_levelName.c_str(),
                         fromQString(m_selected->text(0)).c_str()));
        return;
    }
    moveTo(m_selected, index + 1);
}

void C3LArrayDlg::OnMoveUp() {
    if (!m_selected)
        return;
    const int index = indexIn(m_tree, m_selected);
    // The first child cannot move up.
    if (index == 0) {
        tell(gbk::format("%s[%s]已在最上端,无法上移.", m_levelName.c_str(),
                         fromQString(m_selected->text(0)).c_str()));
        return;
    }
    moveTo(m_selected, index - 1);
}

void C3LArrayDlg::OnDefaults() {
    C3LArray defaults;
    // The defaults come from the Country_Province_City section of m_defaultsFile; when that yields
    // no countries, the built-in tree is used instead.
    defaults.LoadFromIni("Country_Province_City", m_defaultsFile, "Country", "Province", "City");
    if (defaults.JoinLevel1(';').empty()) {
        defaults.RemoveAll();
        addDefaultRegionTree(defaults);
    }
    // Only the tree is replaced; the caller's array changes on Save.
    fillFrom(defaults, false);
    if (m_tree->topLevelItemCount() == 0)
        m_save->setEnabled(false);
    onSelectionChanged();
}

void C3LArrayDlg::OnSave() {
    // The array is cleared and rebuilt in tree order, and modified is set even when nothing
    // changed.
    m_array.RemoveAll();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* c = m_tree->topLevelItem(i);
        const std::string country = fromQString(c->text(0));
        m_array.AddLevel1(country);
        for (int j = 0; j < c->childCount(); ++j) {
            QTreeWidgetItem* p = c->child(j);
            const std::string province = fromQString(p->text(0));
            m_array.AddLevel2(country, province);
            for (int k = 0; k < p->childCount(); ++k)
                m_array.AddLevel3(country, province, fromQString(p->child(k)->text(0)));
        }
    }
    m_modified = true;
    accept();
}
