/*
 * Tests the exchange file: a write by `writeExchangeFile`, then `readFileHeader`,
 * `unlockExchangeFile` with a password and `readFileData`, checked card by card. It also checks
 * the header error texts, the turning of each card's own relation into a relation item, and the
 * IDs given to imported cards. The fixture gives each test a fresh directory and a store header
 * built from a user tag, file ID, session key and SMS fields; the exported files are checked
 * against that header.
 */
#include "exchange/ExchangeFile.h"

#include "data/StoreKeys.h"
#include "data/ValueList.h"

#include "tests/support/Outcome.h"
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ExchangeFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // files; `TearDown` removes the whole directory.
        m_dir = fs::temp_directory_path() /
                ("vm_vmx_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
        initFileHeader(m_store);
        const std::string user = "wang";
        makeUserTag(m_store.userTag.data(), user.data(), static_cast<int>(user.size()));
        makeFileID(m_store.fileID.data());
        makeSessionKey(m_store.sessionKey.data(), "login", 5, m_store.userTag.data(), 4);
        // The SMS fields are filled here only so the exchange test can show that they come out as
        // zeros in the written file.
        std::memcpy(m_store.smsMobile.data(), "13800000000", 11);
        std::memcpy(m_store.smsPassword.data(), "smspw", 5);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    CCardFileHeader m_store;
    fs::path m_dir;
};

// Notes are always "note", so an empty `PF_NOTES` after reading shows that a field was left out of
// the export.
CPersCard pers(std::string_view name, std::string_view relation = {}) {
    CPersCard card;
    card.SetField(PF_NAME, name);
    card.SetField(PF_MY_RELATION, relation);
    card.SetField(PF_NOTES, "note");
    return card;
}

TEST_F(ExchangeFileTest, PasswordChoosesTheKeyAndTheRegistrationStaysHome) {
    CPersCardList pers1;
    CUnitCardList units;
    pers1.SetOwnCard(pers("张三"));
    pers1.Add(pers("李四", "同事"));
    CUnitCard unit;
    unit.SetField(UF_NAME, "acme");
    unit.SetField(UF_NOTES, "dropped");
    units.Add(unit);
    // Tag 1 alone is chosen for each kind, so notes are not written and read back empty.
    const std::vector<int> persTags{1};
    const std::vector<int> unitTags{1};
    ExchangeExportRequest request;
    request.ownUnit = false;
    request.persTags = persTags;
    request.unitTags = unitTags;
    request.password = "pw";
    const fs::path file = m_dir / "a.VMX";
    ASSERT_GE(outcomeOf(writeExchangeFile(m_store, pers1, units, file, request)),
              kCardFileHeaderSize);

    CCardFileHeader header;
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(header, file)));
    EXPECT_TRUE(isOwnExchangeFile(header, m_store));
    // All 16 bytes of each SMS field are zero: the store's registration is never copied into the
    // exchange file.
    EXPECT_EQ(std::string(16, '\0'), std::string(header.smsMobile.data(), 16));
    EXPECT_EQ(std::string(16, '\0'), std::string(header.smsPassword.data(), 16));
    // A file locked with "pw" opens neither with the default password nor with a wrong one.
    EXPECT_FALSE(unlockExchangeFile(header, exchangeDefaultPassword("")));
    EXPECT_FALSE(unlockExchangeFile(header, "wrong"));
    ASSERT_TRUE(unlockExchangeFile(header, "pw"));

    CPersCardList readPers;
    CUnitCardList readUnits;
    // Three cards were written (the own card, 李四 and acme), and the read returns that count.
    EXPECT_EQ(3, outcomeOf(readFileData(readPers, readUnits, file, header)));
    EXPECT_EQ("张三", readPers.GetOwnCard()->GetField(PF_NAME));
    ASSERT_EQ(1, readPers.GetCount());
    EXPECT_EQ("", readPers.GetAt(0)->GetField(PF_NOTES)); // not chosen
    ASSERT_EQ(1, readUnits.GetCount());
    EXPECT_EQ("", readUnits.GetAt(0)->GetField(UF_NOTES));

    // The default password (the setting's or the built-in one) opens without asking.
    request.password = std::string(exchangeDefaultPassword(""));
    ASSERT_GE(outcomeOf(writeExchangeFile(m_store, pers1, units, file, request)),
              kCardFileHeaderSize);
    ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(header, file)));
    EXPECT_TRUE(unlockExchangeFile(header, storekeys::kDefaultPassword));
    // A non-empty setting is itself the default password; an empty one falls back to the built-in
    // one opened above.
    EXPECT_EQ("site", exchangeDefaultPassword("site"));
}

TEST_F(ExchangeFileTest, HeaderErrorsNameTheFileAndTheFault) {
    CCardFileHeader header;
    // The error text names the display name passed in, "/x.VMX", not the path that failed to open.
    EXPECT_EQ(std::string("读取文件[/x.VMX]错误: 打开文件失败."),
              exchangeHeaderError(readFileHeader(header, m_dir / "none").code, header, "/x.VMX"));
    header.majorVersion = 4;
    header.minorVersion = 0;
    EXPECT_EQ(std::string("读取文件[f]错误: 格式版本(v4.0)不支持."),
              exchangeHeaderError(HeaderCode::BadVersion, header, "f"));
    // A code with no text of its own comes out as an unknown error with its number, here -1104.
    EXPECT_EQ(std::string("读取文件[f]错误: 头部出错(未知错误-1104)."),
              exchangeHeaderError(HeaderCode::BadFlag, header, "f"));
}

