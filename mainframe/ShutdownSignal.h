#pragma once
// SIGTERM ends the program the way File > Exit does, so the store is saved:
// the handler only writes to a socket, and the UI thread does the work, in
// whatever event loop runs then (a modal dialog's too).
#include <functional>

// Sets what a termination request runs; a later call replaces it.
void installTerminationHandler(std::function<void()> onTerminate);
