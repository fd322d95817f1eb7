#pragma once

#include <string>

namespace app {

// What the panel says about the adapter that MERAKO_DEVICE names (device: its value).
struct LinkInfo {
    bool simulated = false; // our simulated adapter: inside the process, or merako-sim
    std::u16string name;    // "simulated adapter", "tcp:HOST:PORT", "serial:PATH", "lib:PATH"
    std::u16string library; // the device library's file by its full path; empty: not known
};
LinkInfo DescribeDevice(const std::string& device);

// What the panel says when the device library that answers its calls holds entry (an address
// inside it): the loader names its file. Only our own library reads MERAKO_DEVICE, so only for
// ours does device name the link; a maker's library dropped in under our file name runs no
// simulator of ours, whatever MERAKO_DEVICE says. Once ours has opened the adapter it also
// says whether our simulator answers at the other end of a wire (merako-sim), so ask after
// the open. A null entry (a link that is no library) is described by device alone.
LinkInfo DescribeLibrary(const std::string& device, const void* entry);

// The main window's title: its template's caption, and a word that nothing real answers when
// the adapter is simulated.
std::u16string MainWindowTitle(const LinkInfo& link);

} // namespace app
