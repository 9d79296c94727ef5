// The MIDI port set-up on fake MIDI objects that log what is done to them.
#include "app/devices/midi_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessivane {
namespace {

using Log = std::vector<std::string>;

// Port list and call log shared by the fake input and the fake output. Each line starts with the
// side, so a single log shows the order of calls across both objects, such as "in close" before
// "out close".
class FakePorts {
  public:
    FakePorts(std::string side, Log& log, std::vector<std::string> names)
        : side_(std::move(side)), log_(log), names_(std::move(names)) {}
    std::vector<std::string> names() const { return names_; }
    void close() { log_.push_back(side_ + " close"); }
    // The attempt is logged before the index is checked, so an open that fails still leaves its
    // line. With three names, indexes 0 to 2 succeed.
    bool open(unsigned index, const std::string& portName) {
        log_.push_back(side_ + " open " + std::to_string(index) + " as " + portName);
        return index < names_.size();
    }

  private:
    std::string side_;
    Log& log_;
    std::vector<std::string> names_;
};

class FakeInput : public MidiInput {
  public:
    FakeInput(Log& log, std::vector<std::string> names)
        : ports_("in", log, std::move(names)), log_(log) {}
    std::vector<std::string> portNames() override { return ports_.names(); }
    void closePort() override { ports_.close(); }
    bool openPort(unsigned index, const std::string& name) override {
        return ports_.open(index, name);
    }
    bool openVirtualPort(const std::string&) override { return false; }
    // An empty handler means removal. It is tested before the move, because a moved-from
    // std::function has no defined content to test.
    void setHandler(Handler handler) override {
        log_.push_back(handler ? "in handler set" : "in handler removed");
        handler_ = std::move(handler);
    }
    // Public so that a test can see whether a handler is still installed, not just that a call was
    // logged.
    Handler handler_;

  private:
    FakePorts ports_;
    Log& log_;
};

class FakeOutput : public MidiOutput {
  public:
    FakeOutput(Log& log, std::vector<std::string> names) : ports_("out", log, std::move(names)) {}
    std::vector<std::string> portNames() override { return ports_.names(); }
    void closePort() override { ports_.close(); }
    bool openPort(unsigned index, const std::string& name) override {
        return ports_.open(index, name);
    }
    bool openVirtualPort(const std::string&) override { return false; }
    void sendMessage(const std::uint8_t*, std::size_t) override {}

  private:
    FakePorts ports_;
};

class MidiSetupTest : public ::testing::Test {
  protected:
    // Makes the fakes a test asks for and leaves out the other side. The raw input pointer is
    // taken before ownership moves away; moving a unique_ptr does not move the object, so the
    // pointer holds as long as the new owner keeps the fake.
    MidiClients clients(bool withInput = true, bool withOutput = true) {
        MidiClients made;
        if (withInput) {
            auto in = std::make_unique<FakeInput>(log, inputNames);
            input = in.get();
            made.input = std::move(in);
        }
        if (withOutput) {
            made.output = std::make_unique<FakeOutput>(log, outputNames);
        }
        return made;
    }
    static MidiInput::Handler someHandler() {
        return [](double, const std::uint8_t*, std::size_t) {};
    }

