#pragma once
// The general list control of the program's dialogs and pages (card pickers,
// restore dialog, and as CReportListCtrl the edit pages and SMS compose): a
// QTableView over its own row model, with a managed set of columns, owner
// texts, fonts and colours, sorting, copy, in-place cell editors and cell
// tips.
//
// Set-up, in this order (each owner calls what it needs):
//   list.EnableHeaderMenu(false).EnableColumnDrag(false);
//   CGfxColumnManager& columns = list.CreateColumnManager();
//   columns.AddColumn(0, "", std::nullopt, 0, 0, 384);   // hidden id column
//   columns.AddColumn(1, "姓名", std::nullopt, 0, 80, 32);
//   columns.SetColumnOrder(ids);   // then optionally LoadFromIni/LoadFromProfile
//   list.ApplyColumns();
//   list.SetItemTextCallback(...); list.SetCellInfoCallback(...);
//   list.InsertRow(i, itemData) ...
//
// Rows are addressed by index, columns by their logical index: the index the
// column had when the columns were applied. Moving a column in the header
// changes only where it is shown, never which data a logical column reads,
// so a page reads its rows back with GetItemText / GetCellText by logical
// column whatever the user did. GetColumnId maps a logical column to the id
// of its definition, FindColumnById the other way.
//
// The owner supplies cells in one of two ways: a text callback (rows carry no
// text; the callback is asked whenever a cell is shown, copied or sorted), or
// item texts stored with SetItemText. The ex-info callback answers the font
// and colour of a cell (NTEX_ITEMINFO), the choices of a combo editor
// (NTEX_COMBOLIST) and each committed edit (NTEX_SETTEXT).
#include "lists/GfxColumnManager.h"
#include "panes/GridWnd.h"

#include <QColor>
#include <QFont>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CGfxHeaderCtrl;
class CGfxListModel;
class CGfxListTip;
class QPainter;
struct CImageList;

// Style bits of the list (GetGfxStyle / ModifyGfxStyle).
inline constexpr uint32_t GLS_FULLWIDTHROWS = 0x1;
inline constexpr uint32_t GLS_VERTGRID = 0x2;
inline constexpr uint32_t GLS_HORZGRID = 0x4;
inline constexpr uint32_t GLS_SORT = 0x8;
inline constexpr uint32_t GLS_EXINFO = 0x10;
inline constexpr uint32_t GLS_IMAGECELLS = 0x20;
inline constexpr uint32_t GLS_EDITSELECTION = 0x40;
inline constexpr uint32_t GLS_OWNERSEPARATOR = 0x80;
inline constexpr uint32_t GLS_CELLTIPS = 0x100;
inline constexpr uint32_t GLS_ROWEXINFO = 0x200;
inline constexpr uint32_t GLS_ENTERDBLCLK = 0x800;
inline constexpr uint32_t GLS_ENTEREDIT = 0x1000;
inline constexpr uint32_t GLS_OWNSCROLLBARS = 0x2000;
inline constexpr uint32_t GLS_CURRENTCELL = 0x4000;
inline constexpr uint32_t GLS_DEFAULT = 0x793F;

// Row states a row can carry beside its selection (SetItemState).
inline constexpr uint32_t LVIS_CUT = 0x0004;
inline constexpr uint32_t LVIS_DROPHILITED = 0x0008;
inline constexpr uint32_t LVIS_OVERLAYMASK = 0x0F00;
inline constexpr uint32_t LVIS_STATEIMAGEMASK = 0xF000;

// Kinds of ex-info request.
inline constexpr int NTEX_ITEMINFO = 0;
inline constexpr int NTEX_COMBOLIST = 1;
inline constexpr int NTEX_SETTEXT = 2;
inline constexpr int NTEX_SEPARATOR = 3;

// Answer flags of NTEX_ITEMINFO.
inline constexpr uint32_t GFX_BOLD = 0x1;
inline constexpr uint32_t GFX_ITALIC = 0x2;
inline constexpr uint32_t GFX_UNDERLINE = 0x4;
inline constexpr uint32_t GFX_FONT = 0x8;
inline constexpr uint32_t GFX_TEXTCOLOUR = 0x10;

