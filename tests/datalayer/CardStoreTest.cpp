#include "data/CardStore.h"
#include "Pallix/src/Crypt.h"
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/StoreKeys.h"
#include "data/ValueList.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "tests/support/CardAtStoreLimit.h"
#include "tests/support/Outcome.h"
#include "tests/support/RecordedErrors.h"
#include "tests/support/RerunTest.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

const fs::path kFixtures = fs::path(VELMORAN_TEST_DATA) / "store";

Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const Bytes& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The header of a store of this user and password, as the login leaves it.
CCardFileHeader userHeader(const std::string& user, const std::string& password) {
    CCardFileHeader h;
    initFileHeader(h);
    makeUserTag(h.userTag.data(), user.data(), static_cast<int>(user.size()));
    makePasswordTag(h.passwordTag.data(), password.data(), static_cast<int>(password.size()));
    makeSessionKey(h.sessionKey.data(), password.data(), static_cast<int>(password.size()),
                   h.userTag.data(), 4);
    std::memcpy(h.fileID.data(), "TestFile", 8);
    return h;
}

CPersCard person(const std::string& name, const std::string& id = "LD-abcde") {
    CPersCard c;
    c.SetField(PF_NAME, name);
    c.SetField(PF_CARD_ID, id);
    return c;
}

CUnitCard company(const std::string& name, const std::string& id = "LD=abcde") {
    CUnitCard c;
    c.SetField(UF_NAME, name);
    c.SetField(UF_CARD_ID, id);
    return c;
}

// What the fixtures were written with (tools/store_fixtures.cpp).
CCardFileHeader openFixture(const fs::path& p, int* headerCode = nullptr) {
    CCardFileHeader h;
    const HeaderReadResult read = readFileHeader(h, p);
    if (headerCode)
        *headerCode = static_cast<int>(outcomeOf(read));
    if (h.majorVersion < 2)
        makeSessionKey(h.sessionKey.data(), "secret", 6, nullptr, 0);
    else
        makeSessionKey(h.sessionKey.data(), "secret", 6, h.userTag.data(), 4);
    return h;
}

class CardStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        fs::permissions(m_dir, fs::perms::owner_all, fs::perm_options::add);
    }

    // Reads a store written with m_header's password.
    int load(const fs::path& p, CPersCardList& pers, CUnitCardList& units,
             CardStoreReadReport* report = nullptr) {
        CCardFileHeader h;
        const HeaderReadResult header = readFileHeader(h, p);
        if (!header.ok())
            return header.number();
        h.sessionKey = m_header.sessionKey;
        const CardStoreReadResult read = readFileData(pers, units, p, h);
        if (report)
            *report = read.report;
        return static_cast<int>(outcomeOf(read));
    }

    std::vector<fs::path> folderEntries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(m_dir))
            out.push_back(e.path().filename());
        return out;
    }

    TempDir m_temp;
    const fs::path m_dir = m_temp.path();
    const fs::path m_path = m_dir / "Velmoran.VD2";
    CCardFileHeader m_header = userHeader("tester", "secret");
};

TEST_F(CardStoreTest, RoundTripKeepsFieldsOrderAndOwnCards) {
    CPersCardList pers;
    CUnitCardList units;
    CPersCard full = person("张伟", "LD-zw001");
    for (int i = 1; i < g_persFieldCount; ++i)
        if (i != PF_CARD_ID && i != PF_MY_RELATION && i != PF_SEARCH_KEY)
            full.SetField(i, "值" + std::to_string(i));
    pers.Add(full, -1);
    pers.Add(person("李娜", "LD-ln001"), -1);
    pers.Add(person("O'Brien ;x", "LD-ob001"), -1);
    CPersCard me = person("我自己", "LD-me001");
    me.SetField(PF_MOBILE, "13800000000");
    pers.SetOwnCard(me);
    units.Add(company("华通贸易", "LD=ht001"), -1);
    CUnitCard mine = company("本公司", "LD=me001");
    units.SetOwnCard(mine);

    const int length = static_cast<int>(outcomeOf(save2File(m_header, pers, units, m_path)));
    ASSERT_GT(length, 0);
    EXPECT_EQ(static_cast<uintmax_t>(length), fs::file_size(m_path));

    CPersCardList pers2;
    CUnitCardList units2;
    CardStoreReadReport report;
    ASSERT_EQ(6, load(m_path, pers2, units2, &report));
    EXPECT_EQ(0, report.undecipherable);
    EXPECT_EQ(0, report.skipped);
    ASSERT_EQ(3, pers2.GetCount());
    ASSERT_EQ(1, units2.GetCount());
    for (int i = 0; i < 3; ++i)
        for (int f = 0; f < g_persFieldCount; ++f)
            EXPECT_EQ(pers.GetAt(i)->GetField(f), pers2.GetAt(i)->GetField(f)) << i << " " << f;
    for (int f = 0; f < g_persFieldCount; ++f)
        EXPECT_EQ(pers.GetOwnCard()->GetField(f), pers2.GetOwnCard()->GetField(f)) << f;
    EXPECT_EQ("本公司", units2.GetOwnCard()->GetField(UF_NAME));
    EXPECT_EQ("华通贸易", units2.GetAt(0)->GetField(UF_NAME));
}

