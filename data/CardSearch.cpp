#include "data/CardSearch.h"

#include "Pallix/src/GbkText.h"
#include "data/DataHelpers.h"
#include "data/PhoneNumbers.h"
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

// A card's keys of each criterion, worked out once: a single text for the
// equality criteria, the distinct items, sorted, for the list criteria. No key
// means the criterion can never hold for the card.
struct CardKeys {
    std::array<std::vector<std::string>, kCriteria> keys;
};

bool isListCriterion(int c) {
    return c == Mobile || c == Email || c == IM || c == HomePhone;
}

// An address never holds a blank, so any blank or ";" ends one, whichever
// way the list was joined.
void addressKeys(std::string_view text, std::vector<std::string>& keys) {
    constexpr std::string_view kEnds = " \t\r\n;";
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of(kEnds, at), text.size());
        if (end > at)
            keys.push_back(gbk::toUpper(text.substr(at, end - at)));
        at = end + 1;
    }
}

// The "kind =address" accounts of an IM field.
void imKeys(std::string_view text, std::vector<std::string>& keys) {
    for (const std::string& item : imFieldAccounts(text))
        if (std::string key = imAccountKey(item); !key.empty())
            keys.push_back(std::move(key));
}

template <class Card>
void keysOf(const Card& card, const std::array<int, kCriteria>& fields,
            const std::vector<int>& used, CardKeys& out) {
    for (int c : used) {
        std::vector<std::string>& keys = out.keys[static_cast<size_t>(c)];
        keys.clear();
        const std::string_view text = card.GetField(fields[static_cast<size_t>(c)]);
        if (text.empty())
            continue;
        // An identity card compares by its digits; two texts without a digit
        // between them are not the same.
        auto addDigits = [&keys](std::string_view number) {
            std::string digits = filterChars(number, 1);
            if (!digits.empty())
                keys.push_back(std::move(digits));
        };
        if (c == Mobile || c == HomePhone) {
            // Numbers compare as they dial, "+86 138…" as "138…" and
            // "+86 10 …" as "010 …"; an extension is part of its number.
            readPhoneFieldNumbers(text, [&keys](std::string_view number) {
                if (std::string key = sameNumberKey(number); !key.empty())
                    keys.push_back(std::move(key));
            });
        } else if (c == IdNumber) {
            addDigits(text);
        } else if (c == Email) {
            addressKeys(text, keys);
        } else if (c == IM) {
            imKeys(text, keys);
        } else {
            keys.push_back(gbk::toUpper(text));
        }
        if (keys.size() > 1) {
            std::sort(keys.begin(), keys.end());
            keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        }
    }
}

bool shareKey(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Both sorted.
    auto x = a.begin(), y = b.begin();
    while (x != a.end() && y != b.end()) {
        const int order = x->compare(*y);
        if (order == 0)
            return true;
        if (order < 0)
            ++x;
        else
            ++y;
    }
    return false;
}

bool sameCards(const CardKeys& a, const CardKeys& b, const std::vector<int>& used) {
    for (int c : used) {
        const auto& ka = a.keys[static_cast<size_t>(c)];
        const auto& kb = b.keys[static_cast<size_t>(c)];
        if (ka.empty() || kb.empty() || !shareKey(ka, kb))
            return false;
    }
    return true;
}

uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

uint64_t hashOf(std::string_view text) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (char ch : text) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001b3ULL;
    }
    return mix(h);
}

// Two cards are duplicates exactly when they share a combined key: their one
// key of each equality criterion and one common item of each list criterion.
// The keys of a card are the combinations of its items, hashed; a card whose
// lists would give more combinations than this is "wide" and is compared with
// its candidates one by one instead.
constexpr size_t kMaxCombinations = 256;

// Calls each(hash) for every combination of the card's keys over the chosen
// criteria; false when the card has none or too many.
bool combinations(const CardKeys& card, const std::vector<int>& used,
                  const std::function<void(uint64_t)>& each) {
    size_t count = 1;
    for (int c : used) {
        count *= card.keys[static_cast<size_t>(c)].size();
        if (count == 0 || count > kMaxCombinations)
            return false;
    }
    std::vector<size_t> at(used.size(), 0);
    for (;;) {
        uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (size_t u = 0; u < used.size(); ++u)
            h = mix(h ^ hashOf(card.keys[static_cast<size_t>(used[u])][at[u]]));
        each(h);
        size_t u = used.size();
        for (; u > 0; --u) {
            if (++at[u - 1] < card.keys[static_cast<size_t>(used[u - 1])].size())
                break;
            at[u - 1] = 0;
        }
        if (u == 0)
            return true;
    }
}

