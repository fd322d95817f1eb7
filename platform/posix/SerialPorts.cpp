// Serial ports from sysfs: every tty class entry with a device behind it and a driver serving
// it. The virtual consoles and pseudo-terminals have no device; the 8250 driver registers a
// row of ttyS ports whether or not a UART answers there, and marks the empty ones as of
// unknown type. What the USB device says of itself sits a few folders up from the port.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/SysfsSerialPorts.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// An attribute's text, its line end and padding gone, control bytes as spaces: a device may
// put anything in its strings and they end up on one line of a listing. nullopt when absent.
std::optional<std::string> Attribute(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    std::string value = text.str();
    for (char& c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    value.erase(value.find_last_not_of(' ') + 1);
    return value.substr(first);
}

std::string AttributeOr(const fs::path& file)
{
    return Attribute(file).value_or(std::string());
}

std::optional<unsigned> HexAttribute(const fs::path& file)
{
    const auto text = Attribute(file);
    if (!text || text->empty() || text->size() > 4)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, 16);
    if (*end != '\0')
        return std::nullopt;
    return static_cast<unsigned>(value);
}

// The device node's name under /dev: the kernel's DEVNAME, else the class entry's own name.
std::string DeviceName(const fs::path& tty)
{
    std::ifstream uevent(tty / "uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        if (line.rfind("DEVNAME=", 0) != 0)
            continue;
        std::string name = line.substr(8);
        while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
            name.pop_back();
        // A name that climbs out of /dev is no device node's.
        if (!name.empty() && name.front() != '/' && name.find("..") == std::string::npos)
            return name;
        break;
    }
    return tty.filename().string();
}

bool IsDirectory(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// The name of the folder a symbolic link points to ("cdc_acm" for .../drivers/cdc_acm).
std::string LinkTargetName(const fs::path& link)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(link, error);
    if (error)
        return {};
    fs::path name = target.filename();
    if (name.empty())
        name = target.parent_path().filename();
    return name.string();
}

// The folders from the port's device up to (not including) the top of the tree.
std::vector<fs::path> Ancestry(const fs::path& device, const fs::path& top)
{
    std::vector<fs::path> chain;
    for (fs::path at = device; !at.empty() && at != top && at != at.parent_path();
         at = at.parent_path()) {
        chain.push_back(at);
        if (chain.size() > 64)
            break;
    }
    return chain;
}

} // namespace

std::vector<SerialPort> ListSerialPortsIn(const fs::path& sysRoot)
{
    std::vector<SerialPort> ports;
    std::error_code error;
    const fs::path top = fs::weakly_canonical(sysRoot, error);
    fs::directory_iterator entries(sysRoot / "class" / "tty", error);
    if (error)
        return ports;
    for (const fs::directory_entry& entry : entries) {
        const fs::path tty = entry.path();
        std::error_code linkError;
        // Virtual consoles, ptmx and pseudo-terminals: no device behind them.
        const fs::path device = fs::canonical(tty / "device", linkError);
        if (linkError || !IsDirectory(device))
            continue;
        // PORT_UNKNOWN: a slot the UART driver holds with nothing found behind it.
        if (Attribute(tty / "type") == "0")
            continue;
        SerialPort port;
        for (const fs::path& at : Ancestry(device, top)) {
            // Newer kernels put serial-base port and controller devices (drivers "port" and
            // "ctrl") between the tty and the UART's own device: the UART's driver says more.
            const bool serialBase = LinkTargetName(at / "subsystem") == "serial-base";
            if (port.driver.empty() && !serialBase)
                port.driver = LinkTargetName(at / "driver");
            if (!port.usbVendor) {
                const auto vendor = HexAttribute(at / "idVendor");
                const auto product = HexAttribute(at / "idProduct");
                if (vendor && product) {
                    port.usbVendor = vendor;
                    port.usbProduct = product;
                    port.manufacturer = AttributeOr(at / "manufacturer");
                    port.product = AttributeOr(at / "product");
                    port.serialNumber = AttributeOr(at / "serial");
                }
            }
        }
        // A device no driver serves cannot carry bytes.
        if (port.driver.empty())
            continue;
        port.path = "/dev/" + DeviceName(tty);
        ports.push_back(std::move(port));
    }
    std::sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
        return PortPathBefore(a.path, b.path);
    });
    return ports;
}

std::vector<SerialPort> ListSerialPorts()
{
    // Another tree where sysfs is mounted elsewhere (a container's, a test's).
    const char* root = std::getenv("MERAKO_SYSFS");
    return ListSerialPortsIn(root && *root ? root : "/sys");
}

} // namespace platform
