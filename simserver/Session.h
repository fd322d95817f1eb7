#pragma once
// One connection of merako-sim: read request frames, answer each, play the planned faults.
// The same code serves a TCP socket and a pseudo-terminal; they differ only in what "drop
// the connection" can mean. A socket is closed. A serial line cannot be closed from this
// end: after a protocol error or a drop the session goes silent and throws input away
// until it sees a whole hello frame, which is how a host starts over.
//
// No peer can wedge the adapter: a frame left incomplete with no byte for kGapTimeout is a
// protocol error, a reply chunk that cannot leave within kWriteTimeout drops the session,
// and while one host holds the adapter every other connection's hello is answered "busy".
// A session that is idle between frames is kept however long it sits.
#include <algorithm>
#include <array>
#include <asio.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <chrono>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "simserver/Faults.h"
#include "simserver/RequestHandler.h"
#include "wire/Frame.h"

namespace simserver {

enum class LinkKind { Socket, SerialLine };

inline constexpr std::chrono::milliseconds kGapTimeout{2000};
inline constexpr std::chrono::milliseconds kWriteTimeout{2000};

inline constexpr std::string_view kBusy = "busy";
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

private:
    Holder m_holder;
};

struct SessionContext {
    CRequestHandler& handler;
    CFaults& faults;
    CHostSlot* slot = nullptr;        // sockets only: a serial line has one host by nature
    std::function<bool()> peerGone;   // for the slot
    std::function<void()> endSession; // for the slot
};

namespace detail {

// Writes every piece, each chunk within kWriteTimeout. False when the session must drop.
// The stream is non-blocking: a write that fits goes out at once, with no timer at all.
template <class Stream>
asio::awaitable<bool> WriteAll(Stream& stream, std::vector<std::span<const uint8_t>> pieces)
{
    using namespace asio::experimental::awaitable_operators;
    std::size_t first = 0;
    while (first < pieces.size()) {
        if (pieces[first].empty()) {
            ++first;
            continue;
        }
        std::array<asio::const_buffer, 4> buffers{};
        std::size_t count = 0;
        for (std::size_t i = first; i < pieces.size() && count < buffers.size(); ++i)
            buffers[count++] = asio::buffer(pieces[i].data(), pieces[i].size());
        asio::error_code error;
        std::size_t sent =
            stream.write_some(std::span<asio::const_buffer>(buffers.data(), count), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            asio::steady_timer timer(co_await asio::this_coro::executor, kWriteTimeout);
            const auto ready =
                co_await (stream.async_wait(Stream::wait_write, asio::use_awaitable) ||
                          timer.async_wait(asio::use_awaitable));
            if (ready.index() == 1)
                co_return false; // the peer does not read
            continue;
        }
        if (error)
            co_return false;
        while (sent) {
            const std::size_t n = std::min(sent, pieces[first].size());
            pieces[first] = pieces[first].subspan(n);
            sent -= n;
            if (pieces[first].empty())
                ++first;
        }
    }
    co_return true;
}

} // namespace detail

