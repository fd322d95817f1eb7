// merako-soak: drives the library against a merako-sim that plays random faults
// (--chaos SEED,RATE) for a given time, over TCP or a pseudo-terminal, and counts.
//
//   merako-soak --transport tcp|serial --seconds N [--seed S] [--rate R] [--junk-peers N]
//
// Every request names itself: a command "echo TOKEN" must be answered "OK,TOKEN", and a
// memory write of a token must read back as that token. A call may fail (the faults are
// there to make calls fail); it must never succeed with an answer that belongs to another
// request, and it must end within its deadline. Among the faults are replies sent twice and
// late duplicates (an old reply sent after the next request has arrived): only the tags of
// protocol version 2 keep those from being taken for the answer. With --junk-peers (TCP), that
// many other peers keep connecting beside the host and sending junk before any hello (a frame
// announced and never finished, a bare header, random bytes), then either vanish or fall
// silent. Prints one line of figures; the exit status is 0 only with no wrong answer, no call
// past its deadline, and a merako-sim that was still running at the end and ended cleanly.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "merakolib.h"
#include "tests/lib/support/SimProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// The library's deadline for a call: 2 s and its payload (request and reply) at the floor
// rate: 1 MiB/s on TCP; on a serial line (115,200 baud unless told) a tenth of the baud rate
// in bytes per second, halved.
constexpr double kCallSeconds = 2.0;
// On a serial line a call that reconnects may wait this much longer for its hello's reply: the
// adapter may first have to give up on a broken frame.
constexpr double kSerialStartOverSeconds = 2.0;
constexpr double kTcpFloorBytesPerSecond = 1024.0 * 1024.0;
constexpr double kSerialFloorBytesPerSecond = 115200.0 / 10 / 2;
// What a timed call may overrun its deadline by, for the scheduler of a loaded machine (the
// soak runs beside other builds and tests, perhaps against a sanitizer build): the library's
// waits end at the deadline, but the process may not run again at once.
constexpr double kSchedulingSlack = 1.0;
constexpr uint32_t kMemoryToken = 64;

struct Figures {
    uint64_t exchanges = 0;
    uint64_t failures = 0;
    uint64_t wrong = 0;
    double longest = 0;      // seconds
    double overDeadline = 0; // the worst call's time past its deadline, seconds
};

class CSoak {
public:
    CSoak(uint64_t seed, double floorBytesPerSecond, double callSeconds)
        : m_random(seed), m_floorBytesPerSecond(floorBytesPerSecond), m_callSeconds(callSeconds)
    {
    }

    // One timed call; payload is the bytes it moves, for its deadline.
    template <class Call> int32_t Timed(uint32_t payload, Call&& call)
    {
        const auto start = Clock::now();
        const int32_t result = call();
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        const double deadline = m_callSeconds + payload / m_floorBytesPerSecond;
        ++m_figures.exchanges;
        if (result != 1)
            ++m_figures.failures;
        m_figures.longest = std::max(m_figures.longest, took);
        m_figures.overDeadline = std::max(m_figures.overDeadline, took - deadline);
        return result;
    }

    void Echo(uint64_t sequence)
    {
        const std::string token = Token(sequence);
        const std::string command = "echo " + token;
        char answer[1024] = {};
        // The answer, "OK,TOKEN" and CR LF, counts too.
        if (Timed(static_cast<uint32_t>(command.size() * 2),
                  [&] { return MERAKO_SendCommand(command.c_str(), answer, sizeof answer); }) ==
                1 &&
            answer != "OK," + token + "\r\n") {
            ++m_figures.wrong;
            std::fprintf(stderr, "merako-soak: asked %s, answered %s\n", command.c_str(), answer);
        }
    }

    void Memory(uint64_t sequence)
    {
        std::vector<unsigned char> out(kMemoryToken + 128, 0);
        const std::string token = Token(sequence);
        std::memcpy(out.data(), token.data(), std::min<std::size_t>(token.size(), kMemoryToken));
        if (Timed(kMemoryToken, [&] { return MERAKO_PutBuffer(out.data(), kMemoryToken); }) != 1)
            return; // stored or not: nothing to compare with
        std::vector<unsigned char> in(kMemoryToken, 0xEE);
        if (Timed(kMemoryToken, [&] { return MERAKO_GetBuffer(in.data(), kMemoryToken); }) == 1 &&
            !std::equal(in.begin(), in.end(), out.begin())) {
            ++m_figures.wrong;
            std::fprintf(stderr, "merako-soak: memory read back is not token %s\n", token.c_str());
        }
    }

    const Figures& Result() const { return m_figures; }

private:
    std::string Token(uint64_t sequence)
    {
        return std::to_string(sequence) + "-" + std::to_string(m_random() % 1000000007u);
    }

    std::mt19937_64 m_random;
    double m_floorBytesPerSecond;
    double m_callSeconds;
    Figures m_figures;
};

