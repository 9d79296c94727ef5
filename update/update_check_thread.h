// The update check on a short-lived thread of its own, so that neither a slow
// name lookup nor a slow server holds the thread that asked for it. The
// check can be stopped at any moment: its waits watch a stop descriptor.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/stop_signal.h"
#include "update/version_text.h"

namespace tessivane {

class UpdateCheckThread {
  public:
    using Finished = std::function<void(std::optional<std::string> text)>;

    // Starts the check at once. `finished` runs exactly once, on the check's
    // thread, as the last thing it does (with nothing when stopped). Throws
    // std::system_error when no thread can be started.
    UpdateCheckThread(std::string host, FetchOptions options, Finished finished);
    // Stops the check and joins its thread, which ends within moments.
    ~UpdateCheckThread();
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;

    void stop() { stop_.raise(); }

  private:
    StopSignal stop_;
    std::thread thread_;
};

}  // namespace tessivane
