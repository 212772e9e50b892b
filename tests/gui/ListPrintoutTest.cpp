// The printed card list: every column on paper, scaled no smaller than a
// readable size and continued on following pages that start with the first
// column again; every line of a cell; whole rows; the header on every page;
// the importance stars drawn.
#include "mainframe/ListPrintout.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"
#include "tests/gui/RecordingPaintDevice.h"

#include <QHeaderView>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>
#include <map>
#include <numeric>

namespace {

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

// A5 across, 15 mm margins: a small page that the personal list overflows
// several times across.
QSize a5AcrossArea() {
    const QPageLayout page(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                           QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    return page.paintRectPixels(kDpi).size();
}

// The personal list's columns as it shows them all.
const char* const kPersonalHeads[] = {"姓名",     "重要性",   "单位",     "部门",     "职务",
                                      "固定电话", "传真",     "移动电话", "电子邮件", "网址",
                                      "性别",     "即时通信", "我的关系", "修改日期", "别名",
                                      "录入日期", "省份",     "城市",     "家庭电话"};
constexpr int kPhoneColumn = 5;
constexpr int kHomePhoneColumn = 18;

// Personal cards filled as people fill them, one number a field; row 0 is 李明华.
std::unique_ptr<QStandardItemModel> personalList(int rows) {
    const char* const surnames[] = {"李", "王", "张", "刘", "陈", "杨", "赵", "黄"};
    const char* const given[] = {"明华", "伟", "芳", "秀英", "敏", "静", "丽", "强"};
    const int columns = static_cast<int>(std::size(kPersonalHeads));
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int c = 0; c < columns; ++c)
        model->setHeaderData(c, Qt::Horizontal, toQString(kPersonalHeads[c]));
    for (int r = 0; r < rows; ++r) {
        const QString texts[] = {
            toQString(surnames[r % 8]) + toQString(given[(r / 8 + r) % 8]),
            QString(),
            toQString("北京华星科技有限公司"),
            toQString("市场部"),
            toQString("销售经理"),
            QStringLiteral("010 6123 %1").arg(4600 + r),
            QStringLiteral("010 6123 %1").arg(5600 + r),
            QStringLiteral("139 1000 %1").arg(1000 + r),
            QStringLiteral("user%1@example.com; user%1.home@example.net").arg(r),
            QStringLiteral("www.example%1.com").arg(r),
            toQString(r % 2 ? "女" : "男"),
            QStringLiteral("QQ %1").arg(12345000 + r),
            toQString("朋友"),
            QStringLiteral("2026-12-01"),
            toQString("小") + toQString(given[(r / 8 + r) % 8]),
            QStringLiteral("2025-03-15"),
            toQString("北京"),
            toQString("海淀区"),
            QStringLiteral("010 8888 %1").arg(1000 + r)};
        for (int c = 0; c < columns; ++c) {
            auto* item = new QStandardItem;
            if (c == 1)
                item->setData(r % 6, gridrole::Picture);
            else
                item->setText(texts[c]);
            model->setItem(r, c, item);
        }
    }
    return model;
}

// What one page draws on a device of the printable area's size.
struct DrawnPage {
    QStringList texts;
    QList<QPointF> positions;
    QList<QRectF> rects;

    int indexOf(const QString& text) const { return static_cast<int>(texts.indexOf(text)); }
    // Whether one drawn box holds all these points: the lines of one cell.
    bool oneBoxHolds(const QList<QPointF>& points) const {
        return std::any_of(rects.begin(), rects.end(), [&points](const QRectF& box) {
            return std::all_of(points.begin(), points.end(),
                               [&box](const QPointF& p) { return box.contains(p); });
        });
    }
};

DrawnPage drawPage(const CListPrintout& printout, int page, QSize area) {
    RecordingDevice sheet(area, kDpi);
    {
        QPainter painter(&sheet);
        printout.paintPage(painter, page);
    }
    const RecordingEngine& engine = sheet.engine();
    return {engine.texts, engine.positions, engine.rects};
}

} // namespace

