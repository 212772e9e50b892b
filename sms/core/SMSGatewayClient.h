#pragma once
// The client of the SMS gateway: the balance query (Sm_GetRemain) and the
// send request (g_Submit), HTTP POSTs of form bodies to the gateway host
// chosen for this run, whose XML reply carries a result code.
//
// A request runs on the calling thread with copies of its inputs and touches
// no window, no SMS list and no folder file: its questions and notices on the
// way go to its host, which has them shown by the thread that owns the
// windows (sms/SMSGateway.h). Plain C++.
#include "platform/MessageBoxCall.h"
#include "sms/core/SMSKeywords.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One gateway host; port is decimal text.
struct SmsGatewayHost {
    std::string host;
    std::string port;
    bool operator==(const SmsGatewayHost&) const = default;
};

// Where the gateway is and who the program is to it. The defaults are the
// vendor's; Velmoran.SYS may list other hosts in its [Gatrix] section.
struct SmsGatewaySettings {
    std::filesystem::path defaultsPath;       // Velmoran.SYS
    std::vector<SmsGatewayHost> builtinHosts; // used when [Gatrix] lists none
    std::string accountPrefix;                // put before the registered mobile
    std::string productId;
    std::string referer;                 // the maker's web host
    int connectTimeoutMs = 10000;        // per host probe and per request
    int readTimeoutMs = 30000;           // a reply stalled this long fails
    long long maxReplyBytes = 64 * 1024; // longer replies fail
};
// The vendor's values, with defaultsPath as given.
SmsGatewaySettings defaultSmsGatewaySettings(std::filesystem::path defaultsPath);

// The host list and the host chosen among them. The owner keeps one for the
// whole run and hands a copy to each request; the result brings the new one.
struct SmsGatewayState {
    std::vector<SmsGatewayHost> hosts;
    int chosen = -1; // position in hosts; -1 none chosen (probe before the next request)
    bool operator==(const SmsGatewayState&) const = default;
};

enum class SmsRequestKind { Balance, Submit };

// Everything one request reads, copied from the dialog when it starts.
struct SmsRequest {
    SmsRequestKind kind = SmsRequestKind::Balance;
    std::string regMobile; // the registration, up to its first zero byte
    std::string regPassword;
    // Send request only.
    std::string destinations; // the mobile numbers joined by ","
    std::string content;      // the message text (GBK)
    int sendCount = 0;        // number of recipients
    SmsKeywordState keywords; // the keyword state in use, checked before sending
    SmsKeywordSource keywordSource;
    // The hour of the request ("%Y%m%d%H"; empty: the clock's): the
    // request brings the keywords up to date for it before it checks.
    std::string keywordHour;
};

enum class SmsOutcome {
    Success,   // state "0"
    Refused,   // the gateway answered with another state; the chosen host stays
    Failed,    // transport or reply failure; the host is chosen afresh next time
    Cancelled, // the host's cancelled() ended it; a host chosen stays chosen
};

struct SmsResult {
    SmsRequestKind kind = SmsRequestKind::Balance;
    SmsOutcome outcome = SmsOutcome::Failed;
    int code = -1;         // 0 the exchange completed (success or refusal), -1 failure
    std::string state;     // the reply's state code, digits and '-' only
    std::string reason;    // why it failed or was refused; empty on success
    std::string remain;    // balance digits as the gateway sent them (balance success)
    long long balance = 0; // their value
    std::string msgId;     // send request: the gateway's message id
    std::string msgState;
    int sendCount = 0;        // as requested
    msgbox::Call box;         // the closing message, for the caller to show
    SmsGatewayState gateway;  // keep for the next request
    SmsKeywordState keywords; // keep in the settings (send request)
};

// The value of a balance text: digits, with a "-" first for a balance that
// sends lowered below zero. std::nullopt for anything else and for a value
// past the range of a long long, which would otherwise wrap.
std::optional<long long> smsBalanceValue(std::string_view text);

// Progress steps of a request: 11 for the balance, 14 for sending.
int smsRequestSteps(SmsRequestKind kind);

// What a request needs of its caller on the way.
class ISmsRequestHost {
public:
    virtual ~ISmsRequestHost() = default;
    // Shows a box and returns its answer (msgbox::Answer).
    virtual int ask(const msgbox::Call& box) = 0;
    // One progress step done.
    virtual void step() {}
    // The probe tries host number index (from 0) of count.
    virtual void probing(const SmsGatewayHost& /*host*/, int /*index*/, int /*count*/) {}
    // Asked from the worker thread about ten times a second while the probe
    // or the exchange waits: true ends the request at once.
    virtual bool cancelled() { return false; }
};

// Runs one request to its end on the calling thread (the worker thread).
SmsResult runSmsRequest(const SmsRequest& request, const SmsGatewaySettings& settings,
                        SmsGatewayState state, ISmsRequestHost& host);

// Fills state.hosts when empty ([Gatrix], else the built-in list) and probes
// them; 1 when a host was chosen, -4001 when none accepted a connection,
// kSmsProbeCancelled when host's cancelled() ended the probe (none chosen).
// host, when given, hears of each host tried.
constexpr int kSmsProbeCancelled = -4002;
int SelectSMSServer(SmsGatewayState& state, const SmsGatewaySettings& settings,
                    ISmsRequestHost* host = nullptr);
// The usable hosts of [Gatrix] in the defaults file, in key order. stop,
// asked now and then while the section is read, ends the read with no hosts.
std::vector<SmsGatewayHost> readGatewayHosts(const std::filesystem::path& defaultsPath,
                                             const std::function<bool()>& stop = {});

// The message of a gateway result code, or nullptr when the code is unknown.
const char* smsResultText(std::string_view code);
// A field value as application/x-www-form-urlencoded writes it.
std::string formEncode(std::string_view bytes);
