// libmerako over a maker's device library ("lib:PATH"): what our layer adds to each call above
// calling the library's own function, and the peak memory a 32 MiB read through it adds. The
// maker's library is the stand-in, built for the benchmarks with a 32 MiB memory buffer.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#include <merako.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifndef MERAKO_BENCH_MAKER
#error "MERAKO_BENCH_MAKER names the stand-in maker's library"
#endif

namespace {

constexpr uint32_t kMemory = 32u * 1024u * 1024u;
// The stand-in's PHY and a register of it that never changes (its status).
constexpr int kPhy = 3;
constexpr int kRegister = 1;
constexpr uint16_t kPhyStatus = 0x782D;
// What merako_mdio_read(h, kPhy, kRegister) sends, byte for byte.
constexpr const char* kCommand = "mdio read 3,1\r\n";

using SendCommand = int32_t (*)(const char*, char*, int32_t);

// The maker's library as a program of the maker's would call it: loaded by path, the function
// found by name. The system hands back the one copy libmerako loads too (same file), so both
// drive the same adapter.
class CMakerLibrary {
public:
    CMakerLibrary() : m_handle(dlopen(MERAKO_BENCH_MAKER, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle)
            m_send = reinterpret_cast<SendCommand>(dlsym(m_handle, "MERAKO_SendCommand"));
    }
    ~CMakerLibrary()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    CMakerLibrary(const CMakerLibrary&) = delete;
    CMakerLibrary& operator=(const CMakerLibrary&) = delete;

    bool Ready() const { return m_send != nullptr; }
    // The PHY register as the library answers it, or -1 when the call or its answer failed.
    long Read(char (&answer)[1024]) const
    {
        if (m_send(kCommand, answer, sizeof answer) != 1 || std::strncmp(answer, "OK,", 3) != 0)
            return -1;
        return std::strtol(answer + 3, nullptr, 0);
    }

private:
    void* m_handle;
    SendCommand m_send = nullptr;
};

merako_t* OpenThroughLibmerako(benchmark::State& state)
{
    merako_t* h = nullptr;
    if (merako_open("lib:" MERAKO_BENCH_MAKER, &h) != MERAKO_OK) {
        state.SkipWithError(("lib: open failed: " + std::string(merako_last_error())).c_str());
        return nullptr;
    }
    return h;
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// merako_mdio_read over lib: against the library's MERAKO_SendCommand with the same command,
// in alternating batches of one process (the order alternates too), so that both see the same
// machine: the figure is the median of the batches' differences per call.
void BM_LibCallAddedSideBySide(benchmark::State& state)
{
    constexpr int kBatch = 2000;
    using Clock = std::chrono::steady_clock;
    CMakerLibrary direct;
    if (!direct.Ready()) {
        state.SkipWithError(("cannot load the stand-in: " + std::string(dlerror())).c_str());
        return;
    }
    char answer[1024];
    // Before libmerako opens the adapter, the library refuses: a call that works afterwards
    // is then proof that both callers reach one copy of it.
    if (direct.Read(answer) != -1) {
        state.SkipWithError("the stand-in answered before its adapter was opened");
        return;
    }
    merako_t* h = OpenThroughLibmerako(state);
    if (!h)
        return;
    uint16_t value = 0;
    if (direct.Read(answer) != kPhyStatus ||
        merako_mdio_read(h, kPhy, kRegister, &value) != MERAKO_OK || value != kPhyStatus) {
        state.SkipWithError("the PHY's status register reads wrong, directly or through lib:");
        merako_close(h);
        return;
    }
    auto ours = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (merako_mdio_read(h, kPhy, kRegister, &value) != MERAKO_OK)
                return Clock::duration::zero();
        return Clock::now() - start;
    };
    auto theirs = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (direct.Read(answer) != kPhyStatus)
                return Clock::duration::zero();
        return Clock::now() - start;
    };
    auto perCallUs = [](Clock::duration batch) {
        return std::chrono::duration<double, std::micro>(batch).count() / kBatch;
    };
    std::vector<double> added, oursUs, directUs;
    bool oursFirst = true;
    for (auto _ : state) {
        Clock::duration a;
        Clock::duration b;
        if (oursFirst) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        oursFirst = !oursFirst;
        if (a == Clock::duration::zero() || b == Clock::duration::zero()) {
            state.SkipWithError("a call failed");
            break;
        }
        oursUs.push_back(perCallUs(a));
        directUs.push_back(perCallUs(b));
        added.push_back(perCallUs(a) - perCallUs(b));
    }
    merako_close(h);
    if (added.empty())
        return;
    state.counters["added_us"] = Median(added);
    state.counters["ours_us"] = Median(oursUs);
    state.counters["direct_us"] = Median(directUs);
}
BENCHMARK(BM_LibCallAddedSideBySide)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

// A line of /proc/self/status in MiB ("VmRSS", "VmHWM"), or -1.
double StatusMiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    double mib = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            mib = std::strtod(line + length + 1, nullptr) / 1024.0;
            break;
        }
    }
    std::fclose(status);
    return mib;
}

// Starts the process's peak resident memory afresh from what it holds now.
bool ResetPeak()
{
    FILE* clear = std::fopen("/proc/self/clear_refs", "w");
    if (!clear)
        return false;
    const bool written = std::fputs("5", clear) >= 0;
    return std::fclose(clear) == 0 && written;
}

uint8_t Pattern(uint32_t i)
{
    return static_cast<uint8_t>((i * 7u) ^ (i >> 13));
}

// How far a 32 MiB merako_mem_read from offset 0 over lib: lifts the peak resident memory
// above what the process held before it, the caller's 32 MiB for the bytes included. The
// adapter's memory is the stand-in's, which lives in this process: it is filled and resident
// before, as a device's memory would be on the device, so that it is no part of the figure.
// Run in a process of its own.
void BM_LibRead32MiBPeakAdded(benchmark::State& state)
{
    merako_t* h = OpenThroughLibmerako(state);
    if (!h)
        return;
    {
        std::vector<uint8_t> source(kMemory);
        for (uint32_t i = 0; i < kMemory; ++i)
            source[i] = Pattern(i);
        if (merako_mem_write(h, 0, source.data(), kMemory) != MERAKO_OK) {
            state.SkipWithError(("lib: mem_write failed: " + std::string(merako_error(h))).c_str());
            merako_close(h);
            return;
        }
    }
    malloc_trim(0);
    if (!ResetPeak()) {
        state.SkipWithError("cannot reset the peak through /proc/self/clear_refs");
        merako_close(h);
        return;
    }
    const double before = StatusMiB("VmRSS");
    double after = 0;
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[kMemory]);
        const merako_status status = merako_mem_read(h, 0, out.get(), kMemory);
        after = StatusMiB("VmHWM");
        if (status != MERAKO_OK) {
            state.SkipWithError(("lib: mem_read failed: " + std::string(merako_error(h))).c_str());
            break;
        }
        for (uint32_t i = 0; i < kMemory; ++i) {
            if (out[i] != Pattern(i)) {
                state.SkipWithError("lib: mem_read returned other bytes than were written");
                break;
            }
        }
    }
    merako_close(h);
    if (before < 0 || after < 0) {
        state.SkipWithError("cannot read /proc/self/status");
        return;
    }
    state.counters["peak_added_mib"] = after - before;
}
BENCHMARK(BM_LibRead32MiBPeakAdded)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
