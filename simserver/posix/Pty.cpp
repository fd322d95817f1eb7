#include "simserver/Pty.h"

#include <asio.hpp>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Sockets.h"
#include "simserver/Faults.h"
#include "simserver/RequestHandler.h"
#include "simserver/Session.h"
#include "wire/Address.h"

namespace simserver {

namespace {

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

asio::awaitable<void> ServePty(asio::posix::stream_descriptor& master, int slave,
                               CRequestHandler& handler, CFaults& faults)
{
    // A frame's deadline follows the line as the host set it, as the host's own deadlines
    // do: a tenth of the rate in bytes per second, halved.
    auto floorRate = [slave]() -> uint64_t {
        const uint32_t rate = platform::LineRate(slave);
        return wire::SerialFloorBytesPerSecond(rate ? rate : wire::kDefaultBaudRate);
    };
    try {
        co_await ServeSession(master, LinkKind::SerialLine,
                              SessionContext{handler, faults, nullptr, {}, {}, floorRate, {}, {}});
    } catch (const std::system_error& error) {
        std::cerr << "merako-sim: pseudo-terminal: " << error.what() << "\n";
    }
}

} // namespace

int ServePty(asio::io_context& io, const std::string& ptyLink, CRequestHandler& handler,
             CFaults& faults, const std::function<void(const std::string&)>& announce)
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
    if (!ptyLink.empty()) {
        if (!ReplaceablePtyLink(ptyLink)) {
            std::cerr << "merako-sim: --pty-link " << ptyLink
                      << " exists and is not a link to a pseudo-terminal; not replaced\n";
            return 1;
        }
        unlink(ptyLink.c_str());
        if (symlink(path.c_str(), ptyLink.c_str()) != 0) {
            std::perror("merako-sim: cannot make the --pty-link");
            return 1;
        }
    }
    announce(path);
    std::cerr << "merako-sim: serving MERAKO/2 and MERAKO/1 on " << path
              << " (MERAKO_DEVICE=serial:" << (ptyLink.empty() ? path : ptyLink) << ")\n";
    asio::posix::stream_descriptor stream(io, master);
    asio::co_spawn(io, ServePty(stream, slave, handler, faults),
                   [&io](std::exception_ptr) { io.stop(); });
    io.run();
    // Remove the link only while it is still ours.
    if (!ptyLink.empty() && LinkTarget(ptyLink) == path)
        unlink(ptyLink.c_str());
    close(slave);
    return 0;
}

} // namespace simserver