TEST_F(CardStoreTest, OneCardFileIsHeaderPlusOnePaddedRecord) {
    // Notes of 1 to 8 bytes walk the packed size through every remainder; the
    // one whose body is whole blocks already gets a whole block of padding.
    bool sawWholeBlock = false;
    for (int noteLength = 1; noteLength <= 8; ++noteLength) {
        CPersCardList pers;
        CUnitCardList units;
        CPersCard card = person("ABC", "LD-abcde");
        card.SetField(PF_NOTES, std::string(static_cast<size_t>(noteLength), 'n'));
        pers.Add(card, -1);
        const int packed = pers.GetAt(0)->Encode(nullptr, 0);
        const int padded = packed + 8 - ((packed - 4) % 8);
        ASSERT_EQ(0, (padded - 4) % 8);
        if ((packed - 4) % 8 == 0) {
            EXPECT_EQ(packed + 8, padded);
            sawWholeBlock = true;
        }
        ASSERT_EQ(kCardFileHeaderSize + padded, outcomeOf(save2File(m_header, pers, units, m_path,
                                                                    {.ownPers = 0, .ownUnit = 0})));

        const Bytes file = readBytes(m_path);
        ASSERT_EQ(static_cast<size_t>(kCardFileHeaderSize + padded), file.size());
        EXPECT_EQ(0x30, file[0]);
        EXPECT_EQ(0x21, file[1]); // enciphered, triple DES
        EXPECT_EQ(0x10, file[2]);
        EXPECT_EQ(0xA0, file[3]);
        EXPECT_EQ(0, file[8]);
        EXPECT_EQ(1, file[9]);
        EXPECT_EQ(padded, (file[10] << 8) | file[11]);

        // The record, deciphered by hand, is the packed card behind its head.
        const unsigned char* head = file.data() + kCardFileHeaderSize;
        EXPECT_EQ(0x10, head[0]);
        EXPECT_EQ(padded, (head[1] << 8) | head[2]);
        Bytes expect(static_cast<size_t>(packed));
        pers.GetAt(0)->Encode(expect.data(), packed);
        EXPECT_EQ(expect[3], head[3]); // the entry count
        unsigned char dataKey[16];
        for (int i = 0; i < 2; ++i)
            TripleDesBlock(kDesDecipher, file.data() + 20 + 8 * i, m_header.sessionKey.data(),
                           dataKey + 8 * i);
        unsigned char key[16];
        for (int j = 0; j < 16; ++j)
            key[j] = static_cast<unsigned char>(dataKey[j] ^ head[j % 4]);
        Bytes plain(static_cast<size_t>(padded));
        const int n = TripleDesCBC(kDesDecipher, storekeys::kRecordIv, head + 4, padded - 4, key,
                                   plain.data(), padded);
        ASSERT_EQ(packed - 4, n);
        EXPECT_EQ(Bytes(expect.begin() + 4, expect.end()), Bytes(plain.begin(), plain.begin() + n));

        CPersCardList back;
        CUnitCardList noUnits;
        EXPECT_EQ(1, load(m_path, back, noUnits)) << noteLength;
    }
    EXPECT_TRUE(sawWholeBlock);
}

TEST_F(CardStoreTest, SeventyThousandRecordsUseTheHighCountByte) {
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < 70000; ++i)
        pers.Add(person("N" + std::to_string(i), "LD-" + std::to_string(10000 + i)), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    const Bytes file = readBytes(m_path);
    EXPECT_EQ(1, file[64]);
    EXPECT_EQ(0x11, file[8]);
    EXPECT_EQ(0x70, file[9]);

    CPersCardList back;
    CUnitCardList noUnits;
    ASSERT_EQ(70000, load(m_path, back, noUnits));
    // Batches deciphered in parallel still land in file order.
    for (int i = 0; i < 70000; i += 997)
        ASSERT_EQ("N" + std::to_string(i), back.GetAt(i)->GetField(PF_NAME));
    EXPECT_EQ("N69999", back.GetAt(69999)->GetField(PF_NAME));
}

TEST_F(CardStoreTest, EmptySelectionWritesTwelveByteRecordsTheReaderPassesOver) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("甲"), -1);
    pers.Add(person("乙"), -1);
    units.Add(company("丙公司"), -1);
    const std::vector<int> none;
    const int length = static_cast<int>(outcomeOf(
        save2File(m_header, pers, units, m_path,
                  {.ownPers = 0, .ownUnit = 0, .persFields = std::span<const int>(none)})));
    const int unitPacked = units.GetAt(0)->Encode(nullptr, 0);
    ASSERT_EQ(kCardFileHeaderSize + 2 * 12 + unitPacked + 8 - ((unitPacked - 4) % 8), length);
    const Bytes file = readBytes(m_path);
    EXPECT_EQ(12, (file[1025] << 8) | file[1026]);
    EXPECT_EQ(0, file[1027]);

    CPersCardList back;
    CUnitCardList backUnits;
    CardStoreReadReport report;
    EXPECT_EQ(1, load(m_path, back, backUnits, &report));
    EXPECT_EQ(0, back.GetCount());
    EXPECT_EQ("丙公司", backUnits.GetAt(0)->GetField(UF_NAME));
    EXPECT_EQ(2, report.skipped);
    EXPECT_EQ(0, report.undecipherable);
}

TEST_F(CardStoreTest, SelectionKeepsTheOwnCardMarker) {
    CPersCardList pers;
    CUnitCardList units;
    CPersCard me = person("我自己");
    me.SetField(PF_MOBILE, "13800000000");
    pers.SetOwnCard(me);
    pers.Add(person("张三"), -1);
    const std::vector<int> nameOnly = {1};
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path,
                                  {.ownUnit = 0, .persFields = std::span<const int>(nameOnly)})),
              0);
    CPersCardList back;
    CUnitCardList noUnits;
    ASSERT_EQ(2, load(m_path, back, noUnits));
    EXPECT_EQ("我自己", back.GetOwnCard()->GetField(PF_NAME));
    EXPECT_EQ("", back.GetOwnCard()->GetField(PF_MOBILE));
    EXPECT_EQ("张三", back.GetAt(0)->GetField(PF_NAME));
    // Not selected: the ID, so the reader gives the card a new one.
    EXPECT_EQ(8u, back.GetAt(0)->GetField(PF_CARD_ID).size());
}

