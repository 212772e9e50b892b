// A save killed at any moment must leave a store that opens whole: the one
// before or the one being written, never a torn or mixed one, and the next
// start clears what the killed save left.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"
#include "tests/support/Outcome.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One of the two stores the saves alternate between: its cards are told
// apart by a prefix and a count of their own.
struct StoreContent {
    std::string prefix;
    int cards;
    size_t notes;
};

void fill(const StoreContent& content, CPersCardList& pers) {
    for (int i = 0; i < content.cards; ++i) {
        CPersCard c;
        c.SetField(PF_NAME, content.prefix + std::to_string(i));
        c.SetField(PF_NOTES, std::string(content.notes, 'n'));
        c.SetField(PF_CARD_ID, "LD-" + std::to_string(10000 + i));
        pers.Add(c, -1);
    }
}

// Which of the two contents the cards are, or -1 for neither of them whole.
int whichContent(const CPersCardList& pers, const StoreContent (&contents)[2]) {
    for (int k = 0; k < 2; ++k) {
        if (pers.GetCount() != contents[k].cards)
            continue;
        bool whole = true;
        for (int i = 0; whole && i < pers.GetCount(); ++i) {
            const CPersCard& c = *pers.GetAt(i);
            whole = c.GetField(PF_NAME) == contents[k].prefix + std::to_string(i) &&
                    c.GetField(PF_NOTES).size() == contents[k].notes;
        }
        if (whole)
            return k;
    }
    return -1;
}

TEST(CardStoreCrashTest, KilledSavesNeverDamageOrMixTheStore) {
    TempDir dir;
    const fs::path path = dir / "Velmoran.VD2";

    CCardFileHeader header;
    initFileHeader(header);
    makeUserTag(header.userTag.data(), "crash", 5);
    makeSessionKey(header.sessionKey.data(), "secret", 6, header.userTag.data(), 4);

    const StoreContent contents[2] = {{"卡片", 3000, 200}, {"名片", 2000, 300}};
    CPersCardList pers[2];
    CUnitCardList units;
    fill(contents[0], pers[0]);
    fill(contents[1], pers[1]);
    ASSERT_GT(outcomeOf(save2File(header, pers[0], units, path, {.ownPers = 0, .ownUnit = 0})), 0);
    const auto saveStart = std::chrono::steady_clock::now();
    ASSERT_GT(outcomeOf(save2File(header, pers[1], units, path, {.ownPers = 0, .ownUnit = 0})), 0);
    const auto saveTime = std::chrono::steady_clock::now() - saveStart;
    const long long saveMicros = std::max<long long>(
        1000, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count());

    std::mt19937 rng(std::random_device{}());
    // Bounded in time: sanitizer builds and small machines get fewer rounds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int kills = 0;
    for (int round = 0; round < 30 && std::chrono::steady_clock::now() < deadline; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; k ^= 1)
                save2File(header, pers[k], units, path, {.ownPers = 0, .ownUnit = 0});
        }
        // Anywhere within the first four saves, temporary file and rename included.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (4 * saveMicros)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;

        CCardFileHeader read;
        ASSERT_EQ(kCardFileHeaderSize, outcomeOf(readFileHeader(read, path))) << "round " << round;
        read.sessionKey = header.sessionKey;
        CPersCardList back;
        CUnitCardList noUnits;
        const CardStoreReadResult result = readFileData(back, noUnits, path, read);
        const CardStoreReadReport& report = result.report;
        const int loaded = static_cast<int>(outcomeOf(result));
        ASSERT_GT(loaded, 0) << "round " << round;
        ASSERT_EQ(0, report.undecipherable) << "round " << round;
        const int k = whichContent(back, contents);
        ASSERT_GE(k, 0) << "round " << round << ": " << loaded << " cards of neither store";

        // The next start: whatever the killed save left goes, the store stays.
        removeStaleSaveFiles(dir.path(), std::chrono::system_clock::now());
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path()))
            left.push_back(e.path().filename().string());
        ASSERT_EQ(std::vector<std::string>{"Velmoran.VD2"}, left) << "round " << round;
    }
    EXPECT_GE(kills, 10);
}

} // namespace
