// The SMS gateway client against the loopback stand-in of the gateway.
#include "sms/SmsGateway.h"

#include "Pallix/src/GbkText.h"
#include "platform/PrivateProfile.h"
#include "tests/support/Deadline.h"
#include "tests/support/SmsTestGateway.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>

namespace {

using Reply = SmsTestGateway::Reply;

// Answers the request's boxes from a script (default button when it runs
// out) and counts its steps.
class ScriptedHost : public ISmsRequestHost {
public:
    // Every box is kept in call order, so a test can check how many were shown and what they said.
    // A script of {IdYes, IdOk} answers the first two boxes, and any box after those gets its
    // default.
    int ask(const msgbox::Call& box) override {
        boxes.push_back(box);
        if (script.empty())
            return box.defaultButton;
        const int answer = script.front();
        script.pop_front();
        return answer;
    }
    // The tests compare the final total: 11 for a first balance query and 14 for a first send.
    void step() override { ++steps; }

    std::vector<msgbox::Call> boxes;
    std::deque<int> script;
    int steps = 0;
};

// Send bodies and send replies are compared in UTF-8, while balance bodies are compared as the GBK
// bytes written in the test.
std::string utf8(const std::string& gbkText) {
    return gbk::toUtf8(gbkText);
}

class SmsGatewayTest : public testing::Test {
protected:
    // Both spellings of the no-proxy variable are set so that a proxy configured in the
    // environment is not put between the client and the loopback gateway.
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        settings = defaultSmsGatewaySettings(dir / "Velmoran.SYS");
        // A 1000 ms read timeout lets the 4000 ms stalls in BrokenRepliesFailWithTheirReasons end
        // well under the 3900 ms bound checked there.
        settings.connectTimeoutMs = 2000;
        settings.readTimeoutMs = 1000;
        // With only the test gateway listed, a first probe that succeeds chooses index 0.
        listHosts({"127.0.0.1:" + gateway.port()});
    }
    // Writes Count and then Host1..HostN, numbered from 1. A list of two hosts writes Count=2,
    // Host1 and Host2.
    void listHosts(const std::vector<std::string>& hosts) {
        profile::writeString(settings.defaultsPath, "Gatrix", "Count",
                             std::to_string(hosts.size()));
        for (size_t i = 0; i < hosts.size(); ++i)
            profile::writeString(settings.defaultsPath, "Gatrix", "Host" + std::to_string(i + 1),
                                 hosts[i]);
    }
    // Each other request is built on these account fields, so every request carries the same
    // registration.
    SmsRequest balance() const {
        SmsRequest r;
        r.kind = SmsRequestKind::Balance;
        r.regMobile = "13912345678";
        r.regPassword = "pw";
        return r;
    }
    // By default there are two destinations and a sendCount of 2, which is the count the success
    // box reports. The single keyword only matches content that contains it, which is only the
    // sensitive-word test.
    SmsRequest submit(std::string content, std::string numbers = "13912345678,13800138000",
                      int count = 2) const {
        SmsRequest r = balance();
        r.kind = SmsRequestKind::Submit;
        r.content = std::move(content);
        r.destinations = std::move(numbers);
        r.sendCount = count;
        // Checked this hour already: no keyword download in these tests.
        r.keywords.uptTime = "9999999999";
        r.keywords.words = {"中奖"};
        return r;
    }
    // Each run gets a fresh host, so boxes and steps count that one request. The state returned is
    // carried into the next run, and that is how a later request either skips the probe or repeats
    // it.
    SmsResult run(const SmsRequest& request) {
        Deadline guard(60);
        host = ScriptedHost();
        SmsResult r = runSmsRequest(request, settings, state, host);
        state = r.gateway;
        return r;
    }

    // dir holds the defaults file. state lives across every run of one test, so the host chosen
    // and the hosts read stay known between requests.
    TempDir dir;
    SmsTestGateway gateway;
    SmsGatewaySettings settings;
    SmsGatewayState state;
    ScriptedHost host;
};

// Builds a reply with a State element and a Remain element, for balance queries.
std::string remainReply(const std::string& state, const std::string& remain) {
    return SmsTestGateway::xml({{"State", state}, {"Remain", remain}});
}

