// The raw path: once a link is open, its bytes move without an event loop in between. The
// round trip is the hot path: a socket blocks in one receive with its own time-out, a terminal
// waits in a poll, then reads (platform/RawStream.h).
#include "merakolib/AsioLink.h"
#include "platform/RawStream.h"

namespace merakolib {

namespace {

Status FromWait(platform::raw::Wait wait)
{
    switch (wait) {
    case platform::raw::Wait::Ok:
        return Status::Ok;
    case platform::raw::Wait::TimedOut:
        return Status::TimedOut;
    case platform::raw::Wait::Broken:
        break;
    }
    return Status::PeerClosed;
}

} // namespace

template <class Stream> bool CAsioLink<Stream>::SetUpWaits()
{
    m_receiveTimeout = std::chrono::milliseconds(-1);
    return platform::raw::CStream(m_stream.native_handle(), kSocket, m_receiveTimeout).SetUpWaits();
}

template <class Stream>
Status CAsioLink<Stream>::WriteSome(std::span<const uint8_t> first, std::span<const uint8_t> second,
                                    Clock::duration wait, std::size_t* sent)
{
    platform::raw::CStream stream(m_stream.native_handle(), kSocket, m_receiveTimeout);
    return FromWait(stream.WriteSome(first, second, Clock::now() + wait, sent));
}

template <class Stream>
Status CAsioLink<Stream>::ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                                   std::size_t* got)
{
    *got = 0;
    platform::raw::CStream stream(m_stream.native_handle(), kSocket, m_receiveTimeout);
    return FromWait(stream.ReadSome(into, Clock::now() + timeout, got));
}

template class CAsioLink<asio::ip::tcp::socket>;
template class CAsioLink<asio::serial_port>;

} // namespace merakolib
