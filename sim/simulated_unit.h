// The simulated Eventide H8000 without any I/O: bytes in, reply bytes out.
// It acts on key messages by changing its screen and answers screen requests
// with a dump of that screen, or badly while a misbehaviour is set.
// All members may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "protocol/screen_dump.h"
#include "sim/front_panel_state.h"
#include "sim/misbehaviour.h"
#include "sim/sysex_framer.h"

namespace tessivane::sim {

class SimulatedUnit {
  public:
    SimulatedUnit();

    // Takes the next bytes from the line; messages may be split across calls.
    // When the reply hangs up, messages after the request in `bytes` are lost
    // with the line.
    UnitReply feed(std::span<const std::uint8_t> bytes);

    // A key pressed on the unit's own front panel: the screen changes, and a
    // remote sees it only when it next asks.
    void pressOnPanel(int key);

    void setMisbehaviour(const MisbehaviourSettings& settings);
    MisbehaviourSettings misbehaviour() const;

    MonoBitmap screen() const;
    FrontPanelState panelState() const;
    // Parameter indices of the keys received, oldest first; unknown words are not logged.
    std::vector<int> receivedKeys() const;
    // Every whole message received (F0 ... F7), byte for byte, oldest first.
    std::vector<std::vector<std::uint8_t>> receivedMessages() const;
    // When each of receivedMessages() was fed in: a test can measure the
    // pauses a sender made as the unit saw them.
    std::vector<std::chrono::steady_clock::time_point> receivedMessageTimes() const;
    int screenRequestCount() const;
    // Answers that carried a whole dump of the real screen, and the screen the
    // latest of them showed: what a mirror that missed nothing shows now.
    int wholeDumpsSent() const;
    MonoBitmap lastDumpedScreen() const;

  private:
    void pressKey(std::uint32_t keyStateWord);
    UnitReply answerRequest();

    mutable std::mutex mutex_;
    SysexFramer framer_;
    FrontPanelState panel_;
    MonoBitmap screen_;
    std::vector<int> receivedKeys_;
    std::vector<std::vector<std::uint8_t>> receivedMessages_;
    std::vector<std::chrono::steady_clock::time_point> receivedMessageTimes_;
    int screenRequests_ = 0;
    int wholeDumpsSent_ = 0;
    MonoBitmap lastDumpedScreen_;
    MisbehaviourSettings misbehaviour_;
    // Since the misbehaviour was set: a mode may answer differently later.
    int misbehavingAnswers_ = 0;
};

}  // namespace tessivane::sim
