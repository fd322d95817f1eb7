// The overlapped path: every read and write is one of Asio's asynchronous operations, run on
// the link's private io_context for at most its time-out (run_for: steady clock). An operation
// still pending then is cancelled and reported as TimedOut, unless it moved bytes before the
// cancel took hold.
#include <array>

#include "merakolib/AsioLink.h"

namespace merakolib {

template <class Stream> bool CAsioLink<Stream>::SetUpWaits()
{
    // Each operation carries its own time-out: nothing to set on the stream.
    return true;
}

template <class Stream>
Status CAsioLink<Stream>::WriteSome(std::span<const uint8_t> first, std::span<const uint8_t> second,
                                    Clock::duration wait, std::size_t* sent)
{
    // One overlapped write ends only when all of it has gone: a piece of it must be able to
    // leave within the chunk time-out even at the link's floor rate.
    const std::size_t firstPiece = std::min(first.size(), m_chunkLimit);
    const std::array<asio::const_buffer, 2> pieces{
        asio::buffer(first.data(), firstPiece),
        asio::buffer(second.data(), std::min(second.size(), m_chunkLimit - firstPiece))};
    return Await([&](auto done) { m_stream.async_write_some(pieces, done); }, wait, sent);
}

template <class Stream>
Status CAsioLink<Stream>::ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                                   std::size_t* got)
{
    *got = 0;
    // A serial read may wait to fill all it was given while bytes keep coming: ask for no more
    // than the link moves within the time-out at its floor rate.
    return Await(
        [&](auto done) {
            m_stream.async_read_some(asio::buffer(into.data(), std::min(into.size(), m_chunkLimit)),
                                     done);
        },
        timeout, got);
}

template class CAsioLink<asio::ip::tcp::socket>;
template class CAsioLink<asio::serial_port>;

} // namespace merakolib
