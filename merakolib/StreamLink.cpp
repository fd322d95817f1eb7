// TCP and serial links over standalone Asio. Each blocking step is an asynchronous
// operation run on a private io_context for at most its time-out (run_for: steady clock);
// an operation still pending then is cancelled and reported as TimedOut, unless it moved
// bytes before the cancel took hold.
#include "merakolib/StreamLink.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <cctype>
#include <optional>
#include <type_traits>

#include "wire/Address.h"

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <termios.h>
#endif
#if defined(__linux__)
#include <linux/sockios.h>
#include <sys/ioctl.h>
#endif

namespace merakolib {

namespace {

constexpr int kSocketBuffer = 4 * 1024 * 1024;

#if !defined(_WIN32)
// A send to a peer that has gone must not raise SIGPIPE in the host program.
#if defined(MSG_NOSIGNAL)
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0; // SO_NOSIGPIPE is set on the socket instead
#endif
#endif

// A failed open in the words a user reads after the adapter's name.
std::string Words(const asio::error_code& error)
{
    // Asio's system errors are the system's own numbers (errno, or GetLastError on Windows):
    // the standard system category knows which of them mean the same thing.
    const std::error_code system(error.value(), std::system_category());
    const bool systemError = error.category() == asio::system_category();
    auto is = [&](std::errc code) { return error == code || (systemError && system == code); };
    if (error == asio::error::connection_refused)
        return "connection refused";
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data)
        return "host not found";
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable)
        return "no route to the host";
    if (is(std::errc::no_such_file_or_directory) || is(std::errc::no_such_device))
        return "no such file";
    if (is(std::errc::permission_denied))
        return "permission denied";
    if (is(std::errc::device_or_resource_busy))
        return "in use";
    std::string text = error.message();
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

Status FromError(const asio::error_code& error)
{
    // eof, reset, broken pipe, EIO on a hung-up tty: for the caller all of them mean the
    // same thing, the connection is gone.
    return error ? Status::PeerClosed : Status::Ok;
}

template <class Stream> class CAsioLink : public CStreamLink {
protected:
    Status Failed(std::string cause)
    {
        m_openError = std::move(cause);
        return Status::OpenFailed;
    }

public:
    void Close() override
    {
        asio::error_code ignored;
        m_stream.close(ignored);
    }

    Status Write(std::span<const uint8_t> first, std::span<const uint8_t> second,
                 std::chrono::milliseconds chunkTimeout, Clock::time_point deadline) override
    {
        while (!first.empty() || !second.empty()) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return Status::TimedOut;
            const auto wait = std::min<Clock::duration>(chunkTimeout, left);
            std::size_t sent = 0;
#if defined(_WIN32)
            // One overlapped write ends only when all of it has gone: a piece of it must be
            // able to leave within the chunk time-out even at the link's floor rate.
            const std::size_t firstPiece = std::min(first.size(), m_chunkLimit);
            const std::array<asio::const_buffer, 2> pieces{
                asio::buffer(first.data(), firstPiece),
                asio::buffer(second.data(), std::min(second.size(), m_chunkLimit - firstPiece))};
            const Status status =
                Await([&](auto done) { m_stream.async_write_some(pieces, done); }, wait, &sent);
#else
            const Status status = WriteSome(first, second, wait, &sent);
#endif
            if (status != Status::Ok)
                return status;
            const std::size_t fromFirst = std::min(sent, first.size());
            first = first.subspan(fromFirst);
            second = second.subspan(sent - fromFirst);
        }
        return Status::Ok;
    }

