// merako-sim from the outside, byte by byte: what it prints, what it answers, how it treats
// frames that break the protocol, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "tests/lib/support/SimProcess.h"
#include "wire/Frame.h"

namespace {

using namespace std::chrono_literals;
using wire::FrameType;

constexpr auto kWait = 3s;

// A byte-level client of merako-sim over TCP (or any file descriptor).
class CRawClient {
public:
    explicit CRawClient(int fd) : m_fd(fd) {}
    static CRawClient Connect(const std::string& where)
    {
        const auto colon = where.rfind(':');
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::stoi(where.substr(colon + 1))));
        inet_pton(AF_INET, where.substr(0, colon).c_str(), &address.sin_addr);
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return CRawClient(-1);
        }
        return CRawClient(fd);
    }
    CRawClient(CRawClient&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    ~CRawClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Connected() const { return m_fd >= 0; }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

    void Send(const std::vector<uint8_t>& bytes)
    {
        // send() spares the test a SIGPIPE on a socket; a terminal takes write().
        if (send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0 && errno == ENOTSOCK)
            (void)!write(m_fd, bytes.data(), bytes.size());
    }

    // Up to n bytes within the wait; fewer when the peer closed or went quiet.
    std::vector<uint8_t> Read(std::size_t n, std::chrono::milliseconds wait = kWait)
    {
        std::vector<uint8_t> out;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            uint8_t chunk[65536];
            const ssize_t got = read(m_fd, chunk, std::min(sizeof chunk, n - out.size()));
            if (got <= 0) {
                m_closed = true;
                break;
            }
            out.insert(out.end(), chunk, chunk + got);
        }
        return out;
    }

    // The next frame: type and payload, or nothing.
    std::optional<std::pair<char, std::string>> Frame(std::chrono::milliseconds wait = kWait)
    {
        const auto header = Read(wire::kHeaderSize, wait);
        if (header.size() < wire::kHeaderSize)
            return std::nullopt;
        const auto payload = Read(wire::GetU32(header.data() + 1), wait);
        return std::make_pair(static_cast<char>(header[0]),
                              std::string(payload.begin(), payload.end()));
    }

    // The next frame of a version 2 session: type, tag and payload (a hello reply has no tag).
    std::optional<std::tuple<char, uint16_t, std::string>> TaggedFrame()
    {
        const auto header = Read(wire::kHeaderSize);
        if (header.size() < wire::kHeaderSize)
            return std::nullopt;
        uint16_t tag = 0;
        if (header[0] != 'H') {
            const auto bytes = Read(wire::kTagSize);
            if (bytes.size() < wire::kTagSize)
                return std::nullopt;
            tag = wire::GetU16(bytes.data());
        }
        const auto payload = Read(wire::GetU32(header.data() + 1));
        return std::make_tuple(static_cast<char>(header[0]), tag,
                               std::string(payload.begin(), payload.end()));
    }

    std::optional<std::pair<char, std::string>> Ask(FrameType type, std::string_view payload)
    {
        Send(wire::EncodeFrame(type, payload));
        return Frame();
    }

    // True when the server closed the connection within the wait.
    bool ClosedByPeer(std::chrono::milliseconds wait = kWait)
    {
        while (!m_closed && !Read(1, wait).empty()) {
        }
        return m_closed;
    }

private:
    int m_fd;
    bool m_closed = false;
};

std::string U32(uint32_t value)
{
    std::string out(4, '\0');
    wire::PutU32(reinterpret_cast<uint8_t*>(out.data()), value);
    return out;
}

// The size with a leading zero: merako-sim's mark that a simulator answers.
const std::pair<char, std::string> kHelloReply{'H', "MERAKO/1 mem=033554432"};

