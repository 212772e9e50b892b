#include "mainframe/ListPrintout.h"

#include "lists/CardListModel.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <string_view>

namespace {

constexpr double kPointSize = 10;
// The widest a column gets, in lines of text: a long note wraps inside it
// rather than pushing every other column off the page.
constexpr double kMaxColumnLines = 30;
// Room beyond the measured text, for a preview's wider glyphs.
constexpr double kSlack = 1.06;
// The stars picture is 40 x 16: two and a half lines wide.
constexpr double kStarsAspect = 2.5;
// How often a layout tells its progress.
constexpr int kRowsPerReport = 64;
// The texts of a column remembered as measured, at most.
constexpr qsizetype kMeasuredPerColumn = 4096;

QFont printFont(bool bold) {
    QFont font;
    font.setPointSizeF(kPointSize);
    font.setBold(bold);
    return font;
}

QTextOption wrapOption() {
    QTextOption option(Qt::AlignLeft | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lines of text in a column of that width; what a cell draws breaks the same way.
int wrappedLines(const QString& text, const QFont& font, const QPaintDevice* device, double width) {
    QTextLayout layout(text, font, const_cast<QPaintDevice*>(device));
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

// A text's lines, however its breaks were typed, end at the one separator that
// the text layout breaks at; the breaks a field ends with add no empty lines.
void markLineBreaks(QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return;
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    while (text.endsWith(QChar::LineSeparator))
        text.chop(1);
}

bool isMultiLine(const QString& text) {
    return text.contains(QChar::LineSeparator);
}

// The advance of a text's widest line.
double widestLine(const QString& text, const QFontMetricsF& metrics) {
    if (!isMultiLine(text))
        return metrics.horizontalAdvance(text);
    double widest = 0;
    for (const QString& line : text.split(QChar::LineSeparator))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

CListPrintout::CListPrintout(const QAbstractItemModel& model, std::vector<int> columns,
                             QString title)
    : m_model(model), m_columns(std::move(columns)), m_title(std::move(title)) {
}

// The list shows only the beginning of a long cell; paper takes all of it.
QString CListPrintout::cellText(int row, int column) const {
    const QModelIndex index = m_model.index(row, column);
    const QVariant whole = index.data(gridrole::FullText);
    QString text;
    if (whole.isValid()) {
        const QByteArray bytes = whole.toByteArray();
        text = toQString(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } else {
        text = index.data().toString();
    }
    markLineBreaks(text);
    return text;
}

int CListPrintout::starsOf(int row, int column) const {
    const QVariant picture = m_model.data(m_model.index(row, column), gridrole::Picture);
    return picture.isValid() ? picture.toInt() : -1;
}

double CListPrintout::rowHeight(int band, int row) const {
    return std::min(m_rowHeights[static_cast<size_t>(band)][static_cast<size_t>(row)],
                    m_bodyHeight);
}

bool CListPrintout::report(long long done, long long total) const {
    return !m_progress || m_progress(done, total);
}

bool CListPrintout::layout(const QPaintDevice& device, const QSizeF& area) {
    m_laidArea = {};
    m_bands.clear();
    m_bandWidths.clear();
    m_rowHeights.clear();
    m_pages.clear();
    const QFont font = printFont(false);
    const QFont bold = printFont(true);
    const QFontMetricsF metrics(font, &device);
    const QFontMetricsF boldMetrics(bold, &device);
    m_lineHeight = std::max(metrics.lineSpacing(), boldMetrics.lineSpacing());
    m_padding = m_lineHeight / 4;
    const int rows = m_model.rowCount();
    const size_t count = m_columns.size();
    const double widest = std::min(area.width(), kMaxColumnLines * m_lineHeight);
    // Two stages of one step a row: the widths, then the heights.
    const long long steps = 2LL * rows;

    // Each column as wide as its widest line of text, within the cap.
    std::vector<double> natural(count, 0);
    for (size_t i = 0; i < count; ++i)
        natural[i] = boldMetrics.horizontalAdvance(
            m_model.headerData(m_columns[i], Qt::Horizontal).toString());
    // The cells of several lines, by column: their rows and lines. A column
    // that does not wrap sizes its rows from these, without reading its
    // cells again.
    std::vector<std::vector<std::pair<int, int>>> multiLine(count);
    // A card list repeats its texts (places, dates, empty cells): a text
    // measured once in a column adds nothing the second time.
    std::vector<QSet<QString>> measured(count);
    for (int r = 0; r < rows; ++r) {
        if (r % kRowsPerReport == 0 && !report(r, steps))
            return false;
        for (size_t i = 0; i < count; ++i) {
            const int c = m_columns[i];
            if (starsOf(r, c) >= 0) {
                natural[i] = std::max(natural[i], kStarsAspect * m_lineHeight);
                continue;
            }
            QString text = cellText(r, c);
            if (isMultiLine(text))
                multiLine[i].emplace_back(r,
                                          static_cast<int>(text.count(QChar::LineSeparator)) + 1);
            QSet<QString>& seen = measured[i];
            if (text.isEmpty() || seen.contains(text))
                continue;
            natural[i] = std::max(natural[i], widestLine(text, metrics));
            if (seen.size() < kMeasuredPerColumn)
                seen.insert(std::move(text));
        }
    }
    std::vector<double> widths(count, 0);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        widths[i] = std::clamp(natural[i] * kSlack + 2 * m_padding, 2 * m_lineHeight, widest);
        total += widths[i];
    }
    m_scale = total > 0 ? std::clamp(area.width() / total, kMinScale, 1.0) : 1.0;
    const double pageWidth = area.width() / m_scale;
    m_pageWidth = pageWidth;

    // Columns that fit side by side share a band of pages. A band that
    // continues the list starts with its first column again, so that its rows
    // can be told apart. Where a column is too wide to stand beside the first
    // one, they share the page: the first column gives up width, down to a
    // third of the page, and the other takes the rest; what no longer fits
    // on a line wraps. The first column never prints on a page of its own.
    struct Slot {
        size_t position; // in m_columns
        double width;
    };
    std::vector<std::vector<Slot>> bandSlots;
    double used = 0;
    for (size_t i = 0; i < count; ++i) {
        double width = widths[i];
        if (bandSlots.empty()) {
            bandSlots.emplace_back();
        } else if (used + width > pageWidth + 0.5) {
            if (bandSlots.back().size() > 1) {
                bandSlots.push_back({{0, widths[0]}});
                used = widths[0];
            }
            if (used + width > pageWidth + 0.5) {
                const double first =
                    std::max(std::min(widths[0], pageWidth / 3), pageWidth - width);
                bandSlots.back().front().width = first;
                width = std::min(width, pageWidth - first);
                used = first;
            }
        }
        bandSlots.back().push_back({i, width});
        used += width;
    }
    // Only a column held below its widest line has cells that wrap.
    auto wraps = [&](const Slot& slot) {
        return natural[slot.position] * kSlack + 2 * m_padding > slot.width;
    };

    auto textHeight = [&](const QString& text, const QFont& f, const QFontMetricsF& fm,
                          double width) {
        const double inner = width - 2 * m_padding;
        const int lines = !isMultiLine(text) && fm.horizontalAdvance(text) <= inner
                              ? 1
                              : wrappedLines(text, f, &device, inner);
        return lines * m_lineHeight + 2 * m_padding;
    };
    m_headerHeight = m_lineHeight + 2 * m_padding;
    for (const std::vector<Slot>& band : bandSlots)
        for (const Slot& slot : band)
            m_headerHeight = std::max(
                m_headerHeight,
                textHeight(m_model.headerData(m_columns[slot.position], Qt::Horizontal).toString(),
                           bold, boldMetrics, slot.width));
    m_titleHeight = 1.5 * m_lineHeight;
    m_bodyHeight = std::max(area.height() / m_scale - m_titleHeight - m_headerHeight,
                            m_lineHeight + 2 * m_padding);

    m_rowHeights.assign(bandSlots.size(), {});
    const long long bands = static_cast<long long>(bandSlots.size());
    for (size_t b = 0; b < bandSlots.size(); ++b) {
        std::vector<double>& heights = m_rowHeights[b];
        heights.assign(static_cast<size_t>(rows), m_lineHeight + 2 * m_padding);
        std::vector<const Slot*> wrapping;
        for (const Slot& slot : bandSlots[b]) {
            if (wraps(slot)) {
                wrapping.push_back(&slot);
                continue;
            }
            // Every line of such a column fits its width: a line a row.
            for (const auto& [r, lines] : multiLine[slot.position])
                heights[static_cast<size_t>(r)] =
                    std::max(heights[static_cast<size_t>(r)], lines * m_lineHeight + 2 * m_padding);
        }
        for (int r = 0; r < rows; ++r) {
            if (r % kRowsPerReport == 0 &&
                !report(rows + (static_cast<long long>(b) * rows + r) / bands, steps)) {
                m_rowHeights.clear();
                return false;
            }
            for (const Slot* slot : wrapping) {
                const int c = m_columns[slot->position];
                if (starsOf(r, c) < 0)
                    heights[static_cast<size_t>(r)] =
                        std::max(heights[static_cast<size_t>(r)],
                                 textHeight(cellText(r, c), font, metrics, slot->width));
            }
        }
    }

    m_bands.reserve(bandSlots.size());
    m_bandWidths.reserve(bandSlots.size());
    for (size_t b = 0; b < bandSlots.size(); ++b) {
        m_bands.emplace_back();
        m_bandWidths.emplace_back();
        for (const Slot& slot : bandSlots[b]) {
            m_bands.back().push_back(m_columns[slot.position]);
            m_bandWidths.back().push_back(slot.width);
        }
        // Whole rows only: a row that does not fit starts the next page.
        int first = 0;
        double y = 0;
        for (int r = 0; r < rows; ++r) {
            const double h = rowHeight(static_cast<int>(b), r);
            if (r > first && y + h > m_bodyHeight) {
                m_pages.push_back({static_cast<int>(b), first, r});
                first = r;
                y = 0;
            }
            y += h;
        }
        m_pages.push_back({static_cast<int>(b), first, rows});
    }
    m_laidArea = area;
    m_laidDpiX = device.logicalDpiX();
    m_laidDpiY = device.logicalDpiY();
    return true;
}

void CListPrintout::paintPage(QPainter& painter, int page) const {
    if (page < 0 || static_cast<size_t>(page) >= m_pages.size())
        return;
    const Page& p = m_pages[static_cast<size_t>(page)];
    const std::vector<int>& band = m_bands[static_cast<size_t>(p.band)];
    const std::vector<double>& widths = m_bandWidths[static_cast<size_t>(p.band)];

    painter.save();
    painter.scale(m_scale, m_scale);
    const QFont font = printFont(false);
    const QFont bold = printFont(true);
    painter.setPen(Qt::black);

    painter.setFont(bold);
    const QRectF titleRect(0, 0, m_pageWidth, m_lineHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_title);
    painter.setFont(font);
    painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     QStringLiteral("%1 / %2").arg(page + 1).arg(m_pages.size()));

    QPen grid(QColor(96, 96, 96));
    grid.setWidthF(m_lineHeight / 24);
    const QTextOption option = wrapOption();
    auto cellBox = [this](const QRectF& cell) {
        return cell.adjusted(m_padding, m_padding, -m_padding, -m_padding);
    };
    // A text laid out on one line stays on one line: a preview draws glyphs a
    // little wider than the printer measured them.
    auto drawCellText = [&painter, &option](const QRectF& box, const QString& text,
                                            const QFontMetricsF& metrics) {
        if (!isMultiLine(text) && metrics.horizontalAdvance(text) <= box.width())
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        else
            painter.drawText(box, text, option);
    };

    double y = m_titleHeight;
    double x = 0;
    painter.setFont(bold);
    const QFontMetricsF boldMetrics(bold, painter.device());
    for (size_t i = 0; i < band.size(); ++i) {
        const QRectF cell(x, y, widths[i], m_headerHeight);
        painter.fillRect(cell, QColor(232, 232, 232));
        painter.setPen(grid);
        painter.drawRect(cell);
        painter.setPen(Qt::black);
        drawCellText(cellBox(cell), m_model.headerData(band[i], Qt::Horizontal).toString(),
                     boldMetrics);
        x += widths[i];
    }
    y += m_headerHeight;

    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    for (int r = p.firstRow; r < p.endRow; ++r) {
        const double h = rowHeight(p.band, r);
        x = 0;
        for (size_t i = 0; i < band.size(); ++i) {
            const QRectF cell(x, y, widths[i], h);
            painter.setPen(grid);
            painter.drawRect(cell);
            const int stars = starsOf(r, band[i]);
            if (stars > 0) {
                const QRectF box = cellBox(cell);
                drawStars(painter, QRectF(box.left(), box.top(), box.width(), m_lineHeight), stars);
            } else if (stars < 0) {
                painter.setPen(Qt::black);
                painter.save();
                painter.setClipRect(cell);
                drawCellText(cellBox(cell), cellText(r, band[i]), metrics);
                painter.restore();
            }
            x += widths[i];
        }
        y += h;
    }
    painter.restore();
}

int CListPrintout::print(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    auto stop = [&] {
        // A preview records its pages as pictures and goes on showing them:
        // aborting would free them under it. Its caller closes it instead.
        const bool preview = printer.paintEngine()->type() == QPaintEngine::Picture;
        painter.end();
        if (!preview)
            printer.abort();
        return -1;
    };
    const QSizeF area = printer.pageRect(QPrinter::DevicePixel).size();
    // A layout made beforehand for this page is kept: the preview lays out
    // once, before it opens, and asks for its pages again on every change.
    if ((m_laidArea != area || m_laidDpiX != printer.logicalDpiX() ||
         m_laidDpiY != printer.logicalDpiY()) &&
        !layout(printer, area))
        return stop();
    const int count = static_cast<int>(m_pages.size());
    for (int page = 0; page < count; ++page) {
        if (!report(page, count))
            return stop();
        if (page > 0)
            printer.newPage();
        paintPage(painter, page);
    }
    painter.end();
    return count;
}

std::vector<int> printedColumns(const QHeaderView& header) {
    std::vector<int> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical >= 0 && !header.isSectionHidden(logical))
            columns.push_back(logical);
    }
    return columns;
}
