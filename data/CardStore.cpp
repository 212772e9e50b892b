#include "data/CardStore.h"

#include "platform/RegularFile.h"

#include "Pallix/src/Crypt.h"
#include "Pallix/src/GbkText.h"
#include "data/AppPaths.h"
#include "data/CardList.h"
#include "data/CardStoreConversions.h"
#include "data/DataHelpers.h"
#include "data/FileErrorText.h"
#include "data/StoreKeys.h"
#include "data/StoreWorkers.h"
#include "platform/AtomicFile.h"
#include "platform/InPlaceFile.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include <sys/stat.h>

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

// A record the worker made ready: the card decoded, converted, its ID
// renewed and, unless it becomes the user's own card, prepared for its
// collection, so that the calling thread only hands it over.
struct ReadyCard {
    Outcome outcome = Outcome::Skipped;
    bool own = false; // replaces the collection's own card
    std::unique_ptr<CPersCard> pers;
    std::unique_ptr<CUnitCard> unit;
};

struct ReadBatch {
    std::vector<unsigned char> bytes;
    std::vector<PendingRecord> records;
    std::vector<ReadyCard> cards;
    // The worker decodes into these and keeps an exact copy of the result:
    // they keep their buffers from record to record.
    CPersCard persScratch;
    CUnitCard unitScratch;
    std::vector<unsigned char> record;
    ReadCode endCode = ReadCode::Ok; // the read failed behind the last record of the batch
    std::future<void> done;

    void reset() {
        bytes.clear();
        records.clear();
        cards.clear();
        endCode = ReadCode::Ok;
    }
};

struct ReadContext {
    bool enciphered = false;
    DataKey dataKey{};
    int capacity = 0; // maxRecordLength + 100
    int majorVersion = 3;
    int fileType = 10;
};

// The record's card, or why there is none: Refused by the card decoder
// (damage), Skipped for a card without a name.
template <class Card>
Outcome decodeCard(Card& card, const unsigned char* record, int length, int nameField,
                   Outcome decoded) {
    card.Clear();
    if (card.Decode(record, length) < 1)
        return Outcome::Refused;
    return card.GetField(nameField).empty() ? Outcome::Skipped : decoded;
}

// Renews a missing or overlong card ID and tells whether the card replaces
// the collection's own card. Every other card is made ready for its
// collection here, on the worker, as the collection's Add would. The card
// keeps every text it was stored with: one that outgrew a record with its
// new ID is cut by the next save, which names it, never by a read.
template <class Card>
bool finishCard(Card& card, bool ownFlag, int markerField, int idField, int nameField, int idKind) {
    if (needsNewCardID(card.GetField(idField)))
        card.SetField(idField, makeCardID(card.GetField(nameField), 0, idKind));
    const bool own = ownFlag && card.GetField(markerField) == kOwnCardMarker;
    if (!own)
        CCardList<Card>::PrepareForAdd(card);
    return own;
}

