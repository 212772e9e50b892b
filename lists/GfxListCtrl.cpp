#include "lists/GfxListCtrl.h"

#include "lists/AutoCompleteCombo.h"
#include "lists/GfxColumnDlgs.h"
#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListIds.h"
#include "lists/GfxListSorter.h"
#include "lists/GfxListTip.h"
#include "lists/OwnerDrawMenu.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/TextCollator.h"
#include "res/ImageList.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {
// The wait cursor over the whole application while the object lives.
struct CWaitCursor {
    CWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
} // namespace

// The image with half of the colour laid over its opaque pixels, as a cut
// or highlighted row draws its images.
static QImage gfxBlend50(const QImage& image, const QColor& colour) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor half = colour;
    half.setAlpha(128);
    painter.fillRect(out.rect(), half);
    return out;
}

// ---------------------------------------------------------------------------
// The rows of a list: item data and the texts the owner stored, keyed by
// column id so that they survive a new set of columns.

class CGfxListModel : public QAbstractTableModel {
public:
    struct Column {
        int id = 0;
        int align = 0;
        uint32_t flags = 0;
        std::string text;
        int headerImage = -1;
    };

    explicit CGfxListModel(CGfxListCtrl* list) : QAbstractTableModel(list), m_list(list) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && (m_columns[size_t(index.column())].flags & gfxcol::kEditors))
            f |= Qt::ItemIsEditable;
        return f;
    }

    void setColumns(std::vector<Column> columns) {
        beginResetModel();
        m_columns = std::move(columns);
        endResetModel();
    }
    const Column* column(int c) const {
        return c >= 0 && size_t(c) < m_columns.size() ? &m_columns[size_t(c)] : nullptr;
    }
    void setHeaderImage(int c, int image) {
        if (c < 0 || size_t(c) >= m_columns.size())
            return;
        // The header finds the image by the item's text.
        m_columns[size_t(c)].headerImage = image;
        m_columns[size_t(c)].text = std::to_string(image) + "_";
        emit headerDataChanged(Qt::Horizontal, c, c);
    }

    void reserve(int count) { m_rows.reserve(static_cast<size_t>(std::max(count, 0))); }
    int insertRow(int index, int64_t data) {
        index = std::clamp(index, 0, rowCount());
        beginInsertRows({}, index, index);
        m_rows.insert(m_rows.begin() + index, Row{data, {}, -1, 0});
        endInsertRows();
        return index;
    }
    bool removeRowAt(int index) {
        if (index < 0 || index >= rowCount())
            return false;
        beginRemoveRows({}, index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
        return true;
    }
    void clearRows() {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    void setRows(std::vector<int64_t> data) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(data.size());
        for (int64_t d : data)
            m_rows.push_back(Row{d, {}, -1, 0});
        endResetModel();
    }
    int64_t itemData(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].data : 0;
    }
    void setItemData(int row, int64_t data) {
        if (row >= 0 && row < rowCount())
            m_rows[size_t(row)].data = data;
    }
    int itemImage(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].image : -1;
    }
    uint32_t itemState(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].state : 0;
    }
    void setItemImage(int row, int image) {
        if (row >= 0 && row < rowCount()) {
            m_rows[size_t(row)].image = image;
            rowChanged(row);
        }
    }
    void setItemState(int row, uint32_t state, uint32_t mask) {
        if (row >= 0 && row < rowCount()) {
            uint32_t& s = m_rows[size_t(row)].state;
            s = (s & ~mask) | (state & mask);
            rowChanged(row);
        }
    }

    const std::string* itemText(int row, int id) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        for (const auto& [key, text] : m_rows[size_t(row)].texts) {
            if (key == id)
                return &text;
        }
        return nullptr;
    }
    void setItemText(int row, int id, std::string_view text) {
        if (row < 0 || row >= rowCount())
            return;
        auto& texts = m_rows[size_t(row)].texts;
        auto it =
            std::find_if(texts.begin(), texts.end(), [id](const auto& t) { return t.first == id; });
        if (it != texts.end())
            it->second = text;
        else
            texts.emplace_back(id, std::string(text));
        rowChanged(row);
    }
    void clearItemText(int row, int id) {
        if (row < 0 || row >= rowCount())
            return;
        std::erase_if(m_rows[size_t(row)].texts, [id](const auto& t) { return t.first == id; });
        rowChanged(row);
    }
    void rowChanged(int row) {
        if (!m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    void reorder(const std::vector<int>& oldRowOfNewRow) {
        if (oldRowOfNewRow.size() != m_rows.size())
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<Row> rows;
        rows.reserve(m_rows.size());
        std::vector<int> newRowOfOld(m_rows.size());
        for (size_t n = 0; n < oldRowOfNewRow.size(); ++n) {
            rows.push_back(std::move(m_rows[size_t(oldRowOfNewRow[n])]));
            newRowOfOld[size_t(oldRowOfNewRow[n])] = static_cast<int>(n);
        }
        m_rows = std::move(rows);
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& i : persistent)
            moved.push_back(index(newRowOfOld[size_t(i.row())], i.column()));
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    struct Row {
        int64_t data = 0;
        std::vector<std::pair<int, std::string>> texts;
        int image = -1;
        uint32_t state = 0;
    };

    bool isImageCell(int c) const {
        return (m_list->GetGfxStyle() & GLS_IMAGECELLS) &&
               (m_columns[size_t(c)].flags & gfxcol::kImage);
    }
    // The owner's font and colour of a cell; with GLS_ROWEXINFO the answer for
    // the first column holds for the whole row.
    bool itemInfo(const QModelIndex& index, CGfxExInfo& info) const {
        const uint32_t style = m_list->GetGfxStyle();
        if (!(style & GLS_EXINFO))
            return false;
        info.kind = NTEX_ITEMINFO;
        info.controlId = m_list->ControlId();
        info.row = index.row();
        info.columnId = m_columns[size_t((style & GLS_ROWEXINFO) ? 0 : index.column())].id;
        info.itemData = m_rows[size_t(index.row())].data;
        info.flags = 0;
        return m_list->QueryExInfo(info);
    }

    CGfxListCtrl* m_list;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};

QVariant CGfxListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Column& column = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        if (isImageCell(index.column()))
            return {};
        return m_list->GetShownCellText(index.row(), index.column());
    case Qt::DecorationRole: {
        const CImageList* images = m_list->CellImageList();
        if (!isImageCell(index.column()) || !images)
            return {};
        // The cell's text numbers the image; a text without a number shows
        // image 0, an empty text none (a card without stars shows no star).
        const std::string text = m_list->GetCellText(index.row(), index.column());
        if (text.empty())
            return {};
        const int64_t n = gfxLeadingNumber(text);
        if (n < 0 || n >= images->count())
            return {};
        const QImage& image = images->images[static_cast<int>(n)];
        if (m_rows[size_t(index.row())].state & LVIS_CUT)
            return QPixmap::fromImage(gfxBlend50(image, m_list->palette().color(QPalette::Base)));
        return QPixmap::fromImage(image);
    }
    case Qt::FontRole: {
        CGfxExInfo info;
        if (itemInfo(index, info))
            return m_list->AnsweredFont(info);
        return {};
    }
    case Qt::ForegroundRole: {
        CGfxExInfo info;
        if (itemInfo(index, info) && (info.flags & GFX_TEXTCOLOUR))
            return info.textColour;
        return {};
    }
    case Qt::TextAlignmentRole: {
        const Qt::Alignment h = column.align == 1   ? Qt::AlignRight
                                : column.align == 2 ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default: return {};
    }
}

QVariant CGfxListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return toQString(column.text);
    case Qt::TextAlignmentRole: {
        const Qt::Alignment h = column.align == 1   ? Qt::AlignRight
                                : column.align == 2 ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    default: return {};
    }
}

// ---------------------------------------------------------------------------
// The combo editor. Its drop-down is a sorted list box right under it, as
// wide as the editor and as high as its entries, at most 100 pixels; the
// arrows and the letter search keep the order the owner gave the choices.

// Escape closes it without taking its selection; a press on its editor
// closes it and goes no further, so the editor's button does not open it
// again.
class CGfxInplaceComboList : public QListWidget {
public:
    explicit CGfxInplaceComboList(QWidget* editor) : QListWidget(editor), m_editor(editor) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        QListWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = m_editor->mapFromGlobal(event->globalPosition().toPoint());
        if (m_editor->rect().contains(at))
            setAttribute(Qt::WA_NoMouseReplay);
        QListWidget::mousePressEvent(event);
    }

private:
    QWidget* m_editor;
};

// The combo editor draws itself: the window colour, at the right a button as
// wide as a scroll-bar arrow with the arrow bitmap in its middle, raised (or
// sunken while the drop-down is open), and in list-only mode the text shown
// at the top left in the editor's text colour. An editable combo's text part
// takes the rest of the width. Only the button opens the drop-down; the
// wheel and the combo box's own keys do nothing.
class CGfxInplaceCombo : public QComboBox {
public:
    static constexpr int kMaxDropDownHeight = 100;

