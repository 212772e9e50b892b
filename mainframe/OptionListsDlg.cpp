/*
 * Edits the settings store's choice lists one at a time. A fixed table maps each row of the left
 * list to a value list, a title and a picture, and a click on a row copies that list into the item
 * box. Add, delete, modify and the moves only change the box and mark it modified. Save copies the
 * box back over the store's list and flags it; defaults refills the box from a defaults file or
 * from built-in values. Changing rows or cancelling first asks whether a modified box should be
 * saved.
 */
#include "mainframe/OptionListsDlg.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/ListSection.h"
#include "edit/InputInfoDlg.h"
#include "mainframe/ShellDialogsResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"
#include "res/ImageList.h"
#include "res/ResImages.h"
#include "res/ResPictures.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using gbk::format;

namespace {

struct Entry {
    const char* title; // "%s" takes a custom category name
    VL list;
    int custom; // 0 none, 1-3 personal, 4-6 company custom name
};

// The picture of each list in the option lists strip; the company lists
// share the pictures of their personal counterparts.
constexpr int kEntryImages[COptionListsDlg::kListCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8,
                                                           1, 2, 3, 4, 5, 6, 7, 8};

// The row order here is the order of the left list, and listOf and titleOf index this table by
// row. It must therefore line up with kEntryImages and hold exactly kListCount rows.
const Entry kEntries[COptionListsDlg::kListCount] = {
    {"沟通记录方式", VL::MsgType, 0},           {"与他人关系(个人)", VL::Relation2Other, 0},
    {"与单位关系(个人)", VL::Relation2Unit, 0}, {"兴趣爱好(个人)", VL::PersInterest, 0},
    {"我的关系(个人)", VL::Relation2Own, 0},    {"我的分类(个人)", VL::PersMyClass, 0},
    {"%s(个人)", VL::PersMyClassEx1, 1},        {"%s(个人)", VL::PersMyClassEx2, 2},
    {"%s(个人)", VL::PersMyClassEx3, 3},        {"单位性质(单位)", VL::UnitKind, 0},
    {"销售分类(单位)", VL::UnitSale, 0},        {"采购分类(单位)", VL::UnitBuy, 0},
    {"我的关系(单位)", VL::UnitCustomType, 0},  {"我的分类(单位)", VL::UnitMyClass, 0},
    {"%s(单位)", VL::UnitMyClassEx1, 4},        {"%s(单位)", VL::UnitMyClassEx2, 5},
    {"%s(单位)", VL::UnitMyClassEx3, 6},
};

void notice(const std::string& text, QWidget* parent) {
    showMessageBox(text, "Velmoran", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, parent);
}

// True only when the box returns Yes. Callers pass IdYes as the default for save prompts and IdNo
// for deleting and restoring defaults.
bool ask(const std::string& text, int defaultButton, QWidget* parent) {
    return showMessageBox(text, "请选择", msgbox::Icon::Question, msgbox::Buttons::YesNo,
                          defaultButton, parent) == msgbox::IdYes;
}

} // namespace

// There is no range check, so index must lie within 0..kListCount-1.
VL COptionListsDlg::listOf(int index) {
    return kEntries[index].list;
}

// Custom values 1-3 take personal names 0-2, and 4-6 take company names 0-2, from the current
// settings. For example, custom 5 reads UnitMyClass[1] and puts that name before "(单位)".
std::string COptionListsDlg::titleOf(int index) const {
    const Entry& e = kEntries[index];
    if (e.custom == 0)
        return e.title;
    const CAppSettings& s = m_store.settings;
    const std::string& name =
        e.custom <= 3 ? s.PersMyClass[e.custom - 1] : s.UnitMyClass[e.custom - 4];
    return format(e.title, name.c_str());
}

