// merako-sim from the outside, byte by byte: what it prints, what it answers, how it treats
// frames that break the protocol, and how it ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "merakolib/wire/Frame.h"
#include "tests/lib/support/SimProcess.h"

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

const std::pair<char, std::string> kHelloReply{'H', "MERAKO/1 mem=33554432"};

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
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/2")->first, 'E');
    EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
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

TEST(MerakoSim, ServesOneConnectionAtATime)
{
    merakotest::CSimProcess sim;
    ASSERT_TRUE(sim.StartTcp()) << sim.Error();
    auto first = CRawClient::Connect(sim.Where());
    EXPECT_EQ(first.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
    auto second = CRawClient::Connect(sim.Where());
    ASSERT_TRUE(second.Connected()); // waits in the backlog
    second.Send(wire::EncodeFrame(FrameType::Hello, std::string_view("MERAKO/1")));
    EXPECT_EQ(second.Frame(300ms), std::nullopt);
    first.Close(); // hang up: the next one is taken
    EXPECT_EQ(second.Frame(), kHelloReply);
}

TEST(MerakoSim, EndsCleanlyOnSigintAndSigterm)
{
    for (int signal : {SIGINT, SIGTERM}) {
        merakotest::CSimProcess sim;
        ASSERT_TRUE(sim.StartTcp()) << sim.Error();
        auto client = CRawClient::Connect(sim.Where());
        EXPECT_EQ(client.Ask(FrameType::Hello, "MERAKO/1"), kHelloReply);
        EXPECT_EQ(sim.Stop(signal), 0);
        EXPECT_TRUE(client.ClosedByPeer());
    }
}

TEST(MerakoSim, RefusesABadCommandLine)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                                 {"--listen"},
                                                 {"--listen", "host:99999"},
                                                 {"--drop-after", "x"},
                                                 {"--pty", "--listen", "1"},
                                                 {"--pty-link", "/tmp/x"}}) {
        merakotest::CSimProcess sim;
        EXPECT_FALSE(sim.Start(args)) << testing::PrintToString(args);
    }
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

} // namespace
