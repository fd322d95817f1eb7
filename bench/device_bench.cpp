// The device link's own costs: reading the longest answer there is. (The round trips through
// the device library are measured in wire_bench.)
#include <benchmark/benchmark.h>

#include <string>

#include "core/NumberRule.h"

static void BM_ParseAnswerValues_Full(benchmark::State& state)
{
    // The longest answer there is: 1,023 bytes of values.
    std::string answer = "OK";
    while (answer.size() + 4 <= 1021)
        answer += ",255";
    answer += "\r\n";
    for (auto _ : state) {
        auto values = core::ParseAnswerValues(answer);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(answer.size()));
}
BENCHMARK(BM_ParseAnswerValues_Full);

BENCHMARK_MAIN();
