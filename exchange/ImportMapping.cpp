#include "exchange/ImportMapping.h"

#include "Pallix/src/GbkText.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "data/PhoneNumbers.h"
#include "data/ValueList.h"
#include "exchange/ExchangeFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using T = ImportTarget;

constexpr ImportTarget kPersTargets[] = {
    {"个人姓名", PF_NAME, 1, T::Copy, {"姓名"}},
    {"移动电话", PF_MOBILE, 1, T::Group, {"灵通", "手机", "移动电话"}},
    {"固定电话", PF_PHONE, 1, T::Group, {"固定电话"}},
    {"传真", PF_FAX, 1, T::Group, {"传真"}},
    {"电子邮件", PF_EMAIL, 1, T::Group, {"MAIL", "邮件", "邮箱", "电子邮件"}},
    {"网站", PF_WEBSITE, 1, T::Group, {"WEB", "主页", "URL", "网站", "网址"}},
    {"即时通信", PF_IM, 1, T::Group, {"MSN", "QQ", "ICQ", "即时通信"}},
    {"家庭电话", PF_HOME_PHONE, 1, T::Copy, {"家庭电话"}},
    {"备注", PF_NOTES, 1, T::Copy, {"附录", "说明", "备注"}},
    {"生日", PF_BIRTHDAY, 1, T::Copy, {}},
    {"移动电话2", PF_MOBILE, 2, T::Group, {}},
    {"移动电话3", PF_MOBILE, 3, T::Group, {}},
    {"固定电话2", PF_PHONE, 2, T::Group, {}},
    {"固定电话3", PF_PHONE, 3, T::Group, {}},
    {"传真2", PF_FAX, 2, T::Group, {}},
    {"传真3", PF_FAX, 3, T::Group, {}},
    {"电子邮件2", PF_EMAIL, 2, T::Group, {}},
    {"电子邮件3", PF_EMAIL, 3, T::Group, {}},
    {"网站2", PF_WEBSITE, 2, T::Group, {}},
    {"网站3", PF_WEBSITE, 3, T::Group, {}},
    {"即时通信2", PF_IM, 2, T::Group, {}},
    {"即时通信3", PF_IM, 3, T::Group, {}},
    {"性别", PF_SEX, 1, T::Sex, {"性别"}},
    {"单位", PF_COMPANY, 1, T::Copy, {"单位"}},
    {"职务", PF_POSITION, 1, T::Copy, {"岗位", "职务"}},
    {"部门", PF_DEPARTMENT, 1, T::Copy, {"部门"}},
    {"职称", PF_TITLE, 1, T::Copy, {"职称"}},
    {"名片地址", PF_CARD_ADDRESS, 1, T::Copy, {"地址", "名片地址"}},
    {"名片邮编", PF_CARD_POSTCODE, 1, T::Copy, {"邮编", "名片邮编"}},
    {"其它头衔", PF_OTHER_TITLES, 1, T::Copy, {"头衔", "其它头衔"}},
    {"别名", PF_ALIAS, 1, T::Copy, {"曾用名", "别名"}},
    {"国家/地区", PF_COUNTRY, 1, T::Copy, {"国家"}},
    {"省份/州市", PF_PROVINCE, 1, T::Copy, {"省份"}},
    {"城市/区县", PF_CITY, 1, T::Copy, {"城市"}},
    {"家庭地址", PF_HOME_ADDRESS, 1, T::Copy, {"家庭地址"}},
    {"家庭邮编", PF_HOME_POSTCODE, 1, T::Copy, {"家庭邮编"}},
    {"身份证号", PF_ID_NUMBER, 1, T::Copy, {"号码", "证件号", "证件号码", "证件编号", "身份证"}},
    {"籍贯/出生地", PF_BIRTHPLACE, 1, T::Copy, {"籍贯", "出生地"}},
    {"其它隐私", PF_OTHER_PRIVATE, 1, T::Copy, {"爱好", "隐私", "其它隐私"}},
    {"我的关系", PF_MY_RELATION, 1, T::Copy, {"关系", "与己关系", "与自己关系", "我的关系"}},
    {"其它人脉", PF_OTHER_CONTACTS, 1, T::Copy, {"人脉", "其它人脉"}},
    {"尊称", PF_HONORIFIC, 1, T::Copy, {"尊称"}},
    {"网络名", PF_NET_NAME, 1, T::Copy, {"网名", "登录名", "网络名"}},
    {"UID", PF_CARD_ID, 1, T::Copy, {"UID", "个人UID"}},
};

