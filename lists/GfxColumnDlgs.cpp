/*
 * Builds the two column dialogs and gives their list boxes shared habits. The order dialog moves
 * entries between a hidden list, kept in collation order, and a shown list, kept in display order.
 * Each entry carries its column id under kIdRole, and OK writes the shown ids, led by 0, as the
 * manager's order. The format dialog edits m_working, a copy of the manager, and each entry there
 * carries a definition index instead of an id. Name, width and alignment go into that copy as the
 * user edits, and OK hands the copy to the manager only after the width passes its check.
 */
#include "lists/GfxColumnDlgs.h"

#include "lists/CollationKey.h"
#include "lists/GfxColumnManager.h"
#include "lists/GfxListIds.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/ResourceId.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

// The item data role that holds a column id in the order dialog and a definition index in the
// format dialog.
constexpr int kIdRole = Qt::UserRole;

// Tags the widget with a resource id and returns it, so a widget can be made, tagged and stored in
// one expression.
template <class T>
T* named(T* widget, int id) {
    setResourceId(widget, id);
    return widget;
}

QPushButton* button(QWidget* parent, int id, const char* gbkText) {
    return named(new QPushButton(toQString(gbkText), parent), id);
}

// The item is created without a list; the caller inserts it, and that list then owns it.
QListWidgetItem* item(const std::string& name, int data) {
    auto* it = new QListWidgetItem(toQString(name));
    it->setData(kIdRole, data);
    return it;
}

// A list box as the dialogs have it: Ctrl+C and Ctrl+A are not its keys, a
// click below its entries changes nothing, and a double click there is a
// double click in the list all the same (told through doubleClicked).
class ListBoxHabits : public QObject {
public:
    // Parented to the list, so the filter is deleted with it. Both the list and its viewport are
    // watched, because key presses reach the list while mouse events reach the viewport.
    explicit ListBoxHabits(QListWidget* list) : QObject(list), m_list(list) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
    }
    std::function<void()> doubleClicked;

protected:
    // Returning true swallows the event. Key presses that match Copy or SelectAll are swallowed
    // and all other keys pass. A left-button press, release or double click on the viewport where
    // no item lies is swallowed, so the selection stays as it was. Such a press still gives the
    // list focus, and such a double click calls doubleClicked when it is set.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
        }
        if (watched != m_list->viewport())
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // itemAt works in viewport coordinates; any item under the pointer lets the list handle
        // the click as usual.
        if (mouse->button() != Qt::LeftButton || m_list->itemAt(mouse->position().toPoint()))
            return false;
        if (type == QEvent::MouseButtonPress)
            m_list->setFocus(Qt::MouseFocusReason);
        if (type == QEvent::MouseButtonDblClick && doubleClicked)
            doubleClicked();
        return true;
    }

private:
    QListWidget* m_list;
};

// habits, when given, receives the new filter so the caller can set its doubleClicked afterwards.
QListWidget* listBox(QWidget* parent, int id, ListBoxHabits** habits = nullptr) {
    auto* list = named(new QListWidget(parent), id);
    auto* made = new ListBoxHabits(list);
    if (habits)
        *habits = made;
    return list;
}

} // namespace

// --- column order -----------------------------------------------------------

