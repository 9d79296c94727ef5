// The one controller: the unit's keys as 40 parameters, the queue of presses,
// the poll thread and the serial worker thread, and the operations that send
// key messages and screen requests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "controller/app_settings.h"
#include "controller/link_mode.h"
#include "controller/midi_input_target.h"
#include "controller/panel_targets.h"
#include "controller/poll_schedule.h"
#include "controller/traffic_log.h"
#include "platform/device_watch.h"
#include "platform/message_box.h"
#include "platform/midi_message_out.h"
#include "platform/plug/iplug_base.h"
#include "platform/serial_port.h"
#include "platform/sysex_out.h"
#include "platform/wait_clock.h"
#include "protocol/key_table.h"

namespace tessivane {

class TessivaneController;

// Builds the panel's controls on the graphics object and returns the indices
// of the controls the controller talks to.
using PanelBuilder = std::function<PanelIndices(TessivaneController&, IGraphics&)>;

inline constexpr int kGuiWidth = 397;
inline constexpr int kGuiHeight = 440;
inline constexpr int kGuiHeightWithoutDisplay = 334;
inline constexpr int kFramesPerSecond = 120;
// How long a key pressed from the LCD or a hot-key shows as pressed.
inline constexpr int kPanelKeyHoldMs = 50;
// A screen request whose answer has not begun this long after it went out, or
// after the answer's last byte, has gone unanswered; the serial link's read
// timeout is the same span.
inline constexpr std::chrono::milliseconds kScreenAnswerTimeout{3500};
// While a serial device is away, a try to open it again at least this often,
// and at once when its folder changes.
inline constexpr std::chrono::milliseconds kReconnectRetry{1000};

inline constexpr const char* kSomethingBadHappened =
    "Something bad happened, report this to the developer";
inline constexpr const char* kProblemCommunicating =
    "There was a problem communicating with the device!";
inline constexpr const char* kErrorSendingScreenRequest =
    "Error sending Screen Request to Eventide!";
inline constexpr const char* kUnexpectedScreenData =
    "Unexpected screen data, double-click the screen to retry";
inline constexpr const char* kUnexpectedDataError =
    "Unexpected data error, double-click the screen to retry";

struct ControllerDeps {
    ControllerDeps(SerialPort& port, const AppSettings& liveSettings, WaitClock& waits,
                   MessageBox& boxes)
        : serialPort(port), settings(liveSettings), clock(waits), messageBox(boxes) {}

    SerialPort& serialPort;
    const AppSettings& settings;  // live settings, read field by field
    WaitClock& clock;
    MessageBox& messageBox;
    SysexOut* sysexOut = nullptr;
    MidiMessageOut* midiOut = nullptr;  // the MIDI thru's way out; null: no thru
    TrafficLog* trafficLog = nullptr;   // null: no log
    PanelBuilder buildPanel;            // empty: a panel without controls
    std::function<void()> pollHotKeys;  // empty: no hot-keys
    // Runs on the poll thread when a screen request over MIDI has gone
    // unanswered; empty: nothing more happens than the note.
    std::function<void()> midiAnswerOverdue;
    // Wakes the serial worker when a vanished device may be back; null: it
    // tries again every kReconnectRetry on the clock.
    DeviceWatch* deviceWatch = nullptr;
    LinkMode linkMode = LinkMode::None;
    bool startWorkerThreads = true;  // tests drive the work by hand
};

class TessivaneController : public IPlugBase, public MidiInputTarget {
  public:
    explicit TessivaneController(ControllerDeps deps);
    ~TessivaneController() override;

    // The process-wide controller: set by the constructor, cleared by the destructor.
    static TessivaneController* instance();

    // A press (a value of 0.5 or more) of a key parameter joins the queue.
    void parameterChanged(int paramIndex) override;
    // The main window's graphics window has opened: sets the process-wide
    // reference if it is unset.
    void editorOpened();
    void processAudio(const double* const* inputs, double** outputs, int frameCount);

    // A short press of one key, as the LCD's click zones and the hot-keys make
    // it: the key shows as pressed for kPanelKeyHoldMs and joins the queue.
    // Any thread; it never waits.
    void pressPanelKey(int paramIndex);
    // Asks the poll thread for a screen request after the delay plus
    // `extraDelayMs`, folded into a burst of presses if one is going on. Any
    // thread; it never waits. Nothing while the screen-update switch is off.
    void scheduleScreenRequest(int extraDelayMs);
    // A hot-key went down: the poll thread looks at the keyboard.
    void notifyHotKeyEvent();
    // The screen-update switch changed: the serial worker reads again, or stops.
    void screenUpdateSwitched();

    // One key message; a word of 0 stands for the single key bit `keyIndex`.
    // False when sending failed (the user has been told).
    bool sendKeys(int keyIndex, std::uint32_t keyStateWord);
    // The key message of a table key (its bit, or its two-bit word).
    bool sendTableKey(int paramIndex);
    // On the calling thread: waits the screen request delay plus the extra
    // delay, then sends the screen request. Nothing while the screen-update
    // switch is off; the wait ends, and nothing is sent, when shutdown begins.
    void requestScreen(int extraDelayMs);
    // The key sequence that loads a program, on the calling thread. It ends
    // early, between steps or inside a pause, once shutdown begins.
    void runProgramChange(std::string_view typedNumber);
    // Ends every wait for good: the worker threads leave their loops and a
    // sequence running on a thread of the caller's ends within a step. The
    // destructor begins with it; call it first to join such a thread before
    // the controller goes. Any thread.
    void beginShutdown();

