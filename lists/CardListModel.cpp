/*
 * Keeps the rows of a card list as card numbers, each with a hint of its index in an
 * IRecordSource, and reads cell text from the source only when a view asks. rebuild fills both
 * vectors through the shown mark and the tab filter, then applySort orders them by the chosen
 * column; insertAtTop, refreshRow and the removals change them in place with the matching begin
 * and end notices. cardIndexOfRow trusts a hint only while it still names the row's number, and
 * looks the number up again otherwise. m_builtAt and m_rowTimes give each row the time its bold
 * rule compares with. The file also draws the star pictures of the importance column.
 */
#include "lists/CardListModel.h"

#include "data/ShownField.h"
#include "data/ValueList.h"
#include "lists/CollationKey.h"
#include "lists/ListRules.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

// The default clock is wall time, the default filter tests the search-key field against the tab,
// and the default bold rule tests the modified field against a row's time. The lambdas capture
// this and read m_fields when called.
CCardListModel::CCardListModel(const ListFields& fields, QObject* parent)
    : QAbstractTableModel(parent), m_fields(fields), m_clock([] { return std::time(nullptr); }),
      m_filter([this](const IRecordSource& s, int index, const std::string& tab) {
          return listrules::passesLetterTab(tab, s.fieldAt(index, m_fields.searchKeyField));
      }),
      m_bold([this](const IRecordSource& s, int index, std::time_t now) {
          return listrules::isRecentlyModified(s.fieldAt(index, m_fields.modifiedField), now);
      }) {
}

// Emptying m_rowTimes makes every row's bold time this rebuild's time. Records with a negative
// number, not marked shown, or refused by the filter get no row. Each hint is the index at which
// the number was read.
void CCardListModel::rebuild(const std::string& tab) {
    beginResetModel();
    m_numbers.clear();
    m_hints.clear();
    m_builtAt = m_clock();
    m_rowTimes.clear();
    if (m_source) {
        int n = m_source->count();
        for (int i = 0; i < n; ++i) {
            int number = m_source->numberAt(i);
            if (number < 0 || !m_source->shownAt(i) || !m_filter(*m_source, i, tab))
                continue;
            m_numbers.push_back(number);
            m_hints.push_back(i);
        }
    }
    // Sorting inside the reset means a view only sees the rows in sorted order; the old-row map is
    // not needed here.
    applySort();
    endResetModel();
}

void CCardListModel::clear() {
    beginResetModel();
    m_numbers.clear();
    m_hints.clear();
    // With m_sorted false, a later sort on the same column and order runs again instead of
    // returning early.
    m_sorted = false;
    endResetModel();
}

// The time is stamped before the insert so the new row is judged bold by its own time. A row at
// the top breaks the sort order, so m_sorted goes false. Without a source the hint is -1, which
// cardIndexOfRow settles later.
void CCardListModel::insertAtTop(int number) {
    m_rowTimes[number] = m_clock();
    beginInsertRows({}, 0, 0);
    m_numbers.insert(m_numbers.begin(), number);
    m_sorted = false;
    m_hints.insert(m_hints.begin(), m_source ? m_source->indexOfNumber(number) : -1);
    endInsertRows();
}

// Out-of-range rows are ignored. The row's time is stamped again, so its bold state is judged anew
// at the next paint.
void CCardListModel::refreshRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    m_rowTimes[m_numbers[static_cast<size_t>(row)]] = m_clock();
    m_sorted = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Removing a row keeps the order of the rest, so m_sorted stays as it is.
void CCardListModel::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_numbers.erase(m_numbers.begin() + row);
    m_hints.erase(m_hints.begin() + row);
    endRemoveRows();
}

// Sorted and without duplicates first, so runs can be found; negative rows and rows past the end
// drop out. E.g. {5, 2, 3, 3, 9} over 8 rows becomes {2, 3, 5}, runs (2,3) and (5,5), removed 5
// first, then 2 to 3.
void CCardListModel::removeRowsAt(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    while (!rows.empty() && rows.back() >= rowCount())
        rows.pop_back();
    while (!rows.empty() && rows.front() < 0)
        rows.erase(rows.begin());
    if (rows.empty())
        return;
    // Runs of adjacent rows, bottom first so the rows above keep their place.
    std::vector<std::pair<int, int>> runs;
    for (int row : rows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    // Up to 32 runs get one remove notice each; more runs go through one reset.
    constexpr size_t kMaxRunsOneByOne = 32;
    if (runs.size() <= kMaxRunsOneByOne) {
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            beginRemoveRows({}, it->first, it->second);
            m_numbers.erase(m_numbers.begin() + it->first, m_numbers.begin() + it->second + 1);
            m_hints.erase(m_hints.begin() + it->first, m_hints.begin() + it->second + 1);
            endRemoveRows();
        }
        return;
    }
    // Many scattered rows: one pass and one reset, rather than a move of the
    // rows below and of every persistent index per row.
    beginResetModel();
    size_t out = 0;
    size_t next = 0;
    // next walks the sorted rows to drop while r walks every row, and each kept row slides down to
    // out. Rows {1, 3} of 5 keep 0, 2 and 4 as rows 0 to 2.
    for (size_t r = 0; r < m_numbers.size(); ++r) {
        if (next < rows.size() && static_cast<size_t>(rows[next]) == r) {
            ++next;
            continue;
        }
        m_numbers[out] = m_numbers[r];
        m_hints[out] = m_hints[r];
        ++out;
    }
    m_numbers.resize(out);
    m_hints.resize(out);
    endResetModel();
}

