/*
 * Builds a controller over fakes and a manual clock, with its worker threads off, so that a test
 * body drives the poll work and the serial passes itself. The fakes share one event log, and the
 * string helpers spell the entries a test expects to find there. What is handed over at
 * construction, such as midiOut or serialOpenFailure, has to be set before makeController is
 * called.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controller/link_timing.h"
#include "controller/tessivane_controller.h"
#include "controller/user_messages.h"
#include "protocol/key_table.h"
#include "protocol/messages.h"
#include "tests/controller/test_panel.h"
#include "tests/support/fakes.h"
#include "tests/support/settings_helpers.h"

namespace tessivane::testing {

using Events = std::vector<std::string>;

class ControllerFixture : public ::testing::Test {
  protected:
    std::unique_ptr<TessivaneController> makeController(LinkMode mode = LinkMode::Serial) {
        // A controller closes the port as it is destroyed, so a test that makes several in a loop
        // needs it opened again here.
        port.setOpenState(true);
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.sysexOut = &sysex;
        deps.midiOut = midiOut;
        deps.trafficLog = trafficLog;
        deps.targets = panel.targets();
        deps.linkMode = mode;
        deps.serialOpenFailure = serialOpenFailure;
        deps.startWorkerThreads = false;
        auto controller = std::make_unique<TessivaneController>(std::move(deps));
        panel.attach(*controller);
        return controller;
    }

    static void press(TessivaneController& controller, int key) { controller.press(key); }

    // The serial worker's passes while the port has bytes waiting: each pass
    // reads what one read of the port gives.
    void readAllWaiting(TessivaneController& controller) {
        while (port.isOpen() && port.available() > 0) {
            controller.serialWorkerPass();
        }
    }

    static std::string keyWrite(int paramIndex) {
        const KeyMessage message = buildKeyMessage(kKeyTable[paramIndex].word);
        return "write " + hexOf(message.data(), message.size());
    }
    static std::string requestWrite() {
        return "write " + hexOf(kScreenRequest.data(), kScreenRequest.size());
    }
    static std::string sleep(int ms) { return "sleep " + std::to_string(ms); }
    // A key, its pause, and the poll interval before the next key may go.
    static Events spacedKey(int paramIndex) {
        // Fits a key with another one behind it; the last key of a run has no poll interval after
        // it.
        return {keyWrite(paramIndex), sleep(kKeyMessagePauseMs), sleep(kPollIntervalMs)};
    }

    // Declared before the fakes, which are built from it: members are initialised in the order
    // they stand here.
    EventLog log;
    FakeSerialPort port{log};
    ManualClock clock{log};
    RecordingMessageBox messageBox{log};
    RecordingSysexOut sysex{log};
    MidiMessageOut* midiOut = nullptr;
    TrafficLog* trafficLog = nullptr;  // null: no log
    std::string serialOpenFailure;     // why the start's open failed
    AppSettings settings;
    TestPanel panel;
};

}  // namespace tessivane::testing