constexpr ImportTarget kUnitTargets[] = {
    {"单位名称", UF_NAME, 1, T::Copy, {"名称"}},
    {"移动电话", UF_MOBILE, 1, T::Group, {"手机", "灵通", "移动电话"}},
    {"固定电话", UF_PHONE, 1, T::Group, {"电话", "固定电话"}},
    {"传真", UF_FAX, 1, T::Group, {"传真"}},
    {"电子邮件", UF_EMAIL, 1, T::Group, {"MAIL", "邮件", "邮箱", "电子邮件"}},
    {"网站", UF_WEBSITE, 1, T::Group, {"WEB", "主页", "URL", "网站", "网址"}},
    {"即时通信", UF_IM, 1, T::Group, {}},
    {"客服", UF_SERVICE_PHONE, 1, T::Copy, {"800", "客服"}},
    {"备注", UF_NOTES, 1, T::Copy, {"附录", "说明", "备注"}},
    {"移动电话2", UF_MOBILE, 2, T::Group, {}},
    {"移动电话3", UF_MOBILE, 3, T::Group, {}},
    {"固定电话2", UF_PHONE, 2, T::Group, {}},
    {"固定电话3", UF_PHONE, 3, T::Group, {}},
    {"传真2", UF_FAX, 2, T::Group, {}},
    {"传真3", UF_FAX, 3, T::Group, {}},
    {"电子邮件2", UF_EMAIL, 2, T::Group, {}},
    {"电子邮件3", UF_EMAIL, 3, T::Group, {}},
    {"网站2", UF_WEBSITE, 2, T::Group, {}},
    {"网站3", UF_WEBSITE, 3, T::Group, {}},
    {"即时通信2", UF_IM, 2, T::Group, {}},
    {"即时通信3", UF_IM, 3, T::Group, {}},
    {"简称", UF_SHORT_NAME, 1, T::Copy, {"简称"}},
    {"别名", UF_ALIAS, 1, T::Copy, {"曾用名", "别名"}},
    {"地址", UF_ADDRESS, 1, T::Copy, {"地址"}},
    {"邮编", UF_POSTCODE, 1, T::Copy, {"邮编"}},
    {"联系人", UF_CONTACT, 1, T::Copy, {"联系人"}},
    {"上级单位", UF_PARENT, 1, T::Copy, {"上级", "上级单位"}},
    {"部门", UF_DEPARTMENT, 1, T::Copy, {"部门"}},
    {"职务", UF_POSITION, 1, T::Copy, {"职务"}},
    {"国家/地区", UF_COUNTRY, 1, T::Copy, {"国家"}},
    {"省份/州市", UF_PROVINCE, 1, T::Copy, {"省份"}},
    {"城市/区县", UF_CITY, 1, T::Copy, {"城市"}},
    {"单位性质", UF_KIND, 1, T::Copy, {"性质"}},
    {"我的关系", UF_MY_RELATION, 1, T::Copy, {"客户类型", "我的关系"}},
    {"业务描述", UF_BUSINESS, 1, T::Copy, {"业务", "业务描述"}},
    {"UID", UF_CARD_ID, 1, T::Copy, {"UID"}},
};