COptionListsDlg::COptionListsDlg(CSettingsStore& store, std::filesystem::path defaultsPath,
                                 QWidget* parent)
    : QDialog(parent), m_store(store), m_defaultsPath(std::move(defaultsPath)) {
    setResourceId(this, IDD_OPTION_LISTS);
    setWindowTitle(toQString("可选项设置"));

    m_lists = new QListWidget(this);
    setResourceId(m_lists, IDC_OL_LISTS);
    m_lists->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lists->setMinimumWidth(170);
    CImageList images;
    CreateImageListFromBitmap(images, IDB_OPTION_LISTS, kStripMaskColour, 16);
    m_lists->setIconSize(QSize(16, 16));
    // Titles are built once, here, from the custom names the settings hold at construction.
    for (int i = 0; i < kListCount; ++i)
        m_lists->addItem(new QListWidgetItem(images.icon(kEntryImages[i]), toQString(titleOf(i))));

    auto* frame = new QGroupBox(toQString("类型值"), this);
    auto* frameLayout = new QVBoxLayout(frame);
    m_items = new QListWidget(frame);
    setResourceId(m_items, IDC_OL_ITEMS);
    m_items->setSelectionMode(QAbstractItemView::SingleSelection);
    frameLayout->addWidget(m_items);

    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(toQString(text), this);
        setResourceId(b, id);
        return b;
    };
    m_save = button(IDC_OL_SAVE, "保  存");
    QPushButton* cancel = button(IDCANCEL, "取  消");
    m_actions[0] = button(IDC_OL_ADD, "增  加");
    m_actions[1] = button(IDC_OL_DELETE, "删  除");
    m_actions[2] = button(IDC_OL_MODIFY, "修  改");
    m_actions[3] = button(IDC_OL_DOWN, "下  移");
    m_actions[4] = button(IDC_OL_UP, "上  移");
    m_actions[5] = button(IDC_OL_DEFAULTS, "缺省值");
    auto* column = new QVBoxLayout;
    column->addWidget(m_save);
    column->addWidget(cancel);
    column->addSpacing(24);
    for (int i = 0; i < 3; ++i)
        column->addWidget(m_actions[i]);
    column->addSpacing(16);
    column->addWidget(m_actions[3]);
    column->addWidget(m_actions[4]);
    column->addStretch();
    column->addWidget(m_actions[5]);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_lists);
    layout->addWidget(frame, 1);
    layout->addLayout(column);
    resize(520, 420);

    // Until a row is chosen, nothing can be edited or saved.
    enableActions(false);
    m_save->setEnabled(false);
    // A list is chosen by a click in the list of lists, wherever it lands.
    // Keys choose nothing, so they move nothing either: a highlight moved by
    // an arrow showed one list while the buttons edited another.
    m_lists->viewport()->installEventFilter(this);
    // Mouse events arrive at the viewport and key events at the list widget itself, so the filter
    // watches both.
    m_lists->installEventFilter(this);
    connect(cancel, &QPushButton::clicked, this, &COptionListsDlg::reject);
    connect(m_save, &QPushButton::clicked, this, &COptionListsDlg::onSave);
    connect(m_actions[0], &QPushButton::clicked, this, &COptionListsDlg::onAdd);
    connect(m_actions[1], &QPushButton::clicked, this, &COptionListsDlg::onDelete);
    connect(m_actions[2], &QPushButton::clicked, this, &COptionListsDlg::onModify);
    connect(m_actions[3], &QPushButton::clicked, this, [this] { onMove(1); });
    connect(m_actions[4], &QPushButton::clicked, this, [this] { onMove(-1); });
    connect(m_actions[5], &QPushButton::clicked, this, &COptionListsDlg::onDefaults);
}

void COptionListsDlg::enableActions(bool enable) {
    for (QPushButton* b : m_actions)
        b->setEnabled(enable);
}

// Reads the box top to bottom, converting each text back to GBK; save stores exactly this order.
std::vector<std::string> COptionListsDlg::boxItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < m_items->count(); ++i)
        items.push_back(fromQString(m_items->item(i)->text()));
    return items;
}

// Compares without case on the GBK text; except skips one row, and the default -1 skips none.
bool COptionListsDlg::boxHolds(const std::string& value, int except) const {
    for (int i = 0; i < m_items->count(); ++i)
        if (i != except && gbk::equalsNoCase(fromQString(m_items->item(i)->text()), value))
            return true;
    return false;
}

