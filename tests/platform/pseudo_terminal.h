// A pseudo-terminal whose master side plays the far end of a serial link: the
// port under test opens the slave device, the test talks on the master.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessivane::testing {

class PseudoTerminal {
  public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // "/dev/pts/N" and "pts/N".
    const std::string& devicePath() const { return devicePath_; }
    std::string nameUnderDev() const;

    // Sends every byte or throws once `limit` has passed.
    void send(const std::vector<std::uint8_t>& bytes,
              std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits until `count` bytes have come or `limit` has passed; returns what came.
    std::vector<std::uint8_t> receive(std::size_t count,
                                      std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Closes the master: the slave side is hung up.
    void hangUp();
    // For a reader that waits on the far end itself.
    int masterFd() const { return master_; }
    // The line settings the port has put on the slave.
    termios lineSettings() const;
    // Puts settings on the slave as another program would have left them.
    void setLineSettings(const termios& settings);

  private:
    int master_ = -1;
    // A slave descriptor of our own: while no slave is open the master reads
    // fail with EIO, which would happen whenever the port is closed.
    int slaveKeeper_ = -1;
    std::string devicePath_;
};

// `count` bytes of a recognisable pattern.
std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed = 0);

}  // namespace tessivane::testing
