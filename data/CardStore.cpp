#include "data/CardStore.h"

#include "data/CardList.h"
#include "Pallix/src/Crypt.h"
#include "data/DataHelpers.h"
#include "Pallix/src/GbkText.h"
#include "data/StoreKeys.h"
#include "data/StoreWorkers.h"
#include "data/ValueList.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <new>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kHeadSize = 4;
// A batch of records handed to one worker: large enough to keep the
// workers' overhead small, small enough to keep memory bounded.
constexpr size_t kBatchBytes = 256 * 1024;
constexpr size_t kBatchRecords = 1024;

using DataKey = std::array<unsigned char, 16>;

DataKey recordKey(const DataKey& dataKey, const unsigned char* head) {
    DataKey key;
    for (int j = 0; j < 16; ++j)
        key[j] = static_cast<unsigned char>(dataKey[j] ^ head[j % 4]);
    return key;
}

int paddedLength(int packedSize) {
    return packedSize + 8 - ((packedSize - 4) % 8);
}

// Batches in flight: enough that every worker has one while the calling
// thread reads, places or writes another.
size_t windowFor(const StoreWorkers& workers) {
    return workers.threads() + 2;
}

// ---------------------------------------------------------------- conversions

// The field becomes the list joined, unless the list is empty.
void joinInto(const CValueList& list, int code, std::string& field) {
    list.Join(code, field);
}

void appendLabelled(std::string& target, const char* label, std::string& source) {
    if (!source.empty()) {
        target += label;
        target += source;
    }
}

std::string oldContactRecord(const std::string& date, const std::string& way,
                             const std::string& third) {
    return date + "$#" + way + "$#" + third + "$#";
}

// Old stores are converted field by field in place: the fields a conversion
// touches are edited as strings and written back to the card once.
template <class Card>
class FieldEdit {
public:
    explicit FieldEdit(Card& card) : card_(card) {}
    ~FieldEdit() {
        for (auto& [index, text] : fields_)
            card_.SetField(index, text);
    }
    FieldEdit(const FieldEdit&) = delete;
    FieldEdit& operator=(const FieldEdit&) = delete;
    std::string& operator()(int index) {
        auto it = fields_.find(index);
        if (it == fields_.end())
            it = fields_.emplace(index, std::string(card_.GetField(index))).first;
        return it->second;
    }

private:
    Card& card_;
    std::map<int, std::string> fields_;
};

