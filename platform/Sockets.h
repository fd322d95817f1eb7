#pragma once

#include <chrono>
#include <cstdint>
#include <type_traits>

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

// A server that has one connection to serve can wait for it by itself, in one system call,
// instead of through its event loop, which re-arms the socket on every wait.
enum class Woke {
    First,  // first has something to read, has closed or has failed, and second has not
    Second, // second has
    Not,    // neither within the time, no such wait here, or a signal cut it short
};
// Waits until first or second is ready to read, at most `limit`.
Woke WaitForEither(NativeSocket first, NativeSocket second, std::chrono::milliseconds limit);

} // namespace platform