// What differs between the two card kinds.
struct PersKind {
    using Card = CPersCard;
    using List = CPersCardList;
    static constexpr int nameField = PF_NAME, folderField = PF_FOLDER, entryField = PF_ENTRY_DATE,
                         modifiedField = PF_MODIFIED_DATE, sourceField = PF_SOURCE,
                         ownMarkField = PF_MY_RELATION;
    static const char* label(int field) { return g_persFields[field].caption; }
    static std::span<const ImportTarget> targets() { return kPersTargets; }
};

struct UnitKind {
    using Card = CUnitCard;
    using List = CUnitCardList;
    static constexpr int nameField = UF_NAME, folderField = UF_FOLDER, entryField = UF_ENTRY_DATE,
                         modifiedField = UF_MODIFIED_DATE, sourceField = UF_SOURCE,
                         ownMarkField = UF_MY_RELATION;
    static const char* label(int field) { return g_unitFields[field].caption; }
    static std::span<const ImportTarget> targets() { return kUnitTargets; }
};

// The names a column may carry to be this row's exactly: its own title, and
// for a whole field the label our exports write as the column heading.
template <class K>
bool isExactTitle(const ImportTarget& target, std::string_view title) {
    if (gbk::equalsNoCase(title, target.title))
        return true;
    return target.item == 1 && gbk::equalsNoCase(title, K::label(target.field));
}

template <class K>
std::vector<std::string> propose(const std::vector<std::string>& titles) {
    const auto targets = K::targets();
    std::vector<std::string> values(targets.size());
    std::vector<bool> exact(targets.size(), false);
    for (size_t r = 0; r < targets.size(); ++r) {
        for (const std::string& title : titles) {
            if (isExactTitle<K>(targets[r], title)) {
                values[r] = title;
                exact[r] = true;
                break;
            }
        }
    }
    for (const std::string& title : titles) {
        const std::string upper = gbk::toUpper(title);
        for (size_t r = 0; r < targets.size(); ++r) {
            if (exact[r])
                continue;
            for (const char* keyword : targets[r].keywords)
                if (keyword && gbk::contains(upper, keyword)) {
                    values[r] = upper;
                    break;
                }
        }
    }
    return values;
}

// A cell of a group that the blank-joined list would split wrongly: a blank
// inside it (one number written in groups, a "MSN =a" pair), or the " ;"
// form our export writes for several items.
bool needsListForm(std::string_view cell) {
    return gbk::trim(cell).find_first_of(" \t;") != std::string::npos;
}

// The office, fax, home and service phones hold numbers as typed, where a
// blank belongs to the number.
template <class K>
bool isNumberText(int field) {
    return std::ranges::count(K::Card::Schema().numberTextFields, field) > 0;
}

// The fields read for their numbers: the typed phone texts and the mobile
// list, whose items must read back as the cells' numbers.
template <class K>
bool holdsNumbers(int field) {
    return isNumberText<K>(field) || field == K::Card::Schema().mobileField;
}

std::string joined(const CValueList& items) {
    std::string text;
    items.Join(kListBlank, text);
    return text;
}

std::string joinedNumbers(const CValueList& items) {
    std::vector<std::string> numbers(static_cast<size_t>(items.GetCount()));
    for (int i = 0; i < items.GetCount(); ++i)
        items.GetAt(i, numbers[static_cast<size_t>(i)]);
    return joinPhoneNumbers(numbers);
}

// The items of an e-mail or web list as every window reads it (a blank, or
// ";" where the text holds one, parts them), or the accounts of an IM field.
template <class K>
std::vector<std::string> groupItems(int field, std::string_view text) {
    if (field == K::Card::Schema().imField)
        return imFieldAccounts(text);
    std::vector<std::string> items;
    readValueListItems(kListBlank, text, [&items](std::string_view item) {
        if (!item.empty())
            items.emplace_back(item);
    });
    return items;
}