TEST_F(CardStoreTest, NamelessOwnCardIsWrittenButNotRead) {
    CPersCardList pers; // the own card holds only its marker
    CUnitCardList units;
    const int length =
        static_cast<int>(outcomeOf(save2File(m_header, pers, units, m_path, {.ownUnit = 0})));
    ASSERT_GT(length, kCardFileHeaderSize);
    EXPECT_EQ(1, readBytes(m_path)[1027]); // one entry: the marker

    CPersCardList back;
    CUnitCardList noUnits;
    CPersCard mine = person("原来的我");
    back.SetOwnCard(mine);
    CardStoreReadReport report;
    EXPECT_EQ(0, load(m_path, back, noUnits, &report));
    EXPECT_EQ("原来的我", back.GetOwnCard()->GetField(PF_NAME));
    EXPECT_EQ(1, report.skipped);
}

TEST_F(CardStoreTest, EmptyStoreHeaderIsRefusedAndHeaderOnlyFileReadsNothing) {
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_EQ(kCardFileHeaderSize,
              outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})));
    CCardFileHeader h;
    EXPECT_EQ(HeaderCode::NoRecords, readFileHeader(h, m_path).code);
    // Whatever its count says, a file of a header alone holds no cards.
    h.recordCount = 5;
    h.sessionKey = m_header.sessionKey;
    EXPECT_EQ(0, outcomeOf(readFileData(pers, units, m_path, h)));
}

TEST_F(CardStoreTest, PasswordReplacesTagAndKey) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("王五"), -1);
    ASSERT_GT(outcomeOf(save2File(
                  m_header, pers, units, m_path,
                  {.ownPers = 0, .ownUnit = 0, .password = std::string_view("exportpw")})),
              0);
    CCardFileHeader h;
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(h, m_path)));
    char tag[4];
    makePasswordTag(tag, "exportpw", 8);
    EXPECT_EQ(0, std::memcmp(tag, h.passwordTag.data(), 4));
    EXPECT_EQ(m_header.userTag, h.userTag);
    EXPECT_EQ(m_header.fileID, h.fileID);

    CPersCardList back;
    CUnitCardList noUnits;
    makeSessionKey(h.sessionKey.data(), "exportpw", 8, h.userTag.data(), 4);
    EXPECT_EQ(1, outcomeOf(readFileData(back, noUnits, m_path, h)));
}

TEST_F(CardStoreTest, WrongPasswordReportsUndecipherableRecords) {
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < 200; ++i)
        pers.Add(person("卡" + std::to_string(i)), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    CCardFileHeader h;
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(h, m_path)));
    makeSessionKey(h.sessionKey.data(), "wrong!", 6, h.userTag.data(), 4);
    CPersCardList back;
    CUnitCardList noUnits;
    const CardStoreReadResult read = readFileData(back, noUnits, m_path, h);
    const CardStoreReadReport& report = read.report;
    const int loaded = static_cast<int>(outcomeOf(read));
    // A wrong key passes the padding test by chance at most for a few records.
    EXPECT_LT(loaded, 10);
    EXPECT_GT(report.undecipherable, 180);
    EXPECT_EQ(200, loaded + report.undecipherable + report.skipped);
    EXPECT_TRUE(report.looksLikeWrongKey(loaded));
}

