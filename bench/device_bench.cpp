// The device link's own costs: reading an answer, and a command round trip through the device
// library with the simulated adapter inside the process.
#include <benchmark/benchmark.h>

#include <string>

#include "device/NumberRule.h"
#include "merakolib.h"

static void BM_ParseAnswerValues_Full(benchmark::State& state)
{
    // The longest answer there is: 1,023 bytes of values.
    std::string answer = "OK";
    while (answer.size() + 4 <= 1021)
        answer += ",255";
    answer += "\r\n";
    for (auto _ : state) {
        auto values = device::ParseAnswerValues(answer);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_ParseAnswerValues_Full);

static void BM_RoundTrip_InProcess(benchmark::State& state)
{
    if (MERAKO_OpenDevice() == 0) {
        state.SkipWithError("no simulated adapter (MERAKO_DEVICE must be unset or sim)");
        return;
    }
    char answer[1024];
    for (auto _ : state) {
        const int32_t result = MERAKO_SendCommand("i2c read 1,0x5d,1\r\n", answer, sizeof answer);
        benchmark::DoNotOptimize(result);
    }
    MERAKO_CloseDevice();
}
BENCHMARK(BM_RoundTrip_InProcess);

BENCHMARK_MAIN();
