#pragma once

#include <optional>
#include <string>
#include <vector>

// The serial ports this machine has, as the system lists them, for "merako list": only ports
// with hardware behind them, each with what the system knows of its device. Nothing is opened.
namespace platform {

struct SerialPort {
    // What opens it: "/dev/ttyACM0", "COM3".
    std::string path;
    // The driver that serves it ("cdc_acm", "ftdi_sio", "serial8250", "usbser"); "" unknown.
    std::string driver;
    // The USB device's identity, where the port is on USB and the system says.
    std::optional<unsigned> usbVendor;
    std::optional<unsigned> usbProduct;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    // The system's own name for the port ("USB Serial Device (COM3)"); "" where it has none.
    std::string friendlyName;
};

// In the order of their paths (ttyACM2 before ttyACM10). Where the system cannot be asked, an
// empty list: a machine without ports is no failure.
std::vector<SerialPort> ListSerialPorts();

// The listing's order: text in the system's order, a run of digits by its number, so that
// COM2 comes before COM10 and ttyUSB9 before ttyUSB10.
bool PortPathBefore(const std::string& a, const std::string& b);

} // namespace platform
