// What the traffic log costs the threads that talk to the unit: the meaning of
// a transfer, and the report of a key message to a log writing to a file. A
// press pays only for the second; the file's own write happens on the log's
// writer thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "controller/traffic_log_file.h"
#include "protocol/messages.h"
#include "protocol/traffic_meaning.h"

namespace {

using namespace tessivane;

std::vector<std::uint8_t> dumpTransfer(std::size_t garbageBefore) {
    std::vector<std::uint8_t> bytes(garbageBefore + kDumpLength, 0x05);
    bytes[garbageBefore] = kSysexStart;
    bytes[garbageBefore + 4] = kScreenDumpCode;
    bytes.back() = kSysexEnd;
    return bytes;
}

void DescribeReceivedDump(benchmark::State& state) {
    const auto transfer = dumpTransfer(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto parts = describeReceived(transfer, TransferLink::Serial);
        benchmark::DoNotOptimize(parts);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * transfer.size()));
}
BENCHMARK(DescribeReceivedDump)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The caller's side of one line: meaning, time stamp and queueing. /dev/null
// keeps the writer ahead, so the queue never fills.
void ReportKeyMessage(benchmark::State& state) {
    auto opened = TrafficLogFile::open("/dev/null");
    if (!opened.log) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    const KeyMessage message = buildKeyMessage(0xF7FFFFFF);
    std::int64_t sinceFlush = 0;
    for (auto _ : state) {
        opened.log->sent(message);
        if (++sinceFlush == 1024) {
            state.PauseTiming();
            opened.log->flush();
            state.ResumeTiming();
            sinceFlush = 0;
        }
    }
}
BENCHMARK(ReportKeyMessage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
