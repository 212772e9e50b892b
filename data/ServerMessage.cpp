/*
 * Builds the update-check request path, sends one HTTP GET with size and time limits, splits the
 * "key=value&..." reply into a Message, and decides with SeenTable whether the message is shown. A
 * caller builds the path with requestPath, using pullCountFor, and runs fetchServerMessage. It
 * calls countPull on status 200, then passes parseReply(body) to decide. The version constants
 * feed both the cver field of the request and the upgrade comparison; SeenTable keeps all state
 * that lasts between pulls.
 */
#include "data/ServerMessage.h"

#include "Pallix/src/GbkText.h"
#include "platform/HttpClient.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace servermsg {
namespace {

using gbk::format;

// Version numbers sent as cver in requestPath and compared in upgradeIsNewer.
constexpr int kMajor = 6;
constexpr int kMinor = 0;
constexpr long kBuild = 20110325;
// Compared as raw GBK bytes against the start of mtype, never decoded.
constexpr std::string_view kUpgradePrefix = "软件升级:";

// Day of the month in local time, 1 to 31; callers compare only this field, not month or year.
int dayOfMonth(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_mday;
}

// A reply value loses the white space the C library knows (blank, tab, line
// feed, vertical tab, form feed, carriage return) at both ends. GBK trail
// bytes lie above 0x3F, so none of them is taken for one.
std::string trimSpace(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t b = text.find_first_not_of(kSpace);
    if (b == std::string_view::npos)
        return {};
    const size_t e = text.find_last_not_of(kSpace);
    return std::string(text.substr(b, e - b + 1));
}

// The leading integer of a text, 0 when it does not begin with one.
long leadingInteger(const std::string& text) {
    // Base 10, with leading white space and a sign accepted: "12h" gives 12 and "h12" gives 0.
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

std::string replyValue(std::string_view body, std::string_view key) {
    const std::string pattern = std::string(key) + "=";
    // Found on character boundaries: a trail byte never starts a key.
    const size_t at = gbk::find(body, pattern);
    if (at == std::string_view::npos)
        return {};
    // The value starts right after "=" and runs to the next "&" or the end of the body. Example:
    // in "mid=7&mtype= A &x=1" the mtype value " A " is trimmed to "A".
    const size_t begin = at + pattern.size();
    const size_t end = body.find('&', begin);
    return trimSpace(
        body.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

Message parseReply(std::string_view body) {
    Message m;
    // An empty body gives a Message with every field empty, the same as a body holding none of the
    // keys.
    if (body.empty())
        return m;
    // Each key is searched from the start of the body, so field order in the reply does not matter
    // and a repeated key yields its first value.
    m.mid = replyValue(body, "mid");
    m.mtype = replyValue(body, "mtype");
    m.mtitle = replyValue(body, "mtitle");
    m.mcontent = replyValue(body, "mcontent");
    m.mmore = replyValue(body, "mmore");
    m.maction = replyValue(body, "maction");
    m.murl = replyValue(body, "murl");
    return m;
}

std::string bodyText(std::string_view raw) {
    std::string text;
    // Example: a 5000-byte raw body with a NUL at byte 10 keeps bytes 0..9, drops 10..4095, then
    // keeps 4096..4999 whole, since each 4096-byte chunk is cut only at its own first NUL.
    for (size_t at = 0; at < raw.size(); at += kReadChunk) {
        const std::string_view chunk = raw.substr(at, kReadChunk);
        text.append(chunk.substr(0, chunk.find('\0')));
    }
    return text;
}

std::string homePage(const std::string& host) {
    return host.empty() ? std::string() : "http://" + host + "/";
}

// uid is the eight id bytes as sixteen upper-case hex digits; stime is startTime in local time as
// fourteen digits, year to second; rnum is the pull count passed in.
std::string requestPath(const std::array<char, 8>& fileId, std::time_t startTime, int pullCount) {
    std::string uid;
    for (char c : fileId)
        uid += format("%02X", static_cast<unsigned char>(c));
    std::tm tm{};
    localtime_r(&startTime, &tm);
    char stime[32];
    std::strftime(stime, sizeof stime, "%Y%m%d%H%M%S", &tm);
    return format("/autoupdate.asp?uid=%s&stime=%s&cver=%d.%d-%ld&rnum=%d", uid.c_str(), stime,
                  kMajor, kMinor, kBuild, pullCount);
}

bool isUpgradeNotice(std::string_view mtype, std::string* version) {
    // An mtype shorter than the prefix compares unequal and returns false.
    if (mtype.substr(0, kUpgradePrefix.size()) != kUpgradePrefix)
        return false;
    if (version)
        *version = trimSpace(mtype.substr(kUpgradePrefix.size()));
    return true;
}

bool upgradeIsNewer(std::string_view version) {
    // Plain byte order, not numeric: "6.1" sorts after ours and is newer, but "10.0" sorts before
    // it because '1' < '6', and an empty version is never newer.
    const std::string ours = format("%d.%d.%ld", kMajor, kMinor, kBuild);
    return std::string_view(ours) < version;
}

int SeenTable::pullCountFor(std::time_t now) {
    // The count resets only once it is non-zero and the day of month of now differs from that of
    // the last counted pull; the reset is stored, so later pulls count up from 0.
    if (m_pullCount != 0 && dayOfMonth(now) != dayOfMonth(m_lastPull))
        m_pullCount = 0;
    return m_pullCount;
}

void SeenTable::countPull(std::time_t now) {
    // Only countPull moves m_lastPull, so pullCountFor measures the day change from the last
    // counted pull.
    ++m_pullCount;
    m_lastPull = now;
}

int SeenTable::find(std::string_view mid) const {
    for (int i = 0; i < kEntries; ++i)
        if (m_inUse[i] && gbk::equalsNoCase(m_ids[i], mid))
            return i;
    return -1;
}

bool SeenTable::decide(const Message& message, std::time_t now) {
    int entry = -1;
    int freeEntry = -1;
    // One pass finds a matching slot and, on the way, the last unused slot seen before the match
    // or in the whole table; a match stops the scan.
    for (int i = 0; i < kEntries; ++i) {
        if (!m_inUse[i]) {
            freeEntry = i;
        } else if (gbk::equalsNoCase(m_ids[i], message.mid)) {
            entry = i;
            break;
        }
    }
    const bool isNew = entry < 0;
    if (isNew)
        entry = freeEntry >= 0 ? freeEntry : 0;
    m_ids[entry] = message.mid;
    m_inUse[entry] = true;

    bool show = false;
    std::string version;
    // An upgrade notice that is not newer is hidden but has already claimed its slot above, so a
    // later pull of the same id counts as seen, not new.
    if (isUpgradeNotice(message.mtype, &version)) {
        if (!upgradeIsNewer(version))
            return false;
    }
    if (isNew) {
        show = true;
    } else {
        // maction sets the repeat rule. A value of 1 to 23 shows the message again once that many
        // hours have passed: with n=2 and a last showing at 10:00, 11:59 hides it and 12:00 shows
        // it. A value of 111 shows it again on a new day of the month, and any other value, 0
        // included, shows it on every pull.
        const long n = leadingInteger(message.maction);
        if (n >= 1 && n <= 23)
            show = m_lastShown[entry] + n * 3600 <= now;
        else if (n == 111)
            show = dayOfMonth(m_lastShown[entry]) != dayOfMonth(now);
        else
            show = true;
    }
    // Only a shown message moves its last-shown time, so a hidden one keeps counting from its last
    // actual showing.
    if (show)
        m_lastShown[entry] = now;
    return show;
}

FetchResult fetchServerMessage(const std::string& host, const std::string& path, size_t maxBytes) {
    FetchResult r;
    const char* const noConnection = "与服务器建立连接失败(GetHttpConnection)";
    // A path that is empty, does not start with "/", or holds a blank, tab, line break or "#" is
    // refused before any connection, with the same error as a failed connection.
    if (path.empty() || path.front() != '/' ||
        path.find_first_of(" \r\n\t#") != std::string::npos) {
        r.error = noConnection;
        return r;
    }
    std::string raw;
    http::Request request;
    request.host = host;
    request.path = path;
    request.userAgent = "Velmoran";
    // No accept types: the request names none.
    request.headers = {"Accept:"};
    request.maxRedirects = kMaxRedirects;
    request.redirectProtocols = "http,https";
    http::Limits limits;
    // maxBytes is a size_t and the limit a long long; the min keeps a huge maxBytes from turning
    // negative in the cast.
    limits.maxBodyBytes = static_cast<long long>(std::min<size_t>(maxBytes, LLONG_MAX));
    // A pull that hangs must not outlive its turn.
    limits.connectMs = 20000;
    limits.totalMs = 60000;
    http::Handlers handlers;
    // The handler appends every piece and always returns true, so the body is bounded only by
    // limits.maxBodyBytes.
    handlers.onBody = [&raw](const char* data, size_t n) {
        raw.append(data, n);
        return true;
    };
    const http::Result x = http::perform(request, limits, handlers);
    if (x.badHost || x.setupFailed) {
        r.error = noConnection;
        return r;
    }
    // status is set before the size and transport checks. A too-large 200 reply keeps status 200,
    // which callers count as a pull, while a transport failure resets it to 0 below.
    r.status = static_cast<int>(x.responseCode);
    if (x.tooLarge && x.responseCode == 200) {
        // The answer came, its body is not kept.
        r.error = format("软件运行发生异常(%s)", "reply too large");
        return r;
    }
    if (x.transport != http::Transport::Ok) {
        r.status = 0;
        if (x.transport == http::Transport::SendError)
            r.error = "发送请求包失败(SendRequest).";
        else
            r.error = format("软件运行发生异常(%s)", x.transportText.c_str());
        return r;
    }
    // Only a 200 reply fills body, through bodyText; every other code leaves body empty and sets
    // error.
    if (x.responseCode == 200)
        r.body = bodyText(raw);
    else if (x.responseCode == 404)
        r.error = format("文件不存在(%s-[404])", path.c_str());
    else if (x.responseCode == 0)
        r.error = "获取响应包头失败(QueryInfoStatusCode)";
    else
        r.error = format("服务器内部异常(%d)", r.status);
    return r;
}

} // namespace servermsg
