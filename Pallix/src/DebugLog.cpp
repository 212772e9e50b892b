/*
 * Writes debug lines to standard output, flushing after each so they appear at once.
 */
#include "Pallix/src/DebugLog.h"

#include <cstdarg>
#include <cstdio>

void DebugLog(const char* format, ...) {
    if (!format)
        return;
    char buffer[1024]; // longer messages are cut
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::printf("**** Debug : %s\n", buffer);
    std::fflush(stdout);
}

void DebugLogAt(const char* file, int line, const char* message) {
    // A null message prints as an empty text.
    std::printf("**** Debug : %s --[File:%s]/[Line:%d]--\n", message ? message : "", file, line);
    std::fflush(stdout);
}