// One request to the owner; the owner writes its answer into it and returns
// true. A request it does not answer leaves the list's defaults.
struct CGfxExInfo {
    virtual ~CGfxExInfo() = default;
    int kind = -1;
    int controlId = -1;
    int row = -1;
    int columnId = -1;
    int64_t itemData = 0;
    uint32_t flags = 0; // NTEX_ITEMINFO answer
    QColor textColour;  // with GFX_TEXTCOLOUR
    QFont font;         // with GFX_FONT
    std::string text;   // the cell's text; NTEX_SETTEXT: the new text, the owner may change it
    std::vector<std::string> choices; // NTEX_COMBOLIST: filled by the owner
};

// NTEX_SEPARATOR: the owner may draw the line under a row itself.
struct CGfxExDrawInfo : CGfxExInfo {
    QPainter* painter = nullptr;
    QRect rect;
};

class CGfxListCtrl : public CRowTableView {
    Q_OBJECT
public:
    using TextCallback = std::function<std::string(int row, int columnId, int64_t itemData)>;
    using ExInfoCallback = std::function<bool(CGfxExInfo& info)>;

    static constexpr int kDefaultRowHeight = 17;
    // How far a cell's text stands in from each side of the cell: the first
    // cell's (after the row's images), every other cell's.
    static constexpr int kFirstTextInset = 2;
    static constexpr int kTextInset = 6;

    explicit CGfxListCtrl(QWidget* parent = nullptr);
    ~CGfxListCtrl() override;

    // --- set-up ---
    CGfxListCtrl& EnableColumnDrag(bool enable);
    CGfxListCtrl& EnableHeaderMenu(bool enable);
    bool HeaderMenuEnabled() const { return m_headerMenu; }
    // Replaces the list's column manager with a new empty one.
    CGfxColumnManager& CreateColumnManager();
    CGfxColumnManager* ColumnManager() const { return m_manager.get(); }
    CGfxListCtrl& SetCellImageList(const CImageList* images);
    CGfxListCtrl& SetHeaderImageList(const CImageList* images);
    // The row images in front of the first column: the state image (the
    // state's bits 12 to 15, from 1) at the row's left, then the row's
    // small icon, 16 pixels wide.
    CGfxListCtrl& SetSmallImageList(const CImageList* images);
    CGfxListCtrl& SetStateImageList(const CImageList* images);
    // Kept for owners written against the set-up sequence; the control is
    // ready when constructed.
    void InitControl() {}
    // Clears the bits to remove, sets the bits to add, repaints.
    void ModifyGfxStyle(uint32_t remove, uint32_t add, int flags = 0);
    uint32_t GetGfxStyle() const { return m_style; }
    // Puts the manager's shown columns into the list; false without a manager.
    bool ApplyColumns();
    void SetRowHeight(int height, bool alternate = false);
    CGfxListCtrl& SetItemTextCallback(TextCallback callback);
    // Optional: the beginning of a cell's text, enough to paint the cell and
    // its tip, for an owner whose long texts are costly to build whole.
    CGfxListCtrl& SetShownTextCallback(TextCallback callback);
    CGfxListCtrl& SetCellInfoCallback(ExInfoCallback callback);
    // The control id the owner sees in its requests.
    void SetControlId(int id) { m_controlId = id; }

