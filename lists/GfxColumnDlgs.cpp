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
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kIdRole = Qt::UserRole;

template <class T>
T* named(T* widget, int id) {
    setResourceId(widget, id);
    return widget;
}

QPushButton* button(QWidget* parent, int id, const char* gbkText) {
    return named(new QPushButton(toQString(gbkText), parent), id);
}

QListWidgetItem* item(const std::string& name, int data) {
    auto* it = new QListWidgetItem(toQString(name));
    it->setData(kIdRole, data);
    return it;
}

} // namespace

// --- column order -----------------------------------------------------------

CGfxColumnOrderDlg::CGfxColumnOrderDlg(QWidget* parent, CGfxColumnManager* manager)
    : QDialog(parent), manager_(manager) {
    setResourceId(this, gfxids::kOrderDialog);
    setWindowTitle(toQString("定制列和显示次序"));
    hidden_ = named(new QListWidget(this), gfxids::kHiddenList);
    shown_ = named(new QListWidget(this), gfxids::kShownList);
    hidden_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    shown_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ok_ = button(this, gfxids::kOk, "确定");
    auto* cancel = button(this, gfxids::kCancel, "取消");
    add_ = button(this, gfxids::kAddButton, "增加 ->");
    remove_ = button(this, gfxids::kRemoveButton, "<- 删除");
    up_ = button(this, gfxids::kUpButton, "向上移动");
    down_ = button(this, gfxids::kDownButton, "向下移动");
    ok_->setDefault(true);
    for (QPushButton* b : {ok_, add_, remove_, up_, down_})
        b->setEnabled(false);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(toQString("未显示列名"), this));
    left->addWidget(hidden_);
    auto* middle = new QVBoxLayout;
    middle->addSpacing(20);
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(up_);
    moveRow->addWidget(down_);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(toQString("显示列名和顺序"), this));
    right->addWidget(shown_);
    right->addLayout(moveRow);
    auto* buttons = new QVBoxLayout;
    buttons->addSpacing(20);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addLayout(middle, 0);
    layout->addLayout(right, 3);
    layout->addLayout(buttons, 0);
    resize(560, 300);

    for (const CGfxColumnDef& def : manager_->definitions()) {
        const std::string name = def.displayName();
        if (!name.empty() && !manager_->IsShown(def.id))
            insertSorted(item(name, def.id));
    }
    for (int id : manager_->order()) {
        const CGfxColumnDef* def = manager_->definition(id);
        if (def && !def->displayName().empty())
            shown_->addItem(item(def->displayName(), id));
    }

    connect(add_, &QPushButton::clicked, this, &CGfxColumnOrderDlg::addSelected);
    connect(remove_, &QPushButton::clicked, this, &CGfxColumnOrderDlg::removeSelected);
    connect(hidden_, &QListWidget::itemDoubleClicked, this, &CGfxColumnOrderDlg::addSelected);
    connect(shown_, &QListWidget::itemDoubleClicked, this, &CGfxColumnOrderDlg::removeSelected);
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(hidden_, &QListWidget::itemSelectionChanged, this,
            [this] { add_->setEnabled(!hidden_->selectedItems().isEmpty()); });
    connect(shown_, &QListWidget::itemSelectionChanged, this, &CGfxColumnOrderDlg::updateShownButtons);
    connect(ok_, &QPushButton::clicked, this, &CGfxColumnOrderDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGfxColumnOrderDlg::reject);
}

void CGfxColumnOrderDlg::insertSorted(QListWidgetItem* it) {
    const std::string key = collationKey(fromQString(it->text()));
    int at = 0;
    while (at < hidden_->count() && collationKey(fromQString(hidden_->item(at)->text())) <= key)
        ++at;
    hidden_->insertItem(at, it);
}

void CGfxColumnOrderDlg::addSelected() {
    // From the lowest entry up: several entries arrive in reverse order.
    for (int row = hidden_->count() - 1; row >= 0; --row) {
        if (hidden_->item(row)->isSelected())
            shown_->addItem(hidden_->takeItem(row));
    }
    ok_->setEnabled(true);
    add_->setEnabled(!hidden_->selectedItems().isEmpty());
}

void CGfxColumnOrderDlg::removeSelected() {
    for (int row = shown_->count() - 1; row >= 0; --row) {
        if (shown_->item(row)->isSelected()) {
            QListWidgetItem* it = shown_->takeItem(row);
            it->setSelected(false);
            insertSorted(it);
        }
    }
    ok_->setEnabled(true);
    updateShownButtons();
}

