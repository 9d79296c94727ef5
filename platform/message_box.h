// User-visible failures: a box with a caption, a text and an OK button.
// show() may be called from any thread and never waits for the user except on
// the GUI thread: there the box is modal and show() returns once the user has
// pressed OK; on any other thread show() hands the text over and returns at
// once, so the thread reading the unit (or the audio system's own thread) is
// never held up by a box nobody has answered yet. A text already on screen
// under the same caption is not shown a second time until its box is closed.
#pragma once

#include <string>

namespace tessivane {

inline constexpr const char* kAppCaption = "Brindlewick's Tessivane Remote";

class MessageBox {
  public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& caption, const std::string& text) = 0;
};

}  // namespace tessivane
