#pragma once
// A byte stream to an adapter (TCP or a serial port) with time-outs. Every wait runs on a
// monotonic clock and ends with its own status: a time-out is never mistaken for bad data.
// Asio stays inside the implementation (AsioLink.h and the StreamLink*.cpp files).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/Sockets.h"

#include "merakolib/Backend.h"

namespace merakolib {

// Connecting (TCP) must succeed within this time.
inline constexpr std::chrono::milliseconds kConnectTimeout{2000};

// What a look at the link without waiting finds.
enum class LinkState {
    Quiet,   // open, nothing to read
    Pending, // bytes are waiting that nobody asked for
    Closed,  // the peer has gone (or the link was never opened)
};

class CStreamLink {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~CStreamLink() = default;

    // Connects or opens the port, dropping any earlier connection: OpenFailed or Ok.
    virtual Status Open() = 0;
    // Why the last Open failed, in words: "connection refused", "no such file".
    const std::string& OpenError() const { return m_openError; }
    virtual void Close() = 0;
    // Writes every byte of first, then of second. TimedOut when a chunk cannot leave within
    // chunkTimeout or the deadline passes, PeerClosed when the connection broke.
    virtual Status Write(std::span<const uint8_t> first, std::span<const uint8_t> second,
                         std::chrono::milliseconds chunkTimeout, Clock::time_point deadline) = 0;
    // Reads between 1 and into.size() bytes: TimedOut when none come within timeout.
    virtual Status ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                            std::size_t* got) = 0;
    // Looks at the link without waiting. A pending byte may be consumed: the caller treats
    // it as a protocol error and starts over anyway.
    virtual LinkState Look() = 0;
    // A serial line: bytes of an exchange given up on may still sit in front of a hello's
    // reply, and starting over (reopen, flush, hello) gets past them.
    virtual bool StartsOverAtHello() const { return false; }
    // Whether this link can tell, after the peer was found gone, that a request written to it
    // never reached the peer. Such a link needs no look before a request: a request lost to a
    // peer that had already gone is sent again on a new connection, which is safe because the
    // peer never saw it.
    virtual bool TellsUndelivered() const { return false; }
    // After the peer was found gone: true when some of what was written was never
    // acknowledged, so the peer cannot have read the request whole.
    virtual bool Undelivered() { return false; }

protected:
    std::string m_openError;
};

// Looks a host name up; may block as long as the system's resolver does (platform::LookUpHost).
using HostResolver = std::function<platform::HostAddresses(const std::string& host)>;
// A TCP link. A host name is looked up at the first open, within the connect time-out (a
// name server that never answers must not hold the open for the system's own 10 s and more),
// and its addresses are kept for reconnects until a connection to them fails.
std::unique_ptr<CStreamLink> MakeTcpLink(std::string host, uint16_t port,
                                         HostResolver resolve = platform::LookUpHost);
// Serial line settings: the given rate, 8N1, no flow control. USB CDC adapters ignore the rate.
std::unique_ptr<CStreamLink> MakeSerialLink(std::string path, uint32_t baudRate);

} // namespace merakolib
