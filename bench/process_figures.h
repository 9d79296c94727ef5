// What /proc tells about another process: its resident memory, and how
// often its threads have gone to sleep or been put off the processor.
#pragma once

#include <sys/types.h>

#include <optional>

namespace tessivane::bench {

// VmRSS in KiB; nothing once the process is gone.
std::optional<long> residentKiB(pid_t pid);

// Voluntary and nonvoluntary context switches of all its threads so far:
// each is one wake-up. A thread that ends takes its count with it.
std::optional<long> contextSwitches(pid_t pid);

}  // namespace tessivane::bench
