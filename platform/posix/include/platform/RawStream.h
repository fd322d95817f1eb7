#pragma once
// Waits on a descriptor without an event loop, for the round trip where every microsecond
// counts: a socket blocks in one receive with its own time-out, a terminal waits in a poll.
// POSIX only: on Windows a stream waits through Asio's overlapped operations instead.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform::raw {

using Clock = std::chrono::steady_clock;

enum class Wait {
    Ok,
    TimedOut,
    Broken, // the connection is gone (eof, reset, a hung-up tty)
};

// One open descriptor, a socket or a terminal, and the state of its waits, which the caller
// keeps from one call to the next (receiveTimeout: -1 ms after an open).
class CStream {
public:
    CStream(int fd, bool socket, std::chrono::milliseconds& receiveTimeout)
        : m_fd(fd), m_socket(socket), m_receiveTimeout(receiveTimeout)
    {
    }

    // After an open. A terminal never blocks: every wait is a poll with its time-out. A
    // socket blocks in receives, each bounded by SO_RCVTIMEO; its sends never block.
    bool SetUpWaits();
    // Reads between 1 and into.size() bytes by giveUp.
    Wait ReadSome(std::span<std::uint8_t> into, Clock::time_point giveUp, std::size_t* got);
    // Writes what can leave of first, then second, by giveUp.
    Wait WriteSome(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                   Clock::time_point giveUp, std::size_t* sent);

private:
    Wait WaitFor(short events, Clock::time_point giveUp);

    int m_fd;
    bool m_socket;
    std::chrono::milliseconds& m_receiveTimeout; // SO_RCVTIMEO as set last
};

} // namespace platform::raw
