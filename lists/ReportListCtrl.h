#pragma once
// The report list of the card edit pages and the SMS compose dialog: a
// general list control that does not sort by itself (a click on a column
// title reaches the owner as columnClicked), paints nothing into an empty
// list and offers a menu to copy the current cell or the selected rows.
#include "lists/GfxListCtrl.h"

class COwnerDrawMenu;

class CReportListCtrl : public CGfxListCtrl {
    Q_OBJECT
public:
    explicit CReportListCtrl(QWidget* parent = nullptr);

    // The copy menu as it is shown: "复制当前格" and "复制整行", both grayed
    // without a selected row.
    void BuildCopyMenu(COwnerDrawMenu& menu) const;
    // The cell of the first selected row in the column under a viewport
    // point; false (clipboard untouched) when the point is on no cell or the
    // cell is empty.
    bool CopyCell(QPoint viewportPos);
    // The selected rows (nothing when none is selected).
    bool CopyRows();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void OnColumnClick(int column) override;
};
