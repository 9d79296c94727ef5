// How long a received dump takes to become the image on the mirrored LCD.
// A frame is 8 ms; the decode runs on the receiving thread once per dump.
#include <benchmark/benchmark.h>

#include "bench/bench_controller.h"
#include "controller/tessivane_controller.h"
#include "protocol/messages.h"
#include "protocol/screen_dump.h"

namespace {

using namespace tessivane;
using tessivane::bench::BenchController;
using tessivane::bench::sampleDump;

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
    BenchController bench(withPanel);
    TessivaneController& controller = *bench.controller;
    const auto dump = sampleDump();
    for (auto _ : state) {
        controller.decodeScreenDump(dump.data() + kDumpStartBytes);
    }
    state.SetLabel(withPanel ? "decode+image+install+scale" : "decode+image");
}
BENCHMARK(DecodeScreenDump)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