TEST(ListPrintout, EveryColumnReachesPaperInWholeRowsUnderAHeaderOnEveryPage) {
    const int rows = 150, columns = 30;
    auto model = cardList(rows, columns);
    CListPrintout printout(*model, allColumns(columns), QStringLiteral("Velmoran"));
    RecordingDevice device(a4Area(QPageLayout::Portrait), kDpi);
    printout.layout(device, a4Area(QPageLayout::Portrait));

    // Too wide even at the smallest readable size: scaled to it, and the
    // columns continue in bands, each column once, in the list's order; every
    // band starts with the first column.
    EXPECT_DOUBLE_EQ(printout.scale(), CListPrintout::kMinScale);
    const size_t bands = printout.bands().size();
    ASSERT_GT(bands, 1u);
    std::vector<int> printed;
    for (size_t b = 0; b < bands; ++b) {
        const std::vector<int>& band = printout.bands()[b];
        ASSERT_FALSE(band.empty());
        EXPECT_EQ(band.front(), 0) << "band " << b;
        printed.insert(printed.end(), band.begin() + (b > 0 ? 1 : 0), band.end());
    }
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
                EXPECT_EQ(cellsSeen[cell(r, c)], c == 0 ? static_cast<int>(bands) : 1)
                    << r << "," << c;
            }
        }
    }
}

// A list four pages wide: every page after the first of a row of pages
// starts with the names again, header and cells, so that its rows can be
// told apart.
TEST(ListPrintout, PagesThatContinueTheColumnsStartWithTheFirstColumn) {
    const int rows = 31;
    auto model = personalList(rows);
    const int columns = model->columnCount();
    CListPrintout printout(*model, allColumns(columns), QStringLiteral("Velmoran"));
    const QSize area = a5AcrossArea();
    RecordingDevice device(area, kDpi);
    printout.layout(device, area);
    const auto& bands = printout.bands();
    ASSERT_GE(bands.size(), 3u);
    std::vector<int> printed;
    for (size_t b = 0; b < bands.size(); ++b) {
        EXPECT_EQ(bands[b].front(), 0) << "band " << b;
        printed.insert(printed.end(), bands[b].begin() + (b > 0 ? 1 : 0), bands[b].end());
    }
    EXPECT_EQ(printed, allColumns(columns));

    // On paper: the 姓名 header and each row's name stand leftmost on their
    // lines, the row's other cells beside them.
    auto leftmostOnItsLine = [](const DrawnPage& drawn, int at) {
        int beside = 0;
        for (int k = 0; k < drawn.texts.size(); ++k) {
            if (k == at || std::abs(drawn.positions[k].y() - drawn.positions[at].y()) > 0.5)
                continue;
            if (drawn.positions[k].x() <= drawn.positions[at].x())
                return false;
            ++beside;
        }
        return beside > 0;
    };
    int continuationPages = 0;
    for (size_t i = 0; i < printout.pages().size(); ++i) {
        const CListPrintout::Page& page = printout.pages()[i];
        SCOPED_TRACE(i);
        continuationPages += page.band > 0;
        const DrawnPage drawn = drawPage(printout, static_cast<int>(i), area);
        const int head = drawn.indexOf(toQString("姓名"));
        ASSERT_GE(head, 0);
        EXPECT_TRUE(leftmostOnItsLine(drawn, head));
        for (int r = page.firstRow; r < page.endRow; ++r) {
            const int name = drawn.indexOf(model->item(r, 0)->text());
            ASSERT_GE(name, 0) << "row " << r;
            EXPECT_TRUE(leftmostOnItsLine(drawn, name)) << "row " << r;
        }
    }
    EXPECT_GE(continuationPages, 2);
}

