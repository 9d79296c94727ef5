// A traffic log that keeps each transfer received as the controller ended it,
// so that a test tells one transfer from two that describe alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "controller/traffic_log.h"

namespace tessivane::testing {

class TransferLog : public TrafficLog {
  public:
    // Without `keepBytes` only the sizes stay: for a line that streams for long.
    explicit TransferLog(bool keepBytes = true) : keepBytes_(keepBytes) {}

    void link(std::string_view) override {}
    void sent(std::span<const std::uint8_t>) override {}
    void received(std::span<const std::uint8_t> transfer, TransferLink) override {
        std::lock_guard lock(mutex_);
        sizes_.push_back(transfer.size());
        total_ += transfer.size();
        if (keepBytes_) {
            transfers_.emplace_back(transfer.begin(), transfer.end());
        }
    }

    void clear() {
        std::lock_guard lock(mutex_);
        transfers_.clear();
        sizes_.clear();
        total_ = 0;
    }

    std::vector<std::vector<std::uint8_t>> transfers() const {
        std::lock_guard lock(mutex_);
        return transfers_;
    }
    std::vector<std::size_t> sizes() const {
        std::lock_guard lock(mutex_);
        return sizes_;
    }
    std::size_t totalBytes() const {
        std::lock_guard lock(mutex_);
        return total_;
    }

  private:
    const bool keepBytes_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> transfers_;
    std::vector<std::size_t> sizes_;
    std::size_t total_ = 0;
};

}  // namespace tessivane::testing
