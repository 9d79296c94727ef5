// The resident set of this process, for tests that watch memory.
#pragma once

#include <unistd.h>

#include <fstream>

namespace tessivane::testing {

// From /proc/self/statm, in KiB.
inline long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace tessivane::testing
