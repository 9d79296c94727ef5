/*
 * Reads figures from the text of /proc status files: one line of the process's own for memory, two
 * lines of each thread's, added up, for context switches.
 */
#include "bench/process_figures.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tessivane::bench {

namespace {

// The number after "NAME:" in a /proc status file; nothing when the line is missing.
std::optional<long> statusField(const std::string& path, const std::string& name) {
    std::ifstream status(path);
    const std::string prefix = name + ":";
    std::string line;
    while (std::getline(status, line)) {
        // The name must begin the line; searched for anywhere, voluntary_ctxt_switches would also
        // be found inside nonvoluntary_ctxt_switches.
        if (line.rfind(prefix, 0) == 0) {
            // strtol skips the blanks before the number and stops at the unit after it.
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<long> residentKiB(pid_t pid) {
    return statusField("/proc/" + std::to_string(pid) + "/status", "VmRSS");
}

std::optional<long> contextSwitches(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (folder == nullptr) {
        return std::nullopt;
    }
    long total = 0;
    while (const dirent* task = readdir(folder)) {
        if (task->d_name[0] == '.') {
            continue;
        }
        const std::string status = tasks + "/" + task->d_name + "/status";
        // A thread that ends between the listing and this read has no file left and adds 0.
        total += statusField(status, "voluntary_ctxt_switches").value_or(0) +
                 statusField(status, "nonvoluntary_ctxt_switches").value_or(0);
    }
    closedir(folder);
    return total;
}

}  // namespace tessivane::bench
