/*
 * Serves the simulated adapter over a pseudo-terminal and turns the outcome into an exit status.
 * ServePty opens the terminal, makes the optional link, announces the path and then blocks in Run.
 * Run wraps the master side in an Asio stream and drives a single coroutine, Serve, which hands
 * the stream to ServeSession as a serial line. When that coroutine ends, io stops, Run returns and
 * the link is removed.
 */
#include "simserver/Pty.h"

#include <asio.hpp>
#include <iostream>

#include "platform/Pty.h"
#include "platform/Sockets.h"
#include "simserver/Faults.h"
#include "simserver/RequestHandler.h"
#include "simserver/Session.h"
#include "wire/Address.h"

namespace simserver {

// Asio's stream over a descriptor exists where the system has descriptors; elsewhere there is
// no pseudo-terminal to serve either (platform::CPseudoTerminal::Available).
#if defined(ASIO_HAS_POSIX_STREAM_DESCRIPTOR)
namespace {

asio::awaitable<void> Serve(asio::posix::stream_descriptor& master,
                            const platform::CPseudoTerminal& terminal, CRequestHandler& handler,
                            CFaults& faults)
{
    // A frame's deadline follows the line as the host set it, as the host's own deadlines
    // do: a tenth of the rate in bytes per second, halved.
    auto floorRate = [farEnd = terminal.FarEnd()]() -> uint64_t {
        // Asked anew for each deadline, so a host that changes speed gets the matching limit; a
        // rate of 0 falls back to the default.
        const uint32_t rate = platform::LineRate(farEnd);
        return wire::SerialFloorBytesPerSecond(rate ? rate : wire::kDefaultBaudRate);
    };
    try {
        // No slot is passed: a serial line has one host, so neither the busy answer nor the time
        // limit for the hello applies.
        co_await ServeSession(master, LinkKind::SerialLine,
                              SessionContext{handler, faults, nullptr, {}, {}, floorRate, {}, {}});
    } catch (const std::system_error& error) {
        std::cerr << "merako-sim: pseudo-terminal: " << error.what() << "\n";
    }
}

void Run(asio::io_context& io, const platform::CPseudoTerminal& terminal, CRequestHandler& handler,
         CFaults& faults)
{
    asio::posix::stream_descriptor stream(io, static_cast<int>(terminal.Master()));
    // However Serve ends, io is stopped here, or other work pending on io could keep run() from
    // returning.
    asio::co_spawn(io, Serve(stream, terminal, handler, faults),
                   [&io](std::exception_ptr) { io.stop(); });
    io.run();
}

} // namespace
#else
namespace {

void Run(asio::io_context&, const platform::CPseudoTerminal&, CRequestHandler&, CFaults&)
{
}

} // namespace
#endif

int ServePty(asio::io_context& io, const std::string& ptyLink, CRequestHandler& handler,
             CFaults& faults, const std::function<void(const std::string&)>& announce)
{
    if (!platform::CPseudoTerminal::Available()) {
        std::cerr << "merako-sim: --pty needs a POSIX system\n";
        return 2;
    }
    std::string error;
    const auto terminal = platform::CPseudoTerminal::Open(&error);
    if (!terminal) {
        std::cerr << "merako-sim: " << error << "\n";
        return 1;
    }
    // Made before the announcement, so whoever is told the path can already use the link.
    if (!ptyLink.empty() && !terminal->MakeLink(ptyLink, &error)) {
        std::cerr << "merako-sim: " << error << "\n";
        return 1;
    }
    const std::string& path = terminal->Path();
    announce(path);
    std::cerr << "merako-sim: serving MERAKO/2 and MERAKO/1 on " << path
              << " (MERAKO_DEVICE=serial:" << (ptyLink.empty() ? path : ptyLink) << ")\n";
    Run(io, *terminal, handler, faults);
    if (!ptyLink.empty())
        terminal->RemoveLink(ptyLink);
    return 0;
}

} // namespace simserver
