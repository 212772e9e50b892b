// The SMS gateway client against the loopback stand-in of the gateway.
#include "sms/core/SMSGatewayClient.h"

#include "tests/support/Deadline.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/SMSGatewayFixture.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace {

TEST_F(SmsGatewayTest, FirstBalanceQueryProbesPostsTheFormAndShowsTheBalance) {
    gateway.standing({.body = remainReply("0", "123")});
    SmsRequest request = balance();
    request.regPassword = "密 &1";
    const SmsResult r = run(request);

    EXPECT_EQ(SmsOutcome::Success, r.outcome);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("123", r.remain);
    EXPECT_EQ("您的短信余额=123.", r.box.text);
    EXPECT_EQ(msgbox::Icon::Information, r.box.icon);
    EXPECT_EQ(11, host.steps);
    // The probe notice names the hosts known before the first probe: none.
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ("重启系统初次发送或网络出错时,将自动检测并选取最优服务器(0).\n"
              "您确认后将立即检测,请耐心等候...",
              host.boxes[0].text);
    EXPECT_EQ(0, r.gateway.chosen);

    const auto requests = gateway.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/submitdata/Service.asmx/Sm_GetRemain", requests[0].path());
    EXPECT_NE(std::string::npos,
              requests[0].head.find("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_NE(std::string::npos, requests[0].head.find("Referer: "));
    // No accept types, not even the client library's own "*/*".
    std::string head = requests[0].head;
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(std::string::npos, head.find("\naccept:")) << requests[0].head;
    EXPECT_EQ(0u, requests[0].head.rfind("POST ", 0));
    const std::string& body = requests[0].body;
    EXPECT_EQ("HLVX13912345678", SmsTestGateway::formField(body, "sname"));
    // The balance body keeps the GBK bytes.
    EXPECT_EQ("密 &1", SmsTestGateway::formField(body, "spwd"));
    EXPECT_EQ("", SmsTestGateway::formField(body, "scorpid"));
    EXPECT_EQ("1012818", SmsTestGateway::formField(body, "sprdid"));
    EXPECT_EQ(0u, body.rfind("sname=", 0));
}

TEST_F(SmsGatewayTest, RefusalKeepsTheHostAndTheNextRequestDoesNotProbe) {
    gateway.queue({.body = remainReply(" 6001 ", "")});
    SmsResult r = run(balance());
    EXPECT_EQ(SmsOutcome::Refused, r.outcome);
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("6001", r.state);
    EXPECT_EQ("无效的帐号或密码", r.reason);
    EXPECT_EQ("查询余额失败!\n错误原因:无效的帐号或密码.", r.box.text);
    EXPECT_EQ(msgbox::Icon::Critical, r.box.icon);
    EXPECT_EQ(0, state.chosen);

    gateway.queue({.body = remainReply("0", "7")});
    r = run(balance());
    EXPECT_EQ(SmsOutcome::Success, r.outcome);
    EXPECT_TRUE(host.boxes.empty()); // no probe notice
    EXPECT_EQ(2u, gateway.requests().size());
}

TEST_F(SmsGatewayTest, BalanceWithoutRemainIsATransportFailureAndTheNextRequestProbes) {
    gateway.queue({.body = SmsTestGateway::xml({{"State", "0"}})});
    SmsResult r = run(balance());
    EXPECT_EQ(SmsOutcome::Failed, r.outcome);
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("服务器响应包格式错误(无<Remain>)", r.reason);
    EXPECT_EQ("查询余额失败,请您稍后再试!\n错误原因:服务器响应包格式错误(无<Remain>).", r.box.text);
    EXPECT_EQ(-1, state.chosen);

    gateway.queue({.body = remainReply("0", "")});
    r = run(balance());
    EXPECT_EQ("服务器响应包格式错误(<Remain>为空)", r.reason);
    // Probed again; the notice now counts the host read by the first probe.
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_NE(std::string::npos, host.boxes[0].text.find("(1)"));
}

// The balance is read as a number whatever its length: a value past what
// the program can count is a bad reply, never a wrapped number.
TEST_F(SmsGatewayTest, ABalanceIsReadWithoutWrapping) {
    const struct Case {
        const char* remain;
        long long balance; // -1: refused
    } cases[] = {
        {"123456789012", 123456789012LL},       {"9223372036854775807", 9223372036854775807LL},
        {"000000000000000000000042", 42},       {"9223372036854775808", -1},
        {"123456789012345678901234567890", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remain);
        gateway.queue({.body = remainReply("0", c.remain)});
        const SmsResult r = run(balance());
        if (c.balance < 0) {
            EXPECT_EQ(SmsOutcome::Failed, r.outcome);
            EXPECT_EQ(
                "查询余额失败,请您稍后再试!\n错误原因:服务器响应包格式错误(<Remain>超出范围).",
                r.box.text);
            continue;
        }
        EXPECT_EQ(SmsOutcome::Success, r.outcome);
        EXPECT_EQ(c.remain, r.remain);
        EXPECT_EQ(c.balance, r.balance);
        EXPECT_EQ(std::string("您的短信余额=") + c.remain + ".", r.box.text);
    }
}

TEST_F(SmsGatewayTest, AllHostsRefusedFailsBothRequestsWithTheirReasons) {
    listHosts(
        {"127.0.0.1:" + SmsTestGateway::deadPort(), "127.0.0.1:" + SmsTestGateway::deadPort()});
    SmsResult r = run(balance());
    EXPECT_EQ(SmsOutcome::Failed, r.outcome);
    EXPECT_EQ("与服务器建立连接失败(ConnectToTCP)", r.reason);
    EXPECT_EQ("查询余额失败,请您稍后再试!\n错误原因:与服务器建立连接失败(ConnectToTCP).",
              r.box.text);
    EXPECT_EQ(-1, state.chosen);
    EXPECT_EQ(2u, state.hosts.size());

    r = run(submit("hello"));
    EXPECT_EQ("没找到可用的短信服务器", r.reason);
    EXPECT_EQ("短信发送失败!\n错误原因:没找到可用的短信服务器.", r.box.text);
    // The probe message came again, with the two hosts now known.
    ASSERT_EQ(1u, host.boxes.size());
    EXPECT_EQ("重启系统初次发送或网络出错时,将自动检测并选取最优短信服务器(2).\n"
              "您确认后将立即检测,请耐心等候...",
              host.boxes[0].text);
    EXPECT_EQ(0, gateway.connections());
}

TEST_F(SmsGatewayTest, ProbeSkipsDeadHostsAndTakesTheFirstThatAnswers) {
    listHosts({"127.0.0.1:" + SmsTestGateway::deadPort(), "127.0.0.1:" + gateway.port(),
               "127.0.0.1:" + gateway.port()});
    SmsGatewayState s;
    EXPECT_EQ(1, SelectSMSServer(s, settings));
    EXPECT_EQ(1, s.chosen);
    // A later probe reuses the hosts read once.
    EXPECT_EQ(1, SelectSMSServer(s, settings));
    EXPECT_EQ(3u, s.hosts.size());
}

TEST_F(SmsGatewayTest, SendPostsUtf8FormFieldsThatArriveUnchanged) {
    gateway.standing(
        {.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", " 88 "}, {"MsgState", ""}})});
    const std::string text = "a&b=c+d%e 100% 你好";
    const SmsResult r = run(submit(text));
    EXPECT_EQ(SmsOutcome::Success, r.outcome);
    EXPECT_EQ("88", r.msgId);
    EXPECT_EQ("短信发送成功(个数=2)!", r.box.text);
    EXPECT_EQ(14, host.steps);
    EXPECT_EQ(2, r.sendCount);

    const auto requests = gateway.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/submitdata/Service.asmx/g_Submit", requests[0].path());
    EXPECT_EQ(utf8(text), SmsTestGateway::formField(requests[0].body, "smsg"));
    EXPECT_EQ("13912345678,13800138000", SmsTestGateway::formField(requests[0].body, "sdst"));
    // Nothing of the text stands unescaped in the body.
    EXPECT_EQ(std::string::npos, requests[0].body.find("a&b"));
}

TEST_F(SmsGatewayTest, SendReplyIsReadAsUtf8) {
    gateway.standing(
        {.body = utf8(SmsTestGateway::xml({{"State", "100028"}, {"MsgState", "余额不足 "}}))});
    const SmsResult r = run(submit("hi"));
    EXPECT_EQ(SmsOutcome::Refused, r.outcome);
    EXPECT_EQ("余额不足", r.msgState);
    EXPECT_EQ("短信发送失败!\n错误原因:帐号余额不足.\n详细描述:余额不足", r.box.text);
}

// The body goes out in UTF-8 and the reply comes back in GBK through the one
// converter. Input it cannot convert keeps its first byte as it is and the
// next byte is read afresh: never a "?" in its place.
TEST_F(SmsGatewayTest, TextsThatDoNotConvertKeepTheirBytes) {
    struct Case {
        const char* name;
        std::string gbkText;  // the message text sent
        std::string utf8Sent; // as the gateway gets it
    } sent[] = {
        {"characters", "中a",
         "\xE4\xB8\xAD"
         "a"},
        {"a pair without a character",
         "\x81\x7F"
         "b",
         "\x81\x7F"
         "b"},
        {"a byte that leads nothing",
         "\xFF"
         "z",
         "\xFF"
         "z"},
        {"a lead byte at the end", "x\xD6", "x\xD6"},
        {"the euro byte", "\x80", "\xE2\x82\xAC"},
        // A character typed that GBK lacks is kept in GB18030's four-byte
        // form (U+1F600 here); a user-defined pair is U+E000.
        {"a four-byte form", "\x94\x39\xFC\x36\xAA\xA1", "\xF0\x9F\x98\x80\xEE\x80\x80"},
        {"a long text", std::string(255, 'a') + "中\x81\x7F",
         std::string(255, 'a') + "\xE4\xB8\xAD\x81\x7F"},
    };
    for (const Case& c : sent) {
        SCOPED_TRACE(c.name);
        gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}})});
        const size_t before = gateway.requests().size();
        const SmsResult r = run(submit(c.gbkText));
        ASSERT_EQ(SmsOutcome::Success, r.outcome);
        ASSERT_EQ(before + 1, gateway.requests().size());
        EXPECT_EQ(c.utf8Sent, SmsTestGateway::formField(gateway.requests().back().body, "smsg"));
    }

    struct Back {
        const char* name;
        std::string utf8State; // MsgState as the gateway writes it
        std::string gbkState;  // as the program reads it
    } replies[] = {
        {"characters",
         "\xE4\xBD\x99"
         "ok",
         "\xD3\xE0"
         "ok"},
        {"a character GBK lacks",
         "\xE0\xB8\x81"
         "ok",
         "\xE0\xB8\x81"
         "ok"},
        {"a character beyond the BMP",
         "\xF0\x9F\x98\x80"
         "ok",
         "\xF0\x9F\x98\x80"
         "ok"},
        {"a broken sequence",
         "\xE4"
         "x",
         "\xE4"
         "x"},
        {"a sequence cut by the end", "ok\xE4\xB8", "ok\xE4\xB8"},
        {"a long text", std::string(254, 'a') + "\xE4\xBD\x99\xE0\xB8\x81",
         std::string(254, 'a') + "\xD3\xE0\xE0\xB8\x81"},
    };
    for (const Back& c : replies) {
        SCOPED_TRACE(c.name);
        gateway.standing(
            {.body = SmsTestGateway::xml({{"State", "100028"}, {"MsgState", c.utf8State}})});
        const SmsResult r = run(submit("hi"));
        EXPECT_EQ(SmsOutcome::Refused, r.outcome);
        EXPECT_EQ(c.gbkState, r.msgState);
    }
}

