#pragma once

// What the standard PHY registers (IEEE 802.3 clause 22, and the clause 45 MMD registers) say
// about the link, in one line.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace maps {

// The registers mdio show reads, in order: 9 and 10 only where the status register's extended
// status bit and register 15 say the PHY has 1000BASE-T.
std::vector<uint32_t> PhyRegistersToRead(const std::map<uint32_t, uint32_t>& readSoFar);

// "link up, 100BASE-TX full duplex, auto-negotiation complete", from registers 0, 1, 4, 5, 9 and
// 10 (those absent count as zero). Auto-negotiated: the best mode both ends have, in the
// priority order of Annex 28B; otherwise the speed and duplex the control register forces.
std::string PhySummary(const std::map<uint32_t, uint32_t>& registers);

// An MMD register: its device and its address within it.
struct MmdAddress {
    int mmd = 0;
    uint32_t address = 0;
    auto operator<=>(const MmdAddress&) const = default;
};

// The MMD registers mdio show --mmd reads, in order: PMA/PMD control 1, status 1 and identifier;
// PCS control 1, status 1, EEE capability and wake error counter; AN control, status, EEE
// advertisement and link partner ability.
std::vector<MmdAddress> PhyMmdRegistersToRead();

// "EEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T", from 7.60 and
// 7.61 (those absent count as zero; "none" where no bit is set).
std::string PhyMmdSummary(const std::map<MmdAddress, uint32_t>& registers);

} // namespace maps
