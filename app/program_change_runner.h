// Runs the program-change key sequence away from the GUI thread. The sequence
// lasts two and a half seconds and more, and the windows must stay alive
// meanwhile; one runs at a time. A sequence is not cut short when its dialog
// closes: the unit would be left halfway through typing a number. Hot-keys
// stay held off until it has ended.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "app/hot_key_suspension.h"
#include "platform/qt/gui_thread_mailbox.h"

namespace tessivane {

class ProgramChangeRunner {
  public:
    // Runs one sequence for the typed number, on the worker thread.
    using Sequence = std::function<void(const std::string& typedNumber)>;

    // Construct on the GUI thread, after the QApplication; every member is
    // for the GUI thread.
    ProgramChangeRunner(Sequence sequence, HotKeySuspension& hotKeys);
    // Joins a running sequence: end its waits first (the controller's
    // beginShutdown), or this waits for its end.
    ~ProgramChangeRunner();
    ProgramChangeRunner(const ProgramChangeRunner&) = delete;
    ProgramChangeRunner& operator=(const ProgramChangeRunner&) = delete;

    // False, and nothing starts, while a sequence runs.
    bool start(std::string typedNumber);
    bool isRunning() const { return worker_.joinable(); }
    // Called on the GUI thread whenever a sequence has ended.
    void setFinishedHandler(std::function<void()> handler) { finished_ = std::move(handler); }
    // Waits for a running sequence and settles it at once, without the
    // finished handler: for shutdown, once its waits have been ended.
    void join();

  private:
    void settle();

    Sequence sequence_;
    HotKeySuspension& hotKeys_;
    HotKeySuspension::Hold hold_;
    std::function<void()> finished_;
    std::thread worker_;
    // The worker's word that it is done; what is still queued dies with it.
    GuiThreadMailbox mailbox_;
};

}  // namespace tessivane
