// A window program started under the tool's eyes: when it was started, its
// process, and its top-level window once the X server has mapped it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/child_process.h"
#include "bench/x_screen.h"

namespace tessivane::bench {

struct ShownWindow {
    std::unique_ptr<ChildProcess> process;
    Clock::time_point started;  // just before the fork
    MappedWindow window;
};

// Starts `argv` (with `environment` added) and waits up to 30 s for its
// window. Xvfb now and then refuses a new client: such a start is made
// again, up to three times. Throws ToolFailure when no window comes.
ShownWindow showWindowProgram(XScreen& screen, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment);

}  // namespace tessivane::bench
