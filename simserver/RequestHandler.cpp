/*
 * Turns one checked request frame into one reply by its type, driving the simulated adapter.
 * Requests that cannot be met come back as Error replies with a short reason. Replies only view
 * their bytes, which live in m_text or m_data, so each must be written out before the next request
 * is handled.
 */
#include "simserver/RequestHandler.h"

namespace simserver {

CRequestHandler::CRequestHandler(std::string helloReply, bool resetOnHello)
    : m_adapter(std::make_unique<sim::CSimulatedAdapter>()), m_helloReply(std::move(helloReply)),
      m_resetOnHello(resetOnHello)
{
}

Reply CRequestHandler::Text(wire::FrameType type, std::string text)
{
    m_text = std::move(text);
    return {type, wire::AsBytes(m_text)};
}

Reply CRequestHandler::Handle(const wire::Frame& request)
{
    using wire::FrameType;
    const auto payload = request.payload;
    switch (request.header.type) {
    case FrameType::Hello: {
        // A host offering version 1 only (an older library) is served as version 1. The reply
        // says that a simulator answers, in a way every host reads (wire/Frame.h).
        const int version = wire::HelloVersion(wire::AsText(payload));
        if (!version)
            return Text(FrameType::Error, "unsupported protocol version");
        // Comes after the version check, so a refused hello leaves the adapter as it was.
        if (m_resetOnHello)
            m_adapter = std::make_unique<sim::CSimulatedAdapter>();
        return Text(FrameType::Hello,
                    m_helloReply.empty()
                        ? wire::FormatHelloReply(m_adapter->MemorySize(), version, true)
                        : m_helloReply);
    }
    case FrameType::Command:
        return Text(FrameType::Answer, m_adapter->Execute(wire::AsText(payload)));
    case FrameType::Read: {
        const uint32_t count = wire::GetU32(payload.data());
        // Checked before the buffer grows, so a request cannot make it larger than the adapter's
        // memory; a count equal to the size passes.
        if (count > m_adapter->MemorySize())
            return Text(FrameType::Error, "count over memory size");
        if (m_data.size() < count)
            m_data.resize(count);
        if (!m_adapter->ReadMemory(m_data.data(), count))
            return Text(FrameType::Error, "memory read failed");
        // The view is cut to count because the buffer may be longer: after a read of 1024 bytes, a
        // read of 16 still replies with 16.
        return {FrameType::Data, std::span<const uint8_t>(m_data.data(), count)};
    }
    case FrameType::Write:
        if (!m_adapter->WriteMemory(payload.data(), static_cast<uint32_t>(payload.size())))
            return Text(FrameType::Error, "memory write failed");
        return {FrameType::Done, {}};
    case FrameType::Voltage: {
        // Reading the first byte without a length check relies on the rules the frame has already
        // passed.
        const std::optional<wire::Voltage> voltage = wire::VoltageFromByte(payload[0]);
        if (!voltage)
            return Text(FrameType::Error, "unknown voltage code");
        if (!m_adapter->SetVoltage(*voltage))
            return Text(FrameType::Error, "voltage refused");
        return {FrameType::Done, {}};
    }
    default:
        return Text(FrameType::Error, "unknown request");
    }
}

} // namespace simserver
