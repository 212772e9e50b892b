#pragma once
// SIGTERM ends the program the way File > Exit does, so the store is saved:
// the handler only writes to a pipe, and the UI thread does the work.
#include <functional>

void installTerminationHandler(std::function<void()> onTerminate);
