#pragma once
// A stand-in for the SMS gateway on a loopback port. It takes any number of
// connections one after another (a probe that connects and hangs up
// included), records each request and answers it with the next queued reply
// (or the standing one): an XML state reply, a refusal, 404, 500, a body cut
// short, a reply without Content-Length, one that stalls or one that trickles.
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class SmsTestGateway {
public:
    struct Reply {
        int status = 200;
        std::string body{};        // sent as it stands (UTF-8 for a send reply)
        bool contentLength = true; // send a Content-Length header
        long long announced = -1;  // Content-Length to announce; -1 the body's length
        int stallMs = 0;           // wait after the head before the body
        int trickleMs = 0;         // a pause before each byte of the body
        std::string headers{};     // more header lines, each ending in CR LF
    };
    struct Request {
        std::string head; // request line and headers
        std::string body;
        std::string path() const {
            const size_t a = head.find(' ');
            const size_t b = head.find(' ', a + 1);
            return a == std::string::npos ? std::string() : head.substr(a + 1, b - a - 1);
        }
    };

    SmsTestGateway() {
        m_listener = openLoopbackListener(m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SmsTestGateway() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    SmsTestGateway(const SmsTestGateway&) = delete;
    SmsTestGateway& operator=(const SmsTestGateway&) = delete;

    std::string port() const { return std::to_string(m_port); }

    // The next request gets this reply; without a queued one the standing reply.
    void queue(Reply reply) {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(reply));
    }
    void standing(Reply reply) {
        std::lock_guard lock(m_mutex);
        m_standing = std::move(reply);
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Connections taken, those that sent nothing (probes) included.
    int connections() const { return m_connections; }

    // A port on which nothing listens: connections to it are refused.
    static std::string deadPort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(s);
        return std::to_string(ntohs(a.sin_port));
    }

    // The gateway's XML reply with the given elements ("State", "0", ...).
    static std::string xml(std::initializer_list<std::pair<const char*, std::string>> elements) {
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                          "<CSubmitState xmlns=\"http://tempuri.org/\">\r\n";
        for (const auto& [name, value] : elements)
            out += std::string("  <") + name + ">" + value + "</" + name + ">\r\n";
        return out + "</CSubmitState>";
    }

    // The value of one field of a form body, decoded to its bytes.
    static std::string formField(std::string_view body, std::string_view name) {
        size_t at = 0;
        while (at <= body.size()) {
            const size_t end = std::min(body.find('&', at), body.size());
            const std::string_view pair = body.substr(at, end - at);
            const size_t eq = pair.find('=');
            if (pair.substr(0, eq) == name)
                return decode(eq == std::string_view::npos ? std::string_view()
                                                           : pair.substr(eq + 1));
            at = end + 1;
        }
        return "<missing>";
    }

private:
    static std::string decode(std::string_view v) {
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '+')
                out += ' ';
            else if (v[i] == '%' && i + 2 < v.size()) {
                out += static_cast<char>(
                    std::strtol(std::string(v.substr(i + 1, 2)).c_str(), nullptr, 16));
                i += 2;
            } else
                out += v[i];
        }
        return out;
    }

    void run() {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1)
                continue;
            const int s = ::accept(m_listener, nullptr, nullptr);
            if (s < 0)
                continue;
            ++m_connections;
            serve(s);
            ::close(s);
        }
    }

    // Reads until the head and the announced body are in, or the peer hangs up.
    bool readRequest(int s, Request& r) {
        std::string data;
        char buf[4096];
        size_t headEnd = std::string::npos;
        long long length = 0;
        for (;;) {
            if (headEnd != std::string::npos &&
                data.size() >= headEnd + 4 + static_cast<size_t>(length))
                break;
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) {
                if (m_stop)
                    return false;
                continue;
            }
            const ssize_t n = ::recv(s, buf, sizeof buf, 0);
            if (n <= 0)
                return false;
            data.append(buf, static_cast<size_t>(n));
            if (headEnd == std::string::npos &&
                (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
                const size_t cl = data.find("Content-Length:");
                if (cl != std::string::npos && cl < headEnd)
                    length = std::atoll(data.c_str() + cl + 15);
            }
        }
        r.head = data.substr(0, headEnd);
        r.body = data.substr(headEnd + 4, static_cast<size_t>(length));
        return true;
    }

    void serve(int s) {
        Request request;
        if (!readRequest(s, request))
            return; // a probe
        Reply reply;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
            if (!m_queue.empty()) {
                reply = std::move(m_queue.front());
                m_queue.pop_front();
            } else {
                reply = m_standing;
            }
        }
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) +
                           (reply.status == 200 ? " OK" : " Error") + "\r\n" +
                           "Content-Type: text/xml; charset=utf-8\r\n";
        if (reply.contentLength)
            head +=
                "Content-Length: " +
                std::to_string(reply.announced >= 0 ? reply.announced
                                                    : static_cast<long long>(reply.body.size())) +
                "\r\n";
        head += reply.headers + "Connection: close\r\n\r\n";
        sendAll(s, head);
        // Stalls until the time is up, or the client gives up and hangs up.
        for (int waited = 0; waited < reply.stallMs && !m_stop; waited += 20) {
            pollfd p{s, POLLIN, 0};
            char c;
            if (::poll(&p, 1, 20) == 1 && ::recv(s, &c, 1, 0) <= 0)
                return;
        }
        if (reply.trickleMs > 0) {
            for (char c : reply.body) {
                pollfd p{s, POLLIN, 0};
                char in;
                if (m_stop || (::poll(&p, 1, reply.trickleMs) == 1 && ::recv(s, &in, 1, 0) <= 0) ||
                    ::send(s, &c, 1, MSG_NOSIGNAL) != 1)
                    return;
            }
        } else {
            sendAll(s, reply.body);
        }
        ::shutdown(s, SHUT_WR);
        // Let the client read to the end before the socket goes.
        char buf[256];
        pollfd p{s, POLLIN, 0};
        while (::poll(&p, 1, 200) == 1 && ::recv(s, buf, sizeof buf, 0) > 0) {
        }
    }

    static void sendAll(int s, const std::string& data) {
        for (size_t done = 0; done < data.size();) {
            const ssize_t n = ::send(s, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::deque<Reply> m_queue;
    Reply m_standing;
    std::vector<Request> m_requests;
    std::thread m_thread; // last: its loop uses the members above
};
