/*
 * Lets one program change run at a time, holding the hot-keys off from the moment its sequence is
 * queued until its end is reported.
 */
#include "app/dialogs/program_change_runner.h"

namespace tessivane {

ProgramChangeRunner::ProgramChangeRunner(Queue queue, HotKeySuspension& hotKeys)
    : queue_(std::move(queue)),
      hotKeys_(hotKeys),
      self_(std::make_shared<ProgramChangeRunner*>(this)) {}

bool ProgramChangeRunner::start(std::string typedNumber) {
    if (running_) {
        return false;
    }
    running_ = true;
    hold_ = hotKeys_.hold();
    std::weak_ptr<ProgramChangeRunner*> self = self_;
    queue_(typedNumber, [self] {
        if (const auto runner = self.lock()) {
            (*runner)->ended();
        }
    });
    return true;
}

void ProgramChangeRunner::ended() {
    // The flag and the hold are cleared before the handler runs, so it may start another sequence.
    running_ = false;
    hold_.release();
    if (finished_) {
        finished_();
    }
}

}  // namespace tessivane
