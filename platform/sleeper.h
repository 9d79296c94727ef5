// Waiting, behind an interface so that tests of the timing rules record the
// waits instead of sitting through them.
#pragma once

#include <chrono>
#include <thread>

namespace tessivane {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void sleepMs(int milliseconds) = 0;
};

class RealSleeper : public Sleeper {
public:
    void sleepMs(int milliseconds) override {
        if (milliseconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }
};

}  // namespace tessivane
