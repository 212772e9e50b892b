// The gateway exchange itself: host list and probe, form bodies, the POST
// and the evaluation of the reply. No window and no Qt here.
#include "sms/core/SMSGatewayClient.h"

#include "Pallix/src/GbkText.h"
#include "Pallix/src/Socks.h"
#include "data/DataHelpers.h"
#include "platform/HttpClient.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

namespace {

using gbk::format;

constexpr const char* kBalancePath = "/submitdata/Service.asmx/Sm_GetRemain";
constexpr const char* kSubmitPath = "/submitdata/Service.asmx/g_Submit";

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

msgbox::Call box(std::string text, msgbox::Icon icon, msgbox::Buttons buttons = msgbox::Buttons::Ok,
                 int defaultButton = msgbox::IdOk, std::string caption = "提示") {
    msgbox::Call c;
    c.text = std::move(text);
    c.caption = std::move(caption);
    c.icon = icon;
    c.buttons = buttons;
    c.defaultButton = defaultButton;
    return c;
}

int portNumber(std::string_view port) {
    const long value = std::strtol(std::string(port).c_str(), nullptr, 10);
    return value > 0 && value <= 65535 ? static_cast<int>(value) : 0;
}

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
    const size_t a = text.find(open);
    const size_t b = text.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || a >= b || a + open.size() > b)
        return std::nullopt;
    return std::string(text.substr(a + open.size(), b - a - open.size()));
}

// The body and the reply change character set through the one converter.
// Where it stops at input it cannot convert, that input's first byte is kept
// as it is and the conversion goes on with the byte after it: a GBK pair
// without a character, a stray byte, a UTF-8 character GBK lacks or a
// sequence cut off by the end.
// The text goes through in short windows, so that a reply full of bytes
// that do not convert costs no more than a clean one.
template <typename Convert>
std::string convertKeepingBytes(std::string_view in, Convert convert) {
    constexpr size_t kWindow = 256;
    constexpr size_t kLongestCharacter = 4; // bytes, in UTF-8 and in GBK
    std::string out;
    out.reserve(in.size() * 3 / 2);
    while (!in.empty()) {
        const std::string_view window = in.substr(0, kWindow);
        const gbk::Converted<std::string> part = convert(window);
        out += part.text;
        if (part.ok) {
            in.remove_prefix(window.size());
        } else if (window.size() < in.size() &&
                   part.stoppedAt + kLongestCharacter > window.size()) {
            // A character the window's end cut: the next window has it whole.
            in.remove_prefix(part.stoppedAt);
        } else {
            out += in[part.stoppedAt];
            in.remove_prefix(part.stoppedAt + 1);
        }
    }
    return out;
}

std::string gbkToUtf8(std::string_view in) {
    return convertKeepingBytes(
        in, [](std::string_view text) { return gbk::toUtf8(text, gbk::Fallback::Fail); });
}

std::string utf8ToGbk(std::string_view in) {
    return convertKeepingBytes(
        in, [](std::string_view text) { return gbk::fromUtf8(text, gbk::Fallback::Fail); });
}

// ---- the HTTP exchange ----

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

// The checks on the response head, in the order the reply is read; expected
// gets the Content-Length. With steps, the progress moves as each part of the
// head is read: the request sent and ended, the status read (before it is
// judged), the Content-Length.
std::optional<std::string> checkHead(const http::Head& head, long long maxBytes,
                                     long long& expected, Steps* steps = nullptr) {
    const auto step = [steps] {
        if (steps)
            steps->both();
    };
    step(); // request sent
    step(); // request ended
    if (!head.status)
        return "从服务器接收响应失败(获取StatusCode)";
    step(); // status read
    if (*head.status == 404)
        return "服务器中短信模块不存在";
    if (*head.status != 200)
        return "服务器内部可能出现异常";
    if (!head.contentLength)
        return "从服务器接收响应失败(Congtent-Length)";
    char* end = nullptr;
    const long long length = std::strtoll(head.contentLength->c_str(), &end, 10);
    if (length == 0 || end == head.contentLength->c_str())
        return "从服务器接收响应失败(Congtent-Length=0)";
    if (length > maxBytes)
        return format("从服务器接收响应失败(Congtent-Length=%lld过大)", length);
    expected = length;
    step(); // Content-Length
    return std::nullopt;
}

// What came back, or the reason the exchange failed.
struct Reply {
    std::optional<std::string> failure;
    bool cancelled = false; // the host's cancel ended it
    bool connected = false; // with cancelled: the request may have reached the gateway
    std::string body;
    long long contentLength = 0;
};

