#pragma once
// HOST:PORT as the device string "tcp:HOST:PORT" and merako-sim's --listen spell it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

struct HostPort {
    std::string host; // without brackets; empty when the text gave only a port
    uint16_t port = 0;
};

// "HOST:PORT", "[V6]:PORT"; with allowBarePort also "PORT" and ":PORT" (empty host).
// The port is decimal, 1 to 65535, or 0 when allowPortZero. Nothing else is accepted.
std::optional<HostPort> ParseHostPort(std::string_view text, bool allowBarePort,
                                      bool allowPortZero);

} // namespace wire
