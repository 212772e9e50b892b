#include "Pallix/src/Socks.h"
#include "Pallix/src/DebugLog.h"
#include "tests/support/Deadline.h"
#include "tests/support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A port on loopback that nothing listens on: bind one, read it, close it.
int closedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

TEST(SocksTest, ClosedPortIsRefusedAndLogged) {
    const std::string port = std::to_string(closedPort());
    testing::internal::CaptureStdout();
    EXPECT_EQ(SockError::ConnectFailed, SockError{ConnectToTCP("127.0.0.1", port.c_str())});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("**** Debug : Can't connect to \"127.0.0.1," + port + "\"!\n"),
              std::string::npos);
    EXPECT_NE(out.find("ConnectToSock::WSAGetLastError()="), std::string::npos);
}

TEST(SocksTest, ServiceAndHostCodes) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(SockError::UnknownService, SockError{ConnectToTCP("127.0.0.1", "0")});
    EXPECT_EQ(SockError::UnknownService, SockError{ConnectToTCP("127.0.0.1", "65536")});
    EXPECT_EQ(SockError::UnknownHost, SockError{ConnectToTCP("255.255.255.255", "80")});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("**** Debug : Can't get \"0\" service entry!\n"
              "**** Debug : Can't get \"65536\" service entry!\n"
              "**** Debug : Can't get \"255.255.255.255\" host entry!\n",
              out);
}

TEST(SocksTest, ConnectsToListenerWithPortModulo) {
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a));
    socklen_t len = sizeof a;
    getsockname(server, reinterpret_cast<sockaddr*>(&a), &len);
    listen(server, 1);
    // A service number above 65535 is taken modulo 65536.
    const std::string service = std::to_string(ntohs(a.sin_port) + 65536);
    const int s = ConnectToTCP("127.0.0.1", service.c_str());
    EXPECT_GE(s, 0);
    testing::internal::CaptureStdout();
    CloseTCP(s);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    close(server);
}

// A connect that would wait for its time-out ends when the caller's stop
// says so, by address and by name (the name looked up where the caller
// need not wait for it); without a stop, a name connects as an address does.
TEST(SocksTest, StopEndsAWaitingConnectAndANameStillConnects) {
    UnansweredLoopbackPort silent;
    const std::string port = std::to_string(silent.port());
    for (const char* host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        int asked = 0;
        Deadline guard(30); // the time-out below is two minutes
        testing::internal::CaptureStdout();
        const int s = ConnectToTCP(host, port.c_str(), 120000, [&asked] { return ++asked > 3; });
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(SockError::Stopped, SockError{s});
        EXPECT_GT(asked, 3);
    }

    int listening = 0;
    const int server = openLoopbackListener(listening);
    const int s =
        ConnectToTCP("localhost", std::to_string(listening).c_str(), 10000, [] { return false; });
    EXPECT_GE(s, 0);
    if (s >= 0)
        CloseTCP(s);
    close(server);
}

// Which address a name with two entries connects to: the child process gets
// a hosts file of its own (a private mount namespace) listing 127.1.0.1 and
// then 127.0.0.2 for one name, and both addresses listen. Exit 0: the first
// listed was taken; 1: the other; 2: no connection; 77: no private hosts file
// can be had here.
int connectedByListedOrder(const std::string& hostsFile) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
            _exit(77);
        auto listenOn = [](const char* address, int port) {
            const int s = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = inet_addr(address);
            if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 1) != 0)
                _exit(77);
            socklen_t len = sizeof a;
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
            return ntohs(a.sin_port);
        };
        const int port = listenOn("127.1.0.1", 0);
        listenOn("127.0.0.2", port);
        const int s = ConnectToTCP("velmoran-two-addresses", std::to_string(port).c_str());
        if (s < 0)
            _exit(2);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        getpeername(s, reinterpret_cast<sockaddr*>(&peer), &len);
        _exit(peer.sin_addr.s_addr == inet_addr("127.1.0.1") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SocksTest, NameTakesTheFirstAddressListed) {
    // A sorting resolver puts 127.0.0.2 first (it shares a longer prefix
    // with the source address 127.0.0.1); the entry lists 127.1.0.1 first.
    char dir[] = "/tmp/socks-hosts-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string hosts = std::string(dir) + "/hosts";
    {
        FILE* f = std::fopen(hosts.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs("127.0.0.1 localhost\n"
                   "127.1.0.1 velmoran-two-addresses\n"
                   "127.0.0.2 velmoran-two-addresses\n",
                   f);
        std::fclose(f);
    }
    testing::internal::CaptureStdout();
    const int result = connectedByListedOrder(hosts);
    testing::internal::GetCapturedStdout();
    std::remove(hosts.c_str());
    rmdir(dir);
    if (result == 77)
        GTEST_SKIP() << "no private mount namespace for a hosts file of its own";
    EXPECT_EQ(0, result);
}

TEST(SocksTest, UdpOnlyForLowerCaseName) {
    const std::string port = std::to_string(closedPort());
    const int udp = ConnectToSock("127.0.0.1", port.c_str(), "udp");
    ASSERT_GE(udp, 0); // a datagram "connect" only sets the peer
    int type = 0;
    socklen_t len = sizeof type;
    getsockopt(udp, SOL_SOCKET, SO_TYPE, &type, &len);
    EXPECT_EQ(SOCK_DGRAM, type);
    CloseTCP(udp);
    testing::internal::CaptureStdout();
    EXPECT_EQ(SockError::ConnectFailed, SockError{ConnectToSock("127.0.0.1", port.c_str(), "UDP")});
    testing::internal::GetCapturedStdout();
}

TEST(SocksTest, CloseTwiceLogsTwoLines) {
    // Capture first, so the freed descriptor is not taken by the capture file.
    testing::internal::CaptureStdout();
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    close(s);
    CloseTCP(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("CloseTCP::closesocket() error. --[File:"), std::string::npos);
    EXPECT_NE(out.find("**** Debug : CloseTCP::WSAGetLastError()="), std::string::npos);
}

TEST(DebugLogTest, FormatsAndCuts) {
    testing::internal::CaptureStdout();
    DebugLog(nullptr);
    DebugLog("n=%d", 5);
    DebugLog("%s", std::string(5000, 'x').c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(0u, out.find("**** Debug : n=5\n"));
    EXPECT_EQ(std::string("**** Debug : n=5\n").size() + 13 + 1023 + 1, out.size());
}

} // namespace