void CGfxColumnOrderDlg::move(int step) {
    if (shown_->selectedItems().size() != 1)
        return;
    ok_->setEnabled(true);
    const int row = shown_->currentRow();
    const int to = row + step;
    if (row >= 0 && to >= 0 && to < shown_->count()) {
        QListWidgetItem* it = shown_->takeItem(row);
        shown_->insertItem(to, it);
        shown_->setCurrentItem(it);
        it->setSelected(true);
    }
    updateShownButtons();
}

void CGfxColumnOrderDlg::updateShownButtons() {
    const QList<QListWidgetItem*> selected = shown_->selectedItems();
    remove_->setEnabled(!selected.isEmpty());
    const int row = selected.size() == 1 ? shown_->row(selected.front()) : -1;
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < shown_->count() - 1);
}

void CGfxColumnOrderDlg::accept() {
    if (shown_->count() == 0) {
        showMessageBox("可显示列名不能为空.", "Velmoran", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    // The hidden first column (id 0) is never listed and always leads.
    std::vector<int> order{0};
    for (int row = 0; row < shown_->count(); ++row)
        order.push_back(shown_->item(row)->data(kIdRole).toInt());
    manager_->SetColumnOrder(order);
    QDialog::accept();
}

// --- column format ----------------------------------------------------------

CGfxColumnFormatDlg::CGfxColumnFormatDlg(QWidget* parent, CGfxColumnManager* manager)
    : QDialog(parent), manager_(manager), working_(std::make_unique<CGfxColumnManager>(*manager)) {
    setResourceId(this, gfxids::kFormatDialog);
    setWindowTitle(toQString("定制列显示格式"));
    columns_ = named(new QListWidget(this), gfxids::kShownList);
    format_ = named(new QComboBox(this), gfxids::kFormatCombo);
    format_->setEnabled(false);
    editorKind_ = named(new QLabel(this), gfxids::kEditorKind);
    name_ = named(new QLineEdit(this), gfxids::kNameEdit);
    label2_ = named(new QLineEdit(this), gfxids::kLabel2Edit);
    label2_->setEnabled(false);
    width_ = named(new QLineEdit(this), gfxids::kWidthEdit);
    left_ = named(new QRadioButton(toQString("左对齐"), this), gfxids::kAlignLeft);
    centre_ = named(new QRadioButton(toQString("居中"), this), gfxids::kAlignCentre);
    right_ = named(new QRadioButton(toQString("右对齐"), this), gfxids::kAlignRight);
    alignGroup_ = new QButtonGroup(this);
    alignGroup_->addButton(left_, 0);
    alignGroup_->addButton(centre_, 2);
    alignGroup_->addButton(right_, 1);
    auto* ok = button(this, gfxids::kOk, "确定");
    auto* cancel = button(this, gfxids::kCancel, "取消");
    ok->setDefault(true);

    auto* fields = new QGroupBox(this);
    auto* grid = new QGridLayout(fields);
    grid->addWidget(new QLabel(toQString("格式"), fields), 0, 0);
    grid->addWidget(format_, 0, 1, 1, 3);
    grid->addWidget(editorKind_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(toQString("显示名称："), fields), 2, 0);
    grid->addWidget(name_, 2, 1, 1, 3);
    auto* label2 = new QLabel(toQString("Label &2:"), fields);
    label2->setBuddy(label2_);
    grid->addWidget(label2, 3, 0);
    grid->addWidget(label2_, 3, 1, 1, 3);
    grid->addWidget(new QLabel(toQString("宽度："), fields), 4, 0);
    grid->addWidget(width_, 4, 1);
    grid->addWidget(new QLabel(toQString("字符"), fields), 4, 2);
    grid->addWidget(new QLabel(toQString("对齐方式"), fields), 5, 0);
    auto* aligns = new QHBoxLayout;
    aligns->addWidget(left_);
    aligns->addWidget(centre_);
    aligns->addWidget(right_);
    grid->addLayout(aligns, 5, 1, 1, 3);
    grid->setRowStretch(6, 1);
    width_->setMaximumWidth(110);
    auto* listBox = new QVBoxLayout;
    listBox->addWidget(new QLabel(toQString("可用列名"), this));
    listBox->addWidget(columns_);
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

    const auto& defs = working_->definitions();
    for (int id : working_->order()) {
        const int index = working_->FindColumn(id);
        if (index >= 0 && !defs[size_t(index)].displayName().empty())
            columns_->addItem(item(defs[size_t(index)].displayName(), index));
    }
    connect(columns_, &QListWidget::currentRowChanged, this, [this] { showColumn(); });
    connect(alignGroup_, &QButtonGroup::idClicked, this, &CGfxColumnFormatDlg::setAlignment);
    connect(width_, &QLineEdit::editingFinished, this, [this] {
        if (width_->isEnabled())
            takeWidth();
    });
    connect(name_, &QLineEdit::editingFinished, this, &CGfxColumnFormatDlg::takeName);
    connect(ok, &QPushButton::clicked, this, &CGfxColumnFormatDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CGfxColumnFormatDlg::reject);
    if (columns_->count() > 0)
        columns_->setCurrentRow(0);
    showColumn();
}

CGfxColumnFormatDlg::~CGfxColumnFormatDlg() = default;

int CGfxColumnFormatDlg::AverageCharWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QStringLiteral("AbCdEfGhIj MnOpQrStUvWxYz")) / 26);
}

