#include "merakolib/WireBackend.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace merakolib {

namespace {

// Short replies and headers go through this buffer; a payload at least this long is read
// straight into the caller's memory.
constexpr std::size_t kReceiveBuffer = 64 * 1024;

enum class Looks { No, Maybe, Yes };

// Whether bytes begin like the reply to a hello: an H header (a hello reply, right or wrong:
// the hello's own check judges it), or a short refusal in lower-case words (a version 1
// adapter turning version 2 down, "busy"). Maybe: what is there fits, but too little is there
// to say.
Looks LikeHelloReply(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return Looks::Maybe;
    const bool hello = bytes[0] == static_cast<uint8_t>(wire::FrameType::Hello);
    if (!hello && bytes[0] != static_cast<uint8_t>(wire::FrameType::Error))
        return Looks::No;
    const std::size_t needed = hello ? wire::kHeaderSize : wire::kHeaderSize + 1;
    std::array<uint8_t, wire::kHeaderSize + 1> head{};
    const std::size_t have = std::min(bytes.size(), needed);
    std::copy(bytes.begin(), bytes.begin() + static_cast<long>(have), head.begin());
    // The length: at most 64 (H) or 256 (E), so its top bytes are zero.
    if ((have > 3 && head[3] != 0) || (have > 4 && head[4] != 0) ||
        (hello && have > 2 && head[2] != 0) || (!hello && have > 2 && head[2] > 1))
        return Looks::No;
    if (have < wire::kHeaderSize)
        return Looks::Maybe;
    const uint32_t length = wire::GetU32(head.data() + 1);
    if (length == 0 || length > (hello ? wire::kMaxHello : wire::kMaxReason))
        return Looks::No;
    if (!hello && have > wire::kHeaderSize &&
        (head[wire::kHeaderSize] < 'a' || head[wire::kHeaderSize] > 'z'))
        return Looks::No;
    return have < needed ? Looks::Maybe : Looks::Yes;
}

} // namespace

CWireBackend::CWireBackend(std::unique_ptr<CStreamLink> link, WireTimeouts timeouts)
    : m_link(std::move(link)), m_timeouts(timeouts),
      // Tags count on from anywhere: a stale reply on a serial line, left by an earlier run,
      // is then unlikely to carry the tag this run waits for.
      m_nextTag(static_cast<uint16_t>(Clock::now().time_since_epoch().count() >> 10)),
      m_rx(kReceiveBuffer), m_replyWait(timeouts.reply)
{
}

std::chrono::milliseconds CWireBackend::CallBound(uint64_t payload) const
{
    const uint64_t rate = std::max<uint64_t>(m_timeouts.floorBytesPerSecond, 1);
    return m_timeouts.call + std::chrono::milliseconds((payload * 1000 + rate - 1) / rate);
}

std::chrono::milliseconds CWireBackend::NextWait() const
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
    return std::min(m_replyWait, std::max(left, std::chrono::milliseconds::zero()));
}

CWireBackend::~CWireBackend()
{
    m_link->Close();
}

Status CWireBackend::Open()
{
    m_deadline = Clock::now() + CallBound(0);
    return Connect();
}

Status CWireBackend::Connect()
{
    // On a serial line, replies to hellos that an earlier attempt gave up on may still come
    // in after the port was flushed: a hello reply with more bytes behind it. Starting over
    // (reopen, flush, hello) a few times within the call's deadline gets past them.
    constexpr int kAttempts = 3;
    if (m_link->StartsOverAtHello())
        m_deadline += m_timeouts.startOver;
    Status status = Status::ProtocolError;
    bool outOfStep = true;
    for (int attempt = 0; attempt < kAttempts && outOfStep; ++attempt) {
        if (attempt > 0 && Clock::now() >= m_deadline)
            break;
        status = SayHello(&outOfStep);
    }
    // "busy": an adapter of ours that serves another host now. It cannot be had, but it is
    // no stranger: say so rather than that it speaks another protocol.
    const bool busy = status == Status::Refused && m_lastReason == wire::kBusyReason;
    if (busy)
        status = Status::OpenFailed;
    // A refusal or bytes that are no hello reply: a peer that is no adapter of ours, or one
    // of another protocol version.
    if (status == Status::Refused || status == Status::ProtocolError)
        status = Status::WrongHello;
    m_connected = status == Status::Ok;
    if (busy)
        m_connectCause = "the adapter is in use by another host";
    else if (status == Status::OpenFailed)
        m_connectCause = m_link->OpenError();
    else if (status == Status::WrongHello)
        m_connectCause = Describe(status);
    else if (status != Status::Ok)
        m_connectCause = std::string("no answer to the hello (") + Describe(status) + ")";
    else
        m_connectCause.clear();
    return status;
}

