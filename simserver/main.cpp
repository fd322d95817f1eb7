// merako-sim: the simulated MERAKO adapter served over wire protocol version 1, on TCP or on
// a pseudo-terminal. It serves one host at a time: while a session is open, another
// connection's hello is answered "busy" and the connection closed.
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
#include <optional>
#include <string>
#include <string_view>

#include "simserver/Faults.h"
#include "simserver/RequestHandler.h"
#include "simserver/Session.h"
#include "wire/Address.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#define MERAKO_SIM_HAS_PTY 1
#endif

namespace {

constexpr std::string_view kDefaultListen = "127.0.0.1:5025";
constexpr std::string_view kLoopback = "127.0.0.1";
// Room for a 32 MiB reply to stream out in few large pieces.
constexpr int kSocketBuffer = 4 * 1024 * 1024;

constexpr std::string_view kUsage =
    "usage: merako-sim [--listen [HOST:]PORT | --pty [--pty-link PATH]] [options]\n"
    "\n"
    "Serves the simulated MERAKO adapter over wire protocol version 1.\n"
    "  --listen [HOST:]PORT  TCP (default 127.0.0.1:5025; loopback unless HOST is given;\n"
    "                        port 0 takes any free port). Prints HOST:PORT first.\n"
    "  --pty                 a pseudo-terminal in raw mode. Prints its path first.\n"
    "  --pty-link PATH       also make PATH a symbolic link to the pseudo-terminal (an\n"
    "                        existing PATH must be such a link, left by an earlier run)\n"
    "  --reset-on-hello      a fresh simulated adapter at every hello\n"
    "Faults for tests (N counts request frames over all connections, hello included;\n"
    "each fault fires once, on the request after the first N):\n"
    "  --delay MS            wait MS milliseconds before every reply\n"
    "  --drop-after N        drop the connection instead of replying\n"
    "  --garble-after N      garble the reply's type byte\n"
    "  --stall-after N       stop answering on that connection\n"
    "  --oversize-after N    reply with a length field of 0xFFFFFFFF and no payload\n"
    "  --half-after N        send half of the reply, then stop answering\n"
    "  --hello-reply TEXT    answer every hello with TEXT instead of \"MERAKO/1 mem=N\"\n"
    "  --chaos SEED,RATE     on a share RATE (0 to 1) of the replies, play a fault chosen at\n"
    "                        random from SEED: one of the above, a delay within the host's\n"
    "                        time-out, a duplicate reply or a reply after the time-out\n";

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

std::optional<uint64_t> ParseCount(std::string_view text)
{
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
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
        auto count = [&](std::optional<uint64_t>* into) {
            const auto text = value();
            if (!text)
                return false;
            *into = ParseCount(*text);
            if (!*into)
                std::cerr << "merako-sim: " << arg << " needs a number, not '" << *text << "'\n";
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
            if (!count(&ms))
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
#if defined(_WIN32)
    asio::error_code error;
    socket.available(error);
    return static_cast<bool>(error);
#else
    uint8_t byte = 0;
    const ssize_t n = recv(socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0)
        return false;
    return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
#endif
}

struct Server {
    simserver::CRequestHandler& handler;
    simserver::CFaults& faults;
    simserver::CHostSlot slot;
};

asio::awaitable<void> ServeConnection(asio::ip::tcp::socket socket, Server& server)
{
    asio::error_code ignored;
    socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    socket.set_option(asio::socket_base::send_buffer_size(kSocketBuffer), ignored);
    simserver::SessionContext context{server.handler, server.faults, &server.slot,
                                      [&socket] { return PeerGone(socket); },
                                      [&socket] {
                                          asio::error_code error;
                                          socket.close(error);
                                      }};
    try {
        co_await simserver::ServeSession(socket, simserver::LinkKind::Socket, std::move(context));
    } catch (const std::system_error&) {
        // The peer went away, or a newer host took over from a vanished one.
    }
}

// Every connection is served at once, so that a second host hears "busy" instead of
// waiting; the slot decides who holds the adapter.
asio::awaitable<void> AcceptLoop(asio::ip::tcp::acceptor& acceptor, Server& server)
{
    for (;;) {
        asio::ip::tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
        asio::co_spawn(acceptor.get_executor(), ServeConnection(std::move(socket), server),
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
    std::cerr << "merako-sim: serving MERAKO/1 on " << where << " (MERAKO_DEVICE=tcp:" << where
              << ")\n";
    Server server{handler, faults, {}};
    asio::co_spawn(io, AcceptLoop(acceptor, server), [](std::exception_ptr) {});
    io.run();
    return 0;
}

#if defined(MERAKO_SIM_HAS_PTY)
// Where a symbolic link points; empty for anything else.
std::string LinkTarget(const std::string& path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// --pty-link may take a free name, or the name of a link that a run of ours left, which
// points into /dev/pts/. Anything else (a file, a folder, another link) is the user's.
bool ReplaceablePtyLink(const std::string& path)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return errno == ENOENT;
    return S_ISLNK(info.st_mode) && LinkTarget(path).starts_with("/dev/pts/");
}

asio::awaitable<void> ServePty(asio::posix::stream_descriptor& master,
                               simserver::CRequestHandler& handler, simserver::CFaults& faults)
{
    try {
        co_await simserver::ServeSession(
            master, simserver::LinkKind::SerialLine,
            simserver::SessionContext{handler, faults, nullptr, {}, {}});
    } catch (const std::system_error& error) {
        std::cerr << "merako-sim: pseudo-terminal: " << error.what() << "\n";
    }
}

int ServePty(asio::io_context& io, const Options& options, simserver::CRequestHandler& handler,
             simserver::CFaults& faults)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("merako-sim: cannot create a pseudo-terminal");
        return 1;
    }
    const std::string path = ptsname(master);
    // Hold the far end open ourselves: a host that closes and reopens the port must not
    // hang up the line under us (the master would then read EIO).
    const int slave = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        std::perror("merako-sim: cannot open the pseudo-terminal");
        return 1;
    }
    // Raw, 8N1: no echo, no line editing, no CR/LF translation, no signals.
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(slave, TCSANOW, &settings) != 0) {
        std::perror("merako-sim: cannot set the pseudo-terminal to raw mode");
        return 1;
    }
    if (!options.ptyLink.empty()) {
        if (!ReplaceablePtyLink(options.ptyLink)) {
            std::cerr << "merako-sim: --pty-link " << options.ptyLink
                      << " exists and is not a link to a pseudo-terminal; not replaced\n";
            return 1;
        }
        unlink(options.ptyLink.c_str());
        if (symlink(path.c_str(), options.ptyLink.c_str()) != 0) {
            std::perror("merako-sim: cannot make the --pty-link");
            return 1;
        }
    }
    Announce(path);
    std::cerr << "merako-sim: serving MERAKO/1 on " << path
              << " (MERAKO_DEVICE=serial:" << (options.ptyLink.empty() ? path : options.ptyLink)
              << ")\n";
    asio::posix::stream_descriptor stream(io, master);
    asio::co_spawn(io, ServePty(stream, handler, faults), [&io](std::exception_ptr) { io.stop(); });
    io.run();
    // Remove the link only while it is still ours.
    if (!options.ptyLink.empty() && LinkTarget(options.ptyLink) == path)
        unlink(options.ptyLink.c_str());
    close(slave);
    return 0;
}
#endif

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
#if !defined(_WIN32)
    std::signal(SIGPIPE, SIG_IGN);
#endif

    simserver::CRequestHandler handler(options->helloReply, options->resetOnHello);
    simserver::CFaults faults(options->faults);
    if (options->pty) {
#if defined(MERAKO_SIM_HAS_PTY)
        return ServePty(io, *options, handler, faults);
#else
        std::cerr << "merako-sim: --pty needs a POSIX system\n";
        return 2;
#endif
    }
    return ServeTcp(io, *options, handler, faults);
}
