#include "lists/CollationKey.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
std::vector<std::string> sortedByKey(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        return collationKey(a) < collationKey(b);
    });
    return texts;
}
} // namespace

TEST(SortKeys, LatinFirstThenHanByPinyin) {
    const std::vector<std::string> expected = {"",     "Anna", "bob",  "Carl", "阿",
                                               "白云", "李四", "王五", "张三", "张三丰"};
    std::vector<std::string> shuffled = {"张三丰", "bob",  "王五", "",     "阿",
                                         "Carl",   "李四", "Anna", "白云", "张三"};
    EXPECT_EQ(sortedByKey(shuffled), expected);
}

TEST(SortKeys, TextsThatCollateAlikeStayApartAndBatchMatchesSingle) {
    EXPECT_NE(collationKey("abc"), collationKey("ABC"));
    // Bytes the character table does not cover: a lone lead byte, a four-byte
    // sequence and a byte that starts no character.
    const std::vector<std::string> texts = {
        "张三", "abc", "ABC", "\x81", "张\x81\x30\x81\x30", "\x80z", "李四x\xfe"};
    CSortKeys keys;
    for (const std::string& text : texts)
        keys.add(text);
    keys.addRaw("3");
    ASSERT_EQ(keys.size(), texts.size() + 1);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(keys[i], collationKey(texts[i])) << i;
        // Every key ends with the text itself, after a zero byte.
        EXPECT_EQ(keys[i].substr(keys[i].size() - texts[i].size()), texts[i]) << i;
    }
    EXPECT_EQ(keys[texts.size()], "3");
    // A text the table cannot read whole still sorts by its pinyin.
    EXPECT_LT(collationKey("李四"), collationKey("张三\x81"));
    EXPECT_LT(collationKey("张三\x81"), collationKey("赵六"));
}
