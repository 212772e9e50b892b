#include "Pallix/src/Socks.h"
#include "Pallix/src/DebugLog.h"
#include "tests/support/Deadline.h"
#include "tests/support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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
