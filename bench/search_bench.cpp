// Quick search, duplicate search and find all colleagues over generated
// personal cards. The quick search (the last-search marks over every card,
// spread over the cores) is set against a one-core memmem scan of the same
// field bytes; the duplicate search runs once for each criterion and with all
// seven together, and the longest stretch between two progress calls is what
// the window would wait at most. Then the duplicate search and find all
// colleagues (every card selected, each with a company of its own) at
// 100,000 and 1,000,000 cards: each under 1 s at 100,000, and no more than
// ten times that at ten times the cards.
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "data/ValueList.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",   "军",
                              "洋", "勇", "艳", "杰",   "娟", "涛", "明", "超", "秀兰", "霞"};
const char* const kCompanies[] = {"北京华信科技有限公司", "上海东方贸易公司", "深圳创新电子",
                                  "广州南方物流",         "杭州西湖软件",     "成都天府投资"};
const char* const kNotes[] = {
    "2010年展会上认识,对我们的产品很感兴趣,下次拜访带样品。",
    "Met at the trade fair; follow up about the quotation.",
    "老同学,喜欢打羽毛球,生日前一周提醒。",
    "客户推荐,负责采购,电话联系比较方便。",
};

// Each character is '0' + random() % 10, so count draws from the generator for count digits.
std::string digits(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + random() % 10);
    return out;
}

// N is deduced from the array, so random() % N is always a valid index; the result refers into the
// array itself.
template <class T, size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
    return items[random() % N];
}

// Every card takes its draws from the shared generator in a fixed order, so the same seed gives
// the same cards; inserting or reordering a draw here changes every card made after it.
CPersCard makeCard(std::mt19937& random, int serial) {
    CPersCard card;
    card.SetField(PF_NAME, std::string(pick(random, kSurnames)) + pick(random, kGiven) +
                               pick(random, kGiven));
    // Six company names, each with a number below 5000, give at most 30,000 distinct companies, so
    // many cards share one.
    card.SetField(PF_COMPANY,
                  std::string(pick(random, kCompanies)) + std::to_string(random() % 5000));
    card.SetField(PF_CARD_ADDRESS, "中山路" + std::to_string(1 + random() % 300) + "号");
    CValueList phones, mobiles, mails, im;
    phones.Add("010-" + digits(random, 8));
    // One to three mobiles and, below, one or two e-mails; the e-mails carry the serial, so only
    // copied cards share them.
    for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i)
        mobiles.Add("13" + digits(random, 9));
    for (int i = 0, n = 1 + static_cast<int>(random() % 2); i < n; ++i)
        mails.Add("user" + std::to_string(serial) + "_" + std::to_string(i) + "@example.com.cn");
    im.AddKeyValue("QQ", digits(random, 9));
    std::string text;
    phones.Join(kListBlank, text);
    card.SetField(PF_PHONE, text);
    mobiles.Join(kListBlank, text);
    card.SetField(PF_MOBILE, text);
    mails.Join(kListBlank, text);
    card.SetField(PF_EMAIL, text);
    im.Join(kListBlank, text);
    card.SetField(PF_IM, text);
    card.SetField(PF_HOME_PHONE, "(0755) " + digits(random, 4) + "-" + digits(random, 4));
    card.SetField(PF_ID_NUMBER, "4403" + digits(random, 14));
    card.SetField(PF_SEX, random() % 2 ? "1" : "2");
    card.SetField(PF_NOTES, pick(random, kNotes));
    card.SetField(PF_MY_CLASS, "客户 ;朋友");
    card.SetField(PF_ENTRY_DATE, "20110325");
    card.SetField(PF_CARD_ID, "LD-" + digits(random, 5));
    // About one card in fifty gets the state "D".
    if (random() % 50 == 0)
        card.SetField(PF_STATE, "D");
    return card;
}

struct Search {
    const char* what;
    std::string keyword;
};

// A fixed seed makes every fill of the same size produce the same cards, and a larger fill starts
// with the cards of a smaller one.
void fill(CPersCardList& list, int cards) {
    std::mt19937 random(20110325);
    for (int i = 0; i < cards; ++i) {
        // One card in twenty copies an earlier one, so every criterion has groups.
        if (i > 0 && random() % 20 == 0)
            list.Add(*list.GetAt(static_cast<int>(random() % list.GetCount())));
        else
            list.Add(makeCard(random, i));
    }
}

