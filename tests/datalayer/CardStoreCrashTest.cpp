// A save killed at any moment must leave a store that opens whole.
#include "data/CardFileHeader.h"
#include "data/CardList.h"
#include "data/CardStore.h"
#include "data/StoreKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(CardStoreCrashTest, KilledSavesNeverDamageTheStore) {
    const fs::path dir = fs::temp_directory_path() / ("vm_crash_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path path = dir / "Velmoran.VD2";

    CCardFileHeader header;
    initFileHeader(header);
    makeUserTag(header.userTag.data(), "crash", 5);
    makeSessionKey(header.sessionKey.data(), "secret", 6, header.userTag.data(), 4);

    const int cards = 3000;
    CPersCardList pers;
    CUnitCardList units;
    for (int i = 0; i < cards; ++i) {
        CPersCard c;
        c.SetField(PF_NAME, "卡片" + std::to_string(i));
        c.SetField(PF_NOTES, std::string(200, 'n'));
        c.SetField(PF_CARD_ID, "LD-" + std::to_string(10000 + i));
        pers.Add(c, -1);
    }
    ASSERT_GT(save2File(header, pers, units, path, {}, 0, 0), 0);
    const auto saveStart = std::chrono::steady_clock::now();
    ASSERT_GT(save2File(header, pers, units, path, {}, 0, 0), 0);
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
            for (;;)
                save2File(header, pers, units, path, {}, 0, 0);
        }
        // Anywhere within the first three saves, temporary file and rename included.
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % (3 * saveMicros)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;

        CCardFileHeader read;
        ASSERT_EQ(kCardFileHeaderSize, readFileHeader(read, path)) << "round " << round;
        read.sessionKey = header.sessionKey;
        CPersCardList back;
        CUnitCardList noUnits;
        CardStoreReadReport report;
        ASSERT_EQ(cards, readFileData(back, noUnits, path, read, {}, &report)) << round;
        ASSERT_EQ(0, report.undecipherable);
        ASSERT_EQ("卡片" + std::to_string(cards - 1), back.GetAt(cards - 1)->GetField(PF_NAME));
    }
    EXPECT_GE(kills, 10);
    fs::remove_all(dir);
}

} // namespace
