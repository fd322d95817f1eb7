#pragma once
// The link over one of Asio's streams (a TCP socket, a serial port), without the part that
// moves bytes once it is open. That part comes in two forms, each in a file of its own that
// the build picks: StreamLinkRaw.cpp waits on the descriptor directly (POSIX), and
// StreamLinkOverlapped.cpp runs Asio's overlapped operations with a time-out (Windows).
#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "merakolib/StreamLink.h"
#include "platform/Sockets.h"

namespace merakolib {

Status FromError(const asio::error_code& error);

template <class Stream> class CAsioLink : public CStreamLink {
public:
    static constexpr bool kSocket = std::is_same_v<Stream, asio::ip::tcp::socket>;

    void Close() override
    {
        asio::error_code ignored;
        m_stream.close(ignored);
    }

    Status Write(std::span<const uint8_t> first, std::span<const uint8_t> second,
                 std::chrono::milliseconds chunkTimeout, Clock::time_point deadline) override
    {
        while (!first.empty() || !second.empty()) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return Status::TimedOut;
            const auto wait = std::min<Clock::duration>(chunkTimeout, left);
            std::size_t sent = 0;
            const Status status = WriteSome(first, second, wait, &sent);
            if (status != Status::Ok)
                return status;
            const std::size_t fromFirst = std::min(sent, first.size());
            first = first.subspan(fromFirst);
            second = second.subspan(sent - fromFirst);
        }
        return Status::Ok;
    }

    Status ReadSome(std::span<uint8_t> into, std::chrono::milliseconds timeout,
                    std::size_t* got) override;

    LinkState Look() override
    {
        if (!m_stream.is_open())
            return LinkState::Closed;
        // One look on the quiet path: it is taken before and after every exchange.
        const platform::StreamLook look =
            kSocket ? platform::LookAtSocket(Native()) : platform::LookAtSerialLine(Native());
        switch (look) {
        case platform::StreamLook::Quiet:
            return LinkState::Quiet;
        case platform::StreamLook::Pending:
            return LinkState::Pending;
        case platform::StreamLook::Closed:
            break;
        }
        return LinkState::Closed;
    }

protected:
    Status Failed(std::string cause)
    {
        m_openError = std::move(cause);
        return Status::OpenFailed;
    }

    platform::NativeHandle Native() { return platform::ToNativeHandle(m_stream.native_handle()); }

    // After an open: whatever the waits of the path in use need.
    bool SetUpWaits();
    // Writes what can leave of first, then second, within wait.
    Status WriteSome(std::span<const uint8_t> first, std::span<const uint8_t> second,
                     Clock::duration wait, std::size_t* sent);

    // Starts one operation through start(handler) and runs it to its end or its time-out.
    template <class Start>
    Status Await(Start&& start, std::chrono::steady_clock::duration timeout, std::size_t* bytes,
                 asio::error_code* code = nullptr)
    {
        std::optional<asio::error_code> outcome;
        std::size_t count = 0;
        start([&](const asio::error_code& error, std::size_t n) {
            outcome = error;
            count = n;
        });
        m_io.restart();
        m_io.run_for(timeout);
        if (!outcome) {
            // Cancel, and let the aborted handler run before its captures go away.
            asio::error_code ignored;
            m_stream.cancel(ignored);
            m_io.restart();
            m_io.run();
            // The operation may have ended between the wait and the cancel (a process that was
            // not run for a while), or been cancelled with part of it done: the bytes it moved
            // left the port's queue, so they count. A time-out is only a wait that moved none.
            if (!outcome || (count == 0 && *outcome == asio::error::operation_aborted))
                return Status::TimedOut;
            if (*outcome == asio::error::operation_aborted)
                outcome = asio::error_code();
        }
        if (bytes)
            *bytes = count;
        if (code)
            *code = *outcome;
        return FromError(*outcome);
    }

    asio::io_context m_io{1};
    Stream m_stream{m_io};
    // The most one read or write asks of the system at once: what the link moves in a second
    // at its floor rate (where an overlapped operation may wait for all of it).
    std::size_t m_chunkLimit = 1024 * 1024;
    // The state of the raw path's waits: the socket's receive time-out as set last.
    std::chrono::milliseconds m_receiveTimeout{-1};
};

// Made once, with the path that moves the bytes.
extern template class CAsioLink<asio::ip::tcp::socket>;
extern template class CAsioLink<asio::serial_port>;

} // namespace merakolib
