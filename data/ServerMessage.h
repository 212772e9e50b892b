#pragma once
// The server message pull: one GET to the maker's host, a reply of
// "key=value&..." pairs, and the rules that decide with a table of message
// ids already seen whether the message is shown. The GET runs on a worker
// (fetchServerMessage); everything with state (the table, the pull count)
// stays with the caller on its own thread. Texts are GBK, as the server sends.
#include <array>
#include <ctime>
#include <string>
#include <string_view>

namespace servermsg {

// What one reply carries.
struct Message {
    std::string mid, mtype, mtitle, mcontent, mmore, maction, murl;
};

// The value of key: the first "key=" anywhere in the body up to the next "&"
// (or the end), trimmed; empty without one. No decoding.
std::string replyValue(std::string_view body, std::string_view key);
Message parseReply(std::string_view body);

// The body as the reply's reader puts it together: read in pieces of
// kReadChunk bytes, each appended as a text, so a NUL ends what its piece
// adds.
inline constexpr size_t kReadChunk = 4096;
std::string bodyText(std::string_view raw);

// "/autoupdate.asp?uid=...&stime=...&cver=6.0-20110325&rnum=N".
std::string requestPath(const std::array<char, 8>& fileId, std::time_t startTime, int pullCount);

// The maker's own web host: the help and home pages, the SMS pages and the
// notices come from it.
inline constexpr const char* kMakerHost = "www.halvex.example";

// The maker's home page on host ("http://host/"); empty without a host.
std::string homePage(const std::string& host);

// The offered version of an upgrade notice ("软件升级:" and the version), or
// nothing when mtype is no upgrade notice.
bool isUpgradeNotice(std::string_view mtype, std::string* version = nullptr);
// True when the offered version sorts after ours, byte by byte.
bool upgradeIsNewer(std::string_view version);

// The table of message ids already seen, the pull count and the last pull:
// memory only, empty at each start.
class SeenTable {
public:
    static constexpr int kEntries = 50;

    // Counted pulls since the day of the month last changed; the rnum of the
    // next request at `now`.
    int pullCountFor(std::time_t now);
    // A pull got status 200 (whatever the body).
    void countPull(std::time_t now);

    // Whether the message is shown now; when it is, its entry's last shown
    // time becomes now. The message takes or finds its entry either way.
    bool decide(const Message& message, std::time_t now);

    int pullCount() const { return m_pullCount; }
    // The entry holding an id (ignoring case), or -1.
    int find(std::string_view mid) const;

private:
    std::array<std::string, kEntries> m_ids;
    std::array<std::time_t, kEntries> m_lastShown{};
    std::array<bool, kEntries> m_inUse{};
    int m_pullCount = 0;
    std::time_t m_lastPull = 0;
};

// The outcome of one GET.
struct FetchResult {
    int status = 0;    // the HTTP status; 0 when none came
    std::string body;  // with status 200
    std::string error; // the reason of a failure, never shown
};

// A notice is a few hundred bytes: a longer body is not held. Its status 200
// still counts as a pull, with nothing in it to show.
inline constexpr size_t kMaxReplyBytes = 64 * 1024;
// Redirects are followed to any web address, as a browser would; only the
// web's protocols, so a reply cannot turn the pull to a file or another
// service, and a loop of redirects ends.
inline constexpr int kMaxRedirects = 10;

// The GET of host ("name" or "name:port") and path, on the calling thread,
// with time limits so that no pull hangs. Safe to run on a worker.
FetchResult fetchServerMessage(const std::string& host, const std::string& path,
                               size_t maxBytes = kMaxReplyBytes);

} // namespace servermsg