int CGfxColumnFormatDlg::selectedDefinition() const {
    const QListWidgetItem* it = columns_->currentItem();
    return it ? it->data(kIdRole).toInt() : -1;
}

void CGfxColumnFormatDlg::showColumn() {
    editorKind_->clear();
    alignGroup_->setExclusive(false);
    for (QAbstractButton* b : alignGroup_->buttons())
        b->setChecked(false);
    alignGroup_->setExclusive(true);
    format_->clear();
    const int index = selectedDefinition();
    if (index < 0) {
        name_->clear();
        width_->clear();
        return;
    }
    const CGfxColumnDef& def = working_->definitions()[size_t(index)];
    width_->setText(QString::number(def.width / AverageCharWidth()));
    name_->setText(toQString(def.displayName()));
    label2_->clear();
    const bool image = def.dwdata & gfxcol::kImage;
    if (image) {
        format_->addItem(QStringLiteral("Image"));
        centre_->setChecked(true);
    } else {
        format_->addItem(QStringLiteral("Text"), 0);
        format_->addItem(QStringLiteral("Numeric"), 8);
        format_->addItem(QStringLiteral("Valute"), 16);
        format_->setCurrentIndex((def.dwdata & gfxcol::kNumeric)    ? 1
                                 : (def.dwdata & gfxcol::kCurrency) ? 2
                                                                    : 0);
        editorKind_->setText((def.dwdata & gfxcol::kDropList)   ? QStringLiteral("Drop list")
                             : (def.dwdata & gfxcol::kDropDown) ? QStringLiteral("Drop down list")
                             : (def.dwdata & gfxcol::kEdit)     ? QStringLiteral("Edit")
                                                                : QString());
        (def.align == 1 ? right_ : def.align == 2 ? centre_ : left_)->setChecked(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(left_), static_cast<QWidget*>(centre_),
                       static_cast<QWidget*>(right_), static_cast<QWidget*>(width_)})
        w->setEnabled(!image);
}

void CGfxColumnFormatDlg::setAlignment(int align) {
    const int index = selectedDefinition();
    if (index >= 0)
        working_->definitions()[size_t(index)].align = align;
}

bool CGfxColumnFormatDlg::takeWidth() {
    bool number = false;
    const int chars = width_->text().trimmed().toInt(&number);
    if (!number) {
        showMessageBox("请输入一个整数。", "Velmoran", msgbox::Icon::Warning, msgbox::Buttons::Ok, 0, this);
        return false;
    }
    if (chars < 0 || chars > 1024) {
        showMessageBox("请输入一个介于 0 和 1024 之间的整数。", "Velmoran", msgbox::Icon::Warning,
                       msgbox::Buttons::Ok, 0, this);
        return false;
    }
    const int index = selectedDefinition();
    if (index >= 0)
        working_->definitions()[size_t(index)].width = AverageCharWidth() * chars;
    return true;
}

void CGfxColumnFormatDlg::takeName() {
    const int index = selectedDefinition();
    const std::string name = fromQString(name_->text());
    if (index < 0 || name.empty())
        return; // an empty name keeps the old one
    CGfxColumnDef& def = working_->definitions()[size_t(index)];
    if (def.dwdata & gfxcol::kImage)
        def.descr = name;
    else
        def.text = name;
    if (QListWidgetItem* it = columns_->currentItem())
        it->setText(name_->text());
}

void CGfxColumnFormatDlg::accept() {
    if (width_->isEnabled() && !takeWidth())
        return;
    takeName();
    manager_->SwapDefinitions(*working_);
    QDialog::accept();
}