CGfxColumnOrderDlg::CGfxColumnOrderDlg(QWidget* parent, CGfxColumnManager* manager)
    : QDialog(parent), m_manager(manager) {
    setResourceId(this, gfxids::kOrderDialog);
    setWindowTitle(toQString("定制列和显示次序"));
    ListBoxHabits* hiddenHabits = nullptr;
    ListBoxHabits* shownHabits = nullptr;
    m_hidden = listBox(this, gfxids::kHiddenList, &hiddenHabits);
    m_shown = listBox(this, gfxids::kShownList, &shownHabits);
    m_hidden->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_shown->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_ok = button(this, gfxids::kOk, "确定");
    auto* cancel = button(this, gfxids::kCancel, "取消");
    m_add = button(this, gfxids::kAddButton, "增加 ->");
    m_remove = button(this, gfxids::kRemoveButton, "<- 删除");
    m_up = button(this, gfxids::kUpButton, "向上移动");
    m_down = button(this, gfxids::kDownButton, "向下移动");
    m_ok->setDefault(true);
    // OK and the four action buttons start disabled; OK is enabled by the first add, remove or
    // move.
    for (QPushButton* b : {m_ok, m_add, m_remove, m_up, m_down})
        b->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(toQString("未显示列名"), this));
    left->addWidget(m_hidden);
    auto* middle = new QVBoxLayout;
    middle->addSpacing(20);
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(m_up);
    moveRow->addWidget(m_down);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(toQString("显示列名和顺序"), this));
    right->addWidget(m_shown);
    right->addLayout(moveRow);
    auto* buttons = new QVBoxLayout;
    buttons->addSpacing(20);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(middle, 0);
    layout->addLayout(right, 3);
    layout->addLayout(buttons, 0);
    resize(560, 300);

    // The hidden list gets each definition that has a non-empty display name and whose id is not
    // in the order, placed by collation key.
    for (const CGfxColumnDef& def : m_manager->definitions()) {
        const std::string name = def.displayName();
        if (!name.empty() && !m_manager->IsShown(def.id))
            insertSorted(item(name, def.id));
    }
    // The shown list follows m_order as it stands, skipping ids that have no definition or an
    // empty name.
    for (int id : m_manager->order()) {
        const CGfxColumnDef* def = m_manager->definition(id);
        if (def && !def->displayName().empty())
            m_shown->addItem(item(def->displayName(), id));
    }

    connect(m_add, &QPushButton::clicked, this, &CGfxColumnOrderDlg::addSelected);
    connect(m_remove, &QPushButton::clicked, this, &CGfxColumnOrderDlg::removeSelected);
    connect(m_hidden, &QListWidget::itemDoubleClicked, this, &CGfxColumnOrderDlg::addSelected);
    connect(m_shown, &QListWidget::itemDoubleClicked, this, &CGfxColumnOrderDlg::removeSelected);
    // A double click on empty space reaches the same slots through the filter, because
    // itemDoubleClicked fires only on an item.
    hiddenHabits->doubleClicked = [this] { addSelected(); };
    shownHabits->doubleClicked = [this] { removeSelected(); };
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
    // Add stays enabled exactly while the hidden list has a selection.
    connect(m_hidden, &QListWidget::itemSelectionChanged, this,
            [this] { m_add->setEnabled(!m_hidden->selectedItems().isEmpty()); });
    connect(m_shown, &QListWidget::itemSelectionChanged, this,
            &CGfxColumnOrderDlg::updateShownButtons);
    connect(m_ok, &QPushButton::clicked, this, &CGfxColumnOrderDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGfxColumnOrderDlg::reject);
}

// The scan goes past every entry whose key is less than or equal to the new one, so equal names
// keep their arrival order. For example, with keys a, b, b and a new b, the scan stops at 3 and
// the new item lands last. The key of each passed entry is computed again on every insert.
void CGfxColumnOrderDlg::insertSorted(QListWidgetItem* it) {
    const std::string key = collationKey(fromQString(it->text()));
    int at = 0;
    while (at < m_hidden->count() && collationKey(fromQString(m_hidden->item(at)->text())) <= key)
        ++at;
    m_hidden->insertItem(at, it);
}

void CGfxColumnOrderDlg::addSelected() {
    // From the lowest entry up: several entries arrive in reverse order.
    for (int row = m_hidden->count() - 1; row >= 0; --row) {
        // Going from the last row up keeps the indices of the rows not yet visited valid after
        // each takeItem.
        if (m_hidden->item(row)->isSelected())
            m_shown->addItem(m_hidden->takeItem(row));
    }
    m_ok->setEnabled(true);
    // The moved items left the hidden list, so its selection is read again to set Add.
    m_add->setEnabled(!m_hidden->selectedItems().isEmpty());
}

// Works like addSelected in the other direction. Each selected shown entry has its selected flag
// cleared, then goes back into the hidden list at its sorted place.
void CGfxColumnOrderDlg::removeSelected() {
    for (int row = m_shown->count() - 1; row >= 0; --row) {
        if (m_shown->item(row)->isSelected()) {
            QListWidgetItem* it = m_shown->takeItem(row);
            it->setSelected(false);
            insertSorted(it);
        }
    }
    m_ok->setEnabled(true);
    updateShownButtons();
}

