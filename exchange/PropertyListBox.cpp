#include "exchange/PropertyListBox.h"

#include "exchange/ImportResource.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

std::vector<std::string> propertyChoices(const std::string& choices) {
    std::vector<std::string> entries{std::string()};
    size_t start = 0;
    for (size_t bar = choices.find('|'); bar != std::string::npos;
         start = bar + 1, bar = choices.find('|', start))
        entries.push_back(choices.substr(start, bar - start));
    return entries;
}

class CPropertyListBox::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const CImportFieldItem* item = m_items[index.row()];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return toQString(index.column() == 0 ? item->m_title : item->m_value);
        if (role == Qt::BackgroundRole && index.column() == 0)
            return QBrush(QColor(192, 192, 192));
        if (role == Qt::ForegroundRole && index.column() == 0)
            return QBrush(Qt::black);
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || index.column() != 1)
            return false;
        m_items[index.row()]->m_value = fromQString(value.toString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 1)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return toQString(section == 0 ? "字段名称" : "文件中的字段");
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    int add(CImportFieldItem* item) {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        m_items.push_back(item);
        endInsertRows();
        return row;
    }
    void clear() {
        beginResetModel();
        m_items.clear();
        endResetModel();
    }
    void refresh() {
        if (!m_items.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, 1));
    }
    CImportFieldItem* item(int row) const {
        return row >= 0 && row < rowCount() ? m_items[row] : nullptr;
    }

private:
    std::vector<CImportFieldItem*> m_items;
};

class CPropertyListBox::Delegate : public QStyledItemDelegate {
public:
    Delegate(Model* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const CImportFieldItem* item = m_model->item(index.row());
        if (item->m_kind == CImportFieldItem::Edit) {
            auto* edit = new QLineEdit(parent);
            setResourceId(edit, IDC_PROPERTY_EDIT);
            // The value follows every keystroke.
            connect(edit, &QLineEdit::textEdited, this, [this, edit] {
                emit const_cast<Delegate*>(this)->commitData(edit);
            });
            return edit;
        }
        auto* combo = new QComboBox(parent);
        setResourceId(combo, IDC_PROPERTY_COMBO);
        for (const std::string& choice : propertyChoices(item->m_choices))
            combo->addItem(toQString(choice));
        // A pick is the row's value at once, not when the editor closes.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            emit const_cast<Delegate*>(this)->commitData(combo);
        });
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString value = index.data(Qt::EditRole).toString();
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // MatchFixedString compares without regard to case.
            const int at = value.isEmpty() ? 0 : combo->findText(value, Qt::MatchFixedString);
            combo->setCurrentIndex(at < 0 ? 0 : at);
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(value);
        }
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentText(), Qt::EditRole);
        else if (auto* edit = qobject_cast<QLineEdit*>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }

private:
    Model* m_model;
};

CPropertyListBox::CPropertyListBox(QWidget* parent)
    : QTableView(parent), m_model(new Model(this)) {
    setModel(m_model);
    setItemDelegateForColumn(1, new Delegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    EditRow(current.row());
            });
}

CPropertyListBox::~CPropertyListBox() = default;

int CPropertyListBox::AddItem(CImportFieldItem* item) {
    return m_model->add(item);
}

void CPropertyListBox::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (!m_splitPlaced && viewport()->width() > 0) {
        m_splitPlaced = true;
        setColumnWidth(0, viewport()->width() / 2);
    }
}

void CPropertyListBox::RemoveAll() {
    m_model->clear();
}

int CPropertyListBox::GetCount() const {
    return m_model->rowCount();
}

CImportFieldItem* CPropertyListBox::GetItem(int row) const {
    return m_model->item(row);
}

void CPropertyListBox::RefreshItems() {
    // An open editor would write its stale choice back over the new values.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    m_model->refresh();
}

void CPropertyListBox::EditRow(int row) {
    if (!m_model->item(row))
        return;
    const QModelIndex value = m_model->index(row, 1);
    if (currentIndex() != value)
        setCurrentIndex(value);
    edit(value);
}
