// The link's figures of docs/performance.md: the command round trip in-process, and over TCP
// on loopback as a ratio to a bare loopback ping-pong of the same bytes, measured side by side
// in the same run; memory reads and writes of 32 MiB over TCP on loopback.
// The stream benchmarks start a merako-sim from beside this executable.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "merakolib.h"

extern char** environ;

namespace {

constexpr uint32_t kMemory = 32u * 1024u * 1024u;
constexpr char kCommand[] = "pll getfreq\r\n";

std::string SimBinary()
{
    if (const char* bin = std::getenv("MERAKO_SIM_BIN"); bin && *bin)
        return bin;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "merako-sim";
}

// One merako-sim for the life of the benchmark run; its first line names the device.
class CSim {
public:
    explicit CSim(std::vector<std::string> args, std::string prefix)
    {
        const std::string binary = SimBinary();
        args.insert(args.begin(), binary);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string quiet = "/dev/null";
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, quiet.c_str(), O_WRONLY, 0);
        if (posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(out[0]);
        m_device = prefix + line;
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

CSim& TcpSim()
{
    static CSim sim({"--listen", "127.0.0.1:0"}, "tcp:");
    return sim;
}

CSim& PtySim()
{
    static CSim sim({"--pty"}, "serial:");
    return sim;
}

bool Open(benchmark::State& state, const std::string& device)
{
    setenv("MERAKO_DEVICE", device.c_str(), 1);
    if (MERAKO_OpenDevice() != 1) {
        state.SkipWithError(("cannot open " + device).c_str());
        return false;
    }
    return true;
}

void RoundTrip(benchmark::State& state, const std::string& device)
{
    if (!Open(state, device))
        return;
    char answer[1024];
    for (auto _ : state) {
        if (MERAKO_SendCommand(kCommand, answer, sizeof answer) != 1) {
            state.SkipWithError("command failed");
            break;
        }
        benchmark::DoNotOptimize(answer);
    }
    MERAKO_CloseDevice();
}

void BM_CommandRoundTripInProcess(benchmark::State& state)
{
    RoundTrip(state, "sim");
}
void BM_CommandRoundTripTcp(benchmark::State& state)
{
    RoundTrip(state, TcpSim().Device());
}
void BM_CommandRoundTripSerialPty(benchmark::State& state)
{
    RoundTrip(state, PtySim().Device());
}

// The floor under the TCP round trip: the same bytes (a command frame with its 13 bytes out,
// its 14-byte answer back, each behind a 5-byte header and version 2's 2-byte tag) between two
// plain blocking sockets on loopback with TCP_NODELAY, the far end in a process of its own as
// merako-sim is; no framing, no time-outs, no simulator.
constexpr std::size_t kFrameHead = 5 + 2;
constexpr std::size_t kRequestBytes = kFrameHead + sizeof kCommand - 1;
constexpr std::size_t kReplyBytes = kFrameHead + 14; // "OK,100000000\r\n"

bool Exactly(int fd, char* buffer, std::size_t n, bool reading)
{
    while (n) {
        const ssize_t done = reading ? read(fd, buffer, n) : write(fd, buffer, n);
        if (done <= 0)
            return false;
        buffer += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// The bare ping-pong's two ends: a peer process that answers every request with a reply of
// the same size, and this end's socket.
class CPingPong {
public:
    CPingPong()
    {
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            close(listener);
            return;
        }
        const int one = 1;
        m_peer = fork();
        if (m_peer == 0) {
            const int fd = accept(listener, nullptr, nullptr);
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char request[kRequestBytes];
            char reply[kReplyBytes] = {};
            while (Exactly(fd, request, sizeof request, true) &&
                   Exactly(fd, reply, sizeof reply, false)) {
            }
            _exit(0);
        }
        close(listener);
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (m_peer < 0 ||
            connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~CPingPong()
    {
        if (m_fd >= 0)
            close(m_fd); // the peer reads the end and exits
        if (m_peer > 0)
            waitpid(m_peer, nullptr, 0);
    }
    bool Ready() const { return m_fd >= 0; }
    bool Exchange()
    {
        return Exactly(m_fd, m_request, sizeof m_request, false) &&
               Exactly(m_fd, m_reply, sizeof m_reply, true);
    }

private:
    pid_t m_peer = -1;
    int m_fd = -1;
    char m_request[kRequestBytes] = {};
    char m_reply[kReplyBytes] = {};
};

void BM_BarePingPongTcp(benchmark::State& state)
{
    CPingPong bare;
    if (!bare.Ready()) {
        state.SkipWithError("cannot set up a loopback ping-pong");
        return;
    }
    for (auto _ : state) {
        if (!bare.Exchange()) {
            state.SkipWithError("ping-pong broke");
            break;
        }
    }
}

// The budget's figure: the command round trip over TCP against the bare ping-pong, in
// alternating batches of each, so that whatever else the machine does at a moment (another
// process, a slower spell of a virtual CPU) falls on both alike; the two timings of a whole
// run each would take different spells. Reported as the counter "ratio": the median of the
// batches' ratios. The order alternates too, so that neither always runs first.
void BM_RoundTripOverPingPongTcp(benchmark::State& state)
{
    constexpr int kBatch = 250;
    using Clock = std::chrono::steady_clock;
    if (!Open(state, TcpSim().Device()))
        return;
    CPingPong bare;
    if (!bare.Ready()) {
        state.SkipWithError("cannot set up a loopback ping-pong");
        MERAKO_CloseDevice();
        return;
    }
    char answer[1024];
    auto commands = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (MERAKO_SendCommand(kCommand, answer, sizeof answer) != 1)
                return Clock::duration::zero();
        return Clock::now() - start;
    };
    auto pingPongs = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            if (!bare.Exchange())
                return Clock::duration::zero();
        return Clock::now() - start;
    };
    std::vector<double> ratios;
    bool commandsFirst = true;
    for (auto _ : state) {
        Clock::duration ours;
        Clock::duration floor;
        if (commandsFirst) {
            ours = commands();
            floor = pingPongs();
        } else {
            floor = pingPongs();
            ours = commands();
        }
        commandsFirst = !commandsFirst;
        if (ours == Clock::duration::zero() || floor == Clock::duration::zero()) {
            state.SkipWithError("a round trip failed");
            break;
        }
        ratios.push_back(std::chrono::duration<double>(ours).count() /
                         std::chrono::duration<double>(floor).count());
    }
    MERAKO_CloseDevice();
    if (ratios.empty())
        return;
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["ratio"] = *middle;
}

void Transfer(benchmark::State& state, const std::string& device, bool read)
{
    if (!Open(state, device))
        return;
    std::vector<unsigned char> memory(kMemory + 128, 0x5A);
    const auto count = static_cast<uint32_t>(state.range(0));
    // Warm up: the first transfer pays for touching fresh memory on both ends.
    (void)(read ? MERAKO_GetBuffer(memory.data(), count) : MERAKO_PutBuffer(memory.data(), count));
    for (auto _ : state) {
        const int32_t result =
            read ? MERAKO_GetBuffer(memory.data(), count) : MERAKO_PutBuffer(memory.data(), count);
        if (result != 1) {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * count);
    MERAKO_CloseDevice();
}

void BM_ReadMemoryTcp(benchmark::State& state)
{
    Transfer(state, TcpSim().Device(), true);
}
void BM_WriteMemoryTcp(benchmark::State& state)
{
    Transfer(state, TcpSim().Device(), false);
}
void BM_ReadMemoryInProcess(benchmark::State& state)
{
    Transfer(state, "sim", true);
}
void BM_ReadMemorySerialPty(benchmark::State& state)
{
    Transfer(state, PtySim().Device(), true);
}

} // namespace

BENCHMARK(BM_CommandRoundTripInProcess);
BENCHMARK(BM_CommandRoundTripTcp)->UseRealTime();
BENCHMARK(BM_BarePingPongTcp)->UseRealTime();
BENCHMARK(BM_RoundTripOverPingPongTcp)
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CommandRoundTripSerialPty)->UseRealTime();
BENCHMARK(BM_ReadMemoryInProcess)->Arg(kMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMemoryTcp)->Arg(kMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteMemoryTcp)->Arg(kMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadMemorySerialPty)->Arg(kMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
