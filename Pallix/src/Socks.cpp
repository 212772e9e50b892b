/*
 * Opens client sockets to an IPv4 host named by text, for a service given as a port number or a
 * service name. connectToSock resolves the port, then the host: a dotted address directly,
 * otherwise through the name service, on a helper thread when a stop callback is given. It then
 * creates a TCP or UDP socket and connects with a timeout, returning the socket or a negative
 * SockError code. The public wrappers differ only in protocol and in whether a stop callback is
 * passed, and CloseTCP shuts a socket down before closing it.
 */
#include "Pallix/src/Socks.h"

#include "Pallix/src/DebugLog.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

bool resolvePort(const char* service, const char* protocol, uint16_t& port) {
    // A positive number is taken as the port in host order, so "80" becomes htons(80), while 65536
    // wraps to 0 and is refused. Any other text goes to the services database under the protocol,
    // tcp by default, whose s_port is already in network order.
    const int number = std::atoi(service ? service : "");
    if (number > 0) {
        port = htons(static_cast<uint16_t>(number));
        return port != 0;
    }
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(service ? service : "", protocol ? protocol : "tcp", &entry, buffer,
                        sizeof buffer, &found) != 0 ||
        !found)
        return false;
    port = static_cast<uint16_t>(found->s_port);
    return true;
}

// The first address of the host's entry, in the order the name service
// lists them (getaddrinfo would sort them by its own rules).
bool resolveName(const char* host, in_addr& address) {
    hostent entry{};
    hostent* found = nullptr;
    std::vector<char> buffer(1024);
    int error = 0;
    int rc = 0;
    // The resolver reports ERANGE when the buffer is too small; the buffer doubles from 1024 bytes
    // and the retries stop once it reaches 1 MiB.
    while ((rc = gethostbyname_r(host, &entry, buffer.data(), buffer.size(), &found, &error)) ==
               ERANGE &&
           buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    // Only an IPv4 entry with a four-byte address and at least one listed address is accepted.
    if (rc != 0 || !found || found->h_addrtype != AF_INET ||
        found->h_length != static_cast<int>(sizeof address) || !found->h_addr_list ||
        !found->h_addr_list[0])
        return false;
    std::memcpy(&address, found->h_addr_list[0], sizeof address);
    return true;
}

// How often a waiting lookup or connect asks its caller whether to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(100);

// A name lookup the caller can walk away from. The resolver cannot be
// interrupted and may wait for a dead name server for many seconds, so the
// lookup runs on a thread of its own; a stop leaves it to end there, its
// answer unused (stopped is set).
bool resolveNameUnlessStopped(const char* host, in_addr& address, const std::function<bool()>& stop,
                              bool& stopped) {
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ok = false;
        in_addr address{};
    };
    // Shared with the thread so the result slot outlives this call after a stop; the host is
    // copied into the lambda for the same reason.
    auto lookup = std::make_shared<Lookup>();
    try {
        std::thread([lookup, name = std::string(host)] {
            in_addr found{};
            const bool ok = resolveName(name.c_str(), found);
            std::lock_guard lock(lookup->mutex);
            lookup->ok = ok;
            lookup->address = found;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return resolveName(host, address); // no thread to spare: wait here
    }
    std::unique_lock lock(lookup->mutex);
    // Waits in 100 ms slices. The lock is dropped while stop runs so the lookup thread can post
    // its result, and a result posted meanwhile wins over the stop.
    while (!lookup->done.wait_for(lock, kStopPoll, [&] { return lookup->finished; })) {
        lock.unlock();
        const bool stopNow = stop();
        lock.lock();
        if (stopNow && !lookup->finished) {
            stopped = true;
            return false;
        }
    }
    address = lookup->address;
    return lookup->ok;
}

bool resolveHost(const char* host, in_addr& address, const std::function<bool()>& stop,
                 bool& stopped) {
    int a, b, c, d;
    // Four numbers separated by dots count as a literal address and skip the name service.
    if (std::sscanf(host, "%d.%d.%d.%d", &a, &b, &c, &d) == 4) {
        address.s_addr = inet_addr(host);
        return address.s_addr != INADDR_NONE;
    }
    return stop ? resolveNameUnlessStopped(host, address, stop, stopped)
                : resolveName(host, address);
}

// Non-blocking connect bounded by timeoutMs; the socket is blocking again
// afterwards. A stop that answers true ends the wait (errno ECANCELED).
int connectWithTimeout(int sock, const sockaddr_in& to, int timeoutMs,
                       const std::function<bool()>& stop) {
    const int flags = fcntl(sock, F_GETFL, 0);
    // The flags saved here are restored at the end whatever the outcome.
    fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    int rc = connect(sock, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (rc != 0 && errno == EINPROGRESS) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, timeoutMs));
        for (;;) {
            if (stop && stop()) {
                errno = ECANCELED;
                rc = -1;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            // Each poll waits at most the time left, and at most 100 ms when there is a stop to
            // ask. With 10000 ms and a stop, stop is asked about every 100 ms until the deadline.
            const int wait = static_cast<int>(
                std::clamp<long long>(left, 0, stop ? kStopPoll.count() : std::max(0, timeoutMs)));
            pollfd p{sock, POLLOUT, 0};
            rc = poll(&p, 1, wait);
            if (rc == 1) {
                int error = 0;
                socklen_t len = sizeof error;
                // Writable means the connect finished; SO_ERROR tells whether it succeeded and is
                // passed on in errno.
                getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len);
                errno = error;
                rc = error == 0 ? 0 : -1;
                break;
            }
            if (rc < 0 && errno != EINTR)
                break;
            // A poll that timed out ends the loop only once the deadline has passed, so a shorter
            // slice simply goes round again, as does EINTR.
            if (rc == 0 && left <= 0) {
                errno = ETIMEDOUT;
                rc = -1;
                break;
            }
        }
    }
    // fcntl may change errno, so the connect's result is kept for the caller.
    const int saved = errno;
    fcntl(sock, F_SETFL, flags);
    errno = saved;
    return rc;
}

