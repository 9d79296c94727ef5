// The panel's drawing cost at GUI scale 1.0 and 2.0, with the real panel and
// a decoded screen: a full repaint (every control dirty, one frame tick),
// which decodes the picture; one key's redraw, from the picture's packed
// patch; and the decoding alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_controller.h"
#include "controller/tessivane_controller.h"
#include "gui/load_bitmap.h"
#include "gui/panel.h"
#include "gui/panel_layout.h"
#include "platform/plug/igraphics.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"
#include "resources/embedded_resources.h"

namespace {

using namespace tessivane;
using tessivane::bench::BenchController;
using tessivane::bench::sampleDump;

// The panel at `scale`, with every control drawn once.
struct ScaledPanel {
    explicit ScaledPanel(double scale) : bench(true) {
        const auto dump = sampleDump();
        bench.controller->decodeScreenDump(dump.data() + kDumpStartBytes);
        // A scaled GUI draws into pixels of the scaled size.
        graphics().rescale(scale);
        graphics().resizeWindow(static_cast<int>(kGuiWidth * scale),
                                static_cast<int>(kGuiHeight * scale));
        graphics().onFrameTick();
        graphics().packPictures();
    }
    IGraphics& graphics() { return bench.panel->graphics(); }

    BenchController bench;
};

void FullRepaint(benchmark::State& state) {
    ScaledPanel panel(static_cast<double>(state.range(0)) / 10.0);
    for (auto _ : state) {
        panel.graphics().markAllDirty();
        benchmark::DoNotOptimize(panel.graphics().onFrameTick());
    }
    state.SetLabel(std::to_string(panel.graphics().backBuffer().width) + "x" +
                   std::to_string(panel.graphics().backBuffer().height));
}
BENCHMARK(FullRepaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void KeyRedraw(benchmark::State& state) {
    ScaledPanel panel(static_cast<double>(state.range(0)) / 10.0);
    IControl* key = panel.graphics().controlAt(kFirstKeyAreaControl);
    for (auto _ : state) {
        key->markDirty();
        benchmark::DoNotOptimize(panel.graphics().onFrameTick());
    }
}
BENCHMARK(KeyRedraw)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

// The part of a whole paint spent decoding the picture (1: H8000.png, 2: H8000@2x.png).
void PictureDecode(benchmark::State& state) {
    const int id = state.range(0) == 1 ? kPanelPictureResourceId : kPanelPicture2xResourceId;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodePngResource(id));
    }
}
BENCHMARK(PictureDecode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
