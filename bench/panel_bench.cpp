// The panel's drawing cost: a full repaint (every control dirty, one frame
// tick) at GUI scale 1.0 and 2.0, with the real panel and a decoded screen.
#include <benchmark/benchmark.h>

#include <string>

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
    // A scaled GUI draws into a back buffer of the scaled size.
    graphics.rescale(scale);
    graphics.resizeWindow(static_cast<int>(397 * scale), static_cast<int>(440 * scale));
    for (auto _ : state) {
        graphics.markAllDirty();
        benchmark::DoNotOptimize(graphics.onFrameTick());
    }
    state.SetLabel(std::to_string(graphics.backBuffer().width) + "x" +
                   std::to_string(graphics.backBuffer().height));
}
BENCHMARK(FullRepaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