// One damaged byte spoils one record; the others still load and the report
// tells a damaged store from a wrong key.
TEST_F(CardStoreTest, DamagedRecordFailsAloneAndTheRestLoad) {
    CPersCardList pers;
    CUnitCardList units;
    for (const char* name : {"甲", "乙", "丙"})
        pers.Add(person(name), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    std::string bytes;
    {
        std::ifstream in(m_path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Walk to the second record by the lengths in the heads; damage the
    // last byte of its body, which spoils the last block and its padding.
    size_t at = kCardFileHeaderSize;
    auto recordLength = [&bytes](size_t head) {
        return (static_cast<unsigned char>(bytes[head + 1]) << 8) |
               static_cast<unsigned char>(bytes[head + 2]);
    };
    // A few changes of that byte still give a valid padding and a card, by
    // chance of the cards' IDs: the byte is changed until the record fails.
    at += recordLength(at);
    const size_t last = at + recordLength(at) - 1;
    CPersCardList back;
    CUnitCardList noUnits;
    CardStoreReadReport report;
    int loaded = 0;
    for (int k = 0; k < 255 && report.unreadable() == 0; ++k) {
        std::string damaged = bytes;
        damaged[last] = static_cast<char>(damaged[last] ^ ((0x59 + k) % 255 + 1));
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << damaged;
        back.RemoveAll();
        noUnits.RemoveAll();
        report = CardStoreReadReport();
        loaded = load(m_path, back, noUnits, &report);
    }
    ASSERT_EQ(2, loaded);
    EXPECT_EQ(1, report.unreadable());
    EXPECT_FALSE(report.looksLikeWrongKey(loaded));
    EXPECT_EQ("甲", back.GetAt(0)->GetField(PF_NAME));
    EXPECT_EQ("丙", back.GetAt(1)->GetField(PF_NAME));
}

TEST_F(CardStoreTest, HeaderCarriesRegistrationButNotAUsableBuiltinKeyCopy) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("赵六"), -1);
    CCardFileHeader h = m_header;
    std::memcpy(h.smsMobile.data(), "13912345678", 11);
    std::memcpy(h.smsPassword.data(), "0123456789abcdef", 16);
    h.reservedBlock[10] = 0x42;
    h.extendedBlock[500] = 0x43;
    ASSERT_GT(outcomeOf(save2File(h, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    CCardFileHeader back;
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(back, m_path)));
    EXPECT_EQ(h.smsMobile, back.smsMobile);
    EXPECT_EQ(h.smsPassword, back.smsPassword);
    EXPECT_EQ(0x42, back.reservedBlock[10]);
    EXPECT_EQ(0x43, back.extendedBlock[500]);
    EXPECT_EQ(h.passwordTag, back.passwordTag);

    unsigned char dataKey[16], builtin[16];
    for (int i = 0; i < 2; ++i) {
        TripleDesBlock(kDesDecipher, back.sessionDataKey.data() + 8 * i, h.sessionKey.data(),
                       dataKey + 8 * i);
        TripleDesBlock(kDesDecipher, back.builtinDataKey.data() + 8 * i, storekeys::kHeaderKey,
                       builtin + 8 * i);
    }
    EXPECT_NE(0, std::memcmp(dataKey, builtin, 16));
    // Two saves of the same cards use two data keys.
    const Bytes first = readBytes(m_path);
    ASSERT_GT(outcomeOf(save2File(h, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    EXPECT_NE(first, readBytes(m_path));
}

TEST_F(CardStoreTest, ProgressStepsPerRecord) {
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < 5; ++i)
        pers.Add(person("卡" + std::to_string(i)), -1);
    units.Add(company("单位"), -1);
    int steps = 0;
    ASSERT_GT(
        outcomeOf(save2File(m_header, pers, units, m_path, {.progress = [&steps] { ++steps; }})),
        0);
    EXPECT_EQ(8, steps); // the two own cards carry their marker

    CCardFileHeader h;
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(h, m_path)));
    h.sessionKey = m_header.sessionKey;
    steps = 0;
    CPersCardList back;
    CUnitCardList backUnits;
    EXPECT_EQ(
        6, outcomeOf(readFileData(back, backUnits, m_path, h, [&steps] { return ++steps > 0; })));
    EXPECT_EQ(8, steps); // including the two nameless own cards passed over
}

// A write that breaks off shows the framework's box for the file error
// before the code goes back to the caller; a file that cannot be created
// gives its code without one.
TEST_F(CardStoreTest, AFailedWriteShowsTheFrameworkBoxBeforeItsCode) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("旧卡"), -1);
    RecordedErrors box;
    {
        AtomicFileFailAfter full(100);
        const CardStoreSaveResult failed =
            save2File(m_header, pers, units, m_path, {.errorReport = &box});
        EXPECT_EQ(-1409, failed.number());
    }
    EXPECT_EQ(
        std::vector<std::string>{"写入文件[" + gbkFromPath(m_path) + "]时出错: 磁盘空间不足."},
        box.texts);
    box.texts.clear();
    EXPECT_EQ(-1401,
              save2File(m_header, pers, units, m_dir / "no" / "such.vd2", {.errorReport = &box})
                  .number());
    EXPECT_TRUE(box.texts.empty());
}

// Memory that runs out while the records' buffers are made: the buffer
// code, and the file saved before stays as it was. The save runs in a fresh
// process of this program (a heap that no earlier test left free blocks in)
// whose address space is bounded just above what it holds already.
constexpr char kLowMemoryStore[] = "VELMORAN_LOW_MEMORY_STORE";

TEST(CardStoreLowMemory, SaveInAFreshProcess) {
    const char* path = std::getenv(kLowMemoryStore);
    if (!path)
        GTEST_SKIP() << "run by BuffersThatCannotBeHadGiveTheBufferCode";
    // Every large block from pages of its own, given back when freed.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024);
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < 4; ++i) {
        CPersCard card = person("大卡片" + std::to_string(i));
        card.SetField(PF_NOTES, std::string(60000, 'x'));
        pers.Add(card, -1);
    }
    const CCardFileHeader header = userHeader("tester", "secret");
    const fs::path store = path;
    // Once whole, so that the cipher library has set itself up.
    ASSERT_GT(outcomeOf(save2File(header, pers, units, store.string() + ".first")), 0);
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::getpagesize());
    const rlimit bound{bytes + 16 * 1024, RLIM_INFINITY};
    const rlimit unbounded{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(0, ::setrlimit(RLIMIT_AS, &bound));
    const int code = save2File(header, pers, units, store).number();
    ::setrlimit(RLIMIT_AS, &unbounded);
    EXPECT_EQ(-1402, code);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORAN_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORAN_SANITIZED_ALLOCATOR 1
#endif

TEST_F(CardStoreTest, BuffersThatCannotBeHadGiveTheBufferCode) {
#ifdef VELMORAN_SANITIZED_ALLOCATOR
    GTEST_SKIP() << "a sanitizer's allocator maps its own memory past any address-space limit";
#endif
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("旧卡"), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path)), 0);
    const Bytes old = readBytes(m_path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kLowMemoryStore, m_path.c_str(), 1);
        rerunTests("data_tests", "CardStoreLowMemory.*");
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_EQ(old, readBytes(m_path));
}