// Replies that fail, with the reason each gives.
struct FailureCase {
    const char* name;
    Reply reply;
    SmsRequestKind kind;
    const char* reason;
};

TEST_F(SmsGatewayTest, BrokenRepliesFailWithTheirReasons) {
    const std::string ok = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}});
    const FailureCase cases[] = {
        {"404", {.status = 404, .body = "nope"}, SmsRequestKind::Submit, "服务器中短信模块不存在"},
        {"500", {.status = 500, .body = ok}, SmsRequestKind::Balance, "服务器内部可能出现异常"},
        {"short body",
         {.body = ok, .announced = 4000},
         SmsRequestKind::Submit,
         "从服务器接收响应失败(Read(.)=0)"},
        {"no Content-Length",
         {.body = ok, .contentLength = false},
         SmsRequestKind::Submit,
         "从服务器接收响应失败(Congtent-Length)"},
        {"no Content-Length, balance",
         {.body = ok, .contentLength = false},
         SmsRequestKind::Balance,
         "从服务器接收响应失败(Congtent-Length)"},
        {"Content-Length 0",
         {.body = "", .announced = 0},
         SmsRequestKind::Balance,
         "从服务器接收响应失败(Congtent-Length=0)"},
        {"no State",
         {.body = "<Remain>5</Remain>"},
         SmsRequestKind::Balance,
         "服务器响应包格式错误(无<state>)"},
        {"State out of order",
         {.body = "</State>0<State>"},
         SmsRequestKind::Balance,
         "服务器响应包格式错误(无<state>)"},
        {"empty State",
         {.body = "<State> x </State>"},
         SmsRequestKind::Submit,
         "服务器响应包格式错误(<state>为空)"},
        {"reply too large",
         {.body = ok, .announced = 10 * 1024 * 1024},
         SmsRequestKind::Balance,
         "从服务器接收响应失败(Congtent-Length=10485760过大)"},
        {"stalled balance reply",
         {.body = ok, .stallMs = 4000},
         SmsRequestKind::Balance,
         "从服务器接收响应失败(Read超时)"},
        {"stalled send reply",
         {.body = ok, .stallMs = 4000},
         SmsRequestKind::Submit,
         "从服务器接收响应失败(Read(.)=0)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.queue(c.reply);
        const auto start = std::chrono::steady_clock::now();
        const SmsResult r = run(c.kind == SmsRequestKind::Balance ? balance() : submit("hi"));
        EXPECT_EQ(SmsOutcome::Failed, r.outcome);
        EXPECT_EQ(-1, r.code);
        EXPECT_EQ(c.reason, r.reason);
        EXPECT_EQ(-1, state.chosen);
        EXPECT_EQ(msgbox::Icon::Critical, r.box.icon);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3900))
            << "a stalled reply must not be waited for";
    }
}

