#pragma once
// Client connections by host and service text: a socket, or a negative code.
#include <functional>

enum class SockError : int {
    UnknownService = -101,
    NoSocket = -103,
    UnknownHost = -121,
    ConnectFailed = -122, // or timed out
    Stopped = -123,       // the caller's stop ended the lookup or the connect
};

// How long a connect may take before it counts as failed; a dead gateway host
// must not hold a caller for minutes.
constexpr int kDefaultConnectTimeoutMs = 10000;

int ConnectToSock(const char* host, const char* service, const char* protocol,
                  int timeoutMs = kDefaultConnectTimeoutMs);
int ConnectToTCP(const char* host, const char* service, int timeoutMs = kDefaultConnectTimeoutMs);
// The same, asking stop about ten times a second while the host name is
// looked up or the connect waits: a true answer ends it at once (Stopped).
int ConnectToTCP(const char* host, const char* service, int timeoutMs,
                 const std::function<bool()>& stop);
void CloseTCP(int sock);
