// The printed card list: every column on paper, scaled no smaller than a
// readable size and continued on following pages; whole rows; the header on
// every page; the importance stars drawn.
#include "mainframe/ListPrintout.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"

#include <QHeaderView>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <climits>
#include <gtest/gtest.h>
#include <map>

namespace {

// A paint device that keeps what a page drew: its texts and its stars (the
// stars are the only ten-cornered polygons).
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    void drawPolygon(const QPointF*, int count, PolygonDrawMode) override {
        if (count == 10)
            ++stars;
    }
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    QStringList texts;
    int stars = 0;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSize size, int dpi) : m_size(size), m_dpi(dpi) {}
    ~RecordingDevice() override = default;
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / (10 * m_dpi);
        case PdmHeightMM: return m_size.height() * 254 / (10 * m_dpi);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    int m_dpi;
    mutable RecordingEngine m_engine;
};

constexpr int kDpi = 150;

QSize a4Area(QPageLayout::Orientation orientation) {
    const QPageLayout page(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10),
                           QPageLayout::Millimeter);
    return page.paintRectPixels(kDpi).size();
}

QString cell(int row, int column) {
    return QStringLiteral("r%1c%2").arg(row).arg(column);
}

// A card list as wide as the personal list: a name, the stars (on every
// third row), then columns of texts; row 7 has a long note that wraps.
std::unique_ptr<QStandardItemModel> cardList(int rows, int columns) {
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int c = 0; c < columns; ++c)
        model->setHeaderData(c, Qt::Horizontal,
                             c == 1 ? toQString("重要性") : QStringLiteral("Head%1").arg(c));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem;
            if (c == 1)
                item->setData(r % 3 == 0 ? 1 + r % 5 : 0, gridrole::Picture);
            else
                item->setText(cell(r, c) + QStringLiteral(" some text"));
            model->setItem(r, c, item);
        }
    }
    if (rows > 7 && columns > 4)
        model->item(7, 4)->setText(cell(7, 4) + QStringLiteral(" note") +
                                   QString(600, QLatin1Char('x')));
    return model;
}

std::vector<int> allColumns(int n) {
    std::vector<int> columns(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        columns[static_cast<size_t>(c)] = c;
    return columns;
}

} // namespace

TEST(ListPrintout, EveryColumnReachesPaperInWholeRowsUnderAHeaderOnEveryPage) {
    const int rows = 150, columns = 30;
    auto model = cardList(rows, columns);
    CListPrintout printout(*model, allColumns(columns), QStringLiteral("Velmoran"));
    RecordingDevice device(a4Area(QPageLayout::Portrait), kDpi);
    printout.layout(device, a4Area(QPageLayout::Portrait));

    // Too wide even at the smallest readable size: scaled to it, and the
    // columns continue in bands, each column once, in the list's order.
    EXPECT_DOUBLE_EQ(printout.scale(), CListPrintout::kMinScale);
    ASSERT_GT(printout.bands().size(), 1u);
    std::vector<int> printed;
    for (const auto& band : printout.bands())
        printed.insert(printed.end(), band.begin(), band.end());
    EXPECT_EQ(printed, allColumns(columns));

    // Each band prints every row once, on pages that hold whole rows; the
    // wrapped note makes its row taller than the others.
    std::map<int, int> nextRow;
    for (const CListPrintout::Page& page : printout.pages()) {
        EXPECT_EQ(page.firstRow, nextRow[page.band]);
        double used = 0;
        for (int r = page.firstRow; r < page.endRow; ++r)
            used += printout.rowHeight(page.band, r);
        EXPECT_LE(used, printout.bodyHeight() + 1e-6);
        nextRow[page.band] = page.endRow;
    }
    for (size_t b = 0; b < printout.bands().size(); ++b)
        EXPECT_EQ(nextRow[static_cast<int>(b)], rows) << "band " << b;
    EXPECT_GT(printout.rowHeight(0, 7), 2 * printout.rowHeight(0, 6));
    EXPECT_GT(printout.pages().size(), printout.bands().size()) << "the rows fill several pages";

    // What each page draws: the title, its band's header, its own rows'
    // cells and nothing of other rows; the stars of its rows.
    std::map<QString, int> cellsSeen;
    for (size_t i = 0; i < printout.pages().size(); ++i) {
        const CListPrintout::Page& page = printout.pages()[i];
        const std::vector<int>& band = printout.bands()[static_cast<size_t>(page.band)];
        RecordingDevice sheet(a4Area(QPageLayout::Portrait), kDpi);
        {
            QPainter painter(&sheet);
            printout.paintPage(painter, static_cast<int>(i));
        }
        const QStringList& texts = sheet.engine().texts;
        SCOPED_TRACE(i);
        EXPECT_TRUE(texts.contains(QStringLiteral("Velmoran")));
        for (int c : band)
            EXPECT_TRUE(texts.contains(model->headerData(c, Qt::Horizontal).toString())) << c;
        int stars = 0;
        for (int r = page.firstRow; r < page.endRow; ++r)
            if (std::find(band.begin(), band.end(), 1) != band.end() && r % 3 == 0)
                stars += 1 + r % 5;
        EXPECT_EQ(sheet.engine().stars, stars);
        for (const QString& text : texts)
            if (text.startsWith(QLatin1Char('r')) && text.contains(QLatin1Char('c')))
                ++cellsSeen[text.section(QLatin1Char(' '), 0, 0)];
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c != 1) {
                EXPECT_EQ(cellsSeen[cell(r, c)], 1) << r << "," << c;
            }
        }
    }
}

TEST(ListPrintout, ANarrowListPrintsAtFullSizeOnOnePageAcross) {
    auto model = cardList(5, 4);
    CListPrintout printout(*model, allColumns(4), QStringLiteral("Velmoran"));
    RecordingDevice device(a4Area(QPageLayout::Landscape), kDpi);
    printout.layout(device, a4Area(QPageLayout::Landscape));
    EXPECT_DOUBLE_EQ(printout.scale(), 1.0);
    ASSERT_EQ(printout.bands().size(), 1u);
    ASSERT_EQ(printout.pages().size(), 1u);
    EXPECT_EQ(printout.pages()[0].endRow, 5);
}

// A wide list still keeps an address on one line: its column is as wide as
// the address, and the columns that do not fit go to the next pages.
TEST(ListPrintout, NoAddressBreaksInsideItself) {
    auto model = cardList(1, 20);
    model->item(0, 3)->setText(QStringLiteral("someone.with.a.long.name@example.com"));
    CListPrintout printout(*model, allColumns(20), QStringLiteral("Velmoran"));
    RecordingDevice device(a4Area(QPageLayout::Portrait), kDpi);
    printout.layout(device, a4Area(QPageLayout::Portrait));
    auto model2 = cardList(1, 20);
    CListPrintout plain(*model2, allColumns(20), QStringLiteral("Velmoran"));
    plain.layout(device, a4Area(QPageLayout::Portrait));
    for (size_t b = 0; b < printout.bands().size(); ++b)
        EXPECT_EQ(printout.rowHeight(static_cast<int>(b), 0),
                  plain.rowHeight(static_cast<int>(b), 0));
}

TEST(ListPrintout, ColumnsPrintAsTheListShowsThem) {
    QStandardItemModel model(1, 4);
    QTableView view;
    view.setModel(&model);
    view.horizontalHeader()->moveSection(3, 0);
    view.setColumnHidden(1, true);
    EXPECT_EQ(printedColumns(*view.horizontalHeader()), (std::vector<int>{3, 0, 2}));
}
