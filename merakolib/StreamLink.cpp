// TCP and serial links over standalone Asio: connecting, opening and setting up the line.
// What moves the bytes once a link is open is in StreamLinkRaw.cpp or
// StreamLinkOverlapped.cpp (AsioLink.h).
#include "merakolib/StreamLink.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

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
    if (error == asio::error::host_not_found || error == asio::error::no_data)
        return "host not found";
    if (error == asio::error::host_not_found_try_again)
        return "temporary failure looking up the host";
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

// Runs a look-up on a thread of its own and waits for it at most limit. One given up on runs
// on unattended; what it finds then is dropped with the state it shares with this call.
std::optional<platform::HostAddresses>
LookUpWithin(const HostResolver& resolve, const std::string& host, std::chrono::milliseconds limit)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::optional<platform::HostAddresses> result;
    };
    auto shared = std::make_shared<Shared>();
    try {
        std::thread([shared, resolve, host] {
            auto found = resolve(host);
            const std::lock_guard lock(shared->mutex);
            shared->result = std::move(found);
            shared->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return resolve(host); // no thread to be had: look up here, unbounded
    }
    std::unique_lock lock(shared->mutex);
    shared->done.wait_for(lock, limit, [&] { return shared->result.has_value(); });
    return std::move(shared->result);
}

class CTcpLink final : public CAsioLink<asio::ip::tcp::socket> {
public:
    CTcpLink(std::string host, uint16_t port, HostResolver resolve)
        : m_host(std::move(host)), m_port(port), m_resolve(std::move(resolve))
    {
    }

    // Where the system counts what the peer never acknowledged: a peer that has closed its
    // socket acknowledges nothing more, so what was written after it closed stays counted.
    bool TellsUndelivered() const override { return platform::CountsUnacknowledged(); }
    bool Undelivered() override { return platform::Unacknowledged(Native()); }

    Status Open() override
    {
        Close();
        asio::error_code error;
        const auto start = Clock::now();
        if (m_endpoints.empty()) {
            const Status found = LookUp();
            if (found != Status::Ok)
                return found;
        }
        // The look-up and the connection share the one limit.
        const auto left = std::max<Clock::duration>(kConnectTimeout - (Clock::now() - start),
                                                    std::chrono::milliseconds(1));
        asio::error_code connectError;
        const Status status = Await(
            [&](auto done) {
                asio::async_connect(m_stream, m_endpoints,
                                    [done](const asio::error_code& e,
                                           const asio::ip::tcp::endpoint&) { done(e, 0); });
            },
            left, nullptr, &connectError);
        if (status != Status::Ok) {
            Close();
            // The name may point elsewhere by now: look it up again next time.
            if (!m_numeric)
                m_endpoints.clear();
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
    // The addresses of m_host into m_endpoints: at once for a numeric address, else through
    // the resolver within the connect time-out.
    Status LookUp()
    {
        asio::error_code error;
        const auto address = asio::ip::make_address(m_host, error);
        if (!error) {
            m_numeric = true;
            m_endpoints = {asio::ip::tcp::endpoint(address, m_port)};
            return Status::Ok;
        }
        const auto found = LookUpWithin(m_resolve, m_host, kConnectTimeout);
        if (!found)
            return Failed("no answer looking up " + m_host + " within " +
                          std::to_string(kConnectTimeout.count()) + " ms");
        switch (found->outcome) {
        case platform::LookupOutcome::Found:
            break;
        case platform::LookupOutcome::NotFound:
            return Failed("host not found");
        case platform::LookupOutcome::Temporary:
            return Failed("temporary failure looking up " + m_host);
        case platform::LookupOutcome::Failed:
            return Failed("cannot look up " + m_host + ": " + found->words);
        }
        for (const std::string& text : found->addresses) {
            const auto one = asio::ip::make_address(text, error);
            if (!error)
                m_endpoints.emplace_back(one, m_port);
        }
        return m_endpoints.empty() ? Failed("host not found") : Status::Ok;
    }

    std::string m_host;
    uint16_t m_port;
    HostResolver m_resolve;
    std::vector<asio::ip::tcp::endpoint> m_endpoints; // kept for reconnects
    bool m_numeric = false;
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

std::unique_ptr<CStreamLink> MakeTcpLink(std::string host, uint16_t port, HostResolver resolve)
{
    return std::make_unique<CTcpLink>(std::move(host), port, std::move(resolve));
}

std::unique_ptr<CStreamLink> MakeSerialLink(std::string path, uint32_t baudRate)
{
    return std::make_unique<CSerialLink>(std::move(path), baudRate);
}

} // namespace merakolib
