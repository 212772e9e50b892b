#pragma once
// The header of a general list control on QHeaderView: the sort arrow, the
// last sort direction of each column, movable sections with the first column
// kept in place, fixed-width columns and a minimum width of 16 pixels for
// every column but the first.
#include <QHeaderView>
#include <QPointer>
#include <cstdint>
#include <vector>

struct CImageList;

class CGfxHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 16;

    explicit CGfxHeaderCtrl(QWidget* parent = nullptr);

    // Shows the arrow on the column and records its direction at the
    // column's position; returns the previous sort column (-1 for none).
    // Columns are logical.
    int SetSortColumn(int column, bool ascending);
    // The direction last recorded at the column's position (or preset there).
    bool IsSortAscending(int column) const;
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_ascending; }
    void ClearSortColumn();
    // Whether the sorted column shows its arrow (none with flag 0x80).
    bool ShowsArrow() const;

    // Items the header draws itself (the sorted column, image items, every
    // item once a drag has started); the others keep the style's look.
    void SetOwnerDrawn(int column);
    bool IsOwnerDrawn(int column) const;
    // Image items carry the text "%d_": the number picks the image.
    void SetImageList(const CImageList* images);

    void EnableDrag(bool enable);
    bool DragEnabled() const { return m_dragEnabled; }

    // Set by the list when its columns are applied: id and flags of each
    // logical column. Each sortable column presets "last sorted ascending" at
    // the position numbered by its id, so the first click on the column that
    // stands there sorts descending; the directions recorded so far stay.
    void SetColumns(std::vector<int> ids, std::vector<uint32_t> flags);
    int ColumnId(int column) const;
    uint32_t ColumnFlags(int column) const;

    // While the list sets widths itself, the minimum is not enforced.
    void SetEnforceMinimum(bool on) { m_enforceMinimum = on; }

    // A column drag under way: the dragged and drop positions (visual), the
    // red drop marker's rectangle in header coordinates and the frame that
    // follows the mouse over the list (in the list's viewport).
    bool IsDragging() const { return m_dragging; }
    int DraggedPosition() const { return m_draggedPos; }
    int DropPosition() const { return m_dropPos; }
    QRect MarkerRect() const { return m_markerRect; }
    QRect DragFrame() const;
    // The drop position for an x in header coordinates, from the widths the
    // columns had when the drag started.
    int DropPositionAt(int x) const;

signals:
    // The user starts dragging the divider of a column whose width may change.
    void dividerDragStarted();
    // A column was dropped at another place (the list's move operation runs).
    void columnDropped();
    // The right button went up over the header (pos in header coordinates),
    // where it was pressed or not.
    void rightClicked(QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void startDrag();
    void dragTo(QPoint pos);
    void endDrag();
    bool onDivider(int x) const;
    // The column whose right divider is at x, -1 for none.
    int dividerColumn(int x) const;

    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onSectionResized(int logical, int oldSize, int newSize);
    void updateArrow();
    void drawItem(QPainter* painter, const QRect& rect, int logical) const;

    std::vector<int> m_ids;
    std::vector<uint32_t> m_flags;
    // One bit per position (modulo 32): set when last sorted ascending. The
    // direction stays with the position, not with a column dragged away.
    uint32_t m_ascendingAt = 0;
    int m_sortColumn = -1;
    bool m_ascending = false;
    bool m_dragEnabled = true;
    bool m_enforceMinimum = true;
    bool m_fixing = false;
    bool m_candidate = false;
    bool m_dragging = false;
    int m_draggedPos = -1;
    int m_dropPos = -1;
    QPoint m_pressPos;
    std::vector<int> m_savedWidths; // by visual position
    QRect m_markerRect;
    QPointer<QWidget> m_frame;
    std::vector<bool> m_ownerDrawn; // by logical column
    const CImageList* m_images = nullptr;
};
