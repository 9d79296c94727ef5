#include "app/program_change_runner.h"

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
    worker_ = std::thread([this, number = std::move(typedNumber)] {
        sequence_(number);
        mailbox_.post([this] {
            settle();
            if (finished_) {
                finished_();
            }
        });
    });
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