Reply post(const SmsGatewayHost& gateway, const char* path, const std::string& body,
           const SmsGatewaySettings& settings, bool readAll, Steps& steps, ISmsRequestHost& host) {
    Reply reply;
    const int port = portNumber(gateway.port);
    if (!http::validHostName(gateway.host) || port == 0) {
        reply.failure = "与服务器建立连接失败(GetHttpConnection)";
        return reply;
    }
    steps.both(); // connection
    http::Request request;
    request.host = format("%s:%d", gateway.host.c_str(), port);
    request.path = path;
    request.http11 = true;
    request.referer = settings.referer;
    steps.both(); // request
    // The gateway answers at once; waiting for "100 Continue" only costs time.
    // No accept types: an empty "Accept:" drops the client library's own.
    request.headers = {"Content-Type: application/x-www-form-urlencoded", "Expect:", "Accept:"};
    steps.both();     // header
    steps.sendOnly(); // the body is in UTF-8 already
    request.postBody = body;
    // Never hang on a dead or stalling gateway: the connect, every pause of
    // the reply and the whole exchange are bounded.
    http::Limits limits;
    limits.maxBodyBytes = settings.maxReplyBytes;
    limits.stallMs = std::max(1, settings.readTimeoutMs);
    limits.connectMs = settings.connectTimeoutMs;
    limits.totalMs = static_cast<long>(settings.connectTimeoutMs) + 4L * limits.stallMs;
    std::optional<std::string> failure;
    long long expected = -1;
    std::string text;
    http::Handlers handlers;
    handlers.onHead = [&](const http::Head& head) {
        failure = checkHead(head, limits.maxBodyBytes, expected);
        return !failure;
    };
    handlers.onBody = [&text](const char* data, size_t n) {
        text.append(data, n);
        return true;
    };
    handlers.onProgress = [&host](long long, long long) { return !host.cancelled(); };
    const http::Result x = http::perform(request, limits, handlers);

    if (x.cancelled) {
        reply.cancelled = true;
        reply.connected = x.connected;
        return reply;
    }
    if (x.badHost) {
        reply.failure = "与服务器建立连接失败(GetHttpConnection)";
        return reply;
    }
    if (x.setupFailed) {
        reply.failure = "向服务器发送请求失败(AddRequestHeaders)";
        return reply;
    }
    if (failure) {
        // Refused at its head: the same reason, after the steps read so far.
        reply.failure = checkHead(x.head, limits.maxBodyBytes, expected, &steps);
        return reply;
    }
    if (x.tooLarge) {
        reply.failure = format("从服务器接收响应失败(响应包超过%lld字节)", limits.maxBodyBytes);
        return reply;
    }
    using http::Transport;
    const bool timedOut = x.stalled || x.transport == Transport::TimedOut;
    if (x.transport != Transport::Ok && !x.head.status) {
        if (x.stalled)
            reply.failure = "从服务器接收响应失败(获取StatusCode)";
        else if (!x.connected && (x.transport == Transport::CouldNotConnect ||
                                  x.transport == Transport::CouldNotResolveHost ||
                                  x.transport == Transport::TimedOut ||
                                  x.transport == Transport::CouldNotResolveProxy))
            reply.failure = "与服务器建立连接失败(GetHttpConnection)";
        else if (x.transport == Transport::SendError)
            reply.failure = "向服务器发送请求失败(SendRequestEx)";
        else if (x.transport == Transport::GotNothing || x.transport == Transport::ReceiveError ||
                 x.transport == Transport::WeirdReply || x.transport == Transport::TimedOut)
            reply.failure = "从服务器接收响应失败(获取StatusCode)";
        else
            reply.failure = std::string(
                gbk::safePrefix(x.errorDetail.empty() ? x.transportText : x.errorDetail, 4096));
        return reply;
    }
    if (auto f = checkHead(x.head, limits.maxBodyBytes, expected, &steps)) {
        reply.failure = f;
        return reply;
    }
    reply.contentLength = expected;
    reply.body = std::move(text);
    // A cut connection ends the reading and what came is judged below; a
    // balance reply that stalls fails here (a short send reply fails later).
    if (timedOut && readAll) {
        reply.failure = "从服务器接收响应失败(Read超时)";
        return reply;
    }
    steps.both(); // body read
    return reply;
}

// Ended by the user's Cancel. Only a send whose request may already have
// reached the gateway says so: the message may go out all the same.
SmsResult finishCancelled(SmsResult r, const SmsRequest& request, bool mayHaveReached) {
    r.outcome = SmsOutcome::Cancelled;
    r.code = -1;
    r.reason = "用户取消";
    if (mayHaveReached && !isBalance(request))
        r.box = box("短信发送已取消.\n取消前请求已发往短信服务器, 短信可能已经发出, "
                    "请稍后查询短信余额确认.",
                    msgbox::Icon::Warning);
    return r;
}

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

