// Keys pressed on the simulated unit's own front panel, typed as lines on its
// standard input ("press Program"). A test, or a person at a terminal, changes
// what the unit shows without the remote hearing of it, as a knob turned on a
// real unit would.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessivane::sim {

// The key a line names: "press" and a key's name, as the unit's log writes it
// but in any case ("press Two", "press softkey1"); nothing for any other line.
std::optional<int> panelKeyForLine(std::string_view line);

class PanelInput {
  public:
    // Reads `fd` (standard input) without ever blocking on it.
    explicit PanelInput(int fd) : fd_(fd) {}

    // The keys of the lines completed by what is waiting now, oldest first.
    // A line that names no key is refused with one line on stderr. After the
    // end of the input nothing more is read.
    std::vector<int> takeWaitingKeys();

  private:
    // Longer lines are no command: the rest up to the line's end is dropped.
    static constexpr std::size_t kLongestLine = 64;

    void takeLine(std::string_view line, std::vector<int>& keys) const;

    int fd_;
    bool ended_ = false;
    bool overlong_ = false;
    std::string pending_;
};

}  // namespace tessivane::sim
