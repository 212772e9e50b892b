/*
 * Keeps the list control's rows and columns as a Qt table model. Each row holds its item data,
 * image index, state bits and (column id, text) pairs, and each column its id, alignment, flags,
 * title and header image. The control fills it through insertRow, setRows, setItemText and the
 * like, while the view reads it through data and headerData, which go back to the control for the
 * shown text, fonts and colours. Apart from setItemData and reserve, each mutator emits the
 * matching reset, insert, remove, dataChanged, header or layout signal, so views and persistent
 * indexes stay in step.
 */
#pragma once
// The row model behind CGfxListCtrl (private to the list control): the rows'
// item data, images, states and texts, and the columns they are shown in.
#include "lists/GfxColumnManager.h"
#include "lists/GfxListCtrl.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// The image with half of the colour laid over its opaque pixels, as a cut
// or highlighted row draws its images.
inline QImage gfxBlend50(const QImage& image, const QColor& colour) {
    // Converting to premultiplied ARGB lets QPainter draw into the copy. SourceAtop paints only
    // where the image already has alpha, so transparent pixels stay transparent. Over an opaque
    // pixel, the colour at alpha 128 lands about halfway between the two colours.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor half = colour;
    half.setAlpha(128);
    painter.fillRect(out.rect(), half);
    return out;
}

// The rows of a list: item data and the texts the owner stored, keyed by
// column id so that they survive a new set of columns.

class CGfxListModel : public QAbstractTableModel {
public:
    // align uses 1 for right, 2 for centre and anything else for left. flags holds gfxcol bits
    // such as kImage and kEditors. headerImage is -1 until setHeaderImage sets it.
    struct Column {
        int id = 0;
        int align = 0;
        uint32_t flags = 0;
        std::string text;
        int headerImage = -1;
    };

    // The list is the QObject parent, so Qt deletes the model with it; m_list answers every text,
    // style and owner query.
    explicit CGfxListModel(CGfxListCtrl* list) : QAbstractTableModel(list), m_list(list) {}