std::optional<long long> smsBalanceValue(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

int smsRequestSteps(SmsRequestKind kind) {
    return kind == SmsRequestKind::Balance ? 11 : 14;
}

const char* smsResultText(std::string_view code) {
    for (const CodeRow& row : kResultCodes)
        if (gbk::equalsNoCase(code, row.code))
            return row.text;
    return nullptr;
}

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

namespace {

// The number of a key named "Host" and a decimal number as "Host%d" writes
// it (no sign, no leading zero), ignoring the case of the name; 0 for any
// other key.
long long hostKeyNumber(std::string_view key) {
    if (key.size() < 5 || key.size() > 15 || !gbk::equalsNoCase(key.substr(0, 4), "host") ||
        key[4] == '0')
        return 0;
    long long n = 0;
    for (const char c : key.substr(4)) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

} // namespace

std::vector<SmsGatewayHost> readGatewayHosts(const std::filesystem::path& defaultsPath,
                                             const std::function<bool()>& stop) {
    std::vector<SmsGatewayHost> hosts;
    const int count = profile::getInt(defaultsPath, "Gatrix", "Count", -444);
    if (count < 1)
        return hosts;
    // The keys 1 to Count that are there, in number order, each as its first
    // line gives it. The walk goes over the lines of the section, which the
    // settings reader bounds by its file size, never over the numbers up to
    // Count: a damaged file may say two thousand million, and asking for each
    // key would take hours.
    std::map<long long, std::string> values;
    const std::vector<profile::Entry> entries = profile::sectionEntries(defaultsPath, "Gatrix");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i % 4096 == 0 && stop && stop())
            return {};
        const long long number = hostKeyNumber(entries[i].key);
        if (number >= 1 && number <= count)
            values.emplace(number, entries[i].value);
    }
    for (const auto& [number, whole] : values) {
        // As a read into a buffer of 512 bytes gives it.
        const std::string_view value = gbk::safePrefix(whole, 511);
        if (value.empty())
            continue;
        const size_t colon = value.find(':');
        const std::string host = trimBlanks(value.substr(0, colon));
        const std::string port =
            colon == std::string::npos ? "80" : trimBlanks(value.substr(colon + 1));
        const int portValue = portNumber(port);
        // A name that could change the request's address is passed over.
        if (host.empty() || portValue == 0 || !http::validHostName(host))
            continue;
        hosts.push_back({host, std::to_string(portValue)});
    }
    return hosts;
}

