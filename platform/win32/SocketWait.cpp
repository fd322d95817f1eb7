#include "platform/SocketWait.h"

namespace platform {

// Ctrl+C is handled on a thread of its own here and could not cut a wait in this thread short:
// a server that waited by itself would not stop when told. It waits through its loop instead.
Woke WaitForEither(SocketHandle, SocketHandle, std::chrono::milliseconds)
{
    return Woke::Not;
}

} // namespace platform