// An e-mail, web or IM group: its columns' texts joined by blanks, as card
// holds them, wherever that reads back as the items of the cells one after
// the other ("a@x.com b@y.com" in one cell is two addresses, "MSN =a" one
// account); else, as when one cell is written "a;b" and the next "c", the
// list form of those items.
template <class K>
void keepOrListItems(const ImportRecord& record, const std::vector<int>& columns, int field,
                     typename K::Card& card) {
    const auto targets = K::targets();
    std::vector<std::string> items;
    for (size_t r = 0; r < targets.size() && r < columns.size(); ++r) {
        if (targets[r].field != field || targets[r].rule != ImportTarget::Group || columns[r] < 0)
            continue;
        for (std::string& item : groupItems<K>(field, record.cell(columns[r])))
            items.push_back(std::move(item));
    }
    if (groupItems<K>(field, card.GetField(field)) == items)
        return;
    CValueList list;
    for (const std::string& item : items)
        list.Add(item);
    card.SetField(field, joined(list));
}

// Fills card from one table row; false when the row has no name.
template <class K>
bool fillCard(const ImportRecord& record, const std::vector<int>& columns, typename K::Card& card,
              std::vector<int>& spaced) {
    const auto targets = K::targets();
    card.Clear();
    // The group fields of this row that need the list form: there
    // "+86 138 0013 8000" is one number, not four.
    spaced.clear();
    for (size_t r = 0; r < targets.size() && r < columns.size(); ++r) {
        const ImportTarget& t = targets[r];
        if (columns[r] < 0)
            continue;
        const std::string_view cell = record.cell(columns[r]);
        switch (t.rule) {
        case ImportTarget::Copy: card.SetField(t.field, cell); break;
        case ImportTarget::Sex: card.SetField(t.field, importSexOf(cell)); break;
        case ImportTarget::Group:
            if (t.item == 1)
                card.SetField(t.field, cell);
            else
                card.SetField(t.field,
                              std::string(card.GetField(t.field)) + " " + std::string(cell));
            if ((needsListForm(cell) || holdsNumbers<K>(t.field)) &&
                std::ranges::count(spaced, t.field) == 0)
                spaced.push_back(t.field);
            break;
        }
    }
    // Each group is one blank-separated list; a missing first item leaves
    // no leading blank. A group whose text would read as other items than
    // its cells hold is stored in the list form that keeps each item whole.
    for (const ImportTarget& t : targets)
        if (t.rule == ImportTarget::Group && t.item == 1)
            card.SetField(t.field, gbk::trim(card.GetField(t.field)));
    for (const int field : spaced) {
        if (!holdsNumbers<K>(field)) {
            keepOrListItems<K>(record, columns, field, card);
            continue;
        }
        CValueList items, cellItems;
        std::string item;
        for (size_t r = 0; r < targets.size() && r < columns.size(); ++r) {
            if (targets[r].field != field || targets[r].rule != ImportTarget::Group ||
                columns[r] < 0)
                continue;
            const std::string_view cell = record.cell(columns[r]);
            if (cell.find(';') == std::string_view::npos) {
                items.Add(cell);
                continue;
            }
            cellItems.Parse(kListBlank, cell);
            for (int i = 0; i < cellItems.GetCount(); ++i)
                if (cellItems.GetAt(i, item))
                    items.Add(item);
        }
        // The group as its columns wrote it ("010-1  010-3": a blank before
        // each later column's text, then trimmed) when it reads back as the
        // cells' numbers; else a number written with blanks would be read
        // as several, and the list form keeps each whole.
        if (holdsNumbers<K>(field)) {
            std::vector<std::string> numbers(static_cast<size_t>(items.GetCount()));
            for (int i = 0; i < items.GetCount(); ++i)
                items.GetAt(i, numbers[static_cast<size_t>(i)]);
            const std::string_view written = card.GetField(field);
            if (written.find(';') == std::string_view::npos && !written.starts_with('^') &&
                phoneFieldNumbers(written) == numbers)
                continue;
        }
        // A typed text keeps a lone number as typed; the mobile list keeps
        // the list form of one with blanks.
        card.SetField(field, isNumberText<K>(field)   ? joinedNumbers(items)
                             : holdsNumbers<K>(field) ? joinPhoneNumbers(items)
                                                      : joined(items));
    }
    return !card.GetField(K::nameField).empty();
}