namespace {

// The probe reads the time in whole seconds, so the first host that connects
// within the same second is taken at once. The steady clock: a clock set
// back while a host is tried never makes that host the fastest.
long long wholeSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int SelectSMSServer(SmsGatewayState& state, const SmsGatewaySettings& settings,
                    ISmsRequestHost* host) {
    const auto stop = [host] { return host && host->cancelled(); };
    // The list is read once a run; a later probe tries the same hosts again.
    // A read that 取消 stopped leaves it empty, to be read again.
    if (state.hosts.empty())
        state.hosts = readGatewayHosts(settings.defaultsPath, stop);
    if (state.hosts.empty() && stop()) {
        state.chosen = -1;
        return kSmsProbeCancelled;
    }
    if (state.hosts.empty())
        state.hosts = settings.builtinHosts;
    state.chosen = -1;
    long long best = 60000;
    for (size_t i = 0; i < state.hosts.size(); ++i) {
        if (stop()) {
            state.chosen = -1;
            return kSmsProbeCancelled;
        }
        if (host)
            host->probing(state.hosts[i], static_cast<int>(i),
                          static_cast<int>(state.hosts.size()));
        const long long start = wholeSeconds();
        const int sock = ConnectToTCP(state.hosts[i].host.c_str(), state.hosts[i].port.c_str(),
                                      settings.connectTimeoutMs, stop);
        if (sock == static_cast<int>(SockError::Stopped)) {
            state.chosen = -1;
            return kSmsProbeCancelled;
        }
        const long long seconds = wholeSeconds() - start;
        if (sock < 0)
            continue;
        CloseTCP(sock);
        if (seconds < best) {
            best = seconds;
            state.chosen = static_cast<int>(i);
        }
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

    // 1. Words the operators block, with the hour's download of their list;
    // 取消 ends the download too, and the request with it.
    if (!balance) {
        std::string found;
        const SmsKeywordFetcher fetch = [&host](const SmsKeywordSource& source) {
            return fetchSensitiveKeywordFile(
                source, [&host](long long, long long) { return !host.cancelled(); });
        };
        const int clean = CheckSensitiveKeyword(
            request.content, r.keywords, request.keywordSource, found,
            [&host](const msgbox::Call& c) {
                return host.cancelled() ? msgbox::IdOk : host.ask(c);
            },
            request.keywordHour, fetch);
        if (host.cancelled()) {
            r.gateway = state;
            return finishCancelled(std::move(r), request, false);
        }
        if (clean == 0) {
            const int answer = host.ask(
                box(format("短信内容中发现以下敏感关键字,可能被移动运营商拦截并正常计费。\n"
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
        return formEncode(balance ? std::string(value) : gbkToUtf8(value));
    };
    std::string body = "sname=" + field(settings.accountPrefix + request.regMobile) +
                       "&spwd=" + field(request.regPassword) +
                       "&scorpid=&sprdid=" + field(settings.productId);
    if (!balance)
        body += "&sdst=" + field(request.destinations) + "&smsg=" + field(request.content);
    steps.both();

    // 3. A host for this run.
    if (state.chosen < 0 || state.chosen >= static_cast<int>(state.hosts.size())) {
        host.ask(
            box(format(balance ? "重启系统初次发送或网络出错时,将自动检测并选取最优服务器(%d)."
                                 "\n您确认后将立即检测,请耐心等候..."
                               : "重启系统初次发送或网络出错时,将自动检测并选取最优短信服务器(%d)."
                                 "\n您确认后将立即检测,请耐心等候...",
                       static_cast<int>(state.hosts.size())),
                msgbox::Icon::Information));
        const int probed = SelectSMSServer(state, settings, &host);
        if (probed == kSmsProbeCancelled) {
            r.gateway = state;
            return finishCancelled(std::move(r), request, false);
        }
        if (probed < 0) {
            r.gateway = state;
            return finishFailure(std::move(r), request,
                                 balance ? "与服务器建立连接失败(ConnectToTCP)"
                                         : "没找到可用的短信服务器");
        }
    }
    steps.both();
    r.gateway = state;

    // 4. to 12. The exchange.
    if (host.cancelled())
        return finishCancelled(std::move(r), request, false);
    Reply reply = post(state.hosts[static_cast<size_t>(state.chosen)],
                       balance ? kBalancePath : kSubmitPath, body, settings, balance, steps, host);
    if (reply.cancelled)
        return finishCancelled(std::move(r), request, reply.connected);
    if (reply.failure)
        return finishFailure(std::move(r), request, *reply.failure);
    std::string text = std::move(reply.body);
    if (!balance) {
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
    r.state = filterChars(*stateText, 4);
    if (r.state.empty())
        return finishFailure(std::move(r), request, "服务器响应包格式错误(<state>为空)");
    if (!balance) {
        r.msgId = gbk::trim(between(text, "<MsgID>", "</MsgID>").value_or(""));
        r.msgState = gbk::trim(between(text, "<MsgState>", "</MsgState>").value_or(""));
    }
    const char* message = smsResultText(r.state);
    steps.both();

    if (r.state == "0") {
        if (balance) {
            const auto remain = between(text, "<Remain>", "</Remain>");
            if (!remain)
                return finishFailure(std::move(r), request, "服务器响应包格式错误(无<Remain>)");
            r.remain = filterChars(*remain, 1);
            if (r.remain.empty())
                return finishFailure(std::move(r), request, "服务器响应包格式错误(<Remain>为空)");
            const std::optional<long long> value = smsBalanceValue(r.remain);
            if (!value)
                return finishFailure(std::move(r), request,
                                     "服务器响应包格式错误(<Remain>超出范围)");
            r.balance = *value;
            r.box = box(format("您的短信余额=%s.", r.remain.c_str()), msgbox::Icon::Information);
        } else {
            r.box =
                box(format("短信发送成功(个数=%d)!", request.sendCount), msgbox::Icon::Information);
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
        r.box =
            box(format("查询余额失败!\n错误原因:%s.", r.reason.c_str()), msgbox::Icon::Critical);
    else if (!r.msgState.empty())
        r.box = box(format("短信发送失败!\n错误原因:%s.\n详细描述:%s", r.reason.c_str(),
                           r.msgState.c_str()),
                    msgbox::Icon::Critical);
    else
        r.box =
            box(format("短信发送失败!\n错误原因:%s.", r.reason.c_str()), msgbox::Icon::Critical);
    return r;
}
