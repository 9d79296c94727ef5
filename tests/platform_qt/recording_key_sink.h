// A KeySink that writes down what it is told, in order, for the key-source
// tests; any thread may feed it while the test waits for an entry.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/keyboard_state.h"

namespace tessivane::testing {

class RecordingKeySink : public KeySink {
  public:
    void keyDown(int virtualKey) override { add("down", virtualKey); }
    void keyUp(int virtualKey) override { add("up", virtualKey); }
    void keyRepeated(int virtualKey) override { add("repeat", virtualKey); }
    void releaseAll() override { add("release", 0); }

    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // Waits until `call` ("down 0x65", "release") has been made, with a
    // deadline generous enough for a loaded sanitizer build.
    bool waitFor(const std::string& call) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] {
            for (const auto& made : calls_) {
                if (made == call) {
                    return true;
                }
            }
            return false;
        });
    }

    static std::string call(const char* kind, int virtualKey) {
        if (virtualKey == 0) {
            return kind;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%s 0x%02X", kind, virtualKey);
        return text;
    }

  private:
    void add(const char* kind, int virtualKey) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call(kind, virtualKey));
        }
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

inline std::string down(int code) {
    return RecordingKeySink::call("down", code);
}
inline std::string up(int code) {
    return RecordingKeySink::call("up", code);
}

}  // namespace tessivane::testing