    // Decodes a dump from its header on (kDumpPayloadMinimum bytes readable)
    // and hands the image to the display.
    void decodeScreenDump(const std::uint8_t* payload) override;
    // The MIDI thru: a short message from the MIDI input leaves on the MIDI
    // output, on the channel midiOutChannel says. The MIDI input's thread.
    void midiMessageReceived(const ShortMidiMessage& message) override;
    void sysexTransferReceived(std::span<const std::uint8_t> transfer) override;

    LinkMode linkMode() const { return linkMode_.load(); }
    void setLinkMode(LinkMode mode) { linkMode_.store(mode); }
    bool isScreenUpdateOn() const;
    // The presses waiting, oldest first.
    std::vector<int> queuedPresses() const;
    const PanelIndices& panelIndices() const { return panel_; }
    SerialPort& serialPort() const { return port_; }
    MessageBox& messageBox() const { return messageBox_; }

    // Without worker threads, tests run the poll thread's work here: until
    // nothing is queued or planned, waiting on the clock between steps.
    void runPollWorkUntilIdle();
    // One pass of the serial worker that does not wait for input: reads a
    // transfer if bytes are waiting.
    void serialWorkerPass();
    // One transfer of bytes from the port: progress, then decode or a retry.
    void receiveSerialDump();
    // The serial device hung up: the port is closed, the mirror says so, and
    // presses are dropped without a message until it is back.
    bool isSerialLinkLost() const { return serialLinkLost_.load(); }
    // One try of the serial worker to have the lost device back, without a
    // message: true when the link is usable again (reopened here, reopened by
    // the user, or the user chose MIDI), and a fresh screen is asked for.
    bool reconnectSerialLink();
    // The MIDI input the unit answers on, as the notes name it. Any thread.
    void setMidiInputName(std::string name);
    // The MIDI port `portName` of the link has gone (nothing in MIDI says so:
    // the program looks when an answer is overdue): presses are dropped
    // without a message, and the mirror says so, until midiLinkBack. Any thread.
    void midiLinkAway(const std::string& portName);
    // The ports are open again: a fresh screen is asked for.
    void midiLinkBack();
    bool isMidiLinkAway() const { return midiLinkAway_.load(); }
    // The note the mirror shows while a screen request goes unanswered.
    std::string noAnswerNote() const;
    std::string disconnectedNote() const;

  private:
    void runPollLoop(bool returnWhenIdle);
    void doPollWork(const PollWork& work);
    void serviceNextPendingKey(int paramIndex);
    bool sendScreenRequest();
    bool refreshFollows(const KeyInfo& key) const;
    // Waits `milliseconds` unless shutdown begins; false when it did.
    bool pauseMs(int milliseconds);
    bool isStopping() const { return stop_.load(); }
    // The link of the current mode is known to be gone: nothing is sent.
    bool isLinkAway() const;
    void showMessage(const char* text);
    void setProgress(int percent);
    void findPanelTargets();

    void serialThreadMain();
    void waitForScreenUpdateSwitch();
    void serialPortGone();
    void serialLinkBack();
    // The link is back: the mirror catches up, or drops its note while hidden.
    void refreshAfterReturn();
    void waitForSerialDevice();
    // The unit's link as a note names it: the serial port, or the MIDI input.
    std::string linkName() const;
    void showStaleNote(const std::string& note);
    // Bytes of an answer came: the answer is under way, not overdue.
    void noteAnswerBytes();

    SerialPort& port_;
    const AppSettings& settings_;
    WaitClock& clock_;
    MessageBox& messageBox_;
    MidiMessageOut* midiOut_;
    DeviceWatch* deviceWatch_;
    TrafficLog& traffic_;
    std::function<void()> pollHotKeys_;
    std::function<void()> midiAnswerOverdue_;
    PanelIndices panel_;
    // The controls the worker threads reach, found once when the panel is built.
    ScreenImageTarget* screenDisplay_ = nullptr;
    ProgressTarget* progressBar_ = nullptr;
    ScreenUpdateSwitch* screenSwitch_ = nullptr;
    std::atomic<LinkMode> linkMode_;

    // Guards the schedule; every thread that waits here (the poll thread, the
    // serial worker while the switch is off, a thread in requestScreen or a
    // program change) waits on `wake_`, which presses and shutdown notify.
    mutable std::mutex pollMutex_;
    std::condition_variable wake_;
    PollSchedule schedule_;
    std::atomic<bool> stop_{false};  // written under pollMutex_, read anywhere
    // Set by the serial worker when the device hangs up, cleared by it when
    // the link is back; read by whoever sends.
    std::atomic<bool> serialLinkLost_{false};
    std::atomic<bool> midiLinkAway_{false};
    mutable std::mutex midiInputNameMutex_;
    std::string midiInputName_;

    std::thread pollThread_;
    std::thread serialThread_;
};

}  // namespace tessivane