    Status ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                    std::size_t* got) override
    {
        *got = 0;
#if defined(_WIN32)
        // A serial read may wait to fill all it was given while bytes keep coming: ask for no
        // more than the link moves within the time-out at its floor rate.
        return Await(
            [&](auto done) {
                m_stream.async_read_some(
                    asio::buffer(into.data(), std::min(into.size(), m_chunkLimit)), done);
            },
            timeout, got);
#else
        // The round trip is the hot path: no event loop in between. A socket blocks in one
        // receive with its own time-out; a terminal waits in a poll, then reads.
        const int fd = m_stream.native_handle();
        const auto giveUp = Clock::now() + timeout;
        if constexpr (kSocket) {
            // SO_RCVTIMEO runs on the kernel's coarse clock ticks: it covers the wait but
            // for its last stretch, which a poll (fine-grained) ends on time.
            using std::chrono::milliseconds;
            constexpr milliseconds kFineStretch{30};
            for (;;) {
                const auto left = std::chrono::ceil<milliseconds>(giveUp - Clock::now());
                if (left <= kFineStretch)
                    break;
                // The time-out set last is kept while it is at most 10 ms shorter than the
                // one wanted: most calls then need no setsockopt. Waking early only loops.
                const milliseconds wanted = left - kFineStretch;
                if (m_receiveTimeout > wanted || m_receiveTimeout < wanted - milliseconds(10)) {
                    timeval limit{};
                    limit.tv_sec = static_cast<time_t>(wanted.count() / 1000);
                    limit.tv_usec = static_cast<suseconds_t>(wanted.count() % 1000 * 1000);
                    if (setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
                        return Status::PeerClosed;
                    m_receiveTimeout = wanted;
                }
                const ssize_t n = ::recv(fd, into.data(), into.size(), 0);
                if (n > 0) {
                    *got = static_cast<std::size_t>(n);
                    return Status::Ok;
                }
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                    return Status::PeerClosed;
            }
        }
        for (;;) {
            const Status ready = WaitFor(POLLIN, giveUp);
            if (ready != Status::Ok)
                return ready;
            const ssize_t n = kSocket ? ::recv(fd, into.data(), into.size(), MSG_DONTWAIT)
                                      : ::read(fd, into.data(), into.size());
            if (n > 0) {
                *got = static_cast<std::size_t>(n);
                return Status::Ok;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return Status::PeerClosed;
        }
#endif
    }

    LinkState Look() override
    {
        if (!m_stream.is_open())
            return LinkState::Closed;
#if defined(_WIN32)
        constexpr bool kSocket = std::is_same_v<Stream, asio::ip::tcp::socket>;
        // A socket tells how much is waiting; a serial port, how much is in its input queue.
        if constexpr (kSocket) {
            asio::error_code error;
            const std::size_t waiting = m_stream.available(error);
            return error ? LinkState::Closed : waiting ? LinkState::Pending : LinkState::Quiet;
        } else {
            COMSTAT queues{};
            DWORD errors = 0;
            if (!ClearCommError(m_stream.native_handle(), &errors, &queues))
                return LinkState::Closed; // the port is gone (a USB adapter unplugged)
            return queues.cbInQue ? LinkState::Pending : LinkState::Quiet;
        }
#else
        // One poll on the quiet path: it is taken before and after every exchange.
        const int fd = m_stream.native_handle();
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            return LinkState::Quiet;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return LinkState::Closed; // a hung-up tty, a reset socket
        if (!(p.revents & POLLIN))
            return LinkState::Quiet;
        if constexpr (kSocket) {
            // Readable is also the end of the stream: a peek tells them apart.
            uint8_t byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n > 0)
                return LinkState::Pending;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return LinkState::Quiet;
            return LinkState::Closed;
        }
        return LinkState::Pending;
#endif
    }

protected:
#if !defined(_WIN32)
    static constexpr bool kSocket = std::is_same_v<Stream, asio::ip::tcp::socket>;

    // After an open. A terminal never blocks: every wait is a poll with its time-out. A
    // socket blocks in receives, each bounded by SO_RCVTIMEO; its sends never block
    // (MSG_DONTWAIT).
    bool SetUpWaits()
    {
        const int fd = m_stream.native_handle();
        const int flags = fcntl(fd, F_GETFL);
        const int wanted = kSocket ? flags & ~O_NONBLOCK : flags | O_NONBLOCK;
        m_receiveTimeout = std::chrono::milliseconds(-1);
        return flags >= 0 && fcntl(fd, F_SETFL, wanted) == 0;
    }

    std::chrono::milliseconds m_receiveTimeout{-1}; // SO_RCVTIMEO as set last

    // Waits until the descriptor is ready for events (or broken: the next call tells), at
    // most until giveUp.
    Status WaitFor(short events, Clock::time_point giveUp)
    {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now());
            // Past the time, one more look that does not wait: a process that was not run for
            // a while (a loaded machine) must not fail with the reply already there.
            const int wait = static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1 << 30));
            pollfd p{m_stream.native_handle(), events, 0};
            const int n = ::poll(&p, 1, wait);
            if (n > 0)
                return Status::Ok;
            if (n < 0 && errno != EINTR)
                return Status::PeerClosed;
            if (n == 0 && wait == 0)
                return Status::TimedOut;
        }
    }

    Status WriteSome(std::span<const uint8_t> first, std::span<const uint8_t> second,
                     Clock::duration wait, std::size_t* sent)
    {
        const int fd = m_stream.native_handle();
        iovec pieces[2] = {{const_cast<uint8_t*>(first.data()), first.size()},
                           { const_cast<uint8_t*>(second.data()),
                             second.size() }};
        const auto giveUp = Clock::now() + wait;
        for (;;) {
            ssize_t n;
            if constexpr (kSocket) {
                msghdr message{};
                message.msg_iov = pieces;
                message.msg_iovlen = 2;
                n = ::sendmsg(fd, &message, kNoSignal | MSG_DONTWAIT);
            } else {
                n = ::writev(fd, pieces, 2);
            }
            if (n >= 0) {
                *sent = static_cast<std::size_t>(n);
                return Status::Ok;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return Status::PeerClosed;
            const Status ready = WaitFor(POLLOUT, giveUp);
            if (ready != Status::Ok)
                return ready;
        }
    }
#endif

    // Starts one operation through start(handler) and runs it to its end or its time-out.
    template <class Start>
    Status Await(Start&& start, std::chrono::steady_clock::duration timeout, std::size_t* bytes,
                 asio::error_code* code = nullptr)
    {
        std::optional<asio::error_code> outcome;
        std::size_t count = 0;
        start([&](const asio::error_code& error, std::size_t n) {
            outcome = error;
            count = n;
        });
        m_io.restart();
        m_io.run_for(timeout);
        if (!outcome) {
            // Cancel, and let the aborted handler run before its captures go away.
            asio::error_code ignored;
            m_stream.cancel(ignored);
            m_io.restart();
            m_io.run();
            // The operation may have ended between the wait and the cancel (a process that was
            // not run for a while), or been cancelled with part of it done: the bytes it moved
            // left the port's queue, so they count. A time-out is only a wait that moved none.
            if (!outcome || (count == 0 && *outcome == asio::error::operation_aborted))
                return Status::TimedOut;
            if (*outcome == asio::error::operation_aborted)
                outcome = asio::error_code();
        }
        if (bytes)
            *bytes = count;
        if (code)
            *code = *outcome;
        return FromError(*outcome);
    }

    asio::io_context m_io{1};
    Stream m_stream{m_io};
    // The most one read or write asks of the system at once: what the link moves in a second
    // at its floor rate (Windows, where an overlapped operation may wait for all of it).
    std::size_t m_chunkLimit = 1024 * 1024;
};

