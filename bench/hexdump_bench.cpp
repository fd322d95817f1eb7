// The hex dump's budgets: 16 MiB formatted in at most 60 ms; shown in the view and painted,
// 16 MiB in at most 20 ms and 178,956,970 bytes in at most 150 ms; one typed character in a
// 16 MiB dump at most 5 ms; Select All and Copy of 1 MiB at most 150 ms. Run from a release
// build:
//   cmake --preset release && cmake --build build-release --target hexdump_bench
//   build-release/bin/hexdump_bench --benchmark_repetitions=5 --benchmark_format=json
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "views/qt/HexEdit.h"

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

// The dump as the operator gets it: the view given the bytes and painted once, at the size of
// the Memory page's view, dump after dump. The view copies the bytes and formats only the
// lines in sight, so the cost is that copy whatever the size.
void BM_ShowHexDump(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    views::CHEXEdit view;
    view.resize(565, 330);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        view.repaint();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShowHexDump)
    ->Arg(1 << 10)
    ->Arg(16 << 20)
    ->Arg(views::kMaxHexDumpBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same into a view that never showed a dump, as the first "Read mem (Dump)" after the
// panel starts: the copy goes into fresh memory.
void BM_ShowHexDumpIntoNewView(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<views::CHEXEdit>();
        view->resize(565, 330);
        view->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        view->ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
        view->repaint();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShowHexDumpIntoNewView)
    ->Arg(16 << 20)
    ->Arg(views::kMaxHexDumpBytes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One character typed into the middle of a 16 MiB dump and painted: an edit costs what was
// typed, not the size of the dump.
void BM_TypeCharacterInto16MiBDump(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(16u << 20);
    views::CHEXEdit view;
    view.resize(565, 330);
    view.show();
    view.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    view.SetCaret({1 << 20, 20});
    view.setFocus();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&view, &press);
        view.repaint();
    }
}
BENCHMARK(BM_TypeCharacterInto16MiBDump)->Unit(benchmark::kMillisecond)->UseRealTime();

// Select All and Copy of a 1 MiB dump with the keys: the whole text made and put on the
// clipboard.
void BM_SelectAllCopy1MiB(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = Bytes(1 << 20);
    views::CHEXEdit view;
    view.resize(565, 330);
    view.show();
    view.ShowHexDump(bytes.data(), static_cast<uint32_t>(bytes.size()));
    view.setFocus();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.SetCaret({});
        QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(&view, &selectAll);
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&view, &copy);
        view.repaint();
    }
    if (QGuiApplication::clipboard()->text().size() != views::HexDumpLength(1 << 20))
        state.SkipWithError("the clipboard does not hold the whole dump");
}
BENCHMARK(BM_SelectAllCopy1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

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
