// Serial ports from the device manager: every present device of the Ports class with a COM
// name, with what its hardware ID says (USB vendor and product, the serial number in the
// instance path). Ports only the registry's SERIALCOMM map knows (drivers that register no
// device node) come after, with their name alone.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>
#include <windows.h>
// windows.h first: the device manager's headers build on its types.
#include <cfgmgr32.h>
#include <setupapi.h>

#include "platform/SerialPorts.h"

namespace platform {

namespace {

// The Ports (COM and LPT) device setup class.
const GUID kPortsClass = {
    0x4D36E978, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

std::string Utf8(std::wstring_view wide)
{
    while (!wide.empty() && wide.back() == L'\0')
        wide.remove_suffix(1);
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                            size, nullptr, nullptr);
    return text;
}

std::string Property(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property)
{
    wchar_t text[512] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type,
                                           reinterpret_cast<BYTE*>(text),
                                           sizeof text - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return {};
    return Utf8(text);
}

// A string value of an open registry key, "" when it has none.
std::wstring StringValue(HKEY key, const wchar_t* name)
{
    wchar_t text[256] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return text;
}

std::string InstanceId(DEVINST instance)
{
    wchar_t id[MAX_DEVICE_ID_LEN + 1] = {};
    if (CM_Get_Device_IDW(instance, id, MAX_DEVICE_ID_LEN, 0) != CR_SUCCESS)
        return {};
    return Utf8(id);
}

// The four hex digits after key ("VID_"), in any case.
std::optional<unsigned> HexAfter(const std::string& id, const char* key)
{
    std::string upper = id;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::size_t at = upper.find(key);
    if (at == std::string::npos || at + 4 + 4 > upper.size())
        return std::nullopt;
    const std::string digits = upper.substr(at + 4, 4);
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
    if (*end != '\0')
        return std::nullopt;
    return static_cast<unsigned>(value);
}

// What the USB device of a port says in its instance path, "USB\VID_v&PID_p\SERIAL". The
// interface of a composite device ("...&MI_00\...") has its device's path one node up. A last
// part with '&' in it is one Windows made up for a device without a serial number.
void ReadUsb(DEVINST instance, SerialPort& port)
{
    std::string id = InstanceId(instance);
    if (id.find("&MI_") != std::string::npos) {
        DEVINST parent = 0;
        if (CM_Get_Parent(&parent, instance, 0) == CR_SUCCESS)
            id = InstanceId(parent);
    }
    const auto vendor = HexAfter(id, "VID_");
    const auto product = HexAfter(id, "PID_");
    if (!vendor || !product)
        return;
    port.usbVendor = vendor;
    port.usbProduct = product;
    if (id.rfind("USB\\", 0) == 0) {
        const std::size_t last = id.rfind('\\');
        const std::string serial = id.substr(last + 1);
        if (last > 4 && serial.find('&') == std::string::npos)
            port.serialNumber = serial;
    }
}

void FromDeviceManager(std::vector<SerialPort>& ports)
{
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const std::wstring name = StringValue(key, L"PortName");
        RegCloseKey(key);
        // The class holds printer ports too.
        if (name.size() < 4 || _wcsnicmp(name.c_str(), L"COM", 3) != 0)
            continue;
        SerialPort port;
        port.path = Utf8(name);
        port.driver = Property(set, device, SPDRP_SERVICE);
        port.friendlyName = Property(set, device, SPDRP_FRIENDLYNAME);
        port.manufacturer = Property(set, device, SPDRP_MFG);
        port.product = Property(set, device, SPDRP_DEVICEDESC);
        ReadUsb(device.DevInst, port);
        ports.push_back(std::move(port));
    }
    SetupDiDestroyDeviceInfoList(set);
}

void FromSerialCommMap(std::vector<SerialPort>& ports)
{
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &map) !=
        ERROR_SUCCESS)
        return;
    for (DWORD index = 0;; ++index) {
        wchar_t driverName[256] = {};
        DWORD nameLength = 255;
        wchar_t portName[256] = {};
        DWORD size = sizeof portName - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(map, index, driverName, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(portName), &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::string path = Utf8(portName);
        const bool known = std::any_of(ports.begin(), ports.end(),
                                       [&](const SerialPort& port) { return port.path == path; });
        if (path.empty() || known)
            continue;
        SerialPort port;
        port.path = path;
        // The value's name is the kernel's device ("\Device\Serial0", "\Device\VCP0").
        port.friendlyName = Utf8(driverName);
        ports.push_back(std::move(port));
    }
    RegCloseKey(map);
}

} // namespace

std::vector<SerialPort> ListSerialPorts()
{
    std::vector<SerialPort> ports;
    FromDeviceManager(ports);
    FromSerialCommMap(ports);
    std::sort(ports.begin(), ports.end(), [](const SerialPort& a, const SerialPort& b) {
        return PortPathBefore(a.path, b.path);
    });
    return ports;
}

} // namespace platform
