#include "controller/tessivane_controller.h"

#include <exception>
#include <memory>

namespace tessivane {

namespace {
std::atomic<TessivaneController*> processController{nullptr};
}  // namespace

TessivaneController::TessivaneController(ControllerDeps deps)
    : IPlugBase(kParameterCount, deps.sysexOut),
      port_(deps.serialPort),
      settings_(deps.settings),
      sleeper_(deps.sleeper),
      messageBox_(deps.messageBox),
      pollHotKeys_(std::move(deps.pollHotKeys)),
      linkMode_(deps.linkMode) {
    processController.store(this);
    auto graphics = std::make_unique<IGraphics>(*this, kGuiWidth, kGuiHeight, kFramesPerSecond);
    if (deps.buildPanel) {
        panel_ = deps.buildPanel(*this, *graphics);
    }
    attachGraphics(std::move(graphics));
    if (deps.startWorkerThreads) {
        pollThread_ = std::thread([this] { pollThreadMain(); });
        serialThread_ = std::thread([this] { serialThreadMain(); });
    }
}

TessivaneController::~TessivaneController() {
    stop_.store(true);
    // No time limit: a worker inside a screen request delay or a read finishes it first.
    if (pollThread_.joinable()) {
        pollThread_.join();
    }
    if (serialThread_.joinable()) {
        serialThread_.join();
    }
    try {
        if (port_.isOpen()) {
            port_.flush();
            port_.close();
        }
    } catch (const std::exception&) {
        // The port is going away with the program; nothing is left to tell.
    }
    destroyGraphics();
    TessivaneController* self = this;
    processController.compare_exchange_strong(self, nullptr);
}

TessivaneController* TessivaneController::instance() {
    return processController.load();
}

void TessivaneController::editorOpened() {
    TessivaneController* unset = nullptr;
    processController.compare_exchange_strong(unset, this);
}

void TessivaneController::parameterChanged(int paramIndex) {
    std::lock_guard<std::recursive_mutex> lock(plugLock());
    if (paramIndex >= kFirstKeyIndex && paramIndex < kParameterCount &&
        parameter(paramIndex) >= 0.5) {
        pending_[paramIndex].store(1);
    }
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

void TessivaneController::pollPass() {
    try {
        serviceNextPendingKey();
        if (settings_.hotkeysEnabled.get() != 0 && pollHotKeys_) {
            pollHotKeys_();
        }
    } catch (const std::exception&) {
        showMessage(kSomethingBadHappened);
    }
}

void TessivaneController::pollThreadMain() {
    while (!stop_.load()) {
        pollPass();
        sleeper_.sleepMs(kPollIntervalMs);
    }
}

void TessivaneController::showMessage(const char* text) {
    messageBox_.show(kAppCaption, text);
}

ProgressTarget* TessivaneController::progressBar() const {
    return graphics() ? graphics()->controlAs<ProgressTarget>(panel_.progressBar) : nullptr;
}

ScreenImageTarget* TessivaneController::screenDisplay() const {
    return graphics() ? graphics()->controlAs<ScreenImageTarget>(panel_.screenDisplay) : nullptr;
}

bool TessivaneController::isScreenUpdateOn() const {
    const ScreenUpdateSwitch* checkbox =
        graphics() ? graphics()->controlAs<ScreenUpdateSwitch>(panel_.displayCheckbox) : nullptr;
    return checkbox == nullptr || checkbox->isScreenUpdateOn();
}

void TessivaneController::setProgress(int percent) {
    if (ProgressTarget* bar = progressBar()) {
        bar->setProgress(percent);
    }
}

}  // namespace tessivane
