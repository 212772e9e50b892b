#pragma once
// The model of a card list: an ordered vector of card numbers over a record
// collection. Filtering and sorting happen here; the texts are read from the
// collection when a cell is shown.
#include "lists/RecordSource.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QRectF>
#include <ctime>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

struct ListColumn {
    // List: a list field (phones, e-mail, web, IM), shown as stored but
    // for the list join's own forms (shownFieldText).
    enum Kind { Text, Stars, Sex, List };
    const char* title; // GBK
    int width;
    int field;
    Kind kind = Text;
};

// The fields the row rules read, and the columns shown.
struct ListFields {
    std::span<const ListColumn> columns;
    int modifiedField;
    int stateField;
    int searchKeyField;
    int importanceField;
    // Each CR LF of a text cell shows as one blank (the card lists).
    bool oneLine = false;
};

// The contrast ratio of two colours, 1 to 21, by their relative luminance.
double contrastRatio(const QColor& a, const QColor& b);
// The text colour of an important card's row: pure red, in every theme.
QColor importantRowColour();

class QPainter;

class CCardListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Clock = std::function<std::time_t()>;
    using TabFilter = std::function<bool(const IRecordSource&, int index, const std::string& tab)>;
    using BoldRule = std::function<bool(const IRecordSource&, int index, std::time_t now)>;

    CCardListModel(const ListFields& fields, QObject* parent = nullptr);

    void setSource(const IRecordSource* source) { m_source = source; }
    const IRecordSource* source() const { return m_source; }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setTabFilter(TabFilter filter) { m_filter = std::move(filter); }
    void setBoldRule(BoldRule rule) { m_bold = std::move(rule); }
    std::time_t now() const { return m_clock(); }
    const ListFields& fields() const { return m_fields; }

    // Every shown record that passes the tab, in collection order, then sorted
    // again by the user's column.
    void rebuild(const std::string& tabText);
    void clear();
    // A row at the top for the card, whatever the tab or the sort.
    void insertAtTop(int number);
    // Repaints one row from its card.
    void refreshRow(int row);
    // After the owner has removed a card's row itself.
    void removeRow(int row);
    // Removes many rows at once (ascending or not); rows past the end are
    // ignored. Runs of rows go in one step each, a scattered many in one pass.
    void removeRowsAt(std::vector<int> rows);

    int numberOfRow(int row) const;
    // The collection index of the row's card; -1 when the card is gone.
    int cardIndexOfRow(int row) const;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order) override;

signals:
    // Around a sort by column, which resets the model: the owner keeps its
    // selection in the first and puts it back in the second (the old row of
    // every new row).
    void aboutToReorder();
    void reordered(const std::vector<int>& oldRowOfNewRow);

private:
    // Sorts the rows by the user's column; returns the old row of each new row.
    std::vector<int> applySort();
    // When the row was added or last refreshed: the "now" of its bold rule.
    std::time_t rowTime(int row) const;
    // beginning: only what the cell paints of a long field.
    std::string cellText(int cardIndex, const ListColumn& column, bool beginning) const;

    ListFields m_fields;
    const IRecordSource* m_source = nullptr;
    Clock m_clock;
    TabFilter m_filter;
    BoldRule m_bold;
    // Bold is decided when a row is added or refreshed, not at each paint:
    // the time of the last rebuild, and of each row added or refreshed since.
    std::time_t m_builtAt = 0;
    std::unordered_map<int, std::time_t> m_rowTimes; // by card number
    std::vector<int> m_numbers;
    mutable std::vector<int> m_hints; // collection index last seen for each row
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false; // the rows stand in the order of the sort column
};

// A 40 x 16 row of one to five stars.
QPixmap starPixmap(int count);
// The same stars drawn into a box of any size (a printed cell), at its left.
void drawStars(QPainter& painter, const QRectF& box, int count);