TEST_F(CardStoreTest, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("旧卡"), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path)), 0);
    const Bytes old = readBytes(m_path);

    // A card whose record would overflow the 16-bit record length.
    CPersCard huge = person("大卡片");
    huge.SetField(PF_NOTES, std::string(40000, 'x'));
    huge.SetField(PF_HOME_ADDRESS, std::string(30000, 'y'));
    pers.Add(huge, -1);
    CardStoreSaveResult report = save2File(m_header, pers, units, m_path);
    EXPECT_EQ(SaveCode::RecordTooLarge, report.code);
    EXPECT_EQ("大卡片", report.refusedCardName);
    EXPECT_EQ(0, report.refusedCardKind);
    EXPECT_EQ(old, readBytes(m_path));
    EXPECT_EQ(std::vector<fs::path>{"Velmoran.VD2"}, folderEntries());

    // The largest record that fits is written and read back.
    pers.GetAt(1)->SetField(PF_HOME_ADDRESS, "");
    EXPECT_GT(outcomeOf(save2File(m_header, pers, units, m_path)), 0);
    CPersCardList back;
    CUnitCardList noUnits;
    EXPECT_EQ(2, load(m_path, back, noUnits));
    EXPECT_EQ(40000u, back.GetAt(1)->GetField(PF_NOTES).size());
    writeBytes(m_path, old);

    // The target is a folder: it is never replaced, and nothing is written.
    const fs::path blocked = m_dir / "blocked.vd2";
    fs::create_directories(blocked / "inside");
    report = save2File(m_header, pers, units, blocked);
    EXPECT_EQ(SaveCode::CannotCreate, report.code);
    EXPECT_FALSE(report.detail.empty());
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));

    // A folder that does not exist.
    EXPECT_EQ(SaveCode::CannotCreate,
              save2File(m_header, pers, units, m_dir / "no" / "x.vd2").code);

    // A read-only folder (root writes anyway, so only as a user).
    if (::geteuid() != 0) {
        fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(SaveCode::CannotCreate, save2File(m_header, pers, units, m_path).code);
        fs::permissions(m_dir, fs::perms::owner_all);
    }
    EXPECT_EQ(old, readBytes(m_path));
    std::vector<fs::path> entries = folderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<fs::path>{"Velmoran.VD2", "blocked.vd2"}), entries);
}

// Enough cards for many batches on the workers: a failure part-way leaves
// batches still being enciphered.
void addManyCards(CPersCardList& pers, int count, size_t notes) {
    for (int i = 0; i < count; ++i) {
        CPersCard c = person("卡片" + std::to_string(i), "LD-" + std::to_string(100000 + i));
        c.SetField(PF_NOTES, std::string(notes, 'n'));
        pers.Add(c, -1);
    }
}

TEST_F(CardStoreTest, ThreadedSaveFailingPartWayLeavesTheOldFile) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("旧卡"), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path)), 0);
    const Bytes old = readBytes(m_path);
    addManyCards(pers, 20000, 200);

    // The disk fills up after the first megabyte.
    {
        const AtomicFileFailAfter full(1 << 20);
        const CardStoreSaveResult report = save2File(m_header, pers, units, m_path);
        EXPECT_EQ(SaveCode::WriteFailed, report.code);
        EXPECT_FALSE(report.detail.empty());
    }
    EXPECT_EQ(old, readBytes(m_path));
    EXPECT_EQ(std::vector<fs::path>{"Velmoran.VD2"}, folderEntries());

    // A worker fails: a card changes under the save, far behind the batches
    // already handed out when the first one is written.
    CPersCardList many;
    addManyCards(many, 60000, 0);
    bool changed = false;
    const auto change = [&] {
        if (!changed)
            many.GetAt(40000)->SetField(PF_NOTES, std::string(100, 'c'));
        changed = true;
    };
    const CardStoreSaveResult report =
        save2File(m_header, many, units, m_path, {.progress = change});
    EXPECT_EQ(SaveCode::WriteFailed, report.code);
    EXPECT_TRUE(changed);
    EXPECT_EQ("a card changed while it was being saved", report.detail);
    EXPECT_EQ(old, readBytes(m_path));
    EXPECT_EQ(std::vector<fs::path>{"Velmoran.VD2"}, folderEntries());
}

// The progress only counts: one step per announced record, skipped ones
// included, on a file large enough for the workers and on a small one. A
// step that answers false (a bar that was closed) stops nothing.
TEST_F(CardStoreTest, ProgressStepsEveryRecordAndNeverStopsTheRead) {
    CPersCardList many;
    CUnitCardList units;
    addManyCards(many, 6000, 200);
    many.SetOwnCard(person("文件里的我"));
    units.Add(company("文件单位"), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, many, units, m_path)), 1 << 20);
    const fs::path small = m_dir / "small.vd2";
    CPersCardList few;
    addManyCards(few, 3, 0);
    few.SetOwnCard(person("小文件的我"));
    ASSERT_GT(outcomeOf(save2File(m_header, few, units, small)), 0);

    const struct {
        const fs::path* file;
        int records; // the cards and the two own cards
    } cases[] = {{&m_path, 6003}, {&small, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file->filename().string());
        CCardFileHeader h;
        ASSERT_TRUE(readFileHeader(h, *c.file).ok());
        h.sessionKey = m_header.sessionKey;
        CPersCardList pers;
        CUnitCardList backUnits;
        pers.Add(person("早有的卡"), -1);
        int steps = 0;
        const CardStoreReadResult read = readFileData(pers, backUnits, *c.file, h, [&] {
            ++steps;
            return false;
        });
        // The nameless own company card is passed over, but stepped.
        EXPECT_EQ(c.records - 1, outcomeOf(read));
        EXPECT_EQ(c.records, steps);
        EXPECT_EQ(c.records - 2, pers.GetCount()); // the own cards and the company go elsewhere
        EXPECT_EQ("早有的卡", pers.GetAt(0)->GetField(PF_NAME));
    }
}

