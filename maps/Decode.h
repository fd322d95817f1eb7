#pragma once

// A register's value as its fields, and a field's new value put back into the register.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "maps/Map.h"

namespace maps {

struct DecodedField {
    std::string name; // "reserved" for bits no field describes
    std::string bits; // "7:6" or "5"
    uint32_t value = 0;
    std::optional<std::string> meaning; // the value's name in the map
};

// Every bit of the register, most significant first: the map's fields, and between them the
// bits it does not describe as "reserved" runs with their raw value.
std::vector<DecodedField> Decode(const Register& reg, uint32_t value);

// The register's value from its bytes as they come off the bus, and back.
uint32_t FromBytes(const Register& reg, std::span<const uint8_t> bytes);
std::vector<uint8_t> ToBytes(const Register& reg, uint32_t value);

// A write asked for as "REGISTER.FIELD" or "REGISTER" with a value (a number or a name of the
// field's values), checked against the map before anything is sent. Throws CMapError.
struct Assignment {
    const Register* reg = nullptr;
    const Field* field = nullptr; // null: the whole register
    uint32_t value = 0;
};
Assignment ParseAssignment(const Device& device, std::string_view target, std::string_view value);
// The register's new value: old with only the assignment's bits changed.
uint32_t Apply(const Assignment& assignment, uint32_t old);

// The bits as the map writes them: "7:6", "5".
std::string BitsText(unsigned high, unsigned low);

} // namespace maps