    explicit CGfxInplaceCombo(CGfxListCtrl* list, QWidget* parent)
        : QComboBox(parent), m_list(list) {
        connect(this, &QComboBox::currentIndexChanged, this, [this](int at) {
            if (at >= 0)
                m_shown = itemText(at);
            update();
        });
    }

    int buttonWidth() const { return style()->pixelMetric(QStyle::PM_ScrollBarExtent); }
    QRect buttonRect() const {
        const int w = std::min(buttonWidth(), width());
        return QRect(width() - w, 0, w, height());
    }
    // The text of the list-only combo: the current choice, else the cell's.
    void setShownText(const QString& text) {
        m_shown = text;
        update();
    }
    QString shownText() const { return m_shown; }
    QColor textColour() const { return palette().color(QPalette::Text); }

    void showPopup() override {
        if (m_dropDown) {
            hidePopup();
            return;
        }
        if (count() == 0)
            return;
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(count()));
        for (int i = 0; i < count(); ++i)
            texts.push_back(fromQString(itemText(i)));
        const CTextCollator collator;
        std::stable_sort(texts.begin(), texts.end(),
                         [&](const auto& a, const auto& b) { return collator.compare(a, b) < 0; });
        auto* box = new CGfxInplaceComboList(this);
        box->setWindowFlags(Qt::Popup);
        box->setAttribute(Qt::WA_DeleteOnClose);
        setResourceId(box, gfxids::kCellEditor + 2);
        box->setFont(m_list->font());
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (const std::string& text : texts)
            box->addItem(toQString(text));
        const int rows = box->sizeHintForRow(0) * box->count() + 2 * box->frameWidth();
        box->setGeometry(QRect(mapToGlobal(QPoint(0, height())),
                               QSize(width(), std::min(rows, kMaxDropDownHeight))));
        // The entry of the text shown, found without regard to case.
        const QString text = isEditable() ? currentText() : m_shown;
        const QList<QListWidgetItem*> shown = box->findItems(text, Qt::MatchFixedString);
        if (!shown.isEmpty())
            box->setCurrentItem(shown.front());
        auto take = [this, box](QListWidgetItem* item) {
            if (item) {
                const int at = findText(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
                setCurrentIndex(at);
                if (isEditable())
                    setEditText(item->text());
            }
            box->close();
        };
        connect(box, &QListWidget::itemClicked, this, take);
        connect(box, &QListWidget::itemActivated, this, take);
        connect(box, &QObject::destroyed, this, [this] {
            m_dropDown = nullptr;
            setFocus();
            update();
        });
        m_dropDown = box;
        box->show();
        box->setFocus();
        update();
    }

    void hidePopup() override {
        if (m_dropDown)
            m_dropDown->close();
    }

    QListWidget* dropDown() const { return m_dropDown; }

protected:
    // Only the button opens the drop-down; a press elsewhere closes it.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            if (buttonRect().contains(event->position().toPoint()) && count() > 0)
                showPopup();
            else
                hidePopup();
        }
        update(buttonRect());
    }
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    // The keys are the editor's own (the list's delegate), none of the combo
    // box's (F4, Alt+Down, the page keys). An editable combo's keys go on to
    // its text part, through that part's filters; a key the part leaves
    // comes back here and ends.
    void keyPressEvent(QKeyEvent* event) override { forward(event); }
    void keyReleaseEvent(QKeyEvent* event) override { forward(event); }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    void contextMenuEvent(QContextMenuEvent*) override {}

    bool event(QEvent* event) override {
        const bool done = QComboBox::event(event);
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::LayoutRequest:
            if (QLineEdit* edit = lineEdit())
                edit->setGeometry(0, 0, std::max(width() - buttonWidth(), 0), height());
            break;
        default: break;
        }
        return done;
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QPalette& pal = palette();
        p.fillRect(rect(), pal.color(QPalette::Base));
        const QRect button = buttonRect();
        p.fillRect(button, pal.color(QPalette::Button));
        // The arrow bitmap: a small triangle pointing down, centred.
        const int aw = 7, ah = 4;
        const int ax = button.left() + (button.width() - aw) / 2;
        const int ay = button.top() + (button.height() - ah) / 2;
        p.setPen(pal.color(QPalette::ButtonText));
        for (int i = 0; i < ah; ++i)
            p.drawLine(ax + i, ay + i, ax + aw - 1 - i, ay + i);
        const bool open = m_dropDown && m_dropDown->isVisible();
        const QColor topLeft = pal.color(open ? QPalette::Dark : QPalette::Light);
        const QColor bottomRight = pal.color(open ? QPalette::Light : QPalette::Dark);
        p.setPen(topLeft);
        p.drawLine(button.topLeft(), button.topRight());
        p.drawLine(button.topLeft(), button.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(button.bottomLeft(), button.bottomRight());
        p.drawLine(button.topRight(), button.bottomRight());
        if (!isEditable()) {
            const QRect text(0, 0, std::max(width() - buttonWidth(), 0), height());
            p.setClipRect(text);
            p.setFont(font());
            p.setPen(textColour());
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_shown);
        }
    }

private:
    void forward(QKeyEvent* event) {
        QLineEdit* edit = lineEdit();
        if (!edit || m_forwarding)
            return;
        m_forwarding = true;
        QCoreApplication::sendEvent(edit, event);
        m_forwarding = false;
        event->accept();
    }

    CGfxListCtrl* m_list;
    QPointer<QListWidget> m_dropDown;
    QString m_shown;
    bool m_forwarding = false;
};

// Completion of an editable combo editor: each change the user makes to the
// text completes it from the choices, except the change that follows
// Backspace or Delete. The choice is not taken by it; only the text changes.
class CGfxComboCompleter : public QObject {
public:
    explicit CGfxComboCompleter(QComboBox* combo) : QObject(combo), m_combo(combo) {
        combo->setCompleter(nullptr);
        QLineEdit* edit = combo->lineEdit();
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, &CGfxComboCompleter::complete);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
                m_suppress = true;
        }
        return false;
    }

private:
    void complete(const QString& typed) {
        if (m_suppress) {
            m_suppress = false;
            return;
        }
        const int at = findCompletion(*m_combo, typed);
        if (at < 0)
            return;
        const QString item = m_combo->itemText(at);
        if (item == typed)
            return;
        QLineEdit* edit = m_combo->lineEdit();
        edit->setText(item);
        edit->setSelection(static_cast<int>(typed.size()),
                           static_cast<int>(item.size() - typed.size()));
    }

    QComboBox* m_combo;
    bool m_suppress = false;
};

// ---------------------------------------------------------------------------
// Drawing of cells and the in-place editors.

