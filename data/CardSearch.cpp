#include "data/CardSearch.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/LunarCalendar.h"
#include "data/ValueList.h"

#include <algorithm>
#include <array>
#include <thread>

namespace cardsearch {

void parallelFor(size_t count, const std::function<void(size_t, size_t)>& work) {
    // Below this many cards a thread costs more than it saves.
    constexpr size_t kMinPiece = 4096;
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t pieces = std::min(cores, std::max<size_t>(1, count / kMinPiece));
    if (pieces <= 1) {
        work(0, count);
        return;
    }
    std::vector<std::jthread> threads;
    threads.reserve(pieces - 1);
    const size_t size = (count + pieces - 1) / pieces;
    for (size_t p = 1; p < pieces; ++p) {
        const size_t begin = std::min(count, p * size);
        const size_t end = std::min(count, begin + size);
        threads.emplace_back([&work, begin, end] { work(begin, end); });
    }
    work(0, std::min(count, size));
}

bool clearSearchLetter(std::string& state) {
    std::erase(state, 'S');
    return state.find('D') != std::string::npos;
}

namespace {

// The fields a criterion reads; -1 where the card kind has none.
struct SameCardFields {
    int name, mobile, email, im, company, homePhone, idNumber;
};
constexpr SameCardFields kPersSame{PF_NAME,    PF_MOBILE,     PF_EMAIL,    PF_IM,
                                   PF_COMPANY, PF_HOME_PHONE, PF_ID_NUMBER};
constexpr SameCardFields kUnitSame{UF_NAME, UF_MOBILE, UF_EMAIL, UF_IM, -1, -1, -1};

enum Criterion { Name, Mobile, Email, IM, Company, HomePhone, IdNumber, kCriteria };

// A card's key of each criterion, worked out once: a single text for the
// equality criteria, the distinct items for the list criteria. No key means
// the criterion can never hold for the card.
struct CardKeys {
    std::array<std::vector<std::string>, kCriteria> keys;
};

bool isListCriterion(int c) {
    return c == Mobile || c == Email || c == IM;
}

template <class Card>
void keysOf(const Card& card, const std::array<int, kCriteria>& fields,
            const std::array<bool, kCriteria>& chosen, CardKeys& out) {
    const CardSchema& schema = Card::Schema();
    for (int c = 0; c < kCriteria; ++c) {
        std::vector<std::string>& keys = out.keys[static_cast<size_t>(c)];
        keys.clear();
        const int f = fields[static_cast<size_t>(c)];
        if (!chosen[static_cast<size_t>(c)] || f < 0)
            continue;
        const std::string_view text = card.GetField(f);
        if (text.empty())
            continue;
        if (isListCriterion(c)) {
            // Each list is split with the code it is stored with.
            CValueList items;
            items.Parse(schema.fields[static_cast<size_t>(f)].listCode, text);
            std::string item;
            for (int k = 0; k < items.GetCount(); ++k) {
                items.GetAt(k, item);
                // Phone numbers compare by their digits, addresses ignoring case.
                std::string key = c == Mobile ? filterChars(item, 1) : gbk::toUpper(item);
                if (!key.empty() && std::find(keys.begin(), keys.end(), key) == keys.end())
                    keys.push_back(std::move(key));
            }
        } else if (c == HomePhone || c == IdNumber) {
            // Two numbers without a digit between them are not the same number.
            std::string digits = filterChars(text, 1);
            if (!digits.empty())
                keys.push_back(std::move(digits));
        } else {
            keys.push_back(gbk::toUpper(text));
        }
    }
}

bool shareKey(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    for (const std::string& x : b)
        if (std::find(a.begin(), a.end(), x) != a.end())
            return true;
    return false;
}

template <class Card>
SameCardResult findSame(CCardList<Card>& list, const SameCardCriteria& criteria,
                        const SameCardFields& f, const std::function<void(int, int)>& progress) {
    constexpr int stateField = stateFieldOf<Card>();
    const std::array<int, kCriteria> fields{f.name,    f.mobile,    f.email,   f.im,
                                            f.company, f.homePhone, f.idNumber};
    std::array<bool, kCriteria> chosen{criteria.name,    criteria.mobile,  criteria.email,
                                       criteria.im,      criteria.company, criteria.homePhone,
                                       criteria.idNumber};
    std::vector<int> used;
    for (int c = 0; c < kCriteria; ++c) {
        if (fields[static_cast<size_t>(c)] < 0)
            chosen[static_cast<size_t>(c)] = false;
        if (chosen[static_cast<size_t>(c)])
            used.push_back(c);
    }

    std::vector<Card*> cards = cardsOf(list);
    const int n = static_cast<int>(cards.size());
    // Four passes over the cards: read the keys, index them, group, mark.
    // Each pass reports every kChunk cards, so the caller can keep its window
    // alive between steps of bounded length.
    constexpr int kChunk = 4096;
    const int total = 4 * n;
    auto report = [&](int done) {
        if (progress)
            progress(done, total);
    };
    report(0);

    // Clear the old result and read every card's keys, a chunk at a time on all cores.
    std::vector<CardKeys> keys(cards.size());
    std::vector<char> deleted(cards.size(), 0);
    for (int from = 0; from < n; from += kChunk) {
        const size_t first = static_cast<size_t>(from);
        const size_t count = static_cast<size_t>(std::min(kChunk, n - from));
        parallelFor(count, [&](size_t begin, size_t end) {
            std::string state;
            for (size_t i = first + begin; i < first + end; ++i) {
                Card& card = *cards[i];
                card.SetMark(0);
                state.assign(card.GetField(stateField));
                deleted[i] = clearSearchLetter(state) ? 1 : 0;
                if (state.size() != card.GetField(stateField).size())
                    card.SetField(stateField, state);
                keysOf(card, fields, chosen, keys[i]);
            }
        });
        report(from + static_cast<int>(count));
    }

    // Per criterion, every (key, card position) pair sorted by key, then by
    // position: the cards sharing a key are one run of it. Sorted vectors
    // rather than a hash map of lists: a few large blocks instead of a small
    // allocation per key.
    struct Posting {
        std::string_view key;
        int pos;
        bool operator<(const Posting& o) const { return key != o.key ? key < o.key : pos < o.pos; }
    };
    std::array<std::vector<Posting>, kCriteria> index;
    for (size_t u = 0; u < used.size(); ++u) {
        const int c = used[u];
        auto& postings = index[static_cast<size_t>(c)];
        postings.reserve(cards.size());
        for (int i = 0; i < n; ++i)
            for (const std::string& k : keys[static_cast<size_t>(i)].keys[static_cast<size_t>(c)])
                postings.push_back({k, i});
        report(n + static_cast<int>(static_cast<size_t>(n) * u / used.size()));
        std::sort(postings.begin(), postings.end());
    }
    report(2 * n);
    auto run = [&index](int c, std::string_view key) {
        const auto& postings = index[static_cast<size_t>(c)];
        return std::equal_range(postings.begin(), postings.end(), Posting{key, 0},
                                [](const Posting& a, const Posting& b) { return a.key < b.key; });
    };

    SameCardResult result;
    std::vector<char> grouped(cards.size(), 0);
    std::vector<int> candidates;
    for (int i = 0; i < n; ++i) {
        if (i % kChunk == 0)
            report(2 * n + i);
        if (grouped[static_cast<size_t>(i)] || deleted[static_cast<size_t>(i)] || used.empty())
            continue;
        const CardKeys& mine = keys[static_cast<size_t>(i)];
        // The candidates come from the chosen criterion whose keys this card
        // shares with the fewest cards; the others are then checked.
        int best = -1;
        size_t bestSize = 0;
        for (int c : used) {
            size_t size = 0;
            for (const std::string& k : mine.keys[static_cast<size_t>(c)]) {
                const auto [from, to] = run(c, k);
                size += static_cast<size_t>(to - from);
            }
            if (best < 0 || size < bestSize) {
                best = c;
                bestSize = size;
            }
        }
        if (bestSize <= 1)
            continue;
        candidates.clear();
        for (const std::string& k : mine.keys[static_cast<size_t>(best)]) {
            const auto [from, to] = run(best, k);
            auto later =
                std::upper_bound(from, to, i, [](int v, const Posting& p) { return v < p.pos; });
            for (; later != to; ++later)
                candidates.push_back(later->pos);
        }
        if (mine.keys[static_cast<size_t>(best)].size() > 1) {
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        }
        bool partner = false;
        for (int j : candidates) {
            if (grouped[static_cast<size_t>(j)])
                continue;
            const CardKeys& other = keys[static_cast<size_t>(j)];
            bool same = true;
            for (int c : used) {
                const auto& a = mine.keys[static_cast<size_t>(c)];
                const auto& b = other.keys[static_cast<size_t>(c)];
                if (a.empty() || b.empty() || !shareKey(a, b)) {
                    same = false;
                    break;
                }
            }
            if (!same)
                continue;
            grouped[static_cast<size_t>(j)] = 1;
            ++result.total;
            partner = true;
        }
        if (partner) {
            grouped[static_cast<size_t>(i)] = 1;
            ++result.groups;
            ++result.total;
        }
    }

    for (int i = 0; i < n; ++i) {
        if (i % kChunk == 0)
            report(3 * n + i);
        if (!grouped[static_cast<size_t>(i)])
            continue;
        Card& card = *cards[static_cast<size_t>(i)];
        card.SetMark(1);
        card.SetField(stateField, std::string(card.GetField(stateField)) + "S");
    }
    report(total);
    return result;
}

} // namespace

SameCardResult findSameCards(CPersCardList& list, const SameCardCriteria& criteria,
                             const std::function<void(int, int)>& progress) {
    return findSame<CPersCard>(list, criteria, kPersSame, progress);
}

SameCardResult findSameCards(CUnitCardList& list, const SameCardCriteria& criteria,
                             const std::function<void(int, int)>& progress) {
    return findSame<CUnitCard>(list, criteria, kUnitSame, progress);
}

bool birthdayInRange(std::string_view birthdayField, const BirthdayRange& range) {
    if (birthdayField.empty())
        return false;
    int sy = 0, sm = 0, sd = 0, ly = 0, lm = 0, ld = 0;
    parseBirthdayText(birthdayField, sy, sm, sd, ly, lm, ld);
    int m = sm, d = sd;
    if (range.lunar) {
        m = lm;
        d = ld;
        // Only the solar date kept: its lunar date, where the tables reach.
        if (m == 0 && sy >= kLunarFirstYear && sy <= kLunarLastYear && sm >= 1 && sm <= 12 &&
            sd >= 1 && sd <= gregorianMonthLength(sy, sm)) {
            const LunarDate l = solarToLunar(sy, sm, sd);
            m = l.month;
            d = l.day;
        }
    }
    if (m <= 0 || m < range.startMonth || m > range.endMonth)
        return false;
    if (d <= 0)
        return true;
    if (range.startMonth == range.endMonth)
        return d >= range.startDay && d <= range.endDay;
    if (m == range.startMonth)
        return d >= range.startDay;
    if (m == range.endMonth)
        return d <= range.endDay;
    return true;
}

void colleagueTexts(std::string_view relationCircle, std::vector<std::string>& companyTexts,
                    std::vector<std::string>& colleagueNames) {
    if (relationCircle.empty())
        return;
    CValueList items;
    items.Parse(kListRecords, relationCircle);
    ValueFields fields;
    for (int i = 0; i < items.GetCount(); ++i) {
        items.GetFields(i, fields);
        const std::string& relation = fields[0];
        const std::string& name = fields[1];
        if (name.empty())
            continue;
        if (gbk::equalsNoCase(fields[2], "单位")) {
            if (gbk::contains(relation, "任职") || gbk::contains(relation, "工作"))
                companyTexts.push_back(name);
        } else if (gbk::contains(relation, "同事") || gbk::contains(relation, "共事")) {
            colleagueNames.push_back(name);
        }
    }
}

} // namespace cardsearch
