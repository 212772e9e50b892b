// 改 on a company card and on a personal card over 10,000 and 100,000
// personal cards: the sheets fill their department, position and title boxes
// from every personal card. Prints how long each sheet takes from 改 until it
// is shown, with the window's goal; once with the departments and positions
// of a real address book (a few hundred of each), once with every card's own.
#include "app/CardStoreSession.h"
#include "bench/BenchProcess.h"
#include "data/PersCard.h"
#include "data/UnitCard.h"
#include "edit/PersEditSheet.h"
#include "edit/UnitEditSheet.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr double kWindowGoalMs = 200; // the longest the window may stay busy

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void fill(CPersCardList& cards, int count, int distinct) {
    cards.RemoveAll();
    for (int i = 0; i < count; ++i) {
        CPersCard card;
        card.SetField(PF_NAME, "张" + std::to_string(i));
        card.SetField(PF_DEPARTMENT, "部门" + std::to_string((i * 7919) % distinct));
        card.SetField(PF_POSITION, "Manager " + std::to_string((i * 104729) % distinct));
        card.SetField(PF_TITLE, "职称" + std::to_string(i % distinct));
        cards.Add(card, -1);
    }
}

template <typename Sheet, typename Card>
double openSheet(CCardStoreSession& session, const Card& card, const char* caption) {
    const auto start = std::chrono::steady_clock::now();
    Sheet sheet(session.editContext(), caption);
    sheet.SetMode(2);
    sheet.LoadFromCard(card);
    sheet.show();
    QApplication::processEvents();
    return msSince(start);
}

} // namespace

int main(int argc, char** argv) {
    benchprocess::startWindowBench();
    QApplication app(argc, argv);
    CCardStoreSession session;
    CUnitCard company;
    company.SetField(UF_NAME, "甲公司");
    company.SetField(UF_DEPARTMENT, "部门1");
    CPersCard person;
    person.SetField(PF_NAME, "李四");
    person.SetField(PF_DEPARTMENT, "部门2");
    for (const int count : {10000, 100000}) {
        for (const int distinct : {300, count}) {
            fill(session.persCards(), count, distinct);
            for (int round = 0; round < 2; ++round) {
                const double unit = openSheet<CUnitEditSheet>(session, company, "修改单位名片");
                const double pers = openSheet<CPersEditSheet>(session, person, "修改个人名片");
                std::printf("%6d personal cards, %6d departments: company sheet %7.1f ms %s, "
                            "personal sheet %7.1f ms %s (goal < %.0f ms)\n",
                            count, distinct, unit, unit < kWindowGoalMs ? "ok" : "OVER", pers,
                            pers < kWindowGoalMs ? "ok" : "OVER", kWindowGoalMs);
            }
        }
    }
    return 0;
}
