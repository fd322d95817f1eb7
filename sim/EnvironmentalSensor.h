#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sim/I2cDevices.h"

namespace sim {

// A combined temperature, pressure and humidity sensor with the register map of the BME280:
// chip ID at 0xD0, soft reset at 0xE0, calibration words at 0x88-0xA1 and 0xE1-0xE7, ctrl_hum
// 0xF2, status 0xF3, ctrl_meas 0xF4, config 0xF5 and the raw readings at 0xF7-0xFE.
//
// Its calibration and its raw readings are constants chosen so that the datasheet's
// compensation formulas give 25.00 degC, 1013.25 hPa and 45.0 %RH, which lets a driver that
// does its own arithmetic be checked against known results. A measurement completes at once:
// status never shows one in progress.
class CEnvironmentalSensor final : public CI2cDevice {
public:
    static constexpr uint8_t kChipId = 0x60;
    static constexpr uint8_t kResetWord = 0xB6;

    // Register addresses.
    static constexpr uint8_t kCalibration1 = 0x88; // 0x88-0xA1
    static constexpr uint8_t kChipIdRegister = 0xD0;
    static constexpr uint8_t kReset = 0xE0;
    static constexpr uint8_t kCalibration2 = 0xE1; // 0xE1-0xE7
    static constexpr uint8_t kCtrlHum = 0xF2;
    static constexpr uint8_t kStatus = 0xF3;
    static constexpr uint8_t kCtrlMeas = 0xF4;
    static constexpr uint8_t kConfig = 0xF5;
    static constexpr uint8_t kData = 0xF7; // 0xF7-0xFE

    // The trimming parameters, named as in the datasheet.
    static constexpr uint16_t kDigT1 = 27504;
    static constexpr int16_t kDigT2 = 26435;
    static constexpr int16_t kDigT3 = -1000;
    static constexpr uint16_t kDigP1 = 36477;
    static constexpr int16_t kDigP2 = -10685;
    static constexpr int16_t kDigP3 = 3024;
    static constexpr int16_t kDigP4 = 2855;
    static constexpr int16_t kDigP5 = 140;
    static constexpr int16_t kDigP6 = -7;
    static constexpr int16_t kDigP7 = 15500;
    static constexpr int16_t kDigP8 = -14600;
    static constexpr int16_t kDigP9 = 6000;
    static constexpr uint8_t kDigH1 = 75;
    static constexpr int16_t kDigH2 = 362;
    static constexpr uint8_t kDigH3 = 0;
    static constexpr int16_t kDigH4 = 324; // 12 bits
    static constexpr int16_t kDigH5 = 50;  // 12 bits
    static constexpr int8_t kDigH6 = 30;

    // The raw readings, found by inverting the compensation formulas for the parameters above:
    // 25.0001 degC, 1013.2500 hPa and 45.002 %RH.
    static constexpr uint32_t kRawTemperature = 0x7EDC9; // 20 bits
    static constexpr uint32_t kRawPressure = 0x6462F;    // 20 bits
    static constexpr uint16_t kRawHumidity = 0x70ED;
    // What a measurement whose oversampling is off, or none at all, leaves.
    static constexpr uint32_t kSkipped20 = 0x80000;
    static constexpr uint16_t kSkipped16 = 0x8000;

    CEnvironmentalSensor();
    // The first byte is the register address; after it come data bytes, and further register
    // address and data pairs, as the chip takes a multi-register write.
    void Write(std::span<const uint8_t> bytes) override;
    // Reads run on from the register pointer, one register after another.
    void Read(std::span<uint8_t> out) override;

private:
    void Reset();
    void Store(uint8_t reg, uint8_t value);
    void Measure();

    std::array<uint8_t, 256> m_registers{};
    uint8_t m_pointer = 0;
};

} // namespace sim