// The progress moves as the reply's head is read: the status step comes
// before the status is judged, the Content-Length step after its check.
TEST_F(SmsGatewayTest, TheStatusIsReadAsAStepBeforeItIsJudged) {
    const std::string ok = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}});
    const struct {
        const char* name;
        Reply reply;
        SmsRequestKind kind;
        int steps;
    } cases[] = {
        {"404", {.status = 404, .body = "nope"}, SmsRequestKind::Submit, 10},
        {"500", {.status = 500, .body = ok}, SmsRequestKind::Balance, 8},
        {"no Content-Length", {.body = ok, .contentLength = false}, SmsRequestKind::Submit, 10},
        {"Content-Length 0", {.body = "", .announced = 0}, SmsRequestKind::Balance, 8},
        {"reply too large",
         {.body = ok, .announced = 10 * 1024 * 1024},
         SmsRequestKind::Balance,
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.queue(c.reply);
        host.steps = 0;
        const SmsResult r = run(c.kind == SmsRequestKind::Balance ? balance() : submit("hi"));
        EXPECT_EQ(SmsOutcome::Failed, r.outcome);
        EXPECT_EQ(c.steps, host.steps);
    }
}

TEST_F(SmsGatewayTest, RefusalCodesAndUnknownStates) {
    const std::pair<const char*, const char*> cases[] = {
        {"6004", "无对应MSGID的信息记录"},
        {"100051", "企业号错误"},
        {"200053", "数据库操作异常"},
        {"201056", "短信内容超长"},
        {"-1", "系统异常"},
        {"999", "服务器响应包格式错误(<state=999>未知)"},
    };
    for (const auto& [code, reason] : cases) {
        SCOPED_TRACE(code);
        gateway.queue({.body = SmsTestGateway::xml({{"State", code}})});
        const SmsResult r = run(submit("hi"));
        EXPECT_EQ(SmsOutcome::Refused, r.outcome);
        EXPECT_EQ(reason, r.reason);
        EXPECT_EQ(gbk::format("短信发送失败!\n错误原因:%s.", reason), r.box.text);
        EXPECT_EQ(0, state.chosen);
    }
    EXPECT_EQ(nullptr, smsResultText("60011"));
    EXPECT_STREQ("成功", smsResultText("0"));
}

