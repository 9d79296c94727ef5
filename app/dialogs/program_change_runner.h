// One program change at a time, from the Program Change dialog. The sequence
// itself goes into the controller's queue as one entry, so it never holds up
// the GUI thread and nothing lands inside it; this keeps the dialog's word on
// whether one is under way. A sequence is not cut short when its dialog
// closes: the unit would be left halfway through typing a number. Hot-keys
// stay held off until it has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hotkeys/hot_key_suspension.h"

namespace tessivane {

class ProgramChangeRunner {
  public:
    // Queues the sequence for the typed number; `ended` must be called once,
    // on the GUI thread, when its last step has gone out (or never, at shutdown).
    using Queue = std::function<void(const std::string& typedNumber, std::function<void()> ended)>;

    // Every member is for the GUI thread.
    ProgramChangeRunner(Queue queue, HotKeySuspension& hotKeys);
    ProgramChangeRunner(const ProgramChangeRunner&) = delete;
    ProgramChangeRunner& operator=(const ProgramChangeRunner&) = delete;

    // False, and nothing is queued, while a sequence is under way.
    bool start(std::string typedNumber);
    bool isRunning() const { return running_; }
    // Called whenever a sequence has ended.
    void setFinishedHandler(std::function<void()> handler) { finished_ = std::move(handler); }

  private:
    void ended();

    Queue queue_;
    HotKeySuspension& hotKeys_;
    HotKeySuspension::Hold hold_;
    std::function<void()> finished_;
    bool running_ = false;
    // A sequence's end may be reported after this runner is gone.
    std::shared_ptr<ProgramChangeRunner*> self_;
};

}  // namespace tessivane
