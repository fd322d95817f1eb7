/*
 * Splits a register's value into named fields, converts it to and from bus bytes, and checks and
 * applies requested writes. A write goes through two steps: ParseAssignment resolves the names and
 * checks the range, then Apply merges the result into the old value without checking again.
 */
#include "maps/Decode.h"

#include "core/NumberRule.h"

namespace maps {

std::string BitsText(unsigned high, unsigned low)
{
    return high == low ? std::to_string(low) : std::to_string(high) + ":" + std::to_string(low);
}

std::vector<DecodedField> Decode(const Register& reg, uint32_t value)
{
    std::vector<DecodedField> decoded;
    // A shift by 32 would be undefined, so a run over a whole 32-bit register gets its mask
    // directly.
    auto reserved = [&](unsigned high, unsigned low) {
        const unsigned width = high - low + 1;
        const uint32_t most = width >= 32 ? 0xFFFFFFFFu : (1u << width) - 1;
        decoded.push_back({"reserved", BitsText(high, low), (value >> low) & most, std::nullopt});
    };
    // Signed, because it becomes -1 once bit 0 is shown. The fields must come highest first and
    // not overlap. With one byte and fields 7:6 and 3, the output is 7:6, reserved 5:4, 3,
    // reserved 2:0.
    int next = static_cast<int>(8 * reg.size) - 1; // the highest bit not yet shown
    for (const Field& field : reg.fields) {
        if (static_cast<int>(field.high) < next)
            reserved(static_cast<unsigned>(next), field.high + 1);
        DecodedField out{field.name, BitsText(field.high, field.low),
                         (value >> field.low) & field.Most(), std::nullopt};
        if (const auto name = field.values.find(out.value); name != field.values.end())
            out.meaning = name->second;
        decoded.push_back(std::move(out));
        next = static_cast<int>(field.low) - 1;
    }
    if (next >= 0)
        reserved(static_cast<unsigned>(next), 0);
    return decoded;
}

uint32_t FromBytes(const Register& reg, std::span<const uint8_t> bytes)
{
    uint32_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Takes the most significant byte first: 12 34 in hex gives 0x1234, or 0x3412 when
        // little-endian. Beyond four bytes the earliest ones taken are shifted out.
        const uint8_t byte = reg.littleEndian ? bytes[bytes.size() - 1 - i] : bytes[i];
        value = value << 8 | byte;
    }
    return value;
}

std::vector<uint8_t> ToBytes(const Register& reg, uint32_t value)
{
    std::vector<uint8_t> bytes(reg.size);
    for (unsigned i = 0; i < reg.size; ++i) {
        const uint8_t byte = static_cast<uint8_t>(value >> (8 * (reg.size - 1 - i)));
        bytes[reg.littleEndian ? reg.size - 1 - i : i] = byte;
    }
    return bytes;
}

// The result points into the device's registers and fields, so the device must outlive it and stay
// unchanged.
Assignment ParseAssignment(const Device& device, std::string_view target, std::string_view value)
{
    Assignment assignment;
    const std::size_t dot = target.find('.');
    // Without a dot the length is npos, and the whole target is the register's name.
    const std::string_view regName = target.substr(0, dot);
    assignment.reg = device.FindRegister(regName);
    if (!assignment.reg)
        throw CMapError{"device " + device.name + " has no register '" + std::string(regName) +
                        "'"};
    const Register& reg = *assignment.reg;
    if (dot != std::string_view::npos) {
        const std::string_view fieldName = target.substr(dot + 1);
        assignment.field = reg.FindField(fieldName);
        if (!assignment.field)
            throw CMapError{"register " + device.name + "." + reg.name + " has no field '" +
                            std::string(fieldName) + "'"};
    }
    const std::string what = device.name + "." + std::string(target);
    if (!reg.Writable())
        throw CMapError{what + " is read-only"};
    if (assignment.field) {
        // Names go before numbers, so a value name that looks like a number still means its own
        // entry. The match is exact, including case.
        for (const auto& [number, name] : assignment.field->values) {
            if (name == value) {
                assignment.value = number;
                return assignment;
            }
        }
    }
    // A sign is refused here, so "-1" is reported as not a number instead of being tried as one.
    const std::optional<uint32_t> number =
        !value.empty() && value.front() != '-' && value.front() != '+'
            ? core::ParseWholeNumber(value)
            : std::nullopt;
    if (!number) {
        std::string names;
        if (assignment.field) {
            for (const auto& entry : assignment.field->values)
                names += (names.empty() ? "" : ", ") + entry.second;
        }
        throw CMapError{"value '" + std::string(value) + "' for " + what + " is not a number" +
                        (names.empty() ? std::string() : " nor one of " + names)};
    }
    const uint32_t most = assignment.field ? assignment.field->Most() : reg.Most();
    if (*number > most) {
        const unsigned bits = assignment.field ? assignment.field->Width() : 8 * reg.size;
        throw CMapError{"value " + std::string(value) + " for " + what + " is beyond its " +
                        std::to_string(bits) + (bits == 1 ? " bit" : " bits")};
    }
    assignment.value = *number;
    return assignment;
}

uint32_t Apply(const Assignment& assignment, uint32_t old)
{
    if (!assignment.field)
        return assignment.value;
    const Field& field = *assignment.field;
    // Relies on the value fitting the field, or it would spill into the bits above. Writing 2 to
    // bits 5:4 of 0xFF clears them to 0xCF and then gives 0xEF.
    return (old & ~field.Mask()) | (assignment.value << field.low);
}

} // namespace maps