template <class Stream>
asio::awaitable<void> ServeSession(Stream& stream, LinkKind kind, SessionContext context)
{
    using namespace asio::experimental::awaitable_operators;
    // Enough for every short frame; grown once to the size a long W frame announces.
    constexpr std::size_t kInitialBuffer = 64 * 1024;
    const std::vector<uint8_t> helloFrame =
        wire::EncodeFrame(wire::FrameType::Hello, wire::kHelloRequest);
    CRequestHandler& handler = context.handler;
    const auto rules = wire::RequestRules(handler.MemorySize());
    const auto executor = co_await asio::this_coro::executor;

    std::vector<uint8_t> in(kInitialBuffer);
    std::size_t have = 0;
    bool silent = false;
    // This connection said hello and holds the adapter. A serial line has no other host.
    bool holder = false;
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

    // Drops the connection: true when the session must end. A serial line goes silent and
    // waits for a hello; whatever it had is noise now, but a hello may be inside it.
    auto drop = [&] {
        silent = true;
        if (have)
            std::memmove(in.data(), in.data() + 1, --have); // skip the frame that failed
        return kind == LinkKind::Socket;
    };
    std::vector<uint8_t> refusal;
    auto reply = [&](wire::FrameType type, std::string_view text) {
        refusal = wire::EncodeFrame(type, text);
        return detail::WriteAll(stream, {std::span<const uint8_t>(refusal)});
    };

    for (;;) {
        // Answer every whole frame that is in the buffer.
        for (;;) {
            if (silent) {
                // The last whole hello: a host that retried has given up on the earlier ones,
                // and a reply to each would only be stale bytes on its line.
                const auto at = std::find_end(in.begin(), in.begin() + have, helloFrame.begin(),
                                              helloFrame.end());
                if (at == in.begin() + have) {
                    // Keep a tail that may be the start of a hello.
                    const std::size_t keep = std::min(have, helloFrame.size() - 1);
                    std::memmove(in.data(), in.data() + have - keep, keep);
                    have = keep;
                    break;
                }
                have -= at - in.begin();
                std::memmove(in.data(), &*at, have);
                silent = false;
                holder = false;
            }
            wire::Frame frame;
            std::size_t needed = 0;
            const auto result =
                wire::ParseFrame(std::span<const uint8_t>(in.data(), have), rules, &frame, &needed);
            if (result == wire::ParseResult::Invalid) {
                if (drop())
                    co_return;
                continue;
            }
            if (result == wire::ParseResult::NeedMore) {
                if (in.size() < needed)
                    in.resize(needed);
                break;
            }

            const auto type = frame.header.type;
            const bool hello = type == wire::FrameType::Hello &&
                               wire::AsText(frame.payload) == wire::kHelloRequest;
            if (hello && !holder && context.slot) {
                const bool mine =
                    context.slot->Claim({&stream, context.peerGone, context.endSession});
                if (!mine) {
                    co_await reply(wire::FrameType::Error, kBusy);
                    co_return; // one host at a time: this one is turned away
                }
            }
            if (type != wire::FrameType::Hello && !holder) {
                if (!co_await reply(wire::FrameType::Error, kHelloFirst))
                    co_return;
                std::memmove(in.data(), in.data() + frame.size, have - frame.size);
                have -= frame.size;
                continue;
            }
            if (hello)
                holder = true;

            const FaultChoice choice = context.faults.Next();
            const Reply answer = handler.Handle(frame);
            auto header =
                wire::EncodeHeader(answer.type, static_cast<uint32_t>(answer.payload.size()));
            std::span<const uint8_t> payload = answer.payload;
            std::vector<std::span<const uint8_t>> pieces{header, payload};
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
                header[0] ^= 0x20; // 'A' becomes 'a': no frame type
                break;
            case Fault::Oversize:
                wire::PutU32(header.data() + 1, 0xFFFFFFFFu);
                pieces = {header};
                break;
            case Fault::Half:
                pieces = {header, payload.first(payload.size() / 2)};
                break;
            case Fault::Duplicate:
                pieces = {header, payload, header, payload};
                break;
            }
            if (choice.wait.count() > 0) {
                asio::steady_timer timer(executor, choice.wait);
                co_await timer.async_wait(asio::use_awaitable);
            }
            if (!co_await detail::WriteAll(stream, std::move(pieces))) {
                have = 0;
                if (drop())
                    co_return;
                continue;
            }

            // Done with the frame (the reply may have pointed into it).
            std::memmove(in.data(), in.data() + frame.size, have - frame.size);
            have -= frame.size;
            if (choice.fault == Fault::Half) {
                have = 0;
                drop(); // stall after the half reply; the connection stays
            }
        }

        const auto into = asio::buffer(in.data() + have, in.size() - have);
        if (have == 0 || silent) {
            // Between frames, or discarding noise: no time limit.
            have += co_await stream.async_read_some(into, asio::use_awaitable);
            continue;
        }
        // Inside a frame: the next byte must come within the gap time-out.
        asio::steady_timer timer(executor, kGapTimeout);
        const auto got = co_await (stream.async_read_some(into, asio::use_awaitable) ||
                                   timer.async_wait(asio::use_awaitable));
        if (got.index() == 0) {
            have += std::get<0>(got);
        } else if (drop()) {
            co_return;
        }
    }
}

} // namespace simserver