// A card an earlier build wrote at the very limit of a record without a card
// ID outgrows the record with the ID the read gives it. The read keeps every
// byte of it; cutting is the next save's business.
TEST_F(CardStoreTest, ReadKeepsACardThatOutgrowsItsRecordWhole) {
    CPersCard card;
    card.SetField(PF_NAME, "长备注");
    card = cardAtStoreLimit<CPersCardList>(card, PF_NOTES);
    ASSERT_EQ(kMaxStorablePackedSize, card.PackedSize());
    CPersCardList pers;
    CUnitCardList units;
    pers.AddPrepared(std::make_unique<CPersCard>(card));
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path, {.ownPers = 0, .ownUnit = 0})), 0);
    CPersCardList back;
    CUnitCardList noUnits;
    ASSERT_EQ(1, load(m_path, back, noUnits));
    EXPECT_EQ(card.GetField(PF_NOTES), back.GetAt(0)->GetField(PF_NOTES));
    EXPECT_EQ(8u, back.GetAt(0)->GetField(PF_CARD_ID).size());
    EXPECT_FALSE(back.GetAt(0)->FitsInStore());
}

TEST_F(CardStoreTest, StaleTemporaryFilesOfKilledSavesAreRemoved) {
    CPersCardList pers;
    CUnitCardList units;
    pers.Add(person("卡片"), -1);
    ASSERT_GT(outcomeOf(save2File(m_header, pers, units, m_path)), 0);
    const Bytes old = readBytes(m_path);
    // What saves killed by an earlier instance left, and one of another file.
    const auto earlier = std::chrono::system_clock::now() - std::chrono::hours(1);
    const auto leave = [&](const char* name) {
        writeBytes(m_dir / name, Bytes(1000, 0x55));
        const auto secs =
            std::chrono::duration_cast<std::chrono::seconds>(earlier.time_since_epoch());
        const timespec times[2] = {{secs.count(), 0}, {secs.count(), 0}};
        ::utimensat(AT_FDCWD, (m_dir / name).c_str(), times, 0);
    };
    leave("Velmoran.VD2.tmp-Ab12Cd");
    leave("Velmoran.VD2.tmp-Ef34Gh");
    leave("Velmoran.INI.tmp-Ij56Kl");

    // A failed save removes those of its own file.
    {
        const AtomicFileFailAfter full(100);
        EXPECT_EQ(SaveCode::WriteFailed, save2File(m_header, pers, units, m_path).code);
    }
    EXPECT_EQ(old, readBytes(m_path));
    std::vector<fs::path> entries = folderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<fs::path>{"Velmoran.INI.tmp-Ij56Kl", "Velmoran.VD2"}), entries);

    // The start removes every one older than the running instance, and only those.
    leave("Velmoran.VD2.tmp-Mn78Op");
    writeBytes(m_dir / "Velmoran.VD2.tmp-Qr90St", Bytes(10, 1)); // a save under way
    EXPECT_EQ(2, removeStaleSaveFiles(m_dir));
    entries = folderEntries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ((std::vector<fs::path>{"Velmoran.VD2", "Velmoran.VD2.tmp-Qr90St"}), entries);
}

TEST_F(CardStoreTest, PlainRecordOfAHeadAloneIsPassedOver) {
    // A version-1 store whose first record is a head with no body at all.
    Bytes file = readBytes(kFixtures / "v1_oldlayout_plain.vd2");
    ASSERT_EQ(158u, file.size());
    file.resize(156);
    file[7] = 156;                                         // file length
    file[15] = 0;                                          // no check byte
    const unsigned char head[] = {0x10, 0x00, 0x04, 0x01}; // personal, length 4, 1 entry
    std::copy(std::begin(head), std::end(head), file.begin() + 48);
    CCardFileHeader h;
    ASSERT_GT(outcomeOf(readFileHeader(h, std::span<const unsigned char>(file))), 0);
    CPersCardList pers;
    CUnitCardList units;
    const CardStoreReadResult read =
        readFileData(pers, units, std::span<const unsigned char>(file), h);
    const CardStoreReadReport& report = read.report;
    EXPECT_EQ(0, outcomeOf(read));
    EXPECT_EQ(2, report.skipped);
}

// ---------------------------------------------------------------- fixtures

struct FieldExpect {
    int index;
    std::string value;
};

