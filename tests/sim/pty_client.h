// The client side of a pseudo-terminal line, with plain POSIX calls, as a
// remote would open its serial port.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessivane::sim::test {

class PtyClient {
  public:
    // Opens `path` raw and non-blocking; check isOpen().
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool writeAll(std::span<const std::uint8_t> bytes);

    // Reads until `count` bytes came, the line hung up or `timeout` passed.
    std::vector<std::uint8_t> read(std::size_t count, std::chrono::milliseconds timeout);
    // True once the server has dropped the line.
    bool hungUp() const { return hungUp_; }

  private:
    int fd_ = -1;
    bool hungUp_ = false;
};

}  // namespace tessivane::sim::test
