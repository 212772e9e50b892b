#pragma once
// Runs tests of this very binary again in a forked child (a kill at a chosen
// moment, a process with little memory). The child runs what filter names,
// whatever sharding the parent was started with: a shard setting left in the
// environment would give the child no test at all.
#include <cstdlib>
#include <string>
#include <unistd.h>

[[noreturn]] inline void rerunTests(const char* program, const std::string& filter) {
    for (const char* name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        ::unsetenv(name);
    const std::string argument = "--gtest_filter=" + filter;
    ::execl("/proc/self/exe", program, argument.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}
