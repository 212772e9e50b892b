// The card list printout over 100,000 cards and 30 columns, as wide as the
// personal list with every column shown, some cells of two lines: the layout
// for an A4 landscape page at the printer's resolution, then painting pages
// into a PDF. Prints the figures against their goals.
#include "bench/BenchSample.h"
#include "mainframe/ListPrintout.h"
#include "panes/GridWnd.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Texts made up on demand, as the card list model reads them from the store:
// names, phone numbers, addresses, dates, a note now and then, the stars.
class SampleCards : public QAbstractTableModel {
public:
    SampleCards(int rows, int columns) : m_rows(rows), m_columns(columns) {
        std::mt19937 rng(7);
        for (int i = 0; i < 997; ++i) {
            m_names.push_back(QString::fromUtf8(benchsample::pick(rng, benchsample::kSurnames)) +
                              QString::fromUtf8(benchsample::pick(rng, benchsample::kGiven)));
            m_phones.push_back(QString::fromStdString("13" + benchsample::digits(rng, 9)));
            m_places.push_back(QString::fromUtf8(benchsample::pick(rng, benchsample::kCities)) +
                               QString::fromUtf8(benchsample::pick(rng, benchsample::kStreets)) +
                               QString::number(rng() % 300) + QStringLiteral("号"));
        }
        for (const char* note : benchsample::kNotes)
            m_notes.push_back(QString::fromUtf8(note));
    }
    int rowCount(const QModelIndex& = {}) const override { return m_rows; }
    int columnCount(const QModelIndex& = {}) const override { return m_columns; }
    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row(), c = index.column();
        const auto pick = [r, c](const std::vector<QString>& from) {
            return from[static_cast<size_t>(r * 31 + c * 7) % from.size()];
        };
        if (c == 1)
            return role == gridrole::Picture ? QVariant(r % 6) : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        switch (c % 5) {
        case 0: return pick(m_names);
        // Numbers and addresses differ from card to card; one card in eight
        // has a second number, on a line of its own.
        case 2: {
            QString number = pick(m_phones).left(7) + QString::number(1000 + (r * 37 + c) % 9000);
            return r % 8 == 0 ? number + QLatin1Char('\n') + pick(m_phones) : number;
        }
        case 3: return pick(m_places) + QString::number(r % 100) + QStringLiteral("室");
        case 4: return r % 50 == 0 ? pick(m_notes) : QString();
        default: return QString::number(2000 + r % 25) + QStringLiteral("-06-01");
        }
    }
    QVariant headerData(int section, Qt::Orientation, int role) const override {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("列%1").arg(section)) : QVariant();
    }

private:
    int m_rows, m_columns;
    std::vector<QString> m_names, m_phones, m_places, m_notes;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kRows = 100000, kColumns = 30, kPagesPainted = 100;
    // Goals: the window thread stays answerable throughout (the layout and
    // the painting report progress and can be cancelled), and a long list is
    // worth waiting for: at most 25 us a card to lay out (2.5 s for 100,000)
    // and 20 ms a page to paint.
    constexpr double kLayoutGoalMs = 2500, kPageGoalMs = 20;
    SampleCards model(kRows, kColumns);
    std::vector<int> columns(kColumns);
    for (int c = 0; c < kColumns; ++c)
        columns[static_cast<size_t>(c)] = c;

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("list.pdf")));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));

    CListPrintout printout(model, columns, QStringLiteral("Velmoran"));
    long long reports = 0;
    printout.setProgress([&reports](long long, long long) {
        ++reports;
        return true;
    });
    auto start = std::chrono::steady_clock::now();
    printout.layout(printer, printer.pageRect(QPrinter::DevicePixel).size());
    const double layoutMs = msSince(start);
    const size_t pages = printout.pages().size();
    std::printf("layout %d cards x %d columns: %.0f ms (goal %.0f ms), %zu pages, %.3f ms a "
                "page, %lld progress reports\n",
                kRows, kColumns, layoutMs, kLayoutGoalMs, pages, layoutMs / pages, reports);

    QPainter painter(&printer);
    start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPagesPainted; ++page) {
        if (page > 0)
            printer.newPage();
        printout.paintPage(painter, page);
    }
    painter.end();
    const double paintMs = msSince(start);
    std::printf("paint %d pages: %.0f ms, %.1f ms a page (goal %.0f ms)\n", kPagesPainted, paintMs,
                paintMs / kPagesPainted, kPageGoalMs);
    return layoutMs <= kLayoutGoalMs && paintMs / kPagesPainted <= kPageGoalMs ? 0 : 1;
}