Status CWireBackend::SayHello(bool* outOfStep)
{
    *outOfStep = false;
    m_connected = false;
    m_version = 0;
    m_rxBegin = m_rxEnd = 0;
    Status status = m_link->Open();
    if (status != Status::Ok)
        return status;
    // Offer what the adapter spoke last time; before any answer, the newest version.
    const int offer = m_knownVersion ? m_knownVersion : m_offer;
    int version = 0;
    m_lastReason.clear();
    status = Hello(offer, &version, outOfStep);
    // An adapter of version 1 turns "MERAKO/2" down with E and keeps the connection; one that
    // is busy would only say so again.
    if (status == Status::Refused && offer > 1 && m_lastReason != wire::kBusyReason) {
        const Status second = Hello(1, &version, outOfStep);
        // One that also hung up (busy, say) has said all it had to say with its refusal.
        status = second == Status::PeerClosed ? Status::Refused : second;
    }
    if (status == Status::TimedOut && !m_knownVersion && m_link->StartsOverAtHello())
        // No answer at all: perhaps an adapter of version 1 starting over on a serial line,
        // which waits for a version 1 hello. The next attempt offers the other version.
        m_offer = offer > 1 ? 1 : wire::kNewestVersion;
    if (status == Status::Ok) {
        m_version = version;
        m_knownVersion = version;
    } else {
        m_link->Close();
    }
    return status;
}

Status CWireBackend::Hello(int offer, int* version, bool* outOfStep)
{
    wire::FrameHeader header;
    const std::string_view request = offer > 1 ? wire::kHelloRequestV2 : wire::kHelloRequest;
    Status status = Exchange(wire::FrameType::Hello, wire::AsBytes(request), {}, 0, &header);
    // Bytes of a reply given up on, in front of this one: start over.
    if (status == Status::ProtocolError && m_link->StartsOverAtHello())
        *outOfStep = true;
    char text[wire::kMaxHello] = {};
    if (status == Status::Ok)
        status = ReadPayload(reinterpret_cast<uint8_t*>(text), header.length);
    if (status == Status::Ok) {
        status = EndOfReply();
        *outOfStep = status == Status::ProtocolError;
    }
    if (status == Status::Ok &&
        (!wire::ParseHelloReply({text, header.length}, &m_memorySize, version, &m_simulator) ||
         *version > offer))
        status = Status::WrongHello;
    return status;
}

Status CWireBackend::Disconnect(Status why)
{
    if (BreaksConnection(why)) {
        m_link->Close();
        m_connected = false;
    }
    return why;
}

Status CWireBackend::BeginCall(uint64_t payload)
{
    m_deadline = Clock::now() + CallBound(payload);
    // A version 2 request needs no look first: bytes waiting are replies of earlier requests,
    // read past by tag, and a peer that has gone is found by the request itself (Exchange).
    if (m_connected && m_version > 1 && m_link->TellsUndelivered())
        return Status::Ok;
    if (m_connected) {
        const LinkState state = m_link->Look();
        // With tags, bytes nobody asked for are replies to earlier requests: the exchange
        // reads past them.
        if (state == LinkState::Quiet || (state == LinkState::Pending && m_version > 1))
            return Status::Ok;
        // Version 1, pending bytes: out of step, start over before the request. Closed: the
        // adapter went away, perhaps restarted; reach it again now rather than fail this call.
        m_link->Close();
        m_connected = false;
    }
    return Connect();
}

Status CWireBackend::Request(wire::FrameType type, std::span<const uint8_t> payload,
                             std::span<const uint8_t> bulk, uint32_t readCount,
                             wire::FrameHeader* reply)
{
    // Header (with its tag) and a short payload leave in one piece; a bulk payload follows
    // from the caller's memory without a copy.
    const bool tagged = m_version > 1 && type != wire::FrameType::Hello;
    const uint16_t tag = m_nextTag++;
    const auto header =
        wire::EncodeHeader(type, static_cast<uint32_t>(payload.size() + bulk.size()),
                           tagged ? std::optional<uint16_t>(tag) : std::nullopt);
    std::array<uint8_t, wire::kTaggedHeaderSize + 4> head{};
    std::copy(header.bytes.begin(), header.bytes.begin() + header.size, head.begin());
    std::span<const uint8_t> first(head.data(), header.size);
    std::span<const uint8_t> second = bulk;
    if (payload.size() <= 4) {
        std::copy(payload.begin(), payload.end(), head.begin() + header.size);
        first = std::span<const uint8_t>(head.data(), header.size + payload.size());
    } else {
        // Only a command has a longer small payload; it has no bulk part.
        m_tx.assign(head.begin(), head.begin() + header.size);
        m_tx.insert(m_tx.end(), payload.begin(), payload.end());
        first = m_tx;
    }
    m_drainedByLastRead = false;
    m_replyWait = m_timeouts.reply;
    if (type == wire::FrameType::Hello && m_link->StartsOverAtHello())
        m_replyWait += m_timeouts.startOver;
    const auto expected = wire::ReplyRules(type, readCount);
    const auto anyReply = wire::AnyReplyRules(m_memorySize);
    Status status = m_link->Write(first, second, m_timeouts.reply, m_deadline);
    if (status == Status::Ok && type == wire::FrameType::Hello && m_link->StartsOverAtHello())
        status = SkipToHelloReply();
    while (status == Status::Ok) {
        if (!tagged) {
            status = ReadHeader(expected, reply, false);
            break;
        }
        status = ReadHeader(anyReply, reply, true);
        if (status != Status::Ok)
            break;
        if (reply->type == wire::FrameType::Hello || reply->tag != tag) {
            // Another request's reply, late or sent twice: never this call's answer.
            ++m_staleReplies;
            status = SkipPayload(reply->length);
            continue;
        }
        if (!wire::Accepts(expected, *reply))
            status = Status::ProtocolError;
        break;
    }
    return status;
}