TEST(CardStoreFixtureTest, Version1StoreIsConvertedField_by_field) {
    const fs::path p = kFixtures / "v1_store.vd2";
    int code = 0;
    const CCardFileHeader h = openFixture(p, &code);
    ASSERT_EQ(48, code);
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_EQ(3, outcomeOf(readFileData(pers, units, p, h)));
    ASSERT_EQ(1, pers.GetCount());
    const CPersCard& c = *pers.GetAt(0);
    const FieldExpect expects[] = {
        {PF_MOBILE, "13800000001 13900000002"},
        {PF_OLD_MOBILE2, ""},
        {PF_OLD_MSN, ""},
        {PF_OLD_QQ, ""},
        {PF_ASSISTANT, "办公室 姓名:李娜 电话:010-88886666"},
        {PF_OLD_ASSISTANT_NAME, ""},
        {PF_OLD_ASSISTANT_PHONE, ""},
        {PF_FAMILY, "配偶:王芳 子女:张小明 父母:张建国"},
        {PF_OLD_SPOUSE, ""},
        {PF_BIRTHPLACE, "北京 出生地:天津"},
        {PF_OLD_BIRTHPLACE, ""},
        {PF_CONTACT_RECORDS, "~$}20090101$#电话$#谈合同$#"},
        {PF_OLD_RECORD_PART1, ""},
        {PF_ATTACHMENTS, ""},
        {PF_MY_CLASS, "客户 ;朋友"},
    };
    for (const auto& e : expects)
        EXPECT_EQ(e.value, c.GetField(e.index)) << e.index;
    // Both pairs, in this order, in the instant-messaging list.
    CValueList im;
    im.Parse(kListBlank, c.GetField(PF_IM));
    ASSERT_EQ(2, im.GetCount()) << c.GetField(PF_IM);
    const struct {
        const char* key;
        const char* value;
    } pairs[] = {{"MSN", "zhangwei@msn.example"}, {"QQ", "12345678"}};
    for (int i = 0; i < 2; ++i) {
        std::string key, value;
        EXPECT_EQ(2, im.GetKeyValue(i, value, key));
        EXPECT_EQ(pairs[i].key, key);
        EXPECT_EQ(pairs[i].value, value);
    }
    // The 11-character ID was renewed.
    EXPECT_EQ(8u, c.GetField(PF_CARD_ID).size());
    EXPECT_NE("ABCDEFGHIJK", c.GetField(PF_CARD_ID));
    EXPECT_EQ("我自己", pers.GetOwnCard()->GetField(PF_NAME));

    ASSERT_EQ(1, units.GetCount());
    const CUnitCard& u = *units.GetAt(0);
    EXPECT_EQ("~$}20080808$#拜访$#报价单$#", u.GetField(UF_CONTACT_RECORDS));
    EXPECT_EQ("", u.GetField(UF_ATTACHMENTS));
    EXPECT_EQ("客户 ;供应商", u.GetField(UF_MY_RELATION));
    EXPECT_EQ("钢材 ;水泥", u.GetField(UF_PURCHASES));
    EXPECT_EQ("LD=unit01", u.GetField(UF_CARD_ID));
}

TEST(CardStoreFixtureTest, OlderRecordLayoutMovesRelationsAndNotes) {
    const fs::path p = kFixtures / "v1_oldlayout_plain.vd2";
    int code = 0;
    const CCardFileHeader h = openFixture(p, &code);
    ASSERT_EQ(48, code);
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_EQ(2, outcomeOf(readFileData(pers, units, p, h)));
    const CPersCard& a = *pers.GetAt(0);
    EXPECT_EQ("~$}同事$#王强 $}上司$#赵敏", a.GetField(PF_HIS_RELATIONS));
    EXPECT_EQ("", a.GetField(PF_OLD_RELATIONS));
    EXPECT_EQ("", a.GetField(PF_OLD_59));
    EXPECT_EQ("新备注\n旧备注", a.GetField(PF_NOTES));
    EXPECT_EQ("", a.GetField(PF_OLD_NOTES));
    const CPersCard& b = *pers.GetAt(1);
    EXPECT_EQ("朋友$#孙丽", b.GetField(PF_HIS_RELATIONS));
    EXPECT_EQ("只有旧备注", b.GetField(PF_NOTES));
}

TEST(CardStoreFixtureTest, Version2CategoriesGetTheirSeparator) {
    const fs::path p = kFixtures / "v2_store.vd2";
    int code = 0;
    const CCardFileHeader h = openFixture(p, &code);
    ASSERT_EQ(128, code);
    CPersCardList pers;
    CUnitCardList units;
    ASSERT_EQ(3, outcomeOf(readFileData(pers, units, p, h)));
    const CPersCard& c = *pers.GetAt(0);
    EXPECT_EQ("客户 ;朋友", c.GetField(PF_MY_CLASS));
    EXPECT_EQ("同学 ;老乡", c.GetField(PF_MY_RELATION));
    EXPECT_EQ("足球 ;音乐", c.GetField(PF_INTERESTS));
    EXPECT_EQ("甲 ;乙", c.GetField(PF_CUSTOM_CLASS1));
    // Mobiles are a version-1 conversion only.
    EXPECT_EQ("13600000004", c.GetField(PF_OLD_MOBILE2));
    EXPECT_EQ("ABCDEFGHIJ", c.GetField(PF_CARD_ID)); // 10 characters: kept
    EXPECT_EQ("我自己", pers.GetOwnCard()->GetField(PF_NAME));
    EXPECT_EQ(std::string(kOwnCardMarker), pers.GetOwnCard()->GetField(PF_MY_RELATION));
    EXPECT_EQ("我的公司", units.GetOwnCard()->GetField(UF_NAME));
    EXPECT_EQ("甲类 ;乙类", units.GetOwnCard()->GetField(UF_MY_CLASS));
}