TEST(MerakoSim, PrintsTheAddressItListensOnFirst)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp({}, "0")) << sim.Error();
    EXPECT_TRUE(std::regex_match(sim.Where(), std::regex(R"(127\.0\.0\.1:[1-9]\d*)")))
        << sim.Where();
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(MerakoSim, AnswersEveryRequestType)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_EQ(client.Ask(FrameType::Command, "pll getfreq\r\n"),
              std::make_pair('A', std::string("OK,100000000\r\n")));
    EXPECT_EQ(client.Ask(FrameType::Write, "abc"), std::make_pair('K', std::string()));
    EXPECT_EQ(client.Ask(FrameType::Read, U32(4)), std::make_pair('D', std::string("abc\0", 4)));
    EXPECT_EQ(client.Ask(FrameType::Read, U32(0)), std::make_pair('D', std::string()));
    EXPECT_EQ(client.Ask(FrameType::Voltage, "\x03"), std::make_pair('K', std::string()));
    // Well-formed requests that the adapter turns down get E, and the connection stays.
    EXPECT_EQ(client.Ask(FrameType::Voltage, "\x04")->first, 'E');
    EXPECT_EQ(client.Ask(FrameType::Read, U32(33554433))->first, 'E');
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/3")->first, 'E');
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
}

TEST(MerakoSim, Version2TagsEveryReplyWithItsRequestsTag)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/2"),
              std::make_pair('H', std::string("MERAKO/2 mem=033554432")));
    using Tagged = std::tuple<char, uint16_t, std::string>;
    client.Send(wire::EncodeFrame(FrameType::Command, std::string_view("echo tagged"), 0xBEEF));
    EXPECT_EQ(client.TaggedFrame(), Tagged('A', 0xBEEF, "OK,tagged\r\n"));
    client.Send(wire::EncodeFrame(FrameType::Write, std::string_view("xyz"), 1));
    EXPECT_EQ(client.TaggedFrame(), Tagged('K', 1, ""));
    client.Send(wire::EncodeFrame(FrameType::Read, wire::AsBytes(U32(3)), 0));
    EXPECT_EQ(client.TaggedFrame(), Tagged('D', 0, "xyz"));
    // A refusal answers its request like any reply: with its tag.
    client.Send(wire::EncodeFrame(FrameType::Voltage, std::string_view("\x04"), 77));
    EXPECT_EQ(client.TaggedFrame(), Tagged('E', 77, "unknown voltage code"));
    // A hello of version 1 on the same connection goes back to untagged frames.
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_EQ(client.Ask(FrameType::Command, "echo plain"),
              std::make_pair('A', std::string("OK,plain\r\n")));
}

TEST(MerakoSim, TakesAFrameInAnyPieces)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    auto bytes = wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1"));
    wire::AppendFrame(bytes, FrameType::Command, wire::AsBytes("hello\r\n"));
    for (uint8_t b : bytes) {
        client.Send({b});
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(client.Frame(), kHelloReply);
    EXPECT_EQ(client.Frame()->first, 'A');
}

TEST(MerakoSim, DropsTheConnectionOnAProtocolErrorAndServesTheNext)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::vector<std::vector<uint8_t>> violations{
        {'Z'},                         // unknown type
        {'A', 0, 0, 0, 0},             // a reply type sent as a request
        {'C', 0xFF, 0xFF, 0xFF, 0xFF}, // a length of 4 GiB: refused at the header
        {'C', 0x01, 0x00, 0x01, 0x00}, // 65,537: one over the command limit
        {'W', 0x01, 0x00, 0x00, 0x02}, // one byte over the memory size
        {'R', 3, 0, 0, 0, 1, 2, 3},    // a short count
        {'V', 0, 0, 0, 0},             // no voltage code
    };
    for (const auto& bytes : violations) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        auto client = CRawClient::Connect(sim.Where());
        ASSERT_TRUE(client.Connected());
        client.Send(bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(client.ClosedByPeer());
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }
    auto client = CRawClient::Connect(sim.Where());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const std::pair<char, std::string> kBusy{'E', "busy"};

