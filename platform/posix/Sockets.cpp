/*
 * Looks at sockets and serial lines without consuming their data, sets up raw lines, receives with
 * a time limit and resolves host names. The looking functions do not wait: they judge by poll
 * flags, a one-byte peek or the kernel's send queue. CBlockingReceiver switches its socket to
 * blocking on the first Receive and remembers it, so later calls go straight to recv; Leave must
 * come before code that expects a non-blocking socket. LookUpHost sorts the resolver's codes into
 * outcomes through LookupOutcomeOf.
 */
#include "platform/Sockets.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <utility>

#if defined(__linux__)
#include <linux/sockios.h>
#endif

namespace platform {

namespace {

// One poll that does not wait: the state of the descriptor, Pending for readable.
StreamLook Poll(int fd)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return StreamLook::Quiet;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return StreamLook::Closed; // a hung-up tty, a reset socket
    if (!(p.revents & POLLIN))
        return StreamLook::Quiet;
    return StreamLook::Pending;
}

} // namespace

StreamLook LookAtSocket(NativeSocket socket)
{
    const int fd = static_cast<int>(socket);
    const StreamLook look = Poll(fd);
    if (look != StreamLook::Pending)
        return look;
    // Readable is also the end of the stream: a peek tells them apart.
    uint8_t byte = 0;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return StreamLook::Pending;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return StreamLook::Quiet;
    return StreamLook::Closed;
}

StreamLook LookAtSerialLine(NativeHandle line)
{
    return Poll(static_cast<int>(line));
}

// A waiting byte counts as not gone, even when the peer has already closed behind it; only the end
// of the stream or a real error says gone.
bool PeerGone(NativeSocket socket)
{
    uint8_t byte = 0;
    const ssize_t n = recv(static_cast<int>(socket), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return false;
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void IgnoreBrokenPipes()
{
    // Holds for the whole process: a write to a closed peer then fails with EPIPE instead of
    // ending the program.
    std::signal(SIGPIPE, SIG_IGN);
}

// Linux keeps what a peer has not acknowledged counted in the send queue. A peer that has
// closed its socket acknowledges nothing more: what was written after it closed stays counted
// there. What it did take in before it closed was acknowledged at the latest with its FIN.
#if defined(SIOCOUTQ)
bool CountsUnacknowledged()
{
    return true;
}

bool Unacknowledged(NativeSocket socket)
{
    int queued = 0;
    return ::ioctl(static_cast<int>(socket), SIOCOUTQ, &queued) == 0 && queued > 0;
}
#else
bool CountsUnacknowledged()
{
    return false;
}

// False means unknown here, which CountsUnacknowledged tells the caller.
bool Unacknowledged(NativeSocket)
{
    return false;
}
#endif

bool MakeRawAndFlush(NativeHandle line)
{
    const int fd = static_cast<int>(line);
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    // cfmakeraw gives eight data bits without parity but leaves these two alone: clearing them
    // means one stop bit and no RTS/CTS. The speed stays as it was.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | CRTSCTS);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &settings) != 0)
        return false;
    // Drops bytes queued in either direction, such as input received under the old settings.
    return tcflush(fd, TCIOFLUSH) == 0;
}

// Goes through a table because a speed_t code need not equal its rate; 0 means the settings could
// not be read or the code is not listed.
std::uint32_t LineRate(NativeHandle line)
{
    termios settings{};
    if (tcgetattr(static_cast<int>(line), &settings) != 0)
        return 0;
    static constexpr std::pair<speed_t, std::uint32_t> kRates[] = {
        {B1200, 1200},
        {B2400, 2400},
        {B4800, 4800},
        {B9600, 9600},
        {B19200, 19200},
        {B38400, 38400},
        {B57600, 57600},
        {B115200, 115200},
        {B230400, 230400},
#if defined(B460800)
        {B460800, 460800},
        {B500000, 500000},
        {B576000, 576000},
        {B921600, 921600},
        {B1000000, 1000000},
        {B1152000, 1152000},
        {B1500000, 1500000},
        {B2000000, 2000000},
        {B2500000, 2500000},
        {B3000000, 3000000},
        {B3500000, 3500000},
        {B4000000, 4000000},
#endif
    };
    const speed_t speed = cfgetospeed(&settings);
    for (const auto& [code, rate] : kRates)
        if (code == speed)
            return rate;
    return 0;
}

const int kSendNoWait = MSG_DONTWAIT;

CBlockingReceiver::CBlockingReceiver(NativeSocket socket, std::chrono::milliseconds limit)
    : m_socket(socket), m_limit(limit)
{
}

CBlockingReceiver::Got CBlockingReceiver::Receive(std::span<std::uint8_t> into, std::size_t* n)
{
    const int fd = static_cast<int>(m_socket);
    // Done before O_NONBLOCK is cleared, so a failure here cannot lead to a recv that waits
    // without end. 1500 ms becomes 1 s and 500000 us; the kernel takes a limit of 0 as no limit.
    if (!m_limitSet) {
        timeval limit{};
        limit.tv_sec = static_cast<time_t>(m_limit.count() / 1000);
        limit.tv_usec = static_cast<suseconds_t>(m_limit.count() % 1000 * 1000);
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
            return Got::Not;
        m_limitSet = true;
    }
    if (!m_blocking) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            return Got::Not;
        m_blocking = true;
    }
    // A signal ends a receive with a time limit with EINTR, whatever the handler asked for:
    // the caller's event loop is where signals are handled.
    const ssize_t got = ::recv(fd, into.data(), into.size(), 0);
    if (got > 0) {
        *n = static_cast<std::size_t>(got);
        return Got::Data;
    }
    // An empty buffer also gives 0, which says nothing about the peer.
    if (got == 0)
        return into.empty() ? Got::Not : Got::Closed;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Got::Not : Got::Failed;
}

// Does nothing unless Receive made the socket blocking. It sets O_NONBLOCK whatever the mode was
// before, and clearing m_blocking makes the next Receive switch again.
void CBlockingReceiver::Leave()
{
    if (!m_blocking)
        return;
    const int fd = static_cast<int>(m_socket);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    m_blocking = false;
}

LookupOutcome LookupOutcomeOf(int code)
{
    switch (code) {
    case 0:
        return LookupOutcome::Found;
    case EAI_AGAIN:
        return LookupOutcome::Temporary;
    // EAI_NODATA gets a label only where its value differs, since duplicate case labels do not
    // compile.
    case EAI_NONAME:
#if defined(EAI_NODATA) && EAI_NODATA != EAI_NONAME
    case EAI_NODATA:
#endif
        return LookupOutcome::NotFound;
    default:
        return LookupOutcome::Failed;
    }
}

HostAddresses LookUpHost(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type, so that an address is not listed once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    HostAddresses result;
    result.outcome = LookupOutcomeOf(code);
    if (code != 0) {
        result.words = gai_strerror(code);
        return result;
    }
    for (const addrinfo* a = found; a; a = a->ai_next) {
        char text[NI_MAXHOST];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) ==
            0)
            result.addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    // Found thus promises at least one address; words stays empty in this case.
    if (result.addresses.empty())
        result.outcome = LookupOutcome::NotFound;
    return result;
}

} // namespace platform
