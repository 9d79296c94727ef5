// The plug: a fixed list of parameters (0.0..1.0), the recursive plug lock
// held while a parameter changes, the graphics object and the System
// Exclusive output.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/plug/igraphics.h"
#include "platform/sysex_out.h"

namespace tessivane {

class IPlugBase {
public:
    explicit IPlugBase(int parameterCount, SysexOut* sysexOut = nullptr);
    virtual ~IPlugBase();
    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    int parameterCount() const { return parameterCount_; }
    double parameter(int index) const;

    // Under the plug lock: sets the parameter and calls parameterChanged.
    void reportParameter(int index, double value);
    virtual void parameterChanged(int index);
    std::recursive_mutex& plugLock() const { return plugLock_; }

    // Takes the graphics over and shows every parameter's value to its controls.
    void attachGraphics(std::unique_ptr<IGraphics> graphics);
    IGraphics* graphics() const { return graphics_.get(); }

    void sendSysex(const std::uint8_t* data, std::size_t size);

protected:
    // Destroys the GUI; derived destructors call it after their threads have ended.
    void destroyGraphics() { graphics_.reset(); }

private:
    int parameterCount_;
    std::unique_ptr<std::atomic<double>[]> parameters_;
    mutable std::recursive_mutex plugLock_;
    std::unique_ptr<IGraphics> graphics_;
    SysexOut* sysexOut_;
};

}  // namespace tessivane
