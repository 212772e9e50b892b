// The sensitive-keyword check: the hourly refresh of the list and the search.
#include "sms/core/SMSKeywords.h"

#include "Pallix/src/GbkText.h"
#include "tests/support/Deadline.h"
#include "tests/support/SMSTestGateway.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

const char* const kModified = "Last-Modified: Fri, 25 Mar 2011 06:30:00 GMT\r\n";

SmsTestGateway::Reply keywordFile(const std::string& ini) {
    return {.body = ini, .headers = kModified};
}

class SmsKeywordsTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        source.host = "127.0.0.1:" + server.port();
        source.localFile = dir / "cache" / "velmoran.sms";
    }
    int check(std::string_view text, const std::string& hour = "2026121320",
              unsigned deadline = 60) {
        Deadline guard(deadline);
        found = "(untouched)";
        return CheckSensitiveKeyword(
            text, state, source, found,
            [this](const msgbox::Call& c) {
                boxes.push_back(c);
                return msgbox::IdOk;
            },
            hour);
    }

    TempDir dir;
    SmsTestGateway server;
    SmsKeywordSource source;
    SmsKeywordState state;
    std::string found;
    std::vector<msgbox::Call> boxes;
};

TEST_F(SmsKeywordsTest, EmptyTextIsCleanWithoutDownload) {
    EXPECT_EQ(1, check(""));
    EXPECT_EQ("(untouched)", found);
    EXPECT_EQ("", state.uptTime);
    EXPECT_EQ(0, server.connections());
}

TEST_F(SmsKeywordsTest, FailedFirstDownloadWarnsAndUsesTheBuiltInList) {
    server.standing({.status = 404});
    EXPECT_EQ(0, check("恭喜中 奖了"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].text.rfind(
                      "更新最新敏感关键字失败(原因:文件不存在(/velmoran.sms-[404])).", 0));
    EXPECT_EQ(msgbox::Icon::Warning, boxes[0].icon);
    EXPECT_EQ("提示", boxes[0].caption);
    EXPECT_EQ("20091221", state.ver);
    EXPECT_EQ(34u, state.words.size());
    EXPECT_EQ(builtinSensitiveKeywords(), state.words);
    EXPECT_EQ("2026121320", state.uptTime);
    // In list order: "奖" comes before "中奖".
    EXPECT_EQ("奖,中奖", found);
    EXPECT_FALSE(std::filesystem::exists(source.localFile));

    // Not again within the hour, even after a failure; again the next hour.
    check("x");
    EXPECT_EQ(1u, server.requests().size());
    check("x", "2026121321");
    EXPECT_EQ(2u, server.requests().size());
    EXPECT_EQ("/velmoran.sms", server.requests()[0].path());
}

TEST_F(SmsKeywordsTest, HigherVersionReplacesTheListLowerLeavesIt) {
    state.ver = "20100101";
    state.words = {"旧词"};
    server.queue(keywordFile("[SMSKeyword]\r\nVer= 20200101 \r\nCount=4\r\nV1=abc\r\nV2=  \r\n"
                             "V3= 测试 \r\nV4=x y\r\nV5=beyond\r\n"));
    EXPECT_EQ(0, check("测试abc"));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ("20200101", state.ver);
    EXPECT_EQ((std::vector<std::string>{"abc", "测试", "x y"}), state.words);
    EXPECT_EQ("abc,测试", found);
    EXPECT_TRUE(std::filesystem::exists(source.localFile));

    server.queue(keywordFile("[SMSKeyword]\r\nVer=20150101\r\nCount=1\r\nV1=new\r\n"));
    check("new", "2026121321");
    EXPECT_EQ("20200101", state.ver);
    EXPECT_EQ(3u, state.words.size());

    // A higher version without words takes the version only.
    server.queue(keywordFile("[SMSKeyword]\r\nVer=20300101\r\nCount=0\r\n"));
    check("new", "2026121322");
    EXPECT_EQ("20300101", state.ver);
    EXPECT_EQ(3u, state.words.size());
    EXPECT_EQ(3u, server.requests().size());
}

