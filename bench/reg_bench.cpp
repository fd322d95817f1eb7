// `reg dump` of a 64-register map over TCP on loopback against 64 raw I2C reads of the same
// registers, measured side by side in the same run: what reading by name adds (the map's
// look-ups, decoding the fields, building the JSON) on top of the reads themselves.
// Starts a merako-sim from beside this executable.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "merako.h"

extern char** environ;

namespace {

// The simulator's device of 256 byte-wide stored registers (docs/simulator.md).
constexpr int kBus = 1;
constexpr uint32_t kSlave = 0x5D;
constexpr uint32_t kFirst = 0x40;
constexpr int kRegisters = 64;
constexpr char kDevice[] = "bench-regs";

std::string SimBinary()
{
    if (const char* bin = std::getenv("MERAKO_SIM_BIN"); bin && *bin)
        return bin;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "merako-sim";
}

// One merako-sim on loopback for the life of the run; its first line names the device.
class CSim {
public:
    CSim()
    {
        std::string binary = SimBinary();
        std::string listen = "--listen";
        std::string where = "127.0.0.1:0";
        char* argv[] = {binary.data(), listen.data(), where.data(), nullptr};
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        m_device = "tcp:" + line;
    }
    ~CSim()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Device() const { return m_device; }

private:
    pid_t m_pid = -1;
    std::string m_device;
};

CSim& Sim()
{
    static CSim sim;
    return sim;
}

// A map of 64 one-byte read-write registers with two fields each, one with named values, as a
// typical device map has; written to a file of its own and loaded as any map is.
class CMapFile {
public:
    CMapFile()
    {
        char name[] = "/tmp/merako-reg-bench-XXXXXX.yaml";
        const int fd = mkstemps(name, 5);
        if (fd < 0)
            return;
        close(fd);
        m_path = name;
        std::ofstream out(m_path);
        out << "devices:\n  - name: " << kDevice << "\n    bus: " << kBus
            << "\n    address: " << kSlave << "\n    register-size: 1\n    registers:\n";
        for (int i = 0; i < kRegisters; ++i) {
            out << "      - name: r" << i << "\n        address: " << (kFirst + i)
                << "\n        fields:\n"
                << "          - {name: mode, bits: \"7:6\", values: {0: off, 1: slow, 3: fast}}\n"
                << "          - {name: level, bits: \"3:0\"}\n";
        }
        if (!out)
            m_path.clear();
    }
    ~CMapFile()
    {
        if (!m_path.empty())
            std::remove(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The handle and the maps of one benchmark; each failure skips the benchmark with its cause.
class CSetup {
public:
    explicit CSetup(benchmark::State& state)
    {
        if (Sim().Device() == "tcp:") {
            state.SkipWithError("merako-sim did not start");
            return;
        }
        if (m_file.Path().empty()) {
            state.SkipWithError("cannot write the map file");
            return;
        }
        const char* paths[] = {m_file.Path().c_str()};
        if (merako_maps_load(paths, 1, &m_maps) != MERAKO_OK) {
            state.SkipWithError(merako_last_error());
            return;
        }
        if (merako_open(Sim().Device().c_str(), &m_handle) != MERAKO_OK) {
            state.SkipWithError(("cannot open " + Sim().Device()).c_str());
            return;
        }
        m_ready = true;
    }
    ~CSetup()
    {
        merako_close(m_handle);
        merako_maps_free(m_maps);
    }
    bool Ready() const { return m_ready; }
    bool Dump()
    {
        char* json = nullptr;
        const merako_status status = merako_reg_dump_json(m_handle, m_maps, kDevice, 0, &json);
        benchmark::DoNotOptimize(json);
        merako_free(json);
        return status == MERAKO_OK;
    }
    bool RawReads()
    {
        for (int i = 0; i < kRegisters; ++i) {
            uint8_t byte = 0;
            if (merako_i2c_read(m_handle, kBus, kSlave, kFirst + static_cast<uint32_t>(i), 1, &byte,
                                1, nullptr) != MERAKO_OK)
                return false;
            benchmark::DoNotOptimize(byte);
        }
        return true;
    }

private:
    CMapFile m_file;
    merako_maps* m_maps = nullptr;
    merako_t* m_handle = nullptr;
    bool m_ready = false;
};

void BM_RegDump64Tcp(benchmark::State& state)
{
    CSetup setup(state);
    if (!setup.Ready())
        return;
    for (auto _ : state) {
        if (!setup.Dump()) {
            state.SkipWithError("reg dump failed");
            break;
        }
    }
}

void BM_RawReads64Tcp(benchmark::State& state)
{
    CSetup setup(state);
    if (!setup.Ready())
        return;
    for (auto _ : state) {
        if (!setup.RawReads()) {
            state.SkipWithError("i2c read failed");
            break;
        }
    }
}

// The budget's figure: dumps and raw reads in alternating batches, so that whatever else the
// machine does at a moment falls on both alike; the order alternates too. Reported as the
// counter "ratio", the median of the batches' ratios, with the two times per 64 registers.
void BM_RegDumpOverRawReadsTcp(benchmark::State& state)
{
    constexpr int kBatch = 10;
    using Clock = std::chrono::steady_clock;
    CSetup setup(state);
    if (!setup.Ready())
        return;
    auto batch = [&](bool dump) {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!(dump ? setup.Dump() : setup.RawReads()))
                return Clock::duration::zero();
        return Clock::now() - start;
    };
    std::vector<double> ratios;
    std::vector<double> dumps;
    std::vector<double> raws;
    bool dumpFirst = true;
    for (auto _ : state) {
        Clock::duration dump;
        Clock::duration raw;
        if (dumpFirst) {
            dump = batch(true);
            raw = batch(false);
        } else {
            raw = batch(false);
            dump = batch(true);
        }
        dumpFirst = !dumpFirst;
        if (dump == Clock::duration::zero() || raw == Clock::duration::zero()) {
            state.SkipWithError("a read failed");
            break;
        }
        const double dumpUs = std::chrono::duration<double, std::micro>(dump).count() / kBatch;
        const double rawUs = std::chrono::duration<double, std::micro>(raw).count() / kBatch;
        ratios.push_back(dumpUs / rawUs);
        dumps.push_back(dumpUs);
        raws.push_back(rawUs);
    }
    if (ratios.empty())
        return;
    auto median = [](std::vector<double>& values) {
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    state.counters["ratio"] = median(ratios);
    state.counters["dump_us"] = median(dumps);
    state.counters["raw_us"] = median(raws);
}

} // namespace

BENCHMARK(BM_RegDump64Tcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawReads64Tcp)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RegDumpOverRawReadsTcp)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