void convertPersonal(CPersCard& card, int majorVersion, int fileType) {
    FieldEdit<CPersCard> f(card);
    if (majorVersion <= 1) {
        CValueList mobiles;
        if (!f(PF_MOBILE).empty())
            mobiles.Parse(kListBlank, f(PF_MOBILE));
        if (!f(PF_OLD_MOBILE2).empty())
            mobiles.Add(f(PF_OLD_MOBILE2));
        joinInto(mobiles, kListBlank, f(PF_MOBILE));
        f(PF_OLD_MOBILE2).clear();

        CValueList im;
        if (!f(PF_IM).empty())
            im.Parse(kListBlank, f(PF_IM));
        if (!f(PF_OLD_MSN).empty())
            im.AddKeyValue("MSN", f(PF_OLD_MSN));
        if (!f(PF_OLD_QQ).empty())
            im.AddKeyValue("QQ", f(PF_OLD_QQ));
        joinInto(im, kListBlank, f(PF_IM));
        f(PF_OLD_MSN).clear();
        f(PF_OLD_QQ).clear();

        appendLabelled(f(PF_ASSISTANT), " 姓名:", f(PF_OLD_ASSISTANT_NAME));
        appendLabelled(f(PF_ASSISTANT), " 电话:", f(PF_OLD_ASSISTANT_PHONE));
        f(PF_ASSISTANT) = gbk::trim(f(PF_ASSISTANT));
        f(PF_OLD_ASSISTANT_NAME).clear();
        f(PF_OLD_ASSISTANT_PHONE).clear();

        appendLabelled(f(PF_FAMILY), " 配偶:", f(PF_OLD_SPOUSE));
        appendLabelled(f(PF_FAMILY), " 子女:", f(PF_OLD_CHILDREN));
        appendLabelled(f(PF_FAMILY), " 父母:", f(PF_OLD_PARENTS));
        f(PF_FAMILY) = gbk::trim(f(PF_FAMILY));
        f(PF_OLD_SPOUSE).clear();
        f(PF_OLD_CHILDREN).clear();
        f(PF_OLD_PARENTS).clear();

        appendLabelled(f(PF_BIRTHPLACE), " 出生地:", f(PF_OLD_BIRTHPLACE));
        f(PF_BIRTHPLACE) = gbk::trim(f(PF_BIRTHPLACE));
        f(PF_OLD_BIRTHPLACE).clear();

        CValueList records;
        if (!f(PF_CONTACT_RECORDS).empty())
            records.Parse(kListRecords, f(PF_CONTACT_RECORDS));
        if (!f(PF_OLD_RECORD_PART1).empty() && !f(PF_OLD_RECORD_PART2).empty() &&
            !f(PF_ATTACHMENTS).empty())
            records.Add(oldContactRecord(f(PF_OLD_RECORD_PART1), f(PF_OLD_RECORD_PART2),
                                         f(PF_ATTACHMENTS)));
        joinInto(records, kListRecords, f(PF_CONTACT_RECORDS));
        f(PF_OLD_RECORD_PART1).clear();
        f(PF_OLD_RECORD_PART2).clear();
        f(PF_ATTACHMENTS).clear();
    }
    if (fileType == 0) {
        std::string& relations = f(PF_HIS_RELATIONS);
        std::string& old = f(PF_OLD_RELATIONS);
        if (!old.empty()) {
            if (relations.empty()) {
                relations = old;
            } else {
                CValueList first, second;
                first.Parse(kListRecords, relations);
                second.Parse(kListRecords, old);
                std::string item;
                for (int i = 0; i < second.GetCount(); ++i)
                    if (second.GetAt(i, item))
                        first.Add(item);
                joinInto(first, kListRecords, relations);
            }
            old.clear();
        }
        for (size_t at = relations.find('='); at != std::string::npos;
             at = relations.find('=', at + 2))
            relations.replace(at, 1, "$#");
        f(PF_OLD_59).clear();
        if (!f(PF_OLD_NOTES).empty()) {
            if (!f(PF_NOTES).empty())
                f(PF_NOTES) += '\n';
            f(PF_NOTES) += f(PF_OLD_NOTES);
            f(PF_OLD_NOTES).clear();
        }
    }
    if (majorVersion <= 2) {
        for (int i : {PF_MY_RELATION, PF_MY_CLASS, PF_INTERESTS, PF_CUSTOM_CLASS1, PF_CUSTOM_CLASS2,
                      PF_CUSTOM_CLASS3}) {
            std::string& text = f(i);
            if (text.empty() || (i == PF_MY_RELATION && text == kOwnCardMarker))
                continue;
            normalizeValueList(text, kListBlank, kListCategories);
        }
    }
}

void convertCompany(CUnitCard& card, int majorVersion) {
    FieldEdit<CUnitCard> f(card);
    if (majorVersion <= 1) {
        CValueList records;
        if (!f(UF_CONTACT_RECORDS).empty())
            records.Parse(kListRecords, f(UF_CONTACT_RECORDS));
        if (!f(UF_OLD_RECORD_PART1).empty() && !f(UF_OLD_RECORD_PART2).empty() &&
            !f(UF_ATTACHMENTS).empty())
            records.Add(oldContactRecord(f(UF_OLD_RECORD_PART1), f(UF_OLD_RECORD_PART2),
                                         f(UF_ATTACHMENTS)));
        joinInto(records, kListRecords, f(UF_CONTACT_RECORDS));
        f(UF_OLD_RECORD_PART1).clear();
        f(UF_OLD_RECORD_PART2).clear();
        f(UF_ATTACHMENTS).clear();
    }
    if (majorVersion <= 2) {
        for (int i : {UF_MY_RELATION, UF_PURCHASES, UF_SALES, UF_MY_CLASS, UF_CUSTOM_CLASS1,
                      UF_CUSTOM_CLASS2, UF_CUSTOM_CLASS3}) {
            std::string& text = f(i);
            if (text.empty() || (i == UF_MY_RELATION && text == kOwnCardMarker))
                continue;
            normalizeValueList(text, kListBlank, kListCategories);
        }
    }
}

