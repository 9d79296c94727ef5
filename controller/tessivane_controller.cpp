#include "controller/tessivane_controller.h"

#include <exception>
#include <memory>

#include "platform/debug_trace.h"
#include "platform/port_name.h"

namespace tessivane {

namespace {
std::atomic<TessivaneController*> processController{nullptr};
constexpr const char* kDisconnectedNoteEnd = " disconnected, waiting for it";
NoTrafficLog noTrafficLog;
}  // namespace

TessivaneController::TessivaneController(ControllerDeps deps)
    : IPlugBase(kParameterCount, deps.sysexOut),
      port_(deps.serialPort),
      settings_(deps.settings),
      clock_(deps.clock),
      messageBox_(deps.messageBox),
      midiOut_(deps.midiOut),
      deviceWatch_(deps.deviceWatch),
      traffic_(deps.trafficLog != nullptr ? *deps.trafficLog : noTrafficLog),
      pollHotKeys_(std::move(deps.pollHotKeys)),
      midiAnswerOverdue_(std::move(deps.midiAnswerOverdue)),
      linkMode_(deps.linkMode) {
    processController.store(this);
    auto graphics = std::make_unique<IGraphics>(*this, kGuiWidth, kGuiHeight, kFramesPerSecond);
    if (deps.buildPanel) {
        panel_ = deps.buildPanel(*this, *graphics);
    }
    attachGraphics(std::move(graphics));
    findPanelTargets();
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
    port_.abortWaits(false);
    try {
        if (port_.isOpen()) {
            port_.flush();
            port_.close();
        }
    } catch (const std::exception&) {
        // The port is going away with the program; nothing is left to tell.
    }
    if (screenSwitch_ != nullptr) {
        screenSwitch_->setSwitchedListener({});
    }
    destroyGraphics();
    TessivaneController* self = this;
    processController.compare_exchange_strong(self, nullptr);
}

void TessivaneController::beginShutdown() {
    {
        std::lock_guard lock(pollMutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    port_.abortWaits(true);
    if (deviceWatch_ != nullptr) {
        deviceWatch_->wake();
    }
}

TessivaneController* TessivaneController::instance() {
    return processController.load();
}

void TessivaneController::editorOpened() {
    TessivaneController* unset = nullptr;
    processController.compare_exchange_strong(unset, this);
}

void TessivaneController::findPanelTargets() {
    IGraphics* gui = graphics();
    if (gui == nullptr) {
        return;
    }
    screenDisplay_ = gui->controlAs<ScreenImageTarget>(panel_.screenDisplay);
    progressBar_ = gui->controlAs<ProgressTarget>(panel_.progressBar);
    screenSwitch_ = gui->controlAs<ScreenUpdateSwitch>(panel_.displayCheckbox);
    if (screenSwitch_ != nullptr) {
        screenSwitch_->setSwitchedListener([this] { screenUpdateSwitched(); });
    }
}

void TessivaneController::parameterChanged(int paramIndex) {
    std::lock_guard<std::recursive_mutex> plug(plugLock());
    if (paramIndex < kFirstKeyIndex || paramIndex >= kParameterCount ||
        parameter(paramIndex) < 0.5) {
        return;
    }
    bool queued = false;
    {
        std::lock_guard lock(pollMutex_);
        queued = schedule_.queuePress(paramIndex);
    }
    if (queued) {
        wake_.notify_all();
    } else {
        debugTrace("Press queue full: dropped a press of " +
                   std::string(kKeyTable[paramIndex].name));
    }
}

void TessivaneController::pressPanelKey(int paramIndex) {
    if (IGraphics* gui = graphics()) {
        gui->showParameter(paramIndex, 1.0);
    }
    reportParameter(paramIndex, 1.0);
    reportParameter(paramIndex, 0.0);
    {
        std::lock_guard lock(pollMutex_);
        schedule_.queueHighlightClear(paramIndex,
                                      clock_.now() + std::chrono::milliseconds(kPanelKeyHoldMs));
    }
    wake_.notify_all();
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
        }
    }
    wake_.notify_all();
    port_.wakeWaiters();
}

std::vector<int> TessivaneController::queuedPresses() const {
    std::lock_guard lock(pollMutex_);
    return schedule_.queuedPresses();
}

void TessivaneController::processAudio(const double* const* inputs, double** outputs,
                                       int frameCount) {
    std::lock_guard<std::recursive_mutex> lock(plugLock());
    for (int channel = 0; channel < 2; ++channel) {
        for (int frame = 0; frame < frameCount; ++frame) {
            outputs[channel][frame] = inputs[channel][frame];
        }
    }
}

void TessivaneController::runPollWorkUntilIdle() {
    runPollLoop(true);
}

// The poll thread: sleeps until a press, a planned request, a hot-key event
// or shutdown needs it, then does one piece of work at a time.
void TessivaneController::runPollLoop(bool returnWhenIdle) {
    std::unique_lock lock(pollMutex_);
    while (!isStopping()) {
        const PollWork work = schedule_.next(clock_.now());
        if (work.kind == PollWork::Kind::Idle) {
            if (returnWhenIdle && schedule_.isIdle()) {
                return;
            }
            clock_.waitUntil(lock, wake_, work.wakeAt);
            continue;
        }
        lock.unlock();
        doPollWork(work);
        lock.lock();
    }
}

void TessivaneController::doPollWork(const PollWork& work) {
    try {
        switch (work.kind) {
            case PollWork::Kind::SendKey:
                serviceNextPendingKey(work.paramIndex);
                break;
            case PollWork::Kind::SendScreenRequest:
                if (isScreenUpdateOn()) {
                    sendScreenRequest();
                }
                break;
            case PollWork::Kind::PollHotKeys:
                if (settings_.hotkeysEnabled.get() != 0 && pollHotKeys_) {
                    pollHotKeys_();
                }
                break;
            case PollWork::Kind::ClearHighlight:
                if (IGraphics* gui = graphics()) {
                    gui->showParameter(work.paramIndex, 0.0);
                }
                break;
            case PollWork::Kind::ScreenUnanswered:
                if (isScreenUpdateOn() && !isLinkAway()) {
                    showStaleNote(noAnswerNote());
                    if (linkMode() == LinkMode::Sysex && midiAnswerOverdue_) {
                        midiAnswerOverdue_();
                    }
                }
                break;
            case PollWork::Kind::Idle:
                break;
        }
    } catch (const std::exception&) {
        showMessage(kSomethingBadHappened);
    }
}

bool TessivaneController::pauseMs(int milliseconds) {
    std::unique_lock lock(pollMutex_);
    const TimePoint deadline = clock_.now() + std::chrono::milliseconds(milliseconds);
    while (!isStopping() && clock_.now() < deadline) {
        clock_.waitUntil(lock, wake_, deadline);
    }
    return !isStopping();
}

void TessivaneController::showMessage(const char* text) {
    messageBox_.show(kAppCaption, text);
}

bool TessivaneController::isScreenUpdateOn() const {
    return screenSwitch_ == nullptr || screenSwitch_->isScreenUpdateOn();
}

std::string TessivaneController::linkName() const {
    if (linkMode() == LinkMode::Sysex) {
        std::lock_guard lock(midiInputNameMutex_);
        return midiInputName_;
    }
    return shortPortName(port_.portName());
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
        schedule_.answerReceived();
    }
    showStaleNote(portName + kDisconnectedNoteEnd);
}

void TessivaneController::midiLinkBack() {
    midiLinkAway_.store(false);
    refreshAfterReturn();
}

void TessivaneController::refreshAfterReturn() {
    if (isScreenUpdateOn()) {
        scheduleScreenRequest(0);  // the note goes with the fresh screen
    } else {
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
    if (screenDisplay_ != nullptr) {
        screenDisplay_->showStaleNote(note);
    }
}

void TessivaneController::noteAnswerBytes() {
    std::lock_guard lock(pollMutex_);
    schedule_.answerProgressing(clock_.now() + kScreenAnswerTimeout);
}

void TessivaneController::setProgress(int percent) {
    if (progressBar_ != nullptr) {
        progressBar_->setProgress(percent);
    }
}

}  // namespace tessivane
