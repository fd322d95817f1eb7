// A socket served by one blocking receive at a time: what it hands back, how it ends its wait,
// and that the socket's other traffic never waits meanwhile.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/Sockets.h"

namespace {

using namespace std::chrono_literals;
using Got = platform::CBlockingReceiver::Got;

// Two connected stream sockets, both non-blocking as an event loop keeps them.
class Pair : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_ends), 0);
        for (int fd : m_ends)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    void TearDown() override
    {
        for (int fd : m_ends)
            if (fd >= 0)
                close(fd);
    }
    int Served() const { return m_ends[0]; }
    int Peer() const { return m_ends[1]; }
    void ClosePeer()
    {
        close(m_ends[1]);
        m_ends[1] = -1;
    }
    bool Blocking() const { return (fcntl(Served(), F_GETFL) & O_NONBLOCK) == 0; }

private:
    int m_ends[2] = {-1, -1};
};

TEST_F(Pair, WhatThePeerSentIsReceivedAndTheSocketIsTheLoopsAgainAfterLeave)
{
    platform::CBlockingReceiver receiver(Served(), 5000ms);
    ASSERT_EQ(write(Peer(), "hello", 5), 5);
    std::uint8_t buffer[16] = {};
    std::size_t n = 0;
    ASSERT_EQ(receiver.Receive(buffer, &n), Got::Data);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), "hello");
    EXPECT_TRUE(Blocking()) << "it stays blocking between receives";
    receiver.Leave();
    EXPECT_FALSE(Blocking());
    // A receive after Leave blocks again.
    ASSERT_EQ(write(Peer(), "x", 1), 1);
    ASSERT_EQ(receiver.Receive(buffer, &n), Got::Data);
    EXPECT_EQ(n, 1u);
    EXPECT_TRUE(Blocking());
    receiver.Leave();
    EXPECT_FALSE(Blocking());
}

TEST_F(Pair, AReceiveEndsAtItsLimitAndAtThePeersClose)
{
    platform::CBlockingReceiver receiver(Served(), 50ms);
    std::uint8_t buffer[16];
    std::size_t n = 0;
    EXPECT_EQ(receiver.Receive(buffer, &n), Got::Not) << "nothing came within the limit";
    ClosePeer();
    EXPECT_EQ(receiver.Receive(buffer, &n), Got::Closed);
}

// A connection the peer reset is a failure, not a close and not a quiet spell: the server
// must end the session rather than wait on it again.
TEST(BlockingReceiver, AResetConnectionFails)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int peer = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int served = accept(listener, nullptr, nullptr);
    ASSERT_GE(served, 0);
    // A close with a zero linger time resets the connection.
    const linger abort{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(peer);
    platform::CBlockingReceiver receiver(served, 5000ms);
    std::uint8_t buffer[16];
    std::size_t n = 0;
    EXPECT_EQ(receiver.Receive(buffer, &n), Got::Failed);
    close(served);
    close(listener);
}

// The server's signals are handled by its event loop: a signal must end the wait, even with a
// handler that asks for calls to be restarted.
TEST_F(Pair, ASignalEndsTheWait)
{
    struct sigaction action {};
    action.sa_handler = [](int) {};
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
    constexpr auto kLimit = 60s; // far beyond the test's own time-out
    platform::CBlockingReceiver receiver(Served(), kLimit);
    const pthread_t self = pthread_self();
    std::atomic<bool> done{false};
    // Again and again until the wait has ended: one signal might come before it began.
    std::thread signaller([self, &done] {
        while (!done) {
            std::this_thread::sleep_for(100ms);
            if (!done)
                pthread_kill(self, SIGUSR1);
        }
    });
    std::uint8_t buffer[16];
    std::size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    const Got got = receiver.Receive(buffer, &n);
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    signaller.join();
    EXPECT_EQ(got, Got::Not);
    EXPECT_LT(waited, kLimit);
    sigaction(SIGUSR1, &before, nullptr);
}

// While the socket is blocking for its receives, a send that says it must not wait does not,
// even to a peer that reads nothing.
TEST_F(Pair, ASendThatMustNotWaitDoesNotWhileTheSocketIsBlocking)
{
    platform::CBlockingReceiver receiver(Served(), 5000ms);
    ASSERT_EQ(write(Peer(), "x", 1), 1);
    std::uint8_t one[1];
    std::size_t n = 0;
    ASSERT_EQ(receiver.Receive(one, &n), Got::Data);
    ASSERT_TRUE(Blocking());
    const std::vector<std::uint8_t> chunk(64 * 1024, 0x5A);
    ssize_t sent = 0;
    int rounds = 0;
    do {
        sent = send(Served(), chunk.data(), chunk.size(), platform::kSendNoWait);
    } while (sent > 0 && ++rounds < 100000);
    const int error = errno;
    EXPECT_EQ(sent, -1);
    EXPECT_TRUE(error == EAGAIN || error == EWOULDBLOCK) << error;
}

} // namespace
