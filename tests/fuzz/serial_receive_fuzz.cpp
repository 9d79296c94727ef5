// The serial worker's receive path on bytes from the port, arriving in the
// chunks the input chooses. Whatever the chunking, a single whole dump alone
// on the line decodes once, to the image the protocol decoder gives it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controller/tessivane_controller.h"
#include "platform/message_box.h"
#include "platform/plug/icontrol.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fakes.h"

namespace tessivane::fuzz {
namespace {

// The display and message box keep only what one input needs: the controller
// is made once per process (its graphics are costly to build), so nothing
// may pile up from input to input.
class LastImageDisplay : public IControl, public ScreenImageTarget {
  public:
    LastImageDisplay() : IControl({3, 337, 395, 435}) {}
    bool exchangeBusy(bool busy) override { return busy_.exchange(busy); }
    void installImage(ScreenImage image) override {
        last = std::move(image);
        ++installs;
        busy_.store(false);
    }
    std::optional<ScreenImage> last;
    std::size_t installs = 0;

  private:
    std::atomic<bool> busy_{false};
};

class LastTextMessageBox : public MessageBox {
  public:
    void show(const std::string&, const std::string& text) override {
        last = text;
        ++shown;
    }
    std::string last;
    std::size_t shown = 0;
};

struct Rig {
    Rig() {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.buildPanel = [this](TessivaneController&, IGraphics& graphics) {
            auto control = std::make_unique<LastImageDisplay>();
            display = control.get();
            PanelIndices indices;
            indices.screenDisplay = graphics.attachControl(std::move(control));
            return indices;
        };
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = false;
        controller = std::make_unique<TessivaneController>(std::move(deps));
    }
    void reset() {
        log.clear();
        display->last.reset();
        display->installs = 0;
        messageBox.last.clear();
        messageBox.shown = 0;
    }

    testing::EventLog log;
    testing::FakeSerialPort port{log};
    testing::ManualClock clock{log};
    LastTextMessageBox messageBox;
    AppSettings settings;
    LastImageDisplay* display = nullptr;
    std::unique_ptr<TessivaneController> controller;
};

// Exactly one dump: its start at the first byte, F7 at its end, and no other
// start inside (a dump's data bytes are below 80 hex, so none can be).
bool isLoneWholeDump(std::span<const std::uint8_t> data) {
    return data.size() == kDumpLength && findFirstDumpStart(data) == 0 &&
           findLastDumpStart(data) == 0 && data.back() == kSysexEnd;
}

void checkLoneDump(std::span<const std::uint8_t> dump, const Rig& rig) {
    const std::optional<MonoBitmap> expected = decodeDumpPayload(dump.data() + kDumpStartBytes);
    if (!expected) {
        check(rig.display->installs == 0, "a dump with an unusable header installed an image");
        check(rig.messageBox.shown == 1 && rig.messageBox.last == kUnexpectedScreenData,
              "a dump with an unusable header was not refused once");
        return;
    }
    check(rig.display->installs == 1, "a lone whole dump was not installed exactly once");
    check(rig.messageBox.shown == 0, "a lone usable dump raised a message");
    const ScreenImage& image = *rig.display->last;
    check(image.width == static_cast<int>(expected->width) &&
              image.height == static_cast<int>(expected->height),
          "the installed image has another size than the dump's header");
    for (std::uint32_t y = 0; y < expected->height; ++y) {
        for (std::uint32_t x = 0; x < expected->width; ++x) {
            const std::uint32_t want = expected->isWhite(x, y) ? kOpaqueWhite : kOpaqueBlack;
            check(image.bitmap.at(static_cast<int>(x), static_cast<int>(y)) == want,
                  "the installed image differs from the decoded dump");
        }
    }
}

}  // namespace
}  // namespace tessivane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    using namespace tessivane;
    static fuzz::Rig rig;
    rig.reset();
    const fuzz::Chunked chunked = fuzz::splitIntoPieces(input, size);
    for (const auto& piece : chunked.pieces) {
        rig.port.queueIncoming(testing::Bytes(piece.begin(), piece.end()));
    }
    // A pass reads one transfer; the fake line never goes quiet between
    // queued chunks, so one pass normally takes all. The bound only keeps a
    // change of that from looping, and what is left is dropped.
    for (std::size_t pass = 0; pass <= chunked.pieces.size() && rig.port.available() > 0; ++pass) {
        rig.controller->serialWorkerPass();
    }
    fuzz::check(rig.port.available() == 0, "bytes were left unread on the line");

    if (fuzz::isLoneWholeDump(chunked.data)) {
        fuzz::checkLoneDump(chunked.data, rig);
    }
    return 0;
}