    // The name at index 0 is repeated at index 2, so a test can tell the first match from the
    // last.
    std::vector<std::string> inputNames{"unit:out", "keyboard:out", "unit:out"};
    std::vector<std::string> outputNames{"synth:in", "unit:in"};
    Log log;
    AppSettings settings;
    int saves = 0;
    // Declared after settings, log and saves because it refers to them directly or through the
    // fakes and the callback. Members are destroyed in reverse order, so those three outlive it.
    MidiSetup setup{settings, [this] { ++saves; }};
    FakeInput* input = nullptr;
};

TEST_F(MidiSetupTest, ListsPortsWithOffFirstAndInstallsTheHandler) {
    EXPECT_TRUE(setup.openMidiClients(clients(), someHandler()));
    setup.listMidiPorts();
    // "off" takes entry 0, so port i of the system is entry i + 1 in the list. Duplicate names are
    // kept, which keeps that shift true.
    EXPECT_EQ(setup.midiInputPortNames(),
              (std::vector<std::string>{"off", "unit:out", "keyboard:out", "unit:out"}));
    EXPECT_EQ(setup.midiOutputPortNames(),
              (std::vector<std::string>{"off", "synth:in", "unit:in"}));
    // The handler is the only line, which proves that neither opening the clients nor listing the
    // ports opens or closes a port.
    EXPECT_EQ(log, (Log{"in handler set"}));
    EXPECT_TRUE(input->handler_);
}

// Without either object (no MIDI system) the lists stay empty, nothing opens
// and the settings are left alone.
TEST_F(MidiSetupTest, AMissingObjectLeavesListsEmptyAndOpensNothing) {
    const struct {
        bool input;
        bool output;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        // A new set-up for each row, so clients from an earlier row cannot make a later one pass.
        MidiSetup partial(settings, [this] { ++saves; });
        settings.midiInDevice = "unit:out";
        settings.midiOutDevice = "unit:in";
        EXPECT_FALSE(partial.openMidiClients(clients(c.input, c.output), someHandler()));
        partial.listMidiPorts();
        EXPECT_TRUE(partial.midiInputPortNames().empty());
        EXPECT_TRUE(partial.midiOutputPortNames().empty());
        // One missing side makes the opening report false and empties both lists, yet each select
        // call answers just for its own side: with only an input, the input gives true and the
        // output false.
        EXPECT_EQ(partial.selectMidiInput(), c.input);
        EXPECT_EQ(partial.selectMidiOutput(), c.output);
    }
}

struct SelectCase {
    const char* stored;
    Log expectedLog;
    const char* storedAfter;
    int saves;
};

TEST_F(MidiSetupTest, SelectOpensTheFirstPortOfTheStoredName) {
    // The open port is closed first in every case. "keyboard:out" opens index 1, its place among
    // the ports without "off". An unknown name is replaced by "off" and saved once, while a stored
    // "off" changes nothing and so saves nothing.
    const SelectCase inputCases[] = {
        {"unit:out", {"in close", "in open 0 as RtMidi Input"}, "unit:out", 0},
        {"keyboard:out", {"in close", "in open 1 as RtMidi Input"}, "keyboard:out", 0},
        {"off", {"in close"}, "off", 0},
        {"no input", {"in close"}, "off", 1},  // what an old settings file holds
        {"UNIT:OUT", {"in close"}, "off", 1},  // exact names only
    };
    setup.openMidiClients(clients(), someHandler());
    for (const SelectCase& c : inputCases) {
        settings.midiInDevice = c.stored;
        // The same set-up serves all rows, so the log and the save count must start afresh for
        // each.
        log.clear();
        saves = 0;
        // True even when the name is unknown and nothing opens, so the result does not tell
        // whether a port is open.
        EXPECT_TRUE(setup.selectMidiInput());
        EXPECT_EQ(log, c.expectedLog) << c.stored;
        EXPECT_EQ(settings.midiInDevice.view(), c.storedAfter) << c.stored;
        EXPECT_EQ(saves, c.saves) << c.stored;
    }
    settings.midiOutDevice = "unit:in";
    log.clear();
    EXPECT_TRUE(setup.selectMidiOutput());
    EXPECT_EQ(log, (Log{"out close", "out open 1 as RtMidi Output"}));
}

TEST_F(MidiSetupTest, ClosePortsRemovesTheHandlerBeforeClosing) {
    setup.openMidiClients(clients(), someHandler());
    log.clear();
    setup.closePorts();
    // The order matters: with the handler gone first, no incoming message can reach it while the
    // ports are being closed.
    EXPECT_EQ(log, (Log{"in handler removed", "in close", "out close"}));
    EXPECT_FALSE(input->handler_);
}

// Each row changes one field on a fresh copy, so a wrong answer points at that field. A new value
// must differ from the default, or a row expecting a difference would fail.
TEST(MidiSettingsUnchanged, ComparesTheFourMidiFieldsOnly) {
    const AppSettings atOpen;
    const struct {
        const char* name;
        void (*change)(AppSettings&);
        bool unchanged;
    } cases[] = {
        {"nothing", [](AppSettings&) {}, true},
        {"input device", [](AppSettings& s) { s.midiInDevice = "unit:out"; }, false},
        {"output device", [](AppSettings& s) { s.midiOutDevice = "unit:in"; }, false},
        {"input channel", [](AppSettings& s) { s.midiInChannel = 5; }, false},
        {"output channel", [](AppSettings& s) { s.midiOutChannel = 16; }, false},
        {"mode", [](AppSettings& s) { s.mode = "SYSEX"; }, true},
        {"audio device", [](AppSettings& s) { s.audioInDevice = "hw:1"; }, true},
    };
    for (const auto& c : cases) {
        AppSettings now = atOpen;
        c.change(now);
        EXPECT_EQ(midiSettingsUnchanged(now, atOpen), c.unchanged) << c.name;
    }
}

}  // namespace
}  // namespace tessivane
