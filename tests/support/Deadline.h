#pragma once
// Ends the test process when a step runs far past what it may take. A hang
// (a loop over a count of a billion, a cubic blow-up) then fails at once
// instead of holding the test run until the runner's own timeout. The limits
// are generous guards, not measurements: speed is measured in bench/.
#include <csignal>
#include <unistd.h>

class Deadline {
public:
    explicit Deadline(unsigned seconds) {
        struct sigaction action {};
        action.sa_handler = [](int) {
            static const char text[] = "\nFAILED: the step ran past its deadline\n";
            [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
            ::_exit(1);
        };
        ::sigaction(SIGALRM, &action, &m_previous);
        ::alarm(seconds);
    }
    ~Deadline() {
        ::alarm(0);
        ::sigaction(SIGALRM, &m_previous, nullptr);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    struct sigaction m_previous {};
};
