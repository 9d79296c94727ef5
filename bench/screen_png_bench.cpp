// What Save Screen As... and Copy Screen cost at each scale: the enlargement
// alone, with the PNG encoding, and the whole save with its synced write.
// They run on the GUI thread once per command, so a few milliseconds are
// well below anything a user would notice.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gui/screen_png.h"
#include "platform/plug/enlarge_nearest.h"
#include "platform/plug/png_codec.h"

namespace {

using namespace tessivane;

// Text-like detail: runs of white and black in every row, as the LCD shows.
Bitmap sampleScreen() {
    Bitmap screen(240, 64);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            screen.at(x, y) = ((x / 3 + y / 5) * 7) % 5 < 2 ? kOpaqueWhite : kOpaqueBlack;
        }
    }
    return screen;
}

void EnlargeScreen(benchmark::State& state) {
    const Bitmap screen = sampleScreen();
    for (auto _ : state) {
        Bitmap enlarged = enlargeNearest(screen, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(enlarged);
    }
}
BENCHMARK(EnlargeScreen)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

void EnlargeAndEncodePng(benchmark::State& state) {
    const Bitmap screen = sampleScreen();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto png = encodePng(enlargeNearest(screen, static_cast<int>(state.range(0))));
        bytes = png.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(EnlargeAndEncodePng)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

// Includes the fsync of the file and of its folder, so the disk shows here.
void SaveScreenPng(benchmark::State& state) {
    const Bitmap screen = sampleScreen();
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tessivane-bench-" + std::to_string(::getpid()) + ".png");
    for (auto _ : state) {
        const std::error_code error = saveScreenPng(screen, static_cast<int>(state.range(0)), path);
        if (error) {
            state.SkipWithError(error.message().c_str());
            break;
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(SaveScreenPng)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
