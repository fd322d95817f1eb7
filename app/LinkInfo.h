#pragma once

#include <string>

namespace app {

// What the panel says about the adapter that MERAKO_DEVICE names (device: its value).
struct LinkInfo {
    bool simulated = false; // the adapter simulated inside the process
    std::u16string name;    // "simulated adapter", "tcp:HOST:PORT", "serial:PATH"
};
LinkInfo DescribeDevice(const std::string& device);

// The main window's title: its template's caption, and a word that nothing real answers when
// the adapter is simulated.
std::u16string MainWindowTitle(const LinkInfo& link);

} // namespace app
