// The hex dump's budgets: 16 MiB formatted in at most 60 ms, and a 1 MiB dump shown in the
// view, laid out and painted, in at most 400 ms. Run from a release build:
//   cmake --preset release && cmake --build build-release --target hexdump_bench
//   build-release/bin/hexdump_bench --benchmark_repetitions=5 --benchmark_format=json
#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

#include "views/HexEdit.h"

namespace {

// Bytes of every class, spread as in real memory contents.
std::vector<uint8_t> Bytes(std::size_t count)
{
    std::vector<uint8_t> bytes(count);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

void BM_FormatHexDump(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QString text = views::FormatHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatHexDump)
    ->Arg(1 << 10)
    ->Arg(1 << 20)
    ->Arg(16 << 20)
    ->Unit(benchmark::kMillisecond);

// The formatting alone, into a buffer that is already in memory: what FormatHexDump costs
// beyond the first touch of the fresh pages of its result.
void BM_FormatHexDumpTo(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    std::vector<char16_t> text(static_cast<std::size_t>(views::HexDumpLength(count)), u' ');
    for (auto _ : state) {
        views::FormatHexDumpTo(text.data(), bytes.data(), count);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatHexDumpTo)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// The dump as the operator gets it: text set, the view laid out and its visible part painted.
void BM_ShowHexDump(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    views::CHEXEdit view;
    view.resize(565, 330);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShowHexDump)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// 16 MiB is two million lines: measured once, it is for the record rather than a budget.
void BM_ShowHexDump16MiB(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(16u << 20);
    views::CHEXEdit view;
    view.resize(565, 330);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ShowHexDump16MiB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