class CTcpLink final : public CAsioLink<asio::ip::tcp::socket> {
public:
    CTcpLink(std::string host, uint16_t port) : m_host(std::move(host)), m_port(port) {}

#if defined(__linux__)
    // A peer that has closed its socket acknowledges nothing more: what was written after it
    // closed stays counted in the send queue (written, not acknowledged). What it did take in
    // before it closed was acknowledged at the latest with its FIN, which came first.
    bool TellsUndelivered() const override
    {
        return true;
    }
    bool Undelivered() override
    {
        int queued = 0;
        return ::ioctl(m_stream.native_handle(), SIOCOUTQ, &queued) == 0 && queued > 0;
    }
#endif

    Status Open() override
    {
        Close();
        asio::error_code error;
        asio::ip::tcp::resolver resolver(m_io);
        const auto endpoints = resolver.resolve(m_host, std::to_string(m_port),
                                                asio::ip::resolver_base::numeric_service, error);
        if (error || endpoints.empty())
            return Failed(error ? Words(error) : "host not found");
        asio::error_code connectError;
        const Status status = Await(
            [&](auto done) {
                asio::async_connect(m_stream, endpoints,
                                    [done](const asio::error_code& e,
                                           const asio::ip::tcp::endpoint&) { done(e, 0); });
            },
            kConnectTimeout, nullptr, &connectError);
        if (status != Status::Ok) {
            Close();
            return Failed(status == Status::TimedOut
                              ? "no connection within " + std::to_string(kConnectTimeout.count()) +
                                    " ms"
                              : Words(connectError));
        }
        // One small request, one small reply: never wait for Nagle.
        m_stream.set_option(asio::ip::tcp::no_delay(true), error);
        // Room for a large read to stream in while we are busy elsewhere.
        m_stream.set_option(asio::socket_base::receive_buffer_size(kSocketBuffer), error);
#if !defined(_WIN32)
#if defined(SO_NOSIGPIPE)
        const int one = 1;
        setsockopt(m_stream.native_handle(), SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
        if (!SetUpWaits()) {
            Close();
            return Failed("cannot wait on the link");
        }
#endif
        return Status::Ok;
    }

private:
    std::string m_host;
    uint16_t m_port;
};

class CSerialLink final : public CAsioLink<asio::serial_port> {
public:
    CSerialLink(std::string path, uint32_t baudRate) : m_path(std::move(path)), m_baudRate(baudRate)
    {
        m_chunkLimit = std::max<std::size_t>(wire::SerialFloorBytesPerSecond(baudRate), 64);
    }

