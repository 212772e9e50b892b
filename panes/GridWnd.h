#pragma once
// The grid windows every list and pane is built on: a QTableView over the
// owner's model. Rows carry their record number in the vertical header
// (RowIdRole); picture cells answer PictureRole with their number. Grid events
// reach the owner later, through a queued signal, never inside the view's own
// input handling.
#include <QLabel>
#include <QPainter>
#include <QTableView>
#include <string>
#include <vector>

namespace gridrole {
// Vertical header: the row's record number.
constexpr int RowId = Qt::UserRole + 1;
// Data cell: a picture cell's number (importance); invalid for text cells.
constexpr int Picture = Qt::UserRole + 2;
// Data cell: the whole text in GBK (a QByteArray), when the shown one
// (DisplayRole) is only the beginning of a long text (toCellQString); kept
// as it is stored, so a field of megabytes is not converted for showing.
// Copies and commands read it through gridCellText.
constexpr int FullText = Qt::UserRole + 3;
} // namespace gridrole

enum GridEvent {
    GridClick = 32790,
    GridDoubleClick = 32791,
    GridContextMenu = 32792,
    GridKeyUp = 32793,
    GridBeginDrag = 32807,
    Grid2DoubleClick = 32863,
    Grid2ContextMenu = 32864,
};

// The whole text of a data cell, in GBK.
std::string gridCellText(const QModelIndex& index);

// An empty header cell of a grid's header column, drawn by widget's style.
void paintEmptyHeaderCell(QWidget* widget, QPainter& painter, const QRect& rect);

// A table of rows, as every list of cards, messages and backups is: Home and
// End go to the first and the last row (with Shift selecting to there), not
// to the first and the last column of the current one. A key that moves to
// another row scrolls the list up or down only: the sideways scroll stays
// where the user left it, even with the current column out of view. Tab and
// Shift+Tab leave the list for the next or the previous control, as they
// leave a list control, instead of walking its cells.
class CRowTableView : public QTableView {
    Q_OBJECT
public:
    explicit CRowTableView(QWidget* parent = nullptr);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class CGridWndBase : public CRowTableView {
    Q_OBJECT
public:
    explicit CGridWndBase(bool primary, QWidget* parent = nullptr);

    // Rows whose column-0 cell is selected, ascending.
    std::vector<int> SelectedRows() const;
    int GetSelectedRowCount() const;
    int FirstSelectedRow() const;
    int NextSelectedRow(int after) const;
    // TAB between cells, CR LF between rows; the text in GBK.
    std::string SelectedRowsText() const;
    // Puts the selected rows on the clipboard or says that none is selected.
    void CopySelectedRows();
    void SetCornerText(const QString& text);
    QString CornerText() const { return m_corner->text(); }
    // A header column of this width at the right of the rows, an empty
    // header cell beside each row and beside the title row; 0 for none.
    void SetRightHeaderWidth(int width);
    QWidget* RightHeader() const { return m_rightHeader; }

signals:
    // Posted: the owner handles it after the grid has finished the event.
    void gridEvent(int id);

protected:
    void post(int id);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void updateGeometries() override;
    // A typed letter moves nowhere: the grid's keys are its arrows and pages.
    void keyboardSearch(const QString& search) override;

    bool m_primary;

private:
    bool m_inDoubleClick = false;
    QLabel* m_corner;
    int m_rightWidth = 0;
    QWidget* m_rightHeader = nullptr;
};

class CMyExtGridWnd : public CGridWndBase {
    Q_OBJECT
public:
    explicit CMyExtGridWnd(QWidget* parent = nullptr);
    // The record number of a row; -1 past the last row, -2 for a negative row.
    int GetRowID(int row) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

class CMyExtGridWnd2 : public CGridWndBase {
    Q_OBJECT
public:
    explicit CMyExtGridWnd2(QWidget* parent = nullptr) : CGridWndBase(false, parent) {}
};
