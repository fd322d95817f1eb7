#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

// What a program needs of the system's sockets and serial lines beside what Asio offers:
// looks that do not wait, and the settings of a line.
namespace platform {

// A descriptor (POSIX), or a SOCKET or a HANDLE (Windows).
using NativeHandle = std::intptr_t;
using NativeSocket = NativeHandle;

template <class Native> NativeHandle ToNativeHandle(Native native)
{
    if constexpr (sizeof(Native) == sizeof(NativeHandle) && !std::is_integral_v<Native>)
        return reinterpret_cast<NativeHandle>(native);
    else
        return static_cast<NativeHandle>(native);
}

// What a look at a stream without waiting finds.
enum class StreamLook {
    Quiet,   // open, nothing to read
    Pending, // bytes are waiting
    Closed,  // the peer has gone, or the line broke
};
// A pending byte may be consumed where the system cannot look without reading.
StreamLook LookAtSocket(NativeSocket socket);
StreamLook LookAtSerialLine(NativeHandle line);

// True when the peer of a socket has closed or reset it; a socket with bytes to read, or
// none yet, still has its peer.
bool PeerGone(NativeSocket socket);

// A send to a peer that has gone fails instead of ending the process (SIGPIPE).
void IgnoreBrokenPipes();

// Whether the system counts, per socket, what was written but never acknowledged by the peer.
bool CountsUnacknowledged();
// Bytes written to the socket that the peer never acknowledged (where CountsUnacknowledged).
bool Unacknowledged(NativeSocket socket);

// Raw mode (no echo, no line editing, no CR/LF translation, no signals), then drops what sat
// in the line's queues.
bool MakeRawAndFlush(NativeHandle line);
// The rate the far end set on the line, in bits per second; 0 when it cannot be told.
std::uint32_t LineRate(NativeHandle line);

// A server that has one connection to serve can receive from it in one blocking system call,
// instead of waiting through its event loop and reading after. For that the socket is made
// blocking, and stays so until Leave: meanwhile every other read or write on it must not wait
// (kSendNoWait, a peek that does not wait), and the event loop must not read or write it. A
// socket about to close needs no Leave; the receiver does not close it.
class CBlockingReceiver {
public:
    enum class Got {
        Data,   // n bytes
        Closed, // the peer has closed
        Failed, // the connection failed
        Not,    // nothing within the limit, a signal cut the wait short, or no such wait here
    };
    CBlockingReceiver(NativeSocket socket, std::chrono::milliseconds limit);
    CBlockingReceiver(const CBlockingReceiver&) = delete;
    CBlockingReceiver& operator=(const CBlockingReceiver&) = delete;

    // Waits at most the limit for what the peer sends, and receives it.
    Got Receive(std::span<std::uint8_t> into, std::size_t* n);
    // The socket is non-blocking again, for the event loop.
    void Leave();

private:
    NativeSocket m_socket;
    std::chrono::milliseconds m_limit;
    bool m_blocking = false;
    bool m_limitSet = false;
};

// The message flag of a send that must not wait, whether or not the socket is blocking.
extern const int kSendNoWait;

// What looking a host name up came to.
enum class LookupOutcome {
    Found,
    NotFound,  // the name does not exist (or has no address)
    Temporary, // the name server could not answer now (EAI_AGAIN, WSATRY_AGAIN)
    Failed,    // anything else
};
struct HostAddresses {
    LookupOutcome outcome = LookupOutcome::Failed;
    std::vector<std::string> addresses; // numeric, in the order the system gave them
    std::string words;                  // Failed: the system's own words
};
// Looks host up for a TCP connection. Blocks as long as the system's resolver does, which
// with a name server that never answers is many seconds: a caller with a time limit runs it
// where it can walk away from it.
HostAddresses LookUpHost(const std::string& host);
// What a look-up's error code (an EAI_ value, a Winsock error) means.
LookupOutcome LookupOutcomeOf(int code);

} // namespace platform
