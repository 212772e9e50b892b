// The quick search's loop (MatchKeyword over every card) and the collection's
// Add, look-ups and removals on 100,000 generated personal cards, with a plain
// byte scan (memmem) over the same field bytes as the yardstick.
#include "data/CardList.h"
#include "data/DataHelpers.h"
#include "data/ValueList.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Returns the milliseconds elapsed on the steady clock since start, as a double so laps under a
// millisecond keep their fraction.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The name pools are small: every name is one of 20 surnames followed by one of 20 given names, so
// names repeat across 100,000 cards and the exact-name searches below find many cards each.
const char* const kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                 "徐", "孙", "马", "朱", "胡", "郭", "何", "高", "林", "罗"};
const char* const kGiven[] = {"伟", "芳", "娜", "秀英", "敏", "静", "丽", "强", "磊",   "军",
                              "洋", "勇", "艳", "杰",   "娟", "涛", "明", "超", "秀兰", "霞"};
const char* const kCompanies[] = {"北京华信科技有限公司", "上海东方贸易公司", "深圳创新电子",
                                  "广州南方物流",         "杭州西湖软件",     "成都天府投资"};
const char* const kPositions[] = {"总经理", "销售经理", "工程师", "会计", "主任", "Director"};
const char* const kCities[] = {"北京", "上海", "深圳", "广州", "杭州", "成都"};
// The notes mix Chinese and ASCII text, so the searches for "展会" and "follow" each hit only the
// cards that drew a matching note.
const char* const kNotes[] = {
    "2010年展会上认识,对我们的产品很感兴趣,下次拜访带样品。",
    "Met at the trade fair; follow up about the quotation.",
    "老同学,喜欢打羽毛球,生日前一周提醒。",
    "客户推荐,负责采购,电话联系比较方便。",
};

// Builds count random decimal digits, with random() % 10 mapping each draw to '0'..'9'; a count of
// zero gives an empty string.
std::string digits(std::mt19937& random, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + random() % 10);
    return out;
}

// Returns one element of a fixed array; N comes from the array's type, so the pools above need no
// separate length.
template <class T, size_t N>
const T& pick(std::mt19937& random, const T (&items)[N]) {
    return items[random() % N];
}

// Fills the list fields by joining one to three phones and mobiles and one or two mails with
// kListBlank into single field strings. serial keeps mail addresses distinct, e.g. serial 42 with
// two mails gives user42_0@... and user42_1@....
CPersCard makeCard(std::mt19937& random, int serial) {
    CPersCard card;
    card.SetField(PF_NAME, std::string(pick(random, kSurnames)) + pick(random, kGiven));
    card.SetField(PF_COMPANY, pick(random, kCompanies));
    card.SetField(PF_POSITION, pick(random, kPositions));
    card.SetField(PF_CITY, pick(random, kCities));
    card.SetField(PF_CARD_ADDRESS, std::string(pick(random, kCities)) + "市中山路" +
                                       std::to_string(1 + random() % 300) + "号");
    CValueList phones, mobiles, mails, im;
    for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i)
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
    card.SetField(PF_SEX, random() % 2 ? "1" : "2");
    card.SetField(PF_NOTES, pick(random, kNotes));
    card.SetField(PF_MY_CLASS, "客户 ;朋友");
    card.SetField(PF_ENTRY_DATE, "20110325");
    card.SetField(PF_CARD_ID, "LD-" + digits(random, 5));
    return card;
}

// Reads the second number of /proc/self/statm, the resident page count, and converts it to
// megabytes at 4096 bytes a page; a missing file or a failed parse gives 0.
double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * 4096.0 / 1e6;
}

// One row of the search table: a label, the keyword, and a scope number passed to MatchKeyword as
// it stands.
struct Search {
    const char* what;
    std::string keyword;
    int scope;
};

} // namespace

