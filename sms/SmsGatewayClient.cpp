// The gateway exchange itself: host list and probe, form bodies, the POST on
// libcurl and the evaluation of the reply. No window and no Qt here.
#include "sms/SmsGateway.h"

#include "Pallix/src/GbkText.h"
#include "Pallix/src/Socks.h"
#include "data/DataHelpers.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <curl/curl.h>

namespace {

using gbk::format;

constexpr const char* kBalancePath = "/submitdata/Service.asmx/Sm_GetRemain";
constexpr const char* kSubmitPath = "/submitdata/Service.asmx/g_Submit";

// code is the gateway's State value as text; text is the Chinese explanation shown as the failure
// reason.
struct CodeRow {
    const char* code;
    const char* text;
};

// The first row that matches wins.
constexpr CodeRow kResultCodes[] = {
    {"0", "成功"},
    {"-1", "系统异常"},
    {"6001", "无效的帐号或密码"},
    {"6012", "当前的IP禁止查询"},
    {"6021", "无效的企业接入号"},
    {"6024", "帐号处于冻结状态"},
    {"6004", "无对应MSGID的信息记录"},
    {"6007", "日查询表尚未创建"},
    {"6002", "信息内容超长"},
    {"6003", "提交参数不可为空或参数类型错误"},
    {"6005", "提交池限制"},
    {"6006", "接收号码异常或号码总数超过10000"},
    {"100028", "帐号余额不足"},
    {"100030", "记录入库失败"},
    {"100031", "用户帐号无效"},
    {"100033", "用户计费失败"},
    {"100045", "用户没有购买该类产品"},
    {"100050", "IP地址不符合"},
    {"100051", "企业号错误"},
    {"200053", "数据库操作异常"},
    {"201005", "接收号码被过滤"},
    {"201054", "产品编号错误"},
    {"201056", "短信内容超长"},
};

bool isBalance(const SmsRequest& r) {
    return r.kind == SmsRequestKind::Balance;
}

// Builds a message-box request for the host to show; the defaults give an OK-only box with the
// caption used by most of this file's messages.
msgbox::Call box(std::string text, msgbox::Icon icon,
                 msgbox::Buttons buttons = msgbox::Buttons::Ok, int defaultButton = msgbox::IdOk,
                 std::string caption = "提示") {
    msgbox::Call c;
    c.text = std::move(text);
    c.caption = std::move(caption);
    c.icon = icon;
    c.buttons = buttons;
    c.defaultButton = defaultButton;
    return c;
}

// Host names end up in a URL: letters, digits, '.' and '-' only.
bool usableHostName(std::string_view host) {
    // Excluding ':', '/', '@' and the like means a host name cannot add a port, path or user part
    // to the URL built in post.
    return !host.empty() && host.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                   "abcdefghijklmnopqrstuvwxyz0123456789.-") ==
                                std::string_view::npos;
}

// strtol reads leading digits, so "80abc" gives 80; "", "0" and "70000" give 0, which callers
// treat as unusable.
int portNumber(std::string_view port) {
    const long value = std::strtol(std::string(port).c_str(), nullptr, 10);
    return value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
}

// Only spaces are stripped; tabs or other blanks stay in the host or port and then fail the checks
// in readGatewayHosts.
std::string trimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

// The text between the first open tag and the first close tag, when both are
// there in that order.
std::optional<std::string> between(std::string_view text, std::string_view open,
                                   std::string_view close) {
    // Only the first occurrence of each tag is looked at: "<State>0</State>" yields "0", but text
    // whose first "</State>" comes before its first "<State>" yields nullopt.
    const size_t a = text.find(open);
    const size_t b = text.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || a >= b ||
        a + open.size() > b)
        return std::nullopt;
    return std::string(text.substr(a + open.size(), b - a - open.size()));
}

// One GBK character after another into UTF-8; a pair that does not convert
// keeps its first byte and the second is looked at on its own.
std::string gbkToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size() * 3 / 2);
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        // ASCII bytes, and a lead byte that is last in the input, are copied unchanged.
        if (c < 0x80 || i + 1 == in.size()) {
            out += in[i++];
            continue;
        }
        const std::string one = gbk::toUtf8(in.substr(i, 2), gbk::Fallback::ReplaceEachUnit).text;
        // A "?" or a one-byte result means the pair did not convert; copying one byte and moving
        // one position lets the second byte start the next try.
        if (one == "?" || one.size() < 2) {
            out += in[i++];
            continue;
        }
        out += one;
        i += 2;
    }
    return out;
}

