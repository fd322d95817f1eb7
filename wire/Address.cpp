#include "wire/Address.h"

#include <charconv>

namespace wire {

namespace {

std::optional<uint16_t> ParsePort(std::string_view text, bool allowZero)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    if (value > 65535 || (value == 0 && !allowZero))
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace

std::optional<HostPort> ParseHostPort(std::string_view text, bool allowBarePort, bool allowPortZero)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        if (!allowBarePort)
            return std::nullopt;
        const auto port = ParsePort(text, allowPortZero);
        if (!port)
            return std::nullopt;
        return HostPort{{}, *port};
    }
    std::string_view host = text.substr(0, colon);
    const auto port = ParsePort(text.substr(colon + 1), allowPortZero);
    if (!port)
        return std::nullopt;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string_view::npos)
        return std::nullopt; // an IPv6 address needs its brackets
    if (host.empty() && !allowBarePort)
        return std::nullopt;
    for (char c : host)
        if (c <= ' ' || c == '[' || c == ']' || c == '/')
            return std::nullopt;
    return HostPort{std::string(host), *port};
}

} // namespace wire
