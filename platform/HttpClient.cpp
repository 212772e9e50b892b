/*
 * Runs one HTTP exchange through a libcurl easy handle. perform checks the host, asks the test
 * gate, builds the handle and header list, then points libcurl's header, body and progress
 * callbacks at one Exchange on its stack, which links the caller's limits and handlers to the
 * Result being filled. onHeader fills a fresh Head for each response. onBody calls onHead once,
 * then applies the body limit before handing pieces on. onProgress ends the exchange on cancel or
 * stall. The gate is the only state shared between calls, and a mutex guards it.
 */
#include "platform/HttpClient.h"

#include "Pallix/src/GbkText.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace http {
namespace {

using Clock = std::chrono::steady_clock;

// One exchange's state, filled by libcurl's callbacks.
struct Exchange {
    // All four point at perform's arguments and locals, so an Exchange is valid only while
    // curl_easy_perform runs.
    const Limits* limits = nullptr;
    const Handlers* handlers = nullptr;
    CURL* curl = nullptr;
    Result* result = nullptr;
    Clock::time_point lastActivity; // for the stall watch
};

// The lock lets setGate swap the gate while another thread's perform consults it.
std::mutex g_gateLock;
Gate g_gate;

// An empty gate passes every request. The gate runs under the lock, so it must not call setGate
// itself.
bool passesGate(const Request& request) {
    std::lock_guard lock(g_gateLock);
    return !g_gate || g_gate(request);
}

// Header names may arrive in any case, as in "content-length: 12".
bool startsWithNoCase(std::string_view line, std::string_view head) {
    return line.size() >= head.size() && gbk::equalsNoCase(line.substr(0, head.size()), head);
}

// libcurl calls this once per header line, status lines included; returning anything but size *
// count would abort the exchange, so every line is accepted.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    x.lastActivity = Clock::now();
    Head& head = x.result->head;
    const std::string_view line(data, size * count);
    if (startsWithNoCase(line, "HTTP/")) {
        // A new response (after a redirect or "100 Continue") starts afresh.
        head = Head{};
        // The status is the number after the first blank: "HTTP/1.1 404 Not Found" gives 404. With
        // no blank, status stays empty.
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
            head.status = std::strtol(std::string(line.substr(blank + 1)).c_str(), nullptr, 10);
    } else if (startsWithNoCase(line, "Content-Length:")) {
        // 15 is the length of "Content-Length:", so the value starts right after the colon.
        head.contentLength = gbk::trim(line.substr(15));
    } else if (startsWithNoCase(line, "Last-Modified:")) {
        head.lastModified = true;
    }
    return size * count;
}

// Returning fewer bytes than libcurl handed over ends the exchange with a write error. That is how
// onHead, the size limit and onBody each stop it, and transport then maps to Other.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    x.lastActivity = Clock::now();
    Result& r = *x.result;
    const size_t n = size * count;
    // headChecked makes onHead run only once, at the first body piece, with the head of the
    // response whose body is arriving.
    if (!r.headChecked) {
        r.headChecked = true;
        if (x.handlers->onHead && !x.handlers->onHead(r.head))
            return 0;
    }
    // The piece is checked before it is handed on, so onBody never gets more than maxBodyBytes in
    // all. With a limit of 1000 and 900 bytes taken, a 200-byte piece ends the exchange and none
    // of it is passed. The default limit of 0 refuses any body byte.
    if (r.bodyBytes + static_cast<long long>(n) > x.limits->maxBodyBytes) {
        r.tooLarge = true;
        return 0;
    }
    if (x.handlers->onBody && !x.handlers->onBody(data, n))
        return 0;
    // Counted only after onBody accepted the piece.
    r.bodyBytes += static_cast<long long>(n);
    return n;
}

// Called by libcurl at least once a second: ends an exchange the caller
// cancels, and one on which nothing has come for stallMs since the
// connection stood.
int onProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto& x = *static_cast<Exchange*>(user);
    // Cancel is tested before the stall rule, so a cancel is what gets recorded when both apply.
    if (x.handlers->onProgress && !x.handlers->onProgress(done, total)) {
        x.result->cancelled = true;
        return 1;
    }
    if (x.limits->stallMs <= 0)
        return 0;
    const auto now = Clock::now();
    curl_off_t connectedAt = 0;
    // The connect time stays 0 until a connection stands.
    curl_easy_getinfo(x.curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (connectedAt == 0) {
        x.lastActivity = now; // the connect has a time-out of its own
        return 0;
    }
    // lastActivity moves with every header and body callback. So with stallMs 5000, five seconds
    // without one, once connected, end the exchange: a non-zero return makes libcurl abort.
    if (now - x.lastActivity > std::chrono::milliseconds(x.limits->stallMs)) {
        x.result->stalled = true;
        return 1;
    }
    return 0;
}