Status CWireBackend::Exchange(wire::FrameType type, std::span<const uint8_t> payload,
                              std::span<const uint8_t> bulk, uint32_t readCount,
                              wire::FrameHeader* reply)
{
    Status status = Status::Ok;
    // At most twice: once more on a new connection when the peer turned out to have gone
    // before the request reached it (version 2 asks no look before a request).
    for (bool again = m_version > 1 && type != wire::FrameType::Hello;; again = false) {
        status = Request(type, payload, bulk, readCount, reply);
        if (!again || status != Status::PeerClosed || !m_link->Undelivered())
            break;
        m_link->Close();
        m_connected = false;
        status = Connect();
        if (status != Status::Ok)
            return status;
    }
    // An answer's size is known only now; a D reply's was counted at the start.
    if (status == Status::Ok && type == wire::FrameType::Command)
        m_deadline += CallBound(reply->length) - m_timeouts.call;
    if (status == Status::Ok && reply->type == wire::FrameType::Error) {
        char reason[wire::kMaxReason];
        status = ReadPayload(reinterpret_cast<uint8_t*>(reason), reply->length);
        if (status == Status::Ok)
            status = EndOfReply();
        if (status == Status::Ok) {
            m_lastReason.assign(reason, reply->length);
            status = Status::Refused;
        }
    }
    return status;
}

Status CWireBackend::SendCommand(std::string_view command, char* answer, std::size_t size,
                                 std::size_t* length)
{
    *length = 0;
    if (command.size() > wire::kMaxCommand)
        return Status::TooLarge;
    Status status = BeginCall(command.size());
    if (status != Status::Ok)
        return status;
    wire::FrameHeader reply;
    status = Exchange(wire::FrameType::Command, wire::AsBytes(command), {}, 0, &reply);
    if (status == Status::Ok) {
        // Keep what fits the caller's buffer and its zero, drop the rest of the answer.
        const std::size_t kept = std::min<std::size_t>(reply.length, size - 1);
        status = ReadPayload(reinterpret_cast<uint8_t*>(answer), kept);
        if (status == Status::Ok)
            status = SkipPayload(reply.length - kept);
        if (status == Status::Ok)
            status = EndOfReply();
        if (status == Status::Ok) {
            answer[kept] = '\0';
            *length = kept;
        }
    }
    return Disconnect(status);
}

Status CWireBackend::ReadMemory(uint8_t* out, uint32_t count)
{
    Status status = BeginCall(count);
    if (status != Status::Ok)
        return status;
    if (count > m_memorySize)
        return Status::TooLarge;
    uint8_t payload[4];
    wire::PutU32(payload, count);
    wire::FrameHeader reply;
    status = Exchange(wire::FrameType::Read, payload, {}, count, &reply);
    if (status == Status::Ok)
        status = ReadPayload(out, reply.length);
    if (status == Status::Ok)
        status = EndOfReply();
    return Disconnect(status);
}

Status CWireBackend::WriteMemory(const uint8_t* data, uint32_t count)
{
    Status status = BeginCall(count);
    if (status != Status::Ok)
        return status;
    if (count > m_memorySize)
        return Status::TooLarge;
    wire::FrameHeader reply;
    status = Exchange(wire::FrameType::Write, {}, std::span<const uint8_t>(data, count), 0, &reply);
    if (status == Status::Ok)
        status = EndOfReply();
    return Disconnect(status);
}

Status CWireBackend::SetVoltage(wire::Voltage voltage)
{
    Status status = BeginCall(1);
    if (status != Status::Ok)
        return status;
    const uint8_t payload[1] = {wire::VoltageByte(voltage)};
    wire::FrameHeader reply;
    status = Exchange(wire::FrameType::Voltage, payload, {}, 0, &reply);
    if (status == Status::Ok)
        status = EndOfReply();
    return Disconnect(status);
}

