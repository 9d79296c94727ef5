// Cuts a byte stream into System Exclusive messages (F0 ... F7). Bytes outside
// a message are dropped; a broken message is abandoned and reading starts again
// at the next F0, as a device does after line noise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessivane::sim {

class SysexFramer {
  public:
    // Messages longer than this are noise, not anything the unit understands.
    static constexpr std::size_t kLongestMessage = 64;

    // The messages completed by `bytes`, each from F0 to F7; an unfinished one
    // carries over to the next call.
    std::vector<std::vector<std::uint8_t>> push(std::span<const std::uint8_t> bytes);

    void reset();

  private:
    std::vector<std::uint8_t> current_;
    bool inMessage_ = false;
};

}  // namespace tessivane::sim
