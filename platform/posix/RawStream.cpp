#include "platform/RawStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

namespace platform::raw {

namespace {

// A send to a peer that has gone must not raise SIGPIPE in the host program.
#if defined(MSG_NOSIGNAL)
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

} // namespace

bool CStream::SetUpWaits()
{
#if defined(SO_NOSIGPIPE)
    if (m_socket) {
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
    }
#endif
    const int flags = fcntl(m_fd, F_GETFL);
    const int wanted = m_socket ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
    m_receiveTimeout = std::chrono::milliseconds(-1);
    return flags >= 0 && fcntl(m_fd, F_SETFL, wanted) == 0;
}

Wait CStream::ReadSome(std::span<std::uint8_t> into, Clock::time_point giveUp, std::size_t* got)
{
    if (m_socket) {
        // SO_RCVTIMEO runs on the kernel's coarse clock ticks: it covers the wait but for its
        // last stretch, which a poll (fine-grained) ends on time.
        using std::chrono::milliseconds;
        constexpr milliseconds kFineStretch{30};
        for (;;) {
            const auto left = std::chrono::ceil<milliseconds>(giveUp - Clock::now());
            if (left <= kFineStretch)
                break;
            // The time-out set last is kept while it is at most 10 ms shorter than the one
            // wanted: most calls then need no setsockopt. Waking early only loops.
            const milliseconds wanted = left - kFineStretch;
            if (m_receiveTimeout > wanted || m_receiveTimeout < wanted - milliseconds(10)) {
                timeval limit{};
                limit.tv_sec = static_cast<time_t>(wanted.count() / 1000);
                limit.tv_usec = static_cast<suseconds_t>(wanted.count() % 1000 * 1000);
                if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
                    return Wait::Broken;
                m_receiveTimeout = wanted;
            }
            const ssize_t n = ::recv(m_fd, into.data(), into.size(), 0);
            if (n > 0) {
                *got = static_cast<std::size_t>(n);
                return Wait::Ok;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return Wait::Broken;
        }
    }
    for (;;) {
        const Wait ready = WaitFor(POLLIN, giveUp);
        if (ready != Wait::Ok)
            return ready;
        const ssize_t n = m_socket ? ::recv(m_fd, into.data(), into.size(), MSG_DONTWAIT)
                                   : ::read(m_fd, into.data(), into.size());
        if (n > 0) {
            *got = static_cast<std::size_t>(n);
            return Wait::Ok;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Wait::Broken;
    }
}

Wait CStream::WriteSome(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second,
                        Clock::time_point giveUp, std::size_t* sent)
{
    iovec pieces[2] = {{const_cast<std::uint8_t*>(first.data()), first.size()},
                       {const_cast<std::uint8_t*>(second.data()), second.size()}};
    for (;;) {
        ssize_t n;
        if (m_socket) {
            msghdr message{};
            message.msg_iov = pieces;
            message.msg_iovlen = 2;
            n = ::sendmsg(m_fd, &message, kNoSignal | MSG_DONTWAIT);
        } else {
            n = ::writev(m_fd, pieces, 2);
        }
        if (n >= 0) {
            *sent = static_cast<std::size_t>(n);
            return Wait::Ok;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return Wait::Broken;
        const Wait ready = WaitFor(POLLOUT, giveUp);
        if (ready != Wait::Ok)
            return ready;
    }
}

// Waits until the descriptor is ready for events (or broken: the next call tells), at most
// until giveUp.
Wait CStream::WaitFor(short events, Clock::time_point giveUp)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now());
        // Past the time, one more look that does not wait: a process that was not run for a
        // while (a loaded machine) must not fail with the reply already there.
        const int wait = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1 << 30));
        pollfd p{m_fd, events, 0};
        const int n = ::poll(&p, 1, wait);
        if (n > 0)
            return Wait::Ok;
        if (n < 0 && errno != EINTR)
            return Wait::Broken;
        if (n == 0 && wait == 0)
            return Wait::TimedOut;
    }
}

} // namespace platform::raw
