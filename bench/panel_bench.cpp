// The panel's drawing cost: a full repaint (every control dirty, one frame
// tick) at GUI scale 1.0 and 2.0, with the real panel and a decoded screen.
#include <benchmark/benchmark.h>

#include "controller/tessivane_controller.h"
#include "gui/build_panel.h"
#include "platform/plug/igraphics.h"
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

void FullRepaint(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    testing::EventLog log;
    testing::FakeSerialPort port(log);
    testing::RecordingSleeper sleeper(log);
    testing::RecordingMessageBox box(log);
    AppSettings settings;
    ControllerDeps deps(port, settings, sleeper, box);
    deps.startWorkerThreads = false;
    deps.buildPanel = buildPanel;
    TessivaneController controller(std::move(deps));
    const auto dump = sampleDump();
    controller.decodeScreenDump(dump.data() + kDumpStartBytes);
    IGraphics& graphics = *controller.graphics();
    graphics.rescale(scale);
    for (auto _ : state) {
        graphics.markAllDirty();
        benchmark::DoNotOptimize(graphics.onFrameTick());
    }
    state.SetLabel(scale == 1.0 ? "scale 1.0" : "scale 2.0");
}
BENCHMARK(FullRepaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
