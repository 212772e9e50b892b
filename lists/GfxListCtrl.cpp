// CGfxListCtrl's set-up (style, image lists, columns, row height, callbacks),
// its rows and cells, and the scroll bars its style enables.
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListEditors.h"
#include "lists/GfxListModel.h"
#include "lists/GfxListTip.h"
#include "platform/qt/GbkQt.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyleOptionSlider>
#include <algorithm>

// A scroll bar whose enabled state the list sets by its own rule. The style
// greys a bar without range whatever its state: an enabled one is given a
// range of one with a page that covers it, so that it draws enabled with its
// thumb over the whole track (and still cannot move).
class CRuleScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;
    // Set by applyScrollBarRule: true while GLS_OWNSCROLLBARS is on and the list is not a report
    // list. While it is false the bar draws exactly as Qt decides.
    bool m_byRule = false;

protected:
    // Only the option used to draw the bar changes, not the bar's own range, so its value and
    // scrolling stay as Qt set them. Example: a range of 0 to 0 is drawn as 0 to 1 with a page of
    // 2^20, so the thumb fills the track.
    void initStyleOption(QStyleOptionSlider* option) const override {
        QScrollBar::initStyleOption(option);
        if (m_byRule && isEnabled() && option->minimum == option->maximum) {
            option->maximum = option->minimum + 1;
            option->pageStep = 1 << 20;
        }
    }
};

CGfxListCtrl::CGfxListCtrl(QWidget* parent)
    : CRowTableView(parent), m_model(new CGfxListModel(this)), m_header(new CGfxHeaderCtrl(this)) {
    // Both bars must be CRuleScrollBar: applyScrollBarRule casts them to that type without
    // checking.
    setVerticalScrollBar(new CRuleScrollBar(Qt::Vertical));
    setHorizontalScrollBar(new CRuleScrollBar(Qt::Horizontal));
    setHorizontalHeader(m_header);
    // The selection model exists only after setModel, so the connections to selectionModel()
    // further down must stay after this line.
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
    // Rows all take the default height, which SetRowHeight changes. The minimum of 1 lets a height
    // below Qt's usual minimum take effect.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    // Selected rows stay highlighted when the list loses the focus.
    QPalette p = palette();
    // Copying the active highlight colours into the inactive group keeps the selection looking the
    // same without the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    // Copies of the widget's font at construction; AnsweredFont returns them when the owner asks
    // for bold, italic or underline.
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
    // Events of both bars pass through this list's eventFilter before the bars handle them.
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
    // The tip is a child of the viewport and owned here. Mouse tracking makes mouseMoveEvent
    // arrive with no button held, which is the only case in which showCellTip is called.
    m_tip = std::make_unique<CGfxListTip>(viewport());
    viewport()->setMouseTracking(true);
    // Scrolling moves the cells under a shown tip, so either bar moving hides it.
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

// Only the pointer is kept, as with the other image lists: the caller keeps the image list alive
// as long as the list uses it.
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

// The header gets the same image list, and its viewport is repainted because the titles are drawn
// there.
CGfxListCtrl& CGfxListCtrl::SetHeaderImageList(const CImageList* images) {
    m_headerImages = images;
    m_header->SetImageList(images);
    m_header->viewport()->update();
    return *this;
}

// The third argument is ignored. With the rule active both bars are always shown, and
// applyScrollBarRule then decides whether each one is enabled.
void CGfxListCtrl::ModifyGfxStyle(uint32_t remove, uint32_t add, int) {
    m_style = (m_style & ~remove) | add;
    const bool own = (m_style & GLS_OWNSCROLLBARS) && !m_reportList;
    setVerticalScrollBarPolicy(own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(own ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    applyScrollBarRule(true);
    applyScrollBarRule(false);
    viewport()->update();
}

// The bar is repainted only when m_byRule flips, because that changes whether initStyleOption
// fakes a range. Without the rule, enabled stays true and Qt's range alone greys the bar.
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
            // Example: a 170-pixel viewport with 17-pixel rows gives 10 rows per page, so 10 rows
            // enable the bar and 9 disable it.
            enabled = GetRowCount() >= RowsPerPage();
        } else {
            int width = 0;
            // Sums the sections by logical index; the total is the same in any visual order.
            for (int c = 0; c < m_header->count(); ++c)
                width += m_header->sectionSize(c);
            enabled = GetRowCount() > 0 && width >= viewport()->width();
        }
    }
    if (bar->isEnabled() != enabled)
        bar->setEnabled(enabled);
}

