// How long the controller gives the unit and its link.
#pragma once

#include <chrono>

namespace tessivane {

// A screen request whose answer has not begun this long after it went out, or
// after the answer's last byte, has gone unanswered.
inline constexpr std::chrono::milliseconds kScreenAnswerTimeout{3500};
// The serial line is quiet, and a transfer over, after this long without a byte.
inline constexpr std::chrono::milliseconds kLineQuietPause{50};
// While a serial device is away, a try to open it again at least this often,
// and at once when its folder changes.
inline constexpr std::chrono::milliseconds kReconnectRetry{1000};
// While the mirror follows the unit, the next look this long after a dump:
// a dump takes the serial line about a second, and MIDI twice as long.
inline constexpr std::chrono::milliseconds kFollowPauseSerial{1000};
inline constexpr std::chrono::milliseconds kFollowPauseMidi{2000};
// After an answer that never came, the unit is asked again this often.
inline constexpr std::chrono::milliseconds kNoAnswerRetry{5000};

}  // namespace tessivane