void prepareBatch(ReadBatch& batch, const ReadContext& ctx) {
    std::vector<unsigned char>& record = batch.record;
    record.resize(static_cast<size_t>(ctx.capacity));
    batch.cards.resize(batch.records.size());
    for (size_t i = 0; i < batch.records.size(); ++i) {
        const PendingRecord& rec = batch.records[i];
        ReadyCard& out = batch.cards[i];
        out = ReadyCard{};
        if (!rec.hasBody)
            continue;
        int plainLength = rec.bodyLength;
        if (ctx.enciphered) {
            const DataKey key = recordKey(ctx.dataKey, rec.head);
            plainLength = TripleDesCBC(kDesDecipher, storekeys::kRecordIv,
                                       batch.bytes.data() + rec.offset, rec.bodyLength, key.data(),
                                       record.data() + kHeadSize, ctx.capacity - kHeadSize);
            if (plainLength < 1) {
                out.outcome = Outcome::Undecipherable;
                continue;
            }
        } else if (plainLength > 0) {
            // A record of a head alone has no bytes in the batch to copy.
            std::memcpy(record.data() + kHeadSize, batch.bytes.data() + rec.offset,
                        static_cast<size_t>(plainLength));
        }
        const int length = plainLength + kHeadSize;
        record[0] = rec.head[0];
        record[1] = static_cast<unsigned char>(length >> 8);
        record[2] = static_cast<unsigned char>(length & 0xFF);
        record[3] = rec.head[3];
        const bool ownFlag = (rec.head[0] & 0x01) != 0;
        const int kind = rec.head[0] >> 4;
        if (kind == 1) {
            CPersCard& card = batch.persScratch;
            out.outcome = decodeCard(card, record.data(), length, PF_NAME, Outcome::Personal);
            if (out.outcome != Outcome::Personal)
                continue;
            cardstore::convertPersonal(card, ctx.majorVersion, ctx.fileType);
            out.own = finishCard(card, ownFlag, PF_MY_RELATION, PF_CARD_ID, PF_NAME, 0);
            out.pers = std::make_unique<CPersCard>(card);
        } else if (kind == 2) {
            CUnitCard& card = batch.unitScratch;
            out.outcome = decodeCard(card, record.data(), length, UF_NAME, Outcome::Company);
            if (out.outcome != Outcome::Company)
                continue;
            cardstore::convertCompany(card, ctx.majorVersion);
            out.own = finishCard(card, ownFlag, UF_MY_RELATION, UF_CARD_ID, UF_NAME, 1);
            out.unit = std::make_unique<CUnitCard>(card);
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
            batch.endCode = ReadCode::ShortHead;
            return;
        }
        const int length = (rec.head[1] << 8) | rec.head[2];
        const int entries = rec.head[3];
        if (entries == 0 || length == 0) {
            if (length >= kHeadSize && !source.skip(static_cast<size_t>(length - kHeadSize))) {
                batch.endCode = ReadCode::ShortBody;
                return;
            }
            batch.records.push_back(rec);
            continue;
        }
        // A length shorter than the head, or longer than the longest record the
        // header announced, leaves no trustworthy place for the next record.
        if (length < kHeadSize || length - kHeadSize > maxBody) {
            batch.endCode = ReadCode::ShortBody;
            return;
        }
        rec.hasBody = true;
        rec.offset = batch.bytes.size();
        rec.bodyLength = length - kHeadSize;
        batch.bytes.resize(rec.offset + static_cast<size_t>(rec.bodyLength));
        if (source.read(batch.bytes.data() + rec.offset, static_cast<size_t>(rec.bodyLength)) !=
            static_cast<size_t>(rec.bodyLength)) {
            batch.bytes.resize(rec.offset);
            batch.endCode = ReadCode::ShortBody;
            return;
        }
        batch.records.push_back(rec);
    }
}

// How many records follow the announced ones, judged by their heads alone.
int countTrailingRecords(ByteSource& source) {
    int count = 0;
    unsigned char head[kHeadSize];
    for (;;) {
        const size_t got = source.read(head, kHeadSize);
        if (got == 0)
            return count;
        ++count;
        if (got < kHeadSize)
            return count;
        const int length = (head[1] << 8) | head[2];
        if (length == 0)
            continue;
        if (length < kHeadSize || !source.skip(static_cast<size_t>(length - kHeadSize)))
            return count;
    }
}

// Hands a ready card to its collection: the own card replaces the
// collection's, every other one is appended with the next number.
template <class List, class Card>
void place(List& list, std::unique_ptr<Card> card, bool own) {
    if (own)
        list.SetOwnCard(*card);
    else
        list.AddPrepared(std::move(card));
}

