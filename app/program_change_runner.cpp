#include "app/program_change_runner.h"

#include <system_error>

namespace tessivane {

ProgramChangeRunner::ProgramChangeRunner(Sequence sequence, HotKeySuspension& hotKeys)
    : sequence_(std::move(sequence)), hotKeys_(hotKeys) {}

ProgramChangeRunner::~ProgramChangeRunner() {
    join();
}

bool ProgramChangeRunner::start(std::string typedNumber) {
    if (isRunning()) {
        return false;
    }
    hold_ = hotKeys_.hold();
    try {
        worker_ = std::thread([this, number = std::move(typedNumber)] {
            sequence_(number);
            mailbox_.post([this] {
                settle();
                if (finished_) {
                    finished_();
                }
            });
        });
    } catch (const std::system_error&) {
        // No thread to be had: nothing was sent, and GO stays usable.
        hold_.release();
        return false;
    }
    return true;
}

void ProgramChangeRunner::join() {
    settle();
}

// The worker has posted its last word or is about to: the join is short.
void ProgramChangeRunner::settle() {
    if (worker_.joinable()) {
        worker_.join();
    }
    hold_.release();
}

}  // namespace tessivane
