// merako_adapters: what this machine can open, listed without touching it, and tried only when
// asked. A serial port's try is a hello with a short time-out, so that a listing of a few dead
// ports still answers within a second or two; everything else goes through merako_open.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "api/LastError.h"
#include "merako.h"
#include "merakolib/StreamLink.h"
#include "merakolib/WireBackend.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/SerialPorts.h"
#include "wire/Address.h"

namespace {

using namespace std::chrono_literals;

// Long enough for an adapter, or merako-sim on a pseudo-terminal, to answer a hello; short
// enough that a port with something else behind it costs little.
constexpr std::chrono::milliseconds kProbeTimeout = 300ms;

struct CEntry {
    std::string adapter;
    std::string kind;
    std::string description;
    int usbVendor = -1;
    int usbProduct = -1;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;
    std::string driver;
    bool probed = false;
    merako_status probeStatus = MERAKO_OK;
    std::string probeResult;
};

std::string Hex4(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
    return text;
}

void Append(std::string& text, const std::string& part)
{
    if (part.empty())
        return;
    if (!text.empty())
        text += ' ';
    text += part;
}

CEntry SerialEntry(const platform::SerialPort& port)
{
    CEntry entry;
    entry.kind = "serial";
    entry.adapter = "serial:" + port.path;
    // The rate follows the last '@': a path with one of its own needs the rate said.
    if (port.path.find('@') != std::string::npos)
        entry.adapter.append("@").append(std::to_string(wire::kDefaultBaudRate));
    entry.manufacturer = port.manufacturer;
    entry.product = port.product;
    entry.serialNumber = port.serialNumber;
    entry.driver = port.driver;
    if (port.usbVendor && port.usbProduct) {
        entry.usbVendor = static_cast<int>(*port.usbVendor);
        entry.usbProduct = static_cast<int>(*port.usbProduct);
        entry.description = "USB " + Hex4(*port.usbVendor) + ":" + Hex4(*port.usbProduct);
        Append(entry.description, port.manufacturer);
        Append(entry.description, port.product);
        if (!port.serialNumber.empty())
            Append(entry.description, "serial " + port.serialNumber);
    } else if (!port.friendlyName.empty()) {
        entry.description = port.friendlyName;
    } else if (!port.driver.empty()) {
        entry.description = "driver " + port.driver;
    }
    return entry;
}

CEntry LibraryEntry(const std::string& path)
{
    CEntry entry;
    entry.kind = "lib";
    entry.adapter = "lib:" + path;
    std::error_code error;
    const bool there = std::filesystem::is_regular_file(platform::PathFromUtf8(path), error);
    entry.description = there ? "a maker's library" : "a maker's library: no such file";
    return entry;
}

// What merako_open says without the adapter string in front: the listing shows it already.
std::string WithoutAdapter(const std::string& cause, const std::string& adapter)
{
    const std::string prefix = adapter + ": ";
    return cause.rfind(prefix, 0) == 0 ? cause.substr(prefix.size()) : cause;
}

void ProbeByOpening(CEntry& entry)
{
    merako_t* h = nullptr;
    entry.probeStatus = merako_open(entry.adapter.c_str(), &h);
    if (entry.probeStatus != MERAKO_OK) {
        entry.probeResult = WithoutAdapter(merako_last_error(), entry.adapter);
        return;
    }
    uint32_t size = 0;
    merako_memory_size(h, &size);
    entry.probeResult = entry.kind == "sim" ? "simulated" : "opened";
    // A maker's library reports no memory size, and none is made up for it.
    if (size)
        entry.probeResult += " mem=" + std::to_string(size);
    merako_close(h);
}

// The hello merako_open would say, with a time-out of a few hundred milliseconds instead of
// seconds; the wait a serial line otherwise allows for an adapter to give up on a broken frame
// is left out, as a listing opens no session of its own afterwards.
void ProbeSerial(CEntry& entry)
{
    const auto parsed = wire::ParseDeviceChoice(entry.adapter);
    if (!parsed || parsed->kind != wire::DeviceKind::Serial) {
        entry.probeStatus = MERAKO_BAD_ARGUMENT;
        entry.probeResult = "not a serial port";
        return;
    }
    merakolib::WireTimeouts timeouts;
    timeouts.reply = kProbeTimeout;
    timeouts.call = kProbeTimeout;
    timeouts.startOver = 0ms;
    timeouts.floorBytesPerSecond = wire::SerialFloorBytesPerSecond(parsed->baudRate);
    merakolib::CWireBackend backend(merakolib::MakeSerialLink(parsed->path, parsed->baudRate),
                                    timeouts);
    if (backend.Open() != merakolib::Status::Ok) {
        entry.probeStatus = MERAKO_NOT_FOUND;
        entry.probeResult = backend.ConnectCause();
        return;
    }
    entry.probeStatus = MERAKO_OK;
    entry.probeResult = "MERAKO/" + std::to_string(backend.Version()) +
                        " mem=" + std::to_string(backend.MemorySize());
}

void Probe(CEntry& entry)
{
    entry.probed = true;
    if (entry.kind == "serial")
        ProbeSerial(entry);
    else
        ProbeByOpening(entry);
}

std::vector<CEntry> Entries(bool probe)
{
    std::vector<CEntry> entries;
    CEntry sim;
    sim.adapter = "sim";
    sim.kind = "sim";
    sim.description = "the simulated adapter, inside the process";
    entries.push_back(std::move(sim));
    for (const platform::SerialPort& port : platform::ListSerialPorts())
        entries.push_back(SerialEntry(port));
    std::vector<std::string> seen;
    for (const std::string& path : platform::PathListFromEnvironment("MERAKO_MAKER_LIBRARIES")) {
        bool again = false;
        for (const std::string& earlier : seen)
            again = again || earlier == path;
        if (again)
            continue;
        seen.push_back(path);
        entries.push_back(LibraryEntry(path));
    }
    if (probe) {
        for (CEntry& entry : entries)
            Probe(entry);
    }
    return entries;
}

} // namespace

