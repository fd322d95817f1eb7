// merako-sim: the simulated MERAKO adapter served over the wire protocol (version 2, and
// version 1 to a host that offers only that), on TCP or on a pseudo-terminal. It serves one
// host at a time: while a session is open, another connection's hello is answered "busy" and
// the connection closed. It keeps serving whatever its peers do and is fair to newcomers: a
// connection must say hello within 2 s, at most kMaxConnections are open at once (the oldest
// that holds nothing makes way for a new one), and running out of descriptors only pauses the
// accepting.
//
//   merako-sim [--listen [HOST:]PORT]   TCP, 127.0.0.1:5025 by default; port 0: any free port
//   merako-sim --pty [--pty-link PATH]  a pseudo-terminal, its path printed first
//
// The first line on standard output is what to connect to (HOST:PORT or the pty's path),
// printed once the server is ready. SIGINT and SIGTERM end it cleanly.
#include <asio.hpp>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Sockets.h"
#include "simserver/Faults.h"
#include "simserver/Pty.h"
#include "simserver/RequestHandler.h"
#include "simserver/Session.h"
#include "wire/Address.h"

namespace {

constexpr std::string_view kDefaultListen = "127.0.0.1:5025";
constexpr std::string_view kLoopback = "127.0.0.1";
// Room for a 32 MiB reply to stream out in few large pieces.
constexpr int kSocketBuffer = 4 * 1024 * 1024;
// Connections open at once. With the frames that a connection may have stored before its
// hello (a hello, 64 bytes), this bounds the memory. Past it, the oldest connection that does
// not hold the adapter makes way for the new one: a newcomer is a host about to say hello,
// while a connection that has waited without a hello is most likely idle (and would be closed
// within kHelloTime anyway).
constexpr int kMaxConnections = 64;
// A session alone with the server receives its requests by itself, without the loop; the loop
// runs again at the latest this long after it last ran, however steadily the host asks. Until
// then it does not see a newcomer or a signal, so this bounds how late a newcomer is answered
// and how late merako-sim stops.
constexpr std::chrono::milliseconds kAloneWait{50};
// After the accept failed for want of descriptors (or memory), the next try.
constexpr std::chrono::milliseconds kAcceptPause{100};
// The longest --delay: a day. Longer waits are no test of anything, and the timer's
// arithmetic must not overflow.
constexpr uint64_t kMaxDelayMs = 24ull * 60 * 60 * 1000;

constexpr std::string_view kUsage =
    "usage: merako-sim [--listen [HOST:]PORT | --pty [--pty-link PATH]] [options]\n"
    "\n"
    "Serves the simulated MERAKO adapter over wire protocol version 2 (and 1).\n"
    "  --listen [HOST:]PORT  TCP (default 127.0.0.1:5025; loopback unless HOST is given;\n"
    "                        port 0 takes any free port). Prints HOST:PORT first.\n"
    "  --pty                 a pseudo-terminal in raw mode. Prints its path first.\n"
    "  --pty-link PATH       also make PATH a symbolic link to the pseudo-terminal (an\n"
    "                        existing PATH must be such a link, left by an earlier run)\n"
    "  --reset-on-hello      a fresh simulated adapter at every hello\n"
    "Faults for tests (N counts request frames over all connections, hello included;\n"
    "each fault fires once, on the request after the first N):\n"
    "  --delay MS            wait MS milliseconds (at most 86400000) before every reply\n"
    "  --drop-after N        drop the connection instead of replying\n"
    "  --garble-after N      garble the reply's type byte\n"
    "  --stall-after N       stop answering on that connection\n"
    "  --oversize-after N    reply with a length field of 0xFFFFFFFF and no payload\n"
    "  --half-after N        send half of the reply, then stop answering\n"
    "  --hello-reply TEXT    answer every hello with TEXT instead of \"MERAKO/V mem=N\"\n"
    "  --chaos SEED,RATE     on a share RATE (0 to 1) of the replies, play a fault chosen at\n"
    "                        random from SEED: one of the above, a delay within the host's\n"
    "                        time-out, a duplicate reply, a reply after the time-out, or a\n"
    "                        late duplicate (sent again after the next request arrived)\n"
    "N is 0 to 18446744073709551615; a value out of range exits with status 2.\n";

struct Options {
    std::string listen{kDefaultListen};
    bool pty = false;
    std::string ptyLink;
    bool resetOnHello = false;
    std::string helloReply;
    simserver::FaultPlan faults;
};

// SEED,RATE: a 64-bit seed and a share between 0 and 1.
std::optional<simserver::ChaosPlan> ParseChaos(std::string_view text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    simserver::ChaosPlan plan;
    const std::string_view seed = text.substr(0, comma);
    const auto [seedEnd, seedError] =
        std::from_chars(seed.data(), seed.data() + seed.size(), plan.seed);
    if (seed.empty() || seedError != std::errc() || seedEnd != seed.data() + seed.size())
        return std::nullopt;
    const std::string rate(text.substr(comma + 1));
    char* end = nullptr;
    plan.rate = std::strtod(rate.c_str(), &end);
    if (rate.empty() || *end != '\0' || !(plan.rate >= 0 && plan.rate <= 1))
        return std::nullopt;
    return plan;
}

// Decimal digits only, at most max.
std::optional<uint64_t> ParseCount(std::string_view text, uint64_t max = UINT64_MAX)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > max)
        return std::nullopt;
    return value;
}

