// One card of a million numbers: a vCard of 1,000,000 TEL lines (27 MB) read
// as the import command reads it, then the windows that show the card: the
// confirmation sheet's list, the main card list and the details pane, each
// repainted and scrolled with the card among 1,000 ordinary ones, and 查看 on
// the card in the confirmation sheet. Prints the import's time and its peak
// memory above what the process held before, against the file's size, the
// milliseconds of each repaint and scroll and of opening the view-only sheet,
// with their goals. A number argument sets the count of TEL lines.
#include "Pallix/src/GbkText.h"
#include "bench/BenchProcess.h"
#include "data/CardList.h"
#include "edit/CardImportPage.h"
#include "edit/CardImportSheet.h"
#include "exchange/VCard.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "lists/GfxListCtrl.h"
#include "panes/DetailPanes.h"
#include "panes/GridWnd.h"
#include "platform/qt/GbkQt.h"

#include <QApplication>
#include <QDialog>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kOtherCards = 1000;
constexpr double kPaintGoalMs = 50;
constexpr double kWindowGoalMs = 200;   // the longest the window may stay busy
constexpr double kImportMemoryGoal = 4; // times the file's size

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using benchprocess::resetPeak;
using benchprocess::statusKb;

// The slowest of a few runs, in ms.
double worstOf(int runs, const std::function<void()>& work) {
    double worst = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        worst = std::max(worst, msSince(start));
    }
    return worst;
}

// A repaint of the whole view with the card's row at the top, and a scroll
// of one row up and back with the card in view, each painted at once; the
// slowest of five.
void paintAndScroll(const char* what, QAbstractItemView& view, int row) {
    QApplication::processEvents();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(row);
    const double paint = worstOf(5, [&] { view.viewport()->repaint(); });
    const double scroll = worstOf(5, [&] {
        bar->setValue(std::max(0, row - 1));
        view.viewport()->repaint();
        bar->setValue(row);
        view.viewport()->repaint();
    });
    std::printf("%-22s repaint %7.1f ms, scroll a row down and up %7.1f ms (goal < %.0f ms) %s\n",
                what, paint, scroll, kPaintGoalMs,
                paint < kPaintGoalMs && scroll < kPaintGoalMs ? "ok" : "OVER");
}

} // namespace

