#pragma once
// One connection of merako-sim: read request frames, answer each, play the planned faults.
// The same code serves a TCP socket and a pseudo-terminal; they differ only in what "drop
// the connection" can mean. A socket is closed. A serial line cannot be closed from this
// end: after a protocol error or a drop the session goes silent and throws input away
// until it sees a whole hello frame, which is how a host starts over.
//
// The hello sets the version of the session: with version 2 every other frame carries a tag,
// and each reply the tag of its request.
//
// No peer can wedge the adapter or make it hoard memory: a frame left incomplete with no
// byte for kGapTimeout, or not whole by its deadline (kFrameTime and its length at the floor
// rate), is a protocol error; a reply chunk that cannot leave within kWriteTimeout drops the
// session; before its hello a connection has nothing but a hello stored (any other frame is
// refused on its header and its payload thrown away as it comes); and while one host holds
// the adapter every other connection's hello is answered "busy". On a serial line a new
// hello that arrives while a reply is going out ends that reply: the host has given it up.
// A session that is idle between frames is kept however long it sits.
#include <algorithm>
#include <array>
#include <asio.hpp>
#include <asio/experimental/as_tuple.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "platform/Sockets.h"
#include "simserver/Faults.h"
#include "simserver/RequestHandler.h"
#include "wire/Frame.h"

namespace simserver {

enum class LinkKind { Socket, SerialLine };

inline constexpr std::chrono::milliseconds kGapTimeout = wire::kFrameGapTimeout;
inline constexpr std::chrono::milliseconds kWriteTimeout{2000};
// A connection that has not said hello this long after it was accepted is closed, so that
// idle connections cannot keep a host out.
inline constexpr std::chrono::milliseconds kHelloTime{2000};
// A whole frame must arrive within this time plus its length at the floor rate.
inline constexpr std::chrono::milliseconds kFrameTime{2000};
// The floor rate of a socket, as the host's own deadlines assume it.
inline constexpr uint64_t kSocketFloorBytesPerSecond = 1024 * 1024;

// Completion with the error as a value, so that a failed wait ends a race (operator||) at
// once instead of leaving it to the other side.
inline constexpr auto kAsValues = asio::experimental::as_tuple(asio::use_awaitable);

inline constexpr std::string_view kBusy = wire::kBusyReason;
inline constexpr std::string_view kHelloFirst = "hello first";

// The one host the adapter serves. A connection takes it with its hello and keeps it until
// it ends. A holder whose peer has already gone (closed, reset) gives way at once to the
// next hello, so a host that reconnects after a time-out is not turned away by its own
// earlier connection.
class CHostSlot {
public:
    struct Holder {
        const void* id = nullptr;
        std::function<bool()> gone; // true when the peer has closed
        std::function<void()> end;  // ends the holder's session
    };

    bool Claim(Holder holder)
    {
        if (m_holder.id && m_holder.id != holder.id) {
            if (!m_holder.gone())
                return false;
            auto end = std::move(m_holder.end);
            m_holder = {};
            end();
        }
        m_holder = std::move(holder);
        return true;
    }

    void Release(const void* id)
    {
        if (m_holder.id == id)
            m_holder = {};
    }

