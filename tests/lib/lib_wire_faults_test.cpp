// Faults of the link, through the nine C functions over TCP and over a pseudo-terminal:
// merako-sim peers that are killed, stop answering, garble a frame, send a length over the
// limit or lie in their hello. Each failing call must fail within its bound, and the call
// after it must work again (the library reconnects and says hello by itself).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <new>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "merakolib.h"
#include "tests/lib/support/ScriptedPeer.h"
#include "tests/lib/support/SimProcess.h"
#include "wire/Frame.h"

// Watches the largest single allocation while armed, library included (its operator new
// calls resolve to this one): a hostile length field must not make the library allocate.
namespace {
std::atomic<bool> g_watchAllocations{false};
std::atomic<std::size_t> g_largestAllocation{0};
} // namespace

void* operator new(std::size_t size)
{
    if (g_watchAllocations.load(std::memory_order_relaxed)) {
        std::size_t seen = g_largestAllocation.load(std::memory_order_relaxed);
        while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
        }
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kMemory = 32u * 1024u * 1024u;
constexpr int32_t kAnswerSize = 1024;
// The library's reply time-out is 2 s. A failure that the link reports at once (closed,
// garbled) must come well before it; a silent peer must be given up on soon after it.
constexpr double kPromptly = 1.5;
constexpr double kTimeoutAtLeast = 1.9;
// The time-out and a margin for a loaded machine: a wait must end, not end on the dot.
constexpr double kTimeoutAtMost = 2.0 + 4.0;

enum class Transport { Tcp, Serial };

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

int32_t SendHello(double* took = nullptr)
{
    char answer[kAnswerSize] = {};
    const auto start = Clock::now();
    const int32_t result = MERAKO_SendCommand("hello\r\n", answer, kAnswerSize);
    if (took)
        *took = Seconds(Clock::now() - start);
    if (result == 1 && !std::strstr(answer, "OK"))
        return -1; // answered, but not the greeting
    return result;
}

class WireFaults : public testing::TestWithParam<Transport> {
protected:
    void SetUp() override
    {
        char dir[] = "/tmp/merako-faults-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
    }

    void TearDown() override
    {
        MERAKO_CloseDevice();
        m_sim.Kill();
        std::filesystem::remove_all(m_dir);
    }

    // Starts merako-sim with the given options; a restart keeps the port or the pty link,
    // so that the library finds the new peer where the old one was.
    void StartSim(std::vector<std::string> options = {})
    {
        bool started = false;
        if (GetParam() == Transport::Tcp) {
            started =
                m_sim.StartTcp(options, m_port.empty() ? "127.0.0.1:0" : "127.0.0.1:" + m_port);
            if (started)
                m_port = m_sim.Where().substr(m_sim.Where().rfind(':') + 1);
        } else {
            started = m_sim.StartPty(options, m_dir + "/tty");
        }
        ASSERT_TRUE(started) << m_sim.Error();
        setenv("MERAKO_DEVICE", m_sim.Device().c_str(), 1);
    }

    void OpenWith(std::vector<std::string> options)
    {
        ASSERT_NO_FATAL_FAILURE(StartSim(std::move(options)));
        ASSERT_EQ(MERAKO_OpenDevice(), 1);
    }

    // Kills the peer after delay, from another thread, while the test thread is in a call.
    std::thread KillAfter(std::chrono::milliseconds delay)
    {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            m_sim.Kill();
        });
    }

    bool Serial() const { return GetParam() == Transport::Serial; }

    merakotest::CSimProcess m_sim;
    std::string m_dir;
    std::string m_port;
};

TEST_P(WireFaults, PeerKilledDuringACommand)
{
    // Every reply comes 0.8 s late, so the command is surely under way at the kill.
    OpenWith({"--delay", "800"});
    std::thread killer = KillAfter(300ms);
    double took = 0;
    EXPECT_EQ(SendHello(&took), 0);
    killer.join();
    EXPECT_LT(took, kPromptly) << "a vanished peer must be noticed at once, not by time-out";

    ASSERT_NO_FATAL_FAILURE(StartSim());
    EXPECT_EQ(SendHello(), 1) << "the call after the failure must reconnect";
}