TEST_F(SmsKeywordsTest, HugeCountCostsNoMoreThanTheKeysThere) {
    server.queue(keywordFile("[SMSKeyword]\r\nVer=2\r\nCount=2000000000\r\nV1=a\r\nV3=c\r\n"));
    Deadline guard(10);
    check("ac");
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), state.words);
}

// A count in the billions names keys of nine and ten digits too.
TEST_F(SmsKeywordsTest, KeysOfNineAndTenDigitsBelowTheCountAreWords) {
    server.queue(keywordFile("[SMSKeyword]\r\nVer=2\r\nCount=2000000000\r\nV1=a\r\n"
                             "V100000000=b\r\nV2000000000=c\r\nV2000000001=d\r\n"));
    check("abcd");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), state.words);
}

// The words are the keys "V1" to "V<Count>" by name: "V01" or "V002" name no
// word, and a key's letter case does not matter.
TEST_F(SmsKeywordsTest, OnlyKeysNamedV1ToVCountAreWords) {
    server.queue(keywordFile("[SMSKeyword]\r\nVer=2\r\nCount=3\r\nV01=zero\r\nV002=two\r\n"
                             "v2=b\r\nV3=c\r\nV0=none\r\n"));
    check("bc");
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), state.words);
}

// A long word is a word like any other: an SMS text can hold it.
TEST_F(SmsKeywordsTest, ALongWordIsKeptAndFound) {
    const std::string longWord = std::string(100, 'k') + "敏感";
    server.queue(keywordFile("[SMSKeyword]\r\nVer=2\r\nCount=1\r\nV1=" + longWord + "\r\n"));
    EXPECT_EQ(0, check("ab" + longWord));
    EXPECT_EQ((std::vector<std::string>{longWord}), state.words);
    EXPECT_NE(std::string::npos, found.find(longWord)) << found;
}

// Every HTTP request of the process goes to the given server, whatever host
// it names, as an installation's proxy setting makes it.
class ProxyEverything {
public:
    explicit ProxyEverything(const SmsTestGateway& server) {
        setenv("http_proxy", ("http://127.0.0.1:" + server.port()).c_str(), 1);
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }
    ~ProxyEverything() {
        unsetenv("http_proxy");
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
    }
};

// Without a host the installation names, nobody is asked: the hour's
// download fails at once, is told like any failed download and is not tried
// again within the hour; the kept list is used.
TEST_F(SmsKeywordsTest, WithoutAConfiguredHostNobodyIsAskedAndTheKeptListIsUsed) {
    ProxyEverything proxy(server);
    source = defaultSmsKeywordSource("");
    source.localFile = dir / "cache" / "velmoran.sms";
    state = {"2000010100", "20100101", {"旧词"}};
    EXPECT_EQ(0, check("有旧词也有中奖"));
    EXPECT_EQ("旧词", found);
    EXPECT_EQ(0, server.connections());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("更新最新敏感关键字失败(原因:与服务器建立连接失败(GetHttpConnection)).\n"
              "将使用本地敏感关键字库进行检查!",
              boxes[0].text);
    EXPECT_NE("2000010100", state.uptTime);
    EXPECT_EQ("20100101", state.ver);
    EXPECT_EQ(0, check("有旧词也有中奖"));
    EXPECT_EQ(1u, boxes.size()) << "tried again within the hour";
}

// A server that stalls or trickles is given up within the limits, and the
// check goes on with the list in use.
TEST_F(SmsKeywordsTest, AStalledOrTricklingDownloadIsGivenUp) {
    const std::string ini =
        "[SMSKeyword]\r\nVer=2\r\nCount=1\r\nV1=new\r\n" + std::string(2000, ';');
    struct Case {
        const char* name;
        SmsTestGateway::Reply reply;
        DownloadLimits limits;
    } cases[] = {
        // The program's own limits: nothing comes after the head.
        {"stall", {.body = ini, .stallMs = 60000, .headers = kModified}, kSmsKeywordDownloadLimits},
        // Ten bytes a second, with shorter limits of the same kind.
        {"trickle",
         {.body = ini, .trickleMs = 100, .headers = kModified},
         {.connectSeconds = 2, .minBytesPerSecond = 1024, .belowMinSeconds = 2, .totalSeconds = 4}},
    };
    int hour = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.queue(c.reply);
        source.limits = c.limits;
        boxes.clear();
        state = {"", "1", {"旧词"}};
        EXPECT_EQ(1, check("new", "20261213" + std::to_string(hour++), 40));
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(0u, boxes[0].text.rfind("更新最新敏感关键字失败(原因:", 0));
        EXPECT_EQ((std::vector<std::string>{"旧词"}), state.words);
        EXPECT_FALSE(std::filesystem::exists(source.localFile));
    }
}

