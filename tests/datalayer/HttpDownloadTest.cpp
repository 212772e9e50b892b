#include "data/DataHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/GbkPath.h"
#include "tests/support/Deadline.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One connection on a loopback port, answered by the handler on its own
// thread; the handler gets the accepted socket and must not close it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int)> handler) : m_handler(std::move(handler)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        listen(m_listener, 1);
        m_thread = std::thread([this] {
            const int s = accept(m_listener, nullptr, nullptr);
            if (s < 0)
                return;
            m_handler(s);
            close(s);
        });
    }
    ~LoopbackServer() {
        shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        close(m_listener);
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    std::function<void(int)> m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

// A one-shot HTTP server: takes one request, sends the canned reply and
// closes, so a reply shorter than its Content-Length is cut off.
class CannedServer {
public:
    explicit CannedServer(std::string reply)
        : m_reply(std::move(reply)), m_server([this](int s) { serve(s); }) {}
    std::string host() const { return m_server.host(); }
    const std::string& request() const { return m_request; }

private:
    void serve(int s) {
        char buf[4096];
        while (m_request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            m_request.append(buf, static_cast<size_t>(n));
        }
        for (size_t done = 0; done < m_reply.size();) {
            const ssize_t n = send(s, m_reply.data() + done, m_reply.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
    }

    std::string m_reply;
    std::string m_request;
    LoopbackServer m_server; // last: its thread may use the members above
};

const char* const kLastModified = "Last-Modified: Fri, 25 Mar 2011 06:30:00 GMT\r\n";

std::string ok(const std::string& lengthHeader, const std::string& body,
               const char* modified = kLastModified) {
    return "HTTP/1.1 200 OK\r\n" + lengthHeader + modified + "Connection: close\r\n\r\n" + body;
}

std::string binaryBody(size_t n) {
    std::string b(n, '\0');
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return b;
}

class HttpDownloadTest : public testing::Test {
protected:
    void SetUp() override {
        // Loopback only, whatever proxy the machine is set up with.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        m_target = m_dir / "autoupdate.dat";
    }
    size_t entries() const {
        return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir.path()), {}));
    }
    std::string readTarget() const {
        std::ifstream in(m_target, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempDir m_dir;
    fs::path m_target;
};

TEST_F(HttpDownloadTest, GoodBodyLandsWhole) {
    const std::string body = binaryBody(100000);
    CannedServer server(ok("Content-Length: 100000\r\n", body));
    std::string error;
    EXPECT_EQ(100000, downloadHttpFile(server.host(), "/files/new.dat", m_target, error));
    EXPECT_EQ(body, readTarget());
    EXPECT_EQ(1u, entries());
    EXPECT_EQ(0u, server.request().find("GET /files/new.dat HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, server.request().find("User-Agent: Velmoran\r\n"));
}

TEST_F(HttpDownloadTest, EmptyFileCreatesNothing) {
    CannedServer server(ok("Content-Length: 0\r\n", ""));
    std::string error;
    EXPECT_EQ(0, downloadHttpFile(server.host(), "/empty.txt", m_target, error));
    EXPECT_EQ(0u, entries());
}

// A reply whose body comes in chunks, so it can run on past the
// Content-Length it also gives.
std::string chunked(const std::string& contentLength, const std::string& body) {
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + contentLength + "\r\n" +
                        kLastModified + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 1000) {
        const std::string piece = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        reply += size + piece + "\r\n";
    }
    return reply + "0\r\n\r\n";
}

// The body is read 4096 bytes at a time until the bytes written reach the
// Content-Length; then what was written is the file. A body longer than its
// Content-Length is not refused, and is not read past that read.
TEST_F(HttpDownloadTest, BodyLongerThanItsLengthEndsWithTheReadThatReachesIt) {
    const struct {
        const char* contentLength;
        size_t bodyBytes;
        long long result; // and the bytes of the file
    } cases[] = {
        {"10", 30, 30},       {"10", 4096, 4096},    {"4000", 5000, 4096},
        {"4097", 9000, 8192}, {"10", 1000000, 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.contentLength << " / " << c.bodyBytes);
        const std::string body = binaryBody(c.bodyBytes);
        CannedServer server(chunked(c.contentLength, body));
        std::string error;
        EXPECT_EQ(c.result, downloadHttpFile(server.host(), "/k.txt", m_target, error, 8192));
        EXPECT_EQ(body.substr(0, static_cast<size_t>(c.result)), readTarget());
        EXPECT_EQ(1u, entries());
    }

    // A length of 0 creates no file, whatever follows.
    fs::remove(m_target);
    CannedServer empty(chunked("0", "abc"));
    std::string error;
    EXPECT_EQ(0, downloadHttpFile(empty.host(), "/k.txt", m_target, error));
    EXPECT_EQ(0u, entries());
}

TEST_F(HttpDownloadTest, FailuresGiveCodeAndMessageAndLeaveTheOldFile) {
    const struct {
        std::string reply;
        long long code;
        std::string message;
    } cases[] = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", -3031,
         "文件不存在(/files/a b.txt-[404])"},
        {"HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", -3032, "服务器内部异常(500)"},
        {"HTTP/1.1 200 OK\r\n" + std::string(kLastModified) + "Connection: close\r\n\r\nabc", -3033,
         "获取响应包头失败(Congtent-Length)"},
        {ok("Content-Length: 3\r\n", "abc", ""), -3033, "获取响应包头失败(Last-Modified-Time)"},
        {ok("Content-Length: 100\r\n", "0123456789"), -3041,
         "获取响应包体失败(实际长度[10]<Content-Length[100])"},
        {ok("Content-Length: 100\r\n", ""), -3041,
         "获取响应包体失败(实际长度[0]<Content-Length[100])"},
        {ok("Content-Length: 5000\r\n", binaryBody(5000)), -3035,
         "文件过大(Content-Length=5000,上限4096)"},
        {"garbage\r\n\r\n", -3030, "获取响应包头失败(QueryInfoStatusCode)"},
        {"", -3030, "获取响应包头失败(QueryInfoStatusCode)"},
    };
    for (const auto& c : cases) {
        std::ofstream(m_target, std::ios::binary | std::ios::trunc) << "old contents";
        CannedServer server(c.reply);
        std::string error;
        EXPECT_EQ(c.code, downloadHttpFile(server.host(), "/files/a b.txt", m_target, error, 4096))
            << c.message;
        EXPECT_EQ(c.message, error);
        EXPECT_EQ("old contents", readTarget()) << c.message;
        EXPECT_EQ(1u, entries()) << c.message;
    }
}

TEST_F(HttpDownloadTest, ConnectionAndRequestErrors) {
    // A port that nothing listens on.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    const std::string closed = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

    const std::string connect = "与服务器建立连接失败(GetHttpConnection)";
    const struct {
        std::string host, path;
        long long code;
        std::string message;
    } cases[] = {
        {closed, "/x", -3010, connect},
        {"", "/x", -3010, connect},
        {"evil.example/x?", "/x", -3010, connect},
        {"user@127.0.0.1", "/x", -3010, connect},
        {"127.0.0.1:99999999", "/x", -3010, connect},
        {"127.0.0.1", "/x\r\nHost: other", -3011, "与服务器建立连接失败(OpenRequest)"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(c.code, downloadHttpFile(c.host, c.path, m_target, error)) << c.host;
        EXPECT_EQ(c.message, error) << c.host;
    }
    EXPECT_EQ(0u, entries());
}

// A server that sends the head at once and then the body at two bytes a
// second, until the client goes or 75 seconds have passed.
class TricklingServer {
public:
    TricklingServer() : m_server([](int s) { serve(s); }) {}
    std::string host() const { return m_server.host(); }

private:
    static void serve(int s) {
        char buf[4096];
        recv(s, buf, sizeof buf, 0);
        const std::string head = ok("Content-Length: 1000\r\n", "");
        send(s, head.data(), head.size(), MSG_NOSIGNAL);
        for (int i = 0; i < 150; ++i) {
            if (send(s, "x", 1, MSG_NOSIGNAL) != 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }

    LoopbackServer m_server;
};

// A connection reset in the middle of the body is a failed read (-3000),
// where a server that ends the body short gives -3041.
TEST_F(HttpDownloadTest, BodyCutByAResetIsAFailedRead) {
    std::ofstream(m_target, std::ios::binary) << "old contents";
    LoopbackServer server([](int s) {
        char buf[4096];
        recv(s, buf, sizeof buf, 0);
        const std::string part = ok("Content-Length: 100\r\n", "0123456789");
        send(s, part.data(), part.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const linger reset{1, 0};
        setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    });
    std::string error;
    EXPECT_EQ(-3000, downloadHttpFile(server.host(), "/velmoran.sms", m_target, error));
    EXPECT_EQ(0u, error.find("软件运行发生异常(")) << error;
    EXPECT_EQ("old contents", readTarget());
}

TEST_F(HttpDownloadTest, BodyTricklingBelowTheMinimumRateIsGivenUp) {
    // Two bytes a second once kept a download (and the thread waiting on it)
    // alive for half an hour; below the minimum rate for the set window it
    // now ends. The window is the program's 30 s scaled down to 3 s.
    static_assert(DownloadLimits{}.belowMinSeconds == 30 &&
                  DownloadLimits{}.minBytesPerSecond == 1024);
    DownloadLimits limits;
    limits.belowMinSeconds = 3;
    std::ofstream(m_target, std::ios::binary) << "old contents";
    TricklingServer server;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // Given up, the read failed: the failed read's code, not a short body's.
    EXPECT_EQ(-3000, downloadHttpFile(server.host(), "/velmoran.sms", m_target, error,
                                      kMaxDownloadBytes, limits));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2500)) << "a slow start is not given up at once";
    EXPECT_LT(took, scaledLimit(std::chrono::seconds(30)));
    EXPECT_EQ(0u, error.find("软件运行发生异常(")) << error;
    EXPECT_EQ("old contents", readTarget());
    EXPECT_EQ(1u, entries());
}

// The message is GBK: a folder named in Chinese reads as it is named.
TEST_F(HttpDownloadTest, MissingLocalFolderGives3040) {
    CannedServer server(ok("Content-Length: 3\r\n", "abc"));
    std::string error;
    const fs::path target = m_dir.path() / pathFromGbk("缺失的文件夹") / "f.dat";
    EXPECT_EQ(-3040, downloadHttpFile(server.host(), "/f.dat", target, error));
    EXPECT_EQ("创建本地文件失败(" + gbkFromPath(m_dir.path()) + "/缺失的文件夹/f.dat)", error);
}

TEST_F(HttpDownloadTest, DiskFullPartWayLeavesTheOldFile) {
    { std::ofstream(m_target, std::ios::binary) << "old"; }
    const std::string body = binaryBody(100000);
    CannedServer server(ok("Content-Length: 100000\r\n", body));
    std::string error;
    {
        const AtomicFileFailAfter full(50000);
        EXPECT_EQ(-3000, downloadHttpFile(server.host(), "/files/new.dat", m_target, error));
    }
    EXPECT_EQ("软件运行发生异常(磁盘空间不足)", error);
    EXPECT_EQ("old", readTarget());
    EXPECT_EQ(1u, entries());
}

} // namespace