TEST_P(WireFaults, PeerKilledDuringA32MiBRead)
{
    // The peer sends half of the memory, then holds still until it is killed.
    OpenWith({"--half-after", "1"});
    std::vector<unsigned char> memory(kMemory);
    std::thread killer = KillAfter(700ms);
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), kMemory), 0);
    const double took = Seconds(Clock::now() - start);
    killer.join();
    EXPECT_LT(took, 0.7 + kPromptly);

    ASSERT_NO_FATAL_FAILURE(StartSim());
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), kMemory), 1);
}

TEST_P(WireFaults, PeerThatStopsAnswering)
{
    OpenWith({"--stall-after", "1"});
    double took = 0;
    EXPECT_EQ(SendHello(&took), 0);
    EXPECT_GE(took, kTimeoutAtLeast);
    EXPECT_LT(took, kTimeoutAtMost);
    EXPECT_EQ(SendHello(), 1);
}

TEST_P(WireFaults, PeerThatStopsHalfwayThroughARead)
{
    OpenWith({"--half-after", "1"});
    std::vector<unsigned char> memory(kMemory);
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), kMemory), 0);
    const double took = Seconds(Clock::now() - start);
    EXPECT_GE(took, kTimeoutAtLeast);
    // The half transfer itself takes a while on a pseudo-terminal, the more so under the
    // sanitizers on a loaded machine.
    EXPECT_LT(took, kTimeoutAtMost + (Serial() ? 24.0 : 0.0));
    std::vector<unsigned char> data(4096 + 128, 0x3C);
    EXPECT_EQ(MERAKO_PutBuffer(data.data(), 4096), 1);
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), kMemory), 1);
    EXPECT_EQ(memory[4095], 0x3C);
}

TEST_P(WireFaults, GarbledFrame)
{
    OpenWith({"--garble-after", "1"});
    double took = 0;
    EXPECT_EQ(SendHello(&took), 0);
    EXPECT_LT(took, kPromptly);
    EXPECT_EQ(SendHello(), 1);
}

TEST_P(WireFaults, LengthOverTheLimitIsRefusedWithoutAllocating)
{
    OpenWith({"--oversize-after", "1"});
    g_largestAllocation = 0;
    g_watchAllocations = true;
    double took = 0;
    const int32_t result = SendHello(&took);
    g_watchAllocations = false;
    EXPECT_EQ(result, 0);
    EXPECT_LT(took, kPromptly) << "the length field alone must give the error";
    EXPECT_LT(g_largestAllocation.load(), std::size_t{1} << 20)
        << "the library allocated for a length field of 0xFFFFFFFF";
    EXPECT_EQ(SendHello(), 1);
}

TEST_P(WireFaults, DataLengthOtherThanAskedIsRefused)
{
    OpenWith({"--oversize-after", "1"});
    std::vector<unsigned char> memory(4096, 0x11);
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), 4096), 0);
    EXPECT_LT(Seconds(Clock::now() - start), kPromptly);
    EXPECT_EQ(MERAKO_GetBuffer(memory.data(), 4096), 1);
}

TEST_P(WireFaults, DroppedConnection)
{
    OpenWith({"--drop-after", "1"});
    double took = 0;
    EXPECT_EQ(SendHello(&took), 0);
    // A socket tells at once; a serial line cannot, and the reply time-out ends the wait.
    EXPECT_LT(took, Serial() ? kTimeoutAtMost : kPromptly);
    EXPECT_EQ(SendHello(), 1);
}

