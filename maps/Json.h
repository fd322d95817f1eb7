#pragma once

// The maps and decoded registers as the JSON objects libmerako hands to merako and Python.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "maps/Map.h"

namespace maps {

// "eeprom50", or "phy@1" for an MDIO device at PHY address 1.
std::string DeviceLabel(const Device& device, int phy);

// {"device","register","address","value","fields":[{"name","bits","value","meaning"}]}
nlohmann::json RegisterJson(const Device& device, int phy, const Register& reg, uint32_t value);

// {"devices":[{"name","kind","bus","address","register-size","description","file"}]}, or with
// a device, that device with its "registers" and their fields.
nlohmann::json ListJson(const CMaps& maps, const Device* device);

} // namespace maps
