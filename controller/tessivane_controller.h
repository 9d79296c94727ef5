// The controller: the one way to the unit for every front end. Presses and
// sequences wait in one queue that the poll thread sends from; the serial
// worker owns the port and reads the unit's answers; what it learns goes to
// the front end's targets. It knows no panel and keeps no process-wide state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "controller/app_settings.h"
#include "controller/controller_targets.h"
#include "controller/link_mode.h"
#include "controller/midi_input_target.h"
#include "controller/poll_schedule.h"
#include "controller/serial_link.h"
#include "controller/traffic_log.h"
#include "platform/device_watch.h"
#include "platform/link_identity.h"
#include "platform/message_box.h"
#include "platform/midi_message_out.h"
#include "platform/serial_port.h"
#include "platform/sysex_out.h"
#include "platform/wait_clock.h"
#include "protocol/dump_stream_reader.h"
#include "protocol/key_sequence.h"

namespace tessivane {

struct ControllerDeps {
    ControllerDeps(SerialPort& port, const AppSettings& liveSettings, WaitClock& waits,
                   MessageBox& boxes)
        : serialPort(port), settings(liveSettings), clock(waits), messageBox(boxes) {}

    SerialPort& serialPort;
    const AppSettings& settings;  // live settings; only the atomic fields are read
    WaitClock& clock;
    MessageBox& messageBox;  // never waits for the user
    ControllerTargets targets;
    SysexOut* sysexOut = nullptr;
    MidiMessageOut* midiOut = nullptr;  // the MIDI thru's way out; null: no thru
    TrafficLog* trafficLog = nullptr;   // null: no log
    std::function<void()> pollHotKeys;  // empty: no hot-keys
    // Runs on the poll thread when a screen request over MIDI has gone
    // unanswered; empty: nothing more happens than the note.
    std::function<void()> midiAnswerOverdue;
    // Wakes the serial worker when a vanished device may be back; null: it
    // tries again every kReconnectRetry on the clock.
    DeviceWatch* deviceWatch = nullptr;
    // Why the port did not open before the controller took it over (the
    // second line of that box); a failed send names it again.
    std::string serialOpenFailure;
    LinkMode linkMode = LinkMode::None;
    bool startWorkerThreads = true;  // tests drive the work by hand
};

class TessivaneController : public MidiInputTarget {
  public:
    explicit TessivaneController(ControllerDeps deps);
    ~TessivaneController() override;
    TessivaneController(const TessivaneController&) = delete;
    TessivaneController& operator=(const TessivaneController&) = delete;

    // A single key, from a panel, a screen zone, a hot-key, the command line
    // or a page: it joins the queue. Any thread; it never waits.
    void press(int key);
    // A scripted sequence (a program change): it joins the queue as one entry,
    // and its keys and pauses go out together, with nothing in between.
    // Shutdown ends it within a step. `ended`, if given, runs on the poll
    // thread after the last step (not when shutdown cut it short), or at once
    // on the calling thread when the queue is full and the sequence is
    // dropped. Any thread; it never waits.
    void run(Sequence sequence, std::function<void()> ended = {});
    // Asks for a screen request after the delay plus `extraDelayMs`, folded
    // into a burst of presses if one is going on. Nothing while the
    // screen-update switch is off. Any thread; it never waits.
    void scheduleScreenRequest(int extraDelayMs);
    // A hot-key went down: the poll thread looks at the keyboard.
    void notifyHotKeyEvent();
    // The screen-update switch changed: the serial worker reads again, or stops.
    void screenUpdateSwitched();
    // settings.followUnit changed: on, the unit is looked at now and then
    // after each dump, at the pace of the link. Any thread.
    void followSwitched();
    // Hands the serial worker a (re)open of the port with these settings; it
    // takes effect within a few milliseconds and a failure reaches the message
    // box. Any thread; it never waits for the port.
    void openSerialLink(SerialLineSettings line);
    // Ends every wait for good: the worker threads leave their loops and a
    // running sequence ends within a step. The destructor begins with it. Any thread.
    void beginShutdown();

    // From the MIDI input's worker: a whole dump from its header on.
    void decodeScreenDump(const std::uint8_t* payload) override;
    // The MIDI thru: a short message from the MIDI input leaves on the MIDI
    // output, on the channel midiOutChannel says.
    void midiMessageReceived(const ShortMidiMessage& message) override;
    void sysexTransferReceived(std::span<const std::uint8_t> transfer) override;

    LinkMode linkMode() const { return linkMode_.load(); }
    void setLinkMode(LinkMode mode) { linkMode_.store(mode); }
    bool isScreenUpdateOn() const;
    // The keys waiting, oldest first.
    std::vector<int> queuedPresses() const;