// Returns nullopt and prints the reason on a bad command line.
std::optional<Options> ParseOptions(int argc, char** argv, bool* help)
{
    Options options;
    bool listenGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                std::cerr << "merako-sim: " << arg << " needs a value\n";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        auto count = [&](std::optional<uint64_t>* into, uint64_t max = UINT64_MAX) {
            const auto text = value();
            if (!text)
                return false;
            *into = ParseCount(*text, max);
            if (!*into)
                std::cerr << "merako-sim: " << arg << " needs a number from 0 to " << max
                          << ", not '" << *text << "'\n";
            return into->has_value();
        };
        if (arg == "--help" || arg == "-h") {
            *help = true;
            return std::nullopt;
        } else if (arg == "--listen") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            options.listen = *text;
            listenGiven = true;
        } else if (arg == "--pty") {
            options.pty = true;
        } else if (arg == "--pty-link") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            options.ptyLink = *text;
        } else if (arg == "--reset-on-hello") {
            options.resetOnHello = true;
        } else if (arg == "--hello-reply") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            options.helloReply = *text;
            if (options.helloReply.empty() || options.helloReply.size() > wire::kMaxHello) {
                std::cerr << "merako-sim: --hello-reply takes 1 to " << wire::kMaxHello
                          << " characters\n";
                return std::nullopt;
            }
        } else if (arg == "--delay") {
            std::optional<uint64_t> ms;
            if (!count(&ms, kMaxDelayMs))
                return std::nullopt;
            options.faults.delay = std::chrono::milliseconds(*ms);
        } else if (arg == "--drop-after") {
            if (!count(&options.faults.dropAfter))
                return std::nullopt;
        } else if (arg == "--garble-after") {
            if (!count(&options.faults.garbleAfter))
                return std::nullopt;
        } else if (arg == "--stall-after") {
            if (!count(&options.faults.stallAfter))
                return std::nullopt;
        } else if (arg == "--oversize-after") {
            if (!count(&options.faults.oversizeAfter))
                return std::nullopt;
        } else if (arg == "--half-after") {
            if (!count(&options.faults.halfAfter))
                return std::nullopt;
        } else if (arg == "--chaos") {
            const auto text = value();
            if (!text)
                return std::nullopt;
            const auto chaos = ParseChaos(*text);
            if (!chaos) {
                std::cerr << "merako-sim: --chaos wants SEED,RATE (RATE 0 to 1), not '" << *text
                          << "'\n";
                return std::nullopt;
            }
            options.faults.chaos = *chaos;
        } else {
            std::cerr << "merako-sim: unknown option '" << arg << "'\n" << kUsage;
            return std::nullopt;
        }
    }
    if (options.pty && listenGiven) {
        std::cerr << "merako-sim: --listen and --pty exclude each other\n";
        return std::nullopt;
    }
    if (!options.ptyLink.empty() && !options.pty) {
        std::cerr << "merako-sim: --pty-link needs --pty\n";
        return std::nullopt;
    }
    return options;
}

// Announces where to connect: the first line of standard output, flushed at once because a
// test or a script waits for it.
void Announce(const std::string& where)
{
    std::printf("%s\n", where.c_str());
    std::fflush(stdout);
}

std::string FormatEndpoint(const asio::ip::tcp::endpoint& endpoint)
{
    const auto address = endpoint.address();
    const std::string host =
        address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
    return host + ":" + std::to_string(endpoint.port());
}

// True when the peer of a socket has closed or reset it; a socket with bytes to read, or
// none yet, still has its peer.
bool PeerGone(asio::ip::tcp::socket& socket)
{
    return platform::PeerGone(platform::ToNativeHandle(socket.native_handle()));
}

struct Server {
    simserver::CRequestHandler& handler;
    simserver::CFaults& faults;
    simserver::CHostSlot slot;
    // The open connections, oldest first, and how many of them count against the cap.
    struct Open {
        asio::ip::tcp::socket* socket;
        bool evicted = false;
    };
    std::list<Open> open;
    int connections = 0;

    // Closes the oldest connection that does not hold the adapter, to make room: its
    // session ends as soon as it runs again. False when there is none.
    bool Evict()
    {
        for (Open& entry : open) {
            if (entry.evicted || entry.socket == slot.HolderId())
                continue;
            entry.evicted = true;
            --connections;
            asio::error_code ignored;
            entry.socket->close(ignored);
            return true;
        }
        return false;
    }
};