struct merako_adapter_list {
    std::vector<CEntry> entries;
    std::vector<merako_adapter_info> infos;
};

extern "C" {

merako_status merako_adapters(int probe, merako_adapter_list** out)
{
    if (!out) {
        api::t_lastError = "out is a null pointer";
        return MERAKO_BAD_ARGUMENT;
    }
    *out = nullptr;
    try {
        auto list = std::make_unique<merako_adapter_list>();
        list->entries = Entries(probe != 0);
        // The entries are in place: their strings no longer move.
        list->infos.reserve(list->entries.size());
        for (const CEntry& entry : list->entries) {
            merako_adapter_info info{};
            info.adapter = entry.adapter.c_str();
            info.kind = entry.kind.c_str();
            info.description = entry.description.c_str();
            info.usb_vendor = entry.usbVendor;
            info.usb_product = entry.usbProduct;
            info.manufacturer = entry.manufacturer.c_str();
            info.product = entry.product.c_str();
            info.serial_number = entry.serialNumber.c_str();
            info.driver = entry.driver.c_str();
            info.probed = entry.probed ? 1 : 0;
            info.probe_status = entry.probeStatus;
            info.probe_result = entry.probeResult.c_str();
            list->infos.push_back(info);
        }
        api::t_lastError.clear();
        *out = list.release();
        return MERAKO_OK;
    } catch (const std::bad_alloc&) {
        api::t_lastError = "not enough memory for the list of adapters";
        return MERAKO_NOT_FOUND;
    }
}

size_t merako_adapters_count(const merako_adapter_list* list)
{
    return list ? list->infos.size() : 0;
}

const merako_adapter_info* merako_adapters_get(const merako_adapter_list* list, size_t index)
{
    if (!list || index >= list->infos.size())
        return nullptr;
    return &list->infos[index];
}

void merako_adapters_free(merako_adapter_list* list)
{
    delete list;
}

} // extern "C"
