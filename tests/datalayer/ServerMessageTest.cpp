/*
 * Checks the client side of the server message pull: reading key=value replies, building the
 * request path, deciding through SeenTable whether a message is shown again, and fetching over
 * HTTP. The helpers at() and msg() build local times in March 2026 and bare messages for the
 * SeenTable cases. The ServerFetch fixture gives each test its own LoopbackHttp server, which
 * keeps the request lines and heads it receives. Each fetch case sets the server's reply first,
 * then calls fetchServerMessage and checks the status, body and error text it returns.
 */
#include "data/ServerMessage.h"
#include "tests/support/LoopbackHttp.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace servermsg;

namespace {

// A local time: day of month, hour, minute (March 2026, month 2 from 0).
std::time_t at(int day, int hour, int minute = 0, int month = 2) {
    std::tm tm{};
    // tm_year counts from 1900, so 126 is 2026; tm_mon counts from 0, so 2 is March.
    tm.tm_year = 126;
    tm.tm_mon = month;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // An isdst of -1 lets mktime decide daylight saving for that date, so the hour given is the
    // local wall-clock hour.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

Message msg(const char* mid, const char* maction = "", const char* mtype = "") {
    Message m;
    m.mid = mid;
    m.maction = maction;
    m.mtype = mtype;
    return m;
}

TEST(ServerReply, KeysAreFoundByTheirFirstOccurrence) {
    // replyValue looks for the key as plain text, not at a field start: in "xmid=1&mid=2" the
    // first "mid=" lies inside "xmid", so the answer is 1. The value runs to the next & or the
    // end, keeps any later = sign and is trimmed, and a missing key gives an empty value.
    EXPECT_EQ("1", replyValue("xmid=1&mid=2", "mid"));
    EXPECT_EQ("Hello", replyValue("mid=7&mtitle= Hello \r\n", "mtitle"));
    EXPECT_EQ("", replyValue("mid=7", "murl"));
    EXPECT_EQ("a=b", replyValue("murl=a=b", "murl"));

    // parseReply fills each field from its own key; keys that are absent leave their fields empty,
    // and an empty reply leaves mid empty.
    const Message m = parseReply("mid=7&mtitle=Hello");
    EXPECT_EQ("7", m.mid);
    EXPECT_EQ("Hello", m.mtitle);
    EXPECT_EQ("", m.mtype);
    EXPECT_EQ("", parseReply("").mid);
    // A double-byte character whose trail byte is "m" starts no key.
    EXPECT_EQ("", replyValue("\x81mid=5", "mid"));
}

// Every white space the C library knows goes at both ends, form feed and
// vertical tab included; a GBK character whose trail byte is a letter stays.
TEST(ServerReply, ValuesLoseEveryKindOfWhiteSpaceAtTheirEnds) {
    // Leading \f\v and space, and trailing \t\v\f\r\n, all go; a \f between the words stays, and a
    // value made only of white space ends up empty.
    EXPECT_EQ("Hello", replyValue("mtitle=\f\v Hello\t\v\f\r\n", "mtitle"));
    EXPECT_EQ("a \f b", replyValue("mtitle=\va \f b\f", "mtitle"));
    EXPECT_EQ("", replyValue("mtitle=\f\v", "mtitle"));
    std::string version;
    // isUpgradeNotice trims the version that follows the prefix in the same way before handing it
    // back.
    ASSERT_TRUE(isUpgradeNotice("软件升级:\f6.1\v", &version));
    EXPECT_EQ("6.1", version);
}

// The reader appends each 4096-byte piece as a text: a NUL ends what its
// piece adds, and the next piece goes on.
TEST(ServerReply, TheBodyIsPutTogetherAsTextPieceByPiece) {
    const std::string head = "mid=7&mtitle=A";
    // raw is head, a NUL and "lost", padded with 'x' to exactly kReadChunk bytes, so the first
    // piece adds only head. The second piece, "&mcontent=B\0gone", adds "&mcontent=B". A body of
    // three NULs adds nothing at all.
    std::string raw = head + std::string(1, '\0') + "lost";
    raw.resize(kReadChunk, 'x');
    raw += "&mcontent=B";
    raw += std::string(1, '\0');
    raw += "gone";
    EXPECT_EQ(head + "&mcontent=B", bodyText(raw));
    EXPECT_EQ("abc", bodyText("abc"));
    EXPECT_EQ("", bodyText(std::string(3, '\0')));
}

TEST(ServerReply, RequestCarriesFileIdStartTimeVersionAndCount) {
    // Each of the 8 id bytes becomes two upper-case hex digits, NUL and high bytes included: 'x'
    // gives 78, '9' gives 39 and ' ' gives 20. at(5, 14, 30) prints as 20260305143000, and the
    // pull count 2 goes into rnum.
    const std::array<char, 8> id = {'\x01', '\xAB', 'x', '\0', '\xFF', '9', ' ', '\x10'};
    EXPECT_EQ("/autoupdate.asp?uid=01AB7800FF392010&stime=20260305143000&cver=6.0-20110325&rnum=2",
              requestPath(id, at(5, 14, 30), 2));
}

TEST(ServerReply, UpgradeNoticesCompareByteWise) {
    struct Case {
        const char* mtype;
        bool upgrade;
        bool newer;
    } cases[] = {
        {"软件升级:6.0.20110325", true, false},
        {"软件升级:6.0.20110326", true, true},
        {"软件升级: 6.1 ", true, true},
        {"软件升级:6.0.3", true, true}, // byte-wise: "3" sorts after "2"
        {"软件升级:5.9", true, false},
        {"新闻", false, false},
    };
    // The version in use compares as the text 6.0.20110325. An equal text is not newer. 6.0.3 is
    // newer because its fifth byte, 3, beats 2. " 6.1 " is trimmed to 6.1 before the comparison.
    for (const Case& c : cases) {
        std::string version;
        EXPECT_EQ(c.upgrade, isUpgradeNotice(c.mtype, &version)) << c.mtype;
        if (c.upgrade) {
            EXPECT_EQ(c.newer, upgradeIsNewer(version)) << c.mtype;
        }
    }
    SeenTable table;
    // A notice with an id never seen before is still not shown when its version is not newer.
    EXPECT_FALSE(table.decide(msg("u1", "", "软件升级:6.0.20110325"), at(5, 10)));
    EXPECT_TRUE(table.decide(msg("u2", "", "软件升级: 6.1 "), at(5, 10)));
}

TEST(SeenTable, PullCountRestartsOnAnotherDayOfTheMonth) {
    SeenTable t;
    // pullCountFor counts the calls to countPull made on the same day of the month. A time on
    // another day number starts again from 0.
    EXPECT_EQ(0, t.pullCountFor(at(5, 9)));
    t.countPull(at(5, 9));
    EXPECT_EQ(1, t.pullCountFor(at(5, 10)));
    t.countPull(at(5, 10));
    EXPECT_EQ(2, t.pullCountFor(at(5, 23, 59)));
    EXPECT_EQ(0, t.pullCountFor(at(6, 0, 1)));
    t.countPull(at(6, 0, 1));
    // Only the day number counts: the 6th of the next month is "the same day".
    EXPECT_EQ(1, t.pullCountFor(at(6, 8, 0, 3)));
}

TEST(SeenTable, SeenIdsIgnoreCaseAndRepeatByTheirRule) {
    SeenTable t;
    EXPECT_TRUE(t.decide(msg("abc"), at(5, 9)));
    // find compares ids without regard to case, so ABC finds the entry that abc made. An maction
    // that is not a repeat rule lets the message through on every pull.
    EXPECT_EQ(t.find("abc"), t.find("ABC"));
    // maction empty, 0, 24 or text: every pull.
    for (const char* action : {"", "0", "24", "soon", "-3", "112"})
        EXPECT_TRUE(t.decide(msg("ABC", action), at(5, 9))) << action;

    SeenTable hours;
    // maction 2 shows the message again only when two full hours have passed since it was last
    // shown. It is shown at 9:00, not at 10:59, shown again at 11:00, and not at 12:00, one hour
    // after that.
    EXPECT_TRUE(hours.decide(msg("m", "2"), at(5, 9)));
    EXPECT_FALSE(hours.decide(msg("m", "2"), at(5, 10, 59)));
    EXPECT_TRUE(hours.decide(msg("m", "2"), at(5, 11)));
    EXPECT_FALSE(hours.decide(msg("m", "2"), at(5, 12)));

    SeenTable daily;
    // maction 111 allows one showing per day number, whatever the month.
    EXPECT_TRUE(daily.decide(msg("d", "111"), at(5, 9)));
    EXPECT_FALSE(daily.decide(msg("d", "111"), at(5, 23)));
    EXPECT_FALSE(daily.decide(msg("d", "111"), at(5, 9, 0, 3))); // the 5th of next month
    EXPECT_TRUE(daily.decide(msg("d", "111"), at(6, 9, 0, 3)));
}

TEST(SeenTable, AFiftyFirstIdTakesEntryZero) {
    SeenTable t;
    // Fills every entry with the ids 0 to kEntries-1. Entries are handed out from the top down,
    // and once none is free the next id takes entry 0 and drops the id that was held there.
    for (int i = 0; i < SeenTable::kEntries; ++i)
        EXPECT_TRUE(t.decide(msg(std::to_string(i).c_str(), "111"), at(5, 9)));
    // The highest free entry is taken first: "0" sits in entry 49, "49" in 0.
    EXPECT_EQ(49, t.find("0"));
    EXPECT_EQ(0, t.find("49"));
    EXPECT_TRUE(t.decide(msg("new", "111"), at(5, 9)));
    EXPECT_EQ(0, t.find("new"));
    EXPECT_EQ(-1, t.find("49"));
    EXPECT_TRUE(t.decide(msg("49", "111"), at(5, 9))) << "forgotten, so new again";
    // "0" still sits in entry 49, so an hour later on the same day it counts as already shown.
    EXPECT_FALSE(t.decide(msg("0", "111"), at(5, 10)));
}

class ServerFetch : public testing::Test {
protected:
    void SetUp() override {
        // Keeps any proxy named in the environment off the loopback address, so the requests reach
        // m_server itself.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
    }
    LoopbackHttp m_server;
};

TEST_F(ServerFetch, GetsTheReplyAndItsStatus) {
    m_server.setReply(LoopbackHttp::ok("mid=7&mtitle=Hello"));
    FetchResult r = fetchServerMessage(m_server.host(), "/autoupdate.asp?uid=00&rnum=0");
    EXPECT_EQ(200, r.status);
    EXPECT_EQ("mid=7&mtitle=Hello", r.body);
    ASSERT_EQ(1u, m_server.requests().size());
    // The request line carries the path exactly as it was passed in.
    EXPECT_EQ("GET /autoupdate.asp?uid=00&rnum=0 HTTP/1.1", m_server.requests()[0]);
    // The program's name as the agent, no referer, no accept types.
    const std::string head = m_server.heads()[0];
    EXPECT_NE(head.find("\r\nUser-Agent: Velmoran"), std::string::npos) << head;
    EXPECT_EQ(head.find("\r\nReferer:"), std::string::npos) << head;
    EXPECT_EQ(head.find("\r\nAccept:"), std::string::npos) << head;

    // A status other than 200 comes back as an error text: for 404 the text names the path and the
    // status, for 500 it gives the status alone.
    m_server.setReply("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    r = fetchServerMessage(m_server.host(), "/autoupdate.asp?x=1");
    EXPECT_EQ(404, r.status);
    EXPECT_EQ("文件不存在(/autoupdate.asp?x=1-[404])", r.error);

    m_server.setReply("HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
    r = fetchServerMessage(m_server.host(), "/a");
    EXPECT_EQ("服务器内部异常(500)", r.error);
}

// A redirect is followed to another address, as far as it stays on the web.
TEST_F(ServerFetch, RedirectsAreFollowedOnTheWebOnly) {
    LoopbackHttp other;
    other.setReply(LoopbackHttp::ok("mid=9"));
    // A 302 points at a second server's http address; the fetch follows it and returns that
    // server's status and body.
    m_server.setReply("HTTP/1.1 302 Found\r\nLocation: http://" + other.host() +
                      "/moved?x=1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    FetchResult r = fetchServerMessage(m_server.host(), "/autoupdate.asp?rnum=0");
    EXPECT_EQ(200, r.status) << r.error;
    EXPECT_EQ("mid=9", r.body);
    ASSERT_EQ(1u, other.requests().size());
    EXPECT_EQ("GET /moved?x=1 HTTP/1.1", other.requests()[0]);

    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/a", "dict://127.0.0.1/"}) {
        // Locations using the file, ftp or dict schemes are not followed: the result has no 200
        // and no body.
        m_server.setReply(std::string("HTTP/1.1 302 Found\r\nLocation: ") + target +
                          "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        r = fetchServerMessage(m_server.host(), "/a");
        EXPECT_NE(200, r.status) << target;
        EXPECT_TRUE(r.body.empty()) << target;
    }

    // A loop of redirects ends.
    const size_t before = m_server.requests().size();
    // The Location points back at /a. The server sees the first request plus kMaxRedirects more,
    // and then the fetch stops without a 200.
    m_server.setReply("HTTP/1.1 302 Found\r\nLocation: /a\r\nContent-Length: 0\r\n"
                      "Connection: close\r\n\r\n");
    r = fetchServerMessage(m_server.host(), "/a");
    EXPECT_NE(200, r.status);
    EXPECT_EQ(size_t(kMaxRedirects + 1), m_server.requests().size() - before);
}

// A long body is not held; its status 200 still says the pull was answered.
TEST_F(ServerFetch, OversizedRepliesAndBadHostsAreRefused) {
    // A body one byte longer than kMaxReplyBytes.
    m_server.setReply(LoopbackHttp::ok(std::string(kMaxReplyBytes + 1, 'x')));
    FetchResult r = fetchServerMessage(m_server.host(), "/a");
    EXPECT_EQ(200, r.status);
    EXPECT_TRUE(r.body.empty());
    EXPECT_FALSE(r.error.empty());

    for (const char* host : {"", "evil host", "a/b", "h:99999x"}) {
        // An empty host, a host with a space, one with a slash and one with a bad port all give
        // the same connection error text.
        r = fetchServerMessage(host, "/a");
        EXPECT_EQ("与服务器建立连接失败(GetHttpConnection)", r.error) << host;
    }
    // A path that holds CR LF is refused with the status left at 0, so no extra header line can
    // reach the server through the path.
    r = fetchServerMessage(m_server.host(), "/a\r\nX-Injected: 1");
    EXPECT_EQ(0, r.status);
}

} // namespace