Result<int, ReadCode> readRecords(CPersCardList& persList, CUnitCardList& unitList,
                                  ByteSource& source, long long fileSize,
                                  const CCardFileHeader& header,
                                  const CardStoreReadProgress& progress,
                                  CardStoreReadReport& report) {
    const int headerLength = cardFileHeaderLength(header.majorVersion);
    if (fileSize < headerLength)
        return ReadCode::FileTooShort;
    if (fileSize == headerLength)
        return 0;
    unsigned char headerBytes[kCardFileHeaderSize];
    if (source.read(headerBytes, static_cast<size_t>(headerLength)) !=
        static_cast<size_t>(headerLength))
        return ReadCode::ShortHeader;
    // The length is 16 bits on disk, so the buffers never pass 65,635 bytes;
    // a record longer than the header says is refused where it stands. A
    // header made in memory with a length no file can give has no buffer.
    if (header.maxRecordLength < 0 || header.maxRecordLength > 0xFFFF)
        return ReadCode::NoBuffer;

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
            reading = batch->endCode == ReadCode::Ok && recordsLeft > 0;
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
                place(persList, std::move(card.pers), card.own);
                ++loaded;
                break;
            case Outcome::Company:
                place(unitList, std::move(card.unit), card.own);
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
        if (batch->endCode != ReadCode::Ok) {
            // The step of the record the read stopped on.
            if (progress)
                progress();
            return batch->endCode;
        }
        spare.push_back(std::move(batch));
    }
    report.beyondCount = countTrailingRecords(source);
    return loaded;
}

CardStoreReadResult readGuarded(CPersCardList& persList, CUnitCardList& unitList,
                                ByteSource& source, long long fileSize,
                                const CCardFileHeader& header,
                                const CardStoreReadProgress& progress) {
    CardStoreReadResult result;
    try {
        const Result<int, ReadCode> read =
            readRecords(persList, unitList, source, fileSize, header, progress, result.report);
        result.code = read.code;
        result.value = read.value;
    } catch (const std::bad_alloc&) {
        result.code = ReadCode::NoBuffer;
    }
    return result;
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
    // Empty, or why the batch could not be made.
    std::string failure;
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
        if (encodeItem(item, sel, packed.data(), item.size) != item.size) {
            batch.failure = "a card changed while it was being saved";
            return;
        }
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
        if (n != padded - kHeadSize) {
            batch.failure = "record encipherment failed";
            return;
        }
        at += static_cast<size_t>(padded);
    }
}

// The header the store is written with: a fresh one of the current format,
// with the caller's identity and keys.
CCardFileHeader storeHeader(const CCardFileHeader& header, const DataKey& dataKey,
                            std::optional<std::string_view> password, long long total, int count,
                            int maxLength) {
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
        makeSessionKey(out.sessionKey.data(), password->data(), static_cast<int>(password->size()),
                       header.userTag.data(), static_cast<int>(header.userTag.size()));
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
    return out;
}

