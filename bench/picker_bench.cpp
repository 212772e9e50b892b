// The card selection sheet over 100,000 personal cards: opening it (tree,
// columns, rows), a folder filter, an initials tab, a keyword search and a
// sort by name, each in milliseconds. Each must stay short enough that the
// window never looks frozen.
#include "data/CardList.h"
#include "data/FolderPathList.h"
#include "edit/CardImportSheet.h"
#include "lists/GfxListCtrl.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"

#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Milliseconds since start as a double, read from the steady clock so a change of the wall clock
// during a run cannot skew a figure.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    // The platform plugin is chosen when QApplication is built, so this must come first; offscreen
    // is set only when the variable is unset, so a run can still be sent to a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int kCards = 100000;
    const char* const surnames[] = {"张", "李", "王", "赵", "陈", "刘", "杨", "黄"};
    const char* const folders[] = {"客户", "客户.北京", "同事", "朋友", ""};
    CPersCardList cards;
    CFolderPathList paths;
    for (const char* f : folders)
        paths.Add(f);
    for (int i = 0; i < kCards; ++i) {
        CPersCard card;
        // Surnames cycle by i % 8 and the number is (i * 7919) % kCards: i = 13 gives 刘 and 102947
        // % 100000 = 2947, so "刘2947"; the largest product, 99999 * 7919, still fits an int.
        card.SetField(PF_NAME, std::string(surnames[i % 8]) + std::to_string((i * 7919) % kCards));
        card.SetField(PF_COMPANY, "公司" + std::to_string(i % 500));
        // The step 104729 is a long long because i * 104729 passes the int range long before i
        // reaches 100,000.
        card.SetField(PF_MOBILE, std::to_string(13800000000LL + (i * 104729LL) % 100000000LL));
        // Folders cycle by i % 5, the same five strings added to paths above, so one card in five
        // has the empty folder.
        card.SetField(PF_FOLDER, folders[i % 5]);
        card.SetField(PF_MODIFIED_DATE, "20110325");
        card.SetField(PF_IMPORTANCE, std::to_string(i % 6));
        cards.Add(card, -1);
    }
    CardImportSources sources;
    sources.folders = {&paths, nullptr};

    // The clock starts before the sheet is built, so the first figure holds construction, loading
    // the list, showing and the events that showing queues.
    auto start = std::chrono::steady_clock::now();
    CCardImportSheet sheet("请选择:个人名片", nullptr, 0, sources);
    sheet.SetPersCardList(&cards);
    sheet.SetMode(12);
    sheet.show();
    // Queued layout and paint work runs here, inside the timed span rather than after it.
    QApplication::processEvents();
    CPersImportPage& page = sheet.persPage();
    std::printf("open sheet over %d cards: %.1f ms (%d rows)\n", kCards, msSince(start),
                page.list()->GetRowCount());

    start = std::chrono::steady_clock::now();
    // Without Qt::MatchRecursive, findItems looks only at top-level items for the exact text.
    page.tree()->setCurrentItem(
        page.tree()->findItems(toQString("客户"), Qt::MatchExactly).front());
    QApplication::processEvents();
    std::printf("folder filter: %.1f ms (%d rows)\n", msSince(start), page.list()->GetRowCount());

    start = std::chrono::steady_clock::now();
    page.tabs()->setCurrentIndex(13); // "YZ": 张
    QApplication::processEvents();
    std::printf("initials tab: %.1f ms (%d rows)\n", msSince(start), page.list()->GetRowCount());

    start = std::chrono::steady_clock::now();
    // The keyword is put in the combo found by its resource id and the search is then called
    // directly; "王1" needs a card with surname 王 whose number contains a 1.
    findByResourceId<QComboBox>(&page, importpage::kKeyword)->setEditText(toQString("王1"));
    page.OnSearch();
    QApplication::processEvents();
    std::printf("keyword search: %.1f ms (%d rows)\n", msSince(start), page.list()->GetRowCount());

    // The tab goes back to index 0 before the clock starts, so refilling the list for that change
    // is not counted in the sort.
    page.tabs()->setCurrentIndex(0);
    start = std::chrono::steady_clock::now();
    page.list()->SortByColumn(1, true);
    QApplication::processEvents();
    std::printf("sort %d rows by name: %.1f ms\n", page.list()->GetRowCount(), msSince(start));
    // Exits with 0 whatever the figures; they are only printed.
    return 0;
}