TEST_F(SmsKeywordsTest, ACancelledDownloadEndsAtOnceAndKeepsTheList) {
    server.standing({.body = "[SMSKeyword]\r\nVer=2\r\n", .stallMs = 60000, .headers = kModified});
    state = {"", "1", {"旧词"}};
    int calls = 0;
    const SmsKeywordFetcher cancelled = [&calls](const SmsKeywordSource& s) {
        return fetchSensitiveKeywordFile(s, [&calls](long long, long long) { return ++calls < 3; });
    };
    Deadline guard(10);
    RefreshSensitiveKeywords(
        state, source,
        [this](const msgbox::Call& c) {
            boxes.push_back(c);
            return msgbox::IdOk;
        },
        "2026121320", cancelled);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("更新最新敏感关键字失败(原因:用户取消了下载).\n将使用本地敏感关键字库进行检查!",
              boxes[0].text);
    EXPECT_EQ((std::vector<std::string>{"旧词"}), state.words);
    EXPECT_EQ("2026121320", state.uptTime);
    EXPECT_FALSE(std::filesystem::exists(source.localFile));
}

TEST_F(SmsKeywordsTest, ATenThousandWordListIsTakenAndALargerFileRefused) {
    std::string ini = "[SMSKeyword]\r\nVer=2\r\nCount=10000\r\n";
    for (int i = 1; i <= 10000; ++i) {
        std::string word = "w" + std::to_string(i);
        word.resize(64, 'x');
        ini += "V" + std::to_string(i) + "=" + word + "\r\n";
    }
    server.queue(keywordFile(ini));
    check("w1x");
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(10000u, state.words.size());
    const std::string kept = readWholeFile(source.localFile);

    // Refused by its announced length, before a byte of it is kept.
    server.queue({.body = "[SMSKeyword]\r\nVer=3\r\n",
                  .announced = kMaxSmsKeywordFileBytes + 1,
                  .headers = kModified});
    check("w1x", "2026121321");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::string::npos, boxes[0].text.find("文件过大"));
    EXPECT_EQ(10000u, state.words.size());
    EXPECT_EQ(kept, readWholeFile(source.localFile));
}

// Every word of the file is a word of the list, the 10,001st and after too.
TEST_F(SmsKeywordsTest, AListOfMoreThanTenThousandWordsIsTakenWhole) {
    std::string ini = "[SMSKeyword]\r\nVer=2\r\nCount=12000\r\n";
    for (int i = 1; i <= 12000; ++i)
        ini += "V" + std::to_string(i) + "=w" + std::to_string(i) + "\r\n";
    server.queue(keywordFile(ini));
    // "w12000" holds the words that are its beginnings, found in list order.
    EXPECT_EQ(0, check("到w12000"));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(12000u, state.words.size());
    EXPECT_EQ("w12000", state.words.back());
    EXPECT_EQ("w1,w12,w120,w1200,w12000", found);
}