    Status Open() override
    {
        Close();
        asio::error_code error;
        m_stream.open(m_path, error);
        if (error)
            return Failed(Words(error));
        using asio::serial_port_base;
        m_stream.set_option(serial_port_base::baud_rate(m_baudRate), error);
        if (!error)
            m_stream.set_option(serial_port_base::character_size(8), error);
        if (!error)
            m_stream.set_option(serial_port_base::parity(serial_port_base::parity::none), error);
        if (!error)
            m_stream.set_option(serial_port_base::stop_bits(serial_port_base::stop_bits::one),
                                error);
        if (!error)
            m_stream.set_option(
                serial_port_base::flow_control(serial_port_base::flow_control::none), error);
        if (error || !MakeRawAndFlush()) {
            Close();
            return Failed(error ? Words(error) : "not a serial line");
        }
#if !defined(_WIN32)
        if (!SetUpWaits()) {
            Close();
            return Failed("cannot wait on the link");
        }
#endif
        return Status::Ok;
    }

    bool StartsOverAtHello() const override
    {
        return true;
    }

private:
    // Raw mode: no echo, no line editing, no CR/LF translation, no signals. Then drop what
    // an earlier connection left in the queues, such as a reply that came too late.
    bool MakeRawAndFlush()
    {
#if defined(_WIN32)
        return PurgeComm(m_stream.native_handle(), PURGE_RXCLEAR | PURGE_TXCLEAR) != 0;
#else
        const int fd = m_stream.native_handle();
        termios settings{};
        if (tcgetattr(fd, &settings) != 0)
            return false;
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &settings) != 0)
            return false;
        return tcflush(fd, TCIOFLUSH) == 0;
#endif
    }

    std::string m_path;
    uint32_t m_baudRate;
};

} // namespace

std::unique_ptr<CStreamLink> MakeTcpLink(std::string host, uint16_t port)
{
    return std::make_unique<CTcpLink>(std::move(host), port);
}

std::unique_ptr<CStreamLink> MakeSerialLink(std::string path, uint32_t baudRate)
{
    return std::make_unique<CSerialLink>(std::move(path), baudRate);
}

} // namespace merakolib
