// The maps of a run, in the order that lets the caller's own maps hide the installed ones.
#include <filesystem>

#include "maps/Map.h"
#include "platform/Environment.h"

#ifndef MERAKO_MAPS_DIR
#error "MERAKO_MAPS_DIR comes from the install prefix in CMake"
#endif

namespace maps {

const Field* Register::FindField(std::string_view field) const
{
    for (const Field& f : fields) {
        if (f.name == field)
            return &f;
    }
    return nullptr;
}

const Register* Device::FindRegister(std::string_view reg) const
{
    for (const Register& r : registers) {
        if (r.name == reg)
            return &r;
    }
    return nullptr;
}

void CMaps::Add(std::vector<Device> devices)
{
    for (Device& device : devices) {
        if (!Find(device.name))
            m_devices.push_back(std::move(device));
    }
}

const Device* CMaps::Find(std::string_view name) const
{
    for (const Device& device : m_devices) {
        if (device.name == name)
            return &device;
    }
    return nullptr;
}

CMaps LoadMaps(const std::vector<std::string>& given)
{
    CMaps maps;
    for (const std::string& path : given)
        maps.Add(LoadPath(path));
    for (const std::string& path : platform::PathListFromEnvironment("MERAKO_MAPS"))
        maps.Add(LoadPath(path));
    // The installed maps are there only once merako is installed; a build run from its tree
    // finds its maps through MERAKO_MAPS.
    std::error_code error;
    if (std::filesystem::is_directory(MERAKO_MAPS_DIR, error))
        maps.Add(LoadPath(MERAKO_MAPS_DIR));
    maps.Add(ParseMap(BuiltInPhyMap(), "phy.yaml (built in)"));
    return maps;
}

} // namespace maps
