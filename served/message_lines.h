// The controller's messages where nobody is there to close a box: each one
// becomes a line on the service's standard error, which the journal keeps.
// A service that cannot reach its unit would otherwise say the same thing at
// every retry and every press, so a text is written again only after another
// one has come between.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/message_box.h"

namespace tessivane::served {

// "Failed to open serial port!\nttyUSB0 does not exist" as one line:
// "Failed to open serial port! ttyUSB0 does not exist".
std::string oneLineMessage(std::string_view text);

class MessageLines : public MessageBox {
  public:
    // `program` starts every line ("tessivane-served: ..."); `out` must
    // outlive the object.
    MessageLines(std::string program, std::ostream& out)
        : program_(std::move(program)), out_(out) {}

    // Any thread; writes the line at once and never waits for anyone.
    void show(const std::string& caption, const std::string& text) override;

  private:
    const std::string program_;
    // Guards the last text and the stream, so lines from two threads never mix.
    std::mutex mutex_;
    std::ostream& out_;
    std::string last_;
};

}  // namespace tessivane::served
