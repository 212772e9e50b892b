#include "data/FileErrorText.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>

namespace {

// The framework's file-error box is Chinese: its cause is one of the
// program's own or the error's number, never the system's English text
// ("Too many levels of symbolic links" stood inside it).
TEST(FileErrorText, TheFrameworkBoxNeverShowsTheSystemsText) {
    for (int error = 1; error < 134; ++error) {
        const std::string text = frameworkFileErrorText(FileAction::Write, "/d/a.sys", error);
        const std::string head = "写入文件[/d/a.sys]时出错: ";
        ASSERT_EQ(text.rfind(head, 0), 0u) << error << ": " << text;
        const std::string reason = text.substr(head.size());
        for (char c : reason)
            EXPECT_FALSE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << error << ": " << text;
    }
    EXPECT_EQ(frameworkFileErrorText(FileAction::Write, "/d/a.sys", ENOSPC),
              "写入文件[/d/a.sys]时出错: 磁盘空间不足.");
    EXPECT_EQ(frameworkFileErrorText(FileAction::Read, "/d/a.sys", 0), "读取文件[/d/a.sys]时出错.");
}

} // namespace