// Marks the box as differing from the store and enables save; every edit action calls it after a
// change.
void COptionListsDlg::setModified() {
    m_nModified = 1;
    m_save->setEnabled(true);
}

bool COptionListsDlg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true swallows the key before the list of lists sees it.
    if (watched == m_lists && event->type() == QEvent::KeyPress) {
        // Tab, Enter and Esc still reach the dialog; every other key would
        // move or clear the highlight (arrows, pages, Space, a typed letter).
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: break;
        default: return true;
        }
    }
    // The cast is used only in the mouse cases below, where the event really is a mouse event.
    if (watched == m_lists->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A click on empty space leaves no entry selected.
            if (mouse->button() == Qt::LeftButton && !m_lists->itemAt(mouse->position().toPoint()))
                m_lists->clearSelection();
            break;
        case QEvent::MouseButtonDblClick: m_doubleClicked = true; break;
        case QEvent::MouseButtonRelease:
            // sendEvent below passes the same release through this filter again; m_inRelease lets
            // that second pass fall through to the view.
            if (mouse->button() == Qt::LeftButton && !m_inRelease) {
                // The release of a double click is no second click.
                if (std::exchange(m_doubleClicked, false))
                    break;
                // The view ends its press first, so that a box asked here
                // finds it at rest.
                m_inRelease = true;
                // The view handles the release now, so its selection is settled before
                // OnClickLists reads it and may open a box. Returning true then stops a second
                // delivery.
                QCoreApplication::sendEvent(watched, event);
                m_inRelease = false;
                OnClickLists();
                return true;
            }
            break;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The list is the entry's own, by its place: two entries with the same
// title (a custom name equal to a fixed title) still edit their own lists.
void COptionListsDlg::OnClickLists() {
    // The previous row's change is offered for saving before the box is cleared. m_nCurrent still
    // names that row at this point, so onSave writes to the right list.
    if (m_nModified == 1 &&
        ask(format("类型[%s]已经改变,需要保存吗(Y/N)?", m_strTitle.c_str()), msgbox::IdYes, this))
        onSave();
    // Saved or not, the box is emptied and any unsaved change is dropped.
    m_items->clear();
    m_nModified = 0;
    const QList<QListWidgetItem*> chosen = m_lists->selectedItems();
    if (chosen.isEmpty()) {
        // The box is empty and no list is chosen on screen: an add or a save
        // now would replace a list the user cannot see by what was typed.
        enableActions(false);
        m_save->setEnabled(false);
        // m_nCurrent keeps the last row, but with every action and save disabled, nothing can
        // write through it.
        return;
    }
    const int row = m_lists->row(chosen.front());
    m_nCurrent = row;
    m_strTitle = titleOf(row);
    enableActions(true);
    m_save->setEnabled(false);
    // The box is filled from the store's current list, so a saved change shows when the row is
    // chosen again.
    for (const std::string& item : m_store.list(listOf(row)).items)
        m_items->addItem(toQString(item));
}

void COptionListsDlg::onAdd() {
    CInputInfoDlg dlg("增加[" + m_strTitle + "]", this);
    dlg.m_strLabel = m_strTitle;
    dlg.m_nMode = 4;
    // A cancel adds nothing. A value already in the box, compared without case, is refused; any
    // other value goes to the end.
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    if (boxHolds(dlg.m_strValue)) {
        notice(format("该%s[%s]已经存在,不能重复增加!", m_strTitle.c_str(), dlg.m_strValue.c_str()),
               this);
        return;
    }
    m_items->addItem(toQString(dlg.m_strValue));
    setModified();
}

void COptionListsDlg::onDelete() {
    // An action needs a current row that is also selected; a current row left after its selection
    // was cleared does not count.
    const int row = m_items->currentRow();
    if (row < 0 || !m_items->item(row)->isSelected()) {
        notice(format("请选中需要删除的%s!", m_strTitle.c_str()), this);
        return;
    }
    const std::string entry = fromQString(m_items->item(row)->text());
    if (!ask(format("删除后将无法恢复,您确信要删除%s[%s]吗(Y/N)?", m_strTitle.c_str(),
                    entry.c_str()),
             msgbox::IdNo, this))
        return;
    // takeItem hands the item over, so it is deleted here. Clearing the selection and the current
    // row then makes a second delete need a new choice.
    delete m_items->takeItem(row);
    m_items->clearSelection();
    m_items->setCurrentRow(-1);
    setModified();
}

void COptionListsDlg::onModify() {
    const int row = m_items->currentRow();
    if (row < 0 || !m_items->item(row)->isSelected()) {
        notice(format("请选中需要修改的%s!", m_strTitle.c_str()), this);
        return;
    }
    const std::string old = fromQString(m_items->item(row)->text());
    CInputInfoDlg dlg("修改[" + m_strTitle + "]", this);
    dlg.m_strLabel = m_strTitle;
    dlg.m_strValue = old;
    dlg.m_nMode = 4;
    // A cancel, or an unchanged text, does nothing and leaves the box unmodified.
    if (dlg.DoModal() != QDialog::Accepted || dlg.m_strValue == old)
        return;
    // The entry finds itself too: changing only the letter case is refused.
    if (boxHolds(dlg.m_strValue)) {
        notice(format("该%s[%s]已经存在,不能重复增加!", m_strTitle.c_str(), dlg.m_strValue.c_str()),
               this);
        return;
    }
    m_items->item(row)->setText(toQString(dlg.m_strValue));
    // The edited row is made current again so further actions apply to it.
    m_items->setCurrentRow(row);
    setModified();
}

void COptionListsDlg::onMove(int by) {
    const int row = m_items->currentRow();
    if (row < 0 || !m_items->item(row)->isSelected()) {
        notice(format(by < 0 ? "请选中需要上移的%s!" : "请选中需要下移的%s!", m_strTitle.c_str()),
               this);
        return;
    }
    // A move past either end is ignored without a message; for example, row 0 with by -1 gives to
    // -1.
    const int to = row + by;
    if (to < 0 || to >= m_items->count())
        return;
    // The same item object is taken out and reinserted, and it stays current so repeated clicks
    // keep moving it.
    QListWidgetItem* item = m_items->takeItem(row);
    m_items->insertItem(to, item);
    m_items->setCurrentRow(to);
    setModified();
}

void COptionListsDlg::onSave() {
    // Writes only a modified box of a chosen row, and replaces the whole list by the box in its
    // current order.
    if (m_nModified != 1 || m_nCurrent < 0)
        return;
    m_save->setEnabled(false);
    m_nModified = 0;
    CChoiceList& list = m_store.list(listOf(m_nCurrent));
    list.items = boxItems();
    // This flag lets the later settings save write the list.
    list.modified = true;
}

void COptionListsDlg::onDefaults() {
    if (!ask(format("您确信要恢复[%s]缺省值吗?(Y/N)?", m_strTitle.c_str()), msgbox::IdNo, this))
        return;
    // With no row chosen, nothing is restored; only the modified state is cleared.
    if (m_nCurrent < 0) {
        m_nModified = 0;
        m_save->setEnabled(false);
        return;
    }
    // The restored values count as an unsaved change: the store's items change only on save.
    setModified();
    m_items->clear();
    const VL id = listOf(m_nCurrent);
    const char* section = valueListSection(id);
    // One pass over the section: a damaged count costs nothing.
    const inilist::ListSection keys(m_defaultsPath, section);
    // Count gives how many values to read from the section. An empty result, whatever the cause,
    // falls back to the list's built-in values.
    std::vector<std::string> items = keys.values(keys.getInt("Count", -444));
    if (items.empty())
        items = builtInValues(id);
    // The store's list is flagged modified at once, although its items change only when the box is
    // saved.
    m_store.list(id).modified = true;
    for (const std::string& item : items)
        m_items->addItem(toQString(item));
}

// A modified box is offered for saving before the dialog closes; No drops the change.
void COptionListsDlg::reject() {
    if (m_nModified == 1 &&
        ask(format("类型[%s]已经改变,需要保存吗(Y/N)?", m_strTitle.c_str()), msgbox::IdYes, this))
        onSave();
    QDialog::reject();
}