// A row added or refreshed since the rebuild has its own time; every other row uses the rebuild's.
std::time_t CCardListModel::rowTime(int row) const {
    const auto it = m_rowTimes.find(numberOfRow(row));
    return it == m_rowTimes.end() ? m_builtAt : it->second;
}

int CCardListModel::numberOfRow(int row) const {
    return row >= 0 && row < rowCount() ? m_numbers[row] : -1;
}

// The hint is used only while it lies inside the source and still names the row's number;
// otherwise indexOfNumber looks again, and its answer, -1 for a card that is gone, is stored in
// the mutable hints for the next call.
int CCardListModel::cardIndexOfRow(int row) const {
    if (!m_source || row < 0 || row >= rowCount())
        return -1;
    int hint = m_hints[row];
    if (hint >= 0 && hint < m_source->count() && m_source->numberAt(hint) == m_numbers[row])
        return hint;
    m_hints[row] = m_source->indexOfNumber(m_numbers[row]);
    return m_hints[row];
}

int CCardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_numbers.size());
}

int CCardListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_fields.columns.size());
}

// With beginning set, only shownFieldPart of the field is used. Sex columns show sexText, List
// columns go through shownFieldText, and with oneLine the text passes through oneLineText.
std::string CCardListModel::cellText(int card, const ListColumn& column, bool beginning) const {
    std::string_view field = m_source->fieldAt(card, column.field);
    if (beginning)
        field = shownFieldPart(field);
    if (column.kind == ListColumn::Sex)
        return std::string(listrules::sexText(field));
    std::string text = column.kind == ListColumn::List ? shownFieldText(field) : std::string(field);
    return m_fields.oneLine ? oneLineText(std::move(text)) : text;
}

double contrastRatio(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor importantRowColour() {
    return QColor(255, 0, 0);
}

// Every role first resolves the row to a card index, so a row whose card is gone is empty in every
// role. Stars columns give no display text: their count answers the Picture role and a cached
// pixmap the decoration role.
QVariant CCardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    int card = cardIndexOfRow(index.row());
    if (card < 0)
        return {};
    const ListColumn& column = m_fields.columns[index.column()];
    bool stars = column.kind == ListColumn::Stars;
    switch (role) {
    case Qt::DisplayRole: return stars ? QVariant() : toCellQString(cellText(card, column, true));
    case gridrole::FullText: {
        if (stars)
            return {};
        // The full text goes out as the bytes of the std::string, without the conversion the
        // display role applies.
        const std::string text = cellText(card, column, false);
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    }
    case gridrole::Picture:
        return stars ? QVariant(listrules::starCount(m_source->fieldAt(card, column.field)))
                     : QVariant();
    case Qt::DecorationRole:
        if (stars) {
            int n = listrules::starCount(m_source->fieldAt(card, column.field));
            if (n > 0)
                return starPixmap(n);
        }
        return {};
    case Qt::FontRole:
        // The bold rule gets the row's time, not the clock, so a row keeps its weight until it is
        // refreshed or the list rebuilt.
        if (!stars && m_bold(*m_source, card, rowTime(index.row()))) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (!stars && listrules::isMarkedImportant(m_source->fieldAt(card, m_fields.stateField)))
            return QBrush(importantRowColour());
        return {};
    default: return {};
    }
}

// Rows show an empty header, and RowId gives the row's card number. On columns, UserRole gives the
// column's field index.
QVariant CCardListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        if (role == gridrole::RowId)
            return numberOfRow(section);
        if (role == Qt::DisplayRole)
            return QString();
        return {};
    }
    if (section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return toQString(m_fields.columns[section].title);
    if (role == Qt::UserRole)
        return m_fields.columns[section].field;
    return {};
}

Qt::ItemFlags CCardListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

// An out-of-range column becomes -1: the order is recorded and nothing is sorted.
void CCardListModel::sort(int column, Qt::SortOrder order) {
    column = column >= 0 && column < columnCount() ? column : -1;
    // The table view asks twice for one sort from code; the rows are in that
    // order already.
    if (column == m_sortColumn && order == m_sortOrder && m_sorted)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    if (m_sortColumn < 0)
        return;
    // A reset and the selection put back by the owner cost one pass; moving
    // every persistent index of a large selection through a layout change
    // cost far more.
    emit aboutToReorder();
    beginResetModel();
    std::vector<int> oldRowOfNewRow = applySort();
    endResetModel();
    emit reordered(oldRowOfNewRow);
}