// Rows are built in chunks of this many, each chunk by one thread.
constexpr int kRowsPerChunk = 4096;

// The cards of rows [begin, end), ready for the list, in row order; stops
// early when stop is set, leaving complete false.
template <class K>
struct BuiltChunk {
    std::vector<std::unique_ptr<typename K::Card>> cards;
    bool complete = false;
};

template <class K>
void buildChunk(const ImportTable& table, const std::vector<int>& columns, int begin, int end,
                const std::atomic<bool>& stop, BuiltChunk<K>& out) {
    std::vector<int> spaced;
    // Filled in place row after row; the list gets a copy whose text is
    // allocated at its final size, once.
    typename K::Card scratch;
    ImportRecord record;
    for (int row = begin; row < end; ++row) {
        if (stop.load(std::memory_order_relaxed))
            return;
        table.readRecord(row, record);
        if (!fillCard<K>(record, columns, scratch, spaced))
            continue;
        K::List::PrepareForAdd(scratch);
        out.cards.push_back(std::make_unique<typename K::Card>(scratch));
    }
    out.complete = true;
}

// How many threads build the cards of rows: one for a small table.
int buildThreads(int rows) {
    const int chunks = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    const int cores =
        static_cast<int>(std::min(std::max(1u, std::thread::hardware_concurrency()), 8u));
    return std::max(1, std::min(cores, chunks));
}

template <class K>
int build(const ImportTable& table, const std::vector<int>& columns, typename K::List& cards,
          const ImportProgress& progress) {
    const int rows = table.rowCount();
    const size_t total = static_cast<size_t>(rows);
    if (progress && rows > 0 && !progress(0, total))
        return 0;
    const int chunkCount = (rows + kRowsPerChunk - 1) / kRowsPerChunk;
    std::vector<BuiltChunk<K>> chunks(static_cast<size_t>(chunkCount));
    std::atomic<bool> stop{false};
    const auto buildHere = [&] {
        for (int c = 0; c < chunkCount; ++c) {
            if (c > 0 && progress && !progress(static_cast<size_t>(c) * kRowsPerChunk, total))
                break;
            buildChunk<K>(table, columns, c * kRowsPerChunk,
                          std::min(rows, (c + 1) * kRowsPerChunk), stop,
                          chunks[static_cast<size_t>(c)]);
        }
    };
    const int threads = buildThreads(rows);
    if (threads == 1) {
        buildHere();
    } else {
        // Each worker takes the next chunk; the calling thread alone talks
        // to progress, and a refusal stops every worker at its next row.
        std::atomic<int> next{0};
        std::atomic<int> rowsDone{0};
        std::mutex mutex;
        std::condition_variable finished;
        int running = threads;
        std::exception_ptr error;
        const auto work = [&] {
            try {
                while (!stop.load(std::memory_order_relaxed)) {
                    const int c = next.fetch_add(1, std::memory_order_relaxed);
                    if (c >= chunkCount)
                        break;
                    const int begin = c * kRowsPerChunk;
                    const int end = std::min(rows, begin + kRowsPerChunk);
                    buildChunk<K>(table, columns, begin, end, stop, chunks[static_cast<size_t>(c)]);
                    rowsDone.fetch_add(end - begin, std::memory_order_relaxed);
                }
            } catch (...) {
                stop = true;
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            if (--running == 0)
                finished.notify_all();
        };
        std::vector<std::thread> workers;
        workers.reserve(static_cast<size_t>(threads));
        for (int i = 0; i < threads; ++i) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                // No more threads to be had: those started do every chunk.
                std::lock_guard lock(mutex);
                running -= threads - i;
                break;
            }
        }
        if (workers.empty()) {
            buildHere();
        } else {
            std::unique_lock lock(mutex);
            while (!finished.wait_for(lock, std::chrono::milliseconds(50),
                                      [&] { return running == 0; })) {
                if (!progress || stop)
                    continue;
                lock.unlock();
                const bool go = progress(static_cast<size_t>(rowsDone.load()), total);
                lock.lock();
                if (!go)
                    stop = true;
            }
        }
        for (std::thread& t : workers)
            t.join();
        if (error)
            std::rethrow_exception(error);
    }
    // In row order; after a stop only the rows before the first unfinished
    // chunk, as a stop between two rows leaves them.
    int added = 0;
    for (BuiltChunk<K>& chunk : chunks) {
        for (auto& card : chunk.cards) {
            cards.AddPrepared(std::move(card));
            ++added;
        }
        if (!chunk.complete)
            break;
    }
    return added;
}