TEST_P(WireFaults, FaultsInVoltageAndWriteCalls)
{
    // Frames: 1 hello, 2 V (dropped), 3 hello again, 4 V, 5 W (garbled K), 6 hello, 7 W.
    OpenWith({"--drop-after", "1", "--garble-after", "4"});
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_3V3(), 0);
    EXPECT_EQ(MERAKO_SetExternalPowerLevel_3V3(), 1);
    std::vector<unsigned char> data(64 + 128, 0x5A);
    EXPECT_EQ(MERAKO_PutBuffer(data.data(), 64), 0);
    EXPECT_EQ(MERAKO_PutBuffer(data.data(), 64), 1);
    std::vector<unsigned char> back(64);
    EXPECT_EQ(MERAKO_GetBuffer(back.data(), 64), 1);
    EXPECT_EQ(back[63], 0x5A);
}

TEST_P(WireFaults, SlowReplyWithinTheTimeOutIsWaitedFor)
{
    // Every reply, the hello's too, comes 1 s late: half the reply time-out, so that a loaded
    // machine still leaves a second to spare.
    OpenWith({"--delay", "1000"});
    double took = 0;
    EXPECT_EQ(SendHello(&took), 1);
    EXPECT_GE(took, 0.9);
}

TEST_P(WireFaults, WrongHelloFailsTheOpen)
{
    for (const char* hello : {"MERAKO/3 mem=1024", "MERAKO/1 mem=", "MERAKO/1 mem=-5",
                              "MERAKO/1 mem=99999999999", "HELLO"}) {
        SCOPED_TRACE(hello);
        ASSERT_NO_FATAL_FAILURE(StartSim({"--hello-reply", hello}));
        const auto start = Clock::now();
        EXPECT_EQ(MERAKO_OpenDevice(), 0);
        EXPECT_LT(Seconds(Clock::now() - start), kPromptly);
        EXPECT_EQ(SendHello(), 0) << "no call works after a failed open";
    }
}

TEST_P(WireFaults, PeerGoneBeforeOpenFailsTheOpen)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    m_sim.Kill();
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_OpenDevice(), 0);
    EXPECT_LT(Seconds(Clock::now() - start), kPromptly);
}

TEST_P(WireFaults, ReconnectFailsWhileThePeerIsAwayAndWorksWhenItIsBack)
{
    OpenWith({});
    m_sim.Kill();
    EXPECT_EQ(SendHello(), 0); // the broken connection
    EXPECT_EQ(SendHello(), 0); // the reconnect finds nobody
    ASSERT_NO_FATAL_FAILURE(StartSim());
    EXPECT_EQ(SendHello(), 1);
}

TEST_P(WireFaults, FirstCallAfterARestartWorks)
{
    OpenWith({});
    EXPECT_EQ(SendHello(), 1);
    m_sim.Kill();
    ASSERT_NO_FATAL_FAILURE(StartSim());
    // The library sees the old link closed before it sends anything, and reconnects.
    double took = 0;
    EXPECT_EQ(SendHello(&took), 1);
    EXPECT_LT(took, kPromptly);
}

TEST_P(WireFaults, ASecondHostIsTurnedAwayAtOnceAndTheFirstKeepsWorking)
{
    if (Serial())
        GTEST_SKIP() << "a serial line has one host by nature";
    OpenWith({});
    // Another program with the library opens the same adapter.
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        const auto start = Clock::now();
        const int32_t opened = MERAKO_OpenDevice();
        _exit(opened == 0 && Seconds(Clock::now() - start) < kPromptly ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second host's open must fail promptly";
    EXPECT_EQ(SendHello(), 1);
}

// What another host can leave on a serial line, and how quickly a host after it retries.
enum class Interruption {
    Noise,              // bytes that announce a 65,535-byte command
    KilledDuringWrite,  // a host killed in the middle of a 32 MiB write
    KilledDuringRead,   // a host killed in the middle of a 32 MiB read
    KilledWhileOpening, // noise, then hosts killed one after another before their open ended
};

// The longest a serial open may take: a reply time-out, and the time the adapter may need to
// give up on a frame that swallowed the hello. The margin is for a loaded machine.
constexpr double kSerialOpenBound = 2.0 + 2.0;
constexpr double kLoadMargin = 4.0;

// Waits (at most 30 s) for one byte on a pipe.
bool AwaitByte(int fd)
{
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return poll(&p, 1, 30000) == 1 && read(fd, &byte, 1) == 1;
}

// A host in another process: it opens the adapter, says so on the pipe, waits for the word
// "go" on the other pipe when asked to, and then makes the call.
pid_t StartHost(std::function<void()> call, int ready, int go = -1)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if (MERAKO_OpenDevice() != 1)
        _exit(1);
    (void)!write(ready, "r", 1);
    if (go >= 0 && !AwaitByte(go))
        _exit(1);
    call();
    _exit(0);
}