TEST(MerakoSim, ServesOneHostAndTellsTheOthersItIsBusy)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto first = CRawClient::Connect(sim.Where());
    EXPECT_EQ(first.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // An idle host keeps the adapter; every other hello is turned away at once.
    for (int i = 0; i < 2; ++i) {
        auto other = CRawClient::Connect(sim.Where());
        ASSERT_TRUE(other.Connected());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(other.Ask(FrameType::Hello, "MERAKO/1"), kBusy);
        EXPECT_TRUE(other.ClosedByPeer());
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    EXPECT_EQ(first.Ask(FrameType::Command, "echo still mine")->second, "OK,still mine\r\n");
    first.Close(); // the host leaves: the next one is served
    auto next = CRawClient::Connect(sim.Where());
    EXPECT_EQ(next.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
}

// The host that holds the adapter may ask without a pause between its requests: others
// still hear "busy" at once, and it is still served all the while.
TEST(MerakoSim, AHostAskingWithoutPauseKeepsNobodyWaiting)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto first = CRawClient::Connect(sim.Where());
    ASSERT_EQ(first.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    const auto kMine = std::make_pair('A', std::string("OK,mine\r\n"));
    std::atomic<bool> stop{false};
    std::atomic<int> answered{0};
    std::thread asker([&] {
        while (!stop && first.Ask(FrameType::Command, "echo mine") == kMine)
            ++answered;
    });
    const auto start = std::chrono::steady_clock::now();
    while (answered < 100 && SecondsSince(start) < 30)
        std::this_thread::sleep_for(1ms);
    for (int i = 0; i < 3; ++i) {
        auto other = CRawClient::Connect(sim.Where());
        ASSERT_TRUE(other.Connected());
        EXPECT_EQ(other.Ask(FrameType::Hello, "MERAKO/1"), kBusy);
        EXPECT_TRUE(other.ClosedByPeer());
    }
    const int before = answered;
    while (answered == before && SecondsSince(start) < 30)
        std::this_thread::sleep_for(1ms);
    stop = true;
    asker.join();
    EXPECT_GE(before, 100);
    EXPECT_GT(answered, before) << "the holder stopped being served";
}

TEST(MerakoSim, AClientDrippingBytesHoldsNobodyElse)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    // A byte every 300 ms: never 2 s without one, and never a whole frame.
    auto dripper = CRawClient::Connect(sim.Where());
    const auto frame = wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n"));
    for (std::size_t i = 0; i < 3; ++i) {
        dripper.Send({frame[i]});
        std::this_thread::sleep_for(300ms);
    }
    auto host = CRawClient::Connect(sim.Where());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_EQ(host.Ask(FrameType::Command, "echo served")->second, "OK,served\r\n");
    EXPECT_LT(SecondsSince(start), 1.0);
}

TEST(MerakoSim, EveryRequestBeforeTheHelloIsRefused)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    const std::pair<char, std::string> helloFirst{'E', "hello first"};
    EXPECT_EQ(client.Ask(FrameType::Command, "pll getfreq\r\n"), helloFirst);
    EXPECT_EQ(client.Ask(FrameType::Read, U32(4)), helloFirst);
    EXPECT_EQ(client.Ask(FrameType::Write, "abc"), helloFirst);
    EXPECT_EQ(client.Ask(FrameType::Voltage, "\x01"), helloFirst);
    // Frames without a payload too.
    EXPECT_EQ(client.Ask(FrameType::Command, ""), helloFirst);
    EXPECT_EQ(client.Ask(FrameType::Write, ""), helloFirst);
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_EQ(client.Ask(FrameType::Write, "abc"), std::make_pair('K', std::string()));
    EXPECT_EQ(client.Ask(FrameType::Read, U32(3)), std::make_pair('D', std::string("abc")));
}

TEST(MerakoSim, AnIdleSessionIsKept)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // Longer than any time-out of the server: nothing is half-done, so nothing is dropped.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(client.Ask(FrameType::Command, "echo awake")->second, "OK,awake\r\n");
}

TEST(MerakoSim, AFrameStalledHalfwayDropsTheSession)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    const auto frame = wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n"));
    client.Send({frame.begin(), frame.begin() + 8});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.ClosedByPeer(5s));
    EXPECT_GT(SecondsSince(start), 1.5);
    EXPECT_LT(SecondsSince(start), 4.0);
    auto next = CRawClient::Connect(sim.Where());
    EXPECT_EQ(next.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
}

TEST(MerakoSim, AHostThatNeverReadsItsRepliesIsDropped)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto client = CRawClient::Connect(sim.Where());
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // 32 MiB asked for and never read: far more than the socket buffers hold.
    client.Send(wire::EncodeFrame(FrameType::Read, U32(32u * 1024u * 1024u)));
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::pair<char, std::string>> answer;
    while (SecondsSince(start) < 8.0) {
        auto next = CRawClient::Connect(sim.Where());
        answer = next.Ask(FrameType::Hello, "MERAKO/1");
        if (answer == kHelloReply)
            break;
        EXPECT_EQ(answer, kBusy);
        std::this_thread::sleep_for(200ms);
    }
    EXPECT_EQ(answer, kHelloReply);
    EXPECT_GT(SecondsSince(start), 1.5) << "dropped before the write time-out";
    EXPECT_LT(SecondsSince(start), 6.0);
}