class CGfxCellDelegate : public QStyledItemDelegate {
public:
    explicit CGfxCellDelegate(CGfxListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    // The rows are drawn by the list itself, a row at a time (DrawItem);
    // the delegate only makes the cell editors.

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const auto& pending = m_list->m_pending;
        QWidget* editor = nullptr;
        const CGfxListModel::Column* column = m_list->m_model->column(index.column());
        if (pending.kind == 0) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            const int align = column ? column->align : 0;
            edit->setAlignment((align == 1   ? Qt::AlignRight
                                : align == 2 ? Qt::AlignHCenter
                                             : Qt::AlignLeft) |
                               Qt::AlignVCenter);
            editor = edit;
        } else {
            auto* combo = new CGfxInplaceCombo(m_list, parent);
            combo->setEditable(pending.kind == 2);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& choice : pending.choices)
                combo->addItem(toQString(choice));
            if (combo->isEditable())
                new CGfxComboCompleter(combo);
            editor = combo;
        }
        setResourceId(editor, gfxids::kCellEditor);
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            setResourceId(combo->lineEdit(), gfxids::kCellEditor + 1);
        editor->setFont(pending.answered ? m_list->AnsweredFont(pending.info) : m_list->font());
        if (pending.answered && (pending.info.flags & GFX_TEXTCOLOUR)) {
            QPalette palette = editor->palette();
            palette.setColor(QPalette::Text, pending.info.textColour);
            palette.setColor(QPalette::WindowText, pending.info.textColour);
            palette.setColor(QPalette::ButtonText, pending.info.textColour);
            editor->setPalette(palette);
        }
        editor->setProperty("gfxRow", index.row());
        editor->setProperty("gfxColumn", index.column());
        editor->setProperty("gfxClickThrough", pending.clickThrough);
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(const_cast<CGfxCellDelegate*>(this));
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                line = combo->lineEdit();
        if (line) {
            line->setContextMenuPolicy(Qt::CustomContextMenu);
            QObject::connect(line, &QWidget::customContextMenuRequested, line, [line](QPoint pos) {
                COwnerDrawMenu menu(line);
                BuildEditMenu(menu, *line);
                if (const int id = menu.Track(line->mapToGlobal(pos)))
                    RunEditCommand(*line, id);
            });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property("gfxInitial").isValid())
            return; // set once, when the editor opens
        const QString initial = toQString(m_list->GetCellText(index.row(), index.column()));
        editor->setProperty("gfxInitial", initial);
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(initial);
            if (editor->property("gfxClickThrough").toBool()) {
                // The caret lands where the user clicked.
                edit->setCursorPosition(
                    edit->cursorPositionAt(edit->mapFromGlobal(QCursor::pos())));
            } else {
                edit->selectAll();
            }
        } else if (auto* combo = static_cast<CGfxInplaceCombo*>(qobject_cast<QComboBox*>(editor))) {
            const int at = combo->findText(initial, Qt::MatchExactly | Qt::MatchCaseSensitive);
            combo->setCurrentIndex(initial.isEmpty() ? -1 : at);
            combo->setShownText(initial);
            if (QLineEdit* edit = combo->lineEdit()) {
                edit->setText(initial);
                // The caret lands where the user clicked.
                if (editor->property("gfxClickThrough").toBool())
                    edit->setCursorPosition(
                        edit->cursorPositionAt(edit->mapFromGlobal(QCursor::pos())));
            }
        }
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex&) const override {
        const QString text = editorText(editor);
        if (text == editor->property("gfxInitial").toString())
            return;
        // Commit once: the focus loss that follows finds the text unchanged.
        editor->setProperty("gfxInitial", text);
        m_list->OnEndLabelEdit(editor->property("gfxRow").toInt(),
                               editor->property("gfxColumn").toInt(), fromQString(text));
    }

    // Over the cell: one pixel below the row's top, two above its bottom,
    // 6 pixels in from the cell's left; the text editor ends 6 pixels short
    // of the cell's right edge, the combo at it; neither past the client area.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem&,
                              const QModelIndex& index) const override {
        const int column = index.column();
        const int left = m_list->columnViewportPosition(column) + 6;
        const int inset = qobject_cast<QComboBox*>(editor) ? 6 : 12;
        const int right =
            std::min(left + m_list->columnWidth(column) - inset, m_list->viewport()->width());
        const int top = m_list->rowViewportPosition(index.row()) + 1;
        const int bottom = top - 1 + m_list->rowHeight(index.row()) - 2;
        editor->setGeometry(QRect(left, top, std::max(right - left, 0), bottom - top));
        if (auto* edit = qobject_cast<QLineEdit*>(editor);
            edit && edit->property("gfxWidened").toBool())
            widen(edit, m_list);
    }

    // Needed: the text's width in the list's font and 5 pixels. When that
    // exceeds the editor, its right edge goes to the list's right edge, or
    // further when even that is not enough.
    static void widen(QLineEdit* edit, const CGfxListCtrl* list) {
        const int needed = list->fontMetrics().horizontalAdvance(edit->text()) + 5;
        if (needed <= edit->width())
            return;
        QRect r = edit->geometry();
        r.setRight(std::max(list->viewport()->width() - 1, r.left() + needed - 1));
        edit->setGeometry(r);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        QWidget* editor = qobject_cast<QWidget*>(object);
        if (editor && editor->objectName() != resourceName(gfxids::kCellEditor))
            editor = editor->parentWidget(); // the line edit of a combo
        if (editor && event->type() == QEvent::MouseButtonDblClick) {
            // After the editor's own handling (a word selected), the owner
            // hears the double click as on the row.
            const int row = editor->property("gfxRow").toInt();
            QMetaObject::invokeMethod(
                m_list, [list = m_list, row] { emit list->itemDoubleClicked(row); },
                Qt::QueuedConnection);
        }
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                // An editable combo whose text was changed tells the list
                // the edit was cancelled; nothing else is sent.
                auto* combo = qobject_cast<QComboBox*>(editor);
                if (combo && combo->isEditable() &&
                    combo->currentText() != editor->property("gfxInitial").toString()) {
                    editor->setProperty("gfxInitial", combo->currentText());
                    m_list->OnEndLabelEdit(editor->property("gfxRow").toInt(),
                                           editor->property("gfxColumn").toInt(), std::nullopt);
                }
                emit closeEditor(editor, RevertModelCache);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Committed here and now; the key goes no further, so the
                // list does not take it for an Enter of its own.
                emit commitData(editor);
                emit closeEditor(editor, SubmitModelCache);
                return true;
            }
            const bool alt = key->modifiers() & Qt::AltModifier;
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                // Up and Down step through the choices in both modes.
                if (!alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                    const int to = combo->currentIndex() + (key->key() == Qt::Key_Up ? -1 : 1);
                    if (to >= 0 && to < combo->count())
                        combo->setCurrentIndex(to);
                    return true;
                }
                if (!combo->isEditable()) {
                    const int code = alt ? -1 : moveCode(editor, key->key());
                    if (code >= 0) {
                        leaveCell(editor, code);
                        return true;
                    }
                    if (!alt)
                        firstLetterSearch(*combo, *key);
                    // Tab ends the edit; no other key does anything here.
                    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
                        return true;
                }
            } else {
                // Ctrl does not keep the arrows from leaving the text editor.
                const int code = moveCode(editor, key->key());
                if (code >= 0) {
                    leaveCell(editor, code);
                    return true;
                }
            }
            // A character typed in the text editor: the editor takes it and
            // then widens when the text needs more room.
            auto* edit = qobject_cast<QLineEdit*>(editor);
            if (edit && object == edit && !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
                key->key() != Qt::Key_Backtab) {
                static_cast<QObject*>(edit)->event(event);
                edit->setProperty("gfxWidened", true);
                widen(edit, m_list);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor ? editor : object, event);
    }

private:
    static QString editorText(QWidget* editor) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            return edit->text();
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            return combo->isEditable() || combo->currentIndex() >= 0
                       ? combo->currentText()
                       : editor->property("gfxInitial").toString();
        return {};
    }

    // The list-only combo's letters and digits pick the next choice that
    // begins with them, with case: from the current choice (itself
    // included) round to the one before it. A key press stands for the
    // key going down (its capital letter or its digit) and then for the
    // character it types, so A without Shift, with Apple and apple to choose
    // from, stops at Apple and then at apple. Qt's own search ignores case.
    // With Ctrl held only the key going down searches: it types no letter.
    static bool firstLetterSearch(QComboBox& combo, const QKeyEvent& key) {
        auto searchable = [](QChar c) {
            return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        };
        QString steps;
        if ((key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) ||
            (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9))
            steps += QChar(key.key());
        if (key.text().size() == 1 && searchable(key.text().front()))
            steps += key.text().front();
        if (steps.isEmpty())
            return false;
        const int count = combo.count();
        for (const QChar c : steps) {
            const int from = std::max(combo.currentIndex(), 0);
            for (int i = 0; i < count; ++i) {
                const int at = (from + i) % count;
                if (combo.itemText(at).startsWith(c)) {
                    combo.setCurrentIndex(at);
                    break;
                }
            }
        }
        return true;
    }

    // Ends the edit, its text handed over, and moves to the cell the key
    // names.
    void leaveCell(QWidget* editor, int code) {
        const int row = editor->property("gfxRow").toInt();
        const int column = editor->property("gfxColumn").toInt();
        emit commitData(editor);
        emit closeEditor(editor, NoHint);
        m_list->OnCellNavigate(code, row, column);
    }

    // The arrow keys that leave the editor for a neighbouring cell; -1 to
    // let the editor have the key.
    static int moveCode(QWidget* editor, int key) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            const bool none = !edit->hasSelectedText();
            if (key == Qt::Key_Left && none && edit->cursorPosition() == 0)
                return 2;
            if (key == Qt::Key_Right && none && edit->cursorPosition() == edit->text().size())
                return 3;
            if (key == Qt::Key_Up)
                return 4;
            if (key == Qt::Key_Down)
                return 5;
            return -1;
        }
        // An editable combo keeps the arrows for its caret.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && !combo->isEditable()) {
            if (key == Qt::Key_Left)
                return 2;
            if (key == Qt::Key_Right)
                return 3;
        }
        return -1;
    }

    CGfxListCtrl* m_list;
};

// A scroll bar whose enabled state the list sets by its own rule. The style
// greys a bar without range whatever its state: an enabled one is given a
// range of one with a page that covers it, so that it draws enabled with its
// thumb over the whole track (and still cannot move).
class CRuleScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    bool m_byRule = false;

protected:
    void initStyleOption(QStyleOptionSlider* option) const override {
        QScrollBar::initStyleOption(option);
        if (m_byRule && isEnabled() && option->minimum == option->maximum) {
            option->maximum = option->minimum + 1;
            option->pageStep = 1 << 20;
        }
    }
};

// ---------------------------------------------------------------------------