cardsearch::SameCardCriteria allSeven() {
    cardsearch::SameCardCriteria all;
    // All seven flags, matching the seven single criteria that main runs one at a time.
    all.name = all.mobile = all.email = all.im = all.company = all.homePhone = all.idNumber = true;
    return all;
}

cardsearch::SameCardCriteria nameAndCompany() {
    cardsearch::SameCardCriteria c;
    c.name = c.company = true;
    return c;
}

// The commands whose work used to grow with the square of the cards, timed
// over one collection of the given size.
struct Scaled {
    // The labels follow the slots of ms: the two duplicate searches, then the two colleague
    // searches.
    static constexpr const char* kWhat[] = {"duplicates, all seven", "duplicates, name+company",
                                            "all colleagues, all selected",
                                            "all colleagues, every other"};
    std::array<double, 4> ms{};
};

// Builds its own list of the given size, so the 100,000 and largest runs do not share data.
Scaled scaled(int cards) {
    Scaled out;
    CPersCardList list;
    fill(list, cards);
    auto t = Clock::now();
    cardsearch::findSameCards(list, allSeven());
    out.ms[0] = msSince(t);
    t = Clock::now();
    cardsearch::findSameCards(list, nameAndCompany());
    out.ms[1] = msSince(t);
    // Every card selected, each with a company of its own.
    std::vector<CPersCard> selected;
    selected.reserve(static_cast<size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        CPersCard& card = *list.GetAt(i);
        // Companies are rewritten in place after the duplicate searches are timed; with the serial
        // appended each company is unique, so no two cards are colleagues through a shared name.
        card.SetField(PF_COMPANY, std::string(kCompanies[i % std::size(kCompanies)]) + "分公司" +
                                      std::to_string(i));
        selected.push_back(card);
    }
    // The clock starts before the index is built, so ms[slot] holds indexing plus marking, and
    // indexMs shows the indexing share.
    auto colleagues = [&](size_t slot, const char* what) {
        const auto start = Clock::now();
        const cardsearch::ColleagueSearch search(selected);
        const double indexMs = msSince(start);
        const int found = cardsearch::markLastSearch<CPersCard>(
            list, [&search](const CPersCard& c) { return search.found(c); });
        out.ms[slot] = msSince(start);
        std::printf("  %d cards, %s selected: %d colleagues found; the selection indexed in "
                    "%.1f ms\n",
                    cards, what, found, indexMs);
    };
    colleagues(2, "all");
    // Half the cards selected: the others are found by containment alone.
    for (size_t i = 0, j = 0; i < selected.size(); i += 2)
        selected[j++] = selected[i];
    selected.resize((selected.size() + 1) / 2);
    colleagues(3, "every other card");
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // The largest collection of the growth lines; smaller on a machine short of memory.
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    CPersCardList list;
    fill(list, 100000);
    // hardware_concurrency may report 0 when unknown; the max shows at least 1.
    std::printf("%d personal cards, %u cores\n", list.GetCount(),
                std::max(1u, std::thread::hardware_concurrency()));

    const Search searches[] = {
        {"Chinese word", "展会"},
        {"ASCII word", "follow"},
        {"digits", "1381234"},
        {"name", "王秀英"},
    };
    // The quick search takes at most this share of one core's memmem scan.
    constexpr double kQuickGoal = 0.10;
    std::printf("Quick search (all fields) vs one-core memmem over the same field bytes; goal: "
                "ratio <= %.2f\n",
                kQuickGoal);
    bool quickOk = true;
    for (const Search& s : searches) {
        // Best of five runs each, so a neighbour's burst does not decide.
        double scanMs = 1e9, oneCoreMs = 1e9, quickMs = 1e9;
        int scanned = 0, oneCore = 0, found = 0;
        for (int run = 0; run < 5; ++run) {
            auto t = Clock::now();
            scanned = 0;
            // The baseline scan: memmem, a GNU C library function, compares the raw field bytes,
            // and the break counts a card once however many of its fields match.
            for (int i = 0; i < list.GetCount(); ++i) {
                const CPersCard& card = *list.GetAt(i);
                for (int f = 0; f < CPersCard::kFieldCount; ++f) {
                    const std::string_view field = card.GetField(f);
                    if (memmem(field.data(), field.size(), s.keyword.data(), s.keyword.size())) {
                        ++scanned;
                        break;
                    }
                }
            }
            scanMs = std::min(scanMs, msSince(t));

            t = Clock::now();
            oneCore = 0;
            for (int i = 0; i < list.GetCount(); ++i)
                oneCore += list.GetAt(i)->MatchKeyword(s.keyword, 0);
            oneCoreMs = std::min(oneCoreMs, msSince(t));

            t = Clock::now();
            const std::string& k = s.keyword;
            found = cardsearch::markLastSearch<CPersCard>(
                list, [&k](const CPersCard& c) { return c.MatchKeyword(k, 0) == 1; });
            quickMs = std::min(quickMs, msSince(t));
        }
        // The ratio is taken against the memmem scan, not the one-core MatchKeyword loop: a scan
        // of 200 ms allows the quick search 20 ms.
        const double ratio = quickMs / scanMs;
        quickOk = quickOk && ratio <= kQuickGoal;
        std::printf("  %-13s memmem %6.1f ms (%5d) | MatchKeyword one core %6.1f ms (%5d) | quick "
                    "search %6.1f ms (%5d found outside the bin) | ratio %.2f %s\n",
                    s.what, scanMs, scanned, oneCoreMs, oneCore, quickMs, found, ratio,
                    ratio <= kQuickGoal ? "ok" : "OVER");
    }

    struct Criterion {
        const char* what;
        // A pointer to member lets one loop switch on each flag by itself.
        bool cardsearch::SameCardCriteria::*flag;
    };
    const Criterion criteria[] = {
        {"name", &cardsearch::SameCardCriteria::name},
        {"mobile", &cardsearch::SameCardCriteria::mobile},
        {"e-mail", &cardsearch::SameCardCriteria::email},
        {"IM", &cardsearch::SameCardCriteria::im},
        {"company name", &cardsearch::SameCardCriteria::company},
        {"home phone", &cardsearch::SameCardCriteria::homePhone},
        {"identity card", &cardsearch::SameCardCriteria::idNumber},
    };
    std::printf("Duplicate search, each criterion alone and all seven together; goals: under "
                "1000 ms, no step between progress calls over 200 ms\n");
    bool sameOk = true;
    // longest is the gap between consecutive progress calls, the first counted from the start; the
    // time after the last call is in ms but not in longest.
    auto runSame = [&](const char* what, const cardsearch::SameCardCriteria& c) {
        double longest = 0;
        auto last = Clock::now();
        auto t = last;
        const cardsearch::SameCardResult r = cardsearch::findSameCards(list, c, [&](int, int) {
            longest = std::max(longest, msSince(last));
            last = Clock::now();
        });
        const double ms = msSince(t);
        // A criterion passes only with both under 1000 ms in all and no gap between calls over 200
        // ms.
        const bool ok = ms < 1000 && longest <= 200;
        sameOk = sameOk && ok;
        std::printf("  %-22s %7.1f ms, longest step %6.1f ms, %5d groups, %6d cards %s\n", what, ms,
                    longest, r.groups, r.total, ok ? "ok" : "OVER");
    };
    for (const Criterion& c : criteria) {
        cardsearch::SameCardCriteria one;
        one.*(c.flag) = true;
        runSame(c.what, one);
    }
    runSame("all seven together", allSeven());
    runSame("name and company", nameAndCompany());

    std::printf("Growth with the number of cards; goals: under 1000 ms at 100,000, at most 10x "
                "that per 10x of the cards at %d\n",
                largest);
    bool growthOk = true;
    // Because fill is seeded the same, the first 100,000 cards of the large list are the small
    // list's cards.
    const Scaled small = scaled(100000), large = scaled(largest);
    const double factor = largest / 100000.0;
    for (size_t k = 0; k < small.ms.size(); ++k) {
        const double growth = large.ms[k] / small.ms[k];
        // The bound is the size ratio but never below 1: largest 1,000,000 gives factor 10 and
        // allows 10x; largest 50,000 gives 0.5, so the bound becomes 1.
        const bool ok = small.ms[k] < 1000 && growth <= std::max(1.0, factor);
        growthOk = growthOk && ok;
        std::printf("  %-30s %7.1f ms at 100,000, %8.1f ms at %d (%4.1fx) %s\n", Scaled::kWhat[k],
                    small.ms[k], large.ms[k], largest, growth, ok ? "ok" : "OVER");
    }

    std::printf("Quick search goal %s; duplicate search goals %s; growth goals %s\n",
                quickOk ? "met" : "NOT MET", sameOk ? "met" : "NOT MET",
                growthOk ? "met" : "NOT MET");
    // Exits with 0 even when a goal is not met; the outcome is only in the printed lines.
    return 0;
}