// Acts only when exactly one entry is selected, and moves the current row by step: -1 is up, +1 is
// down. The item stays current and selected. For example, with 4 entries, current row 3 and step
// +1, the target is 4, which equals the count, so nothing moves.
void CGfxColumnOrderDlg::move(int step) {
    if (m_shown->selectedItems().size() != 1)
        return;
    m_ok->setEnabled(true);
    const int row = m_shown->currentRow();
    const int to = row + step;
    if (row >= 0 && to >= 0 && to < m_shown->count()) {
        QListWidgetItem* it = m_shown->takeItem(row);
        m_shown->insertItem(to, it);
        m_shown->setCurrentItem(it);
        it->setSelected(true);
    }
    updateShownButtons();
}

// Remove follows any selection. Up and Down need exactly one selected entry and a neighbour in
// their direction. With one entry selected at row 0 of 3, Up is off and Down is on. With two
// entries selected, row is -1 and both are off.
void CGfxColumnOrderDlg::updateShownButtons() {
    const QList<QListWidgetItem*> selected = m_shown->selectedItems();
    m_remove->setEnabled(!selected.isEmpty());
    const int row = selected.size() == 1 ? m_shown->row(selected.front()) : -1;
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_shown->count() - 1);
}

void CGfxColumnOrderDlg::accept() {
    // An empty shown list is refused with a warning, and the dialog stays open.
    if (m_shown->count() == 0) {
        showMessageBox("可显示列名不能为空.", "Velmoran", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return;
    }
    // The hidden first column (id 0) is never listed and always leads.
    std::vector<int> order{0};
    // The shown ids follow 0 in top-to-bottom order; SetColumnOrder replaces the manager's whole
    // order.
    for (int row = 0; row < m_shown->count(); ++row)
        order.push_back(m_shown->item(row)->data(kIdRole).toInt());
    m_manager->SetColumnOrder(order);
    QDialog::accept();
}

// --- column format ----------------------------------------------------------

CGfxColumnFormatDlg::CGfxColumnFormatDlg(QWidget* parent, CGfxColumnManager* manager)
    : QDialog(parent), m_manager(manager),
      m_working(std::make_unique<CGfxColumnManager>(*manager)) {
    // The manager is copied into m_working, so Cancel only has to drop the copy. Format and Label
    // 2 are disabled, and the combo only displays the column's kind.
    setResourceId(this, gfxids::kFormatDialog);
    setWindowTitle(toQString("定制列显示格式"));
    m_columns = listBox(this, gfxids::kShownList);
    m_format = named(new QComboBox(this), gfxids::kFormatCombo);
    m_format->setEnabled(false);
    m_editorKind = named(new QLabel(this), gfxids::kEditorKind);
    m_name = named(new QLineEdit(this), gfxids::kNameEdit);
    m_label2 = named(new QLineEdit(this), gfxids::kLabel2Edit);
    m_label2->setEnabled(false);
    m_width = named(new QLineEdit(this), gfxids::kWidthEdit);
    m_left = named(new QRadioButton(toQString("左对齐"), this), gfxids::kAlignLeft);
    m_centre = named(new QRadioButton(toQString("居中"), this), gfxids::kAlignCentre);
    m_right = named(new QRadioButton(toQString("右对齐"), this), gfxids::kAlignRight);
    m_alignGroup = new QButtonGroup(this);
    // The group ids are the align values: 0 is left, 1 is right, 2 is centre. showColumn and
    // setAlignment rely on this mapping.
    m_alignGroup->addButton(m_left, 0);
    m_alignGroup->addButton(m_centre, 2);
    m_alignGroup->addButton(m_right, 1);
    auto* ok = button(this, gfxids::kOk, "确定");
    auto* cancel = button(this, gfxids::kCancel, "取消");
    ok->setDefault(true);

    auto* fields = new QGroupBox(this);
    auto* grid = new QGridLayout(fields);
    grid->addWidget(new QLabel(toQString("格式"), fields), 0, 0);
    grid->addWidget(m_format, 0, 1, 1, 3);
    grid->addWidget(m_editorKind, 1, 1, 1, 3);
    grid->addWidget(new QLabel(toQString("显示名称："), fields), 2, 0);
    grid->addWidget(m_name, 2, 1, 1, 3);
    auto* label2 = new QLabel(toQString("Label &2:"), fields);
    label2->setBuddy(m_label2);
    grid->addWidget(label2, 3, 0);
    grid->addWidget(m_label2, 3, 1, 1, 3);
    // Etched lines set the width apart from the names above and the
    // alignment below.
    auto etchedLine = [fields] {
        auto* line = new QFrame(fields);
        line->setObjectName(QStringLiteral("etchedLine"));
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    };
    grid->addWidget(etchedLine(), 4, 0, 1, 4);
    grid->addWidget(new QLabel(toQString("宽度："), fields), 5, 0);
    grid->addWidget(m_width, 5, 1);
    grid->addWidget(new QLabel(toQString("字符"), fields), 5, 2);
    grid->addWidget(etchedLine(), 6, 0, 1, 4);
    grid->addWidget(new QLabel(toQString("对齐方式"), fields), 7, 0);
    auto* aligns = new QHBoxLayout;
    aligns->addWidget(m_left);
    aligns->addWidget(m_centre);
    aligns->addWidget(m_right);
    grid->addLayout(aligns, 7, 1, 1, 3);
    grid->setRowStretch(8, 1);
    m_width->setMaximumWidth(110);
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(toQString("可用列名"), this));
    listBox->addWidget(m_columns);
    auto* top = new QHBoxLayout;
    top->addLayout(listBox, 2);
    top->addWidget(fields, 5);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    resize(540, 280);

    // Entries follow m_working's order, and each stores the definition's index so that later
    // lookups can index definitions() directly.
    const auto& defs = m_working->definitions();
    for (int id : m_working->order()) {
        const int index = m_working->FindColumn(id);
        if (index >= 0 && !defs[size_t(index)].displayName().empty())
            m_columns->addItem(item(defs[size_t(index)].displayName(), index));
    }
    // Every change of the current row refills the fields from m_working.
    connect(m_columns, &QListWidget::currentRowChanged, this, [this] { showColumn(); });
    connect(m_alignGroup, &QButtonGroup::idClicked, this, &CGfxColumnFormatDlg::setAlignment);
    // Return goes on to the default button, whose OK checks the width
    // itself: checked there once. The field tells Return before it tells
    // that editing finished.
    connect(m_width, &QLineEdit::returnPressed, this, [this] { m_widthReturn = true; });
    // std::exchange reads and clears the flag in one step, so a Return affects only the
    // editingFinished that comes after it. A disabled width field, as for image columns, is never
    // taken.
    connect(m_width, &QLineEdit::editingFinished, this, [this] {
        const bool byReturn = std::exchange(m_widthReturn, false);
        if (m_width->isEnabled() && !byReturn)
            takeWidth();
    });
    connect(m_name, &QLineEdit::editingFinished, this, &CGfxColumnFormatDlg::takeName);
    connect(ok, &QPushButton::clicked, this, &CGfxColumnFormatDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGfxColumnFormatDlg::reject);
    // Selecting row 0 fills the fields through currentRowChanged; with an empty list, showColumn
    // clears them.
    if (m_columns->count() > 0)
        m_columns->setCurrentRow(0);
    showColumn();
}

