/*
 * Turns SIGTERM into a call on the UI thread: the handler writes one byte to a socket pair, and a
 * notifier on the other end reads it and runs the stored callback.
 */
#include "mainframe/ShutdownSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int pipeFds[2] = {-1, -1};
std::function<void()> g_onTerminate;

void onSignal(int) {
    char byte = 1;
    // Only write() runs here, because it may be called inside a signal handler while the callback
    // may not.
    [[maybe_unused]] ssize_t n = ::write(pipeFds[0], &byte, 1);
}
} // namespace

void installTerminationHandler(std::function<void()> onTerminate) {
    g_onTerminate = std::move(onTerminate);
    // A repeat call, or a failed socketpair, keeps just the new callback; -1 marks that no pair
    // exists yet.
    if (pipeFds[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeFds) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(pipeFds[1], &byte, 1);
        if (g_onTerminate)
            g_onTerminate();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
}
