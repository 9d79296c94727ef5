// User-visible failures: a modal box with a caption, a text and an OK button.
// show() returns when the user has pressed OK (or the box was dismissed at
// shutdown); it may be called from any thread.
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