// The own-card marker belongs to the store's own card alone. An export of
// the own card carries it in its relation cell, and a file read back would
// give an ordinary card that claims to be the user's own: an import never
// brings it in, whatever the file holds there.
template <class K>
void dropOwnCardMarker(typename K::Card& card) {
    if (gbk::trim(card.GetField(K::ownMarkField)) == kOwnCardMarker)
        card.SetField(K::ownMarkField, "");
}

template <class K>
int addConfirmed(typename K::List& from, bool includeOwnCard, const std::string& folder,
                 const char* source, typename K::List& target, ImportAddReport* report) {
    auto ids = cardIdsOf(target);
    // Every card the store could not hold would block every later save.
    auto stamp = [&](typename K::Card card) {
        dropOwnCardMarker<K>(card);
        card.SetField(K::folderField, folder);
        const std::string today = getDateText(0);
        card.SetField(K::entryField, today);
        card.SetField(K::modifiedField, today);
        card.SetField(K::sourceField, source);
        prepareImportedCard(card, ids);
        // Cut after everything the collection adds (the ID, the search
        // key), so that the card the store writes is the one that fitted.
        K::List::PrepareForAdd(card);
        if (std::string cuts = card.ShortenToFitStore(); !cuts.empty() && report)
            report->shortened.push_back({gbk::trim(card.GetField(K::nameField)), std::move(cuts)});
        target.AddPrepared(std::make_unique<typename K::Card>(card), -1);
    };
    int added = 0;
    typename K::Card* own = from.GetOwnCard();
    if (includeOwnCard && !own->GetField(K::nameField).empty()) {
        own->SetField(K::ownMarkField, "");
        stamp(*own);
        ++added;
    }
    for (int i = 0; i < from.GetCount(); ++i) {
        typename K::Card* card = from.GetAt(i);
        if (card->GetField(K::nameField).empty())
            continue;
        stamp(*card);
        ++added;
    }
    return added;
}

} // namespace

std::span<const ImportTarget> importTargets(int cardKind) {
    return cardKind == 0 ? PersKind::targets() : UnitKind::targets();
}

std::vector<std::string> proposeImportColumns(int cardKind,
                                              const std::vector<std::string>& titles) {
    return cardKind == 0 ? propose<PersKind>(titles) : propose<UnitKind>(titles);
}

std::vector<int> resolveImportColumns(const std::vector<std::string>& values,
                                      const std::vector<std::string>& titles) {
    std::vector<int> columns(values.size(), -1);
    for (size_t r = 0; r < values.size(); ++r) {
        if (values[r].empty())
            continue;
        for (size_t c = 0; c < titles.size(); ++c)
            if (gbk::equalsNoCase(values[r], titles[c])) {
                columns[r] = static_cast<int>(c);
                break;
            }
    }
    return columns;
}

