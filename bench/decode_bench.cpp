// How long a received dump takes to become the image on the mirrored LCD.
// A frame is 8 ms; the decode runs on the receiving thread once per dump.
#include <benchmark/benchmark.h>

#include "controller/tessivane_controller.h"
#include "gui/build_panel.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "tests/support/fakes.h"

namespace {

using namespace tessivane;

std::vector<std::uint8_t> sampleDump() {
    MonoBitmap screen{kLcdWidth, kLcdHeight, std::vector<std::uint8_t>(kDumpBitmapBytes)};
    for (std::size_t i = 0; i < screen.bytes.size(); ++i) {
        screen.bytes[i] = static_cast<std::uint8_t>(i * 37);
    }
    return buildScreenDump(screen);
}

void DecodePayload(benchmark::State& state) {
    const auto dump = sampleDump();
    for (auto _ : state) {
        auto bitmap = decodeDumpPayload(dump.data() + kDumpStartBytes);
        benchmark::DoNotOptimize(bitmap);
    }
}
BENCHMARK(DecodePayload)->Unit(benchmark::kMicrosecond);

// decode + 32-bit image (+ install and rescale to 392 x 98 with the real panel)
void DecodeScreenDump(benchmark::State& state) {
    const bool withPanel = state.range(0) != 0;
    testing::EventLog log;
    testing::FakeSerialPort port(log);
    testing::RecordingSleeper sleeper(log);
    testing::RecordingMessageBox box(log);
    AppSettings settings;
    ControllerDeps deps(port, settings, sleeper, box);
    deps.startWorkerThreads = false;
    if (withPanel) {
        deps.buildPanel = buildPanel;
    }
    TessivaneController controller(std::move(deps));
    const auto dump = sampleDump();
    for (auto _ : state) {
        controller.decodeScreenDump(dump.data() + kDumpStartBytes);
    }
    state.SetLabel(withPanel ? "decode+image+install+scale" : "decode+image");
}
BENCHMARK(DecodeScreenDump)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