CGfxListCtrl::CGfxListCtrl(QWidget* parent)
    : CRowTableView(parent), m_model(new CGfxListModel(this)), m_header(new CGfxHeaderCtrl(this)) {
    setVerticalScrollBar(new CRuleScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new CRuleScrollBar(Qt::Horizontal));
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(new CGfxCellDelegate(this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // Selected rows stay highlighted when the list loses the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    m_bold = font();
    m_bold.setWeight(QFont::Bold);
    m_italic = font();
    m_italic.setItalic(true);
    m_underline = font();
    m_underline.setUnderline(true);

    connect(m_header, &CGfxHeaderCtrl::rightClicked, this,
            [this](QPoint pos) { ShowHeaderMenu(pos); });
    connect(m_header, &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClick(column); });
    // A divider drag and a column dropped elsewhere give the list the focus,
    // which ends an open cell editor.
    const auto takeFocus = [this] {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
    };
    connect(m_header, &CGfxHeaderCtrl::dividerDragStarted, this, takeFocus);
    connect(m_header, &CGfxHeaderCtrl::columnDropped, this, takeFocus);
    verticalScrollBar()->installEventFilter(this);
    horizontalScrollBar()->installEventFilter(this);
    // A selected row's highlight reaches past the last column: repaint whole rows.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (FullWidthRows())
            viewport()->update();
    });
    // The focus frame spans the whole row, beyond the cells Qt repaints.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { viewport()->update(); });
    m_tip = std::make_unique<CGfxListTip>(viewport());
    viewport()->setMouseTracking(true);
    auto hideTip = [this] { m_tip->Hide(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, hideTip);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, hideTip);
    // Qt sets a bar's range as rows and columns come and go: the rule decides
    // after it.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { applyScrollBarRule(true); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { applyScrollBarRule(false); });
}

CGfxListCtrl::~CGfxListCtrl() = default;

const char* CGfxListCtrl::EmptyListText() {
    return "[Velmoran-中国最好的名片及人脉管理软件]";
}

CGfxListCtrl& CGfxListCtrl::EnableColumnDrag(bool enable) {
    m_header->EnableDrag(enable);
    return *this;
}

CGfxListCtrl& CGfxListCtrl::EnableHeaderMenu(bool enable) {
    m_headerMenu = enable;
    return *this;
}

CGfxColumnManager& CGfxListCtrl::CreateColumnManager() {
    m_manager = std::make_unique<CGfxColumnManager>();
    return *m_manager;
}

CGfxListCtrl& CGfxListCtrl::SetCellImageList(const CImageList* images) {
    m_cellImages = images;
    viewport()->update();
    return *this;
}

CGfxListCtrl& CGfxListCtrl::SetSmallImageList(const CImageList* images) {
    m_smallImages = images;
    viewport()->update();
    return *this;
}

CGfxListCtrl& CGfxListCtrl::SetStateImageList(const CImageList* images) {
    m_stateImages = images;
    viewport()->update();
    return *this;
}

void CGfxListCtrl::SetItemImage(int row, int image) {
    m_model->setItemImage(row, image);
}

int CGfxListCtrl::GetItemImage(int row) const {
    return m_model->itemImage(row);
}

void CGfxListCtrl::SetItemState(int row, uint32_t state, uint32_t mask) {
    m_model->setItemState(row, state, mask);
}

uint32_t CGfxListCtrl::GetItemState(int row) const {
    return m_model->itemState(row);
}

CGfxListCtrl& CGfxListCtrl::SetHeaderImageList(const CImageList* images) {
    m_headerImages = images;
    m_header->SetImageList(images);
    m_header->viewport()->update();
    return *this;
}

void CGfxListCtrl::ModifyGfxStyle(uint32_t remove, uint32_t add, int) {
    m_style = (m_style & ~remove) | add;
    const bool own = (m_style & GLS_OWNSCROLLBARS) && !m_reportList;
    setVerticalScrollBarPolicy(own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    applyScrollBarRule(true);
    applyScrollBarRule(false);
    viewport()->update();
}

void CGfxListCtrl::applyScrollBarRule(bool vertical) {
    auto* bar =
        static_cast<CRuleScrollBar*>(vertical ? verticalScrollBar() : horizontalScrollBar());
    const bool byRule = (m_style & GLS_OWNSCROLLBARS) && !m_reportList;
    if (bar->m_byRule != byRule) {
        bar->m_byRule = byRule;
        bar->update();
    }
    bool enabled = true;
    if (bar->m_byRule) {
        // Vertical: a page of rows or more. Horizontal: rows, and the row at
        // least as wide as the viewport.
        if (vertical) {
            enabled = GetRowCount() >= RowsPerPage();
        } else {
            int width = 0;
            for (int c = 0; c < m_header->count(); ++c)
                width += m_header->sectionSize(c);
            enabled = GetRowCount() > 0 && width >= viewport()->width();
        }
    }
    if (bar->isEnabled() != enabled)
        bar->setEnabled(enabled);
}

bool CGfxListCtrl::ApplyColumns() {
    return m_manager && m_manager->ApplyToList(*this);
}

void CGfxListCtrl::SetColumns(const std::vector<CGfxColumnDef>& shown) {
    std::vector<CGfxListModel::Column> columns;
    std::vector<int> ids;
    std::vector<uint32_t> flags;
    for (const CGfxColumnDef& def : shown) {
        columns.push_back({def.id, def.align, def.dwdata, def.text.value_or(std::string()), -1});
        ids.push_back(def.id);
        flags.push_back(def.dwdata);
    }
    // A new set of columns shows them in their own order again.
    for (int v = 0; v < m_header->count(); ++v) {
        if (m_header->logicalIndex(v) != v)
            m_header->moveSection(m_header->visualIndex(v), v);
    }
    // The rows stay selected and the current cell stays on its column.
    const std::vector<int> selected = SelectedRows();
    const QModelIndex current = currentIndex();
    const int currentRow = current.isValid() ? current.row() : -1;
    const int currentId = current.isValid() ? GetColumnId(current.column()) : -1;
    const int currentPos = current.isValid() ? current.column() : -1;
    m_model->setColumns(std::move(columns));
    // A list without columns keeps a header the user can right-click to get
    // columns back.
    if (shown.empty()) {
        QStyleOptionHeader option;
        option.initFrom(m_header);
        option.text = QStringLiteral("Xg");
        m_header->setFixedHeight(
            style()
                ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), m_header)
                .height());
    } else {
        m_header->setMinimumHeight(0);
        m_header->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (!shown.empty() && GetRowCount() > 0) {
        QItemSelection selection;
        const int last = GetColumnCount() - 1;
        for (size_t i = 0; i < selected.size();) {
            size_t end = i;
            while (end + 1 < selected.size() && selected[end + 1] == selected[end] + 1)
                ++end;
            selection.select(m_model->index(selected[i], 0), m_model->index(selected[end], last));
            i = end + 1;
        }
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (currentRow >= 0) {
            int column = FindColumnById(currentId);
            if (column < 0)
                column = std::min(currentPos, last);
            selectionModel()->setCurrentIndex(m_model->index(currentRow, column),
                                              QItemSelectionModel::NoUpdate);
        }
    }
    m_header->SetEnforceMinimum(false);
    m_header->SetColumns(std::move(ids), std::move(flags));
    for (size_t i = 0; i < shown.size(); ++i) {
        m_header->resizeSection(static_cast<int>(i), shown[i].width);
        if (shown[i].dwdata & gfxcol::kHeaderImage)
            SetHeaderItemImage(static_cast<int>(i), shown[i].image);
    }
    m_header->SetEnforceMinimum(true);
    viewport()->update();
}

void CGfxListCtrl::SetRowHeight(int height, bool alternate) {
    if (alternate) {
        m_altRowHeight = height;
        return;
    }
    m_rowHeight = height;
    verticalHeader()->setDefaultSectionSize(height);
}

CGfxListCtrl& CGfxListCtrl::SetItemTextCallback(TextCallback callback) {
    m_textCallback = std::move(callback);
    viewport()->update();
    return *this;
}

CGfxListCtrl& CGfxListCtrl::SetShownTextCallback(TextCallback callback) {
    m_shownTextCallback = std::move(callback);
    return *this;
}

CGfxListCtrl& CGfxListCtrl::SetCellInfoCallback(ExInfoCallback callback) {
    m_exInfoCallback = std::move(callback);
    viewport()->update();
    return *this;
}

void CGfxListCtrl::ReserveRows(int count) {
    m_model->reserve(count);
}

int CGfxListCtrl::InsertRow(int index, int64_t itemData) {
    if (index < 0 || index > GetRowCount())
        return -1;
    return m_model->insertRow(index, itemData);
}

bool CGfxListCtrl::DeleteRow(int index) {
    return m_model->removeRowAt(index);
}

void CGfxListCtrl::SetRows(std::vector<int64_t> itemData) {
    m_model->setRows(std::move(itemData));
}

void CGfxListCtrl::DeleteAllRows() {
    m_model->clearRows();
}

int CGfxListCtrl::GetRowCount() const {
    return m_model->rowCount();
}

int64_t CGfxListCtrl::GetItemData(int row) const {
    return m_model->itemData(row);
}

void CGfxListCtrl::SetItemData(int row, int64_t itemData) {
    m_model->setItemData(row, itemData);
}

void CGfxListCtrl::SetItemText(int row, int column, std::string_view text) {
    if (column >= 0 && column < GetColumnCount())
        m_model->setItemText(row, GetColumnId(column), text);
}