TEST(MerakoSim, AHostThatVanishedGivesWayToTheNextAtOnce)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp({"--delay", "300"})) << sim.Error();
    auto gone = CRawClient::Connect(sim.Where());
    EXPECT_EQ(gone.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    gone.Send(wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n")));
    gone.Close(); // while its reply is being prepared
    auto next = CRawClient::Connect(sim.Where());
    EXPECT_EQ(next.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
}

// Also while its host asks without a pause: the server then serves that one connection by
// itself, and must still hear the signal.
TEST(MerakoSim, EndsCleanlyOnSigintAndSigterm)
{
    for (const bool asking : {false, true}) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << (asking ? ", asked" : ""));
            merakotest::CSimProcess sim;
            ASSERT_TRUE(sim.StartTcp()) << sim.Error();
            auto client = CRawClient::Connect(sim.Where());
            EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
            std::atomic<int> answered{0};
            std::thread asker;
            if (asking) {
                asker = std::thread([&] {
                    while (client.Ask(FrameType::Command, "echo busy") ==
                           std::make_pair('A', std::string("OK,busy\r\n")))
                        ++answered;
                });
                const auto start = std::chrono::steady_clock::now();
                while (answered < 100 && SecondsSince(start) < 30)
                    std::this_thread::sleep_for(1ms);
                EXPECT_GE(answered, 100);
            }
            EXPECT_EQ(sim.Stop(signal), 0);
            if (asker.joinable())
                asker.join(); // its next question finds the connection closed
            else
                EXPECT_TRUE(client.ClosedByPeer());
        }
    }
}

TEST(MerakoSim, RefusesABadCommandLine)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--listen"},
                                                 {"--listen", "host:99999"},
                                                 {"--drop-after", "x"},
                                                 {"--pty", "--listen", "1"},
                                                 {"--pty-link", "/tmp/x"},
                                                 {"--chaos", "1"},
                                                 {"--chaos", "x,0.1"},
                                                 {"--chaos", "1,1.5"},
                                                 {"--chaos", "1,-0.1"},
                                                 // Numbers out of their range: the timer of
                                                 // this delay would overflow.
                                                 {"--delay", "9223372036854775"},
                                                 {"--delay", "86400001"},
                                                 {"--delay", "-1"},
                                                 {"--delay", "1e3"},
                                                 {"--stall-after", "18446744073709551616"},
                                                 {"--half-after", "-0"}}) {
        merakotest::CSimProcess sim;
        EXPECT_FALSE(sim.Start(args)) << testing::PrintToString(args);
        EXPECT_EQ(sim.EarlyExit(), 2) << testing::PrintToString(args);
    }
    // The largest values in range are taken.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--delay", "86400000"},
                                                 {"--drop-after", "18446744073709551615"}}) {
        merakotest::CSimProcess sim;
        EXPECT_TRUE(sim.StartTcp(args)) << testing::PrintToString(args) << sim.Error();
    }
}

// The resident memory of a process, in bytes.
std::size_t ResidentBytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:"))
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