// A first column too wide to stand beside the next one on a page (a small
// page upright, two long texts): the two share it, the first giving up width
// down to a third of the page, and wrap. No page carries the first column
// alone, none is wider than paper, and the first cells still print whole.
TEST(ListPrintout, AFirstColumnTooWideForTheNextSharesThePageWithIt) {
    const int rows = 6;
    auto model = cardList(rows, 8);
    for (int r = 0; r < rows; ++r) {
        model->item(r, 0)->setText(toQString("北京市海淀区中关村南大街华星科技发展有限公司第") +
                                   QString::number(r) +
                                   toQString("分公司驻上海市浦东新区陆家嘴办事处联络组"));
        for (int c : {2, 4})
            model->item(r, c)->setText(QStringLiteral("note ") + QString(500, QLatin1Char('n')));
    }
    // A long note right after the first column, another on a later page.
    CListPrintout printout(*model, {0, 2, 1, 3, 4, 5, 6, 7}, QStringLiteral("Velmoran"));
    const QPageLayout upright(QPageSize(QPageSize::A5), QPageLayout::Portrait,
                              QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const QSize area = upright.paintRectPixels(kDpi).size();
    RecordingDevice device(area, kDpi);
    printout.layout(device, area);
    const double pageWidth = area.width() / printout.scale();
    ASSERT_GT(printout.bands().size(), 1u);
    for (size_t b = 0; b < printout.bands().size(); ++b) {
        SCOPED_TRACE(b);
        const std::vector<int>& band = printout.bands()[b];
        const std::vector<double>& widths = printout.bandWidths(static_cast<int>(b));
        EXPECT_EQ(band.front(), 0);
        EXPECT_GE(band.size(), 2u);
        EXPECT_LE(std::accumulate(widths.begin(), widths.end(), 0.0), pageWidth + 0.5);
        EXPECT_GE(widths.front(), pageWidth / 3 - 0.5);
    }
    EXPECT_EQ(printout.bands()[0], (std::vector<int>{0, 2}));
    // Wrapped where it gave up width, every first cell reaches paper whole,
    // line after line, on every page.
    for (size_t i = 0; i < printout.pages().size(); ++i) {
        const CListPrintout::Page& page = printout.pages()[i];
        const QString drawn = drawPage(printout, static_cast<int>(i), area).texts.join(QString());
        for (int r = page.firstRow; r < page.endRow; ++r)
            EXPECT_TRUE(drawn.contains(model->item(r, 0)->text())) << "page " << i << " row " << r;
    }
}

// A field of several numbers shown one a line prints every line, in a row as
// tall as they take; the same goes for a long note that also wraps.
TEST(ListPrintout, ACellPrintsEveryLineOfItsText) {
    const struct {
        int row, column;
        QString text;
        QStringList lines; // as they stand on paper
    } cases[] = {
        {0,
         kPhoneColumn,
         QStringLiteral("010 6123 4567\n010 6123 4568"),
         {QStringLiteral("010 6123 4567"), QStringLiteral("010 6123 4568")}},
        // As a Windows edit box types them; the last break adds no line.
        {3,
         kPhoneColumn,
         QStringLiteral("021 5555 0101\r\n021 5555 0102\r\n"),
         {QStringLiteral("021 5555 0101"), QStringLiteral("021 5555 0102")}},
        {6,
         kHomePhoneColumn,
         QStringLiteral("0755 1111\n0755 2222\r0755 3333"),
         {QStringLiteral("0755 1111"), QStringLiteral("0755 2222"), QStringLiteral("0755 3333")}},
        {9,
         2,
         QStringLiteral("First line\n") + QString(400, QLatin1Char('x')),
         {QStringLiteral("First line")}},
    };
    auto model = personalList(12);
    for (const auto& c : cases)
        model->item(c.row, c.column)->setText(c.text);
    CListPrintout printout(*model, allColumns(model->columnCount()), QStringLiteral("Velmoran"));
    const QSize area = a5AcrossArea();
    RecordingDevice device(area, kDpi);
    printout.layout(device, area);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto band = std::find_if(
            printout.bands().begin(), printout.bands().end(), [&c](const std::vector<int>& b) {
                return std::find(b.begin(), b.end(), c.column) != b.end();
            });
        ASSERT_NE(band, printout.bands().end());
        const int b = static_cast<int>(band - printout.bands().begin());
        const auto page =
            std::find_if(printout.pages().begin(), printout.pages().end(),
                         [&c, b](const CListPrintout::Page& p) {
                             return p.band == b && p.firstRow <= c.row && c.row < p.endRow;
                         });
        ASSERT_NE(page, printout.pages().end());
        const DrawnPage drawn =
            drawPage(printout, static_cast<int>(page - printout.pages().begin()), area);
        // Each line on paper, one under the other, all inside the cell's box.
        QList<QPointF> at;
        for (const QString& line : c.lines) {
            const int k = drawn.indexOf(line);
            ASSERT_GE(k, 0) << line.toStdString();
            if (!at.isEmpty()) {
                EXPECT_GT(drawn.positions[k].y(), at.back().y());
            }
            at << drawn.positions[k];
        }
        EXPECT_TRUE(drawn.oneBoxHolds(at));
        EXPECT_GT(printout.rowHeight(b, c.row), printout.rowHeight(b, 1));
    }
}