// Writes the store; replaced becomes the file it replaces (links followed).
CardStoreSaveResult writeStore(const CCardFileHeader& header, const CPersCardList& persList,
                               const CUnitCardList& unitList, const std::filesystem::path& path,
                               const CardStoreSaveOptions& options,
                               std::filesystem::path& replaced) {
    char dataKeyText[17];
    RandomText(dataKeyText, 16);
    DataKey dataKey;
    std::memcpy(dataKey.data(), dataKeyText, 16);
    const Selections sel{options.persFields, options.unitFields};

    std::vector<WriteItem> items;
    items.reserve(static_cast<size_t>(persList.GetCount() + unitList.GetCount() + 2));
    if (options.ownPers)
        items.push_back({persList.GetOwnCard(), nullptr, kRecordPersOwn, 1, 0});
    for (int i = 0; i < persList.GetCount(); ++i)
        items.push_back({persList.GetAt(i), nullptr, kRecordPers, 0, 0});
    if (options.ownUnit)
        items.push_back({nullptr, unitList.GetOwnCard(), kRecordUnitOwn, 1, 0});
    for (int i = 0; i < unitList.GetCount(); ++i)
        items.push_back({nullptr, unitList.GetAt(i), kRecordUnit, 0, 0});

    // The batches outlive the workers that fill them: on every way out of
    // here, an error return or a worker's rethrown exception, the workers
    // are stopped and joined before a batch is freed.
    std::deque<std::unique_ptr<WriteBatch>> inFlight;
    StoreWorkers workers(StoreWorkers::threadsFor(static_cast<long long>(items.size()) * 256));

    // First pass: sizes, in parallel.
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
        if (item.size == codecReturn(CardEncodeError::TooLong) ||
            item.size > kMaxStorablePackedSize) {
            CardStoreSaveResult refused(SaveCode::RecordTooLarge);
            refused.refusedCardName = itemName(item);
            refused.refusedCardKind = item.pers ? 0 : 1;
            return refused;
        }
        if (item.size <= 0)
            continue;
        const int padded = paddedLength(item.size);
        total += padded;
        ++count;
        maxLength = std::max(maxLength, padded);
    }

    const CCardFileHeader out =
        storeHeader(header, dataKey, options.password, total, count, maxLength);
    unsigned char image[kCardFileHeaderSize];
    encodeFileHeader(image, out);

    AtomicFile file(path);
    replaced = file.target();
    // An exchange file the user may write in a folder that takes no new
    // file: its bytes are gathered and written over it in place at the end.
    std::optional<InPlaceFile> inPlace;
    std::string content;
    if (options.inPlaceWhenNoTemporary && needsInPlaceWrite(file, path)) {
        inPlace.emplace(path);
        if (!inPlace->isOpen())
            inPlace.reset();
    }
    const auto put = [&](const void* data, size_t size) {
        if (!inPlace)
            return file.write(data, size);
        content.append(static_cast<const char*>(data), size);
        return true;
    };
    auto failed = [&file, &options, &path](SaveCode code, int error = 0, std::string text = {}) {
        if (error == 0) {
            error = file.error();
            text = file.errorText();
        }
        CardStoreSaveResult result(code, text);
        result.systemError = error;
        if (code == SaveCode::WriteFailed && options.errorReport)
            options.errorReport->ReportError(
                frameworkFileErrorText(FileAction::Write, path, error));
        return result;
    };
    if (!file.isOpen() && !inPlace)
        return failed(SaveCode::CannotCreate);
    if (!put(image, sizeof image))
        return failed(SaveCode::WriteFailed);

    // Second pass: batches enciphered on the workers, written in order.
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
        if (!batch->failure.empty())
            return {SaveCode::WriteFailed, batch->failure};
        if (!put(batch->bytes.data(), batch->bytes.size()))
            return failed(SaveCode::WriteFailed);
        if (options.progress)
            for (size_t i = batch->first; i < batch->last; ++i)
                if (items[i].size > 0)
                    options.progress();
    }
    if (inPlace) {
        if (!inPlace->replace(content, true))
            return failed(SaveCode::WriteFailed, inPlace->error(), inPlace->errorText());
    } else if (!file.commit()) {
        return failed(SaveCode::WriteFailed);
    }
    return CardStoreSaveResult(out.fileLength);
}

} // namespace

CardStoreSaveResult save2File(CCardFileHeader header, const CPersCardList& persList,
                              const CUnitCardList& unitList, const std::filesystem::path& path,
                              const CardStoreSaveOptions& options) {
    std::filesystem::path replaced = path;
    CardStoreSaveResult result(SaveCode::WriteFailed);
    try {
        result = writeStore(header, persList, unitList, path, options, replaced);
    } catch (const std::bad_alloc&) {
        // The records' buffers are what a save allocates.
        result = CardStoreSaveResult(SaveCode::NoBuffer, "out of memory");
    } catch (const std::exception& e) {
        result = CardStoreSaveResult(SaveCode::WriteFailed, e.what());
        if (options.errorReport)
            options.errorReport->ReportError(gbk::fromUtf8(e.what()));
    }
    // A failure is the moment a full disk matters most: what killed saves
    // of this file left beside it goes too. Only of the program's own files:
    // beside an export's the user's own files may take any name.
    if (!result.ok() && result.code != SaveCode::RecordTooLarge &&
        isOwnWriteTarget(replaced.filename().string())) {
        const std::filesystem::path folder =
            replaced.has_parent_path() ? replaced.parent_path() : std::filesystem::path(".");
        removeStaleTemporaryFiles(folder, processStartTime(), replaced.filename().string());
    }
    return result;
}

