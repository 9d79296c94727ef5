// The serial worker's receive path on bytes from the port, arriving in the
// chunks the input chooses. Whatever the chunking, every byte reaches the
// traffic log once, in order, in transfers no longer than the reader may hold,
// and a single whole dump alone on the line decodes once, to the image the
// protocol decoder gives it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "controller/tessivane_controller.h"
#include "controller/traffic_log.h"
#include "controller/user_messages.h"
#include "platform/message_box.h"
#include "protocol/dump_stream_reader.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fakes.h"

namespace tessivane::fuzz {
namespace {

// The display, message box and log keep only what one input needs: the
// controller is made once per process, so nothing may pile up from input to
// input.
class LastImageDisplay : public ScreenImageTarget {
  public:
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

// Compares each transfer with the input's data where the last one left off,
// keeping no bytes of its own.
class CheckingTrafficLog : public TrafficLog {
  public:
    void link(std::string_view) override {}
    void sent(std::span<const std::uint8_t>) override {}
    void received(std::span<const std::uint8_t> transfer, TransferLink) override {
        check(!transfer.empty(), "an empty transfer was logged");
        check(transfer.size() <= DumpStreamReader::kHeldLimit,
              "a transfer longer than the reader may hold was logged");
        check(logged + transfer.size() <= data.size() &&
                  std::equal(transfer.begin(), transfer.end(), data.begin() + logged),
              "the logged transfers are not the bytes received, in order");
        logged += transfer.size();
    }
    std::span<const std::uint8_t> data;
    std::size_t logged = 0;
};

struct Rig {
    Rig() {
        port.setOpenState(true);
        ControllerDeps deps{port, settings, clock, messageBox};
        deps.targets.screen = &display;
        deps.trafficLog = &traffic;
        deps.linkMode = LinkMode::Serial;
        deps.startWorkerThreads = false;
        controller = std::make_unique<TessivaneController>(std::move(deps));
    }
    void reset(std::span<const std::uint8_t> data) {
        log.clear();
        display.last.reset();
        display.installs = 0;
        messageBox.last.clear();
        messageBox.shown = 0;
        traffic.data = data;
        traffic.logged = 0;
    }

    testing::EventLog log;
    testing::FakeSerialPort port{log};
    testing::ManualClock clock{log};
    LastTextMessageBox messageBox;
    AppSettings settings;
    LastImageDisplay display;
    CheckingTrafficLog traffic;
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
        check(rig.display.installs == 0, "a dump with an unusable header installed an image");
        check(rig.messageBox.shown == 1 && rig.messageBox.last == kUnexpectedScreenData,
              "a dump with an unusable header was not refused once");
        return;
    }
    check(rig.display.installs == 1, "a lone whole dump was not installed exactly once");
    check(rig.messageBox.shown == 0, "a lone usable dump raised a message");
    const ScreenImage& image = *rig.display.last;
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
    const fuzz::Chunked chunked = fuzz::splitIntoPieces(input, size);
    rig.reset(chunked.data);
    for (const auto& piece : chunked.pieces) {
        rig.port.queueIncoming(testing::Bytes(piece.begin(), piece.end()));
    }
    // A pass reads what one read of the port gives, at most what the reader
    // may hold. The bound only keeps a change of that from looping.
    const std::size_t passes = chunked.pieces.size() + size / DumpStreamReader::kHeldLimit + 1;
    for (std::size_t pass = 0; pass < passes && rig.port.available() > 0; ++pass) {
        rig.controller->serialWorkerPass();
    }
    fuzz::check(rig.port.available() == 0, "bytes were left unread on the line");
    // Nothing waiting: the line has gone quiet, and what is held is logged.
    rig.controller->serialWorkerPass();
    fuzz::check(rig.traffic.logged == chunked.data.size(),
                "bytes received never reached the traffic log");

    if (fuzz::isLoneWholeDump(chunked.data)) {
        fuzz::checkLoneDump(chunked.data, rig);
    }
    return 0;
}
