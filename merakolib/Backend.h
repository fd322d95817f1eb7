#pragma once
// The backends of MERAKOLIB: one adapter behind the nine C functions. Library.cpp keeps the
// one open backend, serialises the calls and traces them; a backend only does the work.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "wire/Frame.h"
#include "wire/Voltage.h"

namespace merakolib {

// The short error set of the library; Describe() is the one place that turns it into text.
enum class Status {
    Ok,
    NotOpen,       // a call before the device is opened or after it is closed
    BadArgument,   // null pointer, size <= 0
    TooLarge,      // over the memory size or the command limit; nothing was sent
    NoBackend,     // MERAKO_DEVICE is "none", unknown or malformed
    OpenFailed,    // connection refused, no such port, no route
    WrongHello,    // the peer answered the hello with something else than "MERAKO/V mem=N"
    Refused,       // the adapter answered E; the link stays up
    TimedOut,      // no reply byte within the time-out
    PeerClosed,    // the connection broke
    ProtocolError, // bytes that are not the expected reply frame
    LibraryFault,  // a maker's library failed a call, or wrote what cannot be trusted
};

const char* Describe(Status status);

// A time-out, a broken connection or bad bytes leave the stream in an unknown state: the
// link is closed and the next call reconnects and says hello again.
inline bool BreaksConnection(Status status)
{
    return status == Status::TimedOut || status == Status::PeerClosed ||
           status == Status::ProtocolError;
}

class CBackend {
public:
    virtual ~CBackend() = default;

    // Opens the adapter: for a stream backend, connect and hello.
    virtual Status Open() = 0;
    // Sends a command text and writes at most size - 1 answer bytes and a zero into answer
    // (size >= 1); *length receives the number of answer bytes written before the zero.
    virtual Status SendCommand(std::string_view command, char* answer, std::size_t size,
                               std::size_t* length) = 0;
    virtual Status ReadMemory(uint8_t* out, uint32_t count) = 0;
    virtual Status WriteMemory(const uint8_t* data, uint32_t count) = 0;
    virtual Status SetVoltage(wire::Voltage voltage) = 0;
    // The memory size the adapter reported when it was last opened.
    virtual uint32_t MemorySize() const = 0;
    // The adapter that answered the last open is our simulated one, in this process or in
    // merako-sim: nothing real does the work. A maker's library never says so.
    virtual bool PeerIsSimulator() const { return false; }

    // The adapter's reason for the last Refused, for the trace.
    const std::string& LastReason() const { return m_lastReason; }
    // Why the adapter could not be reached the last time a connection was made (OpenFailed,
    // WrongHello), in words: "connection refused", "no such file".
    const std::string& ConnectCause() const { return m_connectCause; }
    // What went wrong in the last call that failed with LibraryFault, in words
    // (the call's name and "returned 2").
    const std::string& FaultCause() const { return m_faultCause; }
    // Replies of other requests (late or sent twice) read past since the last time asked.
    uint64_t TakeStaleReplies() { return std::exchange(m_staleReplies, 0); }

protected:
    std::string m_lastReason;
    std::string m_connectCause;
    std::string m_faultCause;
    uint64_t m_staleReplies = 0;
};

// What a device may open beside what its string names.
struct BackendRules {
    // "lib:" may not name our own device library: MERAKOLIB forwarding to itself would
    // never end.
    bool refuseOwnLibrary = false;
};

// The backend named by a MERAKO_DEVICE value, not yet opened; nullptr for "none", an
// unknown name or a malformed argument.
std::unique_ptr<CBackend> CreateBackend(std::string_view device, const BackendRules& rules = {});

// Why CreateBackend gave no backend for device: "none" names no adapter (*unparsable false);
// anything else it cannot read is *unparsable, and the text says what it accepts.
std::string NoBackendCause(std::string_view device, bool* unparsable);

std::unique_ptr<CBackend> CreateInProcessBackend();
// A maker's library at path (as typed); its memory size is unknown: MemorySize() is 0.
std::unique_ptr<CBackend> CreateLibraryBackend(std::string path, bool refuseOwn);

} // namespace merakolib
