#include "mainframe/FrameTimers.h"

#include <gtest/gtest.h>

using namespace frametimers;

TEST(BackupNames, HourAndDayChangeAcrossMidnight) {
    BackupState state;
    auto names = [&](const std::string& stamp) {
        std::vector<std::string> out;
        for (const BackupJob& job : state.dueBackups("/b", stamp))
            out.push_back(job.fileName);
        return out;
    };
    // The first tick of a run writes all three families.
    EXPECT_EQ(
        names("20110331235900"),
        (std::vector<std::string>{"Velmoran_mm03.VD2", "Velmoran_31.VD2", "Velmoran_hh23.VD2"}));
    EXPECT_TRUE(names("20110331235959").empty());
    // Midnight into a new month: month, day and hour all change in one tick.
    EXPECT_EQ(
        names("20110401000000"),
        (std::vector<std::string>{"Velmoran_mm04.VD2", "Velmoran_01.VD2", "Velmoran_hh00.VD2"}));
    EXPECT_EQ(names("20110401010000"), (std::vector<std::string>{"Velmoran_hh01.VD2"}));
}

TEST(BackupNames, FailedWriteWaitsForNewDigits) {
    BackupState state;
    auto first = state.dueBackups("/b", "20110315100000");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].path, std::filesystem::path("/b/Velmoran_mm03.VD2"));
    // Whatever the write did, the path is remembered: the same month is not tried again.
    for (int minute = 1; minute < 5; ++minute)
        EXPECT_TRUE(state.dueBackups("/b", "201103151000" + std::to_string(10 + minute)).empty());
}

TEST(BackupNames, RotationRunsOneToNineThenZero) {
    BackupState state;
    std::vector<std::string> seen;
    for (int i = 0; i < 11; ++i)
        seen.push_back(state.nextRotation("/b").fileName);
    EXPECT_EQ(seen.front(), "Velmoran_0001.VD2");
    EXPECT_EQ(seen[8], "Velmoran_0009.VD2");
    EXPECT_EQ(seen[9], "Velmoran_0000.VD2");
    EXPECT_EQ(seen[10], "Velmoran_0001.VD2");
    // A new run starts again at 01.
    EXPECT_EQ(BackupState().nextRotation("/b").fileName, "Velmoran_0001.VD2");
}

TEST(StatusTexts, CounterNavigationAndBalloons) {
    EXPECT_EQ(recordCounterText(-1, 12, 0), "记录: 0/12(0)");
    EXPECT_EQ(recordCounterText(4, 12, 3), "记录: 5/12(3)");
    EXPECT_EQ(navigationText(1, dottedPath({"北京", "客户", "2011"})), "文件夹:2011.客户.北京");
    // A folder without a name keeps its place in the path, as its cards are filed.
    EXPECT_EQ(dottedPath({"", "x"}), "x.");
    EXPECT_EQ(dottedPath({"y", "", "x"}), "x..y");
    EXPECT_EQ(dottedPath({}), "");
    EXPECT_EQ(navigationText(0, ""), "常用操作:");
    EXPECT_EQ(navigationText(-1, "x"), "未知:?");
    EXPECT_EQ(displayTime("20110401000509"), "2011-04-01 00:05:09");
    EXPECT_EQ(
        failureBalloon("[%s]: 执行智能备份10时出错[%s]!\n个人名片=%d 单位名片=%d",
                       "2011-04-01 00:05:09", "Velmoran_0003.VD2", 7, 2),
        "[2011-04-01 00:05:09]: 执行智能备份10时出错[Velmoran_0003.VD2]!\n个人名片=7 单位名片=2");
    EXPECT_EQ(trayTip("me", 3, 4), "[Velmoran]: v6.0\n本地用户=me\n个人名片=3\n单位名片=4");
}