Status CWireBackend::ReadHeader(std::span<const wire::FrameRule> rules, wire::FrameHeader* header,
                                bool tagged)
{
    for (;;) {
        const auto result = wire::ParseHeader(
            std::span<const uint8_t>(m_rx.data() + m_rxBegin, Buffered()), rules, header, tagged);
        if (result == wire::ParseResult::Complete) {
            m_rxBegin += header->size;
            return Status::Ok;
        }
        if (result == wire::ParseResult::Invalid)
            return Status::ProtocolError;
        const Status status = Fill();
        if (status != Status::Ok)
            return status;
    }
}

Status CWireBackend::SkipToHelloReply()
{
    // The rest of a reply that the host gave up on (it timed out, or was killed in the middle
    // of a long read) may come in front of the hello's reply: the adapter stops it when it
    // sees the hello, but a chunk may already be on its way. It is read past here rather
    // than taken for a protocol error, which would only start over into the same race.
    for (;;) {
        const std::span<const uint8_t> bytes(m_rx.data() + m_rxBegin, Buffered());
        std::size_t at = 0;
        Looks looks = Looks::No;
        while (at < bytes.size() && (looks = LikeHelloReply(bytes.subspan(at))) == Looks::No)
            ++at;
        m_rxBegin += at;
        if (looks == Looks::Yes)
            return Status::Ok;
        const Status status = Fill();
        if (status != Status::Ok)
            return status;
    }
}

Status CWireBackend::ReadPayload(uint8_t* out, std::size_t count)
{
    const std::size_t buffered = std::min(count, Buffered());
    if (buffered) {
        std::memcpy(out, m_rx.data() + m_rxBegin, buffered);
        m_rxBegin += buffered;
        out += buffered;
        count -= buffered;
    }
    while (count) {
        if (count >= m_rx.size()) {
            // Bulk: straight into the caller's memory, in chunks as large as the OS gives.
            const auto wait = NextWait();
            if (wait <= std::chrono::milliseconds::zero())
                return Status::TimedOut;
            std::size_t got = 0;
            const Status status = m_link->ReadSome({out, count}, wait, &got);
            m_drainedByLastRead = false;
            if (status != Status::Ok)
                return status;
            out += got;
            count -= got;
            continue;
        }
        const Status status = Fill();
        if (status != Status::Ok)
            return status;
        const std::size_t n = std::min(count, Buffered());
        std::memcpy(out, m_rx.data() + m_rxBegin, n);
        m_rxBegin += n;
        out += n;
        count -= n;
    }
    return Status::Ok;
}

Status CWireBackend::SkipPayload(std::size_t count)
{
    while (count) {
        if (!Buffered()) {
            const Status status = Fill();
            if (status != Status::Ok)
                return status;
        }
        const std::size_t n = std::min(count, Buffered());
        m_rxBegin += n;
        count -= n;
    }
    return Status::Ok;
}

Status CWireBackend::EndOfReply()
{
    // With tags, whatever follows a reply is another request's reply (late, or sent twice):
    // it stays in the buffer, and the next call reads past it.
    if (m_version > 1)
        return Status::Ok;
    // Bytes behind a complete reply mean the two ends are out of step: this reply may be
    // the stale one. Not only what was read with it counts, but what waits on the link.
    if (Buffered())
        return Status::ProtocolError;
    m_rxBegin = m_rxEnd = 0;
    // A receive that came back with room to spare has just looked: the link had nothing
    // more. After one that filled its buffer, or a bulk read of exactly the payload, look
    // now. A peer that closed right after its reply has still answered; the next call
    // reconnects.
    if (m_drainedByLastRead)
        return Status::Ok;
    return m_link->Look() == LinkState::Pending ? Status::ProtocolError : Status::Ok;
}

Status CWireBackend::Fill()
{
    if (m_rxBegin == m_rxEnd) {
        m_rxBegin = m_rxEnd = 0;
    } else if (m_rxEnd == m_rx.size()) {
        std::memmove(m_rx.data(), m_rx.data() + m_rxBegin, Buffered());
        m_rxEnd -= m_rxBegin;
        m_rxBegin = 0;
    }
    std::size_t got = 0;
    const auto wait = NextWait();
    if (wait <= std::chrono::milliseconds::zero())
        return Status::TimedOut;
    const std::size_t room = m_rx.size() - m_rxEnd;
    const Status status = m_link->ReadSome({m_rx.data() + m_rxEnd, room}, wait, &got);
    m_rxEnd += got;
    m_drainedByLastRead = status == Status::Ok && got < room;
    return status;
}

} // namespace merakolib
