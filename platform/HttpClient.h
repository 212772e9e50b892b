#pragma once
// The one HTTP client of the program (libcurl): a GET or a form POST to
// "http://<host><path>", bounded by the limits its caller passes. It reads the
// response head, hands the body on in pieces and tells how the exchange ended;
// the callers turn that into their own codes and messages. Plain C++.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace http {

// A host name as it may stand in a URL: letters, digits, '.', '-' and '_';
// nothing that could change the URL's host or path.
bool validHostName(std::string_view name);
// "name" or "name:port" with a port of one to five digits.
bool validHost(std::string_view host);

struct Limits {
    long long maxBodyBytes = 0; // a longer body ends the exchange (tooLarge)
    long connectMs = 0;         // 0: libcurl's own
    long totalMs = 0;           // the whole exchange; 0: none
    // libcurl's low-speed check: below this many bytes a second for this
    // many seconds ends the exchange (both 0: off).
    long minBytesPerSecond = 0;
    long belowMinSeconds = 0;
    // Nothing received for this long once connected ends the exchange
    // (stalled); 0: off. libcurl's low-speed check averages over several
    // seconds and lets a stalled reply run on; this one does not.
    int stallMs = 0;
};

struct Request {
    std::string host;                    // checked by validHost
    std::string path;                    // ready for the URL, from its '/'
    std::optional<std::string> postBody; // a form POST when set, else a GET
    std::vector<std::string> headers;    // extra request header lines
    std::string userAgent;               // none when empty
    std::string referer;                 // none when empty
    bool http11 = false;                 // insist on HTTP/1.1
    int maxRedirects = 0;                // 0: redirects are not followed
    std::string redirectProtocols;       // e.g. "http,https"; libcurl's own when empty
};

// The head of the last response read.
struct Head {
    std::optional<long> status;               // from the status line
    std::optional<std::string> contentLength; // the header's value, trimmed
    bool lastModified = false;                // a Last-Modified header came
};

// How libcurl ended an exchange.
enum class Transport {
    Ok,
    CouldNotConnect,
    CouldNotResolveHost,
    CouldNotResolveProxy,
    TimedOut,
    SendError,
    ReceiveError,
    GotNothing,
    WeirdReply,
    Other, // a callback ended it, or anything else
};

struct Result {
    bool badHost = false;     // refused before any connection (validHost)
    bool setupFailed = false; // no handle or no header list (out of memory)
    Transport transport = Transport::Ok;
    std::string transportText; // libcurl's text for the transport outcome
    std::string errorDetail;   // libcurl's detailed message, when it gave one
    bool connected = false;    // a connection stood at some point
    long responseCode = 0;     // libcurl's last response code, 0 none
    Head head;
    bool headChecked = false; // onHead was called (at the first body byte)
    bool tooLarge = false;    // the body passed limits.maxBodyBytes
    bool stalled = false;     // limits.stallMs passed without a byte
    bool cancelled = false;   // handlers.onProgress ended it
    long long bodyBytes = 0;  // handed to onBody
};

struct Handlers {
    // Called once before the first body byte; false ends the exchange.
    std::function<bool(const Head&)> onHead;
    // Each piece of the body; false ends the exchange.
    std::function<bool(const char* data, size_t size)> onBody;
    // Called about once a second and as the body comes, from the connect
    // on: the body bytes so far and the whole (0 while unknown). false ends
    // the exchange (cancelled): the caller's Cancel button.
    std::function<bool(long long done, long long total)> onProgress;
};

// Runs one exchange to its end on the calling thread.
Result perform(const Request& request, const Limits& limits, const Handlers& handlers);

// Tests keep every exchange off the network: a request the gate refuses ends
// as a host that does not resolve, before any connection. Returns the old
// gate; an empty one lets every request through.
using Gate = std::function<bool(const Request&)>;
Gate setGate(Gate gate);

} // namespace http
