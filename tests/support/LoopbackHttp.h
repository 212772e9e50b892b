#pragma once
// An HTTP server on a loopback port for tests: answers every request with the
// reply the test set last (a whole response, head and body) and records the
// request lines it got. Runs on its own thread until it goes.
#include "tests/support/LoopbackListener.h"

#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class LoopbackHttp {
public:
    LoopbackHttp() {
        m_listener = openLoopbackListener(m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackHttp() {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }

    // A 200 reply with this body.
    static std::string ok(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }
    void setReply(std::string reply) {
        std::lock_guard lock(m_mutex);
        m_reply = std::move(reply);
    }
    // The request lines ("GET /path HTTP/1.1") in the order they came.
    std::vector<std::string> requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // The whole heads of the requests (request line and header lines).
    std::vector<std::string> heads() const {
        std::lock_guard lock(m_mutex);
        return m_heads;
    }

private:
    void run() {
        while (!m_stop) {
            const int s = ::accept(m_listener, nullptr, nullptr);
            if (s < 0)
                return;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(s, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard lock(m_mutex);
                m_requests.push_back(request.substr(0, request.find("\r\n")));
                m_heads.push_back(request.substr(0, request.find("\r\n\r\n")));
                reply = m_reply;
            }
            for (size_t done = 0; done < reply.size();) {
                const ssize_t n = ::send(s, reply.data() + done, reply.size() - done, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += static_cast<size_t>(n);
            }
            ::close(s);
        }
    }

    mutable std::mutex m_mutex;
    std::string m_reply = ok("");
    std::vector<std::string> m_requests;
    std::vector<std::string> m_heads;
    std::atomic<bool> m_stop{false};
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};