// order starts as 0, 1, 2 and so on and comes back unchanged when there is nothing to sort, so a
// listener maps each row onto itself. m_sorted is set true even then.
std::vector<int> CCardListModel::applySort() {
    std::vector<int> order(m_numbers.size());
    std::iota(order.begin(), order.end(), 0);
    m_sorted = true;
    if (m_sortColumn < 0 || !m_source || m_numbers.empty())
        return order;
    const ListColumn& column = m_fields.columns[m_sortColumn];
    // The cards are read in the order they stand in the collection: after an
    // earlier sort the rows would visit them all over memory.
    std::vector<std::pair<int, int>> walk(m_numbers.size());
    for (size_t r = 0; r < walk.size(); ++r)
        walk[r] = {m_hints[r], static_cast<int>(r)};
    std::sort(walk.begin(), walk.end());
    CSortKeys keys;
    keys.reserve(m_numbers.size());
    std::vector<int> keyOfRow(m_numbers.size());
    // keyOfRow[r] is the position in keys of row r's key. A row whose card is gone gets an empty
    // key; a stars row gets one character, '0' plus its star count; a Sex row is keyed by its
    // shown text.
    for (auto [hint, r] : walk) {
        keyOfRow[r] = static_cast<int>(keys.size());
        int card = cardIndexOfRow(r);
        if (card < 0) {
            keys.addRaw({});
        } else if (column.kind == ListColumn::Stars) {
            const char stars = static_cast<char>(
                '0' + listrules::starCount(m_source->fieldAt(card, column.field)));
            keys.addRaw(std::string_view(&stars, 1));
        } else {
            std::string_view text = m_source->fieldAt(card, column.field);
            keys.add(column.kind == ListColumn::Sex ? listrules::sexText(text) : text);
        }
    }
    // The first eight key bytes settle most comparisons without leaving the
    // vector being sorted. Entries stand in row order, so that equal texts
    // keep their order.
    struct Entry {
        uint64_t head;
        std::string_view key;
        int row;
    };
    std::vector<Entry> entries(m_numbers.size());
    for (size_t r = 0; r < entries.size(); ++r) {
        std::string_view key = keys[static_cast<size_t>(keyOfRow[r])];
        // The first eight bytes, big-endian, zero-padded: "AB" gives 0x4142000000000000. Comparing
        // heads as integers orders as comparing those bytes, and a tie falls through to the whole
        // keys.
        uint64_t head = 0;
        for (size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        entries[r] = {head, key, static_cast<int>(r)};
    }
    auto less = [](const Entry& a, const Entry& b) {
        return a.head != b.head ? a.head < b.head : a.key < b.key;
    };
    // Descending swaps the arguments of the same stable sort, so equal keys stay in row order
    // instead of reversing.
    if (m_sortOrder == Qt::DescendingOrder)
        std::stable_sort(entries.begin(), entries.end(),
                         [&less](const Entry& a, const Entry& b) { return less(b, a); });
    else
        std::stable_sort(entries.begin(), entries.end(), less);

    // order[r] is the old row of new row r, and numbers and hints are gathered through it.
    std::vector<int> numbers(m_numbers.size());
    std::vector<int> hints(m_numbers.size());
    for (size_t r = 0; r < entries.size(); ++r) {
        order[r] = entries[r].row;
        numbers[r] = m_numbers[order[r]];
        hints[r] = m_hints[order[r]];
    }
    m_numbers = std::move(numbers);
    m_hints = std::move(hints);
    return order;
}

// Stars stand at x = 4 + 8i units and y = 8 units, each with ten points 36 degrees apart, radius
// 3.8 then 1.6 units, starting straight up. E.g. a box of 80 x 16 gives unit = min(16 / 16, 80 /
// 40) = 1 and stars from x 4 to 36 at the left. A count of 0 or a box with no height or width
// draws nothing.
void drawStars(QPainter& painter, const QRectF& box, int count) {
    count = std::clamp(count, 0, 5);
    // The picture is 40 x 16 units, fitted into the box at its left.
    const double unit = std::min(box.height() / 16, box.width() / 40);
    if (count == 0 || unit <= 0)
        return;
    const QPointF origin(box.left(), box.top() + (box.height() - 16 * unit) / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(200, 140, 0), unit));
    painter.setBrush(QColor(255, 200, 0));
    for (int i = 0; i < count; ++i) {
        QPolygonF star;
        const QPointF c = origin + QPointF((4 + i * 8) * unit, 8 * unit);
        for (int k = 0; k < 10; ++k) {
            const double r = (k % 2 ? 1.6 : 3.8) * unit;
            const double a = -M_PI / 2 + k * M_PI / 5;
            star << c + QPointF(r * std::cos(a), r * std::sin(a));
        }
        painter.drawPolygon(star);
    }
    painter.restore();
}

// One pixmap per count is drawn on first use and kept in a function-local static; slot 0 is never
// filled, since a count of 0 returns a null pixmap.
QPixmap starPixmap(int count) {
    static std::array<QPixmap, 6> cache;
    count = std::clamp(count, 0, 5);
    if (count == 0)
        return {};
    QPixmap& pm = cache[count];
    if (pm.isNull()) {
        pm = QPixmap(40, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        drawStars(p, QRectF(0, 0, 40, 16), count);
    }
    return pm;
}