std::string CGfxListCtrl::GetItemText(int row, int column) const {
    if (column < 0 || column >= GetColumnCount())
        return {};
    const std::string* text = m_model->itemText(row, GetColumnId(column));
    return text ? *text : std::string();
}

QString CGfxListCtrl::GetShownCellText(int row, int column, bool markCut) const {
    const std::string text = m_shownTextCallback && row >= 0 && row < GetRowCount() &&
                                     column >= 0 && column < GetColumnCount()
                                 ? m_shownTextCallback(row, GetColumnId(column), GetItemData(row))
                                 : GetCellText(row, column);
    // A text longer than a cell can show ends in "...": it goes on.
    QString shown = toCellQString(text);
    if (markCut && shownCellPart(text).size() < text.size())
        shown += QStringLiteral("...");
    return shown;
}

std::string CGfxListCtrl::GetCellText(int row, int column) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount())
        return {};
    if (m_textCallback)
        return m_textCallback(row, GetColumnId(column), GetItemData(row));
    return GetItemText(row, column);
}

int CGfxListCtrl::GetColumnId(int column) const {
    const CGfxListModel::Column* c = m_model->column(column);
    return c ? c->id : -1;
}

int CGfxListCtrl::FindColumnById(int id) const {
    for (int c = 0; c < GetColumnCount(); ++c) {
        if (GetColumnId(c) == id)
            return c;
    }
    return -1;
}

int CGfxListCtrl::GetColumnCount() const {
    return m_model->columnCount();
}

uint32_t CGfxListCtrl::ColumnFlags(int column) const {
    const CGfxListModel::Column* c = m_model->column(column);
    return c ? c->flags : 0;
}

int CGfxListCtrl::HitTestCell(QPoint point, int* column) const {
    return hitTestCell(point, column, nullptr);
}

int CGfxListCtrl::HitTestTipCell(QPoint point, int* column, QRect* rect) const {
    if (column)
        *column = 0;
    if (point.x() >= viewport()->width())
        return -1;
    return hitTestCell(point, column, rect);
}

int CGfxListCtrl::hitTestCell(QPoint point, int* column, QRect* rect) const {
    if (column)
        *column = 0;
    // Every row from the top one to one past the last whole one; within the
    // row, the first column whose span holds x with both its edges, so the
    // dividing pixel and a zero-width column count for the column left of it.
    const int rows = GetRowCount();
    const int top = std::max(rowAt(0), 0);
    const int last = std::min(top + RowsPerPage(), rows - 1);
    const int rowLeft = -horizontalOffset();
    int width = 0;
    for (int pos = 0; pos < m_header->count(); ++pos)
        width += m_header->sectionSize(m_header->logicalIndex(pos));
    for (int row = top; row <= last; ++row) {
        const int y = rowViewportPosition(row);
        if (point.y() < y || point.y() >= y + rowHeight(row) || point.x() < rowLeft ||
            point.x() >= rowLeft + width)
            continue;
        int left = rowLeft;
        for (int pos = 0; pos < m_header->count(); ++pos) {
            const int logical = m_header->logicalIndex(pos);
            const int right = left + m_header->sectionSize(logical);
            if (point.x() >= left && point.x() <= right) {
                if (column)
                    *column = logical;
                if (rect)
                    *rect = QRect(QPoint(left, y), QPoint(std::min(right, viewport()->width()) - 1,
                                                          y + rowHeight(row) - 1));
                return row;
            }
            left = right;
        }
    }
    return -1;
}

int CGfxListCtrl::RowsPerPage() const {
    const int height = rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize();
    return height > 0 ? viewport()->height() / height : 0;
}

QRect CGfxListCtrl::GetCellRect(int row, int column, QRect rect) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount() ||
        m_header->sectionSize(column) <= 4)
        return rect;
    return QRect(m_header->sectionViewportPosition(column), rowViewportPosition(row),
                 m_header->sectionSize(column), rowHeight(row) - 1);
}

void CGfxListCtrl::SetHeaderItemImage(int column, int image) {
    m_model->setHeaderImage(column, image);
    m_header->SetOwnerDrawn(column);
}

