// TCP and serial links over standalone Asio: connecting, opening and setting up the line.
// What moves the bytes once a link is open is in StreamLinkRaw.cpp or
// StreamLinkOverlapped.cpp (AsioLink.h).
#include "merakolib/StreamLink.h"

#include <algorithm>
#include <cctype>

#include "merakolib/AsioLink.h"
#include "platform/Sockets.h"
#include "wire/Address.h"

namespace merakolib {

namespace {

constexpr int kSocketBuffer = 4 * 1024 * 1024;

// A failed open in the words a user reads after the adapter's name.
std::string Words(const asio::error_code& error)
{
    // Asio's system errors are the system's own numbers (errno, or GetLastError on Windows):
    // the standard system category knows which of them mean the same thing.
    const std::error_code system(error.value(), std::system_category());
    const bool systemError = error.category() == asio::system_category();
    auto is = [&](std::errc code) { return error == code || (systemError && system == code); };
    if (error == asio::error::connection_refused)
        return "connection refused";
    if (error == asio::error::host_not_found || error == asio::error::host_not_found_try_again ||
        error == asio::error::no_data)
        return "host not found";
    if (error == asio::error::network_unreachable || error == asio::error::host_unreachable)
        return "no route to the host";
    if (is(std::errc::no_such_file_or_directory) || is(std::errc::no_such_device))
        return "no such file";
    if (is(std::errc::permission_denied))
        return "permission denied";
    if (is(std::errc::device_or_resource_busy))
        return "in use";
    std::string text = error.message();
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

} // namespace

Status FromError(const asio::error_code& error)
{
    // eof, reset, broken pipe, EIO on a hung-up tty: for the caller all of them mean the
    // same thing, the connection is gone.
    return error ? Status::PeerClosed : Status::Ok;
}

namespace {

class CTcpLink final : public CAsioLink<asio::ip::tcp::socket> {
public:
    CTcpLink(std::string host, uint16_t port) : m_host(std::move(host)), m_port(port) {}

    // Where the system counts what the peer never acknowledged: a peer that has closed its
    // socket acknowledges nothing more, so what was written after it closed stays counted.
    bool TellsUndelivered() const override { return platform::CountsUnacknowledged(); }
    bool Undelivered() override { return platform::Unacknowledged(Native()); }

    Status Open() override
    {
        Close();
        asio::error_code error;
        asio::ip::tcp::resolver resolver(m_io);
        const auto endpoints = resolver.resolve(m_host, std::to_string(m_port),
                                                asio::ip::resolver_base::numeric_service, error);
        if (error || endpoints.empty())
            return Failed(error ? Words(error) : "host not found");
        asio::error_code connectError;
        const Status status = Await(
            [&](auto done) {
                asio::async_connect(m_stream, endpoints,
                                    [done](const asio::error_code& e,
                                           const asio::ip::tcp::endpoint&) { done(e, 0); });
            },
            kConnectTimeout, nullptr, &connectError);
        if (status != Status::Ok) {
            Close();
            return Failed(status == Status::TimedOut
                              ? "no connection within " + std::to_string(kConnectTimeout.count()) +
                                    " ms"
                              : Words(connectError));
        }
        // One small request, one small reply: never wait for Nagle.
        m_stream.set_option(asio::ip::tcp::no_delay(true), error);
        // Room for a large read to stream in while we are busy elsewhere.
        m_stream.set_option(asio::socket_base::receive_buffer_size(kSocketBuffer), error);
        if (!SetUpWaits()) {
            Close();
            return Failed("cannot wait on the link");
        }
        return Status::Ok;
    }

private:
    std::string m_host;
    uint16_t m_port;
};

class CSerialLink final : public CAsioLink<asio::serial_port> {
public:
    CSerialLink(std::string path, uint32_t baudRate) : m_path(std::move(path)), m_baudRate(baudRate)
    {
        m_chunkLimit = std::max<std::size_t>(wire::SerialFloorBytesPerSecond(baudRate), 64);
    }

    Status Open() override
    {
        Close();
        asio::error_code error;
        m_stream.open(m_path, error);
        if (error)
            return Failed(Words(error));
        using asio::serial_port_base;
        m_stream.set_option(serial_port_base::baud_rate(m_baudRate), error);
        if (!error)
            m_stream.set_option(serial_port_base::character_size(8), error);
        if (!error)
            m_stream.set_option(serial_port_base::parity(serial_port_base::parity::none), error);
        if (!error)
            m_stream.set_option(serial_port_base::stop_bits(serial_port_base::stop_bits::one),
                                error);
        if (!error)
            m_stream.set_option(
                serial_port_base::flow_control(serial_port_base::flow_control::none), error);
        // Then drop what an earlier connection left in the queues, such as a reply that came
        // too late.
        if (error || !platform::MakeRawAndFlush(Native())) {
            Close();
            return Failed(error ? Words(error) : "not a serial line");
        }
        if (!SetUpWaits()) {
            Close();
            return Failed("cannot wait on the link");
        }
        return Status::Ok;
    }

    bool StartsOverAtHello() const override { return true; }

private:
    std::string m_path;
    uint32_t m_baudRate;
};

} // namespace

std::unique_ptr<CStreamLink> MakeTcpLink(std::string host, uint16_t port)
{
    return std::make_unique<CTcpLink>(std::move(host), port);
}

std::unique_ptr<CStreamLink> MakeSerialLink(std::string path, uint32_t baudRate)
{
    return std::make_unique<CSerialLink>(std::move(path), baudRate);
}

} // namespace merakolib