    // The MIDI input the unit answers on, as the notes name it. Any thread.
    void setMidiInputName(std::string name);
    // The MIDI port `portName` of the link has gone (nothing in MIDI says so:
    // the program looks when an answer is overdue): presses are dropped
    // without a message, and the mirror says so, until midiLinkBack. Any thread.
    void midiLinkAway(const std::string& portName);
    // The ports are open again: a fresh screen is asked for.
    void midiLinkBack();
    bool isMidiLinkAway() const { return midiLinkAway_.load(); }
    // The serial device hung up: the port is closed, the mirror says so, and
    // presses are dropped without a message until it is back.
    bool isSerialLinkLost() const { return serialLinkLost_.load(); }
    // The note the mirror shows while a screen request goes unanswered.
    std::string noAnswerNote() const;
    std::string disconnectedNote() const;

    // Without worker threads, tests run the threads' work here. The poll
    // thread's: until nothing is queued or planned, waiting on the clock.
    void runPollWorkUntilIdle();
    // The serial worker's, once, without waiting for input: a pending open,
    // the bytes waiting, or the end of a transfer once the line is quiet.
    void serialWorkerPass();

  private:
    void runPollLoop(bool returnWhenIdle);
    void doPollWork(PollWork& work);
    void sendQueuedKey(int key);
    void runSequence(const Sequence& sequence);
    // One key message; false when sending failed (the user has been told).
    bool sendTableKey(int key);
    bool sendScreenRequest();
    // The second line of a box about a failed send: the port or MIDI output,
    // and the cause.
    std::string sendFailureLine(const std::exception& error) const;
    // Waits the screen request delay plus the extra delay, then asks.
    void requestScreenNow(int extraDelayMs);
    bool refreshFollows(int key) const;
    void sendSysex(std::span<const std::uint8_t> message);
    // Waits `milliseconds` unless shutdown begins; false when it did.
    bool pauseMs(int milliseconds);
    bool isStopping() const { return stop_.load(); }
    // The link of the current mode is known to be gone: nothing is sent.
    bool isLinkAway() const;
    void showMessage(const std::string& text);
    void setProgress(int percent);
    void notifySwitch();

    // The serial worker (serial_link.cpp).
    void serialThreadMain();
    void applyPendingOpen();
    void readWaitingBytes();
    void lineWentQuiet();
    void waitForScreenUpdateSwitch();
    void serialPortGone();
    bool reconnectSerialLink();
    void serialLinkBack();
    // The link is back: the mirror catches up, or drops its note while hidden.
    void refreshAfterReturn();
    void waitForSerialDevice();
    // The unit's link as a note names it: the serial port, or the MIDI input.
    std::string linkName() const;
    void showStaleNote(const std::string& note);
    // Bytes of an answer came: the answer is under way, not overdue.
    void noteAnswerBytes();
    // A dump came: the next look, if the mirror follows the unit. Under pollMutex_.
    void planLookAfterDump();
    bool isFollowing() const { return settings_.followUnit.get() != 0; }

    SerialPort& port_;
    const AppSettings& settings_;
    WaitClock& clock_;
    MessageBox& messageBox_;
    ControllerTargets targets_;
    SysexOut* sysexOut_;
    MidiMessageOut* midiOut_;
    DeviceWatch* deviceWatch_;
    TrafficLog& traffic_;
    std::function<void()> pollHotKeys_;
    std::function<void()> midiAnswerOverdue_;
    std::atomic<LinkMode> linkMode_;

    // Guards the schedule; every thread that waits here (the poll thread, the
    // serial worker while the switch is off) waits on `wake_`, which presses
    // and shutdown notify. Never held across a write, a read or a box.
    mutable std::mutex pollMutex_;
    std::condition_variable wake_;
    PollSchedule schedule_;
    std::atomic<bool> stop_{false};  // written under pollMutex_, read anywhere

    // The serial worker owns the port: it opens, closes and reads it. The poll
    // thread writes to it under `portMutex_`, which the worker takes only to
    // open or close, never across a read or a wait.
    mutable std::mutex portMutex_;
    std::string portName_;     // guarded by portMutex_: the name the notes use
    std::string openFailure_;  // guarded by portMutex_: why the last open failed
    std::mutex pendingOpenMutex_;
    std::optional<SerialLineSettings> pendingOpen_;  // guarded by pendingOpenMutex_
    std::atomic<bool> openPending_{false};           // pendingOpen_ holds an open
    DumpStreamReader reader_;                        // the serial worker's alone
    // The link the port was last opened through, if its name is one: after
    // the device has gone, the port is opened again only through a link made
    // anew. Guarded by portMutex_.
    std::optional<LinkIdentity> openedLink_;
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
