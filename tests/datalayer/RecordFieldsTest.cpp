// The stored forms of communication records, attachments and relation items,
// and the names attached files are copied under.
#include "data/RecordFields.h"

#include <gtest/gtest.h>
#include <set>

TEST(RecordFieldsTest, CommRecordsRoundTripWithEscapesAndEmptyContent) {
    const std::vector<CommRecord> records = {
        {"20230105", "电话", "报价 $# 与 $} 说明", ""},
        {"19650301", "会议", "旧事", "第一行\r\n第二行"},
    };
    const std::string text = joinCommRecords(records);
    EXPECT_EQ(text.rfind("~$}", 0), 0u);
    EXPECT_NE(text.find("^$#"), std::string::npos);
    EXPECT_NE(text.find("^$}"), std::string::npos);
    // An empty content keeps its separator: the first item ends in " $#".
    EXPECT_NE(text.find("$#报价"), std::string::npos);
    EXPECT_EQ(parseCommRecords(text), records);
    EXPECT_EQ(joinCommRecords({}), "");
    EXPECT_TRUE(parseCommRecords("").empty());
}

TEST(RecordFieldsTest, CommRecordsWithoutSubjectOrContentAreKept) {
    const std::string text = "~$}20230105 $#电话 $# $# $}20230106 $#邮件 $#主题 $# $} $# $# $#";
    const std::vector<CommRecord> records = parseCommRecords(text);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (CommRecord{"20230105", "电话", "", ""}));
    EXPECT_EQ(records[1].subject, "主题");
    // Written back, the record without subject and content is still there.
    EXPECT_EQ(parseCommRecords(joinCommRecords(records)), records);
}

TEST(RecordFieldsTest, AttachmentsKeepOrderAndDropEmptyFiles) {
    const std::vector<AttachmentItem> items = {
        {"report.doc", "报告", "20260101"},
        {"/home/u/a b.txt", "", "20260102"},
        {"", "无文件", "20260103"},
    };
    const std::vector<AttachmentItem> back = parseAttachments(joinAttachments(items));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], items[0]);
    EXPECT_EQ(back[1], items[1]);
    EXPECT_EQ(joinAttachments({{"", "x", "y"}}), "");
}

TEST(RecordFieldsTest, CopyNamesTakeTheMinuteWhenTheNameIsTaken) {
    struct Case {
        const char* name;
        std::set<std::string> taken;
        const char* expected;
    };
    const Case cases[] = {
        {"report.doc", {}, "report.doc"},
        {"report.doc", {"report.doc"}, "report_2612132045.doc"},
        {"notes", {"notes"}, "notes_2612132045"},
        {"a.b.txt", {"a.b.txt"}, "a.b_2612132045.txt"},
        // A second copy within one minute gets the same name, so its copy
        // fails instead of writing over the first.
        {"report.doc", {"report.doc", "report_2612132045.doc"}, "report_2612132045.doc"},
        {"报告.doc", {"报告.doc", "报告_2612132045.doc"}, "报告_2612132045.doc"},
    };
    for (const Case& c : cases) {
        const auto taken = [&](const std::string& n) { return c.taken.count(n) > 0; };
        EXPECT_EQ(attachmentCopyName(c.name, "2612132045", taken), c.expected) << c.name;
    }
}

TEST(RecordFieldsTest, RelationsDropNamelessItemsAndReadTheEditSheetsForm) {
    // The sheet's former-employer record joins its fields without blanks.
    const std::string text =
        "~$}同事 $#周九 $#男 $#老同事 $#P0000001 $} $# $#个人 $#无名 $# $}曾任职$#甲公司$#单位$#$#";
    const std::vector<RelationItem> items = parseRelations(text);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], (RelationItem{"同事", "周九", "男", "老同事", "P0000001"}));
    EXPECT_EQ(items[1], (RelationItem{"曾任职", "甲公司", "单位", "", ""}));
    EXPECT_EQ(parseRelations(joinRelations(items)), items);
    EXPECT_EQ(joinRelations({{"朋友", "  ", "个人", "", ""}}), "");
    EXPECT_EQ(relationTypeOfSex("1"), "男");
    EXPECT_EQ(relationTypeOfSex("2"), "女");
    EXPECT_EQ(relationTypeOfSex(""), "个人");
}
