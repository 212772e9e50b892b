// The server message pull against a loopback server, and the popup it fills.
#include "mainframe/MessagePopupDlg.h"
#include "mainframe/ServerMessagePull.h"
#include "platform/qt/GbkQt.h"
#include "platform/qt/ResourceId.h"
#include "platform/qt/ShellOpen.h"
#include "tests/gui/RecordedOpens.h"
#include "tests/support/LoopbackHttp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The bound only keeps a broken run from hanging: on a busy machine the
// popup's 10 ms slide steps come late, and a full slide takes many seconds.
bool waitFor(const std::function<bool()>& done, int ms = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class ServerNoticeTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("no_proxy", "127.0.0.1");
        qputenv("NO_PROXY", "127.0.0.1");
        ServerMessageSource source;
        source.host = server.host();
        source.fileId = [] { return std::array<char, 8>{'\x12', '\x34', 'V', 'M', 0, 0, 0, 1}; };
        source.startTime = 0;
        source.clock = [this] { return now; };
        pull = std::make_unique<CServerMessagePull>(popup, source);
        QObject::connect(pull.get(), &CServerMessagePull::finished,
                         [this](int code) { codes.push_back(code); });
    }
    // One pull, waited for; its exit code.
    int pullOnce() {
        const size_t before = codes.size();
        EXPECT_TRUE(pull->ServerMessageThreadProc());
        EXPECT_TRUE(waitFor([&] { return codes.size() > before; }));
        return codes.empty() ? -99 : codes.back();
    }
    QPushButton* link(int id) { return findByResourceId<QPushButton>(&popup, id); }

    LoopbackHttp server;
    CMessagePopupDlg popup;
    std::unique_ptr<CServerMessagePull> pull;
    std::vector<int> codes;
    std::time_t now = 1301648400; // 2011-04-01 around 09:00
};

TEST_F(ServerNoticeTest, RepliesFillThePopupAndCountPulls) {
    server.setReply(LoopbackHttp::ok("mid=7&mtitle=Hello"));
    EXPECT_EQ(pullOnce(), 0);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(popup.slidingIn());
    EXPECT_EQ(link(1018)->text(), "Hello");
    EXPECT_EQ(fromQString(link(1016)->text()), "了解详情");
    EXPECT_EQ(fromQString(popup.windowTitle()), CMessagePopupDlg::kDefaultCaption);

    // An empty body counts as a pull and shows nothing.
    server.setReply(LoopbackHttp::ok(""));
    EXPECT_EQ(pullOnce(), -1);
    server.setReply("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(pullOnce(), -1);
    pullOnce();
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_NE(requests[0].find("uid=1234564D00000001&stime="), std::string::npos) << requests[0];
    EXPECT_NE(requests[0].find("&cver=6.0-20110325&rnum=0 "), std::string::npos);
    EXPECT_NE(requests[2].find("&rnum=2 "), std::string::npos) << "the 404 did not count";
    EXPECT_NE(requests[3].find("&rnum=2 "), std::string::npos);
}

// A notice that names no address links to the configured host's home page;
// before any notice there is no link at all.
TEST_F(ServerNoticeTest, ANoticeWithoutAnAddressLinksToTheHostsHomePage) {
    std::vector<QUrl> opened;
    auto old = shellopen::setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    link(1018)->click();
    EXPECT_TRUE(opened.empty());

    server.setReply(LoopbackHttp::ok("mid=9&mtitle=Hi"));
    EXPECT_EQ(pullOnce(), 0);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_TRUE(link(1016)->isVisible());
    link(1016)->click();
    link(1018)->click();
    shellopen::setOpener(old);
    const QUrl home(QStringLiteral("http://%1/").arg(QString::fromStdString(server.host())));
    EXPECT_EQ(opened, (std::vector<QUrl>{home, home}));
}

TEST_F(ServerNoticeTest, ReplyTextsArriveAsGbkAndLinksOnlyOpenTheWeb) {
    server.setReply(LoopbackHttp::ok("mid=8&mtype=新闻&mtitle=标题&mcontent=内容&mmore=详情"
                                     "&murl=javascript:alert(1)"));
    EXPECT_EQ(pullOnce(), 0);
    EXPECT_EQ(fromQString(popup.windowTitle()), "新闻");
    EXPECT_EQ(fromQString(findByResourceId<QPlainTextEdit>(&popup, 1015)->toPlainText()), "内容");
    EXPECT_TRUE(popup.linkUrl().isEmpty());
    // The links look and stand as ever, with no tip of their own; a click
    // on a refused address opens nothing.
    for (int id : {1016, 1018}) {
        EXPECT_TRUE(link(id)->isEnabled()) << id;
        EXPECT_TRUE(link(id)->isVisible()) << id;
        EXPECT_TRUE(link(id)->toolTip().isEmpty()) << id;
        EXPECT_TRUE(link(id)->statusTip().isEmpty()) << id;
    }

    std::vector<QUrl> opened;
    auto old = shellopen::setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    link(1018)->click();
    link(1016)->click();
    EXPECT_TRUE(opened.empty());
    popup.SetLinkUrl("https://example.org/notes?id=3");
    EXPECT_TRUE(link(1018)->toolTip().isEmpty());
    link(1018)->click();
    shellopen::setOpener(old);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(), "https://example.org/notes?id=3");
}

