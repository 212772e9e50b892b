// The row model's answers to the view: what a cell and a column title show.
#include "lists/GfxListModel.h"

#include "lists/GfxListSorter.h"
#include "platform/qt/GbkQt.h"
#include "res/ImageList.h"

#include <QPixmap>

namespace {
// Column align 1 gives right, 2 gives centred and any other value left, always centred vertically;
// this is the same mapping the painter's columnAlignment uses.
QVariant alignmentOf(const CGfxListModel::Column& column) {
    const Qt::Alignment h = column.align == 1   ? Qt::AlignRight
                            : column.align == 2 ? Qt::AlignHCenter
                                                : Qt::AlignLeft;
    return QVariant::fromValue(h | Qt::AlignVCenter);
}
} // namespace

QVariant CGfxListModel::data(const QModelIndex& index, int role) const {
    // Indexes past the current rows or columns give an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Column& column = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // Image cells return no display text, so the view shows only their decoration.
        if (isImageCell(index.column()))
            return {};
        return m_list->GetShownCellText(index.row(), index.column());
    case Qt::DecorationRole: {
        const CImageList* images = m_list->CellImageList();
        if (!isImageCell(index.column()) || !images)
            return {};
        // The cell's text numbers the image; a text without a number shows
        // image 0, an empty text none (a card without stars shows no star).
        const std::string text = m_list->GetCellText(index.row(), index.column());
        if (text.empty())
            return {};
        // For example a text "2" shows images[2] when the list holds at least three images; a
        // number outside the list shows nothing.
        const int64_t n = gfxLeadingNumber(text);
        if (n < 0 || n >= images->count())
            return {};
        const QImage& image = images->images[static_cast<int>(n)];
        // Rows with LVIS_CUT show their image half blended into the base colour, so it looks
        // faded.
        if (m_rows[size_t(index.row())].state & LVIS_CUT)
            return QPixmap::fromImage(gfxBlend50(image, m_list->palette().color(QPalette::Base)));
        return QPixmap::fromImage(image);
    }
    case Qt::FontRole: {
        CGfxExInfo info;
        // The font is answered only when the owner answers the info request; otherwise the view's
        // own font applies.
        if (itemInfo(index, info))
            return m_list->AnsweredFont(info);
        return {};
    }
    case Qt::ForegroundRole: {
        CGfxExInfo info;
        // A colour is returned only when the owner's answer carries GFX_TEXTCOLOUR.
        if (itemInfo(index, info) && (info.flags & GFX_TEXTCOLOUR))
            return info.textColour;
        return {};
    }
    case Qt::TextAlignmentRole: {
        return alignmentOf(column);
    }
    default: return {};
    }
}

QVariant CGfxListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections out of range fall back to the base class; column titles use
    // the same alignment as their cells.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column& column = m_columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return toQString(column.text);
    case Qt::TextAlignmentRole: {
        return alignmentOf(column);
    }
    default: return {};
    }
}
