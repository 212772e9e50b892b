// The personal list over 100,000 cards of the real collection: a full refresh
// and a sort by name, against one plain pass over the same cards' fields as
// the baseline. Each step is timed with the repaint that follows it, since the
// window answers again only when both are done.
#include "data/CardList.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"

#include <QApplication>
#include <QHeaderView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Returns the milliseconds from since until now, as a double.
double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Fills n cards. Every ninth card (i % 9 == 0) gets a Latin name and a number; for example, i = 9
// gives latin[3] and "9". Every other card is family[i % 12] + given[(i / 12) % 12] + given[(i /
// 144) % 12]; for example, i = 13 gives family[1], given[1], given[0]. The three indices differ,
// so names repeat in ways a sort has to order.
void fillStore(CPersCardList& cards, int n) {
    const char* family[] = {"张", "李", "王", "赵", "陈",   "刘",
                            "杨", "黄", "周", "吴", "欧阳", "司马"};
    const char* given[] = {"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "丽", "涛"};
    const char* latin[] = {"Anna", "bob", "Carl", "dora", "Emil", "Fay"};
    CPersCard card;
    for (int i = 0; i < n; ++i) {
        // The one card object is reused for every entry, so Clear keeps one card's fields from
        // carrying into the next.
        card.Clear();
        std::string name =
            i % 9 == 0 ? std::string(latin[i % 6]) + " " + std::to_string(i % 997)
                       : std::string(family[i % 12]) + given[(i / 12) % 12] + given[(i / 144) % 12];
        card.SetField(PF_NAME, name);
        card.SetField(PF_COMPANY, "北京市公司" + std::to_string(i % 5000));
        card.SetField(PF_POSITION, i % 3 ? "经理" : "工程师");
        card.SetField(PF_PHONE, "010-6" + std::to_string(1000000 + i));
        card.SetField(PF_MOBILE, "139" + std::to_string(10000000 + i));
        card.SetField(PF_EMAIL, "user" + std::to_string(i) + "@example.com");
        card.SetField(PF_SEX, i % 2 ? "1" : "2");
        card.SetField(PF_MODIFIED_DATE, "20110" + std::to_string(1 + i % 9) + "15");
        card.SetField(PF_ENTRY_DATE, "20100101");
        // Every 50th card gets state "E" and all others get an empty state.
        card.SetField(PF_STATE, i % 50 == 0 ? "E" : "");
        card.SetField(PF_IMPORTANCE, std::to_string(i % 6));
        card.SetField(PF_PROVINCE, "北京");
        card.SetField(PF_CITY, "海淀");
        cards.Add(card);
    }
}

// Runs a step, then lets the view repaint; prints both.
template <class Step>
double timed(const char* what, Step step) {
    // The step and the following repaint are timed separately, and their sum is returned so main
    // can keep the worst step.
    auto t0 = Clock::now();
    step();
    double work = ms(t0);
    auto t1 = Clock::now();
    QApplication::processEvents();
    double paint = ms(t1);
    std::printf("%-34s %7.1f ms (+ repaint %.1f ms)\n", what, work, paint);
    return work + paint;
}
} // namespace

int main(int argc, char** argv) {
    // The platform is set before QApplication is constructed, because it is read then; this lets
    // the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // An optional first argument sets the card count. A value of 0, a negative value or a
    // non-number is raised to 1.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    CPersCardList persCards;
    CUnitCardList unitCards;
    fillStore(persCards, n);
    showAllCards(persCards, unitCards);
    const CCardCollectionSource<CPersCardList> source(persCards);

    // buildMs covers only the view's construction, before it is sized, given its source or shown.
    auto built = Clock::now();
    CPersListView view;
    const double buildMs = ms(built);
    view.resize(1200, 800);
    view.setSource(&source);
    view.show();
    // Lets the first show and paint finish before any timing starts, so the first timed step
    // doesn't pay for them.
    QApplication::processEvents();

    // One pass over every field the list shows or tests, through the same
    // collection interface the list uses.
    auto t0 = Clock::now();
    size_t bytes = 0;
    // The fields are taken from the view's own model, so the baseline reads the same columns and
    // tested fields that the list reads.
    const ListFields& fields = view.model()->fields();
    for (int i = 0; i < source.count(); ++i) {
        // Every value read is added into bytes, which is printed, so no lookup in the pass goes
        // unused.
        bytes += source.shownAt(i) + static_cast<size_t>(source.numberAt(i) > 0);
        for (const ListColumn& c : fields.columns)
            bytes += source.fieldAt(i, c.field).size();
        bytes += source.fieldAt(i, fields.modifiedField).size() +
                 source.fieldAt(i, fields.stateField).size() +
                 source.fieldAt(i, fields.searchKeyField).size();
    }
    double baseline = ms(t0);
    std::printf("cards: %d (field bytes %zu)\n", n, bytes);
    std::printf("%-34s %7.1f ms\n", "baseline pass over the fields", baseline);
    std::printf("%-34s %7.1f ms\n", "list view built, collation loaded", buildMs);

    // worst keeps the largest total of work plus repaint across the steps, and it is reported at
    // the end.
    double worst = 0;
    worst = std::max(worst, timed("RefreshList(1)", [&] { view.RefreshList(1); }));
    worst = std::max(
        worst, timed("sort by name", [&] { view.grid()->sortByColumn(0, Qt::AscendingOrder); }));
    worst = std::max(worst, timed("sort by name, descending",
                                  [&] { view.grid()->sortByColumn(0, Qt::DescendingOrder); }));
    worst = std::max(
        worst, timed("sort by company", [&] { view.grid()->sortByColumn(2, Qt::AscendingOrder); }));
    worst = std::max(worst, timed("RefreshList(0), sort kept", [&] { view.RefreshList(0); }));
    // A selection of many rows must follow its cards through a sort.
    view.grid()->selectAll();
    QApplication::processEvents();
    worst = std::max(worst, timed("sort by name, all rows selected",
                                  [&] { view.grid()->sortByColumn(0, Qt::AscendingOrder); }));
    worst = std::max(worst, timed("RefreshList(0) under tab \"ST\"", [&] {
                         // Switching the tab happens inside the timed step, so its cost counts
                         // along with the refresh.
                         view.tabs()->setCurrentIndex(11);
                         view.RefreshList(0);
                     }));
    std::printf("rows shown: %d, slowest step %.1f ms\n", view.model()->rowCount(), worst);
    return 0;
}
