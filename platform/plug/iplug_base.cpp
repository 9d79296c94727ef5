/*
 * Keeps the parameter values in atomics, so parameter() reads them without the plug lock, while
 * reportParameter stores a value and calls parameterChanged under it.
 */
#include "platform/plug/iplug_base.h"

namespace tessivane {

// A negative count becomes 0 before it sizes the array, since parameterCount_ is declared first;
// every index is then out of range.
IPlugBase::IPlugBase(int parameterCount, SysexOut* sysexOut)
    : parameterCount_(parameterCount > 0 ? parameterCount : 0),
      parameters_(std::make_unique<std::atomic<double>[]>(parameterCount_)),
      sysexOut_(sysexOut) {}

// The controls reach the plug through their graphics object, so the graphics
// object goes first.
IPlugBase::~IPlugBase() {
    graphics_.reset();
}

double IPlugBase::parameter(int index) const {
    if (index < 0 || index >= parameterCount_) {
        return 0.0;
    }
    return parameters_[index].load();
}

void IPlugBase::reportParameter(int index, double value) {
    if (index < 0 || index >= parameterCount_) {
        return;
    }
    // Recursive, so parameterChanged may report another parameter from inside the call; it already
    // reads the new value.
    std::lock_guard lock(plugLock_);
    parameters_[index].store(value);
    parameterChanged(index);
}

void IPlugBase::parameterChanged(int) {}

void IPlugBase::attachGraphics(std::unique_ptr<IGraphics> graphics) {
    graphics_ = std::move(graphics);
    if (!graphics_) {
        return;
    }
    for (int index = 0; index < parameterCount_; ++index) {
        graphics_->showParameter(index, parameter(index));
    }
}

void IPlugBase::sendSysex(const std::uint8_t* data, std::size_t size) {
    if (sysexOut_ != nullptr) {
        sysexOut_->sendSysex(data, size);
    }
}

}  // namespace tessivane