    // --- rows and cells ---
    // Room for count rows ahead of filling the list.
    void ReserveRows(int count);
    int InsertRow(int index, int64_t itemData);
    // Replaces every row at once, in the given order: a list of many
    // thousand rows fills without one insertion per row.
    void SetRows(std::vector<int64_t> itemData);
    bool DeleteRow(int index);
    void DeleteAllRows();
    int GetRowCount() const;
    int64_t GetItemData(int row) const;
    void SetItemData(int row, int64_t itemData);
    // The row's small icon, -1 for none.
    void SetItemImage(int row, int image);
    int GetItemImage(int row) const;
    // Sets the bits of mask to those of state; LVIS_CUT draws the row's
    // images half blended into the background.
    void SetItemState(int row, uint32_t state, uint32_t mask);
    uint32_t GetItemState(int row) const;
    // The row's own text of a column; empty when it has none.
    void SetItemText(int row, int column, std::string_view text);
    std::string GetItemText(int row, int column) const;
    // What the cell shows: the owner's callback text, else the item text.
    std::string GetCellText(int row, int column) const;
    // What is painted of the cell and shown in its tip: the beginning of its
    // text (toCellQString), ending in "..." when the text goes on and the
    // cut is to be marked.
    QString GetShownCellText(int row, int column, bool markCut = true) const;
    int GetColumnId(int column) const;
    int FindColumnById(int id) const;
    int GetColumnCount() const;
    uint32_t ColumnFlags(int column) const;
    // Row under a point of the viewport, and its logical column; -1 for none.
    int HitTestCell(QPoint point, int* column = nullptr) const;
    // As HitTestCell, for the cell tip: also the cell's rectangle (the row's
    // height, the column's span, cut at the viewport's right edge), and no
    // cell right of the viewport.
    int HitTestTipCell(QPoint point, int* column, QRect* rect) const;
    // Whole rows the viewport shows.
    int RowsPerPage() const;
    // The cell's rectangle in the viewport, its bottom one pixel up (clear of
    // the line under the row); rect as given for a row or column that does
    // not exist or a column of 4 pixels or less.
    QRect GetCellRect(int row, int column, QRect rect = {}) const;
    void SetHeaderItemImage(int column, int image);
    CGfxHeaderCtrl* GetHeaderCtrl() const { return m_header; }

    // --- selection and current cell ---
    std::vector<int> SelectedRows() const; // ascending
    int FirstSelectedRow() const;
    // The current column is a position among the shown columns, -1 for
    // none; it stays where it is when columns move, come or go.
    int CurrentColumn() const;
    void SetCurrentColumn(int position);
    // The cell of the focused row at the current column's position.
    bool IsCurrentCell(const QModelIndex& index) const;
    void SelectRow(int row, bool clearOthers = true);

    // --- copy ---
    // Rows in ascending order, each row's cells in shown order (the hidden
    // first column included) joined by TAB, rows joined by LF, none at the end.
    std::string RowsText(bool selectedOnly) const;
    bool CopyRowsToClipboard(bool selectedOnly);

    // --- sorting ---
    // Sorts by a logical column as its flags say and shows the arrow.
    void SortByColumn(int column, bool ascending);
    // The old row of each new row; rows keep their item data and texts.
    void ReorderRows(const std::vector<int>& oldRowOfNewRow);

    // --- commands of the header menu (110 to 113) ---
    void OnCommand(int id);
    bool CommandEnabled(int id) const;
    void SetMenuColumn(int column) { m_menuColumn = column; }
    int MenuColumn() const { return m_menuColumn; }
    // Shows the header menu for a header position (menu column -1 outside
    // every section).
    void ShowHeaderMenu(QPoint headerPos);

    // --- in-place editing ---
    // The editor opens over the cell; false when none can (no editor flag,
    // column too narrow, combo choices unanswered).
    bool EditCellText(int row, int column, bool clickThrough);
    bool EditCellCombo(int row, int column, bool editable, bool clickThrough);
    bool EditCell(int row, int column, bool clickThrough);
    bool HasEditor(int column) const;
    bool IsEditing() const { return state() == EditingState; }
    bool EnsureColumnVisible(int column);
    // Moves after an editor closed: 0 next editable cell, 1 previous, 2 left,
    // 3 right, 4 up, 5 down.
    void OnCellNavigate(int code, int row, int column);
    // The end of an edit that changed the text: the owner is asked to take
    // the new text; a cancelled edit (no text) changes nothing.
    void OnEndLabelEdit(int row, int column, const std::optional<std::string>& text);

    // A click, at the release of the button: the cell under pos becomes the
    // current cell; a row that had not the focus before the press becomes
    // focused, and selected unless Ctrl (keys) toggled it; a cell of the row
    // that had it opens its editor.
    void OnClick(QPoint pos, Qt::KeyboardModifiers keys = {});