TEST(MerakoSim, KeepsAcceptingAfterRunningOutOfDescriptors)
{
    merakotest::CSimProcess sim;
    sim.SetFileLimit(32);
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    {
        // A host served and gone before: the server's ordinary paths have run once (under
        // the sanitizers their first run needs a descriptor of the runtime's own).
        auto before = CRawClient::Connect(sim.Where());
        EXPECT_EQ(before.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    }
    std::this_thread::sleep_for(100ms);
    // More idle connections than the server has descriptors: the last ones wait in the
    // backlog while every accept fails with EMFILE.
    std::vector<CRawClient> idle;
    for (int i = 0; i < 60; ++i) {
        idle.push_back(CRawClient::Connect(sim.Where()));
        ASSERT_TRUE(idle.back().Connected());
    }
    std::this_thread::sleep_for(500ms);
    idle.clear();
    auto host = CRawClient::Connect(sim.Where());
    ASSERT_TRUE(host.Connected());
    host.Send(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1")));
    EXPECT_EQ(host.Frame(10s), kHelloReply) << "the server stopped accepting";
    EXPECT_EQ(host.Ask(FrameType::Command, "echo served"),
              std::make_pair('A', std::string("OK,served\r\n")));
}

// The descriptors a process has open.
std::size_t OpenDescriptors(pid_t pid)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

TEST(MerakoSim, ANewcomerPastTheCapTakesThePlaceOfTheOldestIdleConnection)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    // 64 connections that never say hello fill every place.
    std::vector<CRawClient> idle;
    for (int i = 0; i < 64; ++i) {
        idle.push_back(CRawClient::Connect(sim.Where()));
        ASSERT_TRUE(idle.back().Connected());
    }
    // A host that comes now is served, and the oldest idle connection made way for it.
    auto host = CRawClient::Connect(sim.Where());
    EXPECT_EQ(host.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_TRUE(idle.front().ClosedByPeer());
    // More newcomers past the cap never push out the host that holds the adapter.
    std::vector<CRawClient> more;
    for (int i = 0; i < 70; ++i)
        more.push_back(CRawClient::Connect(sim.Where()));
    EXPECT_EQ(host.Ask(FrameType::Command, "echo still served"),
              std::make_pair('A', std::string("OK,still served\r\n")));
    // The last newcomer has a place of its own: its hello is answered, not dropped unheard.
    EXPECT_EQ(more.back().Ask(FrameType::Hello, "MERAKO/1"), kBusy);
}

TEST(MerakoSim, AConnectionThatSaysNoHelloIsClosedWithinTheHelloTime)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    // Silent; the start of a frame that never ends; a request refused before the hello.
    auto silent = CRawClient::Connect(sim.Where());
    auto partial = CRawClient::Connect(sim.Where());
    partial.Send({'C', 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78});
    auto refused = CRawClient::Connect(sim.Where());
    EXPECT_EQ(refused.Ask(FrameType::Command, "echo"),
              std::make_pair('E', std::string("hello first")));
    // Kept for the hello time of 2 s (a loaded machine only makes the close later)...
    EXPECT_FALSE(silent.ClosedByPeer(1000ms));
    // ...and closed after it.
    for (CRawClient* client : {&silent, &partial, &refused})
        EXPECT_TRUE(client->ClosedByPeer(10s));
    // A host that says hello at once keeps its session however long it then sits idle.
    auto host = CRawClient::Connect(sim.Where());
    EXPECT_EQ(host.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_FALSE(host.ClosedByPeer(3000ms));
    EXPECT_EQ(host.Ask(FrameType::Command, "echo kept")->second, "OK,kept\r\n");
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(MerakoSim, APeerThatClosesInTheMiddleOfAFrameFreesItsPlaceAtOnce)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    {
        auto warm = CRawClient::Connect(sim.Where());
        EXPECT_EQ(warm.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    }
    auto host = CRawClient::Connect(sim.Where());
    EXPECT_EQ(host.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    const std::size_t withHost = OpenDescriptors(sim.Pid());
    // The host starts a write and vanishes in the middle of it; another does the same before
    // its hello.
    const auto header = wire::EncodeHeader(FrameType::Write, 4096);
    std::vector<uint8_t> half(header.begin(), header.end());
    half.resize(half.size() + 100, 0x77);
    host.Send(half);
    auto other = CRawClient::Connect(sim.Where());
    other.Send(half);
    host.Close();
    other.Close();
    // Both places are free well before the 2 s that a frame may go without a byte.
    const auto start = std::chrono::steady_clock::now();
    while (OpenDescriptors(sim.Pid()) >= withHost && SecondsSince(start) < 1.5)
        std::this_thread::sleep_for(10ms);
    EXPECT_LT(OpenDescriptors(sim.Pid()), withHost) << "a closed peer kept its place";
}

TEST(MerakoSim, StoresNoPayloadOfAFrameBeforeTheHello)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    const std::size_t before = ResidentBytes(sim.Pid());
    ASSERT_GT(before, 0u);
    // 50 connections announce a write of the whole memory, 32 MiB, and send a little of it.
    std::vector<CRawClient> hoarders;
    auto header = wire::EncodeHeader(FrameType::Write, 32u * 1024u * 1024u);
    std::vector<uint8_t> start(header.begin(), header.end());
    start.resize(start.size() + 4096, 0x5A);
    for (int i = 0; i < 50; ++i) {
        hoarders.push_back(CRawClient::Connect(sim.Where()));
        hoarders.back().Send(start);
    }
    std::this_thread::sleep_for(500ms);
    // Room for 32 MiB each would be 1.6 GB.
    EXPECT_LT(ResidentBytes(sim.Pid()), before + 64u * 1024u * 1024u);
    // Nothing is refused before the frame is whole, and the adapter is free for a host.
    auto host = CRawClient::Connect(sim.Where());
    EXPECT_EQ(host.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // A frame before the hello that does end is refused whole, the connection kept.
    auto small = CRawClient::Connect(sim.Where());
    small.Send(wire::EncodeFrame(FrameType::Write, std::vector<uint8_t>(100000, 1)));
    EXPECT_EQ(small.Frame(), std::make_pair('E', std::string("hello first")));
    EXPECT_EQ(small.Ask(FrameType::Hello, "MERAKO/1"), kBusy);
}

TEST(MerakoSim, AHostDrippingAFrameLosesTheAdapterAtTheFrameDeadline)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto dripper = CRawClient::Connect(sim.Where());
    EXPECT_EQ(dripper.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // A byte every 1.5 s: never 2 s without one, but the 18-byte frame is not whole 2 s
    // (and its length at the floor rate) after it began.
    const auto frame = wire::EncodeFrame(FrameType::Command, std::string_view("pll getfreq\r\n"));
    std::optional<std::pair<char, std::string>> answer;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < frame.size() && answer != kHelloReply; ++i) {
        dripper.Send({frame[i]});
        std::this_thread::sleep_for(1500ms);
        auto other = CRawClient::Connect(sim.Where());
        answer = other.Ask(FrameType::Hello, "MERAKO/1");
        if (answer != kHelloReply) {
            EXPECT_EQ(answer, kBusy);
        }
        if (SecondsSince(start) > 10)
            break;
    }
    EXPECT_EQ(answer, kHelloReply) << "the dripping host kept the adapter";
    EXPECT_TRUE(dripper.ClosedByPeer());
}

TEST(MerakoSim, PseudoTerminalIsRawAndServed)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    EXPECT_TRUE(sim.Where().starts_with("/dev/")) << sim.Where();
    const int fd = open(sim.Where().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios settings{};
    ASSERT_EQ(tcgetattr(fd, &settings), 0);
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(settings.c_cflag & PARENB, 0u);
    CRawClient client(fd);
    // CR, LF and every other byte pass unchanged.
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    std::string all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<char>(i);
    EXPECT_EQ(client.Ask(FrameType::Write, all), std::make_pair('K', std::string()));
    EXPECT_EQ(client.Ask(FrameType::Read, U32(256)), std::make_pair('D', all));
    EXPECT_EQ(sim.Stop(), 0);
}

TEST(MerakoSim, PseudoTerminalStartsOverAtAHelloAfterAProtocolError)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    CRawClient client(open(sim.Where().c_str(), O_RDWR | O_NOCTTY));
    client.Send({'Z', 'Z', 'Z'});
    EXPECT_EQ(client.Frame(300ms), std::nullopt); // silent: a line cannot be hung up
    // Noise, then a hello: the hello is found and answered.
    client.Send({'C', 1, 2});
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    EXPECT_EQ(client.Ask(FrameType::Command, "hello\r\n")->first, 'A');
}

TEST(MerakoSim, PseudoTerminalEndsAReplyWhenANewHelloArrives)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    const int fd = open(sim.Where().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    CRawClient client(fd);
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    // A host reads the start of a 32 MiB reply, gives up on it, and starts over as a host
    // does: flush the line, say hello.
    constexpr uint32_t kMemory = 32u * 1024u * 1024u;
    client.Send(wire::EncodeFrame(FrameType::Read, U32(kMemory)));
    EXPECT_EQ(client.Read(65536).size(), 65536u);
    tcflush(fd, TCIOFLUSH);
    client.Send(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1")));
    // What comes before the hello's reply is what was already under way: a chunk or two, not
    // the rest of the 32 MiB.
    const auto reply = wire::EncodeFrame(FrameType::Hello, kHelloReply.second);
    std::vector<uint8_t> line;
    std::size_t at = std::string::npos;
    while (at == std::string::npos && line.size() < kMemory) {
        // A pause of the sim (a loaded machine) is no end of the search; the size bounds it.
        const auto more = client.Read(1 << 20, 5s);
        if (more.empty())
            break;
        line.insert(line.end(), more.begin(), more.end());
        const auto found = std::search(line.begin(), line.end(), reply.begin(), reply.end());
        if (found != line.end())
            at = static_cast<std::size_t>(found - line.begin());
    }
    ASSERT_NE(at, std::string::npos) << "no reply to the hello";
    EXPECT_LT(at, 1u << 20) << "stale bytes in front of the hello's reply";
    EXPECT_EQ(client.Ask(FrameType::Command, "echo fresh"),
              std::make_pair('A', std::string("OK,fresh\r\n")));
}

TEST(MerakoSim, PseudoTerminalRecoversFromNoiseFollowedBySilence)
{
    // Noise that announces a frame, then nothing until the sim has given up on it: the frame
    // it drops may hold no byte at all. A hello after that is answered, and the sim ends
    // cleanly (under the sanitizers, any undefined behaviour on the way ends it otherwise).
    const std::vector<std::vector<uint8_t>> noises{
        {'C', 0xFF, 0xFF, 0x00, 0x00},
        {'C', 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78},
        {'W', 0x00, 0x00, 0x00, 0x01},
    };
    for (const auto& noise : noises) {
        SCOPED_TRACE(testing::PrintToString(noise));
        merakotest::CSimProcess sim;
        ASSERT_TRUE(sim.StartPty()) << sim.Error();
        CRawClient client(open(sim.Where().c_str(), O_RDWR | O_NOCTTY));
        client.Send(noise);
        std::this_thread::sleep_for(2500ms);
        EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
        EXPECT_EQ(client.Ask(FrameType::Command, "echo after")->second, "OK,after\r\n");
        EXPECT_EQ(sim.Stop(), 0);
    }
}

TEST(MerakoSim, PseudoTerminalRecoversFromLineNoise)
{
    // Five bytes of noise announce a 65,535-byte command; the hello behind them is taken as
    // its payload until the frame has waited 2 s without a byte. Then the sim looks for a
    // hello in what it had and answers it.
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartPty()) << sim.Error();
    CRawClient client(open(sim.Where().c_str(), O_RDWR | O_NOCTTY));
    client.Send({'C', 0xFF, 0xFF, 0x00, 0x00});
    const auto start = std::chrono::steady_clock::now();
    client.Send(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1")));
    // Answered when the sim gives up on the frame, 2 s after its last byte: not before, and
    // (with room for a loaded machine) not long after.
    EXPECT_EQ(client.Frame(8s), kHelloReply);
    EXPECT_GT(SecondsSince(start), 1.5);
    EXPECT_LT(SecondsSince(start), 6.0);
    EXPECT_EQ(client.Ask(FrameType::Command, "echo back")->second, "OK,back\r\n");
}

TEST(MerakoSim, PtyLinkReplacesOnlyALinkToAPseudoTerminal)
{
    char dir[] = "/tmp/merako-link-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string link = std::string(dir) + "/tty";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool replaced;
    };
    const Case cases[] = {
        {"nothing there", [] {}, true},
        {"a link left by an earlier run",
         [&] { ASSERT_EQ(symlink("/dev/pts/999", link.c_str()), 0); }, true},
        {"a regular file",
         [&] {
             std::FILE* f = std::fopen(link.c_str(), "w");
             std::fputs("keep me", f);
             std::fclose(f);
         },
         false},
        {"a link elsewhere", [&] { ASSERT_EQ(symlink("/etc/hostname", link.c_str()), 0); }, false},
        {"a folder", [&] { ASSERT_EQ(mkdir(link.c_str(), 0700), 0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        struct stat before {};
        const bool existed = lstat(link.c_str(), &before) == 0;
        merakotest::CSimProcess sim;
        EXPECT_EQ(sim.StartPty({}, link), c.replaced) << sim.Error();
        if (c.replaced) {
            char target[256] = {};
            EXPECT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
            EXPECT_EQ(std::string(target), sim.Where());
            EXPECT_EQ(sim.Stop(), 0);
            EXPECT_NE(lstat(link.c_str(), &before), 0) << "the link outlived the server";
        } else {
            struct stat after {};
            EXPECT_TRUE(existed);
            EXPECT_EQ(lstat(link.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced what was not ours";
        }
        std::error_code ignored;
        std::filesystem::remove_all(link, ignored);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
