// The card commands that work on many selected cards, over a store of
// 100,000 personal cards: batch set, move to a folder (the rows leave the
// list), move to a region, delete to the recycle bin and delete for good, on
// 10,000 selected rows, scattered and adjacent. Each figure is the UI-thread
// work of the command followed by the repaint it causes.
#include "data/CardList.h"
#include "lists/CardCollectionSource.h"
#include "lists/CardListView.h"
#include "mainframe/CardCommands.h"
#include "mainframe/CardNavigation.h"
#include "mainframe/FrameHost.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainWorkspaceWnd.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;
// The store holds kCards personal cards, and each command works on kSelected of the rows.
constexpr int kCards = 100000;
constexpr int kSelected = 10000;

// Returns the milliseconds elapsed since since, as a double.
double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// One card is reused and cleared before each fill, so no field carries over from the previous
// card; the companies repeat every 5,000 cards.
void fillStore(CPersCardList& cards) {
    CPersCard card;
    for (int i = 0; i < kCards; ++i) {
        card.Clear();
        card.SetField(PF_NAME, "名片" + std::to_string(i));
        card.SetField(PF_COMPANY, "北京市公司" + std::to_string(i % 5000));
        card.SetField(PF_EMAIL, "user" + std::to_string(i) + "@example.com");
        card.SetField(PF_MODIFIED_DATE, "20110315");
        card.SetField(PF_PROVINCE, "北京");
        card.SetField(PF_CITY, "海淀");
        cards.Add(card);
    }
}

// Gives mark 1 to every card whose state field has no 'D' and mark 0 to the rest, then refreshes
// the view and runs pending events so the rows are shown before selecting.
void showAll(CPersCardList& cards, CCardListView& view) {
    for (int i = 0; i < cards.GetCount(); ++i) {
        CPersCard* c = cards.GetAt(i);
        c->SetMark(c->GetField(PF_STATE).find('D') == std::string_view::npos ? 1 : 0);
    }
    view.RefreshList(1);
    QApplication::processEvents();
}

// Every tenth row, or the first ten thousand rows in one run.
void select(CCardListView& view, bool scattered) {
    // Each range runs from column 0 to the last column, so whole rows are selected.
    QItemSelection sel;
    const int last = view.model()->columnCount() - 1;
    if (scattered) {
        // With 100,000 rows this selects rows 0, 10, 20 up to 99,990; n stops the loop at
        // kSelected rows even on a longer model.
        for (int r = 0, n = 0; r < view.model()->rowCount() && n < kSelected; r += 10, ++n)
            sel.select(view.model()->index(r, 0), view.model()->index(r, last));
    } else {
        sel.select(view.model()->index(0, 0), view.model()->index(kSelected - 1, last));
    }
    // Clearing first leaves selected only the rows built here, not any left over from the previous
    // command.
    view.grid()->clearSelection();
    view.grid()->selectionModel()->select(sel, QItemSelectionModel::Select);
    QApplication::processEvents();
}

// Times step as the command's work, then times one processEvents as the repaint it queued, and
// prints both with their sum against one second.
template <class Step>
void timed(const char* what, bool scattered, Step step) {
    auto t0 = Clock::now();
    step();
    double work = ms(t0);
    auto t1 = Clock::now();
    QApplication::processEvents();
    double paint = ms(t1);
    std::printf("%-34s %-9s %8.1f ms work + %6.1f ms repaint = %8.1f ms %s\n", what,
                scattered ? "scattered" : "adjacent", work, paint, work + paint,
                work + paint < 1000 ? "(under 1 s)" : "(OVER 1 s)");
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CPersCardList persCards;
    CUnitCardList unitCards;
    fillStore(persCards);
    CCardCollectionSource<CPersCardList> pers(persCards);
    CCardCollectionSource<CUnitCardList> unit(unitCards);
    FrameSettings settings;
    settings.interval4AutoSave = 0;
    FrameHost host;
    host.pers = &pers;
    host.unit = &unit;
    host.cards.pers = &persCards;
    host.cards.unit = &unitCards;
    CMainFrame frame(settings, host);
    frame.resize(1280, 900);
    frame.show();
    QApplication::processEvents();
    CCardCommands& commands = *frame.cardCommands();
    CCardListView& view = *frame.workspace()->persListView();
    std::printf("%d selected of %d personal cards\n", kSelected, persCards.GetCount());

    // Each pass runs all five commands, scattered rows first and adjacent rows second.
    for (bool scattered : {true, false}) {
        showAll(persCards, view);
        select(view, scattered);
        CPersCard scratch;
        scratch.SetField(PF_INDUSTRY, "机械");
        scratch.SetField(PF_WEBSITE, "www.example.com");
        timed("batch set (two fields)", scattered, [&] { commands.batchSetSelected(scratch); });

        // The two moves run with the view in UserFolders mode, and the mode returns to
        // SystemFolders before the deletes.
        view.navigationMode = cardnav::UserFolders;
        timed("move to a region (rows stay)", scattered, [&] {
            commands.moveSelected(0, 2, {"广东", "中国"});
        });
        timed("move to a folder (rows leave)", scattered, [&] {
            commands.moveSelected(0, 1, {"北京", "客户"});
        });
        view.navigationMode = cardnav::SystemFolders;

        // The rows are shown and selected again because the folder move takes the selected rows
        // out of the list.
        showAll(persCards, view);
        select(view, scattered);
        timed("delete into the recycle bin", scattered, [&] { commands.deleteSelected(0, false); });

        // The deleted cards in the recycle bin, then deleted for good.
        for (int i = 0; i < persCards.GetCount(); ++i) {
            CPersCard* c = persCards.GetAt(i);
            // The reverse of showAll's marking: only the cards whose state holds 'D' are shown.
            c->SetMark(c->GetField(PF_STATE).find('D') != std::string_view::npos ? 1 : 0);
        }
        view.RefreshList(1);
        QApplication::processEvents();
        // Every row the bin shows is selected for the final delete.
        view.grid()->selectAll();
        QApplication::processEvents();
        timed("delete for good (whole bin)", scattered, [&] { commands.deleteSelected(0, true); });
    }
    return 0;
}