struct Posting {
    uint64_t key;
    int pos;
    bool operator<(const Posting& o) const { return key != o.key ? key < o.key : pos < o.pos; }
};

template <class Card>
SameCardResult findSame(CCardList<Card>& list, const SameCardCriteria& criteria,
                        const SameCardFields& f, const SameCardProgress& progress) {
    constexpr int stateField = stateFieldOf<Card>();
    const std::array<int, kCriteria> fields{f.name,    f.mobile,    f.email,   f.im,
                                            f.company, f.homePhone, f.idNumber};
    const std::array<bool, kCriteria> chosen{criteria.name,    criteria.mobile,  criteria.email,
                                             criteria.im,      criteria.company, criteria.homePhone,
                                             criteria.idNumber};
    // The equality criteria first: the combinations vary the list items last.
    std::vector<int> used;
    for (int pass = 0; pass < 2; ++pass)
        for (int c = 0; c < kCriteria; ++c)
            if (chosen[static_cast<size_t>(c)] && fields[static_cast<size_t>(c)] >= 0 &&
                isListCriterion(c) == (pass == 1))
                used.push_back(c);

    std::vector<Card*> cards = cardsOf(list);
    const int n = static_cast<int>(cards.size());
    // Four passes over the cards: read the keys, index them, group, mark.
    constexpr int kChunk = 4096;

    // Clear the old result and read every card's keys and their combinations,
    // a chunk at a time on all cores.
    std::vector<CardKeys> keys(cards.size());
    std::vector<char> deleted(cards.size(), 0), wide(cards.size(), 0);
    std::vector<std::vector<uint64_t>> combined(cards.size());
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
                if (used.empty())
                    continue;
                keysOf(card, fields, used, keys[i]);
                bool none = false;
                for (int c : used)
                    none = none || keys[i].keys[static_cast<size_t>(c)].empty();
                if (none)
                    continue;
                std::vector<uint64_t>& mine = combined[i];
                wide[i] =
                    combinations(keys[i], used, [&mine](uint64_t h) { mine.push_back(h); }) ? 0 : 1;
                if (wide[i])
                    mine.clear();
                std::sort(mine.begin(), mine.end());
                mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
            }
        });
    }

    // Every (combination, card position) pair sorted: the cards sharing a
    // combination are one run of it, and every two of them are duplicates.
    // Each card then finds the runs of its combinations by position.
    std::vector<Posting> postings;
    std::vector<uint32_t> runEnd, cardRuns, cardRunsFrom(cards.size() + 1, 0);
    size_t wideCount = 0;
    {
        size_t size = 0;
        for (size_t i = 0; i < cards.size(); ++i) {
            size += combined[i].size();
            cardRunsFrom[i + 1] = static_cast<uint32_t>(size);
            wideCount += wide[i];
        }
        postings.reserve(size);
        for (int i = 0; i < n; ++i) {
            for (uint64_t h : combined[static_cast<size_t>(i)])
                postings.push_back({h, i});
            std::vector<uint64_t>().swap(combined[static_cast<size_t>(i)]);
        }
        std::sort(postings.begin(), postings.end());
        runEnd.assign(postings.size(), 0);
        cardRuns.assign(postings.size(), 0);
        std::vector<uint32_t> fill(cardRunsFrom.begin(), cardRunsFrom.end() - 1);
        for (size_t head = 0, x = 0; x < postings.size(); ++x) {
            if (postings[x].key != postings[head].key)
                head = x;
            if (x + 1 == postings.size() || postings[x + 1].key != postings[head].key)
                runEnd[head] = static_cast<uint32_t>(x + 1);
            cardRuns[fill[static_cast<size_t>(postings[x].pos)]++] = static_cast<uint32_t>(head);
        }
    }
    // Wide cards are found through their first criterion's keys alone: the
    // index of every card with keys by those, and the same of the wide cards.
    std::vector<Posting> coarse, coarseWide;
    auto coarseKeys = [&](size_t i, std::vector<Posting>& into) {
        for (const std::string& k : keys[i].keys[static_cast<size_t>(used.front())])
            into.push_back({hashOf(k), static_cast<int>(i)});
    };
    if (wideCount > 0) {
        for (size_t i = 0; i < cards.size(); ++i) {
            if (cardRunsFrom[i] == cardRunsFrom[i + 1] && !wide[i])
                continue;
            coarseKeys(i, coarse);
            if (wide[i])
                coarseKeys(i, coarseWide);
        }
        std::sort(coarse.begin(), coarse.end());
        std::sort(coarseWide.begin(), coarseWide.end());
    }

    SameCardResult result;
    std::vector<char> grouped(cards.size(), 0);
    // A run once walked has grouped every later card in it: no card in it
    // can lead a group through it again.
    std::vector<char> walked(postings.size(), 0);
    for (int i = 0; i < n; ++i) {
        const size_t me = static_cast<size_t>(i);
        const bool passedOver = grouped[me] || deleted[me];
        if (progress)
            progress(i, passedOver ? -1 : n - i - 1);
        const bool indexed = cardRunsFrom[me] != cardRunsFrom[me + 1];
        if (passedOver || (!indexed && !wide[me]))
            continue;
        bool partner = false;
        auto take = [&](int j) {
            const size_t other = static_cast<size_t>(j);
            if (j <= i || grouped[other])
                return true;
            if (!sameCards(keys[me], keys[other], used))
                return false;
            grouped[other] = 1;
            ++result.total;
            partner = true;
            return true;
        };
        for (uint32_t r = cardRunsFrom[me]; r < cardRunsFrom[me + 1]; ++r) {
            const uint32_t head = cardRuns[r];
            if (walked[head])
                continue;
            // Only a clash of two combinations' hashes leaves a card of the
            // run unmatched; the run then stays open for that card.
            bool all = true;
            for (uint32_t x = head; x < runEnd[head]; ++x)
                all = take(postings[x].pos) && all;
            walked[head] = all ? 1 : 0;
        }
        if (wideCount > 0) {
            // A wide card meets every card sharing one of its first keys, a
            // card of few combinations only the wide ones.
            const std::vector<Posting>& index = wide[me] ? coarse : coarseWide;
            for (const std::string& k : keys[me].keys[static_cast<size_t>(used.front())]) {
                const auto [from, to] = std::equal_range(
                    index.begin(), index.end(), Posting{hashOf(k), 0},
                    [](const Posting& a, const Posting& b) { return a.key < b.key; });
                for (auto p = from; p != to; ++p)
                    take(p->pos);
            }
        }
        if (partner) {
            grouped[me] = 1;
            ++result.groups;
            ++result.total;
        }
    }

    for (int i = 0; i < n; ++i) {
        if (!grouped[static_cast<size_t>(i)])
            continue;
        Card& card = *cards[static_cast<size_t>(i)];
        card.SetMark(1);
        card.SetField(stateField, std::string(card.GetField(stateField)) + "S");
    }
    return result;
}

} // namespace

