// One QApplication for the whole GUI suite; the profile (QSettings) and the
// standard folders go to Qt's test locations, never the user's own.
#include "Pallix/src/GbkText.h"
#include "app/MainApp.h"
#include "platform/HttpClient.h"
#include "platform/ShellIntegration.h"
#include "platform/qt/MessageBox.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Every test starts from the same environment and an empty home, so what one
// test writes there (profile, desktop entries, autostart, file-type
// registration) or leaves set (data folder, proxy) never meets the next,
// whatever order the tests run in. The home keeps its path: Qt settles the
// default settings paths once per process.
class CleanHomePerTest : public ::testing::EmptyTestEventListener {
public:
    explicit CleanHomePerTest(std::filesystem::path home) : m_home(std::move(home)) {}

    void OnTestStart(const ::testing::TestInfo&) override {
        m_env.clear();
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t eq = entry.find('=');
            if (eq != std::string::npos)
                m_env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
        }
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<std::string> added;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (!m_env.count(name))
                added.push_back(name);
        }
        for (const std::string& name : added)
            unsetenv(name.c_str());
        for (const auto& [name, value] : m_env) {
            const char* now = std::getenv(name.c_str());
            if (!now || value != now)
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::error_code ec;
        std::vector<std::filesystem::path> left;
        for (std::filesystem::directory_iterator it(m_home, ec), end; !ec && it != end;
             it.increment(ec))
            left.push_back(it->path());
        for (const std::filesystem::path& path : left)
            std::filesystem::remove_all(path, ec);
    }

private:
    std::filesystem::path m_home;
    std::map<std::string, std::string> m_env;
};

// QTest's key clicks with Ctrl or Shift leave the application believing the
// key is still held, and its double clicks leave the button held: the next
// test's pointer moves would carry them. No test starts with either down.
class ReleaseHeldInput : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        QWidget nowhere;
        for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
            QTest::mouseRelease(&nowhere, button);
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        QWindow window;
        QTest::keyRelease(&window, Qt::Key_Control, Qt::NoModifier);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Test discovery runs the binary without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // ctest runs many of these processes at once: each gets a home of its own,
    // so their profiles and standard folders never meet.
    std::string home = "/tmp/velmoran-gui-XXXXXX";
    const bool ownHome = mkdtemp(home.data()) != nullptr;
    if (ownHome) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        unsetenv("XDG_DESKTOP_DIR");
    }
    QStandardPaths::setTestModeEnabled(true);
    // The suite speaks the program's language, whatever the machine's.
    useChineseLocale();
    QApplication app(argc, argv);
    // A real box would wait for a click that never comes: a test that did not
    // script its boxes fails instead of hanging.
    msgbox::setResponder([](const msgbox::Call& call) {
        ADD_FAILURE() << "unscripted message box: " << gbk::toUtf8(call.text);
        return call.defaultButton;
    });
    // The desktop's cache tools would run in the background and write into the
    // home this process removes at its end: tests that start the program
    // register the file type without them (tests that check them set their own).
    shell::setToolRunner({});
    // Tests talk to their own loopback servers only: the maker's hosts that
    // the program knows by default are never asked.
    http::setGate([](const http::Request& request) {
        const std::string_view host = request.host;
        const std::string_view name = host.substr(0, host.find(':'));
        return name == "127.0.0.1" || name == "localhost";
    });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldInput);
    if (ownHome)
        ::testing::UnitTest::GetInstance()->listeners().Append(new CleanHomePerTest(home));
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
