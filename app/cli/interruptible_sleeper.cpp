/*
 * Sleeps until the time is up or interrupt() is called; the flag is changed and checked under one
 * mutex, so an interrupt cannot fall unseen between check and wait.
 */
#include "app/cli/interruptible_sleeper.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tessivane::cli {

namespace {
constexpr int kLongestWaitOnceInterrupted = 1;
}

void InterruptibleSleeper::sleepMs(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    std::unique_lock lock(mutex_);
    if (interrupted_) {
        // Released first, so that this sleep holds up neither interrupt() nor other sleepers.
        lock.unlock();
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::min(milliseconds, kLongestWaitOnceInterrupted)));
        return;
    }
    woken_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return interrupted_; });
}

void InterruptibleSleeper::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    woken_.notify_all();
}

}  // namespace tessivane::cli
