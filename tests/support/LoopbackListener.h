#pragma once
// A listening TCP socket on a free loopback port, for the test servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The listening socket; port is set to the port the system chose.
inline int openLoopbackListener(int& port, int backlog = 8) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(listener, backlog);
    return listener;
}

// A loopback port whose connects wait until their time-out, as a gateway
// behind a dropping firewall does: its listener never accepts, and one
// connection already fills its queue, so later connection requests go
// unanswered. Traffic stays on 127.0.0.1.
class UnansweredLoopbackPort {
public:
    UnansweredLoopbackPort() {
        m_listener = openLoopbackListener(m_port, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(m_port));
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~UnansweredLoopbackPort() {
        ::close(m_filler);
        ::close(m_listener);
    }
    UnansweredLoopbackPort(const UnansweredLoopbackPort&) = delete;
    UnansweredLoopbackPort& operator=(const UnansweredLoopbackPort&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};
