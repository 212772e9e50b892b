#include "exchange/PropertyListBox.h"

#include "Pallix/src/GbkText.h"
#include "exchange/ImportResource.h"
#include "lists/AutoCompleteCombo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>

std::vector<std::string> propertyChoices(const std::string& choices) {
    std::vector<std::string> entries{std::string()};
    size_t start = 0;
    // A title's characters may end in the byte of "|" (東 is 96 7C).
    for (size_t bar = gbk::find(choices, "|"); bar != std::string::npos;
         start = bar + 1, bar = gbk::find(choices, "|", start))
        entries.push_back(choices.substr(start, bar - start));
    return entries;
}

QColor propertyColour(const std::string& value) {
    // Read as the value was written: red from the fifth character to the
    // first ',' after the fourth, green to the next ',', blue to the ')'.
    if (value.find("RGB") == std::string::npos || value.size() < 5)
        return QColor(0, 0, 0);
    const size_t c1 = value.find(',', 4);
    const size_t c2 = c1 == std::string::npos ? c1 : value.find(',', c1 + 1);
    const size_t close = c2 == std::string::npos ? c2 : value.find(')', c2 + 1);
    auto part = [&value](size_t from, size_t to) {
        if (from == std::string::npos || from >= value.size())
            return 0;
        return std::clamp(
            std::atoi(value.substr(from, to == std::string::npos ? std::string::npos : to - from)
                          .c_str()),
            0, 255);
    };
    return QColor(part(4, c1), part(c1 == std::string::npos ? c1 : c1 + 1, c2),
                  part(c2 == std::string::npos ? c2 : c2 + 1, close));
}

std::string propertyColourText(const QColor& colour) {
    return "RGB(" + std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
           std::to_string(colour.blue()) + ")";
}

// Outside the anonymous namespace, as the delegate's lambdas capture it.
// The "..." button over a colour, font or file row: the rightmost 25 pixels
// of the value part (all of it when narrower), 3 pixels short at the bottom.
// The row's value stays visible beside it.
class CPropertyButtonEditor : public QWidget {
public:
    explicit CPropertyButtonEditor(QWidget* parent)
        : QWidget(parent), m_button(new QPushButton(QStringLiteral("..."), this)) {
        setResourceId(m_button, IDC_PROPERTY_BUTTON);
        setFocusProxy(m_button);
    }
    QPushButton* button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const int w = width() <= 25 ? width() : 25;
        m_button->setGeometry(width() - w, 0, w, std::max(height() - 3, 1));
    }

private:
    QPushButton* m_button;
};

namespace {

// The face name of a chosen font. Where several foundries make a family, the
// font dialog names it "Family [Foundry]"; the row keeps the family alone.
QString faceName(const QFont& font) {
    QString family = font.family();
    const qsizetype open = family.lastIndexOf('[');
    if (open > 0 && family.endsWith(']'))
        family.truncate(open);
    return family.trimmed();
}

// The folder of a file row's value: the text before its last separator.
QString folderOf(const QString& value) {
    const qsizetype at = std::max(value.lastIndexOf('/'), value.lastIndexOf('\\'));
    return at > 0 ? value.left(at) : QString();
}

} // namespace

// The row's drop-down list: its list drops below the row and reaches 100
// pixels below it, above the row where the screen ends first, and shows its
// chosen entry, with a scroll bar when its entries are more than it holds.
// Only a pick changes the row: the keys that walk the rows walk them from
// here too, and the wheel scrolls the rows.
class CPropertyDropDown : public QComboBox {
public:
    explicit CPropertyDropDown(QWidget* parent) : QComboBox(parent) { dropListBelow(this); }
    static constexpr int kListHeight = 100;

    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        if (!popup || popup == window())
            return;
        const QPoint below = mapToGlobal(QPoint(0, height()));
        QRect at(below, QSize(std::max(popup->width(), width()), kListHeight));
        if (const QScreen* screen = this->screen();
            screen && at.bottom() > screen->availableGeometry().bottom())
            at.moveBottom(mapToGlobal(QPoint(0, 0)).y() - 1);
        popup->setGeometry(at);
        // The list was scrolled for the height it first had.
        view()->doItemsLayout();
        view()->scrollTo(view()->currentIndex(), QAbstractItemView::EnsureVisible);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool alt = event->modifiers() & Qt::AltModifier;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt) {
                showPopup();
                return;
            }
            [[fallthrough]];
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            // Left to the list, which moves its chosen row.
            event->ignore();
            return;
        default: break;
        }
        if (!event->text().isEmpty() && event->text().front().isPrint()) {
            // A typed character finds no entry without the list dropped.
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// One entry per row: its name as the display text, its value as the edited one.
class CPropertyListBox::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const CImportFieldItem* item = m_items[index.row()];
        if (role == Qt::DisplayRole)
            return toQString(item->m_title);
        if (role == Qt::EditRole)
            return toQString(item->m_value);
        return {};
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole)
            return false;
        m_items[index.row()]->m_value = fromQString(value.toString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex&) const override {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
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
            emit dataChanged(index(0), index(rowCount() - 1));
    }
    CImportFieldItem* item(int row) const {
        return row >= 0 && row < rowCount() ? m_items[row] : nullptr;
    }

