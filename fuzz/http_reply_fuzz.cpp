// Any reply of a server (or of anything that answers in its place) gives a
// byte count that matches the file written, or a code and a reason with no
// file and no temporary file left. Every connection, redirects to other hosts
// included, goes to a loopback server through the proxy setting, and each
// connection gets the input as its reply.
#include "data/DataHelpers.h"
#include "fuzz/FuzzScratch.h"
#include "tests/support/LoopbackListener.h"

#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex replyMutex;
std::string reply;

int startServer() {
    int port = 0;
    const int listener = openLoopbackListener(port);
    std::thread([listener] {
        for (;;) {
            const int s = ::accept(listener, nullptr, nullptr);
            if (s < 0)
                continue;
            std::string request;
            char buf[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(s, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            std::string answer;
            {
                const std::lock_guard lock(replyMutex);
                answer = reply;
            }
            ::send(s, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(s);
        }
    }).detach();
    return port;
}

size_t entries(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int port = [] {
        const int p = startServer();
        const std::string proxy = "http://127.0.0.1:" + std::to_string(p);
        ::setenv("http_proxy", proxy.c_str(), 1);
        ::setenv("HTTPS_PROXY", proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        return p;
    }();
    (void)port;
    {
        const std::lock_guard lock(replyMutex);
        reply.assign(reinterpret_cast<const char*>(data), size);
    }
    const auto folder = fuzzScratchFolder() / "download";
    std::filesystem::create_directories(folder);
    const auto target = folder / "velmoran.sms";
    std::filesystem::remove(target);

    std::string error;
    const long long got = downloadHttpFile("example.invalid", "/velmoran.sms", target, error, 4096);
    if (got > 0) {
        fuzzCheck(std::filesystem::file_size(target) == static_cast<uintmax_t>(got));
        fuzzCheck(got <= 4096 && entries(folder) == 1);
    } else {
        fuzzCheck(got == 0 || (got >= -3041 && got <= -3000 && !error.empty()));
        fuzzCheck(entries(folder) == 0);
    }
    return 0;
}
