#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace sim {

// The PLL: a 10 MHz reference multiplied by an integer M into a VCO of 1.6 to 3.3 GHz and
// divided by an integer D of 1 to 256. It makes the frequency nearest to the one asked for.
class CPll {
public:
    static constexpr uint32_t kReferenceHz = 10'000'000;
    static constexpr uint32_t kMinHz = 10'000'000;
    static constexpr uint32_t kMaxHz = 810'000'000;
    static constexpr uint32_t kStartHz = 100'000'000;

    // False when hz lies outside kMinHz..kMaxHz; the frequency is then unchanged.
    bool Tune(int64_t hz);
    uint32_t FrequencyHz() const { return m_hz; }

private:
    uint32_t m_hz = kStartHz;
};

// A PHY on the MDIO bus with the standard registers 0 to 31.
class CPhy {
public:
    static constexpr uint16_t kControlReset = 0x8000;
    static constexpr uint16_t kDefaultControl = 0x1140; // auto-negotiation, full duplex, 1000 Mb/s
    static constexpr uint16_t kStatus = 0x796D;         // link up, auto-negotiation complete
    static constexpr uint16_t kId1 = 0x0D4A;
    static constexpr uint16_t kId2 = 0x5C21;
    static constexpr uint16_t kAdvertise = 0x01E1;
    static constexpr uint16_t kPartner = 0x45E1;
    static constexpr uint16_t kExpansion = 0x000F;

    CPhy() { Reset(); }
    uint16_t Read(int reg) const { return m_registers[reg]; }
    void Write(int reg, uint16_t value);

private:
    void Reset();
    std::array<uint16_t, 32> m_registers{};
};

// The device on SPI bus 1: a mode-0, MSB-first device that answers a count 0x00, 0x01, ...
// from the start of each transfer with chip select low. What the host reads depends on its own
// settings as on a real bus: a chip-select polarity of "high" never selects the device (the
// line reads all ones), a clock mode that samples on the other edge reads the stream one bit
// late, and LSB-first reverses the bits of each byte.
struct CSpiSettings {
    int chipSelectHigh = 0;
    int clockPolarity = 0;
    int clockPhase = 0;
    uint32_t hz = 1'000'000;
    int lsbFirst = 0;
};

void SpiTransfer(const CSpiSettings& settings, std::span<uint8_t> out);

} // namespace sim