// An abort by any callback, and any code not listed, falls to Other.
Transport transportOf(CURLcode code) {
    switch (code) {
    case CURLE_OK: return Transport::Ok;
    case CURLE_COULDNT_CONNECT: return Transport::CouldNotConnect;
    case CURLE_COULDNT_RESOLVE_HOST: return Transport::CouldNotResolveHost;
    case CURLE_COULDNT_RESOLVE_PROXY: return Transport::CouldNotResolveProxy;
    case CURLE_OPERATION_TIMEDOUT: return Transport::TimedOut;
    case CURLE_SEND_ERROR: return Transport::SendError;
    case CURLE_RECV_ERROR: return Transport::ReceiveError;
    case CURLE_GOT_NOTHING: return Transport::GotNothing;
    case CURLE_WEIRD_SERVER_REPLY: return Transport::WeirdReply;
    default: return Transport::Other;
    }
}

// Frees the whole list from its head; owned through unique_ptr, so every early return in perform
// releases it.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

// Empty is refused. "a.b-c_d" passes, while "a/b", "a@b" and "a:80" fail; validHost splits off the
// port first.
bool validHostName(std::string_view name) {
    return !name.empty() && name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                   "abcdefghijklmnopqrstuvwxyz0123456789.-_") ==
                                std::string_view::npos;
}

bool validHost(std::string_view host) {
    // Splits at the first colon: "host:8080" checks "host" and "8080". A second colon lands in the
    // port and fails the digit test, and "host:" fails for its empty port.
    const size_t colon = host.find(':');
    if (!validHostName(host.substr(0, colon)))
        return false;
    if (colon == std::string_view::npos)
        return true;
    const std::string_view port = host.substr(colon + 1);
    return !port.empty() && port.size() <= 5 &&
           port.find_first_not_of("0123456789") == std::string_view::npos;
}

// Returns the previous gate so that a test can put it back afterwards.
Gate setGate(Gate gate) {
    std::lock_guard lock(g_gateLock);
    std::swap(g_gate, gate);
    return gate;
}

Result perform(const Request& request, const Limits& limits, const Handlers& handlers) {
    Result r;
    // A bad host never reaches the gate or libcurl.
    if (!validHost(request.host)) {
        r.badHost = true;
        return r;
    }
    // A refused request looks to the caller exactly like an unresolvable host, and no libcurl
    // handle is made.
    if (!passesGate(request)) {
        r.transport = Transport::CouldNotResolveHost;
        r.transportText = "Could not resolve host";
        return r;
    }
    static std::once_flag curlReady;
    // Global initialisation runs once per process, before the first handle, even when several
    // threads call perform at once.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        r.setupFailed = true;
        return r;
    }
    // curl_slist_append returns the list's head, which stays the first node, so ownership is taken
    // only from the first append. On a failed append, the unique_ptr frees what was built.
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const std::string& line : request.headers) {
        curl_slist* more = curl_slist_append(headers.get(), line.c_str());
        if (!more) {
            r.setupFailed = true;
            return r;
        }
        if (!headers)
            headers.reset(more);
    }

    const std::string url = "http://" + request.host + request.path;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The request itself is always plain http; a redirect may reach only the
    // protocols its caller names, and libcurl checks every hop against both.
    const bool redirects = request.maxRedirects > 0;
    // With redirects and redirectProtocols "https", the allowed list is "http,https", so the first
    // request itself stays allowed. Without redirects, only http is allowed.
    const std::string protocols = redirects && !request.redirectProtocols.empty()
                                      ? "http," + request.redirectProtocols
                                      : std::string("http");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols.c_str());
    if (redirects) {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
        if (!request.redirectProtocols.empty())
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.redirectProtocols.c_str());
    } else {
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    }
    if (request.http11)
        curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    if (!request.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.referer.empty())
        curl_easy_setopt(c, CURLOPT_REFERER, request.referer.c_str());
    // Keeps libcurl from using signals for its time-outs, so perform can run on any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.postBody) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // POSTFIELDS does not copy the body, so request.postBody must stay unchanged until perform
        // returns. The explicit size means zero bytes inside the body count too.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.postBody->data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postBody->size()));
    }

    // Never hang: a dead host, a stalled or crawling reply and an endless one
    // are each bounded by the caller's limits.
    Exchange x;
    x.limits = &limits;
    x.handlers = &handlers;
    x.curl = c;
    x.result = &r;
    x.lastActivity = Clock::now();
    // A limit of 0 leaves libcurl's default: no total time-out, and the low-speed check off.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, limits.totalMs);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.minBytesPerSecond);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.belowMinSeconds);
    if (limits.stallMs > 0 || handlers.onProgress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    }
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    // libcurl writes its detailed message here during perform. The buffer starts zeroed, so
    // errorDetail is empty when none came.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode res = curl_easy_perform(c);
    // Filled whatever perform returned; the callbacks' flags (tooLarge, stalled, cancelled) stand
    // beside it.
    r.transport = transportOf(res);
    r.transportText = curl_easy_strerror(res);
    r.errorDetail = errorBuffer;
    curl_off_t connectedAt = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectedAt);
    // Any connect time above 0 means a connection stood at some point, even if the exchange then
    // failed.
    r.connected = connectedAt > 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.responseCode);
    return r;
}

} // namespace http