TEST_F(SmsGatewayTest, SensitiveWordsAskFirstAndNoStopsTheSend) {
    gateway.standing({.body = SmsTestGateway::xml({{"State", "0"}})});
    host.script = {};
    SmsRequest request = submit("恭喜 中奖");
    {
        Deadline guard(30);
        ScriptedHost h;
        h.script = {msgbox::IdNo};
        const SmsResult r = runSmsRequest(request, settings, state, h);
        ASSERT_EQ(1u, h.boxes.size());
        EXPECT_EQ("请选择", h.boxes[0].caption);
        EXPECT_EQ(msgbox::Buttons::YesNo, h.boxes[0].buttons);
        EXPECT_EQ(msgbox::IdYes, h.boxes[0].defaultButton);
        EXPECT_NE(std::string::npos, h.boxes[0].text.find("\n[中奖]"));
        EXPECT_EQ(SmsOutcome::Failed, r.outcome);
        EXPECT_EQ("短信内容包含敏感关键字", r.reason);
        EXPECT_EQ(0u, gateway.requests().size());
    }
    {
        // Yes sends anyway (after the probe notice).
        Deadline guard(30);
        ScriptedHost h;
        h.script = {msgbox::IdYes, msgbox::IdOk};
        const SmsResult r = runSmsRequest(request, settings, state, h);
        EXPECT_EQ(SmsOutcome::Success, r.outcome);
        EXPECT_EQ(2u, h.boxes.size());
        EXPECT_EQ(1u, gateway.requests().size());
    }
}

