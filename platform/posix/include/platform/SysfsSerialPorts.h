#pragma once

#include <filesystem>
#include <vector>

#include "platform/SerialPorts.h"

namespace platform {

// The serial ports of the sysfs tree at sysRoot ("/sys" on a running Linux): ListSerialPorts
// reads the machine's own, tests a tree they build. A root without class/tty has none.
std::vector<SerialPort> ListSerialPortsIn(const std::filesystem::path& sysRoot);

} // namespace platform