SameCardResult findSameCards(CPersCardList& list, const SameCardCriteria& criteria,
                             const SameCardProgress& progress) {
    return findSame<CPersCard>(list, criteria, kPersSame, progress);
}

SameCardResult findSameCards(CUnitCardList& list, const SameCardCriteria& criteria,
                             const SameCardProgress& progress) {
    return findSame<CUnitCard>(list, criteria, kUnitSame, progress);
}

bool birthdayInRange(std::string_view birthdayField, const BirthdayRange& range) {
    if (birthdayField.empty())
        return false;
    int sy = 0, sm = 0, sd = 0, ly = 0, lm = 0, ld = 0;
    parseBirthdayText(birthdayField, sy, sm, sd, ly, lm, ld);
    int m = sm, d = sd;
    // A part the text does not give counts as 0: a card with only a solar
    // date has no lunar month.
    if (range.lunar) {
        m = lm;
        d = ld;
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

namespace {

constexpr uint64_t kBase = 0x100000001b3ULL;

// Hashes of every prefix of text: the hash of text[i, i + n) is
// prefix[i + n] - prefix[i] * powers[n].
void prefixHashes(std::string_view text, std::vector<uint64_t>& prefix) {
    prefix.resize(text.size() + 1);
    prefix[0] = 0;
    for (size_t i = 0; i < text.size(); ++i)
        prefix[i + 1] = prefix[i] * kBase + static_cast<unsigned char>(text[i]) + 1;
}

uint64_t headOf(std::string_view text) {
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = head << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
    return head;
}

size_t nextStart(std::string_view text, size_t i) {
    return i + gbk::stepAt(text, i);
}

} // namespace

TextContainment::TextContainment(std::vector<std::string> texts) {
    size_t slots = 16;
    while (slots < 2 * texts.size())
        slots *= 2;
    m_slots.assign(slots, 0);
    m_starts.push_back(0);
    // Each distinct text once, found again by its hash.
    std::vector<uint64_t> prefix;
    size_t longest = 0;
    for (const std::string& t : texts) {
        if (t.empty())
            continue;
        prefixHashes(t, prefix);
        const uint64_t h = prefix.back();
        size_t at = mix(h) & (slots - 1);
        bool held = false;
        for (; m_slots[at] != 0; at = (at + 1) & (slots - 1)) {
            const size_t k = m_slots[at] - 1;
            if (m_textHashes[k] == h && text(k) == t) {
                held = true;
                break;
            }
        }
        if (held)
            continue;
        m_slots[at] = static_cast<uint32_t>(m_textHashes.size() + 1);
        m_textHashes.push_back(h);
        m_buffer += t;
        m_starts.push_back(m_buffer.size());
        m_lengths.push_back(t.size());
        longest = std::max(longest, t.size());
    }
    std::sort(m_lengths.begin(), m_lengths.end());
    m_lengths.erase(std::unique(m_lengths.begin(), m_lengths.end()), m_lengths.end());
    m_powers.resize(longest + 1);
    m_powers[0] = 1;
    for (size_t i = 1; i <= longest; ++i)
        m_powers[i] = m_powers[i - 1] * kBase;
}

void TextContainment::buildSuffixes() const {
    for (size_t t = 0; t + 1 < m_starts.size(); ++t) {
        const std::string_view mine = text(t);
        for (size_t i = 0; i < mine.size(); i = nextStart(mine, i))
            m_suffixes.push_back({headOf(mine.substr(i)), m_starts[t] + i, m_starts[t + 1]});
    }
    // By the first eight bytes, then the runs alike in those from the ninth on.
    std::sort(m_suffixes.begin(), m_suffixes.end(),
              [](const Suffix& a, const Suffix& b) { return a.head < b.head; });
    const char* base = m_buffer.data();
    auto rest = [base](const Suffix& s) {
        const size_t length = s.end - s.begin;
        return length <= 8 ? std::string_view() : std::string_view(base + s.begin + 8, length - 8);
    };
    for (auto from = m_suffixes.begin(); from != m_suffixes.end();) {
        auto to = std::find_if(from, m_suffixes.end(),
                               [head = from->head](const Suffix& s) { return s.head != head; });
        if (to - from > 1)
            std::sort(from, to, [&rest](const Suffix& a, const Suffix& b) {
                const size_t la = a.end - a.begin, lb = b.end - b.begin;
                if (la <= 8 || lb <= 8)
                    return la < lb;
                return rest(a) < rest(b);
            });
        from = to;
    }
}

bool TextContainment::twoWay(std::string_view query) const {
    return !query.empty() && m_starts.size() > 1 && (someTextIn(query) || inSomeText(query));
}

bool TextContainment::holds(std::string_view query) const {
    if (query.empty())
        return false;
    uint64_t h = 0;
    for (char c : query)
        h = h * kBase + static_cast<unsigned char>(c) + 1;
    for (size_t at = mix(h) & (m_slots.size() - 1); m_slots[at] != 0;
         at = (at + 1) & (m_slots.size() - 1)) {
        const size_t t = m_slots[at] - 1;
        if (m_textHashes[t] == h && text(t) == query)
            return true;
    }
    return false;
}

bool TextContainment::someTextIn(std::string_view query) const {
    thread_local std::vector<uint64_t> prefix;
    prefixHashes(query, prefix);
    for (size_t i = 0; i < query.size(); i = nextStart(query, i)) {
        for (size_t length : m_lengths) {
            if (length > query.size() - i)
                break;
            const uint64_t h = prefix[i + length] - prefix[i] * m_powers[length];
            for (size_t at = mix(h) & (m_slots.size() - 1); m_slots[at] != 0;
                 at = (at + 1) & (m_slots.size() - 1)) {
                const size_t t = m_slots[at] - 1;
                if (m_textHashes[t] == h && query.substr(i, length) == text(t))
                    return true;
            }
        }
    }
    return false;
}

bool TextContainment::inSomeText(std::string_view query) const {
    std::call_once(*m_suffixesBuilt, [this] { buildSuffixes(); });
    // The least suffix not below the query starts with it, if any does.
    const uint64_t head = headOf(query);
    const char* base = m_buffer.data();
    auto suffix = [base](const Suffix& s) {
        return std::string_view(base + s.begin, s.end - s.begin);
    };
    const auto at = std::lower_bound(m_suffixes.begin(), m_suffixes.end(), query,
                                     [&](const Suffix& s, std::string_view q) {
                                         return s.head != head ? s.head < head : suffix(s) < q;
                                     });
    return at != m_suffixes.end() && suffix(*at).starts_with(query);
}

namespace {

std::string keywordForm(std::string_view text) {
    return gbk::toUpper(gbk::trim(text));
}

std::vector<std::string> selectedCompanies(const std::vector<CPersCard>& selected,
                                           std::vector<std::string>& colleagueNames) {
    std::vector<std::string> companies;
    for (const CPersCard& s : selected) {
        companies.push_back(std::string(s.GetField(PF_COMPANY)));
        companies.push_back(std::string(s.GetField(PF_OTHER_TITLES)));
        colleagueTexts(s.GetField(PF_HIS_RELATIONS), companies, colleagueNames);
    }
    for (std::string& t : companies)
        t = keywordForm(t);
    for (std::string& n : colleagueNames)
        n = keywordForm(n);
    return companies;
}

// The selected cards' fields as they are kept, upper-cased.
std::vector<std::string> selectedFields(const std::vector<CPersCard>& selected,
                                        std::initializer_list<int> fields) {
    std::vector<std::string> texts;
    for (const CPersCard& s : selected)
        for (int f : fields)
            texts.push_back(gbk::toUpper(s.GetField(f)));
    return texts;
}

} // namespace

// The indexes of a large selection are built side by side.
ColleagueSearch::ColleagueSearch(const std::vector<CPersCard>& selected)
    : ColleagueSearch(
          selected,
          std::async(
              std::launch::async,
              [&selected] {
                  return TextContainment(selectedFields(selected, {PF_COMPANY, PF_OTHER_TITLES}));
              }),
          std::async(std::launch::async, [&selected] {
              return TextContainment(selectedFields(selected, {PF_NAME, PF_ALIAS}));
          })) {
}

ColleagueSearch::ColleagueSearch(const std::vector<CPersCard>& selected,
                                 std::future<TextContainment> fields,
                                 std::future<TextContainment> names)
    : m_companies(selectedCompanies(selected, m_names)), m_colleagueNames(std::move(m_names)),
      m_selectedFields(fields.get()), m_selectedNames(names.get()) {
}

bool ColleagueSearch::found(const CPersCard& card) const {
    // A company text in either direction of containment, a colleague's name
    // or alias by equality; the keyword side trimmed, the field side as kept.
    for (int f : {PF_COMPANY, PF_OTHER_TITLES})
        if (m_companies.twoWay(gbk::toUpper(card.GetField(f))))
            return true;
    for (int f : {PF_NAME, PF_ALIAS})
        if (m_colleagueNames.holds(gbk::toUpper(card.GetField(f))))
            return true;
    // The other way round: this card's own circle names a selected card or
    // its company.
    std::vector<std::string> ownCompanies, ownColleagues;
    colleagueTexts(card.GetField(PF_HIS_RELATIONS), ownCompanies, ownColleagues);
    for (const std::string& t : ownCompanies)
        if (m_selectedFields.twoWay(keywordForm(t)))
            return true;
    for (const std::string& n : ownColleagues)
        if (m_selectedNames.holds(keywordForm(n)))
            return true;
    return false;
}

} // namespace cardsearch
