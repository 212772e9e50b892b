// The shared HTTP client: what its callers build on (head once before the
// body, the size cap, the request shape); each caller's own codes and
// messages are tested with the caller.
#include "platform/HttpClient.h"
#include "tests/support/LoopbackHttp.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class HttpClientTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
    }
    // Sends GET /p?q=1 with the given body cap. `heads` counts how often `onHead` runs, and `body`
    // collects every piece `onBody` is given.
    http::Result get(long long cap, std::string& body, int& heads) {
        http::Request request;
        request.host = server.host();
        request.path = "/p?q=1";
        http::Limits limits;
        limits.maxBodyBytes = cap;
        limits.connectMs = 5000;
        limits.totalMs = 20000;
        http::Handlers handlers;
        // Accepting only status 200 means a refused head stops the exchange before any body piece
        // is passed on.
        handlers.onHead = [&heads](const http::Head& head) {
            ++heads;
            return head.status == 200L;
        };
        handlers.onBody = [&body](const char* data, size_t n) {
            body.append(data, n);
            return true;
        };
        return http::perform(request, limits, handlers);
    }
    LoopbackHttp server;
};

TEST_F(HttpClientTest, BodyUpToTheCapArrivesWholeAndOneByteMoreEndsTheExchange) {
    // At 70000 bytes, the body arrives in more than one `onBody` call.
    const std::string payload(70000, 'x'); // more than one piece
    server.setReply(LoopbackHttp::ok(payload));
    std::string body;
    int heads = 0;
    // A cap equal to the body length is not exceeded: the whole body arrives and `tooLarge` stays
    // false.
    const http::Result whole = get(70000, body, heads);
    EXPECT_EQ(http::Transport::Ok, whole.transport);
    EXPECT_FALSE(whole.tooLarge);
    EXPECT_EQ(200, whole.responseCode);
    EXPECT_EQ("70000", whole.head.contentLength.value_or(""));
    EXPECT_EQ(1, heads);
    EXPECT_EQ(payload, body);
    EXPECT_EQ(70000, whole.bodyBytes);

    body.clear();
    heads = 0;
    // A cap one byte short ends the exchange as `tooLarge`, and no more than the cap is handed
    // over.
    const http::Result cut = get(69999, body, heads);
    EXPECT_TRUE(cut.tooLarge);
    EXPECT_NE(http::Transport::Ok, cut.transport);
    EXPECT_LE(body.size(), 69999u);
    // Both exchanges sent the same request line, so the server saw exactly two requests.
    EXPECT_EQ(std::vector<std::string>(2, "GET /p?q=1 HTTP/1.1"), server.requests());
}

TEST_F(HttpClientTest, RefusedHeadStopsBeforeTheBodyAndBadHostsNeverConnect) {
    server.setReply("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope");
    std::string body;
    int heads = 0;
    const http::Result r = get(100, body, heads);
    EXPECT_EQ(1, heads);
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(404, r.head.status.value_or(0));

    // Each of these is rejected as `badHost`: an empty host, a missing name, user info, a slash, a
    // port above 65535, or a port with letters.
    for (const char* host : {"", ":80", "user@127.0.0.1", "a/b", "127.0.0.1:123456", "h:8x"}) {
        http::Request request;
        request.host = host;
        request.path = "/";
        EXPECT_TRUE(http::perform(request, {}, {}).badHost) << host;
    }
    // Only the 404 exchange reached the server, so none of the bad hosts connected.
    EXPECT_EQ(1u, server.requests().size());
}

} // namespace
