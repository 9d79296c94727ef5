// The controller's waits in the command line: real waits until the command is
// over, then none, so that a worker thread in the middle of a screen request
// delay (which settings.ini may make as long as it likes) does not hold up the
// program's exit.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/sleeper.h"

namespace tessivane::cli {

class InterruptibleSleeper : public Sleeper {
  public:
    void sleepMs(int milliseconds) override;
    // Ends every wait in progress; later waits last at most a millisecond,
    // enough to keep a worker loop from spinning before it sees its stop flag.
    void interrupt();

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    bool interrupted_ = false;
};

}  // namespace tessivane::cli