// ---------------------------------------------------------------- reading

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes actually read.
    virtual size_t read(unsigned char* out, size_t n) = 0;
    // False when fewer than n bytes were left (the position is then at the end).
    virtual bool skip(size_t n) = 0;
};

class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : m_file(file) {
        std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    }
    ~FileSource() override { std::fclose(m_file); }
    size_t read(unsigned char* out, size_t n) override { return std::fread(out, 1, n, m_file); }
    bool skip(size_t n) override {
        unsigned char scratch[4096];
        while (n > 0) {
            const size_t step = std::min(n, sizeof scratch);
            if (read(scratch, step) != step)
                return false;
            n -= step;
        }
        return true;
    }

private:
    std::FILE* m_file;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::span<const unsigned char> bytes) : m_bytes(bytes) {}
    size_t read(unsigned char* out, size_t n) override {
        n = std::min(n, m_bytes.size() - m_at);
        if (n > 0)
            std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return n;
    }
    bool skip(size_t n) override {
        const size_t step = std::min(n, m_bytes.size() - m_at);
        m_at += step;
        return step == n;
    }

private:
    std::span<const unsigned char> m_bytes;
    size_t m_at = 0;
};

enum class Outcome : unsigned char { Skipped, Refused, Undecipherable, Personal, Company };

struct PendingRecord {
    unsigned char head[kHeadSize];
    bool hasBody = false; // false: passed over without looking at it
    size_t offset = 0;    // of the body in the batch's bytes
    int bodyLength = 0;
};

struct ReadyCard {
    Outcome outcome = Outcome::Skipped;
    bool ownFlag = false;
    size_t slot = 0; // in the batch's personal or company cards
};

// Batches are used again and again, cards included: a loaded card is copied
// into its collection, so the working cards keep their buffers and the
// workers hardly allocate.
struct ReadBatch {
    std::vector<unsigned char> bytes;
    std::vector<PendingRecord> records;
    std::vector<ReadyCard> cards;
    std::vector<CPersCard> persCards;
    std::vector<CUnitCard> unitCards;
    std::vector<unsigned char> record;
    int endCode = 0; // the read failed behind the last record of the batch
    std::future<void> done;

    void reset() {
        bytes.clear();
        records.clear();
        cards.clear();
        endCode = 0;
    }
};

template <class Card>
Card& nextSlot(std::vector<Card>& cards, size_t& used) {
    if (used == cards.size())
        cards.emplace_back();
    Card& card = cards[used++];
    card.Clear();
    return card;
}

struct ReadContext {
    bool enciphered = false;
    DataKey dataKey{};
    int capacity = 0; // maxRecordLength + 100
    int majorVersion = 3;
    int fileType = 10;
};

