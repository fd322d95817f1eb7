/*
 * Builds the JSON for register values and for listings of the maps. A value is first split by
 * Decode, so its JSON covers reserved bits too, while a listing shows just the fields the map
 * describes. Numbers are written as JSON numbers, not as hex text.
 */
#include "maps/Json.h"

#include "maps/Decode.h"

namespace maps {

std::string DeviceLabel(const Device& device, int phy)
{
    // Only MDIO devices get the PHY address in their label, such as "name@3"; for the other kind
    // the argument is ignored.
    return device.kind == Kind::Mdio ? device.name + "@" + std::to_string(phy) : device.name;
}

nlohmann::json RegisterJson(const Device& device, int phy, const Register& reg, uint32_t value)
{
    // Created as an array outright, since a default JSON value is null and would stay null without
    // elements.
    nlohmann::json fields = nlohmann::json::array();
    for (const DecodedField& field : Decode(reg, value)) {
        fields.push_back({{"name", field.name},
                          {"bits", field.bits},
                          {"value", field.value},
                          {"meaning", field.meaning ? nlohmann::json(*field.meaning) : nullptr}});
    }
    nlohmann::json object = {{"device", DeviceLabel(device, phy)},
                             {"register", reg.name},
                             {"address", reg.address},
                             {"value", value},
                             {"fields", std::move(fields)}};
    // A negative number means the register has none, and the key is then left out rather than set
    // to null.
    if (reg.mmd >= 0)
        object["mmd"] = reg.mmd;
    return object;
}

namespace {

const char* AccessText(Access access)
{
    switch (access) {
    case Access::ReadOnly:
        return "ro";
    case Access::WriteOnly:
        return "wo";
    default:
        return "rw";
    }
}

nlohmann::json DeviceJson(const Device& device)
{
    nlohmann::json object = {{"name", device.name},
                             {"kind", device.kind == Kind::Mdio ? "mdio" : "i2c"},
                             {"description", device.description},
                             {"file", device.file}};
    // These keys exist for I2C devices only; a reader of the listing has to look at "kind" before
    // expecting them.
    if (device.kind == Kind::I2c) {
        object["bus"] = device.bus;
        object["address"] = device.address;
        object["register-size"] = device.registerSize;
    }
    return object;
}

} // namespace

nlohmann::json ListJson(const CMaps& maps, const Device* device)
{
    // Without a device the listing is a summary of all of them, with no registers; with one, that
    // device's own keys are joined by its registers.
    if (!device) {
        nlohmann::json devices = nlohmann::json::array();
        for (const Device& each : maps.Devices())
            devices.push_back(DeviceJson(each));
        return {{"devices", std::move(devices)}};
    }
    nlohmann::json object = DeviceJson(*device);
    nlohmann::json registers = nlohmann::json::array();
    for (const Register& reg : device->registers) {
        nlohmann::json fields = nlohmann::json::array();
        for (const Field& field : reg.fields) {
            // JSON keys are strings, so the numbers become decimal text: value 16 is found under
            // "16". A field without named values gives an empty object, not null.
            nlohmann::json values = nlohmann::json::object();
            for (const auto& [number, name] : field.values)
                values[std::to_string(number)] = name;
            fields.push_back({{"name", field.name},
                              {"bits", BitsText(field.high, field.low)},
                              {"description", field.description},
                              {"values", std::move(values)}});
        }
        nlohmann::json entry = {{"name", reg.name},
                                {"address", reg.address},
                                {"size", reg.size},
                                {"access", AccessText(reg.access)},
                                {"read-changes", reg.readChanges},
                                {"reset", reg.reset},
                                {"description", reg.description},
                                {"fields", std::move(fields)}};
        if (reg.mmd >= 0)
            entry["mmd"] = reg.mmd;
        registers.push_back(std::move(entry));
    }
    object["registers"] = std::move(registers);
    return object;
}

} // namespace maps
