// MERAKO_DEVICE: the backend its value names (wire/Address.h reads it).
#include "merakolib/Backend.h"

#include "merakolib/StreamLink.h"
#include "merakolib/WireBackend.h"
#include "wire/Address.h"

namespace merakolib {

// Every text is a string literal, so callers may keep the pointer and never free it.
const char* Describe(Status status)
{
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::NotOpen:
        return "device not open";
    case Status::BadArgument:
        return "bad argument";
    case Status::TooLarge:
        return "over the limit, nothing sent";
    case Status::NoBackend:
        return "no adapter for this MERAKO_DEVICE";
    case Status::OpenFailed:
        return "cannot reach the adapter";
    case Status::WrongHello:
        return "the peer does not speak MERAKO/1 or MERAKO/2";
    case Status::Refused:
        return "refused by the adapter";
    case Status::TimedOut:
        return "timed out";
    case Status::PeerClosed:
        return "connection lost";
    case Status::ProtocolError:
        return "protocol error";
    case Status::LibraryFault:
        return "the adapter's library failed";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can warn
    // when a new Status has no text here.
    return "unknown";
}

// Nothing is opened yet: the caller owns the result and must call Open on it before any other
// call.
std::unique_ptr<CBackend> CreateBackend(std::string_view device, const BackendRules& rules)
{
    const auto parsed = wire::ParseDeviceChoice(device);
    if (!parsed)
        return nullptr;
    switch (parsed->kind) {
    case wire::DeviceKind::Simulated:
        return CreateInProcessBackend();
    // "none" parses well yet gives the same nullptr as a malformed string; NoBackendCause tells
    // the two apart.
    case wire::DeviceKind::None:
        return nullptr;
    case wire::DeviceKind::Tcp:
        return std::make_unique<CWireBackend>(
            MakeTcpLink(parsed->address.host, parsed->address.port));
    case wire::DeviceKind::Library:
        return CreateLibraryBackend(parsed->path, rules.refuseOwnLibrary);
    case wire::DeviceKind::Serial: {
        // A call's deadline follows the line: a 32 MiB read at 115,200 baud takes an hour.
        WireTimeouts timeouts;
        // Only serial lines derive this floor from the baud rate; the TCP case keeps the default
        // time-outs.
        timeouts.floorBytesPerSecond = wire::SerialFloorBytesPerSecond(parsed->baudRate);
        return std::make_unique<CWireBackend>(MakeSerialLink(parsed->path, parsed->baudRate),
                                              timeouts);
    }
    }
    return nullptr;
}

// Parses the string again the way CreateBackend does, so both reach the same verdict. unparsable
// must not be null, as it is written on every path.
std::string NoBackendCause(std::string_view device, bool* unparsable)
{
    const auto parsed = wire::ParseDeviceChoice(device);
    *unparsable = !parsed;
    if (parsed)
        return "no adapter";
    return "not an adapter (sim, tcp:HOST:PORT, serial:PATH[@BAUD], lib:PATH or none)";
}

} // namespace merakolib