// The search on its own: blanks, TABs and CR LF pairs are not in the way,
// matches start on character boundaries and letters keep their case.
TEST(SmsKeywordSearch, PreparedTextAndCharacterBoundaries) {
    const std::vector<std::string>& words = builtinSensitiveKeywords();
    SmsKeywordState state{"9999999999", "20091221", words};
    SmsKeywordSource nowhere;
    struct Case {
        const char* text;
        const char* found;
    } cases[] = {
        {"中\t奖", "奖,中奖"},
        {"cctv and av", ""},
        {"CCTV", "CCTV"},
        {"广\r\n告", "广告"},
        {"广\n告", ""},
        {"广\r告", ""},
        {"hello", ""},
        // "m2" inside a double-byte character's second byte and the next one.
        {"\xB0m2", ""},
        {"a m 2", "m2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string found;
        const int clean = CheckSensitiveKeyword(c.text, state, nowhere, found, {});
        EXPECT_EQ(c.found, found);
        EXPECT_EQ(*c.found ? 0 : 1, clean);
    }
}

// The search finds what a search of the text word by word finds: texts and
// words of ASCII bytes, lead bytes and bytes that are both trail bytes and
// ASCII, so that matches that would start on a trail byte are common.
// A word is found as whole characters: not the digits of a four-byte form
// (😀 is 94 39 FC 36), nor a lead byte that begins a pair of the text.
TEST(SmsKeywordSearch, AWordIsFoundAsWholeCharactersOnly) {
    const std::string got = "\xCA\xD5\xB5\xBD\x94\x39\xFC\x36"; // 收到😀
    EXPECT_EQ("", findSensitiveKeywords(got, {"9", "6", "\x94\x39", "\xCA"}));
    EXPECT_EQ("\x94\x39\xFC\x36", findSensitiveKeywords(got, {"\x94\x39\xFC\x36"}));
    // A lead byte before a digit is a byte of its own, and so is the digit.
    EXPECT_EQ("123,\x81", findSensitiveKeywords("\x81"
                                                "123",
                                                {"123", "\x81"}));
}

// The blanks the check drops join no stray lead byte to what follows them:
// 81, a blank and "@" are no 丂 (81 40); 81, a blank and "3" 81 "0" are
// no four-byte form.
TEST(SmsKeywordSearch, AStrayLeadByteJoinsNothingAcrossADroppedBlank) {
    SmsKeywordState state{"9999999999", "20091221", {"\x81\x40", "@", "3"}};
    SmsKeywordSource nowhere;
    const struct {
        std::string text;
        const char* found;
    } cases[] = {
        {"\x81 @", "@"},
        {"\x81\t\r\n@", "@"},
        {"\x81\x40", "\x81\x40"},
        {"\x81 3\x81"
         "0",
         "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string found;
        CheckSensitiveKeyword(c.text, state, nowhere, found, {});
        EXPECT_EQ(c.found, found);
    }
}

TEST(SmsKeywordSearch, FindsWhatAWordByWordSearchFinds) {
    const char alphabet[] = {'a', 'b', '@', '\xB0', '\xB1', '\xA1', '\x81', '1'};
    std::mt19937 random(7);
    const auto text = [&](size_t most) {
        std::string t(random() % (most + 1), ' ');
        for (char& c : t)
            c = alphabet[random() % sizeof alphabet];
        return t;
    };
    for (int round = 0; round < 300; ++round) {
        const std::string searched = text(round < 150 ? 12 : 400);
        std::vector<std::string> words;
        for (int w = 0; w < 40; ++w) {
            // Pieces of the text and words of its bytes, some repeated.
            std::string word = w % 2 && !searched.empty()
                                   ? searched.substr(random() % searched.size(), 1 + random() % 6)
                                   : text(5);
            words.push_back(word.empty() ? "a" : word);
        }
        words.push_back(words.front());
        std::string expected;
        for (const std::string& word : words)
            if (gbk::contains(searched, word))
                expected += (expected.empty() ? "" : ",") + word;
        ASSERT_EQ(expected, findSensitiveKeywords(searched, words)) << "round " << round;
    }
}

TEST(SmsKeywordSearch, KeywordFileLivesInTheUsersCache) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", "/tmp/some-cache", 1);
    EXPECT_EQ("/tmp/some-cache/velmoran/velmoran.sms", smsKeywordFilePath().string());
    EXPECT_EQ(smsKeywordFilePath(), defaultSmsKeywordSource("").localFile);
    EXPECT_EQ("/velmoran.sms", defaultSmsKeywordSource("").path);
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(std::filesystem::path(std::getenv("HOME")) / ".cache/velmoran/velmoran.sms",
              smsKeywordFilePath());
    if (old)
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
}

} // namespace