// Connects to "HOST:PORT" and plays one junk peer: bytes before any hello, then gone or silent.
void JunkPeer(const std::string& where, std::mt19937_64& random)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(where.substr(where.rfind(':') + 1))));
    inet_pton(AF_INET, where.substr(0, where.rfind(':')).c_str(), &address.sin_addr);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::vector<uint8_t> junk;
        switch (random() % 3) {
        case 0: // a command of 65,535 bytes announced, four of them sent
            junk = {'C', 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78};
            break;
        case 1: // a bare header
            junk = {'W', 0x00, 0x10, 0x00, 0x00};
            break;
        default: // random bytes
            junk.resize(1 + random() % 64);
            for (uint8_t& byte : junk)
                byte = static_cast<uint8_t>(random());
            break;
        }
        (void)!send(fd, junk.data(), junk.size(), MSG_NOSIGNAL);
        // Silent for a while (the server closes it after its hello time), or gone at once.
        if (random() % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 3000));
    }
    close(fd);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: merako-soak --transport tcp|serial --seconds N [--seed S] [--rate R] "
                 "[--junk-peers N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string transport;
    double seconds = 0;
    uint64_t seed = 1;
    double rate = 0.002;
    int junkPeers = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--transport")
            transport = value;
        else if (option == "--seconds")
            seconds = std::atof(value);
        else if (option == "--seed")
            seed = std::strtoull(value, nullptr, 10);
        else if (option == "--rate")
            rate = std::atof(value);
        else if (option == "--junk-peers")
            junkPeers = std::atoi(value);
        else
            return Usage();
    }
    if ((transport != "tcp" && transport != "serial") || seconds <= 0 || argc % 2 == 0 ||
        junkPeers < 0 || (junkPeers > 0 && transport != "tcp"))
        return Usage();

    merakotest::CSimProcess sim;
    const std::vector<std::string> chaos{"--chaos",
                                         std::to_string(seed) + "," + std::to_string(rate)};
    if (!(transport == "tcp" ? sim.StartTcp(chaos) : sim.StartPty(chaos))) {
        std::fprintf(stderr, "merako-soak: %s\n", sim.Error().c_str());
        return 1;
    }
    setenv("MERAKO_DEVICE", sim.Device().c_str(), 1);
    unsetenv("MERAKO_TRACE");

    const bool serial = transport == "serial";
    CSoak soak(seed ^ 0x9E3779B97F4A7C15ull,
               serial ? kSerialFloorBytesPerSecond : kTcpFloorBytesPerSecond,
               kCallSeconds + (serial ? kSerialStartOverSeconds : 0.0));
    std::atomic<bool> soaking{true};
    std::vector<std::thread> junk;
    for (int i = 0; i < junkPeers; ++i)
        junk.emplace_back([&, i] {
            std::mt19937_64 random(seed + 7919u * static_cast<uint64_t>(i + 1));
            while (soaking)
                JunkPeer(sim.Where(), random);
        });
    // The open meets the chaos too: it may take a few attempts.
    int attempts = 0;
    while (soak.Timed(0, [] { return MERAKO_OpenDevice(); }) != 1) {
        if (++attempts == 20) {
            std::fprintf(stderr, "merako-soak: cannot open %s\n", sim.Device().c_str());
            return 1;
        }
    }
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (uint64_t sequence = 0; Clock::now() < end; ++sequence) {
        if (sequence % 16 == 15)
            soak.Memory(sequence);
        else
            soak.Echo(sequence);
    }
    MERAKO_CloseDevice();
    soaking = false;
    for (std::thread& peer : junk)
        peer.join();
    // A server that died on the way (a sanitizer's report ends it) makes every call fail, which
    // the soak allows; it must still be there, and end cleanly.
    const bool running = sim.Running() && kill(sim.Pid(), 0) == 0;
    const int exitStatus = sim.Stop();
    const bool serverFine = running && exitStatus == 0;
    if (!serverFine)
        std::fprintf(stderr, "merako-soak: merako-sim %s (exit status %d)\n",
                     running ? "did not end cleanly" : "was gone before the end", exitStatus);

    const Figures& f = soak.Result();
    const bool inTime = f.overDeadline <= kSchedulingSlack;
    std::printf("soak %-6s seed %llu rate %g: %llu exchanges, %llu failures, %llu wrong answers, "
                "longest call %.0f ms, at worst %.0f ms past its deadline (%s)\n",
                transport.c_str(), static_cast<unsigned long long>(seed), rate,
                static_cast<unsigned long long>(f.exchanges),
                static_cast<unsigned long long>(f.failures),
                static_cast<unsigned long long>(f.wrong), f.longest * 1000,
                std::max(0.0, f.overDeadline) * 1000,
                inTime ? "within the scheduling tolerance" : "TOO LATE");
    return f.wrong == 0 && inTime && serverFine ? 0 : 1;
}
