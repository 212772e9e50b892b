#pragma once
// The page splitters: a column (or row) can be hidden and shown again at its
// former size, and a dragged bar stays 100 pixels from the left and top edge;
// the collapsible splitter has an arrow handle that collapses one pane.
#include <QPixmap>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabBar>

#include <array>

class CMyExtSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kMinimumFromEdge = 100;
    // The frame between the splitter's edge and its panes.
    static constexpr int kBorder = 2;

    explicit CMyExtSplitterWnd(Qt::Orientation orientation, QWidget* parent = nullptr);

    void HideColumn(int column) { hidePane(column); }
    void ShowColumn(int recalc) { showPane(recalc); }
    void HideRow(int row) { hidePane(row); }
    void ShowRow(int recalc) { showPane(recalc); }
    int hiddenPane() const { return m_hidden; }

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void hidePane(int index);
    void showPane(int recalc);
    // The room the panes and their bars share along the splitter.
    int extent() const;

    int m_hidden = -1;
    QList<int> m_keptSizes;
    int m_keptExtent = 0;
};

class CCollapsibleSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    // 0 no handle; 1 vertical bar, collapses the left pane; 2 vertical bar,
    // collapses the right pane; 3 horizontal bar, top; 4 horizontal bar, bottom.
    explicit CCollapsibleSplitterWnd(int mode, QWidget* parent = nullptr);

    int mode() const { return m_mode; }
    bool isCollapsed() const { return m_collapsed; }
    void Toggle();
    void Collapse();
    void Restore();
    // A right click exchanges modes 1 and 2, and 3 and 4.
    void ReverseMode();

    // The arrows' slots. Each bitmap holds three frames side by side: grey,
    // dark (the pointer rests on the handle) and light.
    enum HandleSlot { HandleLeft, HandleRight, HandleUp, HandleDown };
    // Loads the arrows from the bitmap resources into the slots left,
    // right, up and down, in this order, stopping at the first that fails.
    // Nonzero when all four loaded.
    int LoadHandleBitmaps(int left, int right, int down, int up);
    const QPixmap& handleBitmap(int slot) const { return m_handleBitmaps.at(slot); }
    // The arrow the handle shows: where the pane goes on the next click.
    HandleSlot handleSlot() const;

    // The room between two panes; the bar in it is 8 wide.
    static constexpr int kGap = 9;

protected:
    QSplitterHandle* createHandle() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_mode;
    bool m_collapsed = false;
    int m_savedSize = 10;
    std::array<QPixmap, 4> m_handleBitmaps;
};

// The tab strip under a list. It reports every selection, also of the tab
// already selected, as event 32794, posted.
class CMyExtTabWnd : public QTabBar {
    Q_OBJECT
public:
    static constexpr int kTabEvent = 32794;
    explicit CMyExtTabWnd(QWidget* parent = nullptr);
    void SelectTab(int index);

signals:
    void tabEvent(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void post();
};