// A link with characters a strict parse refuses opens as a browser sends
// it, those characters percent-encoded; the host stays the one written.
TEST_F(ServerNoticeTest, ALinkWithABlankOrACaretOpensEncoded) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://www.example.com/a b.htm", "http://www.example.com/a%20b.htm"},
        {"http://www.example.com/a^b.htm", "http://www.example.com/a%5Eb.htm"},
        {"https://www.example.com/?q=100%", "https://www.example.com/?q=100%25"},
    };
    RecordedOpens opens;
    int mid = 20;
    for (const auto& [murl, sent] : cases) {
        SCOPED_TRACE(murl);
        server.setReply(LoopbackHttp::ok("mid=" + std::to_string(++mid) + "&murl=" + murl));
        ASSERT_EQ(pullOnce(), 0);
        opens.urls.clear();
        link(1018)->click();
        link(1016)->click();
        ASSERT_EQ(opens.urls.size(), 2u);
        for (const QUrl& url : opens.urls) {
            EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(sent));
            EXPECT_EQ(url.host(), QStringLiteral("www.example.com"));
        }
    }
}

TEST_F(ServerNoticeTest, SeenMessagesFollowTheirRuleAndTheCloseBoxWaitsForTheSlide) {
    server.setReply(LoopbackHttp::ok("mid=abc&maction=2"));
    EXPECT_EQ(pullOnce(), 0);
    // Closing while it rises does nothing.
    popup.close();
    EXPECT_TRUE(popup.slidingIn());
    EXPECT_TRUE(popup.timerActive(111));
    ASSERT_TRUE(waitFor([&] { return popup.timerActive(222); }));
    popup.close();
    EXPECT_TRUE(popup.timerActive(333));
    ASSERT_TRUE(waitFor([&] { return !popup.isVisible(); }));

    server.setReply(LoopbackHttp::ok("mid=ABC&maction=2"));
    now += 3600;
    pullOnce();
    EXPECT_FALSE(popup.isVisible()) << "seen an hour ago";
    now += 3600;
    pullOnce();
    EXPECT_TRUE(popup.isVisible());
}

// The popup is a captioned window of its own (no tool window, no owner) with
// a close box alone, in an 11-point font; its text is black on the dialog's
// lavender, as are the links' grounds.
TEST(ServerNoticeLook, CaptionCloseBoxAndLavenderContent) {
    CMessagePopupDlg popup;
    const Qt::WindowFlags flags = popup.windowFlags();
    EXPECT_EQ(popup.windowType(), Qt::Window);
    EXPECT_EQ(popup.parentWidget(), nullptr);
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(popup.font().pointSize(), 11);
    auto* content = findByResourceId<QPlainTextEdit>(&popup, 1015);
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->isReadOnly());
    EXPECT_EQ(content->palette().color(QPalette::Base), QColor(224, 224, 255));
    EXPECT_EQ(content->palette().color(QPalette::Text), QColor(Qt::black));
    content->setPlainText(QStringLiteral("x"));
    popup.resize(popup.size());
    const QImage shot = content->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(224, 224, 255));
    // A long text scrolls inside the box, which shows no scroll bar.
    content->setPlainText(QString(40, u'x').append(u'\n').repeated(40));
    popup.show();
    QCoreApplication::processEvents();
    EXPECT_GT(content->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(content->verticalScrollBar()->isVisible());
    EXPECT_FALSE(content->horizontalScrollBar()->isVisible());
    popup.hide();
}

TEST(ServerNoticeExit, AReplyAfterThePullIsGoneIsDropped) {
    qputenv("no_proxy", "127.0.0.1");
    LoopbackHttp server;
    server.setReply(LoopbackHttp::ok("mid=1"));
    CMessagePopupDlg popup;
    {
        ServerMessageSource source;
        source.host = server.host();
        CServerMessagePull pull(popup, source);
        EXPECT_TRUE(pull.ServerMessageThreadProc());
    }
    waitFor([&] { return !server.requests().empty(); }, 5000);
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_FALSE(popup.isVisible());
}

TEST(ServerNoticeHost, WithoutAHostANoticeWithoutAnAddressShowsNoLink) {
    CMessagePopupDlg popup;
    servermsg::Message message;
    message.mid = "1";
    message.mtitle = "Hello";
    ASSERT_TRUE(popup.ShowMessage(message, 1301648400));
    EXPECT_TRUE(popup.linkUrl().isEmpty());
    EXPECT_TRUE(findByResourceId<QPushButton>(&popup, 1016)->isVisible());
    std::vector<QUrl> opened;
    auto old = shellopen::setOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    findByResourceId<QPushButton>(&popup, 1018)->click();
    shellopen::setOpener(old);
    EXPECT_TRUE(opened.empty());
}

// The notice comes up on top and takes the activation, as a window the user
// is meant to read; it is neither moved nor sized by showing it.
TEST(ServerNoticeShow, ThePopupComesUpActiveWithoutMovingOrSizing) {
    QWidget other;
    other.show();
    other.activateWindow();
    waitFor([&] { return other.isActiveWindow(); }, 5000);
    CMessagePopupDlg popup;
    const QSize size = popup.size();
    popup.ShowPopup();
    EXPECT_FALSE(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(waitFor([&] { return popup.isActiveWindow(); }, 5000));
    EXPECT_EQ(popup.size(), size);
    popup.hide();
}

// A reply too long to hold still counts as an answered pull.
TEST_F(ServerNoticeTest, ALongReplyCountsAsAPullAndShowsNothing) {
    server.setReply(LoopbackHttp::ok("mid=5&" + std::string(servermsg::kMaxReplyBytes, 'x')));
    EXPECT_EQ(pullOnce(), -1);
    EXPECT_FALSE(popup.isVisible());
    server.setReply(LoopbackHttp::ok(""));
    pullOnce();
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("&rnum=1 "), std::string::npos) << requests[1];
}

TEST(ServerNoticeHost, NoHostNoPull) {
    CMessagePopupDlg popup;
    CServerMessagePull pull(popup, {});
    EXPECT_FALSE(pull.ServerMessageThreadProc());
}

} // namespace
