// The list's drawing: the empty list's text, and each row drawn by the list
// itself (background, images, cell texts, grid lines, focus frame).
#include "lists/GfxListCtrl.h"

#include "lists/GfxHeaderCtrl.h"
#include "lists/GfxListModel.h"
#include "lists/GfxListSorter.h"
#include "platform/qt/GbkQt.h"
#include "res/ImageList.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

void CGfxListCtrl::paintEvent(QPaintEvent* event) {
    // An empty list paints at most its empty text; with m_showEmptyText off it paints nothing.
    applyScrollBarRule(false);
    QPainter painter(viewport());
    const QRect clip = event->region().boundingRect();
    if (GetRowCount() == 0) {
        if (m_showEmptyText) {
            // From 2 pixels below the header to 20 below the client area.
            const QRect area(0, 2, viewport()->width(), viewport()->height() + 18);
            painter.fillRect(area, palette().color(QPalette::Active, QPalette::Base));
            painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            painter.setFont(font());
            painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                             toQString(EmptyListText()));
        }
        return;
    }
    if (GetColumnCount() == 0)
        return;
    // rowAt gives -1 outside the rows: above the first row that becomes 0, and below the last it
    // becomes the last row. Each row is still tested against the clip before it is drawn.
    const int first = std::max(rowAt(clip.top()), 0);
    int last = rowAt(clip.bottom());
    if (last < 0)
        last = GetRowCount() - 1;
    for (int r = first; r <= last; ++r) {
        const int top = rowViewportPosition(r);
        if (top + rowHeight(r) > clip.top() && top <= clip.bottom())
            DrawItem(painter, r, clip);
    }
}

namespace {
// What a cell draws of a text that does not fit: the longest beginning that
// fits followed by "...".
QString endEllipsis(const QFontMetrics& metrics, const QString& text, int width) {
    // Finds the longest prefix that fits together with "..." by binary search; mid rounds up so
    // the loop ends. If not even "..." fits, fits stays 0 and only "..." is returned.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    qsizetype fits = 0;
    for (qsizetype high = text.size(); fits < high;) {
        const qsizetype mid = (fits + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid) + dots) <= width)
            fits = mid;
        else
            high = mid - 1;
    }
    // Dropping a trailing high surrogate keeps a surrogate pair from being split.
    if (fits > 0 && text[fits - 1].isHighSurrogate())
        --fits;
    return text.left(fits) + dots;
}
// A row's or cell's image as the list view draws it: the part of the image
// the target's size holds, at its top left; half blended into the blend
// colour when asked, the state's overlay image over it.
void drawListImage(QPainter& painter, const CImageList& images, int64_t n, const QRect& target,
                   const std::optional<QColor>& blend, uint32_t state) {
    // A bad image number or an empty target draws nothing. The image is not scaled: a 16×16 image
    // in a 16×15 target loses its bottom pixel row.
    if (n < 0 || n >= images.count() || target.width() <= 0 || target.height() <= 0)
        return;
    auto draw = [&](const QImage& image) {
        const QImage shown = blend ? gfxBlend50(image, *blend) : image;
        painter.drawImage(target.topLeft(), shown, QRect(QPoint(0, 0), target.size()));
    };
    draw(images.images[static_cast<int>(n)]);
    // The overlay number is the state's overlay bits shifted down by 8, and the overlay is blended
    // the same way as the image.
    if (const QImage* overlay =
            images.OverlayImage(static_cast<int>((state & LVIS_OVERLAYMASK) >> 8)))
        draw(*overlay);
}

Qt::Alignment columnAlignment(int align) {
    return align == 1 ? Qt::AlignRight : align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}
} // namespace

