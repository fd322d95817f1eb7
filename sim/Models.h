#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "sim/Phy.h" // the PHY on the MDIO bus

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
