// The duplicate search over 100,000 personal cards as the user waits for it:
// once without bars, once driving the application's progress dialog card by
// card as the command does (the upper bar to the card walked, the lower bar
// to the later cards of each card compared). No window message is handled
// meanwhile, so the whole time is what the windows stand still; the dialog's
// bars repaint as they are set. Run it on a real display to count the
// repaints as the user sees them.
#include "app/StartupProgressDlg.h"
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "mainframe/WorkProgress.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kCards = 100000;

double msSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void fillStore(CPersCardList& cards) {
    CPersCard card;
    for (int i = 0; i < kCards; ++i) {
        card.Clear();
        // One name in three is shared by two cards.
        card.SetField(PF_NAME, "名片" + std::to_string(i % 3 == 0 ? i / 3 : i));
        card.SetField(PF_MOBILE, "139" + std::to_string(10000000 + i));
        cards.Add(card);
    }
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CPersCardList cards;
    fillStore(cards);
    cardsearch::SameCardCriteria byName;
    byName.name = true;

    auto t = Clock::now();
    cardsearch::SameCardResult plain = cardsearch::findSameCards(cards, byName);
    const double plainMs = msSince(t);

    CStartupProgressDlg dialog;
    const WorkProgress bars = dialog.AsWorkProgress();
    bars.show("[Velmoran]-正在搜索相同个人名片...", nullptr);
    const int n = cards.GetCount();
    bars.setRange(WorkProgress::Upper, 0, n);
    bars.setPos(WorkProgress::Upper, 0);
    double longest = 0;
    auto last = Clock::now();
    t = last;
    cardsearch::SameCardResult shown =
        cardsearch::findSameCards(cards, byName, [&](int i, int later) {
            longest = std::max(longest, msSince(last));
            bars.setPos(WorkProgress::Upper, i + 1);
            if (later >= 0) {
                bars.setRange(WorkProgress::Lower, 0, later);
                bars.setPos(WorkProgress::Lower, later);
            }
            last = Clock::now();
        });
    const double shownMs = msSince(t);
    bars.hide();

    std::printf("Duplicate search by name over %d personal cards (%d groups, %d cards)\n", n,
                plain.groups, plain.total);
    std::printf("  without bars        %8.1f ms\n", plainMs);
    std::printf("  with the two bars   %8.1f ms (%d groups), longest stretch without a bar "
                "change %6.1f ms\n",
                shownMs, shown.groups, longest);
    return 0;
}
