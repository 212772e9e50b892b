// Quick search and duplicate search over 100,000 generated personal cards.
// The quick search (the last-search marks over every card, spread over the
// cores) is set against a one-core memmem scan of the same field bytes; the
// duplicate search runs once for each criterion, and the longest stretch
// between two progress calls is what the window would wait at most.
#include "data/CardList.h"
#include "data/CardSearch.h"
#include "data/ValueList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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

std::string digits(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + random() % 10);
    return out;
}

template <class T, size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
    return items[random() % N];
}

CPersCard makeCard(std::mt19937& random, int serial) {
    CPersCard card;
    card.SetField(PF_NAME, std::string(pick(random, kSurnames)) + pick(random, kGiven) +
                               pick(random, kGiven));
    card.SetField(PF_COMPANY,
                  std::string(pick(random, kCompanies)) + std::to_string(random() % 5000));
    card.SetField(PF_CARD_ADDRESS, "中山路" + std::to_string(1 + random() % 300) + "号");
    CValueList phones, mobiles, mails, im;
    phones.Add("010-" + digits(random, 8));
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
    if (random() % 50 == 0)
        card.SetField(PF_STATE, "D");
    return card;
}

struct Search {
    const char* what;
    std::string keyword;
};

} // namespace

int main() {
    const int cards = 100000;
    std::mt19937 random(20110325);
    CPersCardList list;
    for (int i = 0; i < cards; ++i) {
        // One card in twenty copies an earlier one, so every criterion has groups.
        if (i > 0 && random() % 20 == 0)
            list.Add(*list.GetAt(static_cast<int>(random() % list.GetCount())));
        else
            list.Add(makeCard(random, i));
    }
    std::printf("%d personal cards, %u cores\n", list.GetCount(),
                std::max(1u, std::thread::hardware_concurrency()));

    const Search searches[] = {
        {"Chinese word", "展会"},
        {"ASCII word", "follow"},
        {"digits", "1381234"},
        {"name", "王秀英"},
    };
    std::printf("Quick search (all fields) vs one-core memmem over the same field bytes; goal: "
                "ratio <= 0.50\n");
    bool quickOk = true;
    for (const Search& s : searches) {
        // Best of five runs each, so a neighbour's burst does not decide.
        double scanMs = 1e9, oneCoreMs = 1e9, quickMs = 1e9;
        int scanned = 0, oneCore = 0, found = 0;
        for (int run = 0; run < 5; ++run) {
            auto t = Clock::now();
            scanned = 0;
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
        const double ratio = quickMs / scanMs;
        quickOk = quickOk && ratio <= 0.5;
        std::printf("  %-13s memmem %6.1f ms (%5d) | MatchKeyword one core %6.1f ms (%5d) | quick "
                    "search %6.1f ms (%5d found outside the bin) | ratio %.2f %s\n",
                    s.what, scanMs, scanned, oneCoreMs, oneCore, quickMs, found, ratio,
                    ratio <= 0.5 ? "ok" : "OVER");
    }

    struct Criterion {
        const char* what;
        bool cardsearch::SameCardCriteria::*flag;
        bool equality;
    };
    const Criterion criteria[] = {
        {"name", &cardsearch::SameCardCriteria::name, true},
        {"mobile", &cardsearch::SameCardCriteria::mobile, true},
        {"e-mail", &cardsearch::SameCardCriteria::email, true},
        {"IM", &cardsearch::SameCardCriteria::im, true},
        {"company name", &cardsearch::SameCardCriteria::company, true},
        {"home phone", &cardsearch::SameCardCriteria::homePhone, true},
        {"identity card", &cardsearch::SameCardCriteria::idNumber, true},
    };
    std::printf("Duplicate search, one criterion each; goals: under 1000 ms, no step between "
                "progress calls over 200 ms\n");
    bool sameOk = true;
    // The goals hold for each criterion alone; the combinations are printed
    // for comparison.
    auto runSame = [&](const char* what, const cardsearch::SameCardCriteria& c, bool goal) {
        double longest = 0;
        auto last = Clock::now();
        auto t = last;
        const cardsearch::SameCardResult r = cardsearch::findSameCards(list, c, [&](int, int) {
            longest = std::max(longest, msSince(last));
            last = Clock::now();
        });
        const double ms = msSince(t);
        const bool ok = ms < 1000 && longest <= 200;
        sameOk = sameOk && (ok || !goal);
        std::printf("  %-22s %7.1f ms, longest step %6.1f ms, %5d groups, %6d cards %s\n", what, ms,
                    longest, r.groups, r.total,
                    !goal ? "(no goal)"
                    : ok  ? "ok"
                          : "OVER");
    };
    for (const Criterion& c : criteria) {
        cardsearch::SameCardCriteria one;
        one.*(c.flag) = true;
        runSame(c.what, one, c.equality);
    }
    cardsearch::SameCardCriteria all;
    all.name = all.mobile = all.email = all.im = all.company = all.homePhone = all.idNumber = true;
    runSame("all seven together", all, false);
    cardsearch::SameCardCriteria nameCompany;
    nameCompany.name = nameCompany.company = true;
    runSame("name and company", nameCompany, false);

    std::printf("Quick search goal %s; duplicate search goals %s\n", quickOk ? "met" : "NOT MET",
                sameOk ? "met" : "NOT MET");
    return 0;
}
