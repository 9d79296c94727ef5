// One pseudo-terminal pair whose master side this process keeps; clients open
// the slave device like a serial port. The line starts in raw mode so that
// nothing is echoed or translated.
#pragma once

#include <filesystem>
#include <string>

namespace tessivane::sim {

class PseudoTerminal {
  public:
    // Throws std::system_error when no pseudo-terminal can be had.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(PseudoTerminal&& other) noexcept;
    PseudoTerminal& operator=(PseudoTerminal&& other) noexcept;
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Non-blocking, close-on-exec; -1 once closed.
    int masterFd() const { return masterFd_; }
    // "/dev/pts/3".
    const std::string& slavePath() const { return slavePath_; }
    // The slave's name relative to /dev: "pts/3".
    std::string slaveName() const;

    // Hangs up the line: clients then read end-of-file or EIO.
    void close();

  private:
    int masterFd_ = -1;
    std::string slavePath_;
};

// Makes `link` a symbolic link to `target`, replacing any existing one in a
// single rename so that a client never finds the name missing.
void pointLinkAt(const std::filesystem::path& link, const std::string& target);

}  // namespace tessivane::sim