int main(int argc, char** argv) {
    benchprocess::startWindowBench();
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;

    const fs::path dir = benchprocess::makeFolder("big_cell_bench");
    const fs::path file = dir / "numbers.vcf";
    {
        std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\n";
        char line[64];
        for (int i = 0; i < lines; ++i) {
            std::snprintf(line, sizeof line, "TEL;TYPE=CELL:138%08d\r\n", i);
            text += line;
        }
        text += "END:VCARD\r\n";
        std::ofstream(file, std::ios::binary) << gbk::toUtf8(text);
    }
    const double fileMb = static_cast<double>(fs::file_size(file)) / 1048576.0;

    CPersCardList cards;
    const long before = statusKb("VmRSS:");
    resetPeak();
    const auto start = Clock::now();
    const int read = readVCardFile(file, cards);
    const double seconds = msSince(start) / 1000;
    const double aboveMb = static_cast<double>(statusKb("VmHWM:") - before) / 1024.0;
    fs::remove_all(dir);
    if (read != 1) {
        std::printf("import read %d cards, expected 1\n", read);
        return 1;
    }
    std::printf("vCard of %d TEL lines, %.1f MB: import %.2f s, peak %.0f MB above the %.0f MB "
                "before = %.1f x the file (goal < %.0f x) %s\n",
                lines, fileMb, seconds, aboveMb, static_cast<double>(before) / 1024.0,
                aboveMb / fileMb, kImportMemoryGoal,
                aboveMb < kImportMemoryGoal * fileMb ? "ok" : "OVER");

    // The card first, then ordinary ones to scroll over.
    for (int i = 0; i < kOtherCards; ++i) {
        CPersCard card;
        card.SetField(PF_NAME, "李四" + std::to_string(i));
        card.SetField(PF_MOBILE, "139" + std::to_string(10000000 + i));
        card.SetMark(1);
        cards.Add(card, -1);
    }
    for (int i = 0; i < cards.GetCount(); ++i)
        cards.GetAt(i)->SetMark(1);
    const CPersCard& big = *cards.GetAt(0);
    std::printf("the card's mobile field: %zu bytes\n", big.GetField(PF_MOBILE).size());
    {
        // The import cuts the card to what the store keeps, whole numbers
        // only, on the window thread once the user confirmed; 查看 cuts a copy.
        CPersCard cut = big;
        const auto cutStart = Clock::now();
        const std::string told = cut.ShortenToFitStore();
        const double cutMs = msSince(cutStart);
        std::printf("cut to fit the store: %.0f ms (goal < %.0f ms) %s, %s\n", cutMs, kWindowGoalMs,
                    cutMs < kWindowGoalMs ? "ok" : "OVER", gbk::toUtf8(told).c_str());
    }

    {
        CCardImportSheet sheet("请确认导入的名片", nullptr, 0, {});
        sheet.SetPersCardList(&cards);
        sheet.SetMode(11);
        sheet.resize(1024, 700);
        sheet.show();
        QApplication::processEvents();
        CGfxListCtrl* list = sheet.persPage().list();
        list->EnsureColumnVisible(list->FindColumnById(9)); // 移动电话
        int row = 0;
        while (row < list->GetRowCount() && list->GetItemData(row) != big.GetUID())
            ++row;
        paintAndScroll("confirmation list", *list, row);

        // 查看 on the card: from the click to the view-only sheet on screen.
        list->SelectRow(row);
        double openMs = 0;
        const long held = statusKb("VmRSS:");
        resetPeak();
        const auto clicked = Clock::now();
        QTimer::singleShot(0, [&] {
            openMs = msSince(clicked);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        sheet.persPage().OnView();
        const double viewMb = static_cast<double>(statusKb("VmHWM:") - held) / 1024.0;
        std::printf("%-22s sheet open in %.1f ms (goal < %.0f ms) %s, peak %.0f MB above\n",
                    gbk::toUtf8("查看 the card").c_str(), openMs, kWindowGoalMs,
                    openMs > 0 && openMs < kWindowGoalMs ? "ok" : "OVER", viewMb);
    }
    {
        const CCardCollectionSource<CPersCardList> source(cards);
        CPersListView view;
        view.setSource(&source);
        view.resize(1280, 600);
        view.show();
        view.RefreshList(1);
        QApplication::processEvents();
        for (int c = 0; c < view.model()->columnCount(); ++c)
            if (view.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole) ==
                toQString("移动电话"))
                view.grid()->scrollTo(view.model()->index(0, c));
        std::printf("main list rows: %d\n", view.model()->rowCount());
        int row = 0;
        while (row < view.model()->rowCount() && view.grid()->GetRowID(row) != big.GetUID())
            ++row;
        paintAndScroll("main list", *view.grid(), row);
    }
    {
        // A card reaches the pane from the store, cut to what the store
        // keeps; the card as read, a million numbers, is shown for scale.
        CPersCard stored = big;
        stored.ShortenToFitStore();
        CDlgPersDetailInfo pane;
        pane.resize(900, 400);
        pane.show();
        auto shown = Clock::now();
        pane.ShowCard(&stored);
        QApplication::processEvents();
        const double storedMs = msSince(shown);
        std::printf("%-22s stored card shown in %.1f ms (goal < %.0f ms) %s\n", "details pane",
                    storedMs, kWindowGoalMs, storedMs < kWindowGoalMs ? "ok" : "OVER");
        shown = Clock::now();
        pane.ShowCard(&big);
        QApplication::processEvents();
        std::printf("%-22s card as read (never stored so) shown in %.1f ms\n", "details pane",
                    msSince(shown));
        paintAndScroll("details pane", *pane.attributeGrid(), 0);
    }
    return 0;
}