    // The connection that holds the adapter, or nullptr.
    const void* HolderId() const { return m_holder.id; }

private:
    Holder m_holder;
};

struct SessionContext {
    CRequestHandler& handler;
    CFaults& faults;
    CHostSlot* slot = nullptr;        // sockets only: a serial line has one host by nature
    std::function<bool()> peerGone;   // for the slot
    std::function<void()> endSession; // for the slot
    // The floor rate of the link in bytes per second, asked at the start of each frame (a
    // serial line follows the rate the host set); empty: a socket's.
    std::function<uint64_t()> floorRate;
    // Sockets: between frames, receives what the peer sends next by itself, without the event
    // loop, when nothing else can need the server meanwhile (this is its only connection);
    // Got::Not when the loop must wait instead. It may leave the socket blocking: leaveAlone
    // gives it back to the loop. Empty: always the loop.
    std::function<platform::CBlockingReceiver::Got(std::span<uint8_t>, std::size_t*)> receiveAlone;
    std::function<void()> leaveAlone;
};

namespace detail {

enum class WriteOutcome {
    Done,
    Failed,      // the session must drop
    Interrupted, // serial line: a new hello came in; the reply is given up
};

// At most this much input is kept while a reply goes out; past it, only a tail that may be
// the start of a hello.
inline constexpr std::size_t kMaxHeard = 64 * 1024;

// The pieces of one reply, written as they lie: a late duplicate, then a header and its
// payload, at most twice. Empty pieces are skipped.
class Pieces {
public:
    Pieces(std::initializer_list<std::span<const uint8_t>> pieces)
    {
        for (const auto& piece : pieces)
            if (!piece.empty() && m_count < m_at.size())
                m_at[m_count++] = piece;
    }
    bool Empty() const { return m_first == m_count; }
    // The pieces not yet written, as buffers for one gathering write.
    std::size_t Buffers(std::array<asio::const_buffer, 5>& buffers) const
    {
        std::size_t count = 0;
        for (std::size_t i = m_first; i < m_count; ++i)
            buffers[count++] = asio::buffer(m_at[i].data(), m_at[i].size());
        return count;
    }
    void Written(std::size_t n)
    {
        while (n && m_first < m_count) {
            const std::size_t taken = std::min(n, m_at[m_first].size());
            m_at[m_first] = m_at[m_first].subspan(taken);
            n -= taken;
            if (m_at[m_first].empty())
                ++m_first;
        }
    }

private:
    std::array<std::span<const uint8_t>, 5> m_at{};
    std::size_t m_count = 0;
    std::size_t m_first = 0;
};

// One write of what is left, without waiting: the bytes taken off the pieces.
template <class Stream> void WriteSome(Stream& stream, Pieces& pieces, asio::error_code& error)
{
    std::array<asio::const_buffer, 5> buffers{};
    const std::span<asio::const_buffer> some(buffers.data(), pieces.Buffers(buffers));
    std::size_t sent = 0;
    // A socket may be blocking while its session receives by itself: its sends say that they
    // must not wait.
    if constexpr (requires { stream.send(some, platform::kSendNoWait, error); })
        sent = stream.send(some, platform::kSendNoWait, error);
    else
        sent = stream.write_some(some, error);
    if (!error)
        pieces.Written(sent);
}

// Most replies leave in one write: true when this one did, without the coroutine that can
// wait. Whatever it could not write is left in pieces for WriteAll, which meets any error again.
template <class Stream> bool WrittenAtOnce(Stream& stream, Pieces& pieces)
{
    asio::error_code error;
    WriteSome(stream, pieces, error);
    return !error && pieces.Empty();
}

// Writes every piece, each chunk within kWriteTimeout. The stream is non-blocking: a write
// that fits goes out at once, with no timer at all. With heard (a serial line) it also
// listens: what arrives is kept there, and a whole hello among it ends the write.
template <class Stream>
asio::awaitable<WriteOutcome> WriteAll(Stream& stream, Pieces pieces, std::vector<uint8_t>* heard,
                                       bool* waited)
{
    using namespace asio::experimental::awaitable_operators;
    // True when a whole hello has arrived.
    auto listen = [&] {
        for (;;) {
            uint8_t chunk[4096];
            asio::error_code error;
            const std::size_t n = stream.read_some(asio::buffer(chunk), error);
            if (error || n == 0)
                break;
            heard->insert(heard->end(), chunk, chunk + n);
            if (heard->size() > kMaxHeard) {
                const std::size_t keep = wire::HelloFrame(1).size() - 1;
                heard->erase(heard->begin(), heard->end() - static_cast<std::ptrdiff_t>(keep));
            }
        }
        return wire::FindLastHello(*heard) != heard->size();
    };
    while (!pieces.Empty()) {
        if (heard && listen())
            co_return WriteOutcome::Interrupted;
        asio::error_code error;
        WriteSome(stream, pieces, error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            *waited = true;
            asio::steady_timer timer(co_await asio::this_coro::executor, kWriteTimeout);
            if (heard) {
                // A wait that fails ends the race at once, and the write with it.
                const auto ready = co_await (stream.async_wait(Stream::wait_write, kAsValues) ||
                                             stream.async_wait(Stream::wait_read, kAsValues) ||
                                             timer.async_wait(kAsValues));
                if (ready.index() == 2)
                    co_return WriteOutcome::Failed; // the peer does not read
                const asio::error_code waited = ready.index() == 0
                                                    ? std::get<0>(std::get<0>(ready))
                                                    : std::get<0>(std::get<1>(ready));
                if (waited)
                    co_return WriteOutcome::Failed;
                continue;
            }
            const auto ready = co_await (stream.async_wait(Stream::wait_write, kAsValues) ||
                                         timer.async_wait(kAsValues));
            if (ready.index() == 1)
                co_return WriteOutcome::Failed; // the peer does not read
            if (std::get<0>(std::get<0>(ready)))
                co_return WriteOutcome::Failed;
            continue;
        }
        if (error)
            co_return WriteOutcome::Failed;
    }
    co_return WriteOutcome::Done;
}

} // namespace detail

// GCC 12 takes the coroutine frame's own operator delete, which Asio pairs with its own
// operator new, for a mismatch once this coroutine grows past a certain size: a false alarm.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
template <class Stream>
asio::awaitable<void> ServeSession(Stream& stream, LinkKind kind, SessionContext context)
{
    using namespace asio::experimental::awaitable_operators;
    using Clock = std::chrono::steady_clock;
    using detail::WriteOutcome;
    // Enough for every short frame; grown to the size a long W frame of the host that holds
    // the adapter announces.
    constexpr std::size_t kInitialBuffer = 16 * 1024;
    // A hello and what a host may send behind it before its reply comes.
    constexpr std::size_t kMaxHelloTail = 4096;
    const std::size_t helloSize = wire::HelloFrame(1).size();
    CRequestHandler& handler = context.handler;
    const auto rules = wire::RequestRules(handler.MemorySize());
    const auto executor = co_await asio::this_coro::executor;
    const bool serial = kind == LinkKind::SerialLine;

    // A socket's connection must say hello within this time of its start.
    const Clock::time_point helloBy = Clock::now() + kHelloTime;
    std::vector<uint8_t> in(kInitialBuffer);
    std::size_t have = 0;
    bool silent = false;
    // This connection said hello and holds the adapter. A serial line has no other host.
    bool holder = false;
    int version = 0; // of the session's hello: 2 tags every frame but a hello
    // A frame refused before the hello: its payload bytes still to come, thrown away as they
    // come; the refusal goes out when it has passed.
    bool refusing = false;
    uint64_t discard = 0;
    // The frame under way: it must be whole by frameDeadline.
    bool inFrame = false;
    Clock::time_point frameStart;
    Clock::time_point frameDeadline;
    // The last read emptied the link (it came back short), and the session has not waited for
    // anything since.
    bool drained = false;
    bool waited = false;
    std::vector<uint8_t> lateReply; // chaos: a reply to send again after the next request
    std::vector<uint8_t> heard;     // serial line: input that came while a reply went out
    struct Release {
        CHostSlot* slot;
        const void* id;
        ~Release()
        {
            if (slot)
                slot->Release(id);
        }
    } release{context.slot, &stream};

    asio::error_code ignored;
    stream.non_blocking(true, ignored);

    auto consume = [&](std::size_t n) {
        std::memmove(in.data(), in.data() + n, have - n);
        have -= n;
    };
    auto endFrame = [&] { inFrame = false; };
    auto deadlineFor = [&](uint64_t bytes) {
        const uint64_t rate = std::max<uint64_t>(
            context.floorRate ? context.floorRate() : kSocketFloorBytesPerSecond, 1);
        return frameStart + kFrameTime + std::chrono::milliseconds(bytes * 1000 / rate);
    };
    // A serial line may carry the host's hello inside a frame that noise announced: what a
    // refused frame's payload holds from its last hello on is kept for a start over.
    std::vector<uint8_t> helloTail;
    auto keepHelloTail = [&](std::span<const uint8_t> bytes) {
        helloTail.insert(helloTail.end(), bytes.begin(), bytes.end());
        const std::size_t at = wire::FindLastHello(helloTail);
        const std::size_t keep = at < helloTail.size() && helloTail.size() - at <= kMaxHelloTail
                                     ? helloTail.size() - at
                                     : std::min(helloTail.size(), helloSize - 1);
        helloTail.erase(helloTail.begin(), helloTail.end() - static_cast<std::ptrdiff_t>(keep));
    };
    // Drops the connection: true when the session must end. A serial line goes silent and
    // waits for a hello; whatever it had is noise now, but a hello may be inside it.
    auto drop = [&] {
        silent = true;
        if (refusing) {
            refusing = false;
            discard = 0;
            have = 0;
            // The tail is empty when the refused frame had no payload byte yet.
            if (in.size() < helloTail.size())
                in.resize(helloTail.size());
            if (!helloTail.empty())
                std::memcpy(in.data(), helloTail.data(), helloTail.size());
            have = helloTail.size();
            helloTail.clear();
            endFrame();
            lateReply.clear();
            return !serial;
        }
        endFrame();
        lateReply.clear();
        if (have)
            consume(1); // skip the frame that failed
        return !serial;
    };
    // What the serial line heard while a reply went out joins the input.
    auto takeHeard = [&] {
        if (heard.empty())
            return;
        if (in.size() < have + heard.size())
            in.resize(have + heard.size());
        std::memcpy(in.data() + have, heard.data(), heard.size());
        have += heard.size();
        heard.clear();
    };
    // A reply given up for a new hello: everything before that hello is stale now.
    auto interrupted = [&] {
        have = 0;
        drop();
        takeHeard();
    };
    // The socket goes back to the loop before the loop waits on it, reads or writes it.
    auto leaveAlone = [&] {
        if (context.leaveAlone)
            context.leaveAlone();
    };
    auto write = [&](detail::Pieces pieces) {
        return detail::WriteAll(stream, pieces, serial ? &heard : nullptr, &waited);
    };
    std::vector<uint8_t> refusal;
    auto refuse = [&](std::string_view reason, std::optional<uint16_t> tag) {
        refusal = wire::EncodeFrame(wire::FrameType::Error, reason, tag);
        return write({std::span<const uint8_t>(refusal)});
    };

    for (;;) {
        // Answer every whole frame that is in the buffer.
        for (;;) {
            if (refusing) {
                const auto n = static_cast<std::size_t>(std::min<uint64_t>(discard, have));
                if (serial)
                    keepHelloTail({in.data(), n});
                consume(n);
                discard -= n;
                if (discard)
                    break;
                // The whole frame has passed, and none of it was kept: now it is refused.
                refusing = false;
                endFrame();
                helloTail.clear();
                const WriteOutcome outcome = co_await refuse(kHelloFirst, std::nullopt);
                if (outcome == WriteOutcome::Interrupted) {
                    interrupted();
                    continue;
                }
                if (outcome == WriteOutcome::Failed) {
                    have = 0;
                    if (drop())
                        co_return;
                    continue;
                }
                takeHeard();
                continue;
            }
            if (silent) {
                // The last whole hello: a host that retried has given up on the earlier ones,
                // and a reply to each would only be stale bytes on its line.
                const std::size_t at = wire::FindLastHello({in.data(), have});
                if (at == have) {
                    // Keep a tail that may be the start of a hello.
                    const std::size_t keep = std::min(have, helloSize - 1);
                    consume(have - keep);
                    break;
                }
                consume(at);
                silent = false;
                holder = false;
                version = 0;
            }
            if (have == 0)
                break;
            if (!inFrame) {
                inFrame = true;
                frameStart = Clock::now();
                frameDeadline = deadlineFor(0);
            }
            wire::FrameHeader header;
            const auto result = wire::ParseHeader({in.data(), have}, rules, &header, version > 1);
            if (result == wire::ParseResult::Invalid) {
                if (drop())
                    co_return;
                continue;
            }
            if (result == wire::ParseResult::NeedMore)
                break;
            const uint64_t size = header.size + uint64_t{header.length};
            frameDeadline = deadlineFor(size);
            if (!holder && header.type != wire::FrameType::Hello) {
                // Judged by its header: before its hello a connection gets nothing stored
                // but a hello. The payload is thrown away as it comes, then refused.
                consume(header.size);
                refusing = true;
                discard = header.length;
                continue;
            }
            if (have < size) {
                if (in.size() < size)
                    in.resize(static_cast<std::size_t>(size));
                break;
            }

            const wire::Frame frame{
                header, std::span<const uint8_t>(in.data() + header.size, header.length),
                static_cast<std::size_t>(size)};
            const auto type = header.type;
            const int offered = type == wire::FrameType::Hello
                                    ? wire::HelloVersion(wire::AsText(frame.payload))
                                    : 0;
            if (offered && !holder && context.slot) {
                const bool mine =
                    context.slot->Claim({&stream, context.peerGone, context.endSession});
                if (!mine) {
                    co_await refuse(kBusy, std::nullopt);
                    co_return; // one host at a time: this one is turned away
                }
            }
            if (offered) {
                holder = true;
                lateReply.clear(); // a reply of the session before has no business here
            }

            const FaultChoice choice = context.faults.Next();
            const Reply answer = handler.Handle(frame);
            if (offered && answer.type == wire::FrameType::Hello)
                version = offered;
            const bool tagged = version > 1 && type != wire::FrameType::Hello;
            auto replyHeader =
                wire::EncodeHeader(answer.type, static_cast<uint32_t>(answer.payload.size()),
                                   tagged ? std::optional<uint16_t>(header.tag) : std::nullopt);
            const std::span<const uint8_t> head = replyHeader.View();
            std::span<const uint8_t> payload = answer.payload;
            // A late duplicate: the reply of an earlier request, after this one arrived.
            const std::vector<uint8_t> late = std::move(lateReply);
            lateReply.clear();
            detail::Pieces pieces{late, head, payload};
            switch (choice.fault) {
            case Fault::None:
            case Fault::Delay:
            case Fault::Late:
                break;
            case Fault::Drop:
                have = 0;
                if (drop())
                    co_return;
                continue;
            case Fault::Stall:
                have = 0;
                drop();
                continue;
            case Fault::Garble:
                replyHeader.bytes[0] ^= 0x20; // 'A' becomes 'a': no frame type
                break;
            case Fault::Oversize:
                wire::PutU32(replyHeader.bytes.data() + 1, 0xFFFFFFFFu);
                pieces = {late, head};
                break;
            case Fault::Half:
                pieces = {late, head, payload.first(payload.size() / 2)};
                break;
            case Fault::Duplicate:
                pieces = {late, head, payload, head, payload};
                break;
            case Fault::LateDuplicate:
                lateReply.assign(head.begin(), head.end());
                lateReply.insert(lateReply.end(), payload.begin(), payload.end());
                break;
            }
            if (choice.wait.count() > 0) {
                asio::steady_timer timer(executor, choice.wait);
                waited = true;
                co_await timer.async_wait(asio::use_awaitable);
            }
            // A serial line listens while it writes: only a socket's reply may go at once.
            const WriteOutcome outcome = !serial && detail::WrittenAtOnce(stream, pieces)
                                             ? WriteOutcome::Done
                                             : co_await write(pieces);
            if (outcome == WriteOutcome::Interrupted) {
                interrupted();
                continue;
            }
            if (outcome == WriteOutcome::Failed) {
                have = 0;
                if (drop())
                    co_return;
                continue;
            }

            // Done with the frame.
            consume(frame.size);
            endFrame();
            takeHeard();
            if (choice.fault == Fault::Half) {
                have = 0;
                drop(); // stall after the half reply; the connection stays
            }
        }

        const auto into = asio::buffer(in.data() + have, in.size() - have);
        // A connection that has not said hello holds a place the next host may need: it has
        // kHelloTime from its start to say it. Not on a serial line, which has no other host.
        const bool helloDue = context.slot && !holder;
        if ((!inFrame || silent) && !helloDue) {
            // Between frames, or discarding noise: no time limit. A read that came back short
            // emptied the link; if this session has not waited since, nothing that came in
            // after it can have been reported yet, so the wait for readiness alone is enough:
            // the read that Asio would try first could only fail. One system call less a round
            // trip.
            const bool quiet = drained && !waited;
            waited = false;
            std::size_t n = 0;
            using Got = platform::CBlockingReceiver::Got;
            // Alone with the server, the session receives by itself: one system call a
            // request, where the loop's wait and the read after it are two.
            const Got alone = quiet && context.receiveAlone
                                  ? context.receiveAlone({in.data() + have, in.size() - have}, &n)
                                  : Got::Not;
            if (alone == Got::Closed)
                throw std::system_error(asio::error::eof);
            if (alone == Got::Failed)
                throw std::system_error(asio::error::connection_reset);
            if (alone == Got::Not) {
                leaveAlone();
                if (quiet) {
                    co_await stream.async_wait(Stream::wait_read, asio::use_awaitable);
                    asio::error_code error;
                    n = stream.read_some(into, error);
                    if (error == asio::error::would_block || error == asio::error::try_again) {
                        drained = false;
                        continue;
                    }
                    if (error)
                        throw std::system_error(error);
                } else {
                    n = co_await stream.async_read_some(into, asio::use_awaitable);
                }
            }
            have += n;
            drained = n < into.size();
            continue;
        }
        drained = false;
        leaveAlone();
        // Inside a frame: the next byte must come within the gap time-out, and the whole
        // frame by its deadline, however steadily a host drips it.
        const auto now = Clock::now();
        auto limit =
            inFrame ? std::min(now + kGapTimeout, frameDeadline) : Clock::time_point::max();
        if (helloDue && helloBy <= limit) {
            if (helloBy <= now)
                co_return; // too late for the hello: the place goes to the next connection
            limit = helloBy;
        }
        if (limit <= now) {
            if (drop())
                co_return;
            continue;
        }
        asio::steady_timer timer(executor, limit);
        // Errors come back as values: a read that fails (the peer closed) must end the wait at
        // once, not leave it to the timer.
        const auto got =
            co_await (stream.async_read_some(into, kAsValues) || timer.async_wait(kAsValues));
        if (got.index() == 0) {
            const auto [error, n] = std::get<0>(got);
            if (error)
                throw std::system_error(error);
            have += n;
        } else if (helloDue && Clock::now() >= helloBy) {
            co_return;
        } else if (drop()) {
            co_return;
        }
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

} // namespace simserver