std::vector<int> CGfxListCtrl::SelectedRows() const {
    // Straight from the selection's ranges: QItemSelectionModel::selectedRows()
    // tests every row against every range, which takes minutes for tens of
    // thousands of scattered rows. A row counts when all its columns are
    // selected, as there.
    std::vector<int> rows;
    const int columns = m_model->columnCount();
    if (columns <= 0)
        return rows;
    const QItemSelection selection = selectionModel()->selection();
    std::vector<std::pair<int, int>> partial; // (row, columns) of narrower ranges
    for (const QItemSelectionRange& range : selection) {
        if (range.parent().isValid() || !range.isValid())
            continue;
        const int width = range.right() - range.left() + 1;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (width >= columns)
                rows.push_back(row);
            else
                partial.emplace_back(row, width);
        }
    }
    if (!partial.empty()) {
        std::sort(partial.begin(), partial.end());
        for (size_t i = 0; i < partial.size();) {
            int covered = 0;
            size_t j = i;
            for (; j < partial.size() && partial[j].first == partial[i].first; ++j)
                covered += partial[j].second;
            if (covered >= columns)
                rows.push_back(partial[i].first);
            i = j;
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int CGfxListCtrl::FirstSelectedRow() const {
    const std::vector<int> rows = SelectedRows();
    return rows.empty() ? -1 : rows.front();
}

int CGfxListCtrl::CurrentColumn() const {
    return m_currentColumn;
}

void CGfxListCtrl::SetCurrentColumn(int position) {
    if (position == m_currentColumn)
        return;
    m_currentColumn = position;
    viewport()->update();
}

bool CGfxListCtrl::IsCurrentCell(const QModelIndex& index) const {
    return m_currentColumn >= 0 && currentIndex().isValid() &&
           index.row() == currentIndex().row() &&
           m_header->visualIndex(index.column()) == m_currentColumn;
}

void CGfxListCtrl::SelectRow(int row, bool clearOthers) {
    if (row < 0 || row >= GetRowCount())
        return;
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
    if (clearOthers)
        flags |= QItemSelectionModel::Clear;
    selectionModel()->setCurrentIndex(m_model->index(row, column), flags);
}

std::string CGfxListCtrl::RowsText(bool selectedOnly) const {
    std::vector<int> rows;
    if (selectedOnly) {
        rows = SelectedRows();
    } else {
        for (int r = 0; r < GetRowCount(); ++r)
            rows.push_back(r);
    }
    std::string text;
    const int columns = GetColumnCount();
    for (int row : rows) {
        if (!text.empty())
            text += '\n';
        // In the order the user sees the columns, the zero-width first one included.
        for (int pos = 0; pos < columns; ++pos) {
            if (pos > 0)
                text += '\t';
            text += GetCellText(row, m_header->logicalIndex(pos));
        }
    }
    return text;
}

bool CGfxListCtrl::CopyRowsToClipboard(bool selectedOnly) {
    // Reading every cell and handing a large text to the clipboard both take
    // their time: the wait cursor shows until the clipboard holds it.
    const CWaitCursor wait;
    const std::string text = RowsText(selectedOnly);
    QClipboard* clipboard = QApplication::clipboard();
    if (text.empty() || !clipboard)
        return false;
    clipboard->setText(toQString(text));
    return true;
}

void CGfxListCtrl::SortByColumn(int column, bool ascending) {
    if (column < 0 || column >= GetColumnCount())
        return;
    const CWaitCursor wait;
    m_header->SetSortColumn(column, ascending);
    const uint32_t flags = ColumnFlags(column);
    CGfxListSorter sorter(*this, column, flags & gfxcol::kNumeric, flags & gfxcol::kCurrency);
    sorter.Sort(ascending);
    // The first selected row wholly in view, up or down only.
    const int first = FirstSelectedRow();
    if (first >= 0) {
        const int sideways = horizontalScrollBar()->value();
        scrollTo(m_model->index(first, std::max(CurrentColumn(), 0)), EnsureVisible);
        horizontalScrollBar()->setValue(sideways);
    }
}

void CGfxListCtrl::ReorderRows(const std::vector<int>& oldRowOfNewRow) {
    m_model->reorder(oldRowOfNewRow);
}

void CGfxListCtrl::OnColumnClick(int column) {
    if (!(m_style & GLS_SORT))
        return;
    if (m_manager) {
        const CGfxColumnDef* def = m_manager->definition(GetColumnId(column));
        if (def && !(def->dwdata & gfxcol::kSortable))
            return;
    }
    m_menuColumn = column;
    SortByColumn(column, !m_header->IsSortAscending(column));
}

bool CGfxListCtrl::CommandEnabled(int id) const {
    switch (id) {
    case gfxids::kColumnOrder:
    case gfxids::kColumnFormat: return m_manager != nullptr;
    case gfxids::kSortAscending:
    case gfxids::kSortDescending: return (m_style & GLS_SORT) != 0;
    default: return false;
    }
}

void CGfxListCtrl::OnCommand(int id) {
    switch (id) {
    case gfxids::kColumnOrder:
    case gfxids::kColumnFormat: {
        if (!m_manager)
            return;
        m_manager->ReadFromList(*this);
        bool ok = false;
        if (id == gfxids::kColumnOrder) {
            CGfxColumnOrderDlg dialog(this, m_manager.get());
            ok = dialog.exec() == QDialog::Accepted;
        } else {
            CGfxColumnFormatDlg dialog(this, m_manager.get());
            ok = dialog.exec() == QDialog::Accepted;
        }
        if (ok)
            ApplyColumns();
        return;
    }
    case gfxids::kSortAscending:
    case gfxids::kSortDescending: {
        setFocus();
        if (m_menuColumn < 0 || m_menuColumn >= GetColumnCount() || !(m_style & GLS_SORT))
            return;
        if (m_manager) {
            const CGfxColumnDef* def = m_manager->definition(GetColumnId(m_menuColumn));
            if (def && !(def->dwdata & gfxcol::kSortable))
                return;
        }
        SortByColumn(m_menuColumn, id == gfxids::kSortAscending);
        return;
    }
    default: return;
    }
}

void CGfxListCtrl::ShowHeaderMenu(QPoint headerPos) {
    if (!m_headerMenu)
        return;
    m_menuColumn = m_header->logicalIndexAt(headerPos);
    COwnerDrawMenu menu(this);
    menu.AppendItem(gfxids::kSortAscending, "升序排序");
    menu.AppendItem(gfxids::kSortDescending, "降序排序");
    menu.AppendSeparator();
    menu.AppendItem(gfxids::kColumnOrder, "定制列显示次序");
    menu.AppendItem(gfxids::kColumnFormat, "定制列显示格式");
    menu.LoadToolbar(gfxids::kMenuImages);
    menu.ConvertToOwnerDraw();
    menu.UpdateMenuState([this](int id) { return CommandEnabled(id); });
    if (const int id = menu.Track(m_header->mapToGlobal(headerPos)))
        OnCommand(id);
}

// --- in-place editing -------------------------------------------------------

bool CGfxListCtrl::HasEditor(int column) const {
    return (ColumnFlags(column) & gfxcol::kEditors) != 0;
}

bool CGfxListCtrl::EditCell(int row, int column, bool clickThrough) {
    const uint32_t flags = ColumnFlags(column);
    if (flags & gfxcol::kEdit)
        return EditCellText(row, column, clickThrough);
    if (flags & gfxcol::kDropList)
        return EditCellCombo(row, column, false, clickThrough);
    if (flags & gfxcol::kDropDown)
        return EditCellCombo(row, column, true, clickThrough);
    return false;
}

bool CGfxListCtrl::EnsureColumnVisible(int column) {
    if (column < 0 || column >= GetColumnCount() || m_header->sectionSize(column) < 5)
        return false;
    const int left = m_header->sectionViewportPosition(column);
    const int right = left + m_header->sectionSize(column);
    QScrollBar* bar = horizontalScrollBar();
    if (left < 0)
        bar->setValue(bar->value() + left);
    else if (right > viewport()->width())
        bar->setValue(bar->value() + right - viewport()->width());
    return true;
}

bool CGfxListCtrl::bringCellIntoView(int row, int column) {
    if (row < 0 || row >= GetRowCount())
        return false;
    // The row into view (up or down only; a row partly in view stays where
    // it is), then the column (sideways).
    const int top = rowViewportPosition(row);
    const bool partlyVisible = top + rowHeight(row) > 0 && top < viewport()->height();
    if (!partlyVisible) {
        const int sideways = horizontalScrollBar()->value();
        scrollTo(m_model->index(row, 0));
        horizontalScrollBar()->setValue(sideways);
    }
    EnsureColumnVisible(column);
    return column >= 0 && column < GetColumnCount() && m_header->sectionSize(column) > 4;
}

bool CGfxListCtrl::openEditor(int row, int column, PendingEdit edit) {
    if (!bringCellIntoView(row, column))
        return false;
    if (m_style & GLS_EXINFO) {
        edit.info.kind = NTEX_ITEMINFO;
        edit.info.controlId = m_controlId;
        edit.info.row = row;
        edit.info.columnId = GetColumnId(column);
        edit.info.itemData = GetItemData(row);
        edit.info.flags = 0;
        edit.answered = QueryExInfo(edit.info);
    }
    m_pending = std::move(edit);
    const QModelIndex index = m_model->index(row, column);
    // The cell is in view as far as it needs to be: the current cell moving
    // to it scrolls nothing more.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    setAutoScroll(autoScrolls);
    QTableView::edit(index);
    return indexWidget(index) != nullptr || state() == EditingState;
}

bool CGfxListCtrl::EditCellText(int row, int column, bool clickThrough) {
    PendingEdit edit;
    edit.kind = 0;
    edit.clickThrough = clickThrough;
    return openEditor(row, column, std::move(edit));
}

bool CGfxListCtrl::EditCellCombo(int row, int column, bool editable, bool clickThrough) {
    // The cell is scrolled into view, and a column too narrow refused,
    // before the owner is asked for the choices.
    if (!bringCellIntoView(row, column))
        return false;
    CGfxExInfo request;
    request.kind = NTEX_COMBOLIST;
    request.controlId = m_controlId;
    request.row = row;
    request.columnId = GetColumnId(column);
    request.itemData = GetItemData(row);
    request.text = GetCellText(row, column);
    if (!QueryExInfo(request))
        return false;
    PendingEdit edit;
    edit.kind = editable ? 2 : 1;
    edit.clickThrough = clickThrough;
    edit.choices = std::move(request.choices);
    return openEditor(row, column, std::move(edit));
}

void CGfxListCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint != QAbstractItemDelegate::EditNextItem &&
        hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    const int row = editor->property("gfxRow").toInt();
    const int column = editor->property("gfxColumn").toInt();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    OnCellNavigate(hint == QAbstractItemDelegate::EditNextItem ? 0 : 1, row, column);
}

void CGfxListCtrl::OnCellNavigate(int code, int row, int column) {
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    if (code == 0 || code == 1) {
        // Walk the shown columns right (left) and then row by row down (up)
        // to the next cell that has an editor.
        const int step = code == 0 ? 1 : -1;
        int r = row;
        int pos = m_header->visualIndex(column) + step;
        while (r >= 0 && r < rows) {
            for (; pos >= 0 && pos < columns; pos += step) {
                const int c = m_header->logicalIndex(pos);
                if (!HasEditor(c))
                    continue;
                const std::vector<int> selected = SelectedRows();
                const bool clear = selected.size() == 1 && selected.front() != r;
                const QModelIndex index = m_model->index(r, c);
                SetCurrentColumn(pos);
                auto flags = QItemSelectionModel::Select | QItemSelectionModel::Rows;
                if (clear)
                    flags |= QItemSelectionModel::Clear;
                selectionModel()->setCurrentIndex(index, flags);
                EditCell(r, c, false);
                return;
            }
            r += step;
            pos = code == 0 ? 0 : columns - 1;
        }
        return;
    }
    if (code == 2 || code == 3) {
        if (code == 2 && m_currentColumn > 0)
            SetCurrentColumn(m_currentColumn - 1);
        else if (code == 3 && m_currentColumn < columns - 1)
            SetCurrentColumn(m_currentColumn + 1);
        if (FirstSelectedRow() >= 0) {
            viewport()->update();
            EnsureColumnVisible(m_header->logicalIndex(m_currentColumn));
        }
        return;
    }
    if (code == 4 || code == 5) {
        const int focused = currentIndex().isValid() ? currentIndex().row() : -1;
        const int next = code == 4 ? focused - 1 : focused + 1;
        if (focused < 0 || next < 0 || next >= rows)
            return;
        // With one row selected the focused row gives up its selection;
        // other selected rows stay.
        if (SelectedRows().size() == 1)
            selectionModel()->select(m_model->index(focused, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        selectionModel()->setCurrentIndex(m_model->index(next, currentIndex().column()),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void CGfxListCtrl::OnEndLabelEdit(int row, int column, const std::optional<std::string>& text) {
    emit labelEditEnded(row, column, !text);
    if (!text)
        return;
    std::vector<int> rows = SelectedRows();
    const bool many = (m_style & GLS_EDITSELECTION) && rows.size() > 1;
    if (!many)
        rows = {row};
    for (int r : rows) {
        CGfxExInfo info;
        info.kind = NTEX_SETTEXT;
        info.controlId = m_controlId;
        info.row = r;
        info.columnId = GetColumnId(column);
        info.itemData = GetItemData(r);
        info.text = *text;
        if (QueryExInfo(info))
            SetItemText(r, column, info.text);
        else
            m_model->clearItemText(r, GetColumnId(column)); // asked from the owner again
    }
    if (many)
        setFocus();
}

bool CGfxListCtrl::QueryExInfo(CGfxExInfo& info) const {
    return m_exInfoCallback && m_exInfoCallback(info);
}

QFont CGfxListCtrl::AnsweredFont(const CGfxExInfo& info) const {
    if (info.flags & GFX_FONT)
        return info.font;
    if (info.flags & GFX_BOLD)
        return m_bold;
    if (info.flags & GFX_ITALIC)
        return m_italic;
    if (info.flags & GFX_UNDERLINE)
        return m_underline;
    return font();
}

// --- events -------------------------------------------------------------------

void CGfxListCtrl::resizeEvent(QResizeEvent* event) {
    CRowTableView::resizeEvent(event);
    applyScrollBarRule(true);
    applyScrollBarRule(false);
}

void CGfxListCtrl::paintEvent(QPaintEvent* event) {
    applyScrollBarRule(false);
    QPainter painter(viewport());
    const QRect clip = event->region().boundingRect();
    if (GetRowCount() == 0) {
        if (m_showEmptyText) {
            // From 2 pixels below the header to 20 below the client area.
            const QRect area(0, 2, viewport()->width(), viewport()->height() + 18);
            painter.fillRect(area, palette().color(QPalette::Active, QPalette::Base));
            painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            painter.setFont(font());
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             toQString(EmptyListText()));
        }
        return;
    }
    if (GetColumnCount() == 0)
        return;
    const int first = std::max(rowAt(clip.top()), 0);
    int last = rowAt(clip.bottom());
    if (last < 0)
        last = GetRowCount() - 1;
    for (int r = first; r <= last; ++r) {
        const int top = rowViewportPosition(r);
        if (top + rowHeight(r) > clip.top() && top <= clip.bottom())
            DrawItem(painter, r, clip);
    }
}

namespace {
// What a cell draws of a text that does not fit: the longest beginning that
// fits followed by "...".
QString endEllipsis(const QFontMetrics& metrics, const QString& text, int width) {
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    qsizetype fits = 0;
    for (qsizetype high = text.size(); fits < high;) {
        const qsizetype mid = (fits + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width)
            fits = mid;
        else
            high = mid - 1;
    }
    if (fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;
    return text.left(fits) + dots;
}
// A row's or cell's image as the list view draws it: the part of the image
// the target's size holds, at its top left; half blended into the blend
// colour when asked, the state's overlay image over it.
void drawListImage(QPainter& painter, const CImageList& images, int64_t n, const QRect& target,
                   const std::optional<QColor>& blend, uint32_t state) {
    if (n < 0 || n >= images.count() || target.width() <= 0 || target.height() <= 0)
        return;
    auto draw = [&](const QImage& image) {
        const QImage shown = blend ? gfxBlend50(image, *blend) : image;
        painter.drawImage(target.topLeft(), shown, QRect(QPoint(0, 0), target.size()));
    };
    draw(images.images[static_cast<int>(n)]);
    if (const QImage* overlay =
            images.OverlayImage(static_cast<int>((state & LVIS_OVERLAYMASK) >> 8)))
        draw(*overlay);
}

Qt::Alignment columnAlignment(int align) {
    return align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}
} // namespace

void CGfxListCtrl::DrawItem(QPainter& painter, int r, const QRect& clip) const {
    const uint32_t state = GetItemState(r);
    const int64_t itemData = GetItemData(r);
    const int columns = GetColumnCount();
    const int focusedRow = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool focused = focusedRow == r;
    // Every list shows its selection without the focus as well.
    const bool selected = selectionModel()->isSelected(m_model->index(r, 0));
    const bool highlighted = selected || (state & LVIS_DROPHILITED);
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor textBack = pal.color(QPalette::Active, QPalette::Base);
    const QColor back = pal.color(QPalette::Active, QPalette::Base);
    const QColor buttonText = pal.color(QPalette::Active, QPalette::ButtonText);
    // In Windows-style edges: right and bottom lie just outside.
    const int top = rowViewportPosition(r);
    const int bottom = top + rowHeight(r);
    const int rowLeft = -horizontalOffset();
    int rowRight = rowLeft;
    for (int pos = 0; pos < columns; ++pos)
        rowRight += m_header->sectionSize(m_header->logicalIndex(pos));
    if (FullWidthRows() && rowRight < viewport()->width())
        rowRight = viewport()->width();
    auto rect = [](int l, int t, int rr, int b) { return QRect(l, t, rr - l, b - t); };

    painter.save();
    const QPen gridPen(QColor(192, 192, 192), 0);
    const QColor rowColour =
        highlighted ? pal.color(QPalette::Active, QPalette::HighlightedText) : buttonText;
    QColor textColour = rowColour;
    painter.fillRect(rect(rowLeft, top, rowRight, bottom), highlighted ? highlight : textBack);
    std::optional<QColor> blend;
    if (state & LVIS_CUT)
        blend = back;
    else if (highlighted)
        blend = highlight;

    // The row's images: the state image at its left, the small icon after it.
    int labelLeft = rowLeft;
    int stateWidth = 0;
    if (m_stateImages) {
        stateWidth = m_stateImages->imageSize.width();
        const int n = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
        if (n >= 0 && n < m_stateImages->count())
            painter.drawImage(QPoint(rowLeft, top), m_stateImages->images[n]);
        labelLeft += stateWidth;
    }
    if (m_smallImages) {
        if (rowLeft < rowRight - 1)
            drawListImage(painter, *m_smallImages, GetItemImage(r),
                          rect(labelLeft, top, labelLeft + 16, bottom - 1), blend, state);
        labelLeft += 16;
    }

    // The first cell: its text 2 pixels in from each side, never shortened.
    const int firstColumn = m_header->logicalIndex(0);
    const CGfxListModel::Column* column0 = m_model->column(firstColumn);
    int cellLeft = labelLeft;
    int cellRight = rowLeft + m_header->sectionSize(firstColumn) - stateWidth;
    int textLeft = cellLeft + kFirstTextInset;
    int textRight = cellRight - kFirstTextInset;
    QFont cellFont = font();
    bool currentCell = (m_style & GLS_CURRENTCELL) && m_currentColumn == 0 && focused;
    CGfxExInfo info;
    bool answered = false;
    auto applyCellFormat = [&](int columnId) {
        info = CGfxExInfo();
        info.kind = NTEX_ITEMINFO;
        info.controlId = m_controlId;
        info.row = r;
        info.columnId = columnId;
        info.itemData = itemData;
        info.flags = 0;
        if (!QueryExInfo(info))
            return false;
        cellFont = AnsweredFont(info);
        if (info.flags & GFX_TEXTCOLOUR)
            textColour = info.textColour;
        return true;
    };
    if (m_style & GLS_EXINFO)
        answered = applyCellFormat(column0 ? column0->id : -1);
    const bool answeredColour = answered && (info.flags & GFX_TEXTCOLOUR);
    if (currentCell) {
        if (!answeredColour)
            textColour = buttonText;
        if (textLeft + 4 < textRight)
            painter.fillRect(rect(textLeft, top, textRight, bottom), textBack);
    }
    auto overlapsClip = [&](int l, int rr) {
        return l < clip.right() + 1 && clip.left() < rr && l < rr;
    };
    auto drawText = [&](const QRect& area, const QString& text, Qt::Alignment align) {
        painter.setFont(cellFont);
        painter.setPen(textColour);
        painter.drawText(area, align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         text);
    };
    const bool imageCells = m_style & GLS_IMAGECELLS;
    if (overlapsClip(cellLeft, cellRight)) {
        if (imageCells && (ColumnFlags(firstColumn) & gfxcol::kImage)) {
            // The leading number of the text; an empty text is image 0.
            if (m_cellImages && textLeft < textRight - 1)
                drawListImage(painter, *m_cellImages, gfxLeadingNumber(GetCellText(r, firstColumn)),
                              rect(textLeft, top, textLeft + 16, bottom - 1), blend, state);
        } else {
            // The first cell is never shortened with an ending: it runs on.
            drawText(rect(textLeft, top, textRight, bottom),
                     GetShownCellText(r, firstColumn, false),
                     columnAlignment(column0 ? column0->align : 0));
        }
    }
    if (answeredColour && !(m_style & GLS_ROWEXINFO))
        textColour = rowColour;
    painter.setPen(gridPen);
    if (m_style & GLS_VERTGRID)
        painter.drawLine(textRight - 1, top, textRight - 1, bottom - 1);

    // The other columns, each from where the one before ended.
    for (int pos = 1; pos < columns; ++pos) {
        const int logical = m_header->logicalIndex(pos);
        cellLeft = cellRight;
        cellRight = cellLeft + m_header->sectionSize(logical);
        if (cellLeft >= clip.right() + 1)
            break;
        if (!overlapsClip(cellLeft, cellRight))
            continue;
        currentCell = (m_style & GLS_CURRENTCELL) && m_currentColumn == pos && focused;
        const QString text = GetShownCellText(r, logical);
        if (!text.isEmpty()) {
            textLeft = cellLeft + kTextInset;
            textRight = cellRight - kTextInset;
            textColour = currentCell ? buttonText : rowColour;
            bool cellAnswered = false;
            if ((m_style & GLS_EXINFO) && !(m_style & GLS_ROWEXINFO))
                cellAnswered =
                    applyCellFormat(GetColumnId(logical)) && (info.flags & GFX_TEXTCOLOUR);
            if (currentCell)
                painter.fillRect(rect(cellLeft - 1, top, cellRight, bottom), textBack);
            if (imageCells && (ColumnFlags(logical) & gfxcol::kImage)) {
                if (m_cellImages) {
                    const int64_t n = gfxLeadingNumber(GetCellText(r, logical));
                    if (n >= 0 && n < m_cellImages->count() && textLeft < textRight - 1) {
                        const QSize size = m_cellImages->images[static_cast<int>(n)].size();
                        const int x = textLeft + (textRight - textLeft - size.width()) / 2;
                        const int y = top + (bottom - top - size.height()) / 2;
                        drawListImage(painter, *m_cellImages, n,
                                      QRect(x, y, size.width(), size.height() - 1), blend, state);
                    }
                }
            } else {
                const QRect area = rect(textLeft, top, textRight, bottom);
                drawText(area, endEllipsis(QFontMetrics(cellFont), text, area.width()),
                         columnAlignment(m_model->column(logical)->align));
            }
            if (cellAnswered || (m_currentColumn != -1 && focused))
                textColour = rowColour;
        } else if (currentCell) {
            painter.fillRect(rect(cellLeft, top, cellRight, bottom), textBack);
        }
        painter.setPen(gridPen);
        if (m_style & GLS_VERTGRID)
            painter.drawLine(cellRight - 1, top, cellRight - 1, bottom - 1);
    }

    // The line under the row, once for the whole row: the owner's, or the grid's.
    bool ownerDrew = false;
    if (m_style & GLS_OWNERSEPARATOR) {
        CGfxExDrawInfo separator;
        static_cast<CGfxExInfo&>(separator) = info;
        separator.kind = NTEX_SEPARATOR;
        separator.controlId = m_controlId;
        separator.row = r;
        separator.itemData = itemData;
        separator.painter = &painter;
        separator.rect = rect(rowLeft, top, rowRight, bottom);
        painter.save();
        ownerDrew = QueryExInfo(separator);
        painter.restore();
    }
    if (!ownerDrew && (m_style & GLS_HORZGRID)) {
        painter.setPen(gridPen);
        painter.drawLine(rowLeft, bottom - 1, rowRight - 2, bottom - 1);
    }
    // The focused row wears a dotted frame, focus or not.
    if (focused) {
        painter.setPen(QPen(QBrush(Qt::black, Qt::Dense4Pattern), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect(rowLeft, top, rowRight, bottom - 1).adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

bool CGfxListCtrl::FullWidthRows() const {
    // A report list never learns its client width: its rows end with the
    // last column whatever the style word says.
    return (m_style & GLS_FULLWIDTHROWS) && !m_reportList;
}

QRect CGfxListCtrl::FocusFrameRect() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || GetColumnCount() == 0)
        return {};
    const int first = m_header->logicalIndex(0);
    const int last = m_header->logicalIndex(GetColumnCount() - 1);
    const int left = m_header->sectionViewportPosition(first);
    int right = m_header->sectionViewportPosition(last) + m_header->sectionSize(last);
    if (FullWidthRows() && right < viewport()->width())
        right = viewport()->width();
    // The bottom one pixel up, clear of the grid line.
    return QRect(left, rowViewportPosition(current.row()), right - left,
                 rowHeight(current.row()) - 1);
}

void CGfxListCtrl::keyPressEvent(QKeyEvent* event) {
    m_tip->Hide();
    const int key = event->key();
    if (state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    // The list has no key that selects every row.
    if (event->matches(QKeySequence::SelectAll)) {
        event->ignore();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // A report list view scrolls sideways; the general list moves its
        // current column.
        if (m_reportList)
            horizontalScrollBar()->triggerAction(key == Qt::Key_Left
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        else
            stepCurrentColumn(key == Qt::Key_Left ? -1 : 1);
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int row = FirstSelectedRow();
        const int column = m_currentColumn >= 0 ? m_header->logicalIndex(m_currentColumn) : -1;
        if ((m_style & GLS_ENTEREDIT) && row >= 0 && HasEditor(column)) {
            EditCell(row, column, false);
            event->accept();
            return;
        }
        if (m_style & GLS_ENTERDBLCLK) {
            // Taken here, so the dialog's default button does not see it.
            emit itemDoubleClicked(row);
            event->accept();
            return;
        }
    }
    // The list view copies nothing by a key: its menus copy.
    if (event->matches(QKeySequence::Copy)) {
        event->accept();
        return;
    }
    CRowTableView::keyPressEvent(event);
}

bool CGfxListCtrl::eventFilter(QObject* watched, QEvent* event) {
    // A click on a scroll bar gives the list the focus, which ends an open
    // cell editor.
    if (event->type() == QEvent::MouseButtonPress && !m_reportList &&
        (watched == verticalScrollBar() || watched == horizontalScrollBar()) && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    return CRowTableView::eventFilter(watched, event);
}

void CGfxListCtrl::stepCurrentColumn(int step) {
    const int columns = GetColumnCount();
    if (step < 0 && m_currentColumn <= 0)
        return;
    if (step < 0 || m_currentColumn < columns - 1)
        SetCurrentColumn(m_currentColumn + step);
    if (!currentIndex().isValid()) {
        // Without a focused row the keys scroll the list sideways.
        horizontalScrollBar()->triggerAction(step < 0 ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    if (EnsureColumnVisible(m_header->logicalIndex(m_currentColumn)))
        viewport()->update();
}

void CGfxListCtrl::mousePressEvent(QMouseEvent* event) {
    // The tip takes no input: the press is already the cell's.
    m_tip->Hide();
    m_pressFocusRow = -1;
    m_clickPending = false;
    if (event->button() != Qt::LeftButton) {
        // The right button away from the rows clears the selection at the
        // press, before a menu opens and takes the release.
        if (event->button() == Qt::RightButton && !indexAt(event->position().toPoint()).isValid() &&
            !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            clearSelection();
        QTableView::mousePressEvent(event);
        return;
    }
    // The row that had the focus before this press: a click edits only there.
    m_pressFocusRow = currentIndex().isValid() ? currentIndex().row() : -1;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    QTableView::mousePressEvent(event);
    m_clickPending = true;
}

void CGfxListCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_clickPending)
        return;
    m_clickPending = false;
    OnClick(event->position().toPoint(), event->modifiers());
}

void CGfxListCtrl::OnClick(QPoint pos, Qt::KeyboardModifiers keys) {
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // Where the pointer is now, wherever the press was.
    int column = 0;
    const int row = HitTestCell(pos, &column);
    if (row < 0)
        return;
    const int position = m_header->visualIndex(column);
    if (position != m_currentColumn)
        SetCurrentColumn(position);
    if (row != m_pressFocusRow) {
        const QModelIndex index = m_model->index(row, column);
        // A Ctrl+click that took the row out of the selection leaves it out.
        if (!(keys & Qt::ControlModifier))
            selectionModel()->select(index,
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (currentIndex().row() != row)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        return;
    }
    EditCell(row, column, true);
}

void CGfxListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click selects as a press does: with Ctrl
    // it takes the row out of the selection again, which Qt's view leaves.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() &&
        (event->modifiers() & Qt::ControlModifier) && selectionMode() == ExtendedSelection)
        selectionModel()->setCurrentIndex(index,
                                          QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit itemDoubleClicked(indexAt(event->position().toPoint()).row());
}

void CGfxListCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_tip->IsVisible() && !m_tip->StayArea().contains(pos))
        m_tip->Hide();
    if ((m_style & GLS_CELLTIPS) && event->buttons() == Qt::NoButton &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) && hasFocus())
        showCellTip(pos);
    QTableView::mouseMoveEvent(event);
}

bool CGfxListCtrl::viewportEvent(QEvent* event) {
    // The cell tip follows the mouse itself; no delayed tooltip.
    if (event->type() == QEvent::ToolTip)
        return true;
    // The tip appearing under the pointer is no leaving of the cell.
    if (event->type() == QEvent::Leave && !m_tip->PointerOnCell())
        m_tip->Hide();
    return QTableView::viewportEvent(event);
}

void CGfxListCtrl::showCellTip(QPoint pos) {
    if (m_tip->IsVisible())
        return;
    int column = 0;
    QRect cell;
    const int row = HitTestTipCell(pos, &column, &cell);
    if (row < 0 || ((m_style & GLS_IMAGECELLS) && (ColumnFlags(column) & gfxcol::kImage)))
        return;
    // The tip covers the cell from one pixel above it; its text starts one
    // pixel before the offset: 6, or 3 past the row's images in the first
    // cell.
    cell.setTop(cell.top() - 1);
    int offset = kTextInset;
    if (m_header->visualIndex(column) == 0) {
        offset = 3;
        if (m_stateImages)
            offset += m_stateImages->imageSize.width();
        if (m_smallImages)
            offset += 16;
    }
    m_tip->Show(cell, GetShownCellText(row, column), offset - 1);
}
