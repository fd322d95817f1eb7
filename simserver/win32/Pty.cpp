#include "simserver/Pty.h"

#include <iostream>

namespace simserver {

// Windows has no pseudo-terminal that a program could open as a COM port.
int ServePty(asio::io_context&, const std::string&, CRequestHandler&, CFaults&,
             const std::function<void(const std::string&)>&)
{
    std::cerr << "merako-sim: --pty needs a POSIX system\n";
    return 2;
}

} // namespace simserver
