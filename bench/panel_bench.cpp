// The panel's drawing cost: a full repaint (every control dirty, one frame
// tick) at GUI scale 1.0 and 2.0, with the real panel and a decoded screen.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_controller.h"
#include "controller/tessivane_controller.h"
#include "gui/panel.h"
#include "gui/panel_layout.h"
#include "platform/plug/igraphics.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"

namespace {

using namespace tessivane;
using tessivane::bench::BenchController;
using tessivane::bench::sampleDump;

void FullRepaint(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    BenchController bench(true);
    const auto dump = sampleDump();
    bench.controller->decodeScreenDump(dump.data() + kDumpStartBytes);
    IGraphics& graphics = bench.panel->graphics();
    // A scaled GUI draws into a back buffer of the scaled size.
    graphics.rescale(scale);
    graphics.resizeWindow(static_cast<int>(kGuiWidth * scale),
                          static_cast<int>(kGuiHeight * scale));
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