TEST(SmsGatewayHosts, DefaultsFileEntriesAreCheckedAndTrimmed) {
    TempDir dir;
    const auto sys = dir / "Velmoran.SYS";
    const std::pair<const char*, const char*> keys[] = {
        {"Count", "8"},
        {"Host1", "a.example:0"},
        {"Host2", ":81"},
        {"Host3", "b.example"},
        {"Host4", "  c.example :  82 "},
        {"Host5", "d/x.example:80"},
        {"Host7", "e.example:8080"},
        // An underscore is a name's letter like any other.
        {"Host8", "sms_gw.example:6003"},
    };
    for (const auto& [k, v] : keys)
        profile::writeString(sys, "Gatrix", k, v);
    const std::vector<SmsGatewayHost> expect = {{"b.example", "80"},
                                                {"c.example", "82"},
                                                {"e.example", "8080"},
                                                {"sms_gw.example", "6003"}};
    EXPECT_EQ(expect, readGatewayHosts(sys));
    EXPECT_TRUE(readGatewayHosts(dir / "missing.SYS").empty());

    // Nothing usable: the built-in list.
    SmsGatewaySettings s = defaultSmsGatewaySettings(dir / "missing.SYS");
    s.builtinHosts = {{"127.0.0.1", SmsTestGateway::deadPort()}};
    SmsGatewayState state;
    EXPECT_EQ(-4001, SelectSMSServer(state, s));
    EXPECT_EQ(s.builtinHosts, state.hosts);
    EXPECT_EQ(3u, defaultSmsGatewaySettings({}).builtinHosts.size());
}

// A damaged defaults file may say the section holds two thousand million
// host keys: only the keys that are there are read, each by the number
// "Host%d" writes (any case of the name), up to Count; a read takes moments.
// 取消 stops the read, and the probe after it, and the next request reads
// the section again.
TEST(SmsGatewayHosts, AHugeCountReadsOnlyTheKeysThereAndCancelStopsTheRead) {
    TempDir dir;
    const auto sys = dir / "Velmoran.SYS";
    // A second line of a key is never read, as with every key of the file.
    std::ofstream(sys, std::ios::binary) << "[Gatrix]\r\nCount=2147483647\r\n"
                                            "Host3=c.example:83\r\nHOST1=a.example\r\n"
                                            "Host02=not.a.key\r\nHost+4=not.a.key\r\n"
                                            "Host2147483647=z.example\r\nHost1=second.line\r\n"
                                            "Host2147483648=past.count\r\n";
    const std::vector<SmsGatewayHost> expect = {
        {"a.example", "80"}, {"c.example", "83"}, {"z.example", "80"}};
    {
        Deadline guard(60); // asking for every key up to Count took two hours
        EXPECT_EQ(expect, readGatewayHosts(sys));
    }
    profile::writeString(sys, "Gatrix", "Count", "2");
    EXPECT_EQ((std::vector<SmsGatewayHost>{{"a.example", "80"}}), readGatewayHosts(sys));

    // 取消 while the section is read: no host, and none of the built-in
    // ones is taken in their place.
    profile::writeString(sys, "Gatrix", "Count", "2147483647");
    EXPECT_TRUE(readGatewayHosts(sys, [] { return true; }).empty());
    SmsGatewaySettings settings = defaultSmsGatewaySettings(sys);
    settings.builtinHosts = {{"127.0.0.1", SmsTestGateway::deadPort()}};
    // The user presses 取消 after asks answered "not yet".
    struct Cancelling : ScriptedHost {
        int notYet = 0;
        bool cancelled() override { return notYet-- <= 0; }
    } user;
    SmsGatewayState state;
    Deadline guard(60);
    EXPECT_EQ(kSmsProbeCancelled, SelectSMSServer(state, settings, &user));
    EXPECT_TRUE(state.hosts.empty());
    EXPECT_EQ(-1, state.chosen);
    // The next request reads the section whole, then 取消 ends its probe.
    user.notYet = 1;
    EXPECT_EQ(kSmsProbeCancelled, SelectSMSServer(state, settings, &user));
    EXPECT_EQ(expect, state.hosts);
}