// Returns false without a manager; otherwise returns whatever the manager's ApplyToList returns.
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
        // Runs of consecutive rows become one range across all columns. Example: rows {2,3,4,7}
        // give the ranges 2–4 and 7–7.
        for (size_t i = 0; i < selected.size();) {
            size_t end = i;
            while (end + 1 < selected.size() && selected[end + 1] == selected[end] + 1)
                ++end;
            selection.select(m_model->index(selected[i], 0), m_model->index(selected[end], last));
            i = end + 1;
        }
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (currentRow >= 0) {
            // The current cell keeps its column id if that column is still shown. Otherwise it
            // keeps its old position, clamped to the last column: position 5 with 3 columns left
            // becomes column 2. NoUpdate leaves the rebuilt selection alone.
            int column = FindColumnById(currentId);
            if (column < 0)
                column = std::min(currentPos, last);
            selectionModel()->setCurrentIndex(m_model->index(currentRow, column),
                                              QItemSelectionModel::NoUpdate);
        }
    }
    // The minimum is off while the widths are applied, so each definition's width is used as
    // given, even below the header's minimum; it is turned back on afterwards.
    m_header->SetEnforceMinimum(false);
    m_header->SetColumns(std::move(ids), std::move(flags));
    for (size_t i = 0; i < shown.size(); ++i) {
        // The definition at index i is logical column i, because the model took the columns in the
        // same order.
        m_header->resizeSection(static_cast<int>(i), shown[i].width);
        if (shown[i].dwdata & gfxcol::kHeaderImage)
            SetHeaderItemImage(static_cast<int>(i), shown[i].image);
    }
    m_header->SetEnforceMinimum(true);
    viewport()->update();
}

void CGfxListCtrl::SetRowHeight(int height, bool alternate) {
    // The alternate height is only stored; it does not change the view's rows.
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
    // Index may equal the row count, which appends; any index outside 0..count returns -1 without
    // touching the model.
    if (index < 0 || index > GetRowCount())
        return -1;
    return m_model->insertRow(index, itemData);
}

bool CGfxListCtrl::DeleteRow(int index) {
    // The view hands the selection of a deleted current row on to the next
    // row: a list selects no row the user did not choose.
    const bool handsOn = selectionMode() == SingleSelection && currentIndex().row() == index;
    if (!m_model->removeRowAt(index))
        return false;
    if (handsOn)
        selectionModel()->clearSelection();
    return true;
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
    // Texts are stored by column id, so a stored text follows its column's definition, not its
    // position. An out-of-range column is ignored.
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
    // The shown-text callback is asked only for a cell that exists; otherwise GetCellText answers,
    // and it gives an empty text for a cell that does not exist.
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
    // When a text callback is set, stored item texts are never read here.
    if (m_textCallback)
        return m_textCallback(row, GetColumnId(column), GetItemData(row));
    return GetItemText(row, column);
}

int CGfxListCtrl::GetColumnId(int column) const {
    const CGfxListModel::Column* c = m_model->column(column);
    // -1 when the model has no such column.
    return c ? c->id : -1;
}

int CGfxListCtrl::FindColumnById(int id) const {
    // Linear search; with duplicate ids the lowest logical column wins.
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

int CGfxListCtrl::RowsPerPage() const {
    // Row 0's height stands for every row; an empty list has none, so the default section size is
    // used instead. Integer division drops a partly shown row: 175 / 17 gives 10.
    const int height = rowHeight(0) > 0 ? rowHeight(0) : verticalHeader()->defaultSectionSize();
    return height > 0 ? viewport()->height() / height : 0;
}

QRect CGfxListCtrl::GetCellRect(int row, int column, QRect rect) const {
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= GetColumnCount() ||
        m_header->sectionSize(column) <= 4)
        return rect;
    // The height is one less than the row's. Example: a row at y 34, 17 high, gives pixels 34 to
    // 49, leaving 50, the row's last pixel, to the line under it.
    return QRect(m_header->sectionViewportPosition(column), rowViewportPosition(row),
                 m_header->sectionSize(column), rowHeight(row) - 1);
}

void CGfxListCtrl::SetHeaderItemImage(int column, int image) {
    // The header draws this column's title itself so that the image can be shown.
    m_model->setHeaderImage(column, image);
    m_header->SetOwnerDrawn(column);
}

bool CGfxListCtrl::QueryExInfo(CGfxExInfo& info) const {
    return m_exInfoCallback && m_exInfoCallback(info);
}

CGfxExInfo CGfxListCtrl::ExRequest(int kind, int row, int columnId) const {
    // Every request carries this list's control id, the row, its item data and the column id; the
    // owner's answer goes into the same object.
    CGfxExInfo info;
    info.kind = kind;
    info.controlId = m_controlId;
    info.row = row;
    info.columnId = columnId;
    info.itemData = GetItemData(row);
    return info;
}

QFont CGfxListCtrl::AnsweredFont(const CGfxExInfo& info) const {
    // Only one flag applies, in this order: GFX_BOLD|GFX_ITALIC gives the bold font alone, and
    // GFX_FONT overrides all the others.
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

void CGfxListCtrl::resizeEvent(QResizeEvent* event) {
    CRowTableView::resizeEvent(event);
    // A resize changes RowsPerPage and the viewport width, and both rules depend on them, so they
    // are checked again after the base class has laid out the view.
    applyScrollBarRule(true);
    applyScrollBarRule(false);
}