// Continuation bytes 0x80 to 0xBF and bytes from 0xF8 up return 1; utf8ToGbk then marks them
// invalid and copies them.
size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC0 && lead < 0xE0)
        return 2;
    if (lead >= 0xE0 && lead < 0xF0)
        return 3;
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    return 1;
}

// UTF-8 back to GBK the same way: a sequence that does not convert keeps its
// first byte; a sequence cut off by the end is copied.
std::string utf8ToGbk(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += in[i++];
            continue;
        }
        const size_t n = utf8SequenceLength(c);
        // A sequence whose lead byte promises more bytes than remain is copied as it stands and
        // ends the loop.
        if (i + n > in.size()) {
            out.append(in.substr(i));
            break;
        }
        // n > 1 rejects lone continuation bytes; each following byte must have the 10xxxxxx form
        // before conversion is tried.
        bool valid = n > 1;
        for (size_t k = 1; k < n && valid; ++k)
            valid = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        std::string one =
            valid ? gbk::fromUtf8(in.substr(i, n), gbk::Fallback::ReplaceEachUnit).text : "";
        if (one.empty() || one == "?") {
            out += in[i++];
            continue;
        }
        out += one;
        i += n;
    }
    return out;
}

// ---- the HTTP exchange ----

struct Exchange {
    // maxBytes bounds both the announced Content-Length and the bytes actually buffered.
    long long maxBytes = 0;
    // Stall watch: the last time bytes came in, once connected.
    CURL* curl = nullptr;
    std::chrono::steady_clock::time_point lastActivity;
    int stallMs = 0;
    bool stalled = false;
    std::optional<long> status;
    std::optional<std::string> contentLength;
    long long expected = -1; // Content-Length once checked
    std::string body;
    std::optional<std::string> failure; // set by the body callback
    bool headChecked = false;
};

bool startsWithNoCase(std::string_view line, std::string_view head) {
    return line.size() >= head.size() && gbk::equalsNoCase(line.substr(0, head.size()), head);
}

// Returning size * count tells libcurl the header was taken; any other value would abort the
// transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    x.lastActivity = std::chrono::steady_clock::now();
    const std::string_view line(data, size * count);
    if (startsWithNoCase(line, "HTTP/")) {
        // A new response head (after "100 Continue") starts afresh.
        x.status.reset();
        x.contentLength.reset();
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
            x.status = std::strtol(std::string(line.substr(blank + 1)).c_str(), nullptr, 10);
    } else if (startsWithNoCase(line, "Content-Length:")) {
        x.contentLength = gbk::trim(line.substr(15));
    }
    return size * count;
}

// The checks on the response head, in the order the reply is read.
std::optional<std::string> checkHead(Exchange& x) {
    // headChecked is set first so the head is checked once, whether from onBody or after the
    // transfer in post.
    x.headChecked = true;
    if (!x.status)
        return "从服务器接收响应失败(获取StatusCode)";
    if (*x.status == 404)
        return "服务器中短信模块不存在";
    if (*x.status != 200)
        return "服务器内部可能出现异常";
    if (!x.contentLength)
        return "从服务器接收响应失败(Congtent-Length)";
    char* end = nullptr;
    const long long length = std::strtoll(x.contentLength->c_str(), &end, 10);
    // end == start catches a Content-Length with no digits; zero, negative or absent lengths all
    // fail before any body is kept.
    if (length <= 0 || end == x.contentLength->c_str())
        return "从服务器接收响应失败(Congtent-Length=0)";
    if (length > x.maxBytes)
        return format("从服务器接收响应失败(Congtent-Length=%lld过大)", length);
    x.expected = length;
    return std::nullopt;
}

// Returning less than n makes libcurl stop with a write error; the reason stays in failure, which
// post reports ahead of libcurl's code.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto& x = *static_cast<Exchange*>(user);
    x.lastActivity = std::chrono::steady_clock::now();
    const size_t n = size * count;
    // The head is checked on the first body bytes, so a bad status or an oversized Content-Length
    // is rejected before anything is buffered.
    if (!x.headChecked && (x.failure = checkHead(x)))
        return 0;
    // Counts what has arrived, not the announced length, so a server sending more than it
    // announced is still cut at maxBytes.
    if (static_cast<long long>(x.body.size() + n) > x.maxBytes) {
        x.failure = format("从服务器接收响应失败(响应包超过%lld字节)", x.maxBytes);
        return 0;
    }
    x.body.append(data, n);
    return n;
}