    // A flat table: any valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Every cell is enabled and selectable; it is editable only when its column has some kEditors
    // bit.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && (m_columns[size_t(index.column())].flags & gfxcol::kEditors))
            f |= Qt::ItemIsEditable;
        return f;
    }

    // A reset is needed because the column count and meaning change. Row texts are keyed by column
    // id, so they still match after the change.
    void setColumns(std::vector<Column> columns) {
        beginResetModel();
        m_columns = std::move(columns);
        endResetModel();
    }
    // Returns nullptr out of range; the painter checks this for the first column.
    const Column* column(int c) const {
        return c >= 0 && size_t(c) < m_columns.size() ? &m_columns[size_t(c)] : nullptr;
    }
    void setHeaderImage(int c, int image) {
        if (c < 0 || size_t(c) >= m_columns.size())
            return;
        // The header finds the image by the item's text.
        m_columns[size_t(c)].headerImage = image;
        // The title is replaced by the image number and an underscore, so image 3 gives "3_"; the
        // previous title text is overwritten.
        m_columns[size_t(c)].text = std::to_string(image) + "_";
        emit headerDataChanged(Qt::Horizontal, c, c);
    }

    // A negative count is taken as 0 so that the size_t conversion cannot wrap.
    void reserve(int count) { m_rows.reserve(static_cast<size_t>(std::max(count, 0))); }
    int insertRow(int index, int64_t data) {
        // The index is clamped, so -5 inserts at the top and anything past the end appends. The
        // position actually used is returned, and the new row has no texts, image -1 and state 0.
        index = std::clamp(index, 0, rowCount());
        beginInsertRows({}, index, index);
        m_rows.insert(m_rows.begin() + index, Row{data, {}, -1, 0});
        endInsertRows();
        return index;
    }
    bool removeRowAt(int index) {
        if (index < 0 || index >= rowCount())
            return false;
        beginRemoveRows({}, index, index);
        m_rows.erase(m_rows.begin() + index);
        endRemoveRows();
        return true;
    }
    void clearRows() {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    // One reset covers all rows instead of a signal per insert; each row starts as insertRow makes
    // it.
    void setRows(std::vector<int64_t> data) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(data.size());
        for (int64_t d : data)
            m_rows.push_back(Row{d, {}, -1, 0});
        endResetModel();
    }
    // Out-of-range reads give 0, -1 or 0, which cannot be told apart from stored values.
    int64_t itemData(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].data : 0;
    }
    void setItemData(int row, int64_t data) {
        // No signal is emitted, because item data is not shown directly.
        if (row >= 0 && row < rowCount())
            m_rows[size_t(row)].data = data;
    }
    int itemImage(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].image : -1;
    }
    uint32_t itemState(int row) const {
        return row >= 0 && row < rowCount() ? m_rows[size_t(row)].state : 0;
    }
    void setItemImage(int row, int image) {
        if (row >= 0 && row < rowCount()) {
            m_rows[size_t(row)].image = image;
            rowChanged(row);
        }
    }
    void setItemState(int row, uint32_t state, uint32_t mask) {
        if (row >= 0 && row < rowCount()) {
            uint32_t& s = m_rows[size_t(row)].state;
            // Only the mask's bits change: with s 0110, state 0001 and mask 0011, s becomes 0100 |
            // 0001 = 0101.
            s = (s & ~mask) | (state & mask);
            rowChanged(row);
        }
    }

    // A linear search of the row's pairs. nullptr means that no text is stored, which differs from
    // a stored empty text. The pointer lasts only until that row's texts change.
    const std::string* itemText(int row, int id) const {
        if (row < 0 || row >= rowCount())
            return nullptr;
        for (const auto& [key, text] : m_rows[size_t(row)].texts) {
            if (key == id)
                return &text;
        }
        return nullptr;
    }
    void setItemText(int row, int id, std::string_view text) {
        if (row < 0 || row >= rowCount())
            return;
        auto& texts = m_rows[size_t(row)].texts;
        auto it =
            std::find_if(texts.begin(), texts.end(), [id](const auto& t) { return t.first == id; });
        // Replacing in place keeps a single entry per column id.
        if (it != texts.end())
            it->second = text;
        else
            texts.emplace_back(id, std::string(text));
        rowChanged(row);
    }
    void clearItemText(int row, int id) {
        if (row < 0 || row >= rowCount())
            return;
        std::erase_if(m_rows[size_t(row)].texts, [id](const auto& t) { return t.first == id; });
        rowChanged(row);
    }
    // One dataChanged spans the whole row. With no columns it is skipped, since index(row, -1)
    // would be invalid.
    void rowChanged(int row) {
        if (!m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }

    // Entry n names the old row that moves to row n, and any size mismatch is ignored. For three
    // rows {2,0,1}, newRowOfOld becomes {1,2,0}, so a persistent index on old row 0 moves to row
    // 1. The layout signals with VerticalSortHint tell views that rows moved rather than reset, so
    // the selection and current index follow their rows.
    void reorder(const std::vector<int>& oldRowOfNewRow) {
        if (oldRowOfNewRow.size() != m_rows.size())
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<Row> rows;
        rows.reserve(m_rows.size());
        std::vector<int> newRowOfOld(m_rows.size());
        for (size_t n = 0; n < oldRowOfNewRow.size(); ++n) {
            rows.push_back(std::move(m_rows[size_t(oldRowOfNewRow[n])]));
            newRowOfOld[size_t(oldRowOfNewRow[n])] = static_cast<int>(n);
        }
        m_rows = std::move(rows);
        // Persistent indexes must be remapped before layoutChanged is emitted.
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& i : persistent)
            moved.push_back(index(newRowOfOld[size_t(i.row())], i.column()));
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    // state holds LVIS bits such as LVIS_CUT; image -1 means no image.
    struct Row {
        int64_t data = 0;
        std::vector<std::pair<int, std::string>> texts;
        int image = -1;
        uint32_t state = 0;
    };

    // A cell shows an image only when the list has GLS_IMAGECELLS and its column has kImage.
    bool isImageCell(int c) const {
        return (m_list->GetGfxStyle() & GLS_IMAGECELLS) &&
               (m_columns[size_t(c)].flags & gfxcol::kImage);
    }
    // The owner's font and colour of a cell; with GLS_ROWEXINFO the answer for
    // the first column holds for the whole row.
    bool itemInfo(const QModelIndex& index, CGfxExInfo& info) const {
        const uint32_t style = m_list->GetGfxStyle();
        // Without GLS_EXINFO nothing is asked. Otherwise the request carries the row and a column
        // id, and the return value says whether the owner answered.
        if (!(style & GLS_EXINFO))
            return false;
        info =
            m_list->ExRequest(NTEX_ITEMINFO, index.row(),
                              m_columns[size_t((style & GLS_ROWEXINFO) ? 0 : index.column())].id);
        return m_list->QueryExInfo(info);
    }

    CGfxListCtrl* m_list;
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
};