// Rows of one to four lines fill the pages: each row stands whole on one page
// of its band, every line on paper and inside the page.
TEST(ListPrintout, RowsOfSeveralLinesNeverSplitAcrossPages) {
    const int rows = 31;
    auto model = personalList(rows);
    std::vector<QStringList> lines(rows);
    for (int r = 0; r < rows; ++r) {
        for (int n = 0; n <= r % 4; ++n)
            lines[static_cast<size_t>(r)]
                << QStringLiteral("010 7%1 %2").arg(r, 3, 10, QLatin1Char('0')).arg(n);
        model->item(r, kPhoneColumn)
            ->setText(lines[static_cast<size_t>(r)].join(QLatin1Char('\n')));
    }
    CListPrintout printout(*model, allColumns(model->columnCount()), QStringLiteral("Velmoran"));
    const QSize area = a5AcrossArea();
    RecordingDevice device(area, kDpi);
    printout.layout(device, area);

    ASSERT_GT(printout.pages().size(), printout.bands().size()) << "the rows fill several pages";
    std::vector<int> pagesOfRow(rows, 0);
    for (size_t i = 0; i < printout.pages().size(); ++i) {
        const CListPrintout::Page& page = printout.pages()[i];
        const std::vector<int>& band = printout.bands()[static_cast<size_t>(page.band)];
        if (std::find(band.begin(), band.end(), kPhoneColumn) == band.end())
            continue;
        SCOPED_TRACE(i);
        const DrawnPage drawn = drawPage(printout, static_cast<int>(i), area);
        for (const QPointF& p : drawn.positions)
            EXPECT_TRUE(p.y() > 0 && p.y() <= area.height()) << p.y();
        for (int r = page.firstRow; r < page.endRow; ++r) {
            ++pagesOfRow[static_cast<size_t>(r)];
            QList<QPointF> at;
            for (const QString& line : lines[static_cast<size_t>(r)]) {
                const int k = drawn.indexOf(line);
                ASSERT_GE(k, 0) << line.toStdString();
                at << drawn.positions[k];
            }
            EXPECT_TRUE(drawn.oneBoxHolds(at)) << "row " << r;
        }
        // Nothing of another page's rows.
        for (int r = 0; r < rows; ++r)
            if (r < page.firstRow || r >= page.endRow) {
                EXPECT_EQ(drawn.indexOf(lines[static_cast<size_t>(r)].front()), -1) << r;
            }
    }
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(pagesOfRow[static_cast<size_t>(r)], 1) << "row " << r;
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