void prepareBatch(ReadBatch& batch, const ReadContext& ctx) {
    std::vector<unsigned char>& record = batch.record;
    record.resize(static_cast<size_t>(ctx.capacity));
    batch.cards.assign(batch.records.size(), ReadyCard{});
    size_t persUsed = 0;
    size_t unitUsed = 0;
    for (size_t i = 0; i < batch.records.size(); ++i) {
        const PendingRecord& rec = batch.records[i];
        ReadyCard& out = batch.cards[i];
        if (!rec.hasBody)
            continue;
        const unsigned char* body = batch.bytes.data() + rec.offset;
        int plainLength = rec.bodyLength;
        if (ctx.enciphered) {
            const DataKey key = recordKey(ctx.dataKey, rec.head);
            plainLength =
                TripleDesCBC(kDesDecipher, storekeys::kRecordIv, body, rec.bodyLength, key.data(),
                             record.data() + kHeadSize, ctx.capacity - kHeadSize);
            if (plainLength < 1) {
                out.outcome = Outcome::Undecipherable;
                continue;
            }
        } else {
            std::memcpy(record.data() + kHeadSize, body, static_cast<size_t>(plainLength));
        }
        const int length = plainLength + kHeadSize;
        record[0] = rec.head[0];
        record[1] = static_cast<unsigned char>(length >> 8);
        record[2] = static_cast<unsigned char>(length & 0xFF);
        record[3] = rec.head[3];
        out.ownFlag = (rec.head[0] & 0x01) != 0;
        const int kind = rec.head[0] >> 4;
        if (kind == 1) {
            out.slot = persUsed;
            CPersCard& card = nextSlot(batch.persCards, persUsed);
            const bool decoded = card.Decode(record.data(), length) >= 1;
            if (!decoded || card.GetField(PF_NAME).empty()) {
                --persUsed;
                out.outcome = decoded ? Outcome::Skipped : Outcome::Refused;
                continue;
            }
            convertPersonal(card, ctx.majorVersion, ctx.fileType);
            out.outcome = Outcome::Personal;
        } else if (kind == 2) {
            out.slot = unitUsed;
            CUnitCard& card = nextSlot(batch.unitCards, unitUsed);
            const bool decoded = card.Decode(record.data(), length) >= 1;
            if (!decoded || card.GetField(UF_NAME).empty()) {
                --unitUsed;
                out.outcome = decoded ? Outcome::Skipped : Outcome::Refused;
                continue;
            }
            convertCompany(card, ctx.majorVersion);
            out.outcome = Outcome::Company;
        }
    }
}

// Reads the heads and bodies of up to one batch of records from the source.
void fillBatch(ReadBatch& batch, ByteSource& source, int& recordsLeft, const ReadContext& ctx) {
    const int maxBody = ctx.capacity - kHeadSize;
    while (recordsLeft > 0 && batch.bytes.size() < kBatchBytes &&
           batch.records.size() < kBatchRecords) {
        --recordsLeft;
        PendingRecord rec;
        if (source.read(rec.head, kHeadSize) != kHeadSize) {
            batch.endCode = kReadShortHead;
            return;
        }
        const int length = (rec.head[1] << 8) | rec.head[2];
        const int entries = rec.head[3];
        if (entries == 0 || length == 0) {
            if (length >= kHeadSize && !source.skip(static_cast<size_t>(length - kHeadSize))) {
                batch.endCode = kReadShortBody;
                return;
            }
            batch.records.push_back(rec);
            continue;
        }
        // A length shorter than the head, or longer than the longest record the
        // header announced, leaves no trustworthy place for the next record.
        if (length < kHeadSize || length - kHeadSize > maxBody) {
            batch.endCode = kReadShortBody;
            return;
        }
        rec.hasBody = true;
        rec.offset = batch.bytes.size();
        rec.bodyLength = length - kHeadSize;
        batch.bytes.resize(rec.offset + static_cast<size_t>(rec.bodyLength));
        if (source.read(batch.bytes.data() + rec.offset, static_cast<size_t>(rec.bodyLength)) !=
            static_cast<size_t>(rec.bodyLength)) {
            batch.bytes.resize(rec.offset);
            batch.endCode = kReadShortBody;
            return;
        }
        batch.records.push_back(rec);
    }
}

