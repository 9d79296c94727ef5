// The one controller: the unit's keys as 40 parameters, the pending presses,
// the poll thread and the serial worker thread, and the operations that send
// key messages and screen requests.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>
#include <thread>

#include "controller/app_settings.h"
#include "controller/link_mode.h"
#include "controller/panel_targets.h"
#include "platform/message_box.h"
#include "platform/plug/iplug_base.h"
#include "platform/serial_port.h"
#include "platform/sleeper.h"
#include "platform/sysex_out.h"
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
inline constexpr int kPollIntervalMs = 30;
inline constexpr int kSerialPollIntervalMs = 10;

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
    ControllerDeps(SerialPort& port, const AppSettings& liveSettings, Sleeper& waits,
                   MessageBox& boxes)
        : serialPort(port), settings(liveSettings), sleeper(waits), messageBox(boxes) {}

    SerialPort& serialPort;
    const AppSettings& settings;  // live settings, read field by field
    Sleeper& sleeper;
    MessageBox& messageBox;
    SysexOut* sysexOut = nullptr;
    PanelBuilder buildPanel;            // empty: a panel without controls
    std::function<void()> pollHotKeys;  // empty: no hot-keys
    LinkMode linkMode = LinkMode::None;
    bool startWorkerThreads = true;  // tests drive the passes by hand
};

class TessivaneController : public IPlugBase {
  public:
    explicit TessivaneController(ControllerDeps deps);
    ~TessivaneController() override;

    // The process-wide controller: set by the constructor, cleared by the destructor.
    static TessivaneController* instance();

    void parameterChanged(int paramIndex) override;
    // The main window's graphics window has opened: sets the process-wide
    // reference if it is unset.
    void editorOpened();
    void processAudio(const double* const* inputs, double** outputs, int frameCount);

    // One key message; a word of 0 stands for the single key bit `keyIndex`.
    void sendKeys(int keyIndex, std::uint32_t keyStateWord);
    // The key message of a table key (its bit, or its two-bit word).
    void sendTableKey(int paramIndex);
    // Waits the screen request delay plus the extra delay and sends the
    // screen request; nothing while the screen-update switch is off.
    void requestScreen(int extraDelayMs);
    // Sends the first waiting press in service order and its refresh.
    void serviceNextPendingKey();
    // The key sequence that loads a program, on the calling thread.
    void runProgramChange(std::string_view typedNumber);

    // Decodes a dump from its header on (kDumpPayloadMinimum bytes readable)
    // and hands the image to the display.
    void decodeScreenDump(const std::uint8_t* payload);

    LinkMode linkMode() const { return linkMode_.load(); }
    void setLinkMode(LinkMode mode) { linkMode_.store(mode); }
    bool isScreenUpdateOn() const;
    bool isPending(int paramIndex) const { return pending_[paramIndex].load(); }
    const PanelIndices& panelIndices() const { return panel_; }
    SerialPort& serialPort() const { return port_; }
    MessageBox& messageBox() const { return messageBox_; }
    Sleeper& sleeper() const { return sleeper_; }

    // One pass of each worker loop, without its sleep (the threads run these).
    void pollPass();
    void serialWorkerPass();
    // One transfer of bytes from the port: progress, then decode or a retry.
    void receiveSerialDump();

  private:
    void pollThreadMain();
    void serialThreadMain();
    bool refreshFollows(const KeyInfo& key) const;
    void showMessage(const char* text);
    ProgressTarget* progressBar() const;
    ScreenImageTarget* screenDisplay() const;
    void setProgress(int percent);

    SerialPort& port_;
    const AppSettings& settings_;
    Sleeper& sleeper_;
    MessageBox& messageBox_;
    std::function<void()> pollHotKeys_;
    PanelIndices panel_;
    std::atomic<LinkMode> linkMode_;
    std::atomic<bool> stop_{false};
    std::array<std::atomic<std::uint8_t>, kParameterCount> pending_{};
    std::thread pollThread_;
    std::thread serialThread_;
};

}  // namespace tessivane