// Called by libcurl at least once a second: ends an exchange on which nothing
// has come for stallMs since the connection stood. (libcurl's own low-speed
// check averages over several seconds and lets a stalled reply run on.)
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& x = *static_cast<Exchange*>(user);
    const auto now = std::chrono::steady_clock::now();
    curl_off_t connectedAt = 0;
    // Connect time stays 0 until the connection stands, so the stall clock restarts on every call
    // until then and the connect time-out alone governs that phase.
    curl_easy_getinfo(x.curl, CURLINFO_CONNECT_TIME_T, &connectedAt);
    if (connectedAt == 0) {
        x.lastActivity = now; // the connect has a time-out of its own
        return 0;
    }
    // Returning non-zero aborts the transfer; stalled lets post tell this apart from other aborts.
    if (now - x.lastActivity > std::chrono::milliseconds(x.stallMs)) {
        x.stalled = true;
        return 1;
    }
    return 0;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What came back, or the reason the exchange failed.
struct Reply {
    std::optional<std::string> failure;
    std::string body;
    long long contentLength = 0;
};

// Counts progress steps: both() steps for either request kind, sendOnly() only when sending, which
// keeps the step totals at 11 for a balance query and 14 for a send.
class Steps {
public:
    Steps(ISmsRequestHost& host, bool balance) : m_host(host), m_balance(balance) {}
    void both() { m_host.step(); }
    void sendOnly() {
        if (!m_balance)
            m_host.step();
    }

private:
    ISmsRequestHost& m_host;
    bool m_balance;
};

