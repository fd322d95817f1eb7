#pragma once
// The simulated adapter on a pseudo-terminal, as on a serial line: where the system has them.
#include <functional>
#include <string>

namespace asio {
class io_context;
}

namespace simserver {

class CFaults;
class CRequestHandler;

// Serves on a new pseudo-terminal until io stops, and gives the exit status. ptyLink, when not
// empty, is a symbolic link made to the terminal (and removed at the end); announce is told
// the terminal's path once it serves.
int ServePty(asio::io_context& io, const std::string& ptyLink, CRequestHandler& handler,
             CFaults& faults, const std::function<void(const std::string&)>& announce);

} // namespace simserver
