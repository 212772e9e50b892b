#include "CardListModel.h"

#include "CollationKey.h"
#include "GbkQt.h"
#include "GridWnd.h"
#include "ListRules.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <numeric>

CCardListModel::CCardListModel(const ListFields& fields, QObject* parent)
    : QAbstractTableModel(parent), fields_(fields), clock_([] { return std::time(nullptr); }),
      filter_([this](const IRecordSource& s, int index, const std::string& tab) {
          return listrules::passesLetterTab(tab, s.fieldAt(index, fields_.searchKeyField));
      }) {
}

void CCardListModel::rebuild(const std::string& tab) {
    beginResetModel();
    numbers_.clear();
    hints_.clear();
    if (source_) {
        int n = source_->count();
        for (int i = 0; i < n; ++i) {
            int number = source_->numberAt(i);
            if (number < 0 || !source_->shownAt(i) || !filter_(*source_, i, tab))
                continue;
            numbers_.push_back(number);
            hints_.push_back(i);
        }
    }
    applySort();
    endResetModel();
}

void CCardListModel::clear() {
    beginResetModel();
    numbers_.clear();
    hints_.clear();
    endResetModel();
}

void CCardListModel::insertAtTop(int number) {
    beginInsertRows({}, 0, 0);
    numbers_.insert(numbers_.begin(), number);
    hints_.insert(hints_.begin(), source_ ? source_->indexOfNumber(number) : -1);
    endInsertRows();
}

void CCardListModel::refreshRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CCardListModel::removeRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    numbers_.erase(numbers_.begin() + row);
    hints_.erase(hints_.begin() + row);
    endRemoveRows();
}

int CCardListModel::numberOfRow(int row) const {
    return row >= 0 && row < rowCount() ? numbers_[row] : -1;
}

int CCardListModel::cardIndexOfRow(int row) const {
    if (!source_ || row < 0 || row >= rowCount())
        return -1;
    int hint = hints_[row];
    if (hint >= 0 && hint < source_->count() && source_->numberAt(hint) == numbers_[row])
        return hint;
    hints_[row] = source_->indexOfNumber(numbers_[row]);
    return hints_[row];
}

int CCardListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(numbers_.size());
}

int CCardListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.columns.size());
}

std::string CCardListModel::cellText(int card, const ListColumn& column) const {
    std::string_view field = source_->fieldAt(card, column.field);
    if (column.kind == ListColumn::Sex)
        return std::string(listrules::sexText(field));
    return std::string(field);
}

QVariant CCardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    int card = cardIndexOfRow(index.row());
    if (card < 0)
        return {};
    const ListColumn& column = fields_.columns[index.column()];
    bool stars = column.kind == ListColumn::Stars;
    switch (role) {
    case Qt::DisplayRole: return stars ? QVariant() : toQString(cellText(card, column));
    case gridrole::Picture:
        return stars ? QVariant(listrules::starCount(source_->fieldAt(card, column.field)))
                     : QVariant();
    case Qt::DecorationRole:
        if (stars) {
            int n = listrules::starCount(source_->fieldAt(card, column.field));
            if (n > 0)
                return starPixmap(n);
        }
        return {};
    case Qt::FontRole:
        if (!stars && listrules::isRecentlyModified(source_->fieldAt(card, fields_.modifiedField),
                                                    clock_())) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ForegroundRole:
        if (!stars && listrules::isMarkedImportant(source_->fieldAt(card, fields_.stateField)))
            return QBrush(QColor(255, 0, 0));
        return {};
    default: return {};
    }
}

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
        return toQString(fields_.columns[section].title);
    if (role == Qt::UserRole)
        return fields_.columns[section].field;
    return {};
}

Qt::ItemFlags CCardListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

void CCardListModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < columnCount() ? column : -1;
    sortOrder_ = order;
    if (sortColumn_ < 0)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QModelIndexList before = persistentIndexList();
    std::vector<int> oldNumbers = numbers_;
    applySort();
    // Keep selections and the current cell on their cards.
    std::vector<int> newRowOfOld(oldNumbers.size());
    {
        // Rows are permuted: map each card number's old row to its new row.
        std::vector<std::pair<int, int>> byNumber;
        byNumber.reserve(numbers_.size());
        for (int r = 0; r < static_cast<int>(numbers_.size()); ++r)
            byNumber.emplace_back(numbers_[r], r);
        std::sort(byNumber.begin(), byNumber.end());
        for (int r = 0; r < static_cast<int>(oldNumbers.size()); ++r) {
            auto it = std::lower_bound(byNumber.begin(), byNumber.end(),
                                       std::make_pair(oldNumbers[r], -1));
            newRowOfOld[r] = it != byNumber.end() && it->first == oldNumbers[r] ? it->second : r;
        }
    }
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before)
        after.push_back(index(newRowOfOld[idx.row()], idx.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CCardListModel::applySort() {
    if (sortColumn_ < 0 || !source_ || numbers_.empty())
        return;
    const ListColumn& column = fields_.columns[sortColumn_];
    struct Entry {
        std::string key;
        int number;
        int hint;
    };
    std::vector<Entry> entries(numbers_.size());
    for (size_t r = 0; r < numbers_.size(); ++r) {
        int card = cardIndexOfRow(static_cast<int>(r));
        std::string key;
        if (card >= 0) {
            if (column.kind == ListColumn::Stars)
                key.assign(1, static_cast<char>('0' + listrules::starCount(
                                                          source_->fieldAt(card, column.field))));
            else
                key = collationKey(cellText(card, column));
        }
        entries[r] = {std::move(key), numbers_[r], hints_[r]};
    }
    bool descending = sortOrder_ == Qt::DescendingOrder;
    std::stable_sort(entries.begin(), entries.end(), [descending](const Entry& a, const Entry& b) {
        return descending ? b.key < a.key : a.key < b.key;
    });
    for (size_t r = 0; r < entries.size(); ++r) {
        numbers_[r] = entries[r].number;
        hints_[r] = entries[r].hint;
    }
}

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
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(200, 140, 0));
        p.setBrush(QColor(255, 200, 0));
        for (int i = 0; i < count; ++i) {
            QPolygonF star;
            QPointF c(4 + i * 8, 8);
            for (int k = 0; k < 10; ++k) {
                double r = k % 2 ? 1.6 : 3.8;
                double a = -M_PI / 2 + k * M_PI / 5;
                star << c + QPointF(r * std::cos(a), r * std::sin(a));
            }
            p.drawPolygon(star);
        }
    }
    return pm;
}