// readAll is true for the balance query: a stall then fails the request, while for a send the
// short body is judged by the caller against the Content-Length.
Reply post(const SmsGatewayHost& gateway, const char* path, const std::string& body,
           const SmsGatewaySettings& settings, bool readAll, Steps& steps) {
    Reply reply;
    static std::once_flag curlReady;
    // curl_global_init is not thread-safe and must run once before any easy handle; call_once
    // gives that even when requests start from several threads.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const int port = portNumber(gateway.port);
    // A handle that failed to initialise, an unusable host name or port all report the connection
    // failure without any network traffic.
    if (!curl || !usableHostName(gateway.host) || port == 0) {
        reply.failure = "与服务器建立连接失败(GetHttpConnection)";
        return reply;
    }
    steps.both(); // connection
    const std::string url = format("http://%s:%d%s", gateway.host.c_str(), port, path);
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Restricting libcurl to plain http keeps a redirect or URL from switching to another
    // protocol.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // NOSIGNAL keeps libcurl's time-outs from using signals, which matters off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    if (!settings.referer.empty())
        curl_easy_setopt(c, CURLOPT_REFERER, settings.referer.c_str());
    steps.both(); // request
    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    if (!headers) {
        reply.failure = "向服务器发送请求失败(AddRequestHeaders)";
        return reply;
    }
    // The gateway answers at once; waiting for "100 Continue" only costs time.
    curl_slist* more = curl_slist_append(headers.get(), "Expect:");
    // When curl_slist_append fails it returns null and leaves the list unchanged, so headers still
    // owns and frees it.
    if (!more) {
        reply.failure = "向服务器发送请求失败(AddRequestHeaders)";
        return reply;
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    steps.both(); // header
    steps.sendOnly(); // the body is in UTF-8 already
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS; body is the caller's string and outlives
    // curl_easy_perform.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // Never hang on a dead or stalling gateway: the connect, every pause of
    // the reply and the whole exchange are bounded.
    Exchange x;
    x.curl = c;
    x.lastActivity = std::chrono::steady_clock::now();
    x.maxBytes = settings.maxReplyBytes;
    // max keeps a zero or negative read time-out from making every check count as a stall.
    x.stallMs = std::max(1, settings.readTimeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeoutMs));
    // The whole exchange gets the connect time plus four stall periods: with 10000 ms and 15000 ms
    // that is 70000 ms.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(settings.connectTimeoutMs) + 4L * x.stallMs);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    // libcurl writes a detailed message here on failure; it is used only when no more specific
    // reason applies below.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    const CURLcode res = curl_easy_perform(c);

    // A reason set by onBody, such as a bad status or an oversized reply, takes precedence over
    // libcurl's own result.
    if (x.failure) {
        reply.failure = x.failure;
        return reply;
    }
    const bool timedOut = x.stalled || res == CURLE_OPERATION_TIMEDOUT;
    // Only failures before any status line are mapped here; once a status arrived, a cut
    // connection falls through and whatever came is judged below.
    if (res != CURLE_OK && !x.status) {
        curl_off_t connected = 0;
        curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
        // Connect time 0 separates a failure to reach the host from one after the request was
        // under way.
        if (x.stalled)
            reply.failure = "从服务器接收响应失败(获取StatusCode)";
        else if (connected == 0 &&
            (res == CURLE_COULDNT_CONNECT || res == CURLE_COULDNT_RESOLVE_HOST ||
             res == CURLE_OPERATION_TIMEDOUT || res == CURLE_COULDNT_RESOLVE_PROXY))
            reply.failure = "与服务器建立连接失败(GetHttpConnection)";
        else if (res == CURLE_SEND_ERROR)
            reply.failure = "向服务器发送请求失败(SendRequestEx)";
        else if (res == CURLE_GOT_NOTHING || res == CURLE_RECV_ERROR ||
                 res == CURLE_WEIRD_SERVER_REPLY || res == CURLE_OPERATION_TIMEDOUT)
            reply.failure = "从服务器接收响应失败(获取StatusCode)";
        else
            reply.failure = std::string(gbk::safePrefix(
                errorBuffer[0] ? errorBuffer : curl_easy_strerror(res), 4096));
        return reply;
    }
    steps.both(); // request sent
    steps.both(); // request ended
    // With an empty body onBody never ran, so the head is checked here; a zero Content-Length then
    // fails, after one more step.
    if (!x.headChecked) {
        if (auto f = checkHead(x)) {
            steps.both(); // status read
            reply.failure = f;
            return reply;
        }
    }
    steps.both(); // status
    steps.both(); // Content-Length
    reply.contentLength = x.expected;
    reply.body = std::move(x.body);
    // A cut connection ends the reading and what came is judged below; a
    // balance reply that stalls fails here (a short send reply fails later).
    if (timedOut && readAll) {
        reply.failure = "从服务器接收响应失败(Read超时)";
        return reply;
    }
    steps.both(); // body read
    return reply;
}

// The returned gateway state has no chosen host, so the next request given that state probes the
// hosts again.
SmsResult finishFailure(SmsResult r, const SmsRequest& request, std::string reason) {
    r.outcome = SmsOutcome::Failed;
    r.code = -1;
    r.gateway.chosen = -1;
    r.reason = gbk::trim(reason);
    r.box = box(format(isBalance(request) ? "查询余额失败,请您稍后再试!\n错误原因:%s."
                                          : "短信发送失败!\n错误原因:%s.",
                       r.reason.c_str()),
                msgbox::Icon::Critical);
    return r;
}

} // namespace

// Built-in hosts, account prefix, product id and referer; the defaults file at defaultsPath can
// replace the host list.
SmsGatewaySettings defaultSmsGatewaySettings(std::filesystem::path defaultsPath) {
    SmsGatewaySettings s;
    s.defaultsPath = std::move(defaultsPath);
    s.builtinHosts = {{"sms1.halvex.example", "80"},
                      {"sms2.halvex.example", "80"},
                      {"sms2.halvex.example", "6003"}};
    s.accountPrefix = "HLVX";
    s.productId = "1012818";
    s.referer = "http://www.halvex.example/";
    return s;
}

// Must match the steps.both and sendOnly calls along runSmsRequest and post, or the progress bar
// ends short or overflows.
int smsRequestSteps(SmsRequestKind kind) {
    return kind == SmsRequestKind::Balance ? 11 : 14;
}

// Case-insensitive, first matching row wins; nullptr for a code not in the table.
const char* smsResultText(std::string_view code) {
    for (const CodeRow& row : kResultCodes)
        if (gbk::equalsNoCase(code, row.code))
            return row.text;
    return nullptr;
}

