// Opening and closing the simulated adapter inside the process, as every `merako --device sim`
// command and every panel start does: the adapter and its device models are made afresh at
// each open, as a real adapter is after power-up.
#include <benchmark/benchmark.h>

#include "merako.h"

static void BM_OpenCloseInProcessSim(benchmark::State& state)
{
    for (auto _ : state) {
        merako_t* handle = nullptr;
        if (merako_open("sim", &handle) != MERAKO_OK) {
            state.SkipWithError("merako_open(\"sim\") failed");
            break;
        }
        merako_close(handle);
    }
}
BENCHMARK(BM_OpenCloseInProcessSim)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