void Reap(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
}

class SerialRecovery : public testing::TestWithParam<Interruption> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sim.StartPty()) << m_sim.Error();
        setenv("MERAKO_DEVICE", m_sim.Device().c_str(), 1);
        ASSERT_EQ(pipe(m_ready), 0);
        ASSERT_EQ(pipe(m_go), 0);
    }
    void TearDown() override
    {
        MERAKO_CloseDevice();
        for (int fd : {m_ready[0], m_ready[1], m_go[0], m_go[1]})
            close(fd);
        m_sim.Kill();
    }

    void Interrupt(Interruption what)
    {
        std::vector<unsigned char> memory(kMemory + 128, 0xA5);
        switch (what) {
        case Interruption::Noise:
        case Interruption::KilledWhileOpening: {
            const int fd = open(m_sim.Where().c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(fd, 0);
            const uint8_t noise[] = {'C', 0xFF, 0xFF, 0x00, 0x00, 0x3C, 0x7E};
            ASSERT_EQ(write(fd, noise, sizeof noise), static_cast<ssize_t>(sizeof noise));
            close(fd);
            // A host's open flushes the line, and on a pseudo-terminal that also throws away
            // what the adapter has not read yet: give it time to take the noise in, as a real
            // adapter would have as it came.
            std::this_thread::sleep_for(300ms);
            if (what == Interruption::Noise)
                break;
            // Each host says hello into the broken frame and is killed while it waits for
            // the reply, well before the adapter can give up on the frame: every new hello
            // is one more byte of it. The next host comes at once.
            for (int i = 0; i < 3; ++i) {
                const pid_t host = fork();
                ASSERT_GE(host, 0);
                if (host == 0) {
                    MERAKO_OpenDevice();
                    _exit(0);
                }
                std::this_thread::sleep_for(500ms);
                kill(host, SIGKILL);
                Reap(host);
            }
            break;
        }
        case Interruption::KilledDuringWrite: {
            // The adapter is held still while the host writes, so the host is surely in the
            // middle of its 32 MiB when it dies: the line holds a few KiB of it.
            const pid_t host =
                StartHost([&] { MERAKO_PutBuffer(memory.data(), kMemory); }, m_ready[1], m_go[0]);
            ASSERT_GT(host, 0);
            ASSERT_TRUE(AwaitByte(m_ready[0]));
            kill(m_sim.Pid(), SIGSTOP);
            ASSERT_EQ(write(m_go[1], "g", 1), 1);
            std::this_thread::sleep_for(300ms);
            kill(host, SIGKILL);
            Reap(host);
            kill(m_sim.Pid(), SIGCONT);
            break;
        }
        case Interruption::KilledDuringRead: {
            // The host stops reading a moment into its 32 MiB read, then dies: the adapter is
            // left writing a reply nobody reads.
            const pid_t host =
                StartHost([&] { MERAKO_GetBuffer(memory.data(), kMemory); }, m_ready[1]);
            ASSERT_GT(host, 0);
            ASSERT_TRUE(AwaitByte(m_ready[0]));
            std::this_thread::sleep_for(20ms);
            kill(host, SIGSTOP);
            std::this_thread::sleep_for(300ms);
            kill(host, SIGKILL);
            Reap(host);
            break;
        }
        }
    }

    merakotest::CSimProcess m_sim;
    int m_ready[2] = {-1, -1};
    int m_go[2] = {-1, -1};
};

