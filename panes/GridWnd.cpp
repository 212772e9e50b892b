#include "panes/GridWnd.h"

#include "platform/qt/GbkQt.h"
#include "platform/qt/KeyUp.h"
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QTimer>
#include <algorithm>

CGridWndBase::CGridWndBase(bool primary, QWidget* parent)
    : CRowTableView(parent), m_primary(primary), m_corner(new QLabel(this)) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_corner->setObjectName("corner");
    m_corner->setAlignment(Qt::AlignCenter);
    m_corner->setText("(0)");
}

void CGridWndBase::keyboardSearch(const QString&) {
}

void CGridWndBase::SetCornerText(const QString& text) {
    m_corner->setText(text);
}

namespace {

// The header column at a grid's right: an empty header cell beside the title
// row and beside each row, following the rows as they scroll.
class CRightHeaderCells : public QWidget {
public:
    explicit CRightHeaderCells(CGridWndBase* grid) : QWidget(grid), m_grid(grid) {
        setObjectName(QStringLiteral("rightHeader"));
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
        connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int top = m_grid->viewport()->y() - y();
        cell(p, QRect(0, 0, width(), top));
        p.setClipRect(QRect(0, top, width(), height() - top));
        const int rows = m_grid->model() ? m_grid->model()->rowCount() : 0;
        for (int row = std::max(m_grid->rowAt(0), 0); row < rows; ++row) {
            const int at = top + m_grid->rowViewportPosition(row);
            if (at >= height())
                break;
            cell(p, QRect(0, at, width(), m_grid->rowHeight(row)));
        }
    }

private:
    void cell(QPainter& p, const QRect& r) { paintEmptyHeaderCell(this, p, r); }

    CGridWndBase* m_grid;
};

} // namespace

void paintEmptyHeaderCell(QWidget* widget, QPainter& painter, const QRect& rect) {
    if (rect.isEmpty())
        return;
    QStyleOptionHeader option;
    option.initFrom(widget);
    // Raised as the header view's own sections: styles draw a flat fill for
    // a section that is neither raised nor sunken.
    option.state |= QStyle::State_Raised;
    option.rect = rect;
    option.orientation = Qt::Vertical;
    option.position = QStyleOptionHeader::Middle;
    widget->style()->drawControl(QStyle::CE_Header, &option, &painter, widget);
}

void CGridWndBase::SetRightHeaderWidth(int width) {
    m_rightWidth = std::max(width, 0);
    if (m_rightWidth > 0 && !m_rightHeader)
        m_rightHeader = new CRightHeaderCells(this);
    if (m_rightHeader)
        m_rightHeader->setVisible(m_rightWidth > 0);
    updateGeometries();
}

void CGridWndBase::updateGeometries() {
    QTableView::updateGeometries();
    if (m_rightHeader) {
        // The rows end where the right header column begins.
        const QMargins margins = viewportMargins();
        if (margins.right() != m_rightWidth)
            setViewportMargins(margins.left(), margins.top(), m_rightWidth, margins.bottom());
    }
    if (m_rightWidth > 0) {
        const QRect rows = viewport()->geometry();
        m_rightHeader->setGeometry(rows.right() + 1, frameWidth(), m_rightWidth,
                                   rows.bottom() + 1 - frameWidth());
        m_rightHeader->update();
    }
    int w = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    int h = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_corner->setGeometry(frameWidth(), frameWidth(), std::max(w, 1), std::max(h, 1));
    // A grid without row headers has no corner to show its count in.
    m_corner->setVisible(w > 0 && h > 0);
    m_corner->raise();
}

CRowTableView::CRowTableView(QWidget* parent) : QTableView(parent) {
    setTabKeyNavigation(false);
}

QModelIndex CRowTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const int rows = model() ? model()->rowCount() : 0;
    if ((action != MoveHome && action != MoveEnd) || rows == 0)
        return QTableView::moveCursor(action, modifiers);
    // The column stays, and with it the horizontal scroll.
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : std::max(columnAt(0), 0);
    return model()->index(action == MoveHome ? 0 : rows - 1, column);
}

