#pragma once
// Client connections by host and service text. Codes: -101 unknown service,
// -121 unknown host, -103 no socket, -122 connection failed (or timed out).

// How long a connect may take before it counts as failed; a dead gateway host
// must not hold a caller for minutes.
constexpr int kDefaultConnectTimeoutMs = 10000;

int ConnectToSock(const char* host, const char* service, const char* protocol,
                  int timeoutMs = kDefaultConnectTimeoutMs);
int ConnectToTCP(const char* host, const char* service, int timeoutMs = kDefaultConnectTimeoutMs);
void CloseTCP(int sock);