TEST_P(SerialRecovery, TheFirstOpenAfterItSucceedsAndSoDoTheNext)
{
    ASSERT_NO_FATAL_FAILURE(Interrupt(GetParam()));
    // Opens back to back, as a rig that runs merako in a loop makes them: each succeeds at
    // its first try, within one open's bound.
    for (int open = 0; open < 3; ++open) {
        SCOPED_TRACE("open " + std::to_string(open));
        const auto start = Clock::now();
        ASSERT_EQ(MERAKO_OpenDevice(), 1);
        EXPECT_LT(Seconds(Clock::now() - start), kSerialOpenBound + kLoadMargin);
        const std::string command = "echo recovered " + std::to_string(open);
        char answer[kAnswerSize] = {};
        EXPECT_EQ(MERAKO_SendCommand(command.c_str(), answer, kAnswerSize), 1);
        EXPECT_EQ(std::string(answer), "OK,recovered " + std::to_string(open) + "\r\n");
        MERAKO_CloseDevice();
    }
    // The memory is whole again: a full round trip on the recovered line.
    std::vector<unsigned char> out(64 * 1024 + 128, 0x3C);
    std::vector<unsigned char> back(64 * 1024);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    EXPECT_EQ(MERAKO_PutBuffer(out.data(), 64 * 1024), 1);
    EXPECT_EQ(MERAKO_GetBuffer(back.data(), 64 * 1024), 1);
    EXPECT_EQ(back[64 * 1024 - 1], 0x3C);
}

INSTANTIATE_TEST_SUITE_P(Interruptions, SerialRecovery,
                         testing::Values(Interruption::Noise, Interruption::KilledDuringWrite,
                                         Interruption::KilledDuringRead,
                                         Interruption::KilledWhileOpening),
                         [](const testing::TestParamInfo<Interruption>& info) {
                             switch (info.param) {
                             case Interruption::Noise:
                                 return "Noise";
                             case Interruption::KilledDuringWrite:
                                 return "KilledDuringA32MiBWrite";
                             case Interruption::KilledDuringRead:
                                 return "KilledDuringA32MiBRead";
                             case Interruption::KilledWhileOpening:
                                 return "HostsKilledWhileOpening";
                             }
                             return "";
                         });

// A host that asks for the whole memory and goes away after the first 64 KiB, as a panel
// killed or timed out in the middle of a dump does. The rest of that reply must not reach
// the next host: on a serial line its hello ends the reply.
TEST_P(WireFaults, AHostInterruptedDuringA32MiBReadLeavesNoStaleReplyBehind)
{
    ASSERT_NO_FATAL_FAILURE(StartSim());
    int fd = -1;
    if (Serial()) {
        fd = open(m_sim.Where().c_str(), O_RDWR | O_NOCTTY);
    } else {
        const std::string where = m_sim.Where();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port =
            htons(static_cast<uint16_t>(std::stoi(where.substr(where.rfind(':') + 1))));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        fd = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ASSERT_GE(fd, 0);
    auto request = wire::EncodeFrame(wire::FrameType::Hello, wire::kHelloRequest);
    uint8_t count[4];
    wire::PutU32(count, kMemory);
    wire::AppendFrame(request, wire::FrameType::Read, count);
    ASSERT_EQ(write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    std::size_t got = 0;
    std::vector<uint8_t> chunk(65536);
    while (got < 65536) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 3000), 0);
        const ssize_t n = read(fd, chunk.data(), chunk.size());
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    close(fd);

    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    int failed = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string command = "echo " + std::to_string(i);
        char answer[kAnswerSize] = {};
        if (MERAKO_SendCommand(command.c_str(), answer, kAnswerSize) != 1 ||
            answer != "OK," + std::to_string(i) + "\r\n")
            ++failed;
    }
    EXPECT_EQ(failed, 0) << "calls after the interrupted read";
}