// Runs a first query with no host chosen yet: the probe notice, then the form POST, then the
// balance box.
TEST_F(SmsGatewayTest, FirstBalanceQueryProbesPostsTheFormAndShowsTheBalance) {
    gateway.standing({.body = remainReply("0", "123")});
    SmsRequest request = balance();
    // The password holds non-ASCII bytes, a space and '&', so it checks that form encoding
    // round-trips to the same GBK bytes.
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
    // The probe chose the first and only listed host.
    EXPECT_EQ(0, r.gateway.chosen);

    // Only the balance query is recorded, so the probe adds no request of its own to the gateway's
    // list.
    const auto requests = gateway.requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/submitdata/Service.asmx/Sm_GetRemain", requests[0].path());
    EXPECT_NE(std::string::npos,
              requests[0].head.find("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_NE(std::string::npos, requests[0].head.find("Referer: "));
    EXPECT_EQ(0u, requests[0].head.rfind("POST ", 0));
    const std::string& body = requests[0].body;
    // sname is the registered mobile with a fixed prefix in front of it.
    EXPECT_EQ("HLVX13912345678", SmsTestGateway::formField(body, "sname"));
    // The balance body keeps the GBK bytes.
    EXPECT_EQ("密 &1", SmsTestGateway::formField(body, "spwd"));
    EXPECT_EQ("", SmsTestGateway::formField(body, "scorpid"));
    EXPECT_EQ("1012818", SmsTestGateway::formField(body, "sprdid"));
    EXPECT_EQ(0u, body.rfind("sname=", 0));
}

// The State " 6001 " comes back trimmed to "6001". A refusal leaves chosen at 0, so the second
// query shows no notice and both queries reach the gateway.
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

// A reply without Remain is a transport failure with code -1, and it resets chosen to -1. The next
// run probes again, and this time an empty Remain gives a different reason.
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

// Both listed hosts are dead, so the probe cannot connect and chosen stays -1. The second run
// probes again, fails before it sends anything, and the live gateway never sees a connection.
TEST_F(SmsGatewayTest, AllHostsRefusedFailsBothRequestsWithTheirReasons) {
    listHosts({"127.0.0.1:" + SmsTestGateway::deadPort(), "127.0.0.1:" + SmsTestGateway::deadPort()});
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

// The dead first host is skipped, and the return value is the index of the first host that
// answers. A second call uses the same three hosts that were read the first time.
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

// MsgID " 88 " comes back trimmed, and an empty MsgState still counts as success. The text mixes
// form-special characters with non-ASCII, and it must decode on the server side to its exact
// UTF-8.
TEST_F(SmsGatewayTest, SendPostsUtf8FormFieldsThatArriveUnchanged) {
    gateway.standing({.body = SmsTestGateway::xml(
                          {{"State", "0"}, {"MsgID", " 88 "}, {"MsgState", ""}})});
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

// The whole reply body is UTF-8. MsgState loses its trailing space, and the box shows both the
// reason for the code and MsgState as the detail.
TEST_F(SmsGatewayTest, SendReplyIsReadAsUtf8) {
    gateway.standing({.body = utf8(SmsTestGateway::xml(
                          {{"State", "100028"}, {"MsgState", "余额不足 "}}))});
    const SmsResult r = run(submit("hi"));
    EXPECT_EQ(SmsOutcome::Refused, r.outcome);
    EXPECT_EQ("余额不足", r.msgState);
    EXPECT_EQ("短信发送失败!\n错误原因:帐号余额不足.\n详细描述:余额不足", r.box.text);
}

// Replies that fail, with the reason each gives.
struct FailureCase {
    const char* name;
    Reply reply;
    SmsRequestKind kind;
    const char* reason;
};

// An announced length above the body length makes a short read. The 10 MiB announcement (10 * 1024
// * 1024 = 10485760) appears in the reason. The same 4000 ms stall is reported as a Read timeout
// for a balance query but as Read(.)=0 for a send.
TEST_F(SmsGatewayTest, BrokenRepliesFailWithTheirReasons) {
    const std::string ok = SmsTestGateway::xml({{"State", "0"}, {"MsgID", "1"}});
    const FailureCase cases[] = {
        {"404", {.status = 404, .body = "nope"}, SmsRequestKind::Submit, "服务器中短信模块不存在"},
        {"500", {.status = 500, .body = ok}, SmsRequestKind::Balance, "服务器内部可能出现异常"},
        {"short body", {.body = ok, .announced = 4000}, SmsRequestKind::Submit,
         "从服务器接收响应失败(Read(.)=0)"},
        {"no Content-Length", {.body = ok, .contentLength = false}, SmsRequestKind::Submit,
         "从服务器接收响应失败(Congtent-Length)"},
        {"no Content-Length, balance", {.body = ok, .contentLength = false},
         SmsRequestKind::Balance, "从服务器接收响应失败(Congtent-Length)"},
        {"Content-Length 0", {.body = "", .announced = 0}, SmsRequestKind::Balance,
         "从服务器接收响应失败(Congtent-Length=0)"},
        {"no State", {.body = "<Remain>5</Remain>"}, SmsRequestKind::Balance,
         "服务器响应包格式错误(无<state>)"},
        {"State out of order", {.body = "</State>0<State>"}, SmsRequestKind::Balance,
         "服务器响应包格式错误(无<state>)"},
        {"empty State", {.body = "<State> x </State>"}, SmsRequestKind::Submit,
         "服务器响应包格式错误(<state>为空)"},
        {"reply too large", {.body = ok, .announced = 10 * 1024 * 1024}, SmsRequestKind::Balance,
         "从服务器接收响应失败(Congtent-Length=10485760过大)"},
        {"stalled balance reply", {.body = ok, .stallMs = 4000}, SmsRequestKind::Balance,
         "从服务器接收响应失败(Read超时)"},
        {"stalled send reply", {.body = ok, .stallMs = 4000}, SmsRequestKind::Submit,
         "从服务器接收响应失败(Read(.)=0)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.queue(c.reply);
        QElapsedTimer clock;
        clock.start();
        const SmsResult r = run(c.kind == SmsRequestKind::Balance ? balance() : submit("hi"));
        EXPECT_EQ(SmsOutcome::Failed, r.outcome);
        EXPECT_EQ(-1, r.code);
        EXPECT_EQ(c.reason, r.reason);
        // Every broken reply drops the chosen host, so the next case probes again before its
        // request.
        EXPECT_EQ(-1, state.chosen);
        EXPECT_EQ(msgbox::Icon::Critical, r.box.icon);
        // Staying under the 4000 ms stall shows that the 1000 ms read timeout ended the wait.
        EXPECT_LT(clock.elapsed(), 3900) << "a stalled reply must not be waited for";
    }
}

// Every listed code, including the unknown 999, is a refusal that keeps the chosen host. Only its
// reason differs, and the box is built from that reason.
TEST_F(SmsGatewayTest, RefusalCodesAndUnknownStates) {
    const std::pair<const char*, const char*> cases[] = {
        {"6004", "无对应MSGID的信息记录"}, {"100051", "企业号错误"},
        {"200053", "数据库操作异常"},      {"201056", "短信内容超长"},
        {"-1", "系统异常"},                {"999", "服务器响应包格式错误(<state=999>未知)"},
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
    // An unknown code has no text, so smsResultText returns null rather than an empty string.
    EXPECT_EQ(nullptr, smsResultText("60011"));
    EXPECT_STREQ("成功", smsResultText("0"));
}

// The keyword question comes before the probe notice. Answering No ends the request with one box
// shown and no request sent. runSmsRequest is called directly and state is not updated, so the
// second block still probes.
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
        // Yes answers the keyword question and Ok answers the probe notice that follows it, which
        // gives two boxes and one request.
        h.script = {msgbox::IdYes, msgbox::IdOk};
        const SmsResult r = runSmsRequest(request, settings, state, h);
        EXPECT_EQ(SmsOutcome::Success, r.outcome);
        EXPECT_EQ(2u, h.boxes.size());
        EXPECT_EQ(1u, gateway.requests().size());
    }
}

// With Count 7, Host6 is missing but Host7 is still read. A port of 0, an empty host and a name
// with '/' are all dropped. A missing port becomes 80, and spaces around the name and the port are
// trimmed.
TEST(SmsGatewayHosts, DefaultsFileEntriesAreCheckedAndTrimmed) {
    TempDir dir;
    const auto sys = dir / "Velmoran.SYS";
    const std::pair<const char*, const char*> keys[] = {
        {"Count", "7"},           {"Host1", "a.example:0"}, {"Host2", ":81"},
        {"Host3", "b.example"},   {"Host4", "  c.example :  82 "},
        {"Host5", "d/x.example:80"}, {"Host7", "e.example:8080"},
    };
    for (const auto& [k, v] : keys)
        profile::writeString(sys, "Gatrix", k, v);
    const std::vector<SmsGatewayHost> expect = {
        {"b.example", "80"}, {"c.example", "82"}, {"e.example", "8080"}};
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

// '-', '_', '.' and '*' are kept as they are, and a space becomes '+'. Every other byte becomes
// %XX in upper-case hex, one byte at a time, so a two-byte sequence gives two escapes.
TEST(SmsGatewayForm, EncodesAsFormsDo) {
    EXPECT_EQ("a%26b%3Dc%2Bd%25e+f-_.*", formEncode("a&b=c+d%e f-_.*"));
    EXPECT_EQ("%D6%D0", formEncode("\xD6\xD0"));
}

// The worker: its boxes and result reach the window thread.
TEST_F(SmsGatewayTest, WorkerShowsItsBoxesOnTheWindowThreadAndReportsByQueuedSignal) {
    gateway.standing({.body = remainReply("0", "42")});
    QWidget owner;
    SmsGatewayWorker worker(&owner);
    QSignalSpy started(&worker, &SmsGatewayWorker::started);
    QSignalSpy stepped(&worker, &SmsGatewayWorker::stepped);
    QSignalSpy finished(&worker, &SmsGatewayWorker::finished);
    Qt::HANDLE boxThread = nullptr;
    // Replaces the responder that main installs for the whole suite, and records the thread each
    // box is answered on.
    msgbox::Responder previous = msgbox::setResponder([&](const msgbox::Call& c) {
        boxThread = QThread::currentThreadId();
        return c.defaultButton;
    });

    ASSERT_TRUE(worker.start(balance(), settings, state));
    EXPECT_TRUE(worker.isRunning());
    // A second start while a request is running is refused.
    EXPECT_FALSE(worker.start(balance(), settings, state)) << "one request at a time";
    ASSERT_TRUE(finished.wait(20000));
    msgbox::setResponder(previous);

    // The box was answered on the test's own thread, not on the worker's thread.
    EXPECT_EQ(QThread::currentThreadId(), boxThread);
    EXPECT_FALSE(worker.isRunning());
    ASSERT_EQ(1, started.count());
    // started carries the total number of steps, which matches the 11 counted by ScriptedHost for
    // a first balance query.
    EXPECT_EQ(11, started[0][0].toInt());
    // stepped arrives by queued connection, so pending events are delivered before the signals are
    // counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(11, stepped.count());
    EXPECT_EQ(11, stepped.last()[0].toInt());
    // The result reaches the spy as a QVariant holding an SmsResult.
    const auto result = finished[0][0].value<SmsResult>();
    EXPECT_EQ("42", result.remain);
    EXPECT_EQ(0, result.gateway.chosen);
}

TEST_F(SmsGatewayTest, WorkerGoingAwayMidQuestionEndsTheRequest) {
    gateway.standing({.body = remainReply("0", "1")});
    auto owner = std::make_unique<QWidget>();
    auto worker = std::make_unique<SmsGatewayWorker>(owner.get());
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(worker->start(balance(), settings, state));
    // The probe notice is waiting for the window thread, which never gets to
    // it: the destructor answers it and waits for the thread.
    Deadline guard(30);
    // The worker is destroyed while its probe notice is still unanswered. The Deadline fails the
    // test if the destructor hangs instead of answering and joining.
    worker.reset();
    SUCCEED();
}

} // namespace