int main() {
    const int cards = 100000;
    // A fixed seed makes every run generate the same cards, so figures from separate runs can be
    // compared.
    std::mt19937 random(20110325);
    std::vector<CPersCard> source;
    // Reserving up front means push_back never reallocates while the 100,000 cards are generated.
    source.reserve(cards);
    for (int i = 0; i < cards; ++i)
        source.push_back(makeCard(random, i));

    CPersCardList list;
    // This first timed pass adds into a collection that has never held cards, so its figure
    // includes the collection's growth.
    auto t = Clock::now();
    for (const CPersCard& card : source)
        list.Add(card);
    const double firstAddMs = msSince(t);
    // Again into memory the process already holds, as a reload does.
    list.RemoveAll();
    t = Clock::now();
    for (const CPersCard& card : source)
        list.Add(card);
    const double addMs = msSince(t);

    // The pinyin search key that Add makes for every card, alone.
    t = Clock::now();
    // The key sizes are summed and printed, so every makeSearchKey result is used.
    size_t keyBytes = 0;
    for (const CPersCard& card : source)
        keyBytes += makeSearchKey(card.GetField(PF_NAME)).size();
    const double keyMs = msSince(t);

    // Totals the byte length of every field of every card in the collection, printed as the
    // megabytes of field text.
    size_t fieldBytes = 0;
    for (int i = 0; i < list.GetCount(); ++i)
        for (int f = 0; f < CPersCard::kFieldCount; ++f)
            fieldBytes += list.GetAt(i)->GetField(f).size();

    std::printf("%d personal cards, %.1f MB of field text\n", cards, fieldBytes / 1e6);
    std::printf("  resident memory with the source cards and the collection: %.0f MB\n",
                residentMB());
    std::printf("  Add of %d cards into fresh memory: %.1f ms\n", cards, firstAddMs);
    std::printf("  Add of %d cards into reused memory: %.1f ms (%.2f us a card), of which "
                "makeSearchKey %.1f ms "
                "(%zu key bytes)\n",
                cards, addMs, addMs * 1000 / cards, keyMs, keyBytes);

    // Each keyword below is run twice over the whole collection: through MatchKeyword with its
    // scope, then as a raw byte scan.
    const Search searches[] = {
        {"all fields, Chinese word", "展会", 0},
        {"all fields, ASCII word", "follow", 0},
        {"all fields, digits", "1381234", 0},
        {"card group, company", "华信", 1},
        {"name keys", "zhang", 10},
        {"mobiles", "1391", 15},
    };
    std::printf("  MatchKeyword over all cards (memmem over the same fields as baseline):\n");
    for (const Search& s : searches) {
        t = Clock::now();
        int found = 0;
        for (int i = 0; i < list.GetCount(); ++i)
            found += list.GetAt(i)->MatchKeyword(s.keyword, s.scope);
        const double matchMs = msSince(t);

        // The baseline scans the bytes of every field the default scope reads,
        // case-sensitive and with no digit or list handling.
        t = Clock::now();
        int scanned = 0;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CPersCard& card = *list.GetAt(i);
            for (int f = 0; f < CPersCard::kFieldCount; ++f) {
                const std::string_view field = card.GetField(f);
                // A card counts at most once: the scan stops at its first field holding the
                // keyword's bytes, so scanned and found both count cards.
                if (memmem(field.data(), field.size(), s.keyword.data(), s.keyword.size())) {
                    ++scanned;
                    break;
                }
            }
        }
        const double scanMs = msSince(t);
        std::printf("    %-26s scope %2d: %7.1f ms, %6d found | memmem %6.1f ms, %6d found\n",
                    s.what, s.scope, matchMs, found, scanMs, scanned);
    }

    // The numbers drawn run from the first card's uid to that uid plus 99,999; since FindByUID's
    // result is dereferenced at once, each drawn number must name a card in the list.
    const int firstNumber = list.GetAt(0)->GetUID();
    std::vector<int> numbers(cards);
    for (int i = 0; i < cards; ++i)
        numbers[i] = firstNumber + static_cast<int>(random() % cards);
    t = Clock::now();
    // sum is printed as a checksum so the look-ups' results are used.
    long long sum = 0;
    for (int n : numbers)
        sum += list.FindByUID(n)->GetUID();
    std::printf("  FindByUID x %d: %.1f ms (checksum %lld)\n", cards, msSince(t), sum);

    t = Clock::now();
    int namePos = 0, nameHits = 0;
    // The 100 names come from source cards 0, 997, 1994 and so on up to 98,703 (99 × 997), spread
    // over the whole list; each search starts at position 0.
    for (int k = 0; k < 100; ++k) {
        namePos = list.FindNextByName(source[k * 997].GetField(PF_NAME), 0, 1);
        // namePos >= 0 adds 1 for each search that found a card.
        nameHits += namePos >= 0;
    }
    std::printf("  FindNextByName (exact) x 100: %.1f ms (%d found)\n", msSince(t), nameHits);

    t = Clock::now();
    std::vector<unsigned> positions;
    // Collects into positions every card carrying the first source card's name and prints how many
    // there were.
    const int all = list.FindAllByName(source[0].GetField(PF_NAME), positions, 1);
    std::printf("  FindAllByName (exact): %.1f ms (%d cards)\n", msSince(t), all);

    t = Clock::now();
    int removed = 0;
    // Removes every second uid from the first, 50,000 calls, and removed sums what RemoveByUID
    // returns.
    for (int n = firstNumber; n < firstNumber + cards; n += 2)
        removed += list.RemoveByUID(n);
    // GetAt(0) may give null after the removals, so the print falls back to 0.
    const CPersCard* first = list.GetAt(0);
    std::printf("  RemoveByUID of %d cards, then GetAt: %.1f ms (first left: %d)\n", removed,
                msSince(t), first ? first->GetUID() : 0);
    return 0;
}
