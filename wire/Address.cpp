/*
 * Turns HOST:PORT texts and device strings into typed values, and a chosen device back into a
 * display text. ParseDeviceChoice picks the kind and hands a tcp argument to ParseHostPort, which
 * hands the part after the last colon to ParsePort. A refusal at any depth comes back as nullopt,
 * not as a partly filled result. The functions share no state.
 */
#include "wire/Address.h"

#include <algorithm>
#include <charconv>

namespace wire {

namespace {

// The five-character cap keeps the number at 99999 or less, so from_chars cannot overflow and its
// result needs no check. Leading zeros count towards the cap: "00080" gives 80, "000080" is
// refused.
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
    // The last colon splits host from port, so "[::1]:80" gives "[::1]" and "80". "[::1]" alone
    // splits inside the brackets and fails, because "1]" is no port.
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

std::optional<DeviceChoice> ParseDeviceChoice(std::string_view text)
{
    DeviceChoice parsed;
    if (text.empty() || text == "sim") {
        parsed.kind = DeviceKind::Simulated;
        return parsed;
    }
    if (text == "none") {
        parsed.kind = DeviceKind::None;
        return parsed;
    }
    constexpr std::string_view kTcp = "tcp:";
    constexpr std::string_view kSerial = "serial:";
    constexpr std::string_view kLibrary = "lib:";
    if (text.starts_with(kLibrary)) {
        // The path is taken as typed: any character a file name may hold, '@' and ':' too.
        const std::string_view path = text.substr(kLibrary.size());
        if (path.empty())
            return std::nullopt;
        parsed.kind = DeviceKind::Library;
        parsed.path = std::string(path);
        return parsed;
    }
    if (text.starts_with(kTcp)) {
        const auto address = ParseHostPort(text.substr(kTcp.size()), false, false);
        if (!address || address->host.empty())
            return std::nullopt;
        parsed.kind = DeviceKind::Tcp;
        parsed.address = *address;
        return parsed;
    }
    if (text.starts_with(kSerial)) {
        std::string_view path = text.substr(kSerial.size());
        // Without a rate, baudRate keeps its default. "serial:a@b" keeps the path "a@b";
        // "serial:a@9600" gives path "a" and rate 9600.
        const std::size_t at = path.rfind('@');
        if (at != std::string_view::npos) {
            const std::string_view rate = path.substr(at + 1);
            // A name may hold an '@' of its own; only digits after the last one are a rate.
            const bool digits =
                !rate.empty() && rate.find_first_not_of("0123456789") == std::string_view::npos;
            if (digits) {
                uint32_t value = 0;
                const auto [end, error] =
                    std::from_chars(rate.data(), rate.data() + rate.size(), value);
                // Only digits get this far, so an error here means a number too large for 32 bits.
                if (error != std::errc() || value == 0 || value > kMaxBaudRate)
                    return std::nullopt;
                parsed.baudRate = value;
                path = path.substr(0, at);
            } else if (rate.empty()) {
                return std::nullopt; // "serial:COM3@": a rate was meant
            }
        }
        // Tested after the rate is cut off, so that "serial:@9600" is refused as well as
        // "serial:".
        if (path.empty())
            return std::nullopt;
        parsed.kind = DeviceKind::Serial;
        parsed.path = std::string(path);
        return parsed;
    }
    return std::nullopt;
}

std::string DescribeLink(const DeviceChoice& parsed)
{
    switch (parsed.kind) {
    case DeviceKind::Simulated:
        return "simulated adapter";
    case DeviceKind::None:
        return "no adapter";
    case DeviceKind::Tcp: {
        const std::string& host = parsed.address.host;
        // ParseHostPort took the brackets off, so a host with a colon gets them back: "::1" and
        // port 80 give "tcp:[::1]:80".
        const bool v6 = host.find(':') != std::string::npos;
        return "tcp:" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(parsed.address.port);
    }
    case DeviceKind::Serial:
        return "serial:" + parsed.path;
    case DeviceKind::Library:
        return "lib:" + parsed.path;
    }
    return {};
}

uint64_t SerialFloorBytesPerSecond(uint32_t baudRate)
{
    // Integer division: 115200 gives 5760, 9600 gives 480. Rates below 20 divide to 0 and are
    // raised to 1, so the result can serve as a divisor.
    return std::max<uint64_t>(baudRate / 10 / 2, 1);
}

} // namespace wire