// Draws one row in order: background, state image, small icon, first cell, the other cells in
// header visual order, the line under the row, and the focus frame. Each cell starts where the one
// before it ended.
void CGfxListCtrl::DrawItem(QPainter& painter, int r, const QRect& clip) const {
    const uint32_t state = GetItemState(r);
    const int64_t itemData = GetItemData(r);
    const int columns = GetColumnCount();
    const int focusedRow = currentIndex().isValid() ? currentIndex().row() : -1;
    const bool focused = focusedRow == r;
    // Every list shows its selection without the focus as well.
    const bool selected = selectionModel()->isSelected(m_model->index(r, 0));
    const bool highlighted = selected || (state & LVIS_DROPHILITED);
    const QPalette& pal = palette();
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor textBack = pal.color(QPalette::Active, QPalette::Base);
    const QColor back = pal.color(QPalette::Active, QPalette::Base);
    const QColor buttonText = pal.color(QPalette::Active, QPalette::ButtonText);
    // In Windows-style edges: right and bottom lie just outside.
    const int top = rowViewportPosition(r);
    const int bottom = top + rowHeight(r);
    const int rowLeft = -horizontalOffset();
    int rowRight = rowLeft;
    // The row spans the section sizes in visual order.
    for (int pos = 0; pos < columns; ++pos)
        rowRight += m_header->sectionSize(m_header->logicalIndex(pos));
    if (FullWidthRows() && rowRight < viewport()->width())
        rowRight = viewport()->width();
    // Builds a rectangle from its edges, with the right and bottom edges exclusive.
    auto rect = [](int l, int t, int rr, int b) { return QRect(l, t, rr - l, b - t); };

    painter.save();
    const QPen gridPen(QColor(192, 192, 192), 0);
    const QColor rowColour =
        highlighted ? pal.color(QPalette::Active, QPalette::HighlightedText) : buttonText;
    QColor textColour = rowColour;
    painter.fillRect(rect(rowLeft, top, rowRight, bottom), highlighted ? highlight : textBack);
    // Cut rows fade toward the base colour and highlighted rows toward the highlight; cut wins
    // when both apply.
    std::optional<QColor> blend;
    if (state & LVIS_CUT)
        blend = back;
    else if (highlighted)
        blend = highlight;

    // The row's images: the state image at its left, the small icon after it.
    int labelLeft = rowLeft;
    int stateWidth = 0;
    if (m_stateImages) {
        stateWidth = m_stateImages->imageSize.width();
        // The state image number sits in bits 12 and up, minus one, so a value of 0 draws none and
        // 2 draws image 1. Its width is reserved even when no image is drawn.
        const int n = static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1;
        if (n >= 0 && n < m_stateImages->count())
            painter.drawImage(QPoint(rowLeft, top), m_stateImages->images[n]);
        labelLeft += stateWidth;
    }
    // The small icon always takes a 16-pixel slot, whatever its image size.
    if (m_smallImages) {
        if (rowLeft < rowRight - 1)
            drawListImage(painter, *m_smallImages, GetItemImage(r),
                          rect(labelLeft, top, labelLeft + 16, bottom - 1), blend, state);
        labelLeft += 16;
    }

    // The first cell: its text 2 pixels in from each side, never shortened.
    const int firstColumn = m_header->logicalIndex(0);
    const CGfxListModel::Column* column0 = m_model->column(firstColumn);
    int cellLeft = labelLeft;
    // The first cell ends at its section width less the state image width; with section 100, state
    // 16 and rowLeft 0, cellRight is 84.
    int cellRight = rowLeft + m_header->sectionSize(firstColumn) - stateWidth;
    int textLeft = cellLeft + kFirstTextInset;
    int textRight = cellRight - kFirstTextInset;
    QFont cellFont = font();
    // m_currentColumn is compared with a visual position, so 0 means the first visual column.
    bool currentCell = (m_style & GLS_CURRENTCELL) && m_currentColumn == 0 && focused;
    CGfxExInfo info;
    bool answered = false;
    // Asks the owner for the cell's format. On an answer it sets the font, and the colour if
    // GFX_TEXTCOLOUR is set. info keeps the last answer, which the separator request later reuses.
    auto applyCellFormat = [&](int columnId) {
        info = ExRequest(NTEX_ITEMINFO, r, columnId);
        if (!QueryExInfo(info))
            return false;
        cellFont = AnsweredFont(info);
        if (info.flags & GFX_TEXTCOLOUR)
            textColour = info.textColour;
        return true;
    };
    if (m_style & GLS_EXINFO)
        answered = applyCellFormat(column0 ? column0->id : -1);
    const bool answeredColour = answered && (info.flags & GFX_TEXTCOLOUR);
    // Unless the owner gave a colour, the current cell is drawn with button text on the base
    // colour so that it stands out in a highlighted row. The background is filled only when the
    // text area is wider than 4 pixels.
    if (currentCell) {
        if (!answeredColour)
            textColour = buttonText;
        if (textLeft + 4 < textRight)
            painter.fillRect(rect(textLeft, top, textRight, bottom), textBack);
    }
    auto overlapsClip = [&](int l, int rr) {
        // clip.right() + 1 is the clip's exclusive right edge; zero-width cells never overlap.
        return l < clip.right() + 1 && clip.left() < rr && l < rr;
    };
    auto drawText = [&](const QRect& area, const QString& text, Qt::Alignment align) {
        painter.setFont(cellFont);
        painter.setPen(textColour);
        // TextDontClip lets text run past its area. The other cells are shortened with endEllipsis
        // beforehand.
        painter.drawText(area, align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         text);
    };
    const bool imageCells = m_style & GLS_IMAGECELLS;
    if (overlapsClip(cellLeft, cellRight)) {
        if (imageCells && (ColumnFlags(firstColumn) & gfxcol::kImage)) {
            // The leading number of the text; an empty text is image 0.
            if (m_cellImages && textLeft < textRight - 1)
                drawListImage(painter, *m_cellImages, gfxLeadingNumber(GetCellText(r, firstColumn)),
                              rect(textLeft, top, textLeft + 16, bottom - 1), blend, state);
        } else {
            // The first cell is never shortened with an ending: it runs on.
            drawText(rect(textLeft, top, textRight, bottom),
                     GetShownCellText(r, firstColumn, false),
                     columnAlignment(column0 ? column0->align : 0));
        }
    }
    // Without row-wide answers, the first cell's owner colour is reset so it does not carry into
    // later cells.
    if (answeredColour && !(m_style & GLS_ROWEXINFO))
        textColour = rowColour;
    painter.setPen(gridPen);
    if (m_style & GLS_VERTGRID)
        painter.drawLine(textRight - 1, top, textRight - 1, bottom - 1);

    // The other columns, each from where the one before ended.
    for (int pos = 1; pos < columns; ++pos) {
        const int logical = m_header->logicalIndex(pos);
        cellLeft = cellRight;
        cellRight = cellLeft + m_header->sectionSize(logical);
        // Once a cell starts past the clip's right edge, every later cell does too, so the loop
        // stops.
        if (cellLeft >= clip.right() + 1)
            break;
        if (!overlapsClip(cellLeft, cellRight))
            continue;
        currentCell = (m_style & GLS_CURRENTCELL) && m_currentColumn == pos && focused;
        const QString text = GetShownCellText(r, logical);
        if (!text.isEmpty()) {
            textLeft = cellLeft + kTextInset;
            textRight = cellRight - kTextInset;
            textColour = currentCell ? buttonText : rowColour;
            bool cellAnswered = false;
            // With GLS_ROWEXINFO the first cell's answer holds for all cells; otherwise each cell
            // asks with its own column id.
            if ((m_style & GLS_EXINFO) && !(m_style & GLS_ROWEXINFO))
                cellAnswered =
                    applyCellFormat(GetColumnId(logical)) && (info.flags & GFX_TEXTCOLOUR);
            if (currentCell)
                painter.fillRect(rect(cellLeft - 1, top, cellRight, bottom), textBack);
            if (imageCells && (ColumnFlags(logical) & gfxcol::kImage)) {
                if (m_cellImages) {
                    const int64_t n = gfxLeadingNumber(GetCellText(r, logical));
                    if (n >= 0 && n < m_cellImages->count() && textLeft < textRight - 1) {
                        const QSize size = m_cellImages->images[static_cast<int>(n)].size();
                        // The image is centred in the text area: an 80-pixel area with a 16-pixel
                        // image gives x = textLeft + 32.
                        const int x = textLeft + (textRight - textLeft - size.width()) / 2;
                        const int y = top + (bottom - top - size.height()) / 2;
                        drawListImage(painter, *m_cellImages, n,
                                      QRect(x, y, size.width(), size.height() - 1), blend, state);
                    }
                }
            } else {
                const QRect area = rect(textLeft, top, textRight, bottom);
                // Measuring with the cell's own font keeps the shortening consistent with how the
                // text is drawn.
                drawText(area, endEllipsis(QFontMetrics(cellFont), text, area.width()),
                         columnAlignment(m_model->column(logical)->align));
            }
            if (cellAnswered || (m_currentColumn != -1 && focused))
                textColour = rowColour;
        } else if (currentCell) {
            painter.fillRect(rect(cellLeft, top, cellRight, bottom), textBack);
        }
        painter.setPen(gridPen);
        if (m_style & GLS_VERTGRID)
            painter.drawLine(cellRight - 1, top, cellRight - 1, bottom - 1);
    }

    // The line under the row, once for the whole row: the owner's, or the grid's.
    bool ownerDrew = false;
    if (m_style & GLS_OWNERSEPARATOR) {
        CGfxExDrawInfo separator;
        // The separator request starts from the last cell answer, then names the row and gives the
        // owner the painter and the row rectangle. Saving and restoring the painter keeps the
        // owner's pen and brush from leaking out. If the owner draws, the grid line is skipped.
        static_cast<CGfxExInfo&>(separator) = info;
        separator.kind = NTEX_SEPARATOR;
        separator.controlId = m_controlId;
        separator.row = r;
        separator.itemData = itemData;
        separator.painter = &painter;
        separator.rect = rect(rowLeft, top, rowRight, bottom);
        painter.save();
        ownerDrew = QueryExInfo(separator);
        painter.restore();
    }
    if (!ownerDrew && (m_style & GLS_HORZGRID)) {
        painter.setPen(gridPen);
        // The line lies on the row's last pixel row.
        painter.drawLine(rowLeft, bottom - 1, rowRight - 2, bottom - 1);
    }
    // The focused row wears a dotted frame, focus or not.
    if (focused) {
        painter.setPen(QPen(QBrush(Qt::black, Qt::Dense4Pattern), 1));
        painter.setBrush(Qt::NoBrush);
        // With the bottom already one pixel up, the adjustment keeps the 1-pixel frame inside the
        // row.
        painter.drawRect(rect(rowLeft, top, rowRight, bottom - 1).adjusted(0, 0, -1, -1));
    }
    painter.restore();
}

bool CGfxListCtrl::FullWidthRows() const {
    // A report list never learns its client width: its rows end with the
    // last column whatever the style word says.
    return (m_style & GLS_FULLWIDTHROWS) && !m_reportList;
}

QRect CGfxListCtrl::FocusFrameRect() const {
    // Returns an empty rectangle when there is no current row or no columns. Otherwise it spans
    // from the first visual section's left edge to the last one's right edge, or to the viewport
    // width for full-width rows.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || GetColumnCount() == 0)
        return {};
    const int first = m_header->logicalIndex(0);
    const int last = m_header->logicalIndex(GetColumnCount() - 1);
    const int left = m_header->sectionViewportPosition(first);
    int right = m_header->sectionViewportPosition(last) + m_header->sectionSize(last);
    if (FullWidthRows() && right < viewport()->width())
        right = viewport()->width();
    // The bottom one pixel up, clear of the grid line.
    return QRect(left, rowViewportPosition(current.row()), right - left,
                 rowHeight(current.row()) - 1);
}
