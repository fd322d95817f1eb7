// The serial ports sysfs shows: which tty entries are ports with hardware behind them, and what
// the listing says of each, read from a tree laid out as the kernel lays it out.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/SysfsSerialPorts.h"
#include "tests/platform/posix/FakeSysfs.h"

namespace {

using merakotest::CFakeSysfs;

const std::string kUsb = "devices/pci0000:00/0000:00:14.0/usb1";

// A USB serial converter whose port is a device of the usb-serial bus (as ftdi_sio makes them).
void UsbSerialConverter(const CFakeSysfs& sys, const std::string& device, const std::string& tty,
                        const std::string& serial)
{
    sys.UsbDevice(kUsb + "/" + device, "0403", "6001", "FTDI", "FT232R USB UART", serial);
    sys.Device(kUsb + "/" + device + "/" + device + ":1.0", "usb", "ftdi_sio");
    const std::string port = kUsb + "/" + device + "/" + device + ":1.0/" + tty;
    sys.Device(port, "usb-serial", "ftdi_sio");
    sys.Tty(port, tty, tty);
}

// The serial-base layout of recent kernels: the UART's device, a controller and a port device
// (drivers "ctrl" and "port") between it and the tty.
void Uart8250(const CFakeSysfs& sys, int line, const std::string& type)
{
    const std::string uart = "devices/platform/serial8250";
    sys.Device(uart, "platform", "serial8250");
    const std::string ctrl = uart + "/serial8250:0";
    sys.Device(ctrl, "serial-base", "ctrl");
    const std::string port = ctrl + "/serial8250:0." + std::to_string(line);
    sys.Device(port, "serial-base", "port");
    const std::string name = "ttyS" + std::to_string(line);
    sys.Tty(port, name, name);
    sys.Write(port + "/tty/" + name + "/type", type + "\n");
}

std::vector<std::string> Paths(const std::vector<platform::SerialPort>& ports)
{
    std::vector<std::string> paths;
    for (const auto& port : ports)
        paths.push_back(port.path);
    return paths;
}

TEST(SysfsSerialPorts, ListsThePortsWithHardwareAndWhatTheirDevicesSay)
{
    CFakeSysfs sys("merako-sysfs");
    // A USB ACM port: the identity sits on the USB device, two folders above the tty's device.
    const std::string acm = kUsb + "/1-2";
    sys.UsbDevice(acm, "1234", "5678", "  Maker\tInc. ", "Product", "ABC");
    sys.Device(acm + "/1-2:1.0", "usb", "cdc_acm");
    sys.Tty(acm + "/1-2:1.0", "ttyACM0", "ttyACM0");
    UsbSerialConverter(sys, "1-3", "ttyUSB10", "");
    UsbSerialConverter(sys, "1-4", "ttyUSB2", "A50285BI");
    // A UART that answered, and a slot the 8250 driver holds with no UART behind it.
    Uart8250(sys, 0, "4");
    Uart8250(sys, 1, "0");
    // A platform UART without the 8250's type attribute.
    sys.Device("devices/platform/fe201000.serial", "amba", "uart-pl011");
    sys.Tty("devices/platform/fe201000.serial", "ttyAMA0", "ttyAMA0");
    // A ttyS entry with no device at all, a virtual console, a device no driver serves.
    sys.Write("class/tty/ttyS2/uevent", "MAJOR=4\nMINOR=66\nDEVNAME=ttyS2\n");
    sys.Tty("", "tty0", "tty0");
    sys.Device("devices/platform/unbound.serial", "platform", "");
    sys.Tty("devices/platform/unbound.serial", "ttyS3", "ttyS3");

    const auto ports = platform::ListSerialPortsIn(sys.Root());
    ASSERT_EQ(Paths(ports), (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyAMA0", "/dev/ttyS0",
                                                      "/dev/ttyUSB2", "/dev/ttyUSB10"}));

    const platform::SerialPort& usbAcm = ports[0];
    EXPECT_EQ(usbAcm.driver, "cdc_acm");
    EXPECT_EQ(usbAcm.usbVendor, 0x1234u);
    EXPECT_EQ(usbAcm.usbProduct, 0x5678u);
    EXPECT_EQ(usbAcm.manufacturer, "Maker Inc.");
    EXPECT_EQ(usbAcm.product, "Product");
    EXPECT_EQ(usbAcm.serialNumber, "ABC");

    const platform::SerialPort& amba = ports[1];
    EXPECT_EQ(amba.driver, "uart-pl011");
    EXPECT_FALSE(amba.usbVendor);

    // The UART's own driver, not serial-base's "port" in between.
    const platform::SerialPort& uart = ports[2];
    EXPECT_EQ(uart.driver, "serial8250");
    EXPECT_FALSE(uart.usbVendor);
    EXPECT_EQ(uart.manufacturer, "");

    const platform::SerialPort& converter = ports[3];
    EXPECT_EQ(converter.driver, "ftdi_sio");
    EXPECT_EQ(converter.usbVendor, 0x0403u);
    EXPECT_EQ(converter.usbProduct, 0x6001u);
    EXPECT_EQ(converter.product, "FT232R USB UART");
    EXPECT_EQ(converter.serialNumber, "A50285BI");
    EXPECT_EQ(ports[4].serialNumber, ""); // a converter without a serial number
}

TEST(SysfsSerialPorts, TheDeviceNodeIsTheKernelsName)
{
    CFakeSysfs sys("merako-sysfs-names");
    sys.Device("devices/platform/a.serial", "platform", "uart");
    // The node lives in a folder of /dev; a name that climbs out of /dev is not taken.
    sys.Tty("devices/platform/a.serial", "ttyX0", "serial/by-port/x0");
    sys.Device("devices/platform/b.serial", "platform", "uart");
    sys.Tty("devices/platform/b.serial", "ttyX1", "../etc/passwd");
    EXPECT_EQ(Paths(platform::ListSerialPortsIn(sys.Root())),
              (std::vector<std::string>{"/dev/serial/by-port/x0", "/dev/ttyX1"}));
}

TEST(SysfsSerialPorts, NoTreeNoPorts)
{
    EXPECT_TRUE(platform::ListSerialPortsIn("/nonexistent/merako-sysfs").empty());
    CFakeSysfs sys("merako-sysfs-empty");
    EXPECT_TRUE(platform::ListSerialPortsIn(sys.Root()).empty());
}

} // namespace
