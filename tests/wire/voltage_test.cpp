#include <gtest/gtest.h>

#include <optional>

#include "wire/Voltage.h"

using wire::Voltage;

// The voltage byte of a V frame, both ways: the bytes are fixed by the protocol.
TEST(VoltageByte, EachLevelHasItsByteAndBack)
{
    const struct {
        Voltage voltage;
        uint8_t byte;
    } levels[] = {
        {Voltage::Off, 0},
        {Voltage::V3_3, 1},
        {Voltage::V2_5, 2},
        {Voltage::V1_8, 3},
    };
    for (const auto& level : levels) {
        EXPECT_EQ(wire::VoltageByte(level.voltage), level.byte);
        EXPECT_EQ(wire::VoltageFromByte(level.byte), level.voltage) << int(level.byte);
    }
    EXPECT_EQ(std::size(wire::kVoltages), std::size(levels)) << "every level has its byte";
}

TEST(VoltageByte, NoOtherByteNamesALevel)
{
    for (int byte = 4; byte < 256; ++byte)
        EXPECT_EQ(wire::VoltageFromByte(static_cast<uint8_t>(byte)), std::nullopt) << byte;
}
