#pragma once
// One connection of merako-sim: read request frames, answer each, play the planned faults.
// The same code serves a TCP socket and a pseudo-terminal; they differ only in what "drop
// the connection" can mean. A socket is closed. A serial line cannot be closed from this
// end: after a protocol error or a drop the session goes silent and throws input away
// until it sees a hello frame, which is how a host starts over.
#include <algorithm>
#include <array>
#include <asio.hpp>
#include <cstring>
#include <vector>

#include "merakolib/wire/Frame.h"
#include "sim/server/Faults.h"
#include "sim/server/RequestHandler.h"

namespace simserver {

enum class LinkKind { Socket, SerialLine };

template <class Stream>
asio::awaitable<void> ServeSession(Stream& stream, LinkKind kind, CRequestHandler& handler,
                                   CFaults& faults)
{
    // Enough for every short frame; grown once to the size a long W frame announces.
    constexpr std::size_t kInitialBuffer = 64 * 1024;
    const std::vector<uint8_t> helloFrame =
        wire::EncodeFrame(wire::FrameType::Hello, wire::kHelloRequest);
    const auto rules = wire::RequestRules(handler.MemorySize());

    std::vector<uint8_t> in(kInitialBuffer);
    std::size_t have = 0;
    bool silent = false;
    asio::steady_timer timer(co_await asio::this_coro::executor);

    // Drops the connection: true when the session must end.
    auto drop = [&] {
        have = 0;
        silent = true;
        return kind == LinkKind::Socket;
    };

    for (;;) {
        // Answer every whole frame that is in the buffer.
        for (;;) {
            if (silent) {
                const auto at = std::search(in.begin(), in.begin() + have, helloFrame.begin(),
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
            }
            wire::Frame frame;
            std::size_t needed = 0;
            const auto result =
                wire::ParseFrame(std::span<const uint8_t>(in.data(), have), rules, &frame, &needed);
            if (result == wire::ParseResult::Invalid) {
                if (drop())
                    co_return;
                break;
            }
            if (result == wire::ParseResult::NeedMore) {
                if (in.size() < needed)
                    in.resize(needed);
                break;
            }

            const Fault fault = faults.Next();
            const Reply reply = handler.Handle(frame);
            auto header =
                wire::EncodeHeader(reply.type, static_cast<uint32_t>(reply.payload.size()));
            std::span<const uint8_t> payload = reply.payload;
            switch (fault) {
            case Fault::None:
                break;
            case Fault::Drop:
                if (drop())
                    co_return;
                continue;
            case Fault::Stall:
                drop();
                continue;
            case Fault::Garble:
                header[0] ^= 0x20; // 'A' becomes 'a': no frame type
                break;
            case Fault::Oversize:
                wire::PutU32(header.data() + 1, 0xFFFFFFFFu);
                payload = {};
                break;
            case Fault::Half:
                payload = payload.first(payload.size() / 2);
                break;
            }
            if (faults.Delay().count() > 0) {
                timer.expires_after(faults.Delay());
                co_await timer.async_wait(asio::use_awaitable);
            }
            const std::array<asio::const_buffer, 2> pieces{
                asio::buffer(header), asio::buffer(payload.data(), payload.size())};
            co_await asio::async_write(stream, pieces, asio::use_awaitable);

            // Done with the frame (the reply may have pointed into it).
            std::memmove(in.data(), in.data() + frame.size, have - frame.size);
            have -= frame.size;
            if (fault == Fault::Half)
                drop(); // stall after the half reply; the connection stays
        }

        have += co_await stream.async_read_some(asio::buffer(in.data() + have, in.size() - have),
                                                asio::use_awaitable);
    }
}

} // namespace simserver
