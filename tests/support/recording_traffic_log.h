// A traffic log that keeps its lines, without time stamps, for tests to
// compare whole: "# serial pts/3", "-> key Program", "<- dump of 3872 bytes".
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "controller/traffic_log.h"
#include "protocol/traffic_meaning.h"

namespace tessivane::testing {

class RecordingTrafficLog : public TrafficLog {
  public:
    using Lines = std::vector<std::string>;

    // Received lines say which link they came on: "<- dump of 3872 bytes (sysex)".
    explicit RecordingTrafficLog(bool withLink = false) : withLink_(withLink) {}

    void link(std::string_view description) override { add("# " + std::string(description)); }
    void sent(std::span<const std::uint8_t> message) override {
        add("-> " + describeSent(message));
    }
    void received(std::span<const std::uint8_t> transfer, TransferLink link) override {
        std::string via;
        if (withLink_) {
            via = link == TransferLink::Serial ? " (serial)" : " (sysex)";
        }
        for (const std::string& part : describeReceived(transfer, link)) {
            add("<- " + part + via);
        }
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    Lines lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

  private:
    void add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    const bool withLink_;
    mutable std::mutex mutex_;
    Lines lines_;
};

}  // namespace tessivane::testing
