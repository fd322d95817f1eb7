#pragma once

#include <chrono>
#include <cstdint>

// A server that has one connection to serve can wait for it by itself, in one system call,
// instead of through its event loop, which re-arms the socket on every wait.
namespace platform {

// A socket as the system knows it (a descriptor, or a handle), whatever its type there.
using SocketHandle = std::uintptr_t;

enum class Woke {
    First,  // first has something to read, has closed or has failed, and second has not
    Second, // second has
    Not,    // neither within the time, no such wait here, or a signal cut it short
};

// Waits until first or second is ready to read, at most `limit`.
Woke WaitForEither(SocketHandle first, SocketHandle second, std::chrono::milliseconds limit);

} // namespace platform