namespace {

template <class List>
void shortenToFit(List& list, int nameField, int idField, int idKind,
                  std::vector<ShortenedCard>& names) {
    const auto cut = [&](auto& card) {
        if (card.FitsInStore())
            return;
        // The ID the next read would give it must fit as well.
        if (needsNewCardID(card.GetField(idField)))
            card.SetField(idField, makeCardID(card.GetField(nameField), 0, idKind));
        if (std::string cuts = card.ShortenToFitStore(); !cuts.empty())
            names.push_back({gbk::trim(card.GetField(nameField)), std::move(cuts)});
    };
    cut(*list.GetOwnCard());
    for (int i = 0; i < list.GetCount(); ++i)
        cut(*list.GetAt(i));
}

} // namespace

std::vector<ShortenedCard> shortenCardsToFitStore(CPersCardList& persList,
                                                  CUnitCardList& unitList) {
    std::vector<ShortenedCard> names;
    shortenToFit(persList, PF_NAME, PF_CARD_ID, 0, names);
    shortenToFit(unitList, UF_NAME, UF_CARD_ID, 1, names);
    return names;
}

std::string shortenedCardsNote(const std::vector<ShortenedCard>& names, const char* done) {
    if (names.empty())
        return {};
    // A long list would push the box off the screen.
    constexpr size_t kShown = 10;
    std::string list;
    for (size_t i = 0; i < names.size() && i < kShown; ++i) {
        list += (i ? "," : "") + ("[" + names[i].name + "]");
        if (!names[i].cuts.empty())
            list += "(" + names[i].cuts + ")";
    }
    if (names.size() > kShown)
        list += gbk::format("等%d张", static_cast<int>(names.size()));
    return gbk::format("\n名片%s的内容超过了单张名片的存储上限, 已将其中最长的文字截短后%s.",
                       list.c_str(), done);
}

int removeStaleSaveFiles(const std::filesystem::path& folder) {
    return removeStaleSaveFiles(folder, processStartTime());
}

int removeStaleSaveFiles(const std::filesystem::path& folder,
                         std::chrono::system_clock::time_point startedAt) {
    return removeStaleTemporaryFiles(folder, startedAt, isOwnWriteTarget);
}

CardStoreReadResult readFileData(CPersCardList& persList, CUnitCardList& unitList,
                                 const std::filesystem::path& path, CCardFileHeader header,
                                 const CardStoreReadProgress& progress) {
    RegularFile regular(path);
    const long long length = static_cast<long long>(regular.size());
    const struct stat opened = regular.openedAs();
    std::FILE* raw = regular.releaseAsStream();
    if (!raw)
        return ReadCode::CannotOpen;
    FileSource source(raw);
    CardStoreReadResult result = readGuarded(persList, unitList, source, length, header, progress);
    // Written while it was read (saved over in place, cut, or only touched),
    // the file may have given records of two versions of it; a record it
    // ended inside is then no sign of damage.
    if (changedSince(::fileno(raw), opened))
        result.code = ReadCode::ChangedWhileRead;
    return result;
}

CardStoreReadResult readFileData(CPersCardList& persList, CUnitCardList& unitList,
                                 std::span<const unsigned char> file, CCardFileHeader header,
                                 const CardStoreReadProgress& progress) {
    MemorySource source(file);
    return readGuarded(persList, unitList, source, static_cast<long long>(file.size()), header,
                       progress);
}
