#include "sim/EnvironmentalSensor.h"

namespace sim {

namespace {

constexpr uint8_t kModeMask = 0x03;
constexpr uint8_t kSleep = 0x00;
constexpr uint8_t kNormal = 0x03; // 0x01 and 0x02 are both forced mode

void PutLittle16(std::array<uint8_t, 256>& registers, uint8_t at, uint16_t value)
{
    registers[at] = static_cast<uint8_t>(value & 0xFF);
    registers[at + 1] = static_cast<uint8_t>(value >> 8);
}

// A 20-bit reading as its msb, lsb and xlsb registers (the xlsb's low nibble reads 0).
void Put20(std::array<uint8_t, 256>& registers, uint8_t at, uint32_t value)
{
    registers[at] = static_cast<uint8_t>(value >> 12);
    registers[at + 1] = static_cast<uint8_t>(value >> 4);
    registers[at + 2] = static_cast<uint8_t>((value & 0x0F) << 4);
}

void Put16(std::array<uint8_t, 256>& registers, uint8_t at, uint16_t value)
{
    registers[at] = static_cast<uint8_t>(value >> 8);
    registers[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

} // namespace

CEnvironmentalSensor::CEnvironmentalSensor()
{
    Reset();
}

void CEnvironmentalSensor::Reset()
{
    m_registers.fill(0);
    const uint16_t words[] = {
        kDigT1,
        static_cast<uint16_t>(kDigT2),
        static_cast<uint16_t>(kDigT3),
        kDigP1,
        static_cast<uint16_t>(kDigP2),
        static_cast<uint16_t>(kDigP3),
        static_cast<uint16_t>(kDigP4),
        static_cast<uint16_t>(kDigP5),
        static_cast<uint16_t>(kDigP6),
        static_cast<uint16_t>(kDigP7),
        static_cast<uint16_t>(kDigP8),
        static_cast<uint16_t>(kDigP9),
    };
    uint8_t at = kCalibration1;
    for (const uint16_t word : words) {
        PutLittle16(m_registers, at, word);
        at += 2;
    }
    m_registers[0xA1] = kDigH1;
    PutLittle16(m_registers, kCalibration2, static_cast<uint16_t>(kDigH2));
    m_registers[0xE3] = kDigH3;
    // H4 and H5 are 12-bit values that share the nibbles of 0xE5.
    m_registers[0xE4] = static_cast<uint8_t>(kDigH4 >> 4);
    m_registers[0xE5] = static_cast<uint8_t>((kDigH5 & 0x0F) << 4 | (kDigH4 & 0x0F));
    m_registers[0xE6] = static_cast<uint8_t>(kDigH5 >> 4);
    m_registers[0xE7] = static_cast<uint8_t>(kDigH6);
    m_registers[kChipIdRegister] = kChipId;
    // Until the first measurement the data registers hold the skip values, as after power-on.
    Put20(m_registers, kData, kSkipped20);
    Put20(m_registers, kData + 3, kSkipped20);
    Put16(m_registers, kData + 6, kSkipped16);
}

void CEnvironmentalSensor::Measure()
{
    const uint8_t meas = m_registers[kCtrlMeas];
    const bool pressure = (meas >> 2 & 0x07) != 0;
    const bool temperature = (meas >> 5 & 0x07) != 0;
    const bool humidity = (m_registers[kCtrlHum] & 0x07) != 0;
    Put20(m_registers, kData, pressure ? kRawPressure : kSkipped20);
    Put20(m_registers, kData + 3, temperature ? kRawTemperature : kSkipped20);
    Put16(m_registers, kData + 6, humidity ? kRawHumidity : kSkipped16);
}

void CEnvironmentalSensor::Store(uint8_t reg, uint8_t value)
{
    switch (reg) {
    case kReset:
        // Only the reset word resets; the register itself always reads 0.
        if (value == kResetWord)
            Reset();
        break;
    case kCtrlHum:
        // Takes effect at the next write of ctrl_meas, as on the chip.
        m_registers[kCtrlHum] = value & 0x07;
        break;
    case kCtrlMeas: {
        m_registers[kCtrlMeas] = value;
        const uint8_t mode = value & kModeMask;
        if (mode == kSleep)
            break;
        Measure();
        // A forced measurement is one measurement; the chip then goes back to sleep.
        if (mode != kNormal)
            m_registers[kCtrlMeas] = static_cast<uint8_t>(value & ~kModeMask);
        break;
    }
    case kConfig:
        m_registers[kConfig] = value & 0xFD; // bit 1 is reserved
        break;
    default:
        break; // the other registers are read-only
    }
}

void CEnvironmentalSensor::Write(std::span<const uint8_t> bytes)
{
    // Register and value pairs: the chip does not step its pointer on a write, so a write of
    // several registers names each one. A register byte with no value behind it sets the
    // pointer for the next read.
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        Store(bytes[i], bytes[i + 1]);
    if (i < bytes.size())
        m_pointer = bytes[i];
    else if (!bytes.empty())
        m_pointer = bytes[0];
}

void CEnvironmentalSensor::Read(std::span<uint8_t> out)
{
    for (uint8_t& b : out)
        b = m_registers[m_pointer++];
}

} // namespace sim
