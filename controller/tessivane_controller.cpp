/*
 * Funnels presses, sequences and planned screen requests through one schedule that a poll thread
 * empties, while a second thread looks after the serial port. Calls such as press and run change
 * the schedule under pollMutex_, release it and then notify wake_. The poll loop picks its next
 * work under that lock but does it unlocked, so a slow send holds up no caller. A screen request
 * left unanswered comes back as work of its own, which puts a note on the mirror and plans another
 * look. Shutdown sets the stop flag first and then wakes the condition variable, the port and the
 * device watch.
 */
#include "controller/tessivane_controller.h"

#include <exception>

#include "controller/link_timing.h"
#include "controller/user_messages.h"
#include "platform/debug_trace.h"
#include "platform/port_name.h"
#include "protocol/key_table.h"

namespace tessivane {

namespace {
// Joined straight onto a port name, hence the leading space: "COM3" gives "COM3 disconnected,
// waiting for it".
constexpr const char* kDisconnectedNoteEnd = " disconnected, waiting for it";
NoTrafficLog noTrafficLog;
}  // namespace

// Members are initialised in the order the header declares them, not the order of this list.
// openedLink_ reads portName_, which reads port_, so those declarations must stay in that order.
TessivaneController::TessivaneController(ControllerDeps deps)
    : port_(deps.serialPort),
      settings_(deps.settings),
      clock_(deps.clock),
      messageBox_(deps.messageBox),
      targets_(deps.targets),
      sysexOut_(deps.sysexOut),
      midiOut_(deps.midiOut),
      deviceWatch_(deps.deviceWatch),
      traffic_(deps.trafficLog != nullptr ? *deps.trafficLog : noTrafficLog),
      pollHotKeys_(std::move(deps.pollHotKeys)),
      midiAnswerOverdue_(std::move(deps.midiAnswerOverdue)),
      linkMode_(deps.linkMode),
      portName_(port_.portName()),
      openFailure_(std::move(deps.serialOpenFailure)),
      openedLink_(linkIdentity(devicePathForPortName(portName_))) {
    // Started in the body, when every member is built, because both threads use this object at
    // once.
    if (deps.startWorkerThreads) {
        pollThread_ = std::thread([this] { runPollLoop(false); });
        serialThread_ = std::thread([this] { serialThreadMain(); });
    }
}

// Every wait of the worker threads ends when the stop flag is set, so the
// joins below return at once whatever the threads were doing.
TessivaneController::~TessivaneController() {
    beginShutdown();
    if (pollThread_.joinable()) {
        pollThread_.join();
    }
    if (serialThread_.joinable()) {
        serialThread_.join();
    }
    // Takes back the abort set by beginShutdown, but only after both joins: earlier, a thread on
    // its way out could have begun a new wait on the port.
    port_.abortWaits(false);
    // An exception leaving a destructor would end the program.
    try {
        if (port_.isOpen()) {
            port_.flush();
            port_.close();
        }
    } catch (const std::exception& error) {
        // The port is going away with the program; nothing is left to tell.
        debugTrace(std::string("Closing the serial port at the end: ") + error.what());
    }
}

void TessivaneController::beginShutdown() {
    {
        std::lock_guard lock(pollMutex_);
        // Set under the lock so that a thread between its check of the flag and its wait cannot
        // miss the notify below.
        stop_.store(true);
    }
    wake_.notify_all();
    port_.abortWaits(true);
    if (deviceWatch_ != nullptr) {
        deviceWatch_->wake();
    }
}

void TessivaneController::press(int key) {
    if (key < kFirstKeyIndex || key >= kParameterCount) {
        return;
    }
    bool queued = false;
    {
        std::lock_guard lock(pollMutex_);
        queued = schedule_.queuePress(key);
    }
    if (queued) {
        wake_.notify_all();
    } else {
        debugTrace("Press queue full: dropped a press of " + std::string(kKeyTable[key].name));
    }
}

void TessivaneController::run(Sequence sequence, std::function<void()> ended) {
    bool queued = false;
    {
        std::lock_guard lock(pollMutex_);
        // `ended` is copied, not moved, because it is still needed below when the queue is full.
        queued = schedule_.queueSequence(std::move(sequence), ended);
    }
    if (queued) {
        wake_.notify_all();
    } else {
        debugTrace("Press queue full: dropped a sequence");
        // The lock is released by now, so the callback may itself call press or run.
        if (ended) {
            ended();
        }
    }
}

void TessivaneController::scheduleScreenRequest(int extraDelayMs) {
    if (!isScreenUpdateOn()) {
        return;
    }
    {
        std::lock_guard lock(pollMutex_);
        schedule_.wantScreen(clock_.now(), extraDelayMs, settings_.screenRequestDelay.get());
    }
    wake_.notify_all();
}

void TessivaneController::notifyHotKeyEvent() {
    {
        std::lock_guard lock(pollMutex_);
        schedule_.noteHotKeyEvent();
    }
    wake_.notify_all();
}

void TessivaneController::screenUpdateSwitched() {
    {
        // Under the lock also so a worker between its check and its wait hears it.
        std::lock_guard lock(pollMutex_);
        if (!isScreenUpdateOn()) {
            schedule_.answerReceived();  // nothing is read now: no answer can come
            schedule_.dropLook();
        } else if (isFollowing()) {
            // Due at once. Without following, switching on plans nothing here and only wakes the
            // waiting threads.
            schedule_.planLook(clock_.now());
        }
    }
    notifySwitch();
}

void TessivaneController::followSwitched() {
    {
        std::lock_guard lock(pollMutex_);
        if (isFollowing()) {
            schedule_.planLook(clock_.now());
        } else {
            schedule_.dropLook();
        }
    }
    wake_.notify_all();
}

// One look a pace after each dump: the unit gets time to serve a press, and
// the link carries more keys than screens.
void TessivaneController::planLookAfterDump() {
    if (!isFollowing()) {
        schedule_.dropLook();  // a retry after no answer has its answer now
        return;
    }
    // The pause counts from the dump, not from the request before it, so a slow answer cannot make
    // requests pile up.
    const auto pace = linkMode() == LinkMode::Sysex ? kFollowPauseMidi : kFollowPauseSerial;
    schedule_.planLook(clock_.now() + pace);
}

// The serial worker sleeps on wake_ while the switch is off and in the port while it waits for
// input. The caller cannot know which, so both are woken.
void TessivaneController::notifySwitch() {
    wake_.notify_all();
    port_.wakeWaiters();
}

void TessivaneController::openSerialLink(SerialLineSettings line) {
    {
        std::lock_guard lock(pendingOpenMutex_);
        // An open the worker has not yet taken is replaced, so the latest settings win. The flag
        // changes under the same lock to stay in step with them.
        pendingOpen_ = std::move(line);
        openPending_.store(true);
    }
    {
        // A worker between its look at the flag and its wait hears of it.
        std::lock_guard lock(pollMutex_);
    }
    // The worker may be waiting for input, for the switch or for a device.
    notifySwitch();
    if (deviceWatch_ != nullptr) {
        deviceWatch_->wake();
    }
}

std::vector<int> TessivaneController::queuedPresses() const {
    std::lock_guard lock(pollMutex_);
    return schedule_.queuedPresses();
}

void TessivaneController::runPollWorkUntilIdle() {
    runPollLoop(true);
}

// The poll thread: sleeps until a press, a planned request, a hot-key event
// or shutdown needs it, then does one piece of work at a time.
void TessivaneController::runPollLoop(bool returnWhenIdle) {
    std::unique_lock lock(pollMutex_);
    while (!isStopping()) {
        PollWork work = schedule_.next(clock_.now());
        if (work.kind == PollWork::Kind::Idle) {
            // Idle only means nothing is due yet: with a request planned 200 ms ahead, isIdle is
            // false and the loop waits for it even when asked to return.
            if (returnWhenIdle && schedule_.isIdle()) {
                return;
            }
            clock_.waitUntil(lock, wake_, work.wakeAt);
            continue;
        }
        // The work locks pollMutex_ itself, in pauseMs for one, and a std::mutex cannot be locked
        // twice by the same thread.
        lock.unlock();
        doPollWork(work);
        lock.lock();
    }
}

void TessivaneController::doPollWork(PollWork& work) {
    try {
        switch (work.kind) {
            case PollWork::Kind::SendKey:
                sendQueuedKey(work.key);
                break;
            case PollWork::Kind::RunSequence:
                runSequence(work.sequence);
                if (work.sequenceEnded && !isStopping()) {
                    work.sequenceEnded();
                }
                break;
            case PollWork::Kind::SendScreenRequest:
                // Checked again because the switch may have gone off since the request was
                // planned.
                if (isScreenUpdateOn()) {
                    sendScreenRequest();
                }
                break;
            case PollWork::Kind::PollHotKeys:
                if (settings_.hotkeysEnabled.get() != 0 && pollHotKeys_) {
                    pollHotKeys_();
                }
                break;
            case PollWork::Kind::ScreenUnanswered:
                // A link known to be away has its own disconnected note, which this one would
                // overwrite. It needs no retry either, as its return refreshes the mirror.
                if (isScreenUpdateOn() && !isLinkAway()) {
                    showStaleNote(noAnswerNote());
                    {
                        // The unit may be back any moment: the note goes with its next dump.
                        std::lock_guard lock(pollMutex_);
                        schedule_.planLook(clock_.now() + kNoAnswerRetry);
                    }
                    // Called with pollMutex_ released, since the callback may lead to
                    // midiLinkAway, which locks it.
                    if (linkMode() == LinkMode::Sysex && midiAnswerOverdue_) {
                        midiAnswerOverdue_();
                    }
                }
                break;
            case PollWork::Kind::Idle:
                break;
        }
    } catch (const std::exception& error) {
        debugTrace(std::string("Poll thread: ") + error.what());
        showMessage(kSomethingBadHappened);
    }
}

// The deadline is fixed once, because presses also notify wake_: a 50 ms pause woken after 20 ms
// waits the remaining 30. The wait releases the lock, so presses can still join the queue
// meanwhile.
bool TessivaneController::pauseMs(int milliseconds) {
    std::unique_lock lock(pollMutex_);
    const TimePoint deadline = clock_.now() + std::chrono::milliseconds(milliseconds);
    while (!isStopping() && clock_.now() < deadline) {
        clock_.waitUntil(lock, wake_, deadline);
    }
    return !isStopping();
}

void TessivaneController::showMessage(const std::string& text) {
    debugTrace("Message for the user: " + text);
    messageBox_.show(kAppCaption, text);
}

bool TessivaneController::isScreenUpdateOn() const {
    // A front end without a switch counts as switched on.
    return targets_.screenSwitch == nullptr || targets_.screenSwitch->isScreenUpdateOn();
}

std::string TessivaneController::linkName() const {
    if (linkMode() == LinkMode::Sysex) {
        std::lock_guard lock(midiInputNameMutex_);
        return midiInputName_;
    }
    // Callers must not already hold portMutex_, and that goes for the two note methods built on
    // this one as well.
    std::lock_guard lock(portMutex_);
    return shortPortName(portName_);
}

void TessivaneController::setMidiInputName(std::string name) {
    std::lock_guard lock(midiInputNameMutex_);
    midiInputName_ = std::move(name);
}

bool TessivaneController::isLinkAway() const {
    switch (linkMode()) {
        case LinkMode::Serial:
            return isSerialLinkLost();
        case LinkMode::Sysex:
            return isMidiLinkAway();
        case LinkMode::None:
            break;
    }
    return false;
}

void TessivaneController::midiLinkAway(const std::string& portName) {
    {
        std::lock_guard lock(pollMutex_);
        midiLinkAway_.store(true);
        // Withdraws the awaited answer, so that no overdue note follows the disconnected one.
        schedule_.answerReceived();
    }
    showStaleNote(portName + kDisconnectedNoteEnd);
}

void TessivaneController::midiLinkBack() {
    // Cleared before the refresh, because nothing is sent while the link counts as away.
    midiLinkAway_.store(false);
    refreshAfterReturn();
}

void TessivaneController::refreshAfterReturn() {
    if (isScreenUpdateOn()) {
        scheduleScreenRequest(0);  // the note goes with the fresh screen
    } else {
        // With the switch off no dump will come to replace the note, so an empty one takes it
        // down.
        showStaleNote({});
    }
}

std::string TessivaneController::noAnswerNote() const {
    return "no answer from " + linkName();
}

std::string TessivaneController::disconnectedNote() const {
    return linkName() + kDisconnectedNoteEnd;
}

void TessivaneController::showStaleNote(const std::string& note) {
    debugTrace(note.empty() ? std::string("Mirror note taken back") : "Mirror note: " + note);
    if (targets_.staleNote != nullptr) {
        targets_.staleNote->showStaleNote(note);
    }
}

void TessivaneController::noteAnswerBytes() {
    std::lock_guard lock(pollMutex_);
    // Each arrival moves the deadline on, so the timeout measures silence, not the length of the
    // whole answer.
    schedule_.answerProgressing(clock_.now() + kScreenAnswerTimeout);
}

void TessivaneController::setProgress(int percent) {
    if (targets_.progress != nullptr) {
        targets_.progress->setProgress(percent);
    }
}

}  // namespace tessivane