template <class List, class Card>
void placeCard(List& list, Card& card, bool ownFlag, int markerField, int idField, int nameField,
               int idKind) {
    const std::string_view id = card.GetField(idField);
    if (id.empty() || id.size() > 10)
        card.SetField(idField, makeCardID(card.GetField(nameField), 0, idKind));
    if (ownFlag && card.GetField(markerField) == kOwnCardMarker)
        list.SetOwnCard(card);
    else
        list.Add(card, -1);
}

int readRecords(CPersCardList& persList, CUnitCardList& unitList, ByteSource& source,
                long long fileSize, const CCardFileHeader& header,
                const CardStoreProgress& progress, CardStoreReadReport& report) {
    const int headerLength = cardFileHeaderLength(header.majorVersion);
    if (fileSize < headerLength)
        return kReadFileTooShort;
    if (fileSize == headerLength)
        return 0;
    unsigned char headerBytes[kCardFileHeaderSize];
    if (source.read(headerBytes, static_cast<size_t>(headerLength)) !=
        static_cast<size_t>(headerLength))
        return kReadShortHeader;
    // A longest record that the file cannot hold is a damaged or forged header.
    if (header.maxRecordLength < 0 || header.maxRecordLength > 0xFFFF ||
        header.maxRecordLength > fileSize - headerLength)
        return kReadNoBuffer;

    ReadContext ctx;
    ctx.enciphered = header.dataType != 0 && header.encryptType == 1;
    ctx.capacity = header.maxRecordLength + 100;
    ctx.majorVersion = header.majorVersion;
    ctx.fileType = header.fileType;
    if (ctx.enciphered)
        for (int i = 0; i < 2; ++i)
            TripleDesBlock(kDesDecipher, header.sessionDataKey.data() + 8 * i,
                           header.sessionKey.data(), ctx.dataKey.data() + 8 * i);

    int recordsLeft = std::max(0, header.recordCount);
    int loaded = 0;
    std::deque<std::unique_ptr<ReadBatch>> inFlight;
    std::vector<std::unique_ptr<ReadBatch>> spare;
    StoreWorkers workers(StoreWorkers::threadsFor(fileSize));
    const size_t window = windowFor(workers);
    bool reading = true;
    while (reading || !inFlight.empty()) {
        while (reading && inFlight.size() < window) {
            std::unique_ptr<ReadBatch> batch;
            if (spare.empty()) {
                batch = std::make_unique<ReadBatch>();
            } else {
                batch = std::move(spare.back());
                spare.pop_back();
                batch->reset();
            }
            fillBatch(*batch, source, recordsLeft, ctx);
            reading = batch->endCode == 0 && recordsLeft > 0;
            ReadBatch* raw = batch.get();
            batch->done = workers.submit([raw, &ctx] { prepareBatch(*raw, ctx); });
            inFlight.push_back(std::move(batch));
        }
        std::unique_ptr<ReadBatch> batch = std::move(inFlight.front());
        inFlight.pop_front();
        batch->done.get();
        for (ReadyCard& card : batch->cards) {
            if (progress)
                progress();
            switch (card.outcome) {
            case Outcome::Personal:
                placeCard(persList, batch->persCards[card.slot], card.ownFlag, PF_MY_RELATION,
                          PF_CARD_ID, PF_NAME, 0);
                ++loaded;
                break;
            case Outcome::Company:
                placeCard(unitList, batch->unitCards[card.slot], card.ownFlag, UF_MY_RELATION,
                          UF_CARD_ID, UF_NAME, 1);
                ++loaded;
                break;
            case Outcome::Undecipherable: ++report.undecipherable; break;
            case Outcome::Refused:
                ++report.refused;
                ++report.skipped;
                break;
            case Outcome::Skipped: ++report.skipped; break;
            }
        }
        if (batch->endCode != 0) {
            if (progress)
                progress();
            return batch->endCode;
        }
        spare.push_back(std::move(batch));
    }
    return loaded;
}