TEST_F(ExchangeFileTest, RelationConversionAddsAFullRelationItem) {
    CPersCardList cards;
    cards.Add(pers("李四", "同事"));
    CPersCard withCircle = pers("王五", "朋友");
    CValueList existing;
    // A relation item has five fields: relation, name, kind, a blank, and the other card's ID.
    existing.AddFields(0, {"同学", "赵六", "男", "", "ab-cdefg"});
    std::string text;
    existing.Join(kListRecords, text);
    withCircle.SetField(PF_HIS_RELATIONS, text);
    cards.Add(withCircle);
    cards.Add(pers("无关"));

    // Only the two cards with a `PF_MY_RELATION` are converted, so 无关 is not counted. Each gets an
    // item with its relation, "张三", "个人", a blank and "Xy-ABCDE" appended after its existing
    // items, and its own relation is cleared.
    EXPECT_EQ(2, convertExchangeRelations(cards, "张三", "Xy-ABCDE"));
    for (int i = 0; i < 2; ++i) {
        const CPersCard& card = *cards.GetAt(i);
        EXPECT_EQ("", card.GetField(PF_MY_RELATION));
        CValueList items;
        items.Parse(kListRecords, card.GetField(PF_HIS_RELATIONS));
        ASSERT_EQ(i + 1, items.GetCount());
        ValueFields f;
        ASSERT_EQ(5, items.GetFields(i, f));
        EXPECT_EQ(i == 0 ? "同事" : "朋友", f[0]);
        EXPECT_EQ("张三", f[1]);
        EXPECT_EQ("个人", f[2]);
        EXPECT_EQ("", f[3]);
        EXPECT_EQ("Xy-ABCDE", f[4]);
    }
    EXPECT_EQ("", cards.GetAt(2)->GetField(PF_HIS_RELATIONS));
}

// An imported card gets an ID no card has; its photo and attachment entries
// stay as the file wrote them (the panes judge each name when it is opened).
TEST_F(ExchangeFileTest, ImportedCardsGetFreeIdsAndKeepTheirFileNames) {
    CPersCardList live;
    CPersCard a = pers("a");
    a.SetField(PF_CARD_ID, "11-AAAAA");
    live.Add(a);
    // The set of used IDs is shared by every later `prepareImportedCard` call, which adds each ID
    // it keeps or gives, so two imports never end up with the same ID.
    auto used = cardIdsOf(live);

    CPersCard in = pers("b");
    in.SetField(PF_CARD_ID, "11-AAAAA");
    in.SetField(PF_PHOTO, "/tmp/evil/../x.png");
    CValueList attachments;
    attachments.AddFields(0, {"..\\..\\secret.doc", "d", "20110325"});
    attachments.AddFields(0, {"..", "gone", ""});
    std::string text;
    attachments.Join(kListRecords, text);
    in.SetField(PF_ATTACHMENTS, text);
    prepareImportedCard(in, used);
    EXPECT_NE("11-AAAAA", in.GetField(PF_CARD_ID));
    // Given IDs keep the eight-byte form of "11-AAAAA".
    EXPECT_EQ(8u, in.GetField(PF_CARD_ID).size());
    EXPECT_EQ("/tmp/evil/../x.png", in.GetField(PF_PHOTO));
    EXPECT_EQ(text, in.GetField(PF_ATTACHMENTS));

    // A second card with the same ID as the first import is renumbered too.
    CPersCard again = pers("c");
    again.SetField(PF_CARD_ID, std::string(in.GetField(PF_CARD_ID)));
    prepareImportedCard(again, used);
    EXPECT_NE(in.GetField(PF_CARD_ID), again.GetField(PF_CARD_ID));
    // A free ID stays.
    CPersCard free = pers("d");
    free.SetField(PF_CARD_ID, "22-BBBBB");
    prepareImportedCard(free, used);
    EXPECT_EQ("22-BBBBB", free.GetField(PF_CARD_ID));
    // A card without an ID, or with one too long to refer to, gets a new
    // one that no other card has, as the store read would give it.
    for (const char* id : {"", "urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"}) {
        CPersCard none = pers("e");
        none.SetField(PF_CARD_ID, id);
        prepareImportedCard(none, used);
        const std::string given(none.GetField(PF_CARD_ID));
        EXPECT_EQ(8u, given.size()) << id;
        EXPECT_EQ('-', given[2]) << id;
        // The new ID is added to `used` at once.
        EXPECT_EQ(1u, used.count(given)) << id;
    }
    const size_t before = used.size();
    CUnitCard unit;
    unit.SetField(UF_NAME, "f");
    prepareImportedCard(unit, used);
    // A unit card's new ID has '=' where a personal card's has '-', and it too enlarges the used
    // set by exactly one.
    EXPECT_EQ('=', unit.GetField(UF_CARD_ID)[2]);
    EXPECT_EQ(before + 1, used.size());
}

} // namespace