void CRowTableView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: break;
    default: QTableView::keyPressEvent(event); return;
    }
    // Qt scrolls the new current cell into view, sideways too.
    QScrollBar* bar = horizontalScrollBar();
    const int kept = bar->value();
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    bar->setValue(kept);
    // A key that cannot move from a current row no one chose (the row left
    // where a deleted one was, or the last row with End) chooses that row,
    // as a move would: what the key shows is then what the commands act on.
    // Ctrl moves the current row alone, and keeps doing so.
    const QModelIndex now = currentIndex();
    if (now.isValid() && now == before && !(event->modifiers() & Qt::ControlModifier) &&
        selectionModel() && !selectionModel()->isRowSelected(now.row(), now.parent()) &&
        selectionMode() != NoSelection && selectionBehavior() == SelectRows)
        selectionModel()->select(now,
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::vector<int> CGridWndBase::SelectedRows() const {
    std::vector<int> rows;
    if (!selectionModel() || !model())
        return rows;
    std::vector<std::pair<int, int>> spans;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.left() <= 0 && range.right() >= 0)
            spans.emplace_back(range.top(), range.bottom());
    std::sort(spans.begin(), spans.end());
    int next = 0;
    for (auto [top, bottom] : spans) {
        for (int r = std::max(top, next); r <= bottom; ++r)
            rows.push_back(r);
        next = std::max(next, bottom + 1);
    }
    return rows;
}

std::string gridCellText(const QModelIndex& index) {
    const QVariant whole = index.data(gridrole::FullText);
    if (whole.isValid()) {
        const QByteArray bytes = whole.toByteArray();
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return fromQString(index.data(Qt::DisplayRole).toString());
}

int CGridWndBase::GetSelectedRowCount() const {
    return static_cast<int>(SelectedRows().size());
}

int CGridWndBase::FirstSelectedRow() const {
    return NextSelectedRow(-1);
}

int CGridWndBase::NextSelectedRow(int after) const {
    std::vector<int> rows = SelectedRows();
    auto it = std::upper_bound(rows.begin(), rows.end(), after);
    return it == rows.end() ? -1 : *it;
}

std::string CGridWndBase::SelectedRowsText() const {
    std::string text;
    const QAbstractItemModel* m = model();
    for (int row : SelectedRows()) {
        if (!text.empty())
            text += "\r\n";
        for (int col = 0; col < m->columnCount(); ++col) {
            if (col > 0)
                text += '\t';
            QModelIndex index = m->index(row, col);
            QVariant picture = m->data(index, gridrole::Picture);
            if (picture.isValid())
                text += std::to_string(picture.toInt());
            else
                text += gridCellText(index);
        }
    }
    return text;
}

void CGridWndBase::CopySelectedRows() {
    if (GetSelectedRowCount() == 0) {
        showMessageBox("请选择记录(支持多选).", "提示", msgbox::Icon::None, msgbox::Buttons::Ok, 0,
                       this);
        return;
    }
    QApplication::clipboard()->setText(toQString(SelectedRowsText()));
}

void CGridWndBase::post(int id) {
    QTimer::singleShot(0, this, [this, id] { emit gridEvent(id); });
}

void CGridWndBase::mousePressEvent(QMouseEvent* event) {
    if (m_primary && event->button() == Qt::LeftButton && !m_inDoubleClick)
        post(GridClick);
    QTableView::mousePressEvent(event);
}

void CGridWndBase::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        post(m_primary ? GridDoubleClick : Grid2DoubleClick);
    // Off the rows Qt handles the second press as a press again: a part of
    // the double click, not a click of its own.
    m_inDoubleClick = true;
    QTableView::mouseDoubleClickEvent(event);
    m_inDoubleClick = false;
}

void CGridWndBase::contextMenuEvent(QContextMenuEvent* event) {
    // Header sections are their own widgets; this sees the data area only.
    post(m_primary ? GridContextMenu : Grid2ContextMenu);
    event->accept();
}

CMyExtGridWnd::CMyExtGridWnd(QWidget* parent) : CGridWndBase(true, parent) {
    new CKeyUpWatch(this, [this] { post(GridKeyUp); });
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
}

int CMyExtGridWnd::GetRowID(int row) const {
    if (row < 0)
        return -2;
    if (!model() || row >= model()->rowCount())
        return -1;
    return model()->headerData(row, Qt::Vertical, gridrole::RowId).toInt();
}

void CMyExtGridWnd::startDrag(Qt::DropActions) {
    // The owner decides what a drag means; the grid never drags its cells.
    post(GridBeginDrag);
}