int readGuarded(CPersCardList& persList, CUnitCardList& unitList, ByteSource& source,
                long long fileSize, const CCardFileHeader& header,
                const CardStoreProgress& progress, CardStoreReadReport* report) {
    CardStoreReadReport local;
    try {
        const int result =
            readRecords(persList, unitList, source, fileSize, header, progress, local);
        if (report)
            *report = local;
        return result;
    } catch (const std::bad_alloc&) {
        if (report)
            *report = local;
        return kReadNoBuffer;
    }
}

// ---------------------------------------------------------------- writing

struct WriteItem {
    const CPersCard* pers = nullptr;
    const CUnitCard* unit = nullptr;
    unsigned char headByte = 0;
    int keepOwnMark = 0;
    int size = 0;
};

struct Selections {
    CardTagSelection pers;
    CardTagSelection unit;
};

int encodeItem(const WriteItem& item, const Selections& sel, unsigned char* buffer, int capacity) {
    return item.pers ? item.pers->Encode(buffer, capacity, sel.pers, item.keepOwnMark)
                     : item.unit->Encode(buffer, capacity, sel.unit, item.keepOwnMark);
}

std::string_view itemName(const WriteItem& item) {
    return item.pers ? item.pers->GetField(PF_NAME) : item.unit->GetField(UF_NAME);
}

struct WriteBatch {
    size_t first = 0;
    size_t last = 0; // exclusive
    std::vector<unsigned char> bytes;
    std::future<void> done;
};

void encipherBatch(WriteBatch& batch, const std::vector<WriteItem>& items, const Selections& sel,
                   const DataKey& dataKey) {
    size_t total = 0;
    for (size_t i = batch.first; i < batch.last; ++i)
        if (items[i].size > 0)
            total += static_cast<size_t>(paddedLength(items[i].size));
    batch.bytes.resize(total);
    std::vector<unsigned char> packed;
    size_t at = 0;
    for (size_t i = batch.first; i < batch.last; ++i) {
        const WriteItem& item = items[i];
        if (item.size <= 0)
            continue;
        packed.resize(static_cast<size_t>(item.size));
        if (encodeItem(item, sel, packed.data(), item.size) != item.size)
            throw std::runtime_error("a card changed while it was being saved");
        const int padded = paddedLength(item.size);
        unsigned char* out = batch.bytes.data() + at;
        out[0] = item.headByte;
        out[1] = static_cast<unsigned char>(padded >> 8);
        out[2] = static_cast<unsigned char>(padded & 0xFF);
        out[3] = packed[3];
        const DataKey key = recordKey(dataKey, out);
        const int n =
            TripleDesCBC(kDesEncipher, storekeys::kRecordIv, packed.data() + kHeadSize,
                         item.size - kHeadSize, key.data(), out + kHeadSize, padded - kHeadSize);
        if (n != padded - kHeadSize)
            throw std::runtime_error("record encipherment failed");
        at += static_cast<size_t>(padded);
    }
}

// The temporary file beside the target, removed unless committed.
class TempFile {
public:
    explicit TempFile(const std::filesystem::path& target) : m_target(target) {
        std::filesystem::path dir = target.parent_path();
        if (dir.empty())
            dir = ".";
        m_dir = dir;
        std::string name = (dir / (target.filename().string() + ".tmp-XXXXXX")).string();
        m_fd = ::mkstemp(name.data());
        if (m_fd >= 0) {
            m_path = name;
            // Keep the permissions of the file it replaces.
            struct stat info {};
            if (::stat(target.c_str(), &info) == 0)
                ::fchmod(m_fd, info.st_mode & 07777);
        }
    }
    ~TempFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    bool isOpen() const { return m_fd >= 0; }

