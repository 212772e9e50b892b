#pragma once
// Debug lines on standard output: "**** Debug : <message>". There is no log file.

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The variant with the source place, used by the socket code.
void DebugLogAt(const char* file, int line, const char* message);