INSTANTIATE_TEST_SUITE_P(Links, WireFaults, testing::Values(Transport::Tcp, Transport::Serial),
                         [](const testing::TestParamInfo<Transport>& info) {
                             return info.param == Transport::Tcp ? "Tcp" : "Serial";
                         });

// A socket connected to address ("HOST:PORT") that never says a word, or -1.
int IdleConnection(const std::string& where)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(where.substr(where.rfind(':') + 1))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(FairServer, AHostIsServedWhileIdleConnectionsFillEveryPlace)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    setenv("MERAKO_DEVICE", sim.Device().c_str(), 1);
    // A peer that keeps 80 connections open that never say hello, opening a new one for each
    // that the server closes, for as long as the test runs.
    std::atomic<bool> done{false};
    std::thread crowd([&] {
        std::vector<int> open;
        while (!done) {
            for (auto it = open.begin(); it != open.end();) {
                char byte = 0;
                if (recv(*it, &byte, 1, MSG_DONTWAIT) == 0) {
                    close(*it);
                    it = open.erase(it);
                } else {
                    ++it;
                }
            }
            while (open.size() < 80) {
                const int fd = IdleConnection(sim.Where());
                if (fd < 0)
                    break;
                open.push_back(fd);
            }
            std::this_thread::sleep_for(20ms);
        }
        for (int fd : open)
            close(fd);
    });
    std::this_thread::sleep_for(300ms);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("open " + std::to_string(i));
        const auto start = Clock::now();
        EXPECT_EQ(MERAKO_OpenDevice(), 1);
        EXPECT_LT(Seconds(Clock::now() - start), kTimeoutAtMost);
        EXPECT_EQ(SendHello(), 1);
        MERAKO_CloseDevice();
        std::this_thread::sleep_for(500ms);
    }
    done = true;
    crowd.join();
}

TEST(WireOpen, ConnectionRefusedFailsTheOpen)
{
    const int port = merakotest::FreeLoopbackPort();
    ASSERT_GT(port, 0);
    setenv("MERAKO_DEVICE", ("tcp:127.0.0.1:" + std::to_string(port)).c_str(), 1);
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_OpenDevice(), 0);
    EXPECT_LT(Seconds(Clock::now() - start), kPromptly);
    EXPECT_EQ(SendHello(), 0);
}

TEST(WireOpen, MissingSerialPortFailsTheOpen)
{
    setenv("MERAKO_DEVICE", "serial:/dev/merako-no-such-port", 1);
    EXPECT_EQ(MERAKO_OpenDevice(), 0);
}

using merakotest::CScriptedPeer;