int connectToSock(const char* host, const char* service, const char* protocol, int timeoutMs,
                  const std::function<bool()>& stop) {
    if (!host)
        host = "";
    if (!service)
        service = "";
    uint16_t port = 0;
    if (!resolvePort(service, protocol, port)) {
        DebugLog("Can't get \"%s\" service entry!", service);
        return static_cast<int>(SockError::UnknownService);
    }
    in_addr address{};
    bool stopped = false;
    if (!resolveHost(host, address, stop, stopped)) {
        if (stopped)
            return static_cast<int>(SockError::Stopped);
        DebugLog("Can't get \"%s\" host entry!", host);
        return static_cast<int>(SockError::UnknownHost);
    }
    // Only the exact text "udp" gives a datagram socket; any other protocol, or none, gives TCP.
    const bool udp = protocol && std::strcmp(protocol, "udp") == 0;
    const int sock =
        socket(AF_INET, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : IPPROTO_TCP);
    if (sock < 0) {
        DebugLog("Can't create socket!");
        DebugLog("ConnectToSock::WSAGetLastError()=%d.", errno);
        return static_cast<int>(SockError::NoSocket);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = port;
    to.sin_addr = address;
    if (connectWithTimeout(sock, to, timeoutMs, stop) != 0) {
        // errno is read before close can change it, and a stop is reported as Stopped without
        // logging.
        const int error = errno;
        close(sock);
        if (error == ECANCELED)
            return static_cast<int>(SockError::Stopped);
        DebugLog("Can't connect to \"%s,%s\"!", host, service);
        DebugLog("ConnectToSock::WSAGetLastError()=%d.", error);
        return static_cast<int>(SockError::ConnectFailed);
    }
    // On success the caller owns the socket and closes it, for instance with CloseTCP.
    return sock;
}

} // namespace

int ConnectToSock(const char* host, const char* service, const char* protocol, int timeoutMs) {
    // An empty stop means the lookup runs on this thread and only timeoutMs bounds the connect.
    return connectToSock(host, service, protocol, timeoutMs, {});
}

int ConnectToTCP(const char* host, const char* service, int timeoutMs) {
    return connectToSock(host, service, "tcp", timeoutMs, {});
}

int ConnectToTCP(const char* host, const char* service, int timeoutMs,
                 const std::function<bool()>& stop) {
    return connectToSock(host, service, "tcp", timeoutMs, stop);
}

void CloseTCP(int sock) {
    // Shuts both directions first; errno is saved before logging so the logged code is the one
    // close set.
    shutdown(sock, SHUT_RDWR);
    if (close(sock) != 0) {
        const int error = errno;
        DebugLogAt(__FILE__, __LINE__, "CloseTCP::closesocket() error.");
        DebugLog("CloseTCP::WSAGetLastError()=%d.", error);
    }
}