private:
    std::vector<CImportFieldItem*> m_items;
};

class CPropertyListBox::Delegate : public QStyledItemDelegate {
public:
    Delegate(CPropertyListBox* list, Model* model)
        : QStyledItemDelegate(list), m_list(list), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // As wide as the list, which the list gives every row.
        return {1, kRowHeight};
    }

    // A row draws the same chosen or not: the name part grey with a sunken
    // edge at its bottom and right, the value part with one at its bottom,
    // each text on one line 3 pixels in.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CImportFieldItem* item = m_model->item(index.row());
        if (!item)
            return;
        const QRect row = option.rect;
        const int split = row.left() + m_list->placeSplit(row.width());
        const QRect name(row.left(), row.top(), split - row.left(), row.height());
        const QRect value(split, row.top(), row.right() - split + 1, row.height());
        painter->save();
        painter->fillRect(name, QColor(192, 192, 192));
        painter->fillRect(value, option.palette.color(QPalette::Base));
        painter->setFont(option.font);
        painter->setPen(QColor(Qt::black));
        painter->drawText(name.adjusted(3, 3, -3, 3),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          toQString(item->m_title));
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(value.adjusted(3, 3, 3, 3),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          toQString(item->m_value));
        // The edge's outer line is the light one, its inner line the lighter grey.
        painter->setPen(option.palette.color(QPalette::Light));
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        painter->drawLine(name.topRight(), name.bottomRight());
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(name.left(), name.bottom() - 1, name.right() - 1, name.bottom() - 1);
        painter->drawLine(value.left(), value.bottom() - 1, value.right(), value.bottom() - 1);
        painter->drawLine(name.right() - 1, name.top(), name.right() - 1, name.bottom() - 1);
        painter->restore();
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        QWidget* editor = makeEditor(parent, index);
        // The editors write in 8 points, in the list's face.
        QFont font = m_list->font();
        font.setPointSize(8);
        editor->setFont(font);
        return editor;
    }
    QWidget* makeEditor(QWidget* parent, const QModelIndex& index) const {
        const CImportFieldItem* item = m_model->item(index.row());
        if (item->m_kind >= CImportFieldItem::Colour && item->m_kind <= CImportFieldItem::File) {
            auto* editor = new CPropertyButtonEditor(parent);
            const QPersistentModelIndex at(index);
            connect(editor->button(), &QPushButton::clicked, this,
                    [this, editor, at] { const_cast<Delegate*>(this)->choose(editor, at); });
            return editor;
        }
        if (item->m_kind == CImportFieldItem::Edit) {
            auto* edit = new QLineEdit(parent);
            setResourceId(edit, IDC_PROPERTY_EDIT);
            // The value follows every keystroke.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, edit] { emit const_cast<Delegate*>(this)->commitData(edit); });
            return edit;
        }
        auto* combo = new CPropertyDropDown(parent);
        setResourceId(combo, IDC_PROPERTY_COMBO);
        for (const std::string& choice : propertyChoices(item->m_choices))
            combo->addItem(toQString(choice));
        // A pick is the row's value at once; the list closing without one
        // leaves the value as it was, even where no entry shows it.
        const QPersistentModelIndex at(index);
        connect(combo, &QComboBox::activated, this, [this, combo, at] {
            if (at.isValid())
                m_model->setData(at, combo->currentText(), Qt::EditRole);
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
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        // Over the value part; the edit box leaves the row's bottom 3 pixels
        // (its sunken edge) free.
        QRect at = option.rect;
        at.setLeft(at.left() + m_list->splitFor(at.width()));
        if (qobject_cast<QLineEdit*>(editor))
            at.setHeight(std::max(at.height() - 3, 1));
        editor->setGeometry(at);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        // Tab and Shift+Tab leave the list for the control after or before
        // it, as they do from the list itself, rather than opening the next
        // row's editor.
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Escape is the dialog's, as from any other control: it cancels
            // the dialog rather than only closing the editor.
            if (key->key() == Qt::Key_Escape)
                return false;
            if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                emit const_cast<Delegate*>(this)->closeEditor(editor,
                                                              QAbstractItemDelegate::NoHint);
                QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
                QCoreApplication::sendEvent(m_list, &again);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // The button's dialog for the row's kind; OK takes the choice as the
    // row's value and closes the button, Cancel changes nothing.
    void choose(CPropertyButtonEditor* editor, const QPersistentModelIndex& at) {
        CImportFieldItem* item = at.isValid() ? m_model->item(at.row()) : nullptr;
        if (!item)
            return;
        QWidget* owner = editor->window();
        const QPointer<CPropertyButtonEditor> alive(editor);
        const QString value = toQString(item->m_value);
        std::optional<std::string> chosen;
        switch (item->m_kind) {
        case CImportFieldItem::Colour: {
            QColorDialog dialog(propertyColour(item->m_value), owner);
            dialog.setOption(QColorDialog::DontUseNativeDialog, true);
            if (dialog.exec() == QDialog::Accepted)
                chosen = propertyColourText(dialog.selectedColor());
            break;
        }
        case CImportFieldItem::Font: {
            QFontDialog dialog(owner);
            dialog.setOption(QFontDialog::DontUseNativeDialog, true);
            if (!value.isEmpty())
                dialog.setCurrentFont(QFont(value));
            if (dialog.exec() == QDialog::Accepted)
                chosen = fromQString(faceName(dialog.selectedFont()));
            break;
        }
        case CImportFieldItem::File: {
            CFileDialog dialog(owner, QStringLiteral("Select file"));
            dialog.setOption(QFileDialog::DontUseNativeDialog, true);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setNameFilter(QStringLiteral("Gif Files (*.gif)"));
            if (!value.isEmpty() && !folderOf(value).isEmpty())
                dialog.setDirectory(folderOf(value));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                chosen = fromQString(dialog.selectedFiles().front());
            break;
        }
        default: break;
        }
        if (!chosen || !at.isValid())
            return;
        m_model->setData(at, toQString(*chosen), Qt::EditRole);
        if (alive)
            emit const_cast<Delegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    CPropertyListBox* m_list;
    Model* m_model;
};

CPropertyListBox::CPropertyListBox(QWidget* parent) : QListView(parent), m_model(new Model(this)) {
    setModel(m_model);
    setItemDelegate(new Delegate(this, m_model));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only choosing a row opens its editor; a click on the chosen row does not.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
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

int CPropertyListBox::splitFor(int rowWidth) const {
    return m_split != 0 ? m_split : rowWidth / 2;
}

int CPropertyListBox::placeSplit(int rowWidth) const {
    // Placed when drawn, once the list has its width; an editor opened before
    // that stands at the middle of the width it has then.
    if (m_split == 0)
        m_split = rowWidth / 2;
    return m_split;
}

int CPropertyListBox::SplitPosition() const {
    return m_split != 0 ? m_split : viewport()->width() / 2;
}

QRect CPropertyListBox::ValueRect(int row) const {
    QRect at = visualRect(m_model->index(row));
    if (at.isValid())
        at.setLeft(at.left() + splitFor(at.width()));
    return at;
}

void CPropertyListBox::focusInEvent(QFocusEvent* event) {
    // The focus coming in, by Tab or otherwise, chooses no row: the view
    // would make the first row current, which opens its drop-down.
    m_focusComingIn = true;
    QListView::focusInEvent(event);
    m_focusComingIn = false;
}

QModelIndex CPropertyListBox::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if (m_focusComingIn)
        return {};
    // One column of rows: Left goes up a row and Right down, as Up and Down do.
    if (action == MoveLeft)
        action = MoveUp;
    else if (action == MoveRight)
        action = MoveDown;
    return QListView::moveCursor(action, modifiers);
}

void CPropertyListBox::keyboardSearch(const QString&) {
    // The rows carry no text of their own to find by typing.
}

bool CPropertyListBox::nearSplit(int x) const {
    return GetCount() > 0 && std::abs(x - SplitPosition()) <= kSplitGrip;
}

QRect CPropertyListBox::pointerBounds() const {
    // The list's whole rectangle, frame included, 10 pixels in from its left
    // and right edges, on the screen.
    const QRect whole(mapToGlobal(QPoint(0, 0)), size());
    QRect bounds = whole.adjusted(10, 0, -10, 0);
    if (bounds.width() < 1)
        bounds = QRect(whole.center().x(), whole.top(), 1, whole.height());
    return bounds;
}

QPoint CPropertyListBox::holdPointer(const QPoint& global) const {
    // While the line is dragged the pointer stays within the bounds: one that
    // went past them is put back at their edge, where the line then stands.
    const QRect bounds = pointerBounds();
    const QPoint held(std::clamp(global.x(), bounds.left(), bounds.right()),
                      std::clamp(global.y(), bounds.top(), bounds.bottom()));
    if (held != global && QCursor::pos() != held)
        QCursor::setPos(held);
    return held;
}

int CPropertyListBox::splitPlace(const QPoint& global) const {
    return viewport()->mapFromGlobal(holdPointer(global)).x();
}

void CPropertyListBox::moveSplit(int x) {
    m_split = x;
    // The "..." button follows the value part.
    updateEditorGeometries();
    viewport()->update();
}

void CPropertyListBox::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!m_draggingSplit)
        return;
    // The line being dragged, inverted over whatever it crosses.
    QPainter painter(viewport());
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.drawLine(m_dragX, 0, m_dragX, viewport()->height());
}

void CPropertyListBox::hideValueEditor() {
    // An open drop-down list or edit box goes while the line moves (its value
    // is already the row's); the "..." button follows the value part.
    const QModelIndex open = currentIndex();
    QWidget* editor = indexWidget(open);
    const CImportFieldItem* item = m_model->item(open.row());
    if (editor && item &&
        (item->m_kind == CImportFieldItem::DropDown || item->m_kind == CImportFieldItem::Edit))
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CPropertyListBox::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    m_draggingSplit = false;
    // The rows are chosen with the left button only; the others choose
    // nothing and open no editor.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!nearSplit(x)) {
        QListView::mousePressEvent(event);
        // Every click on a row chooses it and opens its editor, also on
        // the row already chosen whose editor has closed.
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid())
            EditRow(at.row());
        return;
    }
    // The line moves instead of the row being chosen.
    viewport()->setCursor(Qt::SizeHorCursor);
    hideValueEditor();
    m_draggingSplit = true;
    // The line starts where the button went down; a pointer outside the
    // bounds is brought in, and its move takes the line along.
    m_dragX = x;
    viewport()->update();
    holdPointer(event->globalPosition().toPoint());
    event->accept();
}

void CPropertyListBox::mouseMoveEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (m_draggingSplit) {
        // Only the line moves; the rows follow it when it is let go.
        m_dragX = splitPlace(event->globalPosition().toPoint());
        viewport()->update();
        event->accept();
        return;
    }
    // Near the line the sizing arrow shows, a button held or not, and the
    // rows are left as they are.
    if (nearSplit(x)) {
        viewport()->setCursor(Qt::SizeHorCursor);
        event->accept();
        return;
    }
    viewport()->unsetCursor();
    QListView::mouseMoveEvent(event);
}

void CPropertyListBox::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_draggingSplit) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    m_draggingSplit = false;
    // The pointer is free again once the line is let go.
    moveSplit(splitPlace(event->globalPosition().toPoint()));
    viewport()->unsetCursor();
    event->accept();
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
    const QModelIndex at = m_model->index(row);
    if (currentIndex() != at)
        setCurrentIndex(at);
    if (QWidget* open = indexWidget(at))
        open->setFocus();
    else
        edit(at);
}
