#pragma once
// The fixture of the SMS gateway tests: a loopback gateway listed in the
// defaults file, settings with short time-outs, and a request host that
// answers boxes from a script.
#include "Pallix/src/GbkText.h"
#include "platform/PrivateProfile.h"
#include "sms/core/SMSGatewayClient.h"
#include "tests/support/Deadline.h"
#include "tests/support/SMSTestGateway.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using Reply = SmsTestGateway::Reply;

// Answers the request's boxes from a script (default button when it runs
// out) and counts its steps.
class ScriptedHost : public ISmsRequestHost {
public:
    int ask(const msgbox::Call& box) override {
        boxes.push_back(box);
        if (script.empty())
            return box.defaultButton;
        const int answer = script.front();
        script.pop_front();
        return answer;
    }
    void step() override { ++steps; }

    std::vector<msgbox::Call> boxes;
    std::deque<int> script;
    int steps = 0;
};

inline std::string utf8(const std::string& gbkText) {
    return gbk::toUtf8(gbkText);
}

class SmsGatewayTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        settings = defaultSmsGatewaySettings(dir / "Velmoran.SYS");
        settings.connectTimeoutMs = 2000;
        settings.readTimeoutMs = 1000;
        listHosts({"127.0.0.1:" + gateway.port()});
    }
    void listHosts(const std::vector<std::string>& hosts) {
        profile::writeString(settings.defaultsPath, "Gatrix", "Count",
                             std::to_string(hosts.size()));
        for (size_t i = 0; i < hosts.size(); ++i)
            profile::writeString(settings.defaultsPath, "Gatrix", "Host" + std::to_string(i + 1),
                                 hosts[i]);
    }
    SmsRequest balance() const {
        SmsRequest r;
        r.kind = SmsRequestKind::Balance;
        r.regMobile = "13912345678";
        r.regPassword = "pw";
        return r;
    }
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
    SmsResult run(const SmsRequest& request) {
        Deadline guard(60);
        host = ScriptedHost();
        SmsResult r = runSmsRequest(request, settings, state, host);
        state = r.gateway;
        return r;
    }

    TempDir dir;
    SmsTestGateway gateway;
    SmsGatewaySettings settings;
    SmsGatewayState state;
    ScriptedHost host;
};

inline std::string remainReply(const std::string& state, const std::string& remain) {
    return SmsTestGateway::xml({{"State", state}, {"Remain", remain}});
}

} // namespace