    bool write(const unsigned char* data, size_t n) {
        while (n > 0) {
            const ssize_t w = ::write(m_fd, data, n);
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Flushes the file to disk and puts it in the target's place.
    bool commit() {
        if (::fsync(m_fd) != 0)
            return false;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            return false;
        if (std::rename(m_path.c_str(), m_target.c_str()) != 0)
            return false;
        m_path.clear();
        // The rename itself must reach the disk too.
        const int dirFd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }

private:
    std::filesystem::path m_target;
    std::filesystem::path m_dir;
    std::string m_path;
    int m_fd = -1;
};

std::string systemError() {
    return std::generic_category().message(errno);
}

} // namespace

int save2File(CCardFileHeader header, const CPersCardList& persList, const CUnitCardList& unitList,
              const std::filesystem::path& path, const CardStoreProgress& progress, int ownPers,
              int ownUnit, std::optional<std::span<const int>> persFields,
              std::optional<std::span<const int>> unitFields,
              std::optional<std::string_view> password, CardStoreSaveReport* report) {
    CardStoreSaveReport local;
    CardStoreSaveReport& rep = report ? *report : local;
    rep = {};
    try {
        char dataKeyText[17];
        RandomText(dataKeyText, 16);
        DataKey dataKey;
        std::memcpy(dataKey.data(), dataKeyText, 16);
        const Selections sel{persFields, unitFields};

        std::vector<WriteItem> items;
        items.reserve(static_cast<size_t>(persList.GetCount() + unitList.GetCount() + 2));
        if (ownPers == 1)
            items.push_back({persList.GetOwnCard(), nullptr, kRecordPersOwn, 1, 0});
        for (int i = 0; i < persList.GetCount(); ++i)
            items.push_back({persList.GetAt(i), nullptr, kRecordPers, 0, 0});
        if (ownUnit == 1)
            items.push_back({nullptr, unitList.GetOwnCard(), kRecordUnitOwn, 1, 0});
        for (int i = 0; i < unitList.GetCount(); ++i)
            items.push_back({nullptr, unitList.GetAt(i), kRecordUnit, 0, 0});

        // First pass: sizes, in parallel.
        StoreWorkers workers(StoreWorkers::threadsFor(static_cast<long long>(items.size()) * 256));
        {
            std::vector<std::future<void>> sizing;
            const size_t step = 2048;
            for (size_t first = 0; first < items.size(); first += step) {
                const size_t last = std::min(items.size(), first + step);
                sizing.push_back(workers.submit([&items, &sel, first, last] {
                    for (size_t i = first; i < last; ++i)
                        items[i].size = encodeItem(items[i], sel, nullptr, 0);
                }));
            }
            for (auto& f : sizing)
                f.get();
        }
        long long total = 0;
        int count = 0;
        int maxLength = 0;
        for (const WriteItem& item : items) {
            // The head keeps the padded length in 16 bits: refuse the whole save
            // rather than write a record the reader would misalign on.
            if (item.size == kEncodeTooLong || item.size > kMaxStorablePackedSize) {
                rep.refusedCardName = itemName(item);
                rep.refusedCardKind = item.pers ? 0 : 1;
                return kSaveRecordTooLarge;
            }
            if (item.size <= 0)
                continue;
            const int padded = paddedLength(item.size);
            total += padded;
            ++count;
            maxLength = std::max(maxLength, padded);
        }

        CCardFileHeader out;
        initFileHeader(out);
        out.dataType = 2;
        out.encryptType = 1;
        out.flagHigh = 1;
        out.fileLength = static_cast<int>(total + kCardFileHeaderSize);
        out.recordCount = count;
        out.maxRecordLength = maxLength;
        out.userTag = header.userTag;
        out.fileID = header.fileID;
        out.reservedBlock = header.reservedBlock;
        out.extendedBlock = header.extendedBlock;
        if (password) {
            makePasswordTag(out.passwordTag.data(), password->data(),
                            static_cast<int>(password->size()));
            makeSessionKey(out.sessionKey.data(), password->data(),
                           static_cast<int>(password->size()), header.userTag.data(),
                           static_cast<int>(header.userTag.size()));
        } else {
            out.passwordTag = header.passwordTag;
            out.sessionKey = header.sessionKey;
        }
        for (int i = 0; i < 2; ++i)
            TripleDesBlock(kDesEncipher, dataKey.data() + 8 * i, out.sessionKey.data(),
                           out.sessionDataKey.data() + 8 * i);
        // The copy under the built-in key would open every store to anyone
        // holding the program; nothing reads it, so it holds random bytes.
        if (RAND_bytes(out.builtinDataKey.data(), static_cast<int>(out.builtinDataKey.size())) != 1)
            RandomText(reinterpret_cast<char*>(out.builtinDataKey.data()), 15);
        unsigned char sms[32];
        std::memcpy(sms, header.smsMobile.data(), 16);
        std::memcpy(sms + 16, header.smsPassword.data(), 16);
        for (int i = 0; i < 4; ++i)
            TripleDesBlock(kDesEncipher, sms + 8 * i, storekeys::kHeaderKey,
                           out.extendedBlock.data() + 8 * i);
        unsigned char image[kCardFileHeaderSize];
        encodeFileHeader(image, out);

        TempFile file(path);
        if (!file.isOpen()) {
            rep.errorText = systemError();
            return kSaveCannotCreate;
        }
        if (!file.write(image, sizeof image)) {
            rep.errorText = systemError();
            return kSaveWriteFailed;
        }

        // Second pass: batches enciphered on the workers, written in order.
        std::deque<std::unique_ptr<WriteBatch>> inFlight;
        const size_t window = windowFor(workers);
        size_t next = 0;
        while (next < items.size() || !inFlight.empty()) {
            while (next < items.size() && inFlight.size() < window) {
                auto batch = std::make_unique<WriteBatch>();
                batch->first = next;
                size_t bytes = 0;
                while (next < items.size() && next - batch->first < kBatchRecords &&
                       bytes < kBatchBytes) {
                    bytes += static_cast<size_t>(std::max(0, items[next].size));
                    ++next;
                }
                batch->last = next;
                WriteBatch* raw = batch.get();
                batch->done = workers.submit(
                    [raw, &items, &sel, &dataKey] { encipherBatch(*raw, items, sel, dataKey); });
                inFlight.push_back(std::move(batch));
            }
            std::unique_ptr<WriteBatch> batch = std::move(inFlight.front());
            inFlight.pop_front();
            batch->done.get();
            if (!file.write(batch->bytes.data(), batch->bytes.size())) {
                rep.errorText = systemError();
                return kSaveWriteFailed;
            }
            if (progress)
                for (size_t i = batch->first; i < batch->last; ++i)
                    if (items[i].size > 0)
                        progress();
        }
        if (!file.commit()) {
            rep.errorText = systemError();
            return kSaveWriteFailed;
        }
        return out.fileLength;
    } catch (const std::bad_alloc&) {
        rep.errorText = "out of memory";
        return kSaveWriteFailed;
    } catch (const std::exception& e) {
        rep.errorText = e.what();
        return kSaveWriteFailed;
    }
}

int readFileData(CPersCardList& persList, CUnitCardList& unitList,
                 const std::filesystem::path& path, CCardFileHeader header,
                 const CardStoreProgress& progress, CardStoreReadReport* report) {
    std::FILE* raw = std::fopen(path.c_str(), "rb");
    if (!raw)
        return kReadCannotOpen;
    struct stat info {};
    if (::fstat(::fileno(raw), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(raw);
        return kReadCannotOpen;
    }
    FileSource source(raw);
    return readGuarded(persList, unitList, source, info.st_size, header, progress, report);
}

int readFileData(CPersCardList& persList, CUnitCardList& unitList,
                 std::span<const unsigned char> file, CCardFileHeader header,
                 const CardStoreProgress& progress, CardStoreReadReport* report) {
    MemorySource source(file);
    return readGuarded(persList, unitList, source, static_cast<long long>(file.size()), header,
                       progress, report);
}