// The accept loop has counted the connection; it is uncounted when its session ends, or at
// once when it is evicted. A session still open when the loop stops ends only with the loop's
// context, after ServeTcp has returned: it shares the server so that it can still uncount.
asio::awaitable<void> ServeConnection(asio::ip::tcp::socket socket, std::shared_ptr<Server> shared)
{
    Server& server = *shared;
    struct Count {
        Server& server;
        std::list<Server::Open>::iterator entry;
        ~Count()
        {
            if (!entry->evicted)
                --server.connections;
            server.open.erase(entry);
        }
    } count{server, server.open.insert(server.open.end(), Server::Open{&socket})};
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    socket.set_option(asio::socket_base::send_buffer_size(kSocketBuffer), ignored);
    platform::CBlockingReceiver alone(platform::ToNativeHandle(socket.native_handle()), kAloneWait);
    auto loopRan = std::chrono::steady_clock::now();
    simserver::SessionContext context{
        server.handler,
        server.faults,
        &server.slot,
        [&socket] { return PeerGone(socket); },
        [&socket] {
            asio::error_code error;
            socket.close(error);
        },
        {},
        // Only while the socket is open: a closed socket's number may already be another's.
        [&server, &socket, &alone, &loopRan](std::span<uint8_t> into, std::size_t* n) {
            using Got = platform::CBlockingReceiver::Got;
            const auto now = std::chrono::steady_clock::now();
            if (server.open.size() != 1 || now - loopRan >= kAloneWait || !socket.is_open()) {
                loopRan = now; // the session waits through the loop this time
                return Got::Not;
            }
            const Got got = alone.Receive(into, n);
            if (got == Got::Not)
                loopRan = std::chrono::steady_clock::now();
            return got;
        },
        [&socket, &alone] {
            if (socket.is_open())
                alone.Leave();
        }};
    try {
        co_await simserver::ServeSession(socket, simserver::LinkKind::Socket, std::move(context));
    } catch (const std::system_error&) {
        // The peer went away, or a newer host took over from a vanished one.
    }
}

// Every connection is served at once, so that a second host hears "busy" instead of
// waiting; the slot decides who holds the adapter.
asio::awaitable<void> AcceptLoop(asio::ip::tcp::acceptor& acceptor, std::shared_ptr<Server> shared)
{
    Server& server = *shared;
    // Made before any descriptor can run short: the first timer of a program sets up the
    // timer machinery, which is no work for a moment without descriptors.
    asio::steady_timer pause(acceptor.get_executor());
    for (;;) {
        asio::error_code error;
        asio::ip::tcp::socket socket =
            co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
        if (error == asio::error::operation_aborted)
            co_return;
        if (error) {
            // Out of descriptors (EMFILE, ENFILE) or memory, or a connection that died in the
            // backlog: never a reason to stop serving. The waiting host stays queued until
            // descriptors are free again; the pause keeps the loop from spinning meanwhile.
            pause.expires_after(kAcceptPause);
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
            continue;
        }
        if (server.connections >= kMaxConnections && !server.Evict()) {
            socket.close(error);
            continue;
        }
        ++server.connections;
        asio::co_spawn(acceptor.get_executor(), ServeConnection(std::move(socket), shared),
                       asio::detached);
    }
}

int ServeTcp(asio::io_context& io, const Options& options, simserver::CRequestHandler& handler,
             simserver::CFaults& faults)
{
    const auto address = wire::ParseHostPort(options.listen, true, true);
    if (!address) {
        std::cerr << "merako-sim: --listen wants [HOST:]PORT, not '" << options.listen << "'\n";
        return 2;
    }
    const std::string host = address->host.empty() ? std::string(kLoopback) : address->host;
    asio::error_code error;
    asio::ip::tcp::resolver resolver(io);
    const auto endpoints = resolver.resolve(
        host, std::to_string(address->port),
        asio::ip::resolver_base::numeric_service | asio::ip::resolver_base::passive, error);
    if (error || endpoints.empty()) {
        std::cerr << "merako-sim: cannot resolve '" << host << "': " << error.message() << "\n";
        return 1;
    }
    asio::ip::tcp::acceptor acceptor(io);
    const auto endpoint = endpoints.begin()->endpoint();
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        std::cerr << "merako-sim: cannot listen on " << FormatEndpoint(endpoint) << ": "
                  << error.message() << "\n";
        return 1;
    }
    const std::string where = FormatEndpoint(acceptor.local_endpoint());
    Announce(where);
    std::cerr << "merako-sim: serving MERAKO/2 and MERAKO/1 on " << where
              << " (MERAKO_DEVICE=tcp:" << where << ")\n";
    auto server = std::shared_ptr<Server>(new Server{handler, faults, {}, {}, 0});
    asio::co_spawn(io, AcceptLoop(acceptor, server), [](std::exception_ptr) {});
    io.run();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool help = false;
    const auto options = ParseOptions(argc, argv, &help);
    if (help) {
        std::cout << kUsage;
        return 0;
    }
    if (!options)
        return 2;

    asio::io_context io(1);
    // SIGINT and SIGTERM stop the loop; main returns and every socket closes on the way.
    asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const asio::error_code& error, int) {
        if (!error)
            io.stop();
    });
    platform::IgnoreBrokenPipes();

    simserver::CRequestHandler handler(options->helloReply, options->resetOnHello);
    simserver::CFaults faults(options->faults);
    if (options->pty)
        return simserver::ServePty(io, options->ptyLink, handler, faults, Announce);
    return ServeTcp(io, *options, handler, faults);
}
