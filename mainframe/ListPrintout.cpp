#include "mainframe/ListPrintout.h"

#include "lists/CardListModel.h"
#include "panes/GridWnd.h"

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

} // namespace

CListPrintout::CListPrintout(const QAbstractItemModel& model, std::vector<int> columns,
                             QString title)
    : m_model(model), m_columns(std::move(columns)), m_title(std::move(title)) {
}

QString CListPrintout::cellText(int row, int column) const {
    QString text = m_model.data(m_model.index(row, column)).toString();
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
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

    // Each column as wide as its widest text, within the cap.
    std::vector<double> natural(count, 0);
    for (size_t i = 0; i < count; ++i)
        natural[i] = boldMetrics.horizontalAdvance(
            m_model.headerData(m_columns[i], Qt::Horizontal).toString());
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
            QSet<QString>& seen = measured[i];
            if (text.isEmpty() || seen.contains(text))
                continue;
            natural[i] = std::max(natural[i], metrics.horizontalAdvance(text));
            if (seen.size() < kMeasuredPerColumn)
                seen.insert(std::move(text));
        }
    }
    m_widths.assign(count, 0);
    // Only a column held below its widest text has cells that wrap.
    std::vector<char> wraps(count, 0);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        m_widths[i] = std::clamp(natural[i] * kSlack + 2 * m_padding, 2 * m_lineHeight, widest);
        wraps[i] = natural[i] * kSlack + 2 * m_padding > widest;
        total += m_widths[i];
    }
    m_scale = total > 0 ? std::clamp(area.width() / total, kMinScale, 1.0) : 1.0;
    const double pageWidth = area.width() / m_scale;
    m_pageWidth = pageWidth;

    // Columns that fit side by side share a band of pages.
    std::vector<std::vector<size_t>> positions;
    double used = 0;
    for (size_t i = 0; i < count; ++i) {
        if (m_bands.empty() || used + m_widths[i] > pageWidth + 0.5) {
            m_bands.emplace_back();
            positions.emplace_back();
            used = 0;
        }
        m_bands.back().push_back(m_columns[i]);
        positions.back().push_back(i);
        used += m_widths[i];
    }

    auto textHeight = [&](const QString& text, const QFont& f, const QFontMetricsF& fm,
                          double width) {
        const double inner = width - 2 * m_padding;
        const int lines =
            fm.horizontalAdvance(text) <= inner ? 1 : wrappedLines(text, f, &device, inner);
        return lines * m_lineHeight + 2 * m_padding;
    };
    m_headerHeight = m_lineHeight + 2 * m_padding;
    for (size_t i = 0; i < count; ++i)
        m_headerHeight = std::max(
            m_headerHeight, textHeight(m_model.headerData(m_columns[i], Qt::Horizontal).toString(),
                                       bold, boldMetrics, m_widths[i]));
    m_titleHeight = 1.5 * m_lineHeight;
    m_bodyHeight = std::max(area.height() / m_scale - m_titleHeight - m_headerHeight,
                            m_lineHeight + 2 * m_padding);

    m_rowHeights.assign(m_bands.size(), {});
    const long long bands = static_cast<long long>(m_bands.size());
    for (size_t b = 0; b < m_bands.size(); ++b) {
        std::vector<double>& heights = m_rowHeights[b];
        heights.assign(static_cast<size_t>(rows), m_lineHeight + 2 * m_padding);
        for (int r = 0; r < rows; ++r) {
            if (r % kRowsPerReport == 0 &&
                !report(rows + (static_cast<long long>(b) * rows + r) / bands, steps)) {
                m_bands.clear();
                m_rowHeights.clear();
                m_pages.clear();
                return false;
            }
            for (size_t i : positions[b])
                if (wraps[i] && starsOf(r, m_columns[i]) < 0)
                    heights[static_cast<size_t>(r)] =
                        std::max(heights[static_cast<size_t>(r)],
                                 textHeight(cellText(r, m_columns[i]), font, metrics, m_widths[i]));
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
    std::vector<double> widths;
    for (int c : band)
        widths.push_back(m_widths[static_cast<size_t>(
            std::find(m_columns.begin(), m_columns.end(), c) - m_columns.begin())]);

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
        if (metrics.horizontalAdvance(text) <= box.width())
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