TEST(CardStoreFixtureTest, Version3StorePassesOverUnusableRecords) {
    const fs::path p = kFixtures / "v3_store.vd2";
    int code = 0;
    const CCardFileHeader h = openFixture(p, &code);
    ASSERT_EQ(1024, code);
    EXPECT_EQ(0, std::memcmp(h.smsMobile.data(), "13912345678", 12));
    CPersCardList pers;
    CUnitCardList units;
    const CardStoreReadResult read = readFileData(pers, units, p, h);
    const CardStoreReadReport& report = read.report;
    ASSERT_EQ(6, outcomeOf(read));
    EXPECT_EQ(1, report.undecipherable); // the record under another key
    EXPECT_EQ(3, report.skipped);        // no entries, unknown kind, no name
    EXPECT_EQ("我自己", pers.GetOwnCard()->GetField(PF_NAME));
    ASSERT_EQ(3, pers.GetCount());
    // Own flag without marker, and marker without own flag: ordinary cards.
    EXPECT_EQ("冒充本人", pers.GetAt(0)->GetField(PF_NAME));
    EXPECT_EQ("标志本人", pers.GetAt(1)->GetField(PF_NAME));
    EXPECT_EQ("杨光", pers.GetAt(2)->GetField(PF_NAME));
    EXPECT_EQ("LD-fake01", pers.GetAt(0)->GetField(PF_CARD_ID));
    EXPECT_EQ(8u, pers.GetAt(2)->GetField(PF_CARD_ID).size());
    EXPECT_NE("12345678901", pers.GetAt(2)->GetField(PF_CARD_ID));
    // A version-3 store is already in the current form.
    EXPECT_EQ("客户 ;朋友", pers.GetAt(2)->GetField(PF_MY_CLASS));
    EXPECT_EQ("本公司", units.GetOwnCard()->GetField(UF_NAME));
    ASSERT_EQ(1, units.GetCount());
    EXPECT_EQ("远大集团", units.GetAt(0)->GetField(UF_NAME));
}

TEST(CardStoreFixtureTest, DamagedFilesEndWithACode) {
    const struct {
        const char* file;
        int headerCode;
        int dataCode;
        int persLoaded; // personal cards in the collection afterwards
    } cases[] = {
        {"v3_one_byte_longer.vd2", -1106, 6, 3},
        {"v3_bad_check_byte.vd2", -1109, 6, 3},
        {"v3_truncated.vd2", 1024, -1306, 3},
        {"v3_more_records_announced.vd2", 1024, -1305, 3},
        {"v3_absurd_record_length.vd2", 1024, -1306, 2},
        {"v3_tiny_record_length.vd2", 1024, -1306, 2},
        // A longest record the file cannot hold is only a bound for the buffers:
        // the records are read as they stand.
        {"v3_huge_max_record_length.vd2", 1024, 6, 3},
        {"v3_huge_record_count.vd2", 1024, -1305, 3},
    };
    for (const auto& c : cases) {
        const fs::path p = kFixtures / c.file;
        int code = 0;
        const CCardFileHeader h = openFixture(p, &code);
        EXPECT_EQ(c.headerCode, code) << c.file;
        CPersCardList pers;
        CUnitCardList units;
        EXPECT_EQ(c.dataCode, outcomeOf(readFileData(pers, units, p, h))) << c.file;
        EXPECT_EQ(c.persLoaded, pers.GetCount()) << c.file;
        // The same bytes from memory give the same result.
        CPersCardList pers2;
        CUnitCardList units2;
        EXPECT_EQ(c.dataCode, outcomeOf(readFileData(pers2, units2, readBytes(p), h))) << c.file;
    }
}

TEST(CardStoreFixtureTest, RecordsBehindTheAnnouncedCountAreCounted) {
    const struct {
        const char* file;
        int loaded;
        int beyond;
    } cases[] = {
        {"v3_store.vd2", 6, 0},
        // The two company records behind the count are not read, but told.
        {"v3_fewer_records_announced.vd2", 4, 2},
        // A stray byte is a piece of a record.
        {"v3_one_byte_longer.vd2", 6, 1},
    };
    for (const auto& c : cases) {
        const fs::path p = kFixtures / c.file;
        const CCardFileHeader h = openFixture(p);
        CPersCardList pers;
        CUnitCardList units;
        const CardStoreReadResult read = readFileData(pers, units, p, h);
        EXPECT_EQ(c.loaded, outcomeOf(read)) << c.file;
        EXPECT_EQ(c.beyond, read.report.beyondCount) << c.file;
        const CardStoreReadResult fromMemory = readFileData(pers, units, readBytes(p), h);
        EXPECT_EQ(c.beyond, fromMemory.report.beyondCount) << c.file;
    }
}

TEST(CardStoreFixtureTest, ReaderCodesOfTheFileItself) {
    const TempDir temp;
    const fs::path& dir = temp.path();
    const CCardFileHeader h = openFixture(kFixtures / "v3_store.vd2");
    CPersCardList pers;
    CUnitCardList units;
    EXPECT_EQ(ReadCode::CannotOpen, readFileData(pers, units, dir / "missing.vd2", h).code);
    EXPECT_EQ(ReadCode::CannotOpen, readFileData(pers, units, dir, h).code);
    const Bytes good = readBytes(kFixtures / "v3_store.vd2");
    writeBytes(dir / "short.vd2", Bytes(good.begin(), good.begin() + 1000));
    EXPECT_EQ(ReadCode::FileTooShort, readFileData(pers, units, dir / "short.vd2", h).code);
    writeBytes(dir / "header.vd2", Bytes(good.begin(), good.begin() + 1024));
    EXPECT_EQ(0, outcomeOf(readFileData(pers, units, dir / "header.vd2", h)));
    // A version-2 header record asks for 128 bytes of header only.
    CCardFileHeader v2 = h;
    v2.majorVersion = 2;
    writeBytes(dir / "v2short.vd2", Bytes(good.begin(), good.begin() + 100));
    EXPECT_EQ(ReadCode::FileTooShort, readFileData(pers, units, dir / "v2short.vd2", v2).code);
    EXPECT_EQ(0, pers.GetCount() + units.GetCount());
}

} // namespace