TEST(WireTimeOut, ATrickledReplyIsCutAtTheCallDeadline)
{
    // A byte every 100 ms re-arms the reply time-out for 20 s; the call's own deadline (2 s
    // and its payload at 1 MiB/s) ends it all the same, long before the answer would be whole.
    const std::string answer = "OK," + std::string(200, 't') + "\r\n";
    CScriptedPeer peer([&](int fd) {
        if (!CScriptedPeer::ReadFrame(fd))
            return;
        const auto header =
            wire::EncodeHeader(wire::FrameType::Answer, static_cast<uint32_t>(answer.size()));
        CScriptedPeer::Send(fd, {header.begin(), header.end()});
        for (char c : answer) {
            std::this_thread::sleep_for(100ms);
            // The host has gone: nobody to trickle to.
            if (send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                return;
        }
    });
    setenv("MERAKO_DEVICE", peer.Device().c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    char buffer[kAnswerSize] = {};
    const auto start = Clock::now();
    EXPECT_EQ(MERAKO_SendCommand("status\r\n", buffer, kAnswerSize), 0);
    EXPECT_GE(Seconds(Clock::now() - start), kTimeoutAtLeast);
    EXPECT_LT(Seconds(Clock::now() - start), kTimeoutAtMost);
    MERAKO_CloseDevice();
}

TEST(WireProtocol, BytesAfterTheReplyAreAProtocolError)
{
    // Two replies to one request: the ends are out of step; the call fails at once.
    CScriptedPeer peer([](int fd) {
        if (!CScriptedPeer::ReadFrame(fd))
            return;
        auto twice = wire::EncodeFrame(wire::FrameType::Answer, std::string_view("OK\r\n"));
        twice.insert(twice.end(), twice.begin(), twice.end());
        CScriptedPeer::Send(fd, twice);
        CScriptedPeer::ReadFrame(fd);
    });
    setenv("MERAKO_DEVICE", peer.Device().c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    double took = 0;
    EXPECT_EQ(SendHello(&took), 0);
    EXPECT_LT(took, kPromptly);
    MERAKO_CloseDevice();
}

TEST(WireOpen, HelloRefusedOrUnansweredFailsTheOpenPromptly)
{
    const std::vector<std::function<void(int)>> peers{
        [](int fd) { // another protocol version
            CScriptedPeer::Send(
                fd, wire::EncodeFrame(wire::FrameType::Error,
                                      std::string_view("unsupported protocol version")));
            CScriptedPeer::ReadFrame(fd);
        },
        [](int) {}, // hangs up
        [](int fd) {
            CScriptedPeer::Send(fd, {'H', 0xFF, 0xFF, 0xFF, 0xFF});
        }, // 4 GiB hello
    };
    for (std::size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE("peer " + std::to_string(i));
        CScriptedPeer peer(peers[i], false);
        setenv("MERAKO_DEVICE", peer.Device().c_str(), 1);
        const auto start = Clock::now();
        EXPECT_EQ(MERAKO_OpenDevice(), 0);
        EXPECT_LT(Seconds(Clock::now() - start), kPromptly);
    }
}

// Version 2 over a socket: a peer that answers every command twice, 50 ms apart, one request
// at a time, so that each copy arrives after the next request went out. Every call gets its
// own answer, and the trace counts the copies it read past.
TEST(WireTags, RepliesSentTwiceAreNeverTakenForTheNextAnswer)
{
    CScriptedPeer peer(
        [](int fd) {
            CScriptedPeer::Send(
                fd, wire::EncodeFrame(wire::FrameType::Hello, wire::FormatHelloReply(kMemory, 2)));
            for (;;) {
                uint8_t header[wire::kTaggedHeaderSize];
                if (!CScriptedPeer::ReadExactly(fd, header, sizeof header))
                    return;
                std::string payload(wire::GetU32(header + 1), '\0');
                if (!CScriptedPeer::ReadExactly(fd, reinterpret_cast<uint8_t*>(payload.data()),
                                                payload.size()))
                    return;
                const auto reply = wire::EncodeFrame(wire::FrameType::Answer, "OK," + payload,
                                                     wire::GetU16(header + wire::kHeaderSize));
                CScriptedPeer::Send(fd, reply);
                std::this_thread::sleep_for(50ms);
                CScriptedPeer::Send(fd, reply);
            }
        },
        false);
    char dir[] = "/tmp/merako-tags-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string trace = std::string(dir) + "/trace.log";
    setenv("MERAKO_TRACE", trace.c_str(), 1);
    setenv("MERAKO_DEVICE", peer.Device().c_str(), 1);
    ASSERT_EQ(MERAKO_OpenDevice(), 1);
    for (const char* command : {"one", "two", "three", "four"}) {
        char answer[kAnswerSize] = {};
        EXPECT_EQ(MERAKO_SendCommand(command, answer, kAnswerSize), 1) << command;
        EXPECT_EQ(std::string(answer), std::string("OK,") + command);
    }
    MERAKO_CloseDevice();
    unsetenv("MERAKO_TRACE");
    setenv("MERAKO_DEVICE", "sim", 1);
    MERAKO_OpenDevice(); // reads MERAKO_TRACE again: tracing off for the next tests
    MERAKO_CloseDevice();
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("MERAKO_SendCommand") != std::string::npos)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].find("stale"), std::string::npos) << lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("\t1 (1 stale reply discarded)\t"), std::string::npos) << lines[i];
    std::filesystem::remove_all(dir);
}

} // namespace