CGfxColumnFormatDlg::~CGfxColumnFormatDlg() = default;

// The sample's pixel advance is divided by 26, with a minimum of 1, so the divisions that use this
// value never meet zero. For example, an advance of 182 pixels gives 7 pixels per character.
int CGfxColumnFormatDlg::AverageCharWidth() const {
    return std::max(
        1, fontMetrics().horizontalAdvance(QStringLiteral("AbCdEfGhIj MnOpQrStUvWxYz")) / 26);
}

// The current entry's definition index, or -1 when there is no current entry.
int CGfxColumnFormatDlg::selectedDefinition() const {
    const QListWidgetItem* it = m_columns->currentItem();
    return it ? it->data(kIdRole).toInt() : -1;
}

void CGfxColumnFormatDlg::showColumn() {
    m_editorKind->clear();
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while all the buttons are cleared.
    m_alignGroup->setExclusive(false);
    for (QAbstractButton* b : m_alignGroup->buttons())
        b->setChecked(false);
    m_alignGroup->setExclusive(true);
    m_format->clear();
    const int index = selectedDefinition();
    if (index < 0) {
        m_name->clear();
        m_width->clear();
        m_shownWidth.clear();
        return;
    }
    const CGfxColumnDef& def = m_working->definitions()[size_t(index)];
    // Pixels become whole characters, rounded down: a width of 100 at 7 pixels per character shows
    // 14. m_shownWidth remembers that text so takeWidth can tell that the field was left
    // untouched.
    m_shownWidth = QString::number(def.width / AverageCharWidth());
    m_width->setText(m_shownWidth);
    m_name->setText(toQString(def.displayName()));
    m_label2->clear();
    // Image columns show a single Image format and are displayed as centred, with width and
    // alignment disabled. setChecked does not emit idClicked, so the definition's align is not
    // written here.
    const bool image = def.dwdata & gfxcol::kImage;
    if (image) {
        m_format->addItem(QStringLiteral("Image"));
        m_centre->setChecked(true);
    } else {
        m_format->addItem(QStringLiteral("Text"), 0);
        m_format->addItem(QStringLiteral("Numeric"), 8);
        m_format->addItem(QStringLiteral("Valute"), 16);
        // The numeric bit wins over the currency bit when both are set; with neither bit, Text is
        // chosen.
        m_format->setCurrentIndex((def.dwdata & gfxcol::kNumeric)    ? 1
                                  : (def.dwdata & gfxcol::kCurrency) ? 2
                                                                     : 0);
        // The kind is chosen in order: drop list, then drop-down list, then edit; with none of
        // these bits the label is empty.
        m_editorKind->setText((def.dwdata & gfxcol::kDropList)   ? QStringLiteral("Drop list")
                              : (def.dwdata & gfxcol::kDropDown) ? QStringLiteral("Drop down list")
                              : (def.dwdata & gfxcol::kEdit)     ? QStringLiteral("Edit")
                                                                 : QString());
        (def.align == 1 ? m_right : def.align == 2 ? m_centre : m_left)->setChecked(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_centre),
                       static_cast<QWidget*>(m_right), static_cast<QWidget*>(m_width)})
        w->setEnabled(!image);
}