// The user who presses Cancel while the request waits: once the probe has
// named a host (or once waiting() holds), the request is told "not yet" a few
// times, so that it is waiting, then "cancelled".
class CancellingHost : public ScriptedHost {
public:
    explicit CancellingHost(std::function<bool()> waiting = {}) : m_waiting(std::move(waiting)) {}
    void probing(const SmsGatewayHost& host, int index, int count) override {
        probes.push_back(host.host + ":" + host.port + " " + std::to_string(index + 1) + "/" +
                         std::to_string(count));
    }
    bool cancelled() override {
        const bool waiting = m_waiting ? m_waiting() : !probes.empty();
        return waiting && ++m_asked > 3;
    }

    std::vector<std::string> probes;

private:
    std::function<bool()> m_waiting;
    int m_asked = 0;
};

TEST_F(SmsGatewayTest, CancelEndsAProbeOfHostsThatNeverAnswerAndNothingIsSent) {
    UnansweredLoopbackPort first, second;
    const std::string a = "127.0.0.1:" + std::to_string(first.port());
    const std::string b = "127.0.0.1:" + std::to_string(second.port());
    listHosts({a, b});
    settings.connectTimeoutMs = 120000; // without Cancel the probe waits four minutes
    CancellingHost user;
    Deadline guard(30);
    const SmsResult r = runSmsRequest(submit("hello"), settings, state, user);

    EXPECT_EQ(SmsOutcome::Cancelled, r.outcome);
    EXPECT_EQ(-1, r.code);
    EXPECT_EQ("", r.box.text) << "nothing went out: nothing to tell";
    // The probe named the host it waited for, and went no further.
    EXPECT_EQ(std::vector<std::string>{a + " 1/2"}, user.probes);
    ASSERT_EQ(1u, user.boxes.size()); // the probe notice
    EXPECT_EQ(-1, r.gateway.chosen);
    EXPECT_EQ(2u, r.gateway.hosts.size());
    EXPECT_EQ(0, gateway.connections());
}

TEST_F(SmsGatewayTest, CancelEndsAnExchangeThatWaitsForItsReply) {
    gateway.standing(
        {.body = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}}), .stallMs = 120000});
    settings.readTimeoutMs = 120000;
    const struct {
        SmsRequest request;
        std::string box; // a send that reached the gateway may go out all the same
    } cases[] = {
        {submit("hello"), "短信发送已取消.\n取消前请求已发往短信服务器, 短信可能已经发出, "
                          "请稍后查询短信余额确认."},
        {balance(), ""},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        // Once the gateway has the request and the reply is awaited.
        CancellingHost user([&] { return gateway.requests().size() > sent; });
        Deadline guard(30);
        const SmsResult r = runSmsRequest(c.request, settings, state, user);
        EXPECT_EQ(SmsOutcome::Cancelled, r.outcome);
        EXPECT_EQ(c.box, r.box.text);
        // Cancel is no fault of the host: it stays chosen.
        state = r.gateway;
        EXPECT_EQ(0, state.chosen);
        ++sent;
    }
}

TEST(SmsGatewayForm, EncodesAsFormsDo) {
    EXPECT_EQ("a%26b%3Dc%2Bd%25e+f-_.*", formEncode("a&b=c+d%e f-_.*"));
    EXPECT_EQ("%D6%D0", formEncode("\xD6\xD0"));
}

} // namespace
