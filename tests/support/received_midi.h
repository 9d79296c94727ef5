// Collects what a MIDI input hands its handler, for a test thread to wait on.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/midi_ports.h"

namespace tessivane::testing {

class ReceivedMidi {
  public:
    using Bytes = std::vector<std::uint8_t>;

    MidiInput::Handler handler() {
        return [this](double, const std::uint8_t* bytes, std::size_t size) {
            std::lock_guard lock(mutex_);
            messages_.emplace_back(bytes, bytes + size);
            arrived_.notify_all();
        };
    }
    // Waits until `count` messages have come; a lost message fails by the
    // test's time limit rather than by a guess at how long JACK takes.
    std::vector<Bytes> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return messages_.size() >= count; });
        return messages_;
    }
    // The first message of `length` bytes, if one comes within `limit`.
    std::optional<Bytes> messageOfLength(std::size_t length, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        const auto found = [&] {
            return std::find_if(messages_.begin(), messages_.end(),
                                [&](const Bytes& message) { return message.size() == length; });
        };
        if (!arrived_.wait_for(lock, limit, [&] { return found() != messages_.end(); })) {
            return std::nullopt;
        }
        return *found();
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Bytes> messages_;
};

}  // namespace tessivane::testing
