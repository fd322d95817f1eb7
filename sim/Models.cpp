/*
 * Computes what two simulated parts produce: the output frequency a PLL can really reach for a
 * request, and the bytes a host sees on SPI under its own bus settings. Only the PLL keeps state,
 * its last tuned frequency.
 */
#include "sim/Models.h"

#include <cmath>

namespace sim {

bool CPll::Tune(int64_t hz)
{
    if (hz < kMinHz || hz > kMaxHz)
        return false;
    constexpr int64_t kVcoMin = 1'600'000'000;
    constexpr int64_t kVcoMax = 3'300'000'000;
    double best = -1;
    double bestError = 1e300;
    for (int64_t divider = 1; divider <= 256; ++divider) {
        // For each divider the nearest whole multiplier is tried. For 15 MHz, divider 108 gives
        // 162, a VCO of 1620 MHz and an exact match.
        const int64_t multiplier = std::llround(static_cast<double>(hz) * divider / kReferenceHz);
        const int64_t vco = multiplier * kReferenceHz;
        if (vco < kVcoMin || vco > kVcoMax)
            continue;
        const double made = static_cast<double>(vco) / static_cast<double>(divider);
        const double error = std::fabs(made - static_cast<double>(hz));
        if (error < bestError) {
            bestError = error;
            best = made;
        }
    }
    if (best < 0)
        return false;
    m_hz = static_cast<uint32_t>(std::llround(best));
    return true;
}

namespace {

// Swaps nibbles, then pairs, then single bits: 0x01 goes through 0x10 and 0x40 to 0x80.
uint8_t Reverse(uint8_t b)
{
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

} // namespace

void SpiTransfer(const CSpiSettings& settings, std::span<uint8_t> out)
{
    if (settings.chipSelectHigh) {
        for (uint8_t& b : out)
            b = 0xFF; // never selected: the pulled-up line
        return;
    }
    // Modes 0 and 3 sample on the edge the device drives for; modes 1 and 2 one edge later.
    const bool late = (settings.clockPolarity ^ settings.clockPhase) != 0;
    unsigned carry = 1; // the line idles high before the first bit
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto sent = static_cast<uint8_t>(i);
        uint8_t seen = sent;
        if (late) {
            // The last bit of each byte moves into the top of the next: 00 01 02 reads as 80 00
            // 81.
            seen = static_cast<uint8_t>(carry << 7 | sent >> 1);
            carry = sent & 1u;
        }
        // Bit order applies to the bits as sampled, so reversal follows the delay.
        out[i] = settings.lsbFirst ? Reverse(seen) : seen;
    }
}

} // namespace sim
