#pragma once
// The wire protocol spoken over a stream link: hello at open, one request and its one reply
// per call. After a time-out, a broken connection or bad bytes the call fails and the link is
// closed; the next call reconnects and says hello again.
//
// The hello offers version 2 (tagged frames). Each request then carries a tag of its own and
// only the reply with that tag answers it: a reply sent late or twice is read past and
// counted, until the call's deadline. An adapter that answers as version 1 (or turns the
// offer down) is spoken to as version 1 says.
//
// Version 1 has no tag, so there the link is looked at without waiting before every request
// and after every reply. A byte nobody asked for means the two ends are out of step (a reply
// sent twice, or one that came too late): the call fails if it is behind a reply, and a new
// call reconnects and says hello before it sends anything. With either version a peer that
// has gone is reconnected at once, so the first call after the adapter restarted works.
#include <chrono>
#include <memory>
#include <vector>

#include "merakolib/Backend.h"
#include "merakolib/StreamLink.h"

namespace merakolib {

struct WireTimeouts {
    // The reply must begin within this time; re-armed per chunk while bytes keep coming.
    // Each chunk of a request likewise gets this long to leave.
    std::chrono::milliseconds reply = wire::kReplyTimeout;
    // The whole call, reconnect and hello included, ends within this time plus its payload
    // at floorBytesPerSecond: a peer that trickles cannot hold a call for long.
    std::chrono::milliseconds call{2000};
    uint64_t floorBytesPerSecond = 1024 * 1024;
    // On a line that starts over at a hello (a serial line), a hello's reply may come this much
    // later, and an open or a reconnect may take this much longer: the adapter answers a
    // hello that a broken frame swallowed only once it gives up on that frame. Waiting it out
    // in silence, rather than saying hello again, is what lets the adapter give up: every new
    // hello would be one more byte of the broken frame.
    std::chrono::milliseconds startOver = wire::kFrameGapTimeout;
};

class CWireBackend final : public CBackend {
public:
    explicit CWireBackend(std::unique_ptr<CStreamLink> link, WireTimeouts timeouts = {});
    ~CWireBackend() override;

    Status Open() override;
    Status SendCommand(std::string_view command, char* answer, std::size_t size,
                       std::size_t* length) override;
    Status ReadMemory(uint8_t* out, uint32_t count) override;
    Status WriteMemory(const uint8_t* data, uint32_t count) override;
    Status SetVoltage(wire::Voltage voltage) override;
    uint32_t MemorySize() const override { return m_memorySize; }

    // The longest a call with this many payload bytes (request and reply) may take.
    std::chrono::milliseconds CallBound(uint64_t payload) const;
    // The version spoken on the open connection: 1 or 2, 0 while there is none.
    int Version() const { return m_version; }
    // The peer's hello said that the simulated adapter answers (merako-sim).
    bool PeerIsSimulator() const override { return m_simulator; }

private:
    using Clock = std::chrono::steady_clock;

    Status Connect();
    // One attempt: open the link, hello, its reply and nothing behind it. *outOfStep: a
    // hello reply came with bytes behind it, or (on a serial line) behind stale bytes.
    Status SayHello(bool* outOfStep);
    // One hello offering a version, on the open link; *version receives the one answered.
    Status Hello(int offer, int* version, bool* outOfStep);
    Status Disconnect(Status why);
    // Starts a call with its deadline and gives it a connection in step: the open one when
    // nothing is waiting on it, else a new one.
    Status BeginCall(uint64_t payload);
    // One request and the header of its reply. An E reply is read whole and gives Refused.
    Status Exchange(wire::FrameType type, std::span<const uint8_t> payload,
                    std::span<const uint8_t> bulk, uint32_t readCount, wire::FrameHeader* reply);
    // Exchange's one try: the request out, the header of its reply in.
    Status Request(wire::FrameType type, std::span<const uint8_t> payload,
                   std::span<const uint8_t> bulk, uint32_t readCount, wire::FrameHeader* reply);
    Status ReadHeader(std::span<const wire::FrameRule> rules, wire::FrameHeader* header,
                      bool tagged);
    // Serial line: reads past what comes in front of what looks like the reply to a hello.
    Status SkipToHelloReply();
    Status ReadPayload(uint8_t* out, std::size_t count);
    Status SkipPayload(std::size_t count);
    // The reply is complete: nothing may follow it.
    Status EndOfReply();
    Status Fill();
    // How long the next wait may be: the reply time-out (longer for a hello on a line that
    // starts over), cut by the call's deadline.
    std::chrono::milliseconds NextWait() const;
    std::size_t Buffered() const { return m_rxEnd - m_rxBegin; }

    std::unique_ptr<CStreamLink> m_link;
    WireTimeouts m_timeouts;
    Clock::time_point m_deadline;
    bool m_connected = false;
    uint32_t m_memorySize = 0;
    bool m_simulator = false; // by the last hello answered
    int m_version = 0;        // of the open connection
    int m_knownVersion = 0;   // what the adapter answered last; offered again at a reconnect
    int m_offer = wire::kNewestVersion; // while no hello has been answered yet
    uint16_t m_nextTag;
    // Receive buffer for headers and short replies; bulk data goes straight to the caller.
    std::vector<uint8_t> m_rx;
    std::vector<uint8_t> m_tx; // a command frame
    std::size_t m_rxBegin = 0;
    std::size_t m_rxEnd = 0;
    // The last receive of this exchange returned less than it had room for: at that moment
    // nothing more was waiting on the link.
    bool m_drainedByLastRead = false;
    // The reply time-out of the exchange under way.
    std::chrono::milliseconds m_replyWait;
};

} // namespace merakolib