    // Asks the owner; false when unanswered (or there is no callback).
    bool QueryExInfo(CGfxExInfo& info) const;
    // A request of the given kind about a row's cell, addressed as every
    // request is: this list, the row, its data and the column's id.
    CGfxExInfo ExRequest(int kind, int row, int columnId) const;
    int ControlId() const { return m_controlId; }
    const CImageList* CellImageList() const { return m_cellImages; }
    const CImageList* HeaderImageList() const { return m_headerImages; }
    const CImageList* SmallImageList() const { return m_smallImages; }
    const CImageList* StateImageList() const { return m_stateImages; }
    // The list's own fonts for the owner's answers.
    QFont AnsweredFont(const CGfxExInfo& info) const;

    // Used by the column manager.
    void SetColumns(const std::vector<CGfxColumnDef>& shown);

    // Draws row r as the list view's owner-drawn row: background and
    // highlight, the row's images, each cell overlapping clip (viewport
    // coordinates), grid lines, the line under the row and the focus frame.
    void DrawItem(QPainter& painter, int r, const QRect& clip) const;

    static const char* EmptyListText();
    // Where the focused row's dotted frame is drawn (viewport coordinates);
    // empty without a focused row.
    QRect FocusFrameRect() const;
    // The tip of clipped cells (GLS_CELLTIPS).
    CGfxListTip& CellTip() const { return *m_tip; }

signals:
    // A double click on a row, or Enter with GLS_ENTERDBLCLK (row -1 when
    // none is selected).
    void itemDoubleClicked(int row);
    // A click on a column title that the list does not sort itself.
    void columnClicked(int column);
    // Each end of an edit that changed the cell's text, cancelled or not.
    void labelEditEnded(int row, int column, bool cancelled);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

    // A header click; a report list passes it to its owner instead.
    virtual void OnColumnClick(int column);
    // A report list paints nothing into an empty list.
    bool m_showEmptyText = true;
    // A report list keeps the list view's own scroll bars, Left and Right
    // keys and scroll-bar clicks: none of the general list's handling.
    bool m_reportList = false;

private:
    // Rows, their highlight and focus frame reach the right edge.
    bool FullWidthRows() const;
    friend class CGfxCellDelegate;
    struct PendingEdit {
        int kind = 0; // 0 text, 1 list-only combo, 2 editable combo
        bool clickThrough = false;
        std::vector<std::string> choices;
        bool answered = false;
        CGfxExInfo info;
    };
    bool openEditor(int row, int column, PendingEdit edit);
    // Scrolls the cell into view; false when no editor can open over it.
    bool bringCellIntoView(int row, int column);
    // Left and Right: the current column, a step at a time.
    void stepCurrentColumn(int step);
    void showCellTip(QPoint pos);
    int hitTestCell(QPoint point, int* column, QRect* rect) const;
    // With GLS_OWNSCROLLBARS a bar is enabled by the list's rule, not by its
    // range.
    void applyScrollBarRule(bool vertical);

    CGfxListModel* m_model;
    CGfxHeaderCtrl* m_header;
    std::unique_ptr<CGfxColumnManager> m_manager;
    std::unique_ptr<CGfxListTip> m_tip;
    TextCallback m_textCallback;
    TextCallback m_shownTextCallback;
    ExInfoCallback m_exInfoCallback;
    const CImageList* m_cellImages = nullptr;
    const CImageList* m_headerImages = nullptr;
    const CImageList* m_smallImages = nullptr;
    const CImageList* m_stateImages = nullptr;
    uint32_t m_style = GLS_DEFAULT;
    int m_controlId = -1;
    int m_rowHeight = kDefaultRowHeight;
    int m_altRowHeight = 16;
    int m_menuColumn = -1;
    int m_currentColumn = -1;
    // The focused row before the last left press, and whether its release
    // is still to come.
    int m_pressFocusRow = -1;
    bool m_clickPending = false;
    bool m_headerMenu = true;
    PendingEdit m_pending;
    QFont m_bold, m_italic, m_underline;
};
