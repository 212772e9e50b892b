// One QApplication for the whole GUI suite; the profile (QSettings) and the
// standard folders go to Qt's test locations, never the user's own.
#include "Pallix/src/GbkText.h"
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
#include <string>

namespace {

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
    if (mkdtemp(home.data())) {
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        unsetenv("XDG_DESKTOP_DIR");
    }
    QStandardPaths::setTestModeEnabled(true);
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
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldInput);
    const int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