// Bytes are encoded as they are: "a b/" becomes "a+b%2F" and a GBK byte 0xC4 becomes "%C4";
// letters, digits and "-_.*" pass unchanged.
std::string formEncode(std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '*') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::vector<SmsGatewayHost> readGatewayHosts(const std::filesystem::path& defaultsPath) {
    std::vector<SmsGatewayHost> hosts;
    // A missing Count yields the negative default, so the loop does not run and no hosts are read.
    const int count = profile::getInt(defaultsPath, "Gatrix", "Count", -444);
    for (int i = 1; i <= count; ++i) {
        const std::string value =
            profile::getString(defaultsPath, "Gatrix", format("Host%d", i), "", 512);
        if (value.empty())
            continue;
        const size_t colon = value.find(':');
        const std::string host = trimBlanks(std::string_view(value).substr(0, colon));
        // A value without a colon gets port 80; the port is stored in normalised form, so " 080 "
        // becomes "80".
        const std::string port =
            colon == std::string::npos ? "80" : trimBlanks(std::string_view(value).substr(colon + 1));
        const int number = portNumber(port);
        // A name that could change the request's address is passed over.
        if (host.empty() || number == 0 || !usableHostName(host))
            continue;
        hosts.push_back({host, std::to_string(number)});
    }
    return hosts;
}

// Probes every host by a TCP connect and keeps the fastest, timed in whole seconds; returns 1 with
// state.chosen set, or -4001 when no host could be reached.
int SelectSMSServer(SmsGatewayState& state, const SmsGatewaySettings& settings) {
    // The list is read once a run; a later probe tries the same hosts again.
    if (state.hosts.empty())
        state.hosts = readGatewayHosts(settings.defaultsPath);
    if (state.hosts.empty())
        state.hosts = settings.builtinHosts;
    state.chosen = -1;
    // 60000 is the start value for the best time; still having it after the loop means no connect
    // succeeded.
    long long best = 60000;
    for (size_t i = 0; i < state.hosts.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        const int sock = ConnectToTCP(state.hosts[i].host.c_str(), state.hosts[i].port.c_str(),
                                      settings.connectTimeoutMs);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        if (sock < 0)
            continue;
        CloseTCP(sock);
        // The strict comparison keeps the earlier host on a tie: connects of 2 s, 1 s and 1 s
        // choose the second.
        if (seconds < best) {
            best = seconds;
            state.chosen = static_cast<int>(i);
        }
        // A connect under a second cannot be beaten at this resolution, so probing stops there.
        if (best == 0)
            break;
    }
    return best == 60000 ? -4001 : 1;
}

