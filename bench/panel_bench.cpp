// The panel's drawing cost: a full repaint (every control dirty, one frame
// tick) at GUI scale 1.0 and 2.0, with the real panel and a decoded screen;
// and, painting into pixels the host keeps, a whole paint (which decodes the
// picture) and one key's redraw (from the picture's packed patch).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// The host's pixels for a panel painted directly at `scale`.
struct DirectPanel {
    explicit DirectPanel(double scale) : bench(true) {
        IGraphics& graphics = bench.panel->graphics();
        graphics.paintDirectly();
        graphics.rescale(scale);
        graphics.resizeWindow(static_cast<int>(kGuiWidth * scale),
                              static_cast<int>(kGuiHeight * scale));
        pixels = Bitmap(graphics.width(), graphics.height());
        whole = {{0, 0, graphics.width(), graphics.height()}};
        graphics.onFrameTick();
        paint(whole);
        graphics.packPictures();
    }
    void paint(const std::vector<IRect>& areas) {
        bench.panel->graphics().paintInto(
            {pixels.pixels.data(), pixels.width, pixels.height, pixels.width * 4}, areas);
    }

    BenchController bench;
    Bitmap pixels;
    std::vector<IRect> whole;
};

void DirectWholePaint(benchmark::State& state) {
    DirectPanel panel(static_cast<double>(state.range(0)) / 10.0);
    for (auto _ : state) {
        panel.paint(panel.whole);
    }
}
BENCHMARK(DirectWholePaint)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void DirectKeyRedraw(benchmark::State& state) {
    DirectPanel panel(static_cast<double>(state.range(0)) / 10.0);
    IControl* key = panel.bench.panel->graphics().controlAt(kFirstKeyAreaControl);
    for (auto _ : state) {
        key->markDirty();
        panel.bench.panel->graphics().onFrameTick();
        panel.paint(panel.bench.panel->graphics().dirtyRects());
    }
}
BENCHMARK(DirectKeyRedraw)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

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
