#pragma once
// HOST:PORT as the device string "tcp:HOST:PORT" and merako-sim's --listen spell it, and the
// whole device string (MERAKO_DEVICE): the library opens what it names, the panel says which
// kind of adapter answers. One reader for both, so that they never disagree.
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

// The serial line rate when the device string names none.
inline constexpr uint32_t kDefaultBaudRate = 115200;
inline constexpr uint32_t kMaxBaudRate = 4000000;

enum class DeviceKind {
    Simulated, // unset, empty or "sim": the adapter simulated inside the process
    None,      // "none": no adapter
    Tcp,       // "tcp:HOST:PORT"
    Serial,    // "serial:PATH[@BAUD]"
    Library,   // "lib:PATH": a maker's device library, loaded from PATH
};

struct DeviceChoice {
    DeviceKind kind = DeviceKind::Simulated;
    HostPort address;                     // Tcp
    std::string path;                     // Serial: the port, without the rate; Library: the file
    uint32_t baudRate = kDefaultBaudRate; // Serial
};

// A MERAKO_DEVICE value; nullopt for an unknown kind or a malformed argument. A serial
// rate is decimal, 1 to kMaxBaudRate, after the last '@'.
std::optional<DeviceChoice> ParseDeviceChoice(std::string_view text);

// How the panel names the link: "simulated adapter", "tcp:HOST:PORT", "serial:PATH",
// "lib:PATH", "no adapter".
std::string DescribeLink(const DeviceChoice& parsed);

// The name of the mark our own device library carries where the loader records it (an ELF
// note, a Windows resource), and a maker's library does not: the panel tells from it whether
// the library answering its calls is ours, and so whether "sim" means our simulator.
inline constexpr const char* kOwnLibraryMark = "MERAKOLIB";

// The floor rate of a serial line for the call deadlines, in bytes per second: a tenth of
// the baud rate (8N1 moves ten bits a byte), halved for margin.
uint64_t SerialFloorBytesPerSecond(uint32_t baudRate);

} // namespace wire
