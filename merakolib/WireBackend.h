#pragma once
// The wire protocol version 1 spoken over a stream link: hello at open, one request and its
// one reply per call. After a time-out, a broken connection or bad bytes the call fails and
// the link is closed; the next call reconnects and says hello again.
#include <memory>
#include <vector>

#include "merakolib/Backend.h"
#include "merakolib/StreamLink.h"

namespace merakolib {

class CWireBackend final : public CBackend {
public:
    explicit CWireBackend(std::unique_ptr<CStreamLink> link);
    ~CWireBackend() override;

    Status Open() override;
    Status SendCommand(std::string_view command, char* answer, std::size_t size,
                       std::size_t* length) override;
    Status ReadMemory(uint8_t* out, uint32_t count) override;
    Status WriteMemory(const uint8_t* data, uint32_t count) override;
    Status SetVoltage(wire::VoltageCode voltage) override;
    uint32_t MemorySize() const override { return m_memorySize; }

private:
    Status Connect();
    Status Disconnect(Status why);
    // The connection for a call: the open one, or a new one after a failure.
    Status EnsureConnected();
    // One request and the header of its reply. An E reply is read whole and gives Refused.
    Status Exchange(wire::FrameType type, std::span<const uint8_t> payload,
                    std::span<const uint8_t> bulk, uint32_t readCount, wire::FrameHeader* reply);
    Status ReadHeader(std::span<const wire::FrameRule> rules, wire::FrameHeader* header);
    Status ReadPayload(uint8_t* out, std::size_t count);
    Status SkipPayload(std::size_t count);
    // The reply is complete: nothing may follow it.
    Status EndOfReply();
    Status Fill();
    std::size_t Buffered() const { return m_rxEnd - m_rxBegin; }

    std::unique_ptr<CStreamLink> m_link;
    bool m_connected = false;
    uint32_t m_memorySize = 0;
    // Receive buffer for headers and short replies; bulk data goes straight to the caller.
    std::vector<uint8_t> m_rx;
    std::vector<uint8_t> m_tx; // a command frame
    std::size_t m_rxBegin = 0;
    std::size_t m_rxEnd = 0;
};

} // namespace merakolib