std::string checkImportMapping(int cardKind, const std::vector<std::string>& values) {
    if (!values.empty() && !values.front().empty())
        return {};
    return cardKind == 0 ? "字段[姓名]不能为空!" : "字段[名称]不能为空!";
}

namespace {

// Whether the cell holds one of the words (lower case) as a word of its own,
// in any case: "Female" is not the word "male".
bool holdsWord(std::string_view cell, std::initializer_list<std::string_view> words) {
    std::string word;
    for (size_t i = 0; i <= cell.size(); ++i) {
        const auto c = i < cell.size() ? static_cast<unsigned char>(cell[i]) : '\0';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            word += static_cast<char>(c | 0x20);
            continue;
        }
        for (std::string_view wanted : words)
            if (word == wanted)
                return true;
        word.clear();
        if (i < cell.size())
            i += gbk::stepAt(cell, i) - 1;
    }
    return false;
}

} // namespace

std::string importSexOf(std::string_view cell) {
    // 男, the word male, 女, then female (or the old export's "Femail").
    if (gbk::contains(cell, "男") || holdsWord(cell, {"male"}))
        return "1";
    if (gbk::contains(cell, "女") || holdsWord(cell, {"female", "femail"}))
        return "2";
    // The stored form, as our own export writes it.
    const std::string bare = gbk::trim(cell);
    if (bare == "1" || bare == "2")
        return bare;
    return {};
}

int buildImportedCards(const ImportTable& table, const std::vector<int>& columns,
                       CPersCardList& cards, const ImportProgress& progress) {
    return build<PersKind>(table, columns, cards, progress);
}

int buildImportedCards(const ImportTable& table, const std::vector<int>& columns,
                       CUnitCardList& cards, const ImportProgress& progress) {
    return build<UnitKind>(table, columns, cards, progress);
}

int addImportedCards(CPersCardList& from, bool includeOwnCard, const std::string& folder,
                     const char* source, CPersCardList& target, ImportAddReport* report) {
    return addConfirmed<PersKind>(from, includeOwnCard, folder, source, target, report);
}

int addImportedCards(CUnitCardList& from, bool includeOwnCard, const std::string& folder,
                     const char* source, CUnitCardList& target, ImportAddReport* report) {
    return addConfirmed<UnitKind>(from, includeOwnCard, folder, source, target, report);
}

std::string shortenedCardsNote(const std::vector<ShortenedCard>& names) {
    return shortenedCardsNote(names, "导入");
}

std::string replacedCharactersNote(size_t count) {
    if (count == 0)
        return {};
    return gbk::format("\n(有%zu个字符无法用GBK表示, 已改为\"?\".)", count);
}

// A file that got shorter gave its first part; one read to its end while it
// was written may give records of its old content beside records of its new.
std::string changedFileNote(const std::string& gbkName, ReadChange change) {
    return gbk::format("\n(文件[%s]在读取时被其它程序改动, %s)", gbkName.c_str(),
                       change == ReadChange::Shortened
                           ? "只导入了读到的部分."
                           : "导入的名片可能混有改动前和改动后的内容, 请核对.");
}

std::string changedFileWarning(const std::string& gbkPath, ReadChange change) {
    return gbk::format("文件[%s]在读取时被其它程序改动, %s", gbkPath.c_str(),
                       change == ReadChange::Shortened
                           ? "这里只列出和导入读到的部分."
                           : "读到的内容可能混有改动前和改动后的部分: "
                             "这里列出的名片可能与文件现在的内容不一致, 请核对后再导入.");
}

std::string importFileRefusal(RegularFileStatus status, int error, const std::string& gbkPath) {
    std::string text = regularFileRefusal(status, gbkPath, kMaxImportFileBytes);
    if (status == RegularFileStatus::CannotOpen || status == RegularFileStatus::ReadError)
        text += fileErrorLine(error);
    return text;
}
