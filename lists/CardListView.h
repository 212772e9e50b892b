#pragma once
// The card lists: a column of tool buttons, the grid and the letter tabs. The
// personal, company and SMS lists are one class set up from a table of
// buttons, columns and menu items.
#include "lists/CardListModel.h"
#include "lists/SplitterWnd.h"
#include "panes/GridWnd.h"

#include <QDrag>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

struct ListButton {
    int id;
    const char* caption;
    const char* tooltip; // nullptr: none
    int command;         // the main frame's command; 0: a disabled spare button
};

struct ListMenuItem {
    int id; // 0 for a separator
    const char* text;
    int command; // the main frame's command; 0 for the view's own copy
};

struct ListViewTraits {
    ListFields fields;
    std::span<const ListButton> buttons;
    std::span<const ListMenuItem> menu;
    std::span<const char* const> tabs;
    std::span<const char* const> tabTips;
    int doubleClickCommand;
    const char* dragWithoutSelection; // GBK
    const char* missingRecord;        // GBK, "%d" takes the row's number
};

// What the view needs of the main frame: run a command, tell whether one is
// available yet, refresh the status bar, show a card in the detail panes.
struct ListViewHost {
    std::function<void(int command)> sendCommand;
    std::function<bool(int command)> commandEnabled;
    std::function<void()> updateStatusBar;
    std::function<void(int cardIndex)> showCardDetails; // -1: none
};

class CCardListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCopyCommand = 32866;
    static constexpr int kTabsId = 1013;

    CCardListView(const ListViewTraits& traits, QWidget* parent = nullptr);

    void setSource(const IRecordSource* source) { m_model->setSource(source); }
    void setHost(ListViewHost host) { m_host = std::move(host); }

    void RefreshList(int resetTab);
    void RefreshCurrentTab();
    // Rows are only appended by RefreshList; number -1 or unknown: nothing.
    void InsertCardRow(int cardNumber);
    // Redraws a row from its card, and the detail panes when they show it.
    void UpdateRow(int row);
    // Takes the rows out of the list and rewrites the row count; the detail
    // panes empty when they showed one of those cards.
    void RemoveRows(const std::vector<int>& rows);
    // Empties the list until it is next filled; the detail panes empty too.
    void RemoveAllRows();
    void ShowRowCount();
    void ShowCardDetails(int cardIndex);
    // The number of the card the detail panes show; -1 for none.
    int shownCardNumber() const { return m_shownNumber; }

    CMyExtGridWnd* grid() const { return m_grid; }
    CCardListModel* model() const { return m_model; }
    CMyExtTabWnd* tabs() const { return m_tabs; }
    int navigationMode = -1;

    // The context menu as it is shown; for tests and the grid event.
    std::unique_ptr<QMenu> buildContextMenu();

protected:
    void resizeEvent(QResizeEvent* event) override;

signals:
    // A drag of the selected rows has ended.
    void rowsDragged(QDrag* drag);

private:
    void onGridEvent(int id);
    void dragSelection();
    void onClickOrKey();
    void send(int command);
    void keepSelection();
    void restoreSelection(const std::vector<int>& oldRowOfNewRow);

    ListViewTraits m_traits;
    ListViewHost m_host;
    CCardListModel* m_model;
    CMyExtGridWnd* m_grid;
    CMyExtTabWnd* m_tabs;
    std::vector<QWidget*> m_buttons;
    // The selection across a sort: rows before it, and the current cell.
    std::vector<int> m_keptRows;
    std::pair<int, int> m_keptCurrent{-1, 0};
    int m_shownNumber = -1;
};

class CPersListView : public CCardListView {
    Q_OBJECT
public:
    explicit CPersListView(QWidget* parent = nullptr);
};

class CUnitListView : public CCardListView {
    Q_OBJECT
public:
    explicit CUnitListView(QWidget* parent = nullptr);
};
