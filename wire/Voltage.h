#pragma once

#include <cstdint>
#include <optional>

namespace wire {

// The adapter's external I/O voltage. The one list of levels for every folder: the library's
// four calls, the wire's voltage byte, the simulated adapter, merako's words and the General
// page's buttons each map to it once.
enum class Voltage { Off, V3_3, V2_5, V1_8 };

inline constexpr Voltage kVoltages[] = {Voltage::Off, Voltage::V3_3, Voltage::V2_5, Voltage::V1_8};

// The payload byte of a voltage request: 0 off, 1 3.3 V, 2 2.5 V, 3 1.8 V.
constexpr uint8_t VoltageByte(Voltage voltage)
{
    switch (voltage) {
    case Voltage::Off:
        return 0;
    case Voltage::V3_3:
        return 1;
    case Voltage::V2_5:
        return 2;
    case Voltage::V1_8:
        return 3;
    }
    return 0;
}

// The level a payload byte names; none for a byte the protocol does not define.
constexpr std::optional<Voltage> VoltageFromByte(uint8_t byte)
{
    for (Voltage voltage : kVoltages)
        if (VoltageByte(voltage) == byte)
            return voltage;
    return std::nullopt;
}

} // namespace wire