SmsResult runSmsRequest(const SmsRequest& request, const SmsGatewaySettings& settings,
                        SmsGatewayState state, ISmsRequestHost& host) {
    const bool balance = isBalance(request);
    SmsResult r;
    r.kind = request.kind;
    r.sendCount = request.sendCount;
    r.keywords = request.keywords;
    Steps steps(host, balance);

    // 1. Words the operators block.
    if (!balance) {
        std::string found;
        const int clean = CheckSensitiveKeyword(
            request.content, r.keywords, request.keywordSource, found,
            [&host](const msgbox::Call& c) { return host.ask(c); });
        // Zero means blocked words were found; any other result lets the send go on without a
        // question.
        if (clean == 0) {
            const int answer = host.ask(box(
                format("短信内容中发现以下敏感关键字,可能被移动运营商拦截并正常计费。\n"
                       "为保护您的利益,建议修改或取消! 您要继续发送该短信吗?(Y/N)\n[%s]",
                       found.c_str()),
                msgbox::Icon::Question, msgbox::Buttons::YesNo, msgbox::IdYes, "请选择"));
            if (answer != msgbox::IdYes) {
                r.gateway = state;
                return finishFailure(std::move(r), request, "短信内容包含敏感关键字");
            }
        }
        steps.both();
    }

    // 2. The form body, each value encoded from the bytes of the body's
    // character set: GBK for the balance, UTF-8 for sending.
    const auto field = [balance](std::string_view value) {
        // The balance body is sent as GBK bytes, the send body's values are first turned into
        // UTF-8.
        return formEncode(balance ? std::string(value) : gbkToUtf8(value));
    };
    // The account name is the configured prefix followed by the registered mobile; scorpid is
    // always sent empty.
    std::string body = "sname=" + field(settings.accountPrefix + request.regMobile) +
                       "&spwd=" + field(request.regPassword) +
                       "&scorpid=&sprdid=" + field(settings.productId);
    if (!balance)
        body += "&sdst=" + field(request.destinations) + "&smsg=" + field(request.content);
    steps.both();

    // 3. A host for this run.
    if (state.chosen < 0 || state.chosen >= static_cast<int>(state.hosts.size())) {
        // The box is shown before probing because probing can take up to the connect time-out per
        // host.
        host.ask(box(format(balance ? "重启系统初次发送或网络出错时,将自动检测并选取最优服务器(%d)."
                                      "\n您确认后将立即检测,请耐心等候..."
                                    : "重启系统初次发送或网络出错时,将自动检测并选取最优短信服务器(%d)."
                                      "\n您确认后将立即检测,请耐心等候...",
                            static_cast<int>(state.hosts.size())),
                     msgbox::Icon::Information));
        if (SelectSMSServer(state, settings) < 0) {
            r.gateway = state;
            return finishFailure(std::move(r), request,
                                 balance ? "与服务器建立连接失败(ConnectToTCP)"
                                         : "没找到可用的短信服务器");
        }
    }
    steps.both();
    // From here on the result carries the host used, so a refusal keeps it and only finishFailure
    // clears it.
    r.gateway = state;

    // 4. to 12. The exchange.
    Reply reply = post(state.hosts[static_cast<size_t>(state.chosen)],
                       balance ? kBalancePath : kSubmitPath, body, settings, balance, steps);
    if (reply.failure)
        return finishFailure(std::move(r), request, *reply.failure);
    std::string text = std::move(reply.body);
    if (!balance) {
        // A send reply shorter than its Content-Length, such as one cut by a stall, fails here.
        if (text.empty() || static_cast<long long>(text.size()) < reply.contentLength)
            return finishFailure(std::move(r), request, "从服务器接收响应失败(Read(.)=0)");
        // 13.
        text = utf8ToGbk(text);
        steps.both();
    }

    // 14. The reply.
    if (text.empty())
        return finishFailure(std::move(r), request, "服务器响应包为空");
    const auto stateText = between(text, "<State>", "</State>");
    if (!stateText)
        return finishFailure(std::move(r), request, "服务器响应包格式错误(无<state>)");
    // A State that filters to nothing counts as a malformed reply.
    r.state = filterChars(*stateText, 4);
    if (r.state.empty())
        return finishFailure(std::move(r), request, "服务器响应包格式错误(<state>为空)");
    if (!balance) {
        r.msgId = gbk::trim(between(text, "<MsgID>", "</MsgID>").value_or(""));
        r.msgState = gbk::trim(between(text, "<MsgState>", "</MsgState>").value_or(""));
    }
    const char* message = smsResultText(r.state);
    steps.both();

    // Only state "0" succeeds; a balance reply also needs a non-empty <Remain>, or the request
    // fails as malformed.
    if (r.state == "0") {
        if (balance) {
            const auto remain = between(text, "<Remain>", "</Remain>");
            if (!remain)
                return finishFailure(std::move(r), request, "服务器响应包格式错误(无<Remain>)");
            r.remain = filterChars(*remain, 1);
            if (r.remain.empty())
                return finishFailure(std::move(r), request, "服务器响应包格式错误(<Remain>为空)");
            r.box = box(format("您的短信余额=%s.", r.remain.c_str()), msgbox::Icon::Information);
        } else {
            r.box = box(format("短信发送成功(个数=%d)!", request.sendCount),
                        msgbox::Icon::Information);
        }
        r.outcome = SmsOutcome::Success;
        r.code = 0;
        return r;
    }

    // Refused by the gateway: the host stays.
    r.outcome = SmsOutcome::Refused;
    r.code = 0;
    r.reason = message ? message : format("服务器响应包格式错误(<state=%s>未知)", r.state.c_str());
    if (balance)
        r.box = box(format("查询余额失败!\n错误原因:%s.", r.reason.c_str()), msgbox::Icon::Critical);
    else if (!r.msgState.empty())
        r.box = box(format("短信发送失败!\n错误原因:%s.\n详细描述:%s", r.reason.c_str(),
                           r.msgState.c_str()),
                    msgbox::Icon::Critical);
    else
        r.box = box(format("短信发送失败!\n错误原因:%s.", r.reason.c_str()), msgbox::Icon::Critical);
    return r;
}
