#pragma once
// A list printed as a table. Every column reaches paper: the table is scaled
// to the page width, but never below a readable size; the columns that still
// do not fit continue on the following pages, all rows of the first columns
// first, as a spreadsheet prints. A continuation page starts with the list's
// first column again, so that its rows can be told apart. A cell prints every
// line of its whole text, not only the beginning the list shows, its row as
// tall as that takes; a row never splits across
// pages, and every page repeats the title and the column header. Picture
// cells (the stars of the importance column) are drawn, not left empty.
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QPaintDevice;
class QPainter;
class QPrinter;

class CListPrintout {
public:
    // The smallest scale of the 10-point text: 7 points still read well.
    static constexpr double kMinScale = 0.7;

    // One printed page: a band of columns and the rows it shows.
    struct Page {
        int band = 0;
        int firstRow = 0;
        int endRow = 0; // one past the last
    };

    // Told how far a long layout or print is, `done` of `total` steps of the
    // stage; returns false to stop it.
    using Progress = std::function<bool(long long done, long long total)>;

    // columns: the model's columns in printing order.
    CListPrintout(const QAbstractItemModel& model, std::vector<int> columns, QString title);

    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // Lays the table out for pages whose printable area is `area` pixels of
    // the device. False when stopped through the progress; the layout is then
    // empty.
    bool layout(const QPaintDevice& device, const QSizeF& area);
    // Paints one page, the painter's origin at the printable area's corner.
    void paintPage(QPainter& painter, int page) const;
    // Lays out for the printer's page as it is set up (unless already laid
    // out for it) and prints every page. The number of pages printed, or -1
    // when stopped through the progress: a printer job is then aborted, so
    // nothing of it reaches paper.
    int print(QPrinter& printer);

    double scale() const { return m_scale; }
    // The model's columns of each band, left to right; every band after the
    // first starts with the first column again.
    const std::vector<std::vector<int>>& bands() const { return m_bands; }
    // The widths of a band's columns in the layout's units (before scaling).
    const std::vector<double>& bandWidths(int band) const {
        return m_bandWidths[static_cast<size_t>(band)];
    }
    const std::vector<Page>& pages() const { return m_pages; }
    // A row's height in the layout's units (before scaling) in a band.
    double rowHeight(int band, int row) const;
    // The height left for rows on a page, in the layout's units.
    double bodyHeight() const { return m_bodyHeight; }

private:
    bool report(long long done, long long total) const;
    QString cellText(int row, int column) const;
    int starsOf(int row, int column) const;

    const QAbstractItemModel& m_model;
    std::vector<int> m_columns;
    QString m_title;
    Progress m_progress;
    // What the layout was made for: the printable area and the resolution.
    QSizeF m_laidArea;
    int m_laidDpiX = 0;
    int m_laidDpiY = 0;
    double m_scale = 1;
    double m_lineHeight = 0;
    double m_padding = 0;
    double m_titleHeight = 0;
    double m_headerHeight = 0;
    double m_bodyHeight = 0;
    double m_pageWidth = 0;
    std::vector<std::vector<int>> m_bands;
    std::vector<std::vector<double>> m_bandWidths; // by band, as m_bands
    std::vector<std::vector<double>> m_rowHeights; // by band, then row
    std::vector<Page> m_pages;
};

// The model's columns as the list's header shows them: in their visual order,
// without the hidden ones.
std::vector<int> printedColumns(const QHeaderView& header);
