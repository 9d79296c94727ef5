// A private Xvfb for a test: it picks a free display number itself
// (-displayfd), and goes at the end of the test.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace tessivane::testing {

class XvfbServer {
  public:
    // Null, with the reason in `why`, when no Xvfb came up in three tries.
    static std::unique_ptr<XvfbServer> start(std::string* why);
    static bool installed();
    ~XvfbServer();

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", for XOpenDisplay and $DISPLAY.
    const std::string& display() const { return display_; }
    // Ends the server now, as a crash or a logout would.
    void kill();

  private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
    static std::unique_ptr<XvfbServer> startOnce(std::string* why);

    pid_t pid_;
    std::string display_;
};

}  // namespace tessivane::testing