// Receives the clicked button's group id, which is the align value itself.
void CGfxColumnFormatDlg::setAlignment(int align) {
    const int index = selectedDefinition();
    if (index >= 0)
        m_working->definitions()[size_t(index)].align = align;
}

bool CGfxColumnFormatDlg::takeWidth() {
    // The field shows the width in whole characters: taking back a number
    // the user left as it was would round the column's pixels down.
    if (m_width->text() == m_shownWidth)
        return true;
    // A sign and digits between blanks are a whole number, however long; a
    // number too long for an int is out of range, not "no number".
    const QString text = m_width->text().trimmed();
    const qsizetype sign = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    // For example, " +12 " trims to "+12", the sign takes 1 character, and the rest is all digits,
    // so it is a number. "-" alone and an empty text fail the size test, and "1.5" fails the digit
    // test.
    const bool number =
        sign < text.size() && std::all_of(text.begin() + sign, text.end(),
                                          [](QChar c) { return c >= u'0' && c <= u'9'; });
    bool fits = false;
    // toInt clears fits on overflow, so "99999999999" is a number yet is refused as out of range.
    // "-3" fits but is refused as below 0.
    const int chars = number ? text.toInt(&fits) : 0;
    const char* refusal = !number ? "请输入一个整数。"
                          : !fits || chars < 0 || chars > 1024
                              ? "请输入一个介于 0 和 1024 之间的整数。"
                              : nullptr;
    if (refusal) {
        showMessageBox(refusal, "Velmoran", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
        // The refused field takes the focus back with its text selected.
        m_width->setFocus(Qt::OtherFocusReason);
        m_width->selectAll();
        return false;
    }
    const int index = selectedDefinition();
    if (index >= 0)
        m_working->definitions()[size_t(index)].width = AverageCharWidth() * chars;
    // The raw text is remembered, so confirming the same text again changes nothing.
    m_shownWidth = m_width->text();
    return true;
}

void CGfxColumnFormatDlg::takeName() {
    const int index = selectedDefinition();
    const std::string name = fromQString(m_name->text());
    if (index < 0 || name.empty())
        return; // an empty name keeps the old one
    // Image columns keep their name in descr and others keep it in text, the same fields
    // displayName reads. The list entry shows the new name at once.
    CGfxColumnDef& def = m_working->definitions()[size_t(index)];
    if (def.dwdata & gfxcol::kImage)
        def.descr = name;
    else
        def.text = name;
    if (QListWidgetItem* it = m_columns->currentItem())
        it->setText(m_name->text());
}

void CGfxColumnFormatDlg::accept() {
    // The width is checked once more; if it is refused, the dialog stays open and nothing reaches
    // the manager.
    if (m_width->isEnabled() && !takeWidth())
        return;
    takeName();
    // Only here does the edited copy reach the manager, through SwapDefinitions.
    m_manager->SwapDefinitions(*m_working);
    QDialog::accept();
}
