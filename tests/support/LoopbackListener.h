#pragma once
// A listening TCP socket on a free loopback port, for the test servers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The listening socket; port is set to the port the system chose.
inline int openLoopbackListener(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    ::listen(listener, 8);
    return listener;
}
