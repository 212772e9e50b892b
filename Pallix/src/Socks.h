#pragma once
// Client connections by host and service text: a socket, or a negative code.

enum class SockError : int {
    UnknownService = -101,
    NoSocket = -103,
    UnknownHost = -121,
    ConnectFailed = -122, // or timed out
};

// How long a connect may take before it counts as failed; a dead gateway host
// must not hold a caller for minutes.
constexpr int kDefaultConnectTimeoutMs = 10000;

int ConnectToSock(const char* host, const char* service, const char* protocol,
                  int timeoutMs = kDefaultConnectTimeoutMs);
int ConnectToTCP(const char* host, const char* service, int timeoutMs = kDefaultConnectTimeoutMs);
void CloseTCP(int sock);
