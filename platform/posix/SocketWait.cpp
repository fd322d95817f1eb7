#include "platform/SocketWait.h"

#include <poll.h>

namespace platform {

Woke WaitForEither(SocketHandle first, SocketHandle second, std::chrono::milliseconds limit)
{
    pollfd fds[2] = {{static_cast<int>(first), POLLIN, 0}, {static_cast<int>(second), POLLIN, 0}};
    // A signal ends the wait with EINTR: the caller's event loop is where signals are handled.
    if (poll(fds, 2, static_cast<int>(limit.count())) <= 0)
        return Woke::Not;
    // Second first: a peer that never stops sending must not keep the other out.
    if (fds[1].revents != 0)
        return Woke::Second;
    return fds[0].revents != 0 ? Woke::First : Woke::Not;
}

} // namespace platform
