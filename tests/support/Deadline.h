#pragma once
// Ends the test process when a step runs far past what it may take. A hang
// (a loop over a count of a billion, a cubic blow-up) then fails at once
// instead of holding the test run until the runner's own timeout. The limits
// are generous guards, not measurements: speed is measured in bench/.
//
// Every limit is given for a plain build on a quiet machine and stretched by
// deadlineScale(): a sanitizer build runs a step ten to thirty times slower,
// and beside seven other such tests on a busy machine slower again. A hang
// still ends: the limit is only longer.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORAN_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
#define VELMORAN_TEST_SANITIZED 1
#endif
#endif

// How many times longer than its stated limit a step may take here: 10 in a
// sanitizer build, times VELMORAN_TEST_TIME_SCALE from the environment (a
// whole number from 1 to 100, for a machine known to be loaded).
inline unsigned deadlineScale() {
#ifdef VELMORAN_TEST_SANITIZED
    unsigned scale = 10;
#else
    unsigned scale = 1;
#endif
    if (const char* text = std::getenv("VELMORAN_TEST_TIME_SCALE")) {
        char* end = nullptr;
        const long asked = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && asked >= 1 && asked <= 100)
            scale *= static_cast<unsigned>(asked);
    }
    return scale;
}

// A time limit of a test, stretched as above.
template <class Rep, class Period>
std::chrono::duration<Rep, Period> scaledLimit(std::chrono::duration<Rep, Period> limit) {
    return limit * deadlineScale();
}

class Deadline {
public:
    // seconds: the limit for a plain build on a quiet machine.
    explicit Deadline(unsigned seconds) {
        struct sigaction action {};
        action.sa_handler = [](int) {
            static const char text[] = "\nFAILED: the step ran past its deadline\n";
            [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
            ::_exit(1);
        };
        ::sigaction(SIGALRM, &action, &m_previous);
        ::alarm(seconds * deadlineScale());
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
